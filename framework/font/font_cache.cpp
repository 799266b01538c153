/*
 * Checks, unpacks and makes room for cached copies of files packed as zstd frames. StatedContent
 * reads the size and checksum a frame declares, and that pair is the yardstick for the rest:
 * CompareCachedCopy tests a file on disk against it, and UnpackContent tests freshly unpacked
 * bytes. HoldCheckedCopy then keeps such bytes in memory under a ledger charge, while
 * ClearCachedCopyPath removes whatever stands where a new copy must go.
 */
#include "framework/font/font_cache.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/io/regular_file.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/font/font_file_cache.hpp"

namespace hvn::detail {

namespace {

// The multipliers of XXH64. They must stay exactly as they are, or the hashes no longer match the
// checksums stored in zstd frames.
constexpr uint64 kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64 kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64 kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64 kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64 kPrime5 = 0x27D4EB2F165667C5ull;

// r must lie between 1 and 63: with 0 the right shift would be by 64 bits, which is undefined.
constexpr uint64 Rotl(uint64 x, int r) { return (x << r) | (x >> (64 - r)); }

// Little-endian reads, whatever the machine's order.
uint64 ReadLittleEndian(const Byte* p, int bytes) {
    // Starts at the last byte, so the first one ends up lowest: 01 02 reads as 0x0201.
    uint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

uint64 Read64(const Byte* p) { return ReadLittleEndian(p, 8); }
uint32 Read32(const Byte* p) { return static_cast<uint32>(ReadLittleEndian(p, 4)); }

uint64 Round(uint64 acc, uint64 input) { return Rotl(acc + input * kPrime2, 31) * kPrime1; }

uint64 Merge(uint64 acc, uint64 lane) { return (acc ^ Round(0, lane)) * kPrime1 + kPrime4; }

// Frame_Header_Descriptor bit 2: the frame ends with the content's checksum.
constexpr Byte kChecksumFlag = 0x04;

// Both limits bound the work of one removal. Each nested level keeps a folder open and uses stack,
// and the entry count is shared by the whole tree.
constexpr int kMaxRemovedDepth = 32;
constexpr int64 kMaxRemovedEntries = 100'000;

// Removes the folder name in the folder parent with all it holds. Links inside are removed
// themselves; a folder swapped for a link meanwhile is not opened (O_NOFOLLOW).
bool RemoveFolder(int parent, const char* name, int depth, int64& entriesLeft) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the stream takes over fd, and closedir closes it; only the failure branch closes
    // it directly.
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return false;
    }
    bool emptied = true;
    while (emptied) {
        // readdir returns null both at the end and on an error. Clearing errno first is what tells
        // them apart.
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry) {
            emptied = errno == 0;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        // The counter is passed by reference, so subfolders draw on the same allowance. Running
        // out stops the removal with part of the contents already gone.
        if (--entriesLeft < 0) {
            emptied = false;
        } else if (::unlinkat(fd, entry->d_name, 0) != 0) {
            // Linux refuses to unlink a folder with EISDIR.
            emptied = errno == EISDIR && depth < kMaxRemovedDepth &&
                      RemoveFolder(fd, entry->d_name, depth + 1, entriesLeft);
        }
    }
    ::closedir(folder);
    // A folder can be removed only when empty, so this is tried only after everything inside went.
    return emptied && ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

} // namespace

// Computes XXH64 with seed 0, the hash whose low 32 bits zstd stores as its content checksum. For
// 45 bytes it takes one block of 32, then one step of 8, one of 4 and one single byte.
uint64 Xxh64(const void* bytes, std::size_t count) {
    const Byte* p = static_cast<const Byte*>(bytes);
    const Byte* const end = p + count;
    uint64 h;
    if (count >= 32) {
        // The four lanes' starting values for seed 0; the subtraction wraps around, as unsigned
        // arithmetic allows.
        uint64 v1 = kPrime1 + kPrime2, v2 = kPrime2, v3 = 0, v4 = 0 - kPrime1;
        for (; end - p >= 32; p += 32) {
            v1 = Round(v1, Read64(p));
            v2 = Round(v2, Read64(p + 8));
            v3 = Round(v3, Read64(p + 16));
            v4 = Round(v4, Read64(p + 24));
        }
        h = Rotl(v1, 1) + Rotl(v2, 7) + Rotl(v3, 12) + Rotl(v4, 18);
        h = Merge(Merge(Merge(Merge(h, v1), v2), v3), v4);
    } else {
        h = kPrime5;
    }
    // Adding the length makes inputs of different sizes start the tail from different states.
    h += count;
    for (; end - p >= 8; p += 8) h = Rotl(h ^ Round(0, Read64(p)), 27) * kPrime1 + kPrime4;
    if (end - p >= 4) {
        h = Rotl(h ^ (Read32(p) * kPrime1), 23) * kPrime2 + kPrime3;
        p += 4;
    }
    for (; p < end; ++p) h = Rotl(h ^ (*p * kPrime5), 11) * kPrime1;
    // The final shifts and multiplications spread the last bytes' influence over the whole result,
    // including the low half that is compared.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

// Gives nothing for a frame that lacks its size or its checksum, since a copy could not be checked
// against it.
std::optional<PackedContent> StatedContent(const Byte* packed, std::size_t size) {
    const unsigned long long contentSize = ZSTD_getFrameContentSize(packed, size);
    if (contentSize == ZSTD_CONTENTSIZE_UNKNOWN || contentSize == ZSTD_CONTENTSIZE_ERROR) return std::nullopt;
    const std::size_t frameSize = ZSTD_findFrameCompressedSize(packed, size);
    // A frame with its size known has the 4-byte magic number and the descriptor byte.
    if (ZSTD_isError(frameSize) || frameSize < 9 || (packed[4] & kChecksumFlag) == 0) return std::nullopt;
    // The checksum is the last 4 bytes of the frame itself, so they are found from frameSize and
    // not from size, which may include bytes after it.
    return PackedContent{contentSize, Read32(packed + frameSize - 4)};
}

CachedCopy CompareCachedCopy(const FilePath& path, const PackedContent& content, std::vector<Byte>* same) {
    const std::string name = Unicode::ToUTF8(path);
    struct stat info {};
    // Only a path that does not exist counts as missing; another failure, such as denied access,
    // counts as differing.
    if (::lstat(name.c_str(), &info) != 0) return errno == ENOENT ? CachedCopy::Missing : CachedCopy::Differs;
    // The cheap tests come first, so a file of the wrong kind or size is never read, and the size
    // limit holds before memory is taken.
    if (!S_ISREG(info.st_mode) || static_cast<uint64>(info.st_size) != content.size ||
        content.size > static_cast<uint64>(FontFileCache::MaxFileBytes)) {
        return CachedCopy::Differs;
    }
    const FileSystem::RegularFile file = FileSystem::OpenRegularFile(name.c_str());
    if (file.fd < 0) return CachedCopy::Differs;
    // The file looked at above, not a link put in its place since.
    struct stat opened {};
    std::vector<Byte> bytes(content.size);
    const bool read = ::fstat(file.fd, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino &&
                      static_cast<uint64>(file.size) == content.size &&
                      FileSystem::ReadAll(file.fd, bytes.data(), bytes.size());
    ::close(file.fd);
    // The stored checksum is 32 bits wide, so only the low half of the hash is compared.
    if (!read || static_cast<uint32>(Xxh64(bytes.data(), bytes.size())) != content.checksum) return CachedCopy::Differs;
    // The bytes just checked are handed over, which spares the caller a second read that might see
    // a changed file.
    if (same) *same = std::move(bytes);
    return CachedCopy::Same;
}

// An empty result means failure. The stated size is held to the limit before it is used for the
// allocation.
std::vector<Byte> UnpackContent(const Byte* packed, std::size_t size, const PackedContent& content) {
    if (content.size > static_cast<uint64>(FontFileCache::MaxFileBytes)) return {};
    std::vector<Byte> bytes(content.size);
    const std::size_t unpacked = ZSTD_decompress(bytes.data(), bytes.size(), packed, size);
    if (ZSTD_isError(unpacked) || unpacked != bytes.size() ||
        static_cast<uint32>(Xxh64(bytes.data(), bytes.size())) != content.checksum) {
        return {};
    }
    return bytes;
}

std::shared_ptr<const std::vector<Byte>> HoldCheckedCopy(std::vector<Byte> bytes) {
    if (bytes.empty()) return nullptr;
    // The charge is declared before the bytes and so destroyed after them: it lasts until the
    // memory is freed.
    struct Held {
        LedgerCharge charge;
        std::vector<Byte> bytes;
    };
    LedgerCharge charge = LedgerCharge::Try(static_cast<int64>(bytes.size()));
    if (!charge.ok()) return nullptr;
    auto held = std::make_shared<Held>(Held{std::move(charge), std::move(bytes)});
    // Points at the bytes but shares ownership of the whole Held, so the charge lives as long as
    // the last holder.
    return std::shared_ptr<const std::vector<Byte>>(held, &held->bytes);
}

// Walks name part by part below folder and removes what would block the new copy. For "a/b.ttf", a
// file or link called "a" is unlinked, and a folder called "b.ttf" is removed with its contents.
// True means the way is free, also when parts of the path do not exist yet.
bool ClearCachedCopyPath(const FilePath& folder, StringView name) {
    int fd = ::open(Unicode::ToUTF8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // No folder yet: nothing in the way.
    if (fd < 0) return errno == ENOENT;
    const std::string path = Unicode::ToUTF8(name);
    bool clear = true;
    for (std::size_t begin = 0; clear;) {
        const std::size_t end = path.find('/', begin);
        const bool last = end == std::string::npos;
        const std::string part = path.substr(begin, last ? std::string::npos : end - begin);
        struct stat info {};
        if (::fstatat(fd, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            clear = errno == ENOENT;
            break;
        }
        if (last) {
            // A file, a link or a FIFO is replaced by the rename that ends the unpacking.
            int64 entriesLeft = kMaxRemovedEntries;
            clear = !S_ISDIR(info.st_mode) || RemoveFolder(fd, part.c_str(), 1, entriesLeft);
            break;
        }
        // Once a file or link in a folder's place is gone, nothing can exist below it, so the walk
        // ends.
        if (!S_ISDIR(info.st_mode)) {
            clear = ::unlinkat(fd, part.c_str(), 0) == 0;
            break;
        }
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        // The old folder is already closed, so fd must take the new value even when opening
        // failed; the test after the loop then skips closing.
        fd = next;
        clear = fd >= 0;
        begin = end + 1;
    }
    if (fd >= 0) ::close(fd);
    return clear;
}

} // namespace hvn::detail
