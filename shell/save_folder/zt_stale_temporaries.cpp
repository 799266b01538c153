#include "shell/save_folder/zt_stale_temporaries.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "shell/save_folder/zt_kept_file.hpp"
#include "shell/zt_save_file.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPart = ".part-";
// Removals named in the log one by one; past them one line gives the count.
constexpr std::size_t kNamedRemovals = 10;

bool Digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "<process>-<n>", both plain decimal numbers.
bool TemporaryTag(std::string_view tag) {
    const std::size_t dash = tag.find('-');
    return dash != std::string_view::npos && Digits(tag.substr(0, dash)) && Digits(tag.substr(dash + 1));
}

// replay<type><number>.bin as ZT_TRACE::ReplayPath makes it: digits, with "_" before a number
// of 100 or more and "-" of a negative player type.
bool ReplayName(std::string_view name) {
    constexpr std::string_view head = "replay";
    constexpr std::string_view tail = ".bin";
    if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) {
        return false;
    }
    const std::string_view middle = name.substr(head.size(), name.size() - head.size() - tail.size());
    return middle.find_first_not_of("0123456789_-") == std::string_view::npos;
}

} // namespace

bool ZT_IsSaveTemporaryName(std::string_view name) {
    const std::size_t part = name.rfind(kPart);
    if (part == std::string_view::npos || !TemporaryTag(name.substr(part + kPart.size()))) {
        return false;
    }
    const std::string_view base = name.substr(0, part);
    return base == ZT_SCORE_FILE_NAME || ReplayName(base);
}

std::size_t ZT_RemoveStaleTemporaries(const fs::path& folder) {
    std::size_t removed = 0;
    std::error_code code;
    std::size_t seen = 0;
    for (fs::directory_iterator it(folder, code), end; !code && it != end && seen < ZT_MAX_DAMAGED_SCAN;
         it.increment(code), ++seen) {
        const fs::path& path = it->path();
        if (!ZT_IsSaveTemporaryName(path.filename().string())) {
            continue;
        }
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        if (::unlink(path.c_str()) == 0) {
            if (++removed <= kNamedRemovals) {
                ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + path.string() +
                                                      ": a temporary a save cut short left, removed");
            }
        } else if (errno != ENOENT) {
            ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + path.string() +
                                                  ": a temporary a save cut short left could not be removed (" +
                                                  std::strerror(errno) + ")");
        }
    }
    if (removed > kNamedRemovals) {
        ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + folder.string() + ": " + std::to_string(removed) +
                                              " temporaries saves cut short left, removed");
    }
    return removed;
}
