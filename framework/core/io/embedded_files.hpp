#pragma once
// Files compiled into the program from resources/ by the build (cmake/embed.cmake).
// Names are the file paths below resources/ with '/' separators, looked up without regard to
// ASCII case ("engine/font/x.zstdcmp" is reached by the path "/engine/font/x.zstdcmp").
#include <cstddef>

#include "framework/core/base/types.hpp"
#include "framework/core/text/string_view.hpp"

namespace hvn::detail {

struct EmbeddedFile {
    const char32_t* name;
    std::size_t nameLength;
    const Byte* data;
    int64 size;
};

struct EmbeddedTable {
    const EmbeddedFile* files;
    std::size_t count;
};

// The program's table, generated from resources/ (library hvn_resources).
extern const EmbeddedTable EmbeddedFiles;
// A second table that a test program may compile in for its own test files; absent otherwise.
[[gnu::weak]] extern const EmbeddedTable TestEmbeddedFiles;

// The embedded file of that name (without the leading '/'), or null.
const EmbeddedFile* FindEmbeddedFile(StringView name) noexcept;

} // namespace hvn::detail
