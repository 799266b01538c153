#pragma once
// Internal: the freedesktop.org base and user folders and the home trash.
#include <filesystem>
#include <string>
#include <vector>

namespace hvn::detail {

// $HOME, else the password database's home; empty when neither is known.
std::string HomeDirectory();
// Where HomeDirectory asks the password database (getpwuid of the real user); tests pass a
// stand-in so that the fallback is the same for every user. Null restores the database.
using PasswordHomeLookup = std::string (*)();
void SetPasswordHomeLookup(PasswordHomeLookup lookup);
// $XDG_DATA_HOME when absolute, else ~/.local/share; empty when there is no home.
std::string XdgDataHome();
// The absolute entries of $XDG_DATA_DIRS in order; /usr/local/share and /usr/share when it has none.
std::vector<std::string> XdgDataDirs();
// XDG_<key>_DIR of user-dirs.dirs ("DESKTOP", "DOCUMENTS", ...), else ~/<fallback>.
std::string XdgUserDir(const char* key, const char* fallback);
// Moves the file or folder into the home trash with its .trashinfo record.
bool MoveToTrash(const std::filesystem::path& path);

} // namespace hvn::detail
