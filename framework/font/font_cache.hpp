#pragma once
// The engine's packed fonts and their unpacked copies in the engine cache. A copy is used only
// while it holds what its packed source unpacks to, by the size and the checksum that the packed
// Zstandard frame states, so a copy cut short, emptied, changed or replaced by something that is
// no regular file (a folder among them) is unpacked again instead of failing every start.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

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
// never opened; only a regular file of exactly content.size bytes is read (once, whole). When
// Same, the bytes read go to `same` if given.
CachedCopy CompareCachedCopy(const FilePath& path, const PackedContent& content, std::vector<Byte>* same = nullptr);

// The content of the first frame of packed, unpacked in memory; empty unless it is the content
// stated (its size and checksum).
std::vector<Byte> UnpackContent(const Byte* packed, std::size_t size, const PackedContent& content);

// A built-in face's bytes as checked, held for the faces opened from them (every later font of
// that face, whatever has the cached copy's name by then), charged to the memory ledger while
// held. Null when the ledger refuses them or there are none.
std::shared_ptr<const std::vector<Byte>> HoldCheckedCopy(std::vector<Byte> bytes);

// Makes room for a new copy at folder + name (name's folders separated by '/'): a folder in the
// copy's place is removed with all it holds, as is anything but a folder (a file, a link) in
// place of one of name's folders, which the unpacking would fail at or write through. Nothing is
// followed through a link (a link is removed itself) and nothing outside folder is touched; a
// folder is removed only up to 32 levels deep and 100,000 entries. False when something in the
// way is left.
bool ClearCachedCopyPath(const FilePath& folder, StringView name);

} // namespace hvn::detail
