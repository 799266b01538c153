#pragma once
// The settings words a game's scripts read (ZT_HOST::SettingWord), as one line of text: every item,
// each button's pad and key and each custom word, "-" where the host keeps none. The player
// program's lines (player_lines) and the runner's are compared by it.
#include <cstdint>
#include <string>

#include "QD/runtime/zt_host.hpp"

namespace runner::test {

inline std::string SettingsWords(ZT_HOST& host) {
    std::string line;
    const auto add = [&](ZT_SETTING item, std::int32_t n) {
        const std::int32_t* word = host.SettingWord(item, n);
        line += (line.empty() ? "" : " ") + (word != nullptr ? std::to_string(*word) : std::string("-"));
    };
    for (std::int32_t item = ZT_SETTING_PAD; item <= ZT_SETTING_FILTER_B; ++item) {
        const auto setting = static_cast<ZT_SETTING>(item);
        const std::int32_t count = setting == ZT_SETTING_PAD || setting == ZT_SETTING_KEY ? 16
                                   : setting == ZT_SETTING_CUSTOM                         ? 10
                                                                                          : 1;
        for (std::int32_t n = 0; n < count; ++n) {
            add(setting, n);
        }
    }
    return line;
}

} // namespace runner::test
