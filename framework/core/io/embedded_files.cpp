#include "framework/core/io/embedded_files.hpp"

namespace hvn::detail {

namespace {

constexpr char32_t FoldAscii(char32_t ch) noexcept {
    return (U'A' <= ch && ch <= U'Z') ? ch + (U'a' - U'A') : ch;
}

bool SameNameIgnoringCase(const EmbeddedFile& file, StringView name) noexcept {
    if (file.nameLength != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (FoldAscii(file.name[i]) != FoldAscii(name[i])) return false;
    }
    return true;
}

const EmbeddedFile* FindIn(const EmbeddedTable& table, StringView name) noexcept {
    // A few hundred entries at most, looked up when a file is opened: a scan is enough.
    for (std::size_t i = 0; i < table.count; ++i) {
        if (SameNameIgnoringCase(table.files[i], name)) return &table.files[i];
    }
    return nullptr;
}

} // namespace

const EmbeddedFile* FindEmbeddedFile(StringView name) noexcept {
    if (const EmbeddedFile* file = FindIn(EmbeddedFiles, name)) return file;
    if (&TestEmbeddedFiles != nullptr) return FindIn(TestEmbeddedFiles, name);
    return nullptr;
}

} // namespace hvn::detail
