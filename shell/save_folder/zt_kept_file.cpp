#include "shell/save_folder/zt_kept_file.hpp"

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

constexpr std::string_view kDamagedTag = ".bad";

// "<tag>" of a kept save: ".game-" and the hash in 8 hex digits.
std::string SaveTag(std::uint32_t hash) {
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

// The kept names of file with tag in its folder, in ascending order of number.
std::vector<KEPT> KeptFiles(const fs::path& file, std::string_view tag) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string base = file.filename().string();
    std::vector<KEPT> kept;
    std::error_code code;
    std::size_t seen = 0;
    for (fs::directory_iterator it(folder, code), end; !code && it != end && seen < ZT_MAX_DAMAGED_SCAN;
         it.increment(code), ++seen) {
        const std::int64_t number = KeptNumber(it->path().filename().string(), base, tag);
        if (number >= 0) {
            std::error_code ignored;
            kept.push_back({number, it->symlink_status(ignored).type() != fs::file_type::directory});
        }
    }
    std::sort(kept.begin(), kept.end(), [](const KEPT& a, const KEPT& b) { return a.number < b.number; });
    return kept;
}

fs::path KeptPath(const fs::path& file, std::string_view tag, std::int64_t n) {
    fs::path name = file;
    name += std::string(tag) + (n > 0 ? "." + std::to_string(n) : std::string());
    return name;
}

// The number past the highest kept, or the error when none is left.
std::error_code NextNumber(const std::vector<KEPT>& kept, std::int64_t& next) {
    next = kept.empty() ? 0 : kept.back().number + 1;
    return next > ZT_MAX_DAMAGED_NUMBER ? std::make_error_code(std::errc::file_exists) : std::error_code();
}

// Removes the oldest damaged names past the newest ZT_KEPT_DAMAGED_FILES, saying so for each.
void RemoveOldestDamaged(const fs::path& file, std::vector<KEPT> kept) {
    auto removable =
        static_cast<std::size_t>(std::count_if(kept.begin(), kept.end(), [](const KEPT& k) { return k.removable; }));
    for (auto it = kept.begin(); removable > static_cast<std::size_t>(ZT_KEPT_DAMAGED_FILES); ++it) {
        if (!it->removable) {
            continue;
        }
        const fs::path old = KeptPath(file, kDamagedTag, it->number);
        std::error_code code;
        if (fs::remove(old, code)) {
            ZT_LogLine(hvn::LogKind::Warning, "the oldest damaged file " + old.string() + " is removed: only the newest " +
                                                  std::to_string(ZT_KEPT_DAMAGED_FILES) + " are kept");
        } else if (code) {
            ZT_LogLine(hvn::LogKind::Warning, "the old damaged file " + old.string() + " could not be removed (" +
                                                  code.message() + ")");
        }
        --removable;
    }
}

} // namespace

std::error_code ZT_RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return {errno, std::generic_category()};
    }
    // A file system that does not take the flag: the name is looked at first.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) {
        return std::make_error_code(std::errc::file_exists);
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return {errno, std::generic_category()};
    }
    return {};
}

fs::path ZT_DamagedFilePath(const fs::path& file, std::int32_t n) { return KeptPath(file, kDamagedTag, n); }

fs::path ZT_KeptSavePath(const fs::path& file, std::uint32_t hash, std::int32_t n) {
    return KeptPath(file, SaveTag(hash), n);
}

ZT_KEPT_FILE ZT_KeepDamagedFile(const fs::path& file, const fs::path& from) {
    std::vector<KEPT> kept = KeptFiles(file, kDamagedTag);
    std::int64_t next = 0;
    ZT_KEPT_FILE result;
    result.error = NextNumber(kept, next);
    result.name = KeptPath(file, kDamagedTag, result.error ? ZT_MAX_DAMAGED_NUMBER : next);
    if (!result.error) {
        result.error = ZT_RenameNoReplace(from.empty() ? file : from, result.name);
    }
    if (!result.error) {
        kept.push_back({next, true});
        RemoveOldestDamaged(file, std::move(kept));
    }
    return result;
}

ZT_KEPT_FILE ZT_KeepSaveFile(const fs::path& file, std::uint32_t hash, const fs::path& from) {
    const std::string tag = SaveTag(hash);
    ZT_KEPT_FILE result;
    result.name = KeptPath(file, tag, 0);
    // The newest kept save of a game has the plain name: the one its game looks for.
    std::error_code code;
    if (fs::exists(fs::symlink_status(result.name, code))) {
        std::int64_t next = 0;
        result.error = NextNumber(KeptFiles(file, tag), next);
        const fs::path older = KeptPath(file, tag, result.error ? ZT_MAX_DAMAGED_NUMBER : next);
        if (!result.error) {
            result.error = ZT_RenameNoReplace(result.name, older);
        }
        if (result.error) {
            result.name = older;
            return result;
        }
        ZT_LogLine(hvn::LogKind::Warning, "the save kept earlier as " + result.name.string() + " moves to " +
                                              older.string());
    }
    result.error = ZT_RenameNoReplace(from.empty() ? file : from, result.name);
    return result;
}
