#pragma once
// The engine's packed fonts and their unpacked copies in the engine cache. A copy is used only
// while it holds what its packed source unpacks to, by the size and the checksum that the packed
// Zstandard frame states, so a copy cut short, emptied, changed or replaced by something that is
// no regular file (a folder among them) is unpacked again instead of failing every start.
#include <cstddef>
#include <optional>

#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"

namespace hvn::detail {

// What a Zstandard frame states of its content: its size and the low 32 bits of its XXH64.
struct PackedContent {
    uint64 size = 0;
    uint32 checksum = 0;
};

// The content the first frame of packed states; none when it states either not (a frame written
// without them cannot be checked against) or is no frame.
std::optional<PackedContent> StatedContent(const Byte* packed, std::size_t size);

// XXH64 of the bytes with seed 0: the hash whose low 32 bits a Zstandard frame carries.
uint64 Xxh64(const void* bytes, std::size_t count);

enum class CachedCopy {
    Missing, // nothing at the path
    Differs, // something else: another size or checksum, a link, a FIFO, a folder, unreadable
    Same,
};

// Compares the file at path with the content. A link is never followed and a FIFO or device
// never opened; only a regular file of exactly content.size bytes is read (once, whole).
CachedCopy CompareCachedCopy(const FilePath& path, const PackedContent& content);

// Makes room for a new copy at folder + name (name's folders separated by '/'): a folder in the
// copy's place is removed with all it holds, as is anything but a folder (a file, a link) in
// place of one of name's folders, which the unpacking would fail at or write through. Nothing is
// followed through a link (a link is removed itself) and nothing outside folder is touched; a
// folder is removed only up to 32 levels deep and 100,000 entries. False when something in the
// way is left.
bool ClearCachedCopyPath(const FilePath& folder, StringView name);

} // namespace hvn::detail
