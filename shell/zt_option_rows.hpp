#pragma once
// The options window's pure arithmetic: which button rows the Base page shows and where, the
// window height that follows, the leaderboard page steps and the achievement progress text.
#include <array>
#include <cstdint>

#include "framework/core/text/string.hpp"
#include "shell/zt_player_settings.hpp"

struct ZT_OPTION_ROWS {
    // The y of each row on the Base page; -1 for a row that is not shown.
    std::array<std::int32_t, ZT_BUTTON_COUNT> y{};
    std::int32_t shown = 0;
    // The client height the rows need: max(320, 25 n + 80).
    std::int32_t height = 320;
};

// Row k is shown when enabled[k] and fewer than buttonCount rows are shown so far; shown rows
// stack from y 50 in steps of 25.
ZT_OPTION_ROWS ZT_LayoutOptionRows(const std::array<bool, ZT_BUTTON_COUNT>& enabled, std::int32_t buttonCount);

enum class ZT_PAGE_STEP : std::int32_t { First, Previous, Next, Last };

// The first rank index shown after a step, with `rows` rows a page and `count` entries.
std::int32_t ZT_StepLeaderboardPage(ZT_PAGE_STEP step, std::int32_t first, std::int32_t count,
                                    std::int32_t rows) noexcept;

// "current/maximum", or with the slash on a second line when that is longer than 6 characters.
hvn::String ZT_ProgressText(std::int32_t current, std::int32_t maximum);
