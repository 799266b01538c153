/*
 * Works out, from plain numbers alone, where the button rows go, which rank a leaderboard page
 * starts at and how a progress figure is written.
 */
#include "shell/zt_option_rows.hpp"

#include <algorithm>

#include "ruk/number_text.hpp"

ZT_OPTION_ROWS ZT_LayoutOptionRows(const std::array<bool, ZT_BUTTON_COUNT>& enabled, std::int32_t buttonCount) {
    ZT_OPTION_ROWS rows;
    for (std::size_t k = 0; k < enabled.size(); ++k) {
        if (enabled[k] && rows.shown < buttonCount) {
            rows.y[k] = 50 + 25 * rows.shown;
            ++rows.shown;
        } else {
            rows.y[k] = -1;
        }
    }
    // Nine rows need 25 * 9 + 80 = 305 and get 320; ten get 330.
    rows.height = std::max(320, 25 * rows.shown + 80);
    return rows;
}

std::int32_t ZT_StepLeaderboardPage(ZT_PAGE_STEP step, std::int32_t first, std::int32_t count,
                                    std::int32_t rows) noexcept {
    switch (step) {
    case ZT_PAGE_STEP::First: return 0;
    case ZT_PAGE_STEP::Previous: return std::max(0, first - rows);
    // Keeps the last page full: first 10 of 25 entries with 10 rows steps to 15, not 20. The outer
    // max gives 0 when the entries fit one page.
    case ZT_PAGE_STEP::Next: return std::max(0, std::min(count - rows, first + rows));
    case ZT_PAGE_STEP::Last: return std::max(0, count - rows);
    }
    return first;
}

hvn::String ZT_ProgressText(std::int32_t current, std::int32_t maximum) {
    const hvn::String a = ruk::IntToString(current, 0);
    const hvn::String b = ruk::IntToString(maximum, 0);
    hvn::String text = a + U"/" + b;
    // "10/100" has 6 characters and stays whole; "100/100" has 7 and is split.
    if (text.size() > 6) {
        text = a + U"\n/" + b;
    }
    return text;
}
