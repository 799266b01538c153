#pragma once
// Internal: FilePath <-> std::filesystem::path (UTF-8 on this platform).
#include <filesystem>

#include "framework/core/io/file_path.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn::detail {

inline std::filesystem::path ToNativePath(FilePathView path) {
    return std::filesystem::path(Unicode::ToUTF8(path));
}

inline FilePath FromNativePath(const std::filesystem::path& path) {
    return Unicode::FromUTF8(path.native());
}

} // namespace hvn::detail
