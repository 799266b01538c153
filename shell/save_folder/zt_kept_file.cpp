/*
 * Sets a file aside by renaming it, within a held folder, to a tagged and perhaps numbered name
 * beside it. No counter is stored: KeptFiles lists the folder and reads the numbers out of the
 * names, NextNumber goes one past the highest, KeptPath builds the name and ZT_RenameNoReplace
 * takes it. Damaged files take the new number themselves and are then swept, oldest first. Saves
 * work the other way round: the earlier save moves to the new number and the newcomer takes the
 * plain name.
 */
#include "shell/save_folder/zt_kept_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "shell/zt_save_file.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDamagedTag = ".bad";

// "<tag>" of a kept save: ".game-" and the hash in 8 hex digits.
std::string SaveTag(std::uint32_t hash) {
    // Six characters, eight digits and the terminator make 15, so the tag is never cut.
    char tag[16];
    std::snprintf(tag, sizeof tag, ".game-%08x", hash);
    return tag;
}

// The number of a kept name of base: 0 for "<base><tag>", n for "<base><tag>.<n>" with n written
// plainly (digits only, no leading zero, at most ZT_MAX_DAMAGED_NUMBER); -1 for any other name.
std::int64_t KeptNumber(std::string_view name, std::string_view base, std::string_view tag) {
    if (!name.starts_with(base) || !name.substr(base.size()).starts_with(tag)) {
        return -1;
    }
    const std::string_view rest = name.substr(base.size() + tag.size());
    if (rest.empty()) {
        return 0;
    }
    // A dot and one to nine digits: the number cannot overflow, and ".0" or ".07", which KeptPath
    // never writes, are refused, so each number stands for exactly one name. For base "score.bin"
    // and tag ".bad", "score.bin.bad.12" leaves ".12" here and gives 12.
    if (rest.size() < 2 || rest.size() > 10 || rest[0] != '.' || rest[1] == '0') {
        return -1;
    }
    std::int64_t number = 0;
    for (const char digit : rest.substr(1)) {
        if (digit < '0' || digit > '9') {
            return -1;
        }
        number = number * 10 + (digit - '0');
    }
    return number <= ZT_MAX_DAMAGED_NUMBER ? number : -1;
}

struct KEPT {
    std::int64_t number;
    bool removable; // not a folder
};

using hvn::FileSystem::FolderHandle;

std::string NameOf(const fs::path& file) { return file.filename().string(); }

// The kept names of file with tag in folder, in ascending order of number.
std::vector<KEPT> KeptFiles(const FolderHandle& folder, const fs::path& file, std::string_view tag) {
    const std::string base = NameOf(file);
    std::vector<KEPT> kept;
    std::size_t seen = 0;
    folder.List([&](std::string_view name, unsigned char type) {
        const std::int64_t number = KeptNumber(name, base, tag);
        if (number >= 0) {
            struct stat info {};
            // Some file systems list entries without a type; only those cost a stat. An entry
            // whose stat fails counts as removable.
            const bool isFolder = type == DT_DIR || (type == DT_UNKNOWN && folder.Stat(name, info) && S_ISDIR(info.st_mode));
            kept.push_back({number, !isFolder});
        }
        // Counts every entry, not only kept names, so the bound holds for a folder full of other
        // files.
        return ++seen < ZT_MAX_DAMAGED_SCAN;
    });
    // A folder lists its entries in no set order, while NextNumber reads the highest from the back
    // and the sweep starts with the lowest at the front.
    std::sort(kept.begin(), kept.end(), [](const KEPT& a, const KEPT& b) { return a.number < b.number; });
    return kept;
}

fs::path KeptPath(const fs::path& file, std::string_view tag, std::int64_t n) {
    fs::path name = file;
    // += appends to the last part of the path; /= would make the tag a name inside a folder.
    name += std::string(tag) + (n > 0 ? "." + std::to_string(n) : std::string());
    return name;
}

// The number past the highest kept, or the error when none is left.
std::error_code NextNumber(const std::vector<KEPT>& kept, std::int64_t& next) {
    // Gaps are not filled: with 0, 1 and 5 kept the next is 6, so a higher number stays the later
    // one.
    next = kept.empty() ? 0 : kept.back().number + 1;
    return next > ZT_MAX_DAMAGED_NUMBER ? std::make_error_code(std::errc::file_exists) : std::error_code();
}

// Removes the oldest damaged names past the newest ZT_KEPT_DAMAGED_FILES, within
// ZT_MAX_REMOVAL_TIME: the first ZT_NAMED_REMOVALS removals (and failures) named in the log, the
// rest counted in one line, and what the time left counted too.
void RemoveOldestDamaged(const FolderHandle& folder, const fs::path& file, std::vector<KEPT> kept,
                         const ZT_REMOVAL_BOUNDS& bounds) {
    using Clock = std::chrono::steady_clock;
    const auto now = [&] { return bounds.clock ? bounds.clock() : Clock::now(); };
    const Clock::time_point deadline = now() + bounds.time;
    auto removable =
        static_cast<std::size_t>(std::count_if(kept.begin(), kept.end(), [](const KEPT& k) { return k.removable; }));
    std::size_t removed = 0;
    std::size_t failed = 0;
    std::size_t left = 0;
    // Needs kept in ascending order. removable counts the files not yet passed, so the loop stops
    // before the end of the list: with 12 files it passes over the two lowest numbers and leaves
    // ten.
    for (auto it = kept.begin(); removable > static_cast<std::size_t>(ZT_KEPT_DAMAGED_FILES); ++it) {
        if (!it->removable) {
            continue;
        }
        // Counted down before the attempt, so a file that cannot be removed does not cost a newer
        // one its place.
        --removable;
        // Past the deadline the loop goes on only to count what is left, without touching the
        // folder.
        if (now() > deadline) {
            ++left;
            continue;
        }
        const fs::path old = KeptPath(file, kDamagedTag, it->number);
        // A file already gone (ENOENT) counts neither as removed nor as failed.
        if (folder.Remove(NameOf(old))) {
            if (++removed <= ZT_NAMED_REMOVALS) {
                ZT_LogLine(hvn::LogKind::Warning, "the oldest damaged file " + old.string() +
                                                      " is removed: only the newest " +
                                                      std::to_string(ZT_KEPT_DAMAGED_FILES) + " are kept");
            }
        } else if (errno != ENOENT && ++failed <= ZT_NAMED_REMOVALS) {
            ZT_LogLine(hvn::LogKind::Warning, "the old damaged file " + old.string() + " could not be removed (" +
                                                  std::strerror(errno) + ")");
        }
    }
    // A bare file name has an empty parent path, which would leave a hole in the log lines.
    const std::string folderName = file.has_parent_path() ? file.parent_path().string() : std::string(".");
    if (removed > ZT_NAMED_REMOVALS) {
        ZT_LogLine(hvn::LogKind::Warning, std::to_string(removed - ZT_NAMED_REMOVALS) + " more old damaged files in " +
                                              folderName + " are removed, not named");
    }
    if (failed > ZT_NAMED_REMOVALS) {
        ZT_LogLine(hvn::LogKind::Warning, std::to_string(failed - ZT_NAMED_REMOVALS) + " more old damaged files in " +
                                              folderName + " could not be removed, not named");
    }
    if (left > 0) {
        ZT_LogLine(hvn::LogKind::Warning, std::to_string(left) + " old damaged files in " + folderName +
                                              " are left for a later start: removing them took longer than " +
                                              std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(bounds.time).count()) +
                                              " ms");
    }
}

} // namespace

std::error_code ZT_RenameNoReplace(const FolderHandle& folder, const std::string& from, const std::string& to) {
    if (folder.Rename(from, to, RENAME_NOREPLACE)) {
        return {};
    }
    // These two mean that the flag or the call itself is not supported; any other error, such as
    // EEXIST for a taken name, is the answer.
    if (errno != EINVAL && errno != ENOSYS) {
        return {errno, std::generic_category()};
    }
    // A file system that does not take the flag: the name is looked at first.
    struct stat info {};
    if (folder.Stat(to, info)) {
        return std::make_error_code(std::errc::file_exists);
    }
    if (!folder.Rename(from, to)) {
        return {errno, std::generic_category()};
    }
    return {};
}

fs::path ZT_DamagedFilePath(const fs::path& file, std::int32_t n) { return KeptPath(file, kDamagedTag, n); }

fs::path ZT_KeptSavePath(const fs::path& file, std::uint32_t hash, std::int32_t n) {
    return KeptPath(file, SaveTag(hash), n);
}

ZT_KEPT_FILE ZT_KeepDamagedFile(const FolderHandle& folder, const fs::path& file, const std::string& from,
                                const ZT_REMOVAL_BOUNDS& bounds) {
    std::vector<KEPT> kept = KeptFiles(folder, file, kDamagedTag);
    std::int64_t next = 0;
    ZT_KEPT_FILE result;
    result.error = NextNumber(kept, next);
    // With no number left, next is 1000000000, which KeptNumber would not read back, so the
    // highest name is reported instead.
    result.name = KeptPath(file, kDamagedTag, result.error ? ZT_MAX_DAMAGED_NUMBER : next);
    if (!result.error) {
        result.error = ZT_RenameNoReplace(folder, from.empty() ? NameOf(file) : from, NameOf(result.name));
    }
    if (!result.error) {
        // The list was read before the rename, so the new file is added by hand. Its number is the
        // highest, which keeps the order and makes it the last the sweep would reach.
        kept.push_back({next, true});
        RemoveOldestDamaged(folder, file, std::move(kept), bounds);
    }
    return result;
}

ZT_KEPT_FILE ZT_KeepSaveFile(const FolderHandle& folder, const fs::path& file, std::uint32_t hash,
                             const std::string& from) {
    const std::string tag = SaveTag(hash);
    ZT_KEPT_FILE result;
    result.name = KeptPath(file, tag, 0);
    // The newest kept save of a game has the plain name: the one its game looks for.
    struct stat info {};
    // The plain name has to be free before the new save can take it. With the plain name and ".1"
    // present, the plain one moves to ".2", so here the plain name is the newest and the highest
    // number the next newest.
    if (folder.Stat(NameOf(result.name), info)) {
        std::int64_t next = 0;
        result.error = NextNumber(KeptFiles(folder, file, tag), next);
        const fs::path older = KeptPath(file, tag, result.error ? ZT_MAX_DAMAGED_NUMBER : next);
        if (!result.error) {
            result.error = ZT_RenameNoReplace(folder, NameOf(result.name), NameOf(older));
        }
        // The earlier save could not move, so the plain name is still taken: the new one is not
        // tried, and the numbered name is reported.
        if (result.error) {
            result.name = older;
            return result;
        }
        ZT_LogLine(hvn::LogKind::Warning, "the save kept earlier as " + result.name.string() + " moves to " +
                                              older.string());
    }
    // Does not replace here either: if the plain name has been taken again since, this fails and
    // the file stays under its old name.
    result.error = ZT_RenameNoReplace(folder, from.empty() ? NameOf(file) : from, NameOf(result.name));
    return result;
}
