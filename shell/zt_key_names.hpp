#pragma once
// The names the options window shows for pad controls and keys, in the order it lists them.
#include <cstdint>
#include <span>

#include "framework/core/text/string.hpp"

struct ZT_KEY_NAME {
    std::int32_t code; // pad control code, or Windows virtual-key code
    hvn::String name;
};

// The 19 pad control names: letters for TYPEPAD 0, else symbols.
std::span<const ZT_KEY_NAME> ZT_PadNames(std::int32_t typePad);
// The 83 keys a button can take, 0 "None" first.
std::span<const ZT_KEY_NAME> ZT_KeyNames();
