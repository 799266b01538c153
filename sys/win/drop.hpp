#pragma once
// Drops onto a window, shaped after OLE's RegisterDragDrop / IDropTarget. SDL2 reports a drop
// only once it is complete (files and texts, no hover and no position), so a target sees
// dragEnter, dragOver and drop in one go on the process thread, at the position of the pointer
// when it is over the window (else (0, 0)). Dragging out of the program is not possible.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sys/win/cursor.hpp"
#include "sys/win/window.hpp"

union SDL_Event;

namespace hvn::sys::win {

inline constexpr uint32_t DROPEFFECT_NONE = 0;
inline constexpr uint32_t DROPEFFECT_COPY = 1;
inline constexpr uint32_t DROPEFFECT_MOVE = 2;
inline constexpr uint32_t DROPEFFECT_LINK = 4;

// What one drop carries, in the order the window system listed it (UTF-8).
struct DropData {
    std::vector<std::string> files;
    std::vector<std::string> texts;
};

// A window's drop target; every call comes on the process thread.
class DropTarget {
public:
    virtual ~DropTarget() = default;
    // The effect the drop would have; DROPEFFECT_NONE refuses it (no dragOver or drop follow).
    virtual uint32_t dragEnter(const DropData& data) = 0;
    virtual void dragOver(POINT client) = 0;
    virtual void dragLeave() = 0;
    // False when the target refused the drop after all.
    virtual bool drop(const DropData& data, POINT client) = 0;
};

// The registration keeps the target alive until it is revoked. False when the window is null
// or already has a target.
bool RegisterDragDrop(HWND window, std::shared_ptr<DropTarget> target);
// Nothing when the window has no target.
void RevokeDragDrop(HWND window);

namespace detail {
// SDL_DROPBEGIN, SDL_DROPFILE, SDL_DROPTEXT and SDL_DROPCOMPLETE, from the pump (frees the
// event's text). A file or text without a begin starts a drop of its own.
void TranslateDrop(const SDL_Event& event);
} // namespace detail

} // namespace hvn::sys::win
