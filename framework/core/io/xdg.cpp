/*
 * Locates a user's home, data, config and desktop-style folders, and moves files into the trash
 * below the data folder. The environment is read again on each call, and the one thing that can
 * change in here is the replaceable password lookup. A set absolute variable wins over a path
 * built from HomeDirectory, which itself falls back to the password database. An empty string
 * means "not known" and is passed up until a caller gives up or uses a fallback.
 */
#include "framework/core/io/xdg.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>

namespace hvn::detail {

namespace fs = std::filesystem;

namespace {

// Unset, empty and relative values all give an empty string, so callers need a single test. The
// value is copied because a later change of the environment may invalidate getenv's pointer.
std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // The base-directory rules ignore relative values.
    return (value && value[0] == '/') ? std::string(value) : std::string();
}

std::string ConfigHome() {
    std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
    if (config.empty()) {
        const std::string home = HomeDirectory();
        if (!home.empty()) config = home + "/.config";
    }
    return config;
}

// Percent-encodes the bytes of an absolute path for the Path= line of a .trashinfo file.
std::string EscapedForTrashInfo(const std::string& path) {
    static const char digits[] = "0123456789ABCDEF";
    std::string result;
    // The bytes must be unsigned: a negative char would index outside digits. A space (0x20)
    // becomes "%20", and the two UTF-8 bytes C3 A4 become "%C3%A4". '/' stays plain, so the path
    // keeps its separators.
    for (unsigned char ch : path) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~';
        if (plain) {
            result += static_cast<char>(ch);
        } else {
            result += '%';
            result += digits[ch >> 4];
            result += digits[ch & 15];
        }
    }
    return result;
}

std::string PasswordDatabaseHome() {
    // getpwuid returns storage that a later call may overwrite, so the folder is copied at once. A
    // user without an entry gives null.
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? std::string(entry->pw_dir) : std::string();
}

// Atomic, so that replacing the lookup while another thread resolves its home is no data race.
std::atomic<PasswordHomeLookup> s_passwordHome{&PasswordDatabaseHome};

} // namespace

void SetPasswordHomeLookup(PasswordHomeLookup lookup) {
    s_passwordHome.store(lookup ? lookup : &PasswordDatabaseHome);
}

std::string HomeDirectory() {
    std::string home = AbsoluteEnv("HOME");
    if (home.empty()) {
        std::string known = s_passwordHome.load()();
        if (!known.empty() && known[0] == '/') home = std::move(known);
    }
    return home;
}

std::string XdgDataHome() {
    std::string data = AbsoluteEnv("XDG_DATA_HOME");
    if (data.empty()) {
        const std::string home = HomeDirectory();
        if (!home.empty()) data = home + "/.local/share";
    }
    return data;
}

std::vector<std::string> XdgDataDirs() {
    std::vector<std::string> dirs;
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string list = value ? value : "";
    size_t begin = 0;
    // "/a::b:/c" yields "/a" and "/c": the empty entry fails end > begin, and "b" does not start
    // with '/'. After the last entry begin is size + 1, which ends the loop.
    while (begin <= list.size()) {
        size_t end = list.find(':', begin);
        if (end == std::string::npos) end = list.size();
        // The base-directory rules ignore relative entries.
        if (end > begin && list[begin] == '/') dirs.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    if (dirs.empty()) dirs = {"/usr/local/share", "/usr/share"};
    return dirs;
}

// The first line with the wanted key decides. If its value is unusable the search stops and the
// fallback below home is returned; later lines are not tried.
std::string XdgUserDir(const char* key, const char* fallback) {
    const std::string home = HomeDirectory();
    const std::string config = ConfigHome();
    if (!config.empty()) {
        // Lines look like: XDG_DESKTOP_DIR="$HOME/Desktop"
        std::ifstream in(config + "/user-dirs.dirs");
        const std::string prefix = std::string("XDG_") + key + "_DIR=\"";
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(prefix, 0) != 0) continue;
            const size_t end = line.rfind('"');
            // Without a closing quote, rfind finds the opening one, the last character of prefix,
            // and the length below would wrap around.
            if (end < prefix.size()) break;
            std::string value = line.substr(prefix.size(), end - prefix.size());
            if (value.rfind("$HOME", 0) == 0) {
                if (home.empty()) break;
                // 5 is the length of "$HOME": with home "/home/u", "$HOME/Desktop" becomes
                // "/home/u/Desktop".
                value = home + value.substr(5);
            }
            if (!value.empty() && value[0] == '/') return value;
            break;
        }
    }
    return home.empty() ? std::string() : home + "/" + fallback;
}

// The record is written first and the file renamed last, so a moved file has its complete record.
// If either step fails the record is removed and the source stays where it was. That includes a
// source on another file system than the trash, which rename cannot move.
bool MoveToTrash(const fs::path& path) {
    const std::string dataHome = XdgDataHome();
    if (dataHome.empty()) return false;
    std::error_code ec;
    // Makes the path absolute without resolving links. As rename does not follow a final link
    // either, a link is trashed itself, not its target.
    fs::path absolute = fs::absolute(path, ec);
    if (ec) return false;
    // A folder named with a trailing "/" is the folder itself: its name is the last one.
    if (!absolute.has_filename()) absolute = absolute.parent_path();
    // The root, or a name that is no entry of its own.
    if (!absolute.has_filename() || absolute.filename() == "." || absolute.filename() == "..") return false;
    const fs::path trash = fs::path(dataHome) / "Trash";
    fs::create_directories(trash / "files", ec);
    fs::create_directories(trash / "info", ec);
    // The errors of create_directories are not looked at; what counts is that both folders exist
    // now.
    if (!fs::is_directory(trash / "files", ec) || !fs::is_directory(trash / "info", ec)) return false;

    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &local);

    const std::string baseName = absolute.filename().string();
    // Taken names get a number: "a.txt", then "a.txt.2", up to "a.txt.999", after which the move
    // fails.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const std::string name = attempt == 1 ? baseName : baseName + "." + std::to_string(attempt);
        const fs::path info = trash / "info" / (name + ".trashinfo");
        // Creating the record exclusively claims the name.
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name is worth another try; other errors, such as a missing permission,
            // would most likely recur for the next one.
            if (errno == EEXIST) continue;
            return false;
        }
        // Never over something already in the trash (a folder left without its record).
        if (fs::symlink_status(trash / "files" / name, ec).type() != fs::file_type::not_found) {
            ::close(fd);
            ::unlink(info.c_str());
            // The claim was given back first, so no record is left behind for a name that is not
            // used. symlink_status also notices a dangling link in the trash.
            continue;
        }
        const std::string record = "[Trash Info]\nPath=" + EscapedForTrashInfo(absolute.string()) +
                                   "\nDeletionDate=" + date + "\n";
        // A short write counts as a failure, since a truncated record could not tell where the
        // file belongs.
        const bool written = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
        const bool closed = ::close(fd) == 0;
        if (written && closed && std::rename(absolute.c_str(), (trash / "files" / name).c_str()) == 0) {
            return true;
        }
        ::unlink(info.c_str());
        return false;
    }
    return false;
}

} // namespace hvn::detail
