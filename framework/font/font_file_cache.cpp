/*
 * Turns a font on disk or an embedded Zstandard frame into one shared block of memory. Both ways
 * keep the same order: look for a live copy, check the size, charge the ledger, allocate, fill,
 * and only then enter the copy in a map, so a failed load leaves no entry. The maps hold weak
 * pointers, so a copy lives as long as someone holds the pointer returned. Nothing here locks, so
 * calls on one cache must not overlap.
 */
#include "framework/font/font_file_cache.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/embedded_files.hpp"
#include "framework/core/io/regular_file.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

std::shared_ptr<const FontFileCache::Bytes> FontFileCache::read(const FilePath& path) {
    const auto refuse = [&path](std::string_view why) -> std::shared_ptr<const Bytes> {
        Logger.write(LogKind::Warning, U"⚠️ Font file \"" + path + U"\" refused: " + Unicode::FromUTF8(why));
        return nullptr;
    };
    // FreeType's own open by path waits for a writer on a FIFO, for ever.
    const FileSystem::RegularFile file = FileSystem::OpenRegularFile(Unicode::ToUTF8(path).c_str());
    if (file.fd < 0) {
        // A missing file is the usual case of an optional face: nothing to report.
        if (file.error == ENOENT || file.error == ENOTDIR) return nullptr;
        return refuse(file.error == 0 ? "not a regular file" : std::strerror(file.error));
    }
    struct stat info {};
    const bool known = ::fstat(file.fd, &info) == 0;
    // Kept at once, since close() may overwrite errno before the reason is logged.
    const int error = errno;
    // Writing to the file moves its change time, so an edited file gets a new key and is read
    // afresh, while faces of the old copy keep theirs.
    const Identity identity{static_cast<uint64>(info.st_dev), static_cast<uint64>(info.st_ino), file.size,
                            static_cast<int64>(info.st_ctim.tv_sec), static_cast<int64>(info.st_ctim.tv_nsec)};
    std::shared_ptr<const Bytes> held;
    if (known) {
        if (const auto found = m_copies.find(identity); found != m_copies.end()) held = found->second.lock();
    }
    // The ways out that need no reading share one close. A file of exactly 33,554,432 bytes goes
    // on; one byte more is refused.
    if (held || !known || file.size == 0 || file.size > MaxFileBytes) {
        ::close(file.fd);
        if (held) return held;
        if (!known) return refuse(std::strerror(error));
        if (file.size == 0) return refuse("empty");
        return refuse("larger than 32 MiB");
    }
    LedgerCharge charge = LedgerCharge::Try(file.size);
    if (!charge.ok()) {
        ::close(file.fd);
        return refuse("its " + FormatMemorySize(file.size) + " would take the game's memory " + PastTheMemoryLimit());
    }
    auto copy = std::make_shared<Copy>();
    copy->charge = std::move(charge);
    copy->bytes.resize(static_cast<std::size_t>(file.size));
    // Points at the bytes but owns the whole Copy, so the charge ends together with the bytes when
    // the last holder lets go.
    const std::shared_ptr<Bytes> bytes(copy, &copy->bytes);
    // Cut short since it was opened: refused like a file that cannot be read.
    const bool read = FileSystem::ReadAll(file.fd, bytes->data(), bytes->size());
    const int readError = errno;
    ::close(file.fd);
    if (!read) return refuse(readError == 0 ? "cut short while read" : std::strerror(readError));
    // Expired entries are swept only when a new copy goes in, which keeps the map from growing
    // with each file ever read.
    std::erase_if(m_copies, [](const auto& entry) { return entry.second.expired(); });
    m_copies[identity] = bytes;
    return bytes;
}

std::shared_ptr<const FontFileCache::Bytes> FontFileCache::unpack(const FilePath& resourcePath) {
    const auto refuse = [&resourcePath](std::string_view why) -> std::shared_ptr<const Bytes> {
        Logger.write(LogKind::Warning,
                     U"⚠️ Built-in font \"" + resourcePath + U"\" not unpacked: " + Unicode::FromUTF8(why));
        return nullptr;
    };
    if (const auto found = m_unpacked.find(resourcePath); found != m_unpacked.end()) {
        if (std::shared_ptr<const Bytes> held = found->second.lock()) return held;
    }
    // The embedded files are looked up without the leading character: "/engine/a" is sought as
    // "engine/a". An empty path is caught first, as substr(1) would be out of range.
    const detail::EmbeddedFile* packed =
        resourcePath.empty() ? nullptr : detail::FindEmbeddedFile(StringView(resourcePath).substr(1));
    if (!packed) return nullptr;
    const unsigned long long size = ZSTD_getFrameContentSize(packed->data, static_cast<std::size_t>(packed->size));
    // Both markers are huge unsigned values, so they are tested before the size limit, which would
    // otherwise report them as too large.
    if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR) return refuse("its frame states no size");
    if (size == 0) return refuse("empty");
    if (size > static_cast<unsigned long long>(MaxFileBytes)) return refuse("larger than 32 MiB");
    LedgerCharge charge = LedgerCharge::Try(static_cast<int64>(size));
    if (!charge.ok()) {
        return refuse("its " + FormatMemorySize(static_cast<int64>(size)) + " would take the game's memory " +
                      PastTheMemoryLimit());
    }
    auto copy = std::make_shared<Copy>();
    copy->charge = std::move(charge);
    copy->bytes.resize(static_cast<std::size_t>(size));
    const std::shared_ptr<Bytes> bytes(copy, &copy->bytes);
    // The frame's checksum, when it has one, is checked as it unpacks.
    const std::size_t unpacked =
        ZSTD_decompress(bytes->data(), bytes->size(), packed->data, static_cast<std::size_t>(packed->size));
    // A frame holding more than it stated overruns the buffer's size and gives an error; one
    // holding less gives a smaller count.
    if (ZSTD_isError(unpacked) || unpacked != bytes->size()) return refuse("its frame is damaged");
    std::erase_if(m_unpacked, [](const auto& entry) { return entry.second.expired(); });
    m_unpacked[resourcePath] = bytes;
    return bytes;
}

int64 FontFileCache::heldBytes() const {
    int64 total = 0;
    // Entries may have expired since the last sweep, so they are skipped. The key already states a
    // file's size; an unpacked copy has to be locked to ask for its own.
    for (const auto& [identity, copy] : m_copies) {
        if (!copy.expired()) total += identity.size;
    }
    for (const auto& [name, copy] : m_unpacked) {
        if (const std::shared_ptr<const Bytes> held = copy.lock()) total += static_cast<int64>(held->size());
    }
    return total;
}

} // namespace hvn
