#pragma once
// ruk::MESSAGE: what the desktop, forms and widgets send to a component's Dispatch. Built on
// the sender's stack; handlers read positions and keys from the desktop's input state.
#include "framework/core/base/types.hpp"

namespace ruk {

class COMPONENT;

enum MESSAGE_TYPE : hvn::int32 {
    PAINT = 1,
    RESIZE = 4,
    SETFOCUS = 5,
    KILLFOCUS = 6,
    MOUSEENTER = 7,
    MOUSELEAVE = 8,
    MOUSEMOVE = 9,
    CLICK = 10,
    DBLCLICK = 11,
    LBUTTONDOWN = 12,
    LBUTTONUP = 13,
    RBUTTONDOWN = 14,
    RBUTTONUP = 15,
    MBUTTONDOWN = 16,
    MBUTTONUP = 17,
    WHEELDOWN = 18,
    WHEELUP = 19,
    WHEELLEFT = 20,
    WHEELRIGHT = 21,
    DRAGBEGIN = 22,
    DRAGOVER = 23,
    DROP = 24,
    DRAGEND = 25,
    KEYDOWN = 26,
    KEYUP = 27,
    KEYREPEAT = 28,
    KEYHOLD = 29,
    POPUPOPEN = 31,
    POPUPCLOSE = 32,
};

struct MESSAGE {
    hvn::uint64 Reserved = 0;
    COMPONENT* Target = nullptr;
    hvn::int32 Type = 0;
    hvn::uint64 Param[4] = {0, 0, 0, 0};
};

// Sends a message of `type` to `target` (nothing for a null target).
void Send(COMPONENT* target, hvn::int32 type);

} // namespace ruk
