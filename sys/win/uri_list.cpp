/*
 * Converts between text/uri-list text and local file paths, holding no state between calls.
 * Reading cuts the list line by line, strips scheme and host, and percent-decodes what is left;
 * writing encodes byte by byte. An absolute path that is written and read back comes out
 * unchanged.
 */
#include "sys/win/uri_list.hpp"

namespace hvn::sys::win {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a cut-off "%4" at the end is copied as it is.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

std::vector<std::string> FilePathsFromUriList(std::string_view list) {
    std::vector<std::string> paths;
    while (!list.empty()) {
        const size_t end = list.find('\n');
        std::string_view line = list.substr(0, end);
        // The line is taken off before any check, so each continue below still moves on; a last
        // line without a newline takes the rest.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#' || !StartsWith(line, "file:")) continue;
        line.remove_prefix(5);
        if (StartsWith(line, "//")) {
            // An authority: only this machine's files are reachable by path.
            line.remove_prefix(2);
            const size_t slash = line.find('/');
            if (slash == std::string_view::npos) continue;
            const std::string_view host = line.substr(0, slash);
            if (!host.empty() && host != "localhost") continue;
            line.remove_prefix(slash);
        }
        if (line.empty() || line.front() != '/') continue;
        // Decoded last, so an encoded slash cannot shift where the host ends.
        paths.push_back(PercentDecode(line));
    }
    return paths;
}

std::string UriListFromFilePaths(const std::vector<std::string>& paths) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string list;
    for (const std::string& path : paths) {
        list += "file://";
        for (const char c : path) {
            // Unsigned, since a negative char would index Hex out of bounds; 0xC3 gives "%C3".
            const auto byte = static_cast<unsigned char>(c);
            const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                               byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
            if (plain) {
                list.push_back(c);
            } else {
                list.push_back('%');
                list.push_back(Hex[byte >> 4]);
                list.push_back(Hex[byte & 15]);
            }
        }
        list += "\r\n";
    }
    return list;
}

} // namespace hvn::sys::win
