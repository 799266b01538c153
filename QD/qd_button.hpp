#pragma once
// Button numbers of the stored data: 1 to 24 name bit n - 1 of the runtime's input masks, 0 none.
// Player ships' assignments and task scripts' "Button" cells share the numbering and its change.
#include <cstdint>

// A button number of older data (before numbering version 2) in the current numbering: 0..10
// stay, 11..18 move up 6, 19..24 move down 8, anything else is no button.
std::int32_t QD_RenumberButton(std::int32_t button) noexcept;
