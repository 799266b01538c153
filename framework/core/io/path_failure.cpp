#include "framework/core/io/path_failure.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <string>

#include "framework/core/text/unicode.hpp"

namespace hvn::FileSystem {

namespace {

// Paths longer than this are shown by their two ends.
constexpr size_t ShownLength = 120;
constexpr size_t ShownHead = 80;
constexpr size_t ShownTail = 32;

String Quoted(const std::string& native) { return ShownPath(Unicode::FromUTF8(native)); }

String Number(size_t value) { return Unicode::FromUTF8(std::to_string(value)); }

// The folder that holds the part ending at end: the text before its last '/'.
std::string Parent(const std::string& native, size_t end) {
    const size_t slash = native.rfind('/', end == 0 ? 0 : end - 1);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : native.substr(0, slash);
}

// What errno says about the part ending at end, whose status query failed with it.
String PartFailure(const std::string& native, size_t end, int code) {
    const std::string part = native.substr(0, end);
    switch (code) {
    case ELOOP: return Quoted(part) + U" is a link loop";
    case EACCES: return U"the folder " + Quoted(Parent(native, end)) + U" cannot be read (permission denied)";
    case ENOTDIR: return Quoted(Parent(native, end)) + U" is not a folder";
    default: return Quoted(part) + U": " + Unicode::FromUTF8(std::generic_category().message(code));
    }
}

String TooLong(const std::string& native) {
    if (native.size() >= PATH_MAX) {
        return U"the path " + Quoted(native) + U" is too long: " + Number(native.size()) +
               U" bytes, the system takes at most " + Number(PATH_MAX - 1);
    }
    for (size_t begin = 0; begin < native.size();) {
        size_t end = native.find('/', begin);
        if (end == std::string::npos) end = native.size();
        if (end - begin > NAME_MAX) {
            return U"the name " + Quoted(native.substr(begin, end - begin)) + U" in " + Quoted(native) +
                   U" is too long: " + Number(end - begin) + U" bytes, the system takes at most " + Number(NAME_MAX);
        }
        begin = end + 1;
    }
    return Quoted(native) + U": " + Unicode::FromUTF8(std::generic_category().message(ENAMETOOLONG));
}

} // namespace

String ShownPath(FilePathView path) {
    if (path.size() <= ShownLength) return U"\"" + String(path) + U"\"";
    return U"\"" + String(path.substr(0, ShownHead)) + U"…" + String(path.substr(path.size() - ShownTail)) + U"\"";
}

String DescribeFailure(FilePathView path, const std::error_code& error) {
    const std::string native = Unicode::ToUTF8(path);
    if (native.empty()) return U"an empty path (" + Unicode::FromUTF8(error.message()) + U")";
    if (error == std::errc::filename_too_long) return TooLong(native);
    // The first leading part whose status query fails is where the path goes wrong.
    for (size_t end = native.find('/', 1);; end = native.find('/', end + 1)) {
        if (end == std::string::npos) end = native.size();
        // A doubled '/' makes no part of its own.
        if (native[end - 1] != '/') {
            struct stat info {};
            if (::stat(native.substr(0, end).c_str(), &info) != 0) {
                if (errno == ENOENT) break;
                return PartFailure(native, end, errno);
            }
        }
        if (end == native.size()) break;
    }
    // Every part can be looked at: the failure is the path's own (it cannot be opened, say).
    const String reason = error == std::errc::permission_denied
                              ? String(U"permission denied")
                              : Unicode::FromUTF8(error.message());
    return Quoted(native) + U" cannot be used (" + reason + U")";
}

} // namespace hvn::FileSystem
