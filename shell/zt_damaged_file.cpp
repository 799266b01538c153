/*
 * Moves a save file out of the way by renaming it, then trims the older files kept beside it. The
 * folder is scanned once into a list sorted by number: its end gives the next name to take, its
 * front the files to delete. The numbers are read back from the names on each call, so nothing is
 * remembered between calls. Trimming comes after a successful rename, so a failed one deletes
 * nothing.
 */
#include "shell/zt_damaged_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "shell/zt_save_file.hpp"

namespace {

namespace fs = std::filesystem;

// The number of a kept name of base: 0 for "<base>.bad", n for "<base>.bad.<n>" with n written
// plainly (digits only, no leading zero, at most ZT_MAX_DAMAGED_NUMBER); -1 for any other name.
std::int64_t KeptNumber(std::string_view name, std::string_view base) {
    if (!name.starts_with(base) || !name.substr(base.size()).starts_with(".bad")) {
        return -1;
    }
    const std::string_view rest = name.substr(base.size() + 4);
    if (rest.empty()) {
        return 0;
    }
    // At most a dot and nine digits pass, so the sum below cannot exceed 999,999,999. ".bad.0" is
    // refused because 0 already stands for plain ".bad"; ".bad.12" gives 12.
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

// The kept names of file in its folder, in ascending order of number.
std::vector<KEPT> KeptFiles(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string base = file.filename().string();
    std::vector<KEPT> kept;
    std::error_code code;
    std::size_t seen = 0;
    // An unreadable folder or a scan cut short may miss the highest number; the rename refuses a
    // name already there, so such a miss ends in an error.
    for (fs::directory_iterator it(folder, code), end; !code && it != end && seen < ZT_MAX_DAMAGED_SCAN;
         it.increment(code), ++seen) {
        const std::int64_t number = KeptNumber(it->path().filename().string(), base);
        if (number >= 0) {
            std::error_code ignored;
            // The entry's own type is asked, so a link to a folder counts as removable.
            kept.push_back({number, it->symlink_status(ignored).type() != fs::file_type::directory});
        }
    }
    std::sort(kept.begin(), kept.end(), [](const KEPT& a, const KEPT& b) { return a.number < b.number; });
    return kept;
}

// Renames from to to unless something is there already (then file_exists).
std::error_code RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return {errno, std::generic_category()};
    }
    // A file system that does not take the flag: the name is looked at first.
    struct stat info {};
    // lstat also finds a dangling link, which the rename would otherwise replace.
    if (::lstat(to.c_str(), &info) == 0) {
        return std::make_error_code(std::errc::file_exists);
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return {errno, std::generic_category()};
    }
    return {};
}

} // namespace

fs::path ZT_DamagedFilePath(const fs::path& file, std::int32_t n) {
    fs::path name = file;
    name += n > 0 ? ".bad." + std::to_string(n) : std::string(".bad");
    return name;
}

ZT_KEPT_DAMAGED ZT_KeepDamagedFile(const fs::path& file) {
    std::vector<KEPT> kept = KeptFiles(file);
    // Gaps are not refilled: with 0, 3 and 7 kept the next is 8, so a higher number means a later
    // file.
    const std::int64_t next = kept.empty() ? 0 : kept.back().number + 1;
    ZT_KEPT_DAMAGED result;
    if (next > ZT_MAX_DAMAGED_NUMBER) {
        result.name = ZT_DamagedFilePath(file, ZT_MAX_DAMAGED_NUMBER);
        result.error = std::make_error_code(std::errc::file_exists);
        return result;
    }
    result.name = ZT_DamagedFilePath(file, static_cast<std::int32_t>(next));
    result.error = RenameNoReplace(file, result.name);
    if (result.error) {
        return result;
    }
    kept.push_back({next, true});
    auto removable =
        static_cast<std::size_t>(std::count_if(kept.begin(), kept.end(), [](const KEPT& k) { return k.removable; }));
    // No end test is needed: removable counts the entries still ahead, and the loop stops with ten
    // of them left. With eleven, only the lowest number goes; the file just renamed is last in the
    // list and stays.
    for (auto it = kept.begin(); removable > static_cast<std::size_t>(ZT_KEPT_DAMAGED_FILES); ++it) {
        if (!it->removable) {
            continue;
        }
        const fs::path old = ZT_DamagedFilePath(file, static_cast<std::int32_t>(it->number));
        std::error_code code;
        if (!fs::remove(old, code) && code) {
            ZT_LogLine(hvn::LogKind::Warning, "the old damaged file " + old.string() + " could not be removed (" +
                                                  code.message() + ")");
        }
        // A failed removal is counted as well, so no newer file is deleted in its place.
        --removable;
    }
    return result;
}
