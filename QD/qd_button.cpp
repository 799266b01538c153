/*
 * Swaps two blocks, 11..18 to 17..24 and 19..24 to 11..16; a second pass would move 11 on to 23.
 */
#include "QD/qd_button.hpp"

std::int32_t QD_RenumberButton(std::int32_t button) noexcept {
    if (button >= 0 && button <= 10) {
        return button;
    }
    if (button >= 11 && button <= 18) {
        return button + 6;
    }
    if (button >= 19 && button <= 24) {
        return button - 8;
    }
    return 0;
}
