#pragma once
// Path dissection, file and folder queries, special folders.
// Every function first decides whether its path names an embedded file (a path that begins
// with '/' and whose rest the embedded table holds, see embedded_files.hpp); such paths are
// answered from the table and never touch the disk. Any other path is an ordinary path.
#include <system_error>

#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"

namespace hvn {

enum class SpecialFolder : int32 {
    Desktop = 0,
    Documents = 1,
    LocalAppData = 2, // $XDG_DATA_HOME, else ~/.local/share
    Pictures = 3,
    Music = 4,
    Videos = 5,
    SystemFonts = 6,
    LocalFonts = 7,
    UserFonts = 8,
};

namespace FileSystem {

// --- Dissection: pure text; an empty path or an embedded path gives an empty String ---

// The last component; for a path ending with '/', the last folder's name without the '/'.
String FileName(FilePathView path);
// FileName without its last ".ext"; ".profile" gives an empty String.
String BaseName(FilePathView path);
// Text after the last '.', 'A'-'Z' lowered; empty when a '/' or '\\' follows the last '.'.
String Extension(FilePathView path);

// --- Queries. A path the system cannot look at (a link loop, a folder that cannot be searched, a
// name too long) is a failure, not absence: Exists, IsFile and Size throw FileSystemError, whose
// message names the part of the path at fault (DescribeFailure, path_failure.hpp). The forms with
// an error_code set it instead, and answer false. Paths from outside the program (the user's
// folders, a game's files) are looked at through those forms where a failure must not end what
// the caller is doing. ---

bool IsResource(FilePathView path);
bool Exists(FilePathView path);
bool Exists(FilePathView path, std::error_code& error);
bool IsFile(FilePathView path);
bool IsFile(FilePathView path, std::error_code& error);
// Absolute, "." and ".." resolved without touching links; a folder's path ends with '/' (a path
// the system cannot look at is taken for a file). Embedded paths come back unchanged. Never
// throws for what is on the disk.
FilePath FullPath(FilePathView path);
// The folder level + 1 steps above the full path, ending with '/'; empty above the root.
// fullPath, when given, receives FullPath(path).
FilePath ParentPath(FilePathView path, size_t level = 0, FilePath* fullPath = nullptr);
// A file's size; a folder's: every regular file below it (links not followed); else 0.
// An embedded file's size for an embedded path.
int64 Size(FilePathView path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateDirectories(FilePathView path);
// Deletes a file or a whole tree. allowUndo moves it to the user's trash instead.
// False for empty, embedded or missing paths and on failure.
bool Remove(FilePathView path, bool allowUndo = false);

// The current directory, ending with '/'; empty on failure.
FilePath CurrentDirectory();
// The current directory when the process started.
const FilePath& InitialDirectory();
// The program file's full path, captured at start; empty when unknown.
const FilePath& ModulePath();
// The folder with a final '/'; empty when it cannot be found.
FilePath GetFolderPath(SpecialFolder folder);
// Local application data + "Temp/" (just "Temp/" when that folder is unknown).
FilePath TemporaryDirectoryPath();

namespace detail {
// '\\' becomes '/'; a '/' is appended for folders (isDirectory, or the disk says so; a path it
// cannot say about is left as it is).
FilePath NormalizePath(String path, bool isDirectory);
int64 DirectorySize(FilePathView directory);
// Creates a new file only the user may read, with a unique name that starts with prefix,
// in folder (created when missing); returns its path, or empty on failure.
FilePath CreateUniqueFile(FilePathView folder, StringView prefix);
} // namespace detail

} // namespace FileSystem

// The path itself when it names an embedded file, else "/" + path.
String Resource(const String& path);

// Local application data + "Halvern/0.4.3.1/": where compressed embedded files are unpacked.
FilePath EngineCacheDirectory();

namespace detail {
FilePath AppLicensePagePath(const String& applicationName);
FilePath EngineLicensePagePath();
} // namespace detail

} // namespace hvn
