/*
 * Recognises the temporaries of interrupted saves by name and removes them in one pass over a held
 * folder. The name test is text only and runs first, so just the matching entries cost a clock
 * reading and a stat. The entry cap or the deadline can end the pass early. Single outcomes are
 * logged up to a limit during the pass, and totals follow after it.
 */
#include "shell/save_folder/zt_stale_temporaries.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>

#include "shell/save_folder/zt_kept_file.hpp"
#include "shell/save_folder/zt_replay_name.hpp"
#include "shell/zt_save_file.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPart = ".part-";

bool Digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "<process>-<n>", both plain decimal numbers.
bool TemporaryTag(std::string_view tag) {
    // Splits at the first dash: "812-3" passes, "812-3-4" fails because "3-4" is not all digits,
    // and "-3" fails on its empty first half.
    const std::size_t dash = tag.find('-');
    return dash != std::string_view::npos && Digits(tag.substr(0, dash)) && Digits(tag.substr(dash + 1));
}

} // namespace

bool ZT_IsSaveTemporaryName(std::string_view name) {
    // The last marker counts: "replay0000.bin.part-812-3" splits into the base "replay0000.bin"
    // and the tag "812-3".
    const std::size_t part = name.rfind(kPart);
    if (part == std::string_view::npos || !TemporaryTag(name.substr(part + kPart.size()))) {
        return false;
    }
    const std::string_view base = name.substr(0, part);
    return base == ZT_SCORE_FILE_NAME || ZT_ReplayOfName(base).has_value();
}

std::size_t ZT_RemoveStaleTemporaries(const hvn::FileSystem::FolderHandle& folder, const fs::path& shown,
                                      const ZT_REMOVAL_BOUNDS& bounds) {
    using Clock = std::chrono::steady_clock;
    const auto now = [&] { return bounds.clock ? bounds.clock() : Clock::now(); };
    const Clock::time_point deadline = now() + bounds.time;
    std::size_t removed = 0;
    std::size_t failed = 0;
    std::size_t seen = 0;
    bool late = false;
    folder.List([&](std::string_view name, unsigned char) {
        // Counts every entry, not just temporaries, so a folder full of other files is bounded
        // too.
        if (++seen > ZT_MAX_DAMAGED_SCAN) {
            return false;
        }
        if (!ZT_IsSaveTemporaryName(name)) {
            return true;
        }
        // Read only once a name has matched, so late means at least one candidate was left. The
        // time is checked between removals: one slow removal can still run past the deadline.
        if (now() > deadline) {
            late = true;
            return false;
        }
        struct stat info {};
        if (!folder.Stat(name, info) || !S_ISREG(info.st_mode)) {
            return true;
        }
        // Built before Remove, so that building it cannot disturb the errno tested after a failed
        // removal.
        const fs::path path = shown / std::string(name);
        if (folder.Remove(name)) {
            if (++removed <= ZT_NAMED_REMOVALS) {
                ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + path.string() +
                                                      ": a temporary a save cut short left, removed");
            }
        } else if (errno != ENOENT && ++failed <= ZT_NAMED_REMOVALS) {
            // A file already gone (ENOENT) counts neither as removed nor as failed, since the test
            // on errno comes before the increment.
            ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + path.string() +
                                                  ": a temporary a save cut short left could not be removed (" +
                                                  std::strerror(errno) + ")");
        }
        return true;
    });
    // The total includes those already named: with a limit of ten, twelve removals give ten single
    // lines and then one that says 12.
    if (removed > ZT_NAMED_REMOVALS) {
        ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + shown.string() + ": " + std::to_string(removed) +
                                              " temporaries saves cut short left, removed");
    }
    if (failed > ZT_NAMED_REMOVALS) {
        ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + shown.string() + ": " + std::to_string(failed) +
                                              " temporaries saves cut short left could not be removed");
    }
    if (late) {
        ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + shown.string() +
                                              ": the temporaries saves cut short left are not all removed: that took "
                                              "longer than " +
                                              std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(bounds.time).count()) +
                                              " ms (the rest are left for a later start)");
    }
    return removed;
}
