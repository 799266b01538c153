/*
 * Builds a replay's file name and reads one back. Reading folds the case, splits the middle into
 * type and number, then builds the name again from the two and accepts it only when both agree. A
 * change of the format must therefore be made in both directions.
 */
#include "shell/save_folder/zt_replay_name.hpp"

#include <charconv>
#include <cstdio>

std::string ZT_ReplayFileName(const ZT_REPLAY_KEY& key) {
    char name[64];
    // Type 0, number 7 gives replay0007.bin; number 100 gives replay00_0000000100.bin.
    if (key.number < 100) {
        std::snprintf(name, sizeof name, "replay%02d%02d.bin", key.playerType, key.number);
    } else {
        std::snprintf(name, sizeof name, "replay%02d_%010d.bin", key.playerType, key.number);
    }
    return name;
}

std::string ZT_FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

std::optional<ZT_REPLAY_KEY> ZT_ReplayOfName(std::string_view name) {
    constexpr std::string_view head = "replay";
    constexpr std::string_view tail = ".bin";
    if (name.size() <= head.size() + tail.size() || name.size() > 40) {
        return std::nullopt;
    }
    const std::string folded = ZT_FoldedName(name);
    if (!std::string_view(folded).starts_with(head) || !std::string_view(folded).ends_with(tail)) {
        return std::nullopt;
    }
    const std::string_view middle = std::string_view(folded).substr(head.size(), folded.size() - head.size() - tail.size());
    // Without a bar the last two characters are the number and the rest the type: 1205 is type 12,
    // number 5. Two characters or fewer leave the type empty, which is turned down below.
    const std::size_t bar = middle.find('_');
    const std::string_view type = bar != std::string_view::npos ? middle.substr(0, bar)
                                  : middle.size() > 2           ? middle.substr(0, middle.size() - 2)
                                                                : std::string_view();
    const std::string_view number = bar != std::string_view::npos ? middle.substr(bar + 1) : middle.substr(type.size());
    ZT_REPLAY_KEY key;
    const auto read = [](std::string_view digits, std::int32_t& value) {
        // from_chars stops at the first character that does not fit a number, so the end is
        // checked as well as the error.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size();
    };
    if (type.empty() || number.empty() || !read(type, key.playerType) || !read(number, key.number)) {
        return std::nullopt;
    }
    // Only the name the player itself makes for that replay: no sign, padding or form of its own.
    if (ZT_ReplayFileName(key) != folded) {
        // replay0_0000000005.bin reads as type 0, number 5, whose name is replay0005.bin, so it is
        // turned down.
        return std::nullopt;
    }
    return key;
}
