/*
 * Answers questions about paths and changes folders and files, with '/' as separator and a final
 * '/' marking a folder. Most functions that take a path test it for an embedded file first, so
 * such a name wins over a disk file of the same path, and functions that would change the disk
 * refuse it. Status queries go through StatusOf(), which keeps "not there" apart from "cannot
 * look"; callers either get that error in a code or have it thrown. Paths handed back are mostly
 * brought into shape by NormalizePath(), so callers can append a name to a folder directly.
 */
#include "framework/core/io/file_system.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <system_error>

#include "framework/core/io/embedded_files.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/io/native_path.hpp"
#include "framework/core/io/path_failure.hpp"
#include "framework/core/io/xdg.hpp"

namespace hvn {

namespace fs = std::filesystem;
using detail::FromNativePath;
using detail::ToNativePath;

namespace {

// Ends with '/' because file names are appended to it directly.
constexpr StringView EngineFolderName = U"Halvern/0.4.3.1/";

bool IsSeparator(char32_t ch) noexcept { return ch == U'/' || ch == U'\\'; }

// The path's status. Absence gives not_found and no error; any other failure gives file_type::none
// and the error (a link loop, a folder that cannot be searched, a name too long).
fs::file_status StatusOf(FilePathView path, bool followLinks, std::error_code& error) {
    const fs::path native = ToNativePath(path);
    const fs::file_status status = followLinks ? fs::status(native, error) : fs::symlink_status(native, error);
    // The library may set an error for a missing path as well. Clearing it lets callers read any
    // error left as "the system could not look".
    if (status.type() == fs::file_type::not_found) error.clear();
    return status;
}

// StatusOf, a failure thrown as the framework's error naming the part of the path at fault.
fs::file_status StatusOrThrow(FilePathView path, bool followLinks) {
    std::error_code error;
    const fs::file_status status = StatusOf(path, followLinks, error);
    if (error) throw FileSystemError(FileSystem::DescribeFailure(path, error));
    return status;
}

FilePath LocalAppDataFolder() { return FileSystem::GetFolderPath(SpecialFolder::LocalAppData); }

} // namespace

namespace FileSystem {

String FileName(FilePathView path) {
    if (path.empty() || IsResource(path)) return {};
    // A final '/' is dropped first, so "a/b/" gives "b" and not an empty name.
    if (path[path.size() - 1] == U'/') path = path.substr(0, path.size() - 1);
    const size_t slash = path.view().rfind(U'/');
    return slash == StringView::npos ? String(path) : String(path.substr(slash + 1));
}

String BaseName(FilePathView path) {
    String name = FileName(path);
    // Cuts at the last dot: "b.tar.gz" gives "b.tar", and ".profile" gives an empty name.
    const size_t dot = name.rfind(U'.');
    if (dot != String::npos) name.resize(dot);
    return name;
}

String Extension(FilePathView path) {
    if (path.empty() || IsResource(path)) return {};
    const size_t dot = path.view().rfind(U'.');
    if (dot == StringView::npos) return {};
    const size_t separator = path.view().find_last_of(U"/\\");
    // The dot belongs to a folder name when a separator follows it: in "v1.2/readme" the dot is at
    // 2 and the separator at 4, so there is no extension.
    if (separator != StringView::npos && separator > dot) return {};
    String extension(path.substr(dot + 1));
    return std::move(extension.lowercase());
}

bool IsResource(FilePathView path) {
    // An absolute disk path also begins with '/', so the table lookup decides, not the first
    // character.
    return !path.empty() && path[0] == U'/' && hvn::detail::FindEmbeddedFile(path.substr(1)) != nullptr;
}

bool Exists(FilePathView path) {
    if (path.empty()) return false;
    if (IsResource(path)) return true;
    // Links are followed, so a link whose target is missing counts as not existing.
    return StatusOrThrow(path, true).type() != fs::file_type::not_found;
}

bool Exists(FilePathView path, std::error_code& error) {
    // Cleared before the early returns, so an error left from the caller's previous call is not
    // taken for this one's.
    error.clear();
    if (path.empty()) return false;
    if (IsResource(path)) return true;
    const fs::file_type type = StatusOf(path, true, error).type();
    // The error has to be tested too: a failed look gives the type none, which also differs from
    // not_found.
    return !error && type != fs::file_type::not_found;
}

bool IsFile(FilePathView path) {
    if (path.empty()) return false;
    if (IsResource(path)) return true;
    return StatusOrThrow(path, true).type() == fs::file_type::regular;
}

bool IsFile(FilePathView path, std::error_code& error) {
    error.clear();
    if (path.empty()) return false;
    if (IsResource(path)) return true;
    return StatusOf(path, true, error).type() == fs::file_type::regular;
}

FilePath FullPath(FilePathView path) {
    if (path.empty()) return {};
    if (IsResource(path)) return FilePath(path);
    // A backslash separates before "." and ".." are resolved, not after: "a\\..\\b" is b, and no
    // name of dots made whole by the resolution becomes a ".." after it.
    const FilePath separated = FilePath(path).replace(U'\\', U'/');
    std::error_code ec;
    const fs::path absolute = fs::absolute(ToNativePath(separated), ec);
    if (ec) return {};
    // Like the Windows call: text only, links are not resolved.
    const bool namesFolder = IsSeparator(path[path.size() - 1]);
    return detail::NormalizePath(FromNativePath(absolute.lexically_normal()), namesFolder);
}

// Level 0 is the folder that holds the path, and each further level goes one up: "/a/b/c.txt"
// gives "/a/b/" for 0 and "/a/" for 1. Going above the root gives an empty path. An empty or
// embedded path returns at once and leaves *fullPath as it was.
FilePath ParentPath(FilePathView path, size_t level, FilePath* fullPath) {
    if (path.empty() || IsResource(path)) return {};
    FilePath result = FullPath(path);
    if (fullPath) *fullPath = result;
    const auto dropToSlash = [&result] {
        while (!result.empty() && result.back() != U'/') result.pop_back();
    };
    // Without its final '/', a folder is cut like a file: "/a/b/" becomes "/a/b" and then "/a/".
    // Otherwise the search would stop at once on the folder itself.
    if (!result.empty() && result.back() == U'/') result.pop_back();
    dropToSlash();
    while (level > 0 && !result.empty()) {
        --level;
        result.pop_back();
        dropToSlash();
    }
    return result;
}

int64 Size(FilePathView path) {
    if (path.empty()) return 0;
    if (IsResource(path)) return hvn::detail::FindEmbeddedFile(path.substr(1))->size;
    const fs::path native = ToNativePath(path);
    // Links are not followed, so a link counts as 0 whatever it points to.
    switch (StatusOrThrow(path, false).type()) {
    case fs::file_type::directory:
        return detail::DirectorySize(FullPath(path));
    case fs::file_type::regular: {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(native, ec);
        return ec ? 0 : static_cast<int64>(size);
    }
    default: // links, devices, nothing
        return 0;
    }
}

bool CreateDirectories(FilePathView path) {
    if (path.empty() || IsResource(path)) return false;
    std::error_code ec;
    fs::create_directories(ToNativePath(path), ec);
    // Judged by the error, because the call itself returns false when the folder already exists,
    // which is a success here.
    return !ec;
}

bool Remove(FilePathView path, bool allowUndo) {
    if (path.empty() || IsResource(path)) return false;
    const fs::path native = ToNativePath(path);
    std::error_code ec;
    // Looks at the link itself, so a link with a missing target can still be removed.
    if (fs::symlink_status(native, ec).type() == fs::file_type::not_found) return false;
    if (allowUndo) return hvn::detail::MoveToTrash(native);
    const std::uintmax_t removed = fs::remove_all(native, ec);
    // remove_all returns the number of entries removed, or the largest value of the type on
    // failure, hence the last comparison.
    return !ec && removed != 0 && removed != static_cast<std::uintmax_t>(-1);
}

FilePath CurrentDirectory() {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    return ec ? FilePath() : detail::NormalizePath(FromNativePath(current), true);
}

const FilePath& InitialDirectory() {
    // Fixed by the first call; later changes of the current directory do not alter it.
    static const FilePath directory = CurrentDirectory();
    return directory;
}

const FilePath& ModulePath() {
    static const FilePath path = [] {
        std::error_code ec;
        // On Linux this link leads to the running executable.
        const fs::path module = fs::read_symlink("/proc/self/exe", ec);
        return ec ? FilePath() : detail::NormalizePath(FromNativePath(module), false);
    }();
    return path;
}

FilePath GetFolderPath(SpecialFolder folder) {
    std::string native;
    switch (folder) {
    case SpecialFolder::Desktop: native = hvn::detail::XdgUserDir("DESKTOP", "Desktop"); break;
    case SpecialFolder::Documents: native = hvn::detail::XdgUserDir("DOCUMENTS", "Documents"); break;
    case SpecialFolder::LocalAppData: native = hvn::detail::XdgDataHome(); break;
    case SpecialFolder::Pictures: native = hvn::detail::XdgUserDir("PICTURES", "Pictures"); break;
    case SpecialFolder::Music: native = hvn::detail::XdgUserDir("MUSIC", "Music"); break;
    case SpecialFolder::Videos: native = hvn::detail::XdgUserDir("VIDEOS", "Videos"); break;
    case SpecialFolder::SystemFonts:
    case SpecialFolder::LocalFonts:
    case SpecialFolder::UserFonts: native = "/usr/share/fonts"; break;
    }
    return native.empty() ? FilePath() : detail::NormalizePath(Unicode::FromUTF8(native), true);
}

FilePath TemporaryDirectoryPath() { return LocalAppDataFolder() + U"Temp/"; }

namespace detail {

FilePath NormalizePath(String path, bool isDirectory) {
    path.replace(U'\\', U'/');
    if (path.endsWith(U'/')) return path;
    // A path the system cannot look at (a link loop, say) is not known to be a folder: this is
    // text, and the caller's own use of the path meets the failure.
    std::error_code unknown;
    // The disk is only asked when the caller does not already know that the path is a folder.
    if (isDirectory || StatusOf(path, true, unknown).type() == fs::file_type::directory) path.push_back(U'/');
    return path;
}

// Adds up regular files at all depths: a file of 10 bytes beside a subfolder with one of 5 gives
// 15. A folder that cannot be opened adds 0, and an error on the way ends the count of that folder
// with what was added so far.
int64 DirectorySize(FilePathView directory) {
    FilePath folder = FilePath(directory).replace(U'\\', U'/');
    if (!folder.endsWith(U'/')) folder.push_back(U'/');
    std::error_code ec;
    fs::directory_iterator it(ToNativePath(folder), ec);
    if (ec) return 0;
    int64 total = 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // Links are not followed, so a link cycle cannot recurse forever.
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        if (status.type() == fs::file_type::directory) {
            total += DirectorySize(folder + FromNativePath(it->path().filename()) + U'/');
        } else if (status.type() == fs::file_type::regular) {
            const std::uintmax_t size = it->file_size(ec);
            if (!ec) total += static_cast<int64>(size);
        }
    }
    return total;
}

FilePath CreateUniqueFile(FilePathView folder, StringView prefix) {
    FilePath path(folder);
    if (!path.empty() && !path.endsWith(U'/')) path.push_back(U'/');
    std::error_code unknown;
    if (!path.empty() && !Exists(path, unknown) && !CreateDirectories(path)) return {};
    // mkostemp replaces the six X in place, so the string must be writable and afterwards holds
    // the real name. The empty file stays on disk to keep that name taken, and removing it is up
    // to the caller.
    std::string pattern = Unicode::ToUTF8(path + prefix) + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) return {};
    ::close(fd);
    return Unicode::FromUTF8(pattern);
}

} // namespace detail

} // namespace FileSystem

// Captured before the entry point runs, so later changes of the current directory do not move it.
[[maybe_unused]] static const bool s_startPathsCaptured = (FileSystem::InitialDirectory(), FileSystem::ModulePath(), true);

// Adds the leading '/' only where needed: "engine/x" becomes "/engine/x", whether or not the table
// holds it.
String Resource(const String& path) { return FileSystem::IsResource(path) ? path : U"/" + path; }

FilePath EngineCacheDirectory() { return LocalAppDataFolder() + EngineFolderName; }

namespace detail {

// For an application named "Demo" the path ends in "Demo/Licenses.html". It is only put together
// here; no folder is created.
FilePath AppLicensePagePath(const String& applicationName) {
    return LocalAppDataFolder() + U"HalvernApps/" + applicationName + U"/Licenses.html";
}

FilePath EngineLicensePagePath() { return LocalAppDataFolder() + EngineFolderName + U"Licenses.html"; }

} // namespace detail

} // namespace hvn
