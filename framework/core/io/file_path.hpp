#pragma once
// Paths are Strings with '/' separators; a directory path ends with '/'. A path that begins
// with '/' names an embedded file when the program's embedded table holds the rest of it.
#include "framework/core/text/string.hpp"
#include "framework/core/text/string_view.hpp"

namespace hvn {

using FilePath = String;
using FilePathView = StringView;

} // namespace hvn
