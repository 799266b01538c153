#include "shell/zt_game_path.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "framework/core/text/unicode.hpp"
#include "shell/game_start/zt_process_start.hpp"

namespace {

constexpr const char* kCodePage = "CP932";

bool IsSeparator(char32_t c) noexcept { return c == U'/' || c == U'\\'; }

ZT_GAME_PATH Refused(std::string why) { return {{}, std::move(why)}; }

// The longest run of bytes between separator bytes.
std::size_t LongestRun(std::string_view named) {
    std::size_t longest = 0, run = 0;
    for (const char c : named) {
        run = c == '/' || c == '\\' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// The first link among the parts of path already under base, or empty. Stops at a part that is
// missing or cannot be looked at.
std::filesystem::path LinkOnTheWay(const std::filesystem::path& base, const std::vector<std::string>& parts) {
    std::filesystem::path walked;
    for (const std::string& part : parts) {
        walked /= part;
        struct stat status {};
        if (::lstat((base / walked).c_str(), &status) != 0) {
            return {};
        }
        if (S_ISLNK(status.st_mode)) {
            return walked;
        }
    }
    return {};
}

} // namespace

std::string ZT_GamePathText(std::string_view named) {
    // Cut before it is decoded (a stranger's name may be megabytes), then decoded whole characters
    // at most: the cut's last byte may be a character's first.
    const std::string_view head = named.substr(0, std::min(named.size(), ZT_GAME_PATH_SHOWN_BYTES));
    hvn::String decoded = hvn::Unicode::FromCodePage(head, kCodePage);
    if (head.size() == named.size()) return "\"" + hvn::Unicode::ToUTF8(decoded) + "\"";
    // A character the cut split.
    if (!decoded.empty() && decoded.back() == 0xFFFD) decoded.pop_back();
    const std::string shown = hvn::Unicode::ToUTF8(decoded);
    return "\"" + ZT_ShownText(shown, ZT_GAME_PATH_SHOWN_BYTES, named.size()) + "\"";
}

ZT_GAME_PATH ZT_GamePath(std::string_view named, const std::filesystem::path& base) {
    // Bounded before it is decoded. Each code-page byte is at least one byte of UTF-8 and a backslash
    // byte may be no separator, so a name or a run of bytes between separators past the bounds here
    // is past them decoded too.
    if (named.size() > ZT_GAME_PATH_MOST_BYTES) {
        return Refused("it is " + std::to_string(named.size()) + " bytes long, past the " +
                       std::to_string(ZT_GAME_PATH_MOST_BYTES) + " a path may have");
    }
    if (const std::size_t run = LongestRun(named); run > ZT_GAME_PATH_MOST_PART_BYTES) {
        return Refused("a part of it is " + std::to_string(run) + " bytes long, past the " +
                       std::to_string(ZT_GAME_PATH_MOST_PART_BYTES) + " a file name may have");
    }
    // Decoded once: in code page 932 a backslash byte may be the second byte of a character, which
    // separates nothing.
    const hvn::String text = hvn::Unicode::FromCodePage(named, kCodePage);
    for (const char32_t c : text) {
        if (c == U'\0' || c == 0xFFFD) {
            return Refused("it is not text in the game's code page");
        }
    }
    if (!text.empty() && IsSeparator(text[0])) {
        return Refused("an absolute path is outside the game's folder");
    }
    // "C:" and "C:name" name a drive (and a folder on it) on the game's platform.
    if (text.size() >= 2 && text[1] == U':' && text[0] < 0x80 && std::isalpha(static_cast<int>(text[0]))) {
        return Refused("a drive is outside the game's folder");
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !IsSeparator(text[end])) {
            ++end;
        }
        const std::string part = hvn::Unicode::ToUTF8(std::u32string_view(text).substr(start, end - start));
        if (part == "..") {
            return Refused("\"..\" would take it out of the game's folder");
        }
        if (part.size() > ZT_GAME_PATH_MOST_PART_BYTES) {
            return Refused("a part of it is " + std::to_string(part.size()) + " bytes long in UTF-8, past the " +
                           std::to_string(ZT_GAME_PATH_MOST_PART_BYTES) + " a file name may have");
        }
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (const std::filesystem::path link = LinkOnTheWay(base, parts); !link.empty()) {
        return Refused("the link " + ZT_ShownText(link.string()) + " on the way may lead out of the game's folder; to "
                       "keep the saves in a folder of your choice, set HALVERN_SAVE_ROOT to that folder");
    }
    std::filesystem::path path;
    for (const std::string& part : parts) {
        path /= part;
    }
    if (path.native().size() > ZT_GAME_PATH_MOST_BYTES) {
        return Refused("it is " + std::to_string(path.native().size()) + " bytes long in UTF-8, past the " +
                       std::to_string(ZT_GAME_PATH_MOST_BYTES) + " a path may have");
    }
    return {path.empty() ? std::filesystem::path(".") : path, {}};
}
