#pragma once
// hvn::FontFileCache: font files read whole into memory, within a bound, for the faces that read
// them. A face reads its own copy, so a file cut short or changed while it is open changes nothing
// (a mapping of it would end the process at the next glyph look-up). One copy a file is shared by
// every face of it while any holds it: each font opens the same emoji fallback. A copy's bytes are
// charged to the process's memory ledger while any face holds it.
#include <map>
#include <memory>
#include <vector>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"

namespace hvn {

class FontFileCache {
public:
    // Largest font file read, a bound on a file (what one name makes the player read). Debian's
    // largest faces: Noto Serif CJK 27 MB, HanaMinB 31 MB (the emoji face 11 MB, Symbola 3.2 MB,
    // M+ 1.7 MB); BabelStone Han (51 MB) is past it.
    static constexpr int64 MaxFileBytes = int64{32} << 20;

    using Bytes = std::vector<Byte>;

    // The bytes of the file at path: the copy held already when the file is the one it was read
    // from (same file, size and change time), else a new one. The file is opened as game files
    // are (FileSystem::OpenRegularFile): a FIFO, device or folder is refused at once, never
    // waited on, as is an empty file, one of more than MaxFileBytes, or one whose copy the memory
    // ledger refuses; a refused file that is there is named in the log. Null when refused.
    std::shared_ptr<const Bytes> read(const FilePath& path);

    // What the embedded file at resourcePath (a Zstandard frame, "/engine/font/....zstdcmp")
    // unpacks to: one copy shared by every face of it while any holds it, charged as a file's.
    // The built-in faces are read so when the engine cache cannot hold their copies. Null, with
    // the reason in the log, when the frame states no size, states more than MaxFileBytes, does
    // not unpack to what it states or the memory ledger refuses the copy; null without a word
    // when no such embedded file is there.
    std::shared_ptr<const Bytes> unpack(const FilePath& resourcePath);

    // The bytes of the copies held now.
    int64 heldBytes() const;

private:
    struct Identity {
        uint64 device = 0, inode = 0;
        int64 size = 0, changedSeconds = 0, changedNanoseconds = 0;
        auto operator<=>(const Identity&) const = default;
    };
    // A copy and its charge, which go together.
    struct Copy {
        LedgerCharge charge;
        Bytes bytes;
    };
    std::map<Identity, std::weak_ptr<const Bytes>> m_copies;
    std::map<FilePath, std::weak_ptr<const Bytes>> m_unpacked;
};

} // namespace hvn
