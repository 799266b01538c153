#pragma once
// File lists as X11 programs exchange them (text/uri-list, RFC 2483): one file: URI a line,
// ended by CR LF, bytes outside the unreserved set percent-encoded.
#include <string>
#include <string_view>
#include <vector>

namespace hvn::sys::win {

// The local paths of the list's file: URIs, in order (UTF-8 as the bytes decode). Comment lines
// ('#'), other schemes and files on other hosts are left out; a '%' not followed by two hex
// digits stands for itself.
std::vector<std::string> FilePathsFromUriList(std::string_view list);
// A list of the absolute paths (UTF-8).
std::string UriListFromFilePaths(const std::vector<std::string>& paths);

} // namespace hvn::sys::win
