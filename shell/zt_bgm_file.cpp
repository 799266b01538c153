/*
 * Serves music bytes from a plain disk file or from one entry inside a mounted archive, through a
 * single set of callbacks. Opening settles which, and a non-null archive pointer marks the second
 * kind from then on. For an entry, reads and seeks work from a position relative to its start, add
 * the entry's offset to reach the stream, and invert the bytes read. A disk file goes straight to
 * stdio, which keeps its own position.
 */
#include "shell/zt_bgm_file.hpp"

#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "QD/qd_archive.hpp"
#include "QD/qd_loader.hpp"
#include "framework/core/io/regular_file.hpp"

ZT_BGM_FILE* ZT_OpenBgmFile(const char* name) {
    auto source = std::make_unique<ZT_BGM_FILE>();
    {
        std::lock_guard lock(QD_LOADER::Lock());
        const QD_LOADER::ArchiveList& archives = QD_LOADER::Archives();
        if (!archives.empty()) {
            for (const auto& archive : archives) {
                if (const QD_ARCHIVE_ENTRY* found = QD_ARCHIVE::FindEntry(archive.get(), name)) {
                    source->entry = *found;
                    // Sharing ownership keeps the archive object alive after the lock is released.
                    source->archive = archive;
                    break;
                }
            }
            // Once an archive is mounted, a missing name fails here and is not looked for on disk.
            if (!source->archive) return nullptr;
        }
    }
    const hvn::FileSystem::RegularFile file =
        hvn::FileSystem::OpenRegularFile(source->archive ? source->archive->Path().c_str() : name);
    if (file.fd < 0) return nullptr;
    source->stream = ::fdopen(file.fd, "rb");
    // A failed fdopen leaves the descriptor open; after success, fclose closes it along with the
    // stream.
    if (!source->stream) {
        ::close(file.fd);
        return nullptr;
    }
    return source.release();
}

std::size_t BgmFileRead(void* destination, std::size_t size, std::size_t count, void* source) {
    auto* file = static_cast<ZT_BGM_FILE*>(source);
    // A zero size would divide by zero in the item count below.
    if (!file || size == 0) return 0;
    if (!file->archive) return std::fread(destination, size, count, file->stream);
    // Only the entry's own bytes: what follows it in the archive belongs to other entries.
    const std::int64_t left = std::int64_t{file->entry.size} - file->position;
    if (file->position < 0 || left <= 0) return 0;
    // Whole items only: with 10 bytes left, size 4 and count 5, this gives 2.
    const std::size_t items = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(left) / size);
    if (items == 0 ||
        fseeko(file->stream, static_cast<off_t>(file->entry.offset + file->position), SEEK_SET) != 0) {
        return 0;
    }
    const std::size_t read = std::fread(destination, size, items, file->stream);
    QD_InvertBytes(static_cast<std::uint8_t*>(destination), read * size);
    file->position += static_cast<std::int64_t>(read * size);
    return read;
}

int BgmFileSeek(void* source, std::int64_t offset, int origin) {
    auto* file = static_cast<ZT_BGM_FILE*>(source);
    if (!file) return 0;
    if (!file->archive) return fseeko(file->stream, static_cast<off_t>(offset), origin);
    std::int64_t position = 0;
    switch (origin) {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position = file->position + offset; break;
    case SEEK_END: position = std::int64_t{file->entry.size} + offset; break;
    default: return -1;
    }
    // Refused before the position changes. A position past the end is accepted, and reads there
    // return 0.
    if (position < 0) return -1;
    file->position = position;
    // For an entry at offset 1000 of size 200, SEEK_END with -50 gives position 150 and stream
    // offset 1150.
    return fseeko(file->stream, static_cast<off_t>(file->entry.offset + position), SEEK_SET);
}

int BgmFileClose(void* source) {
    auto* file = static_cast<ZT_BGM_FILE*>(source);
    if (!file) return 0;
    const int result = file->stream ? std::fclose(file->stream) : 0;
    delete file;
    return result;
}

long BgmFileTell(void* source) {
    auto* file = static_cast<ZT_BGM_FILE*>(source);
    if (!file) return 0;
    if (!file->archive) return static_cast<long>(ftello(file->stream));
    return static_cast<long>(file->position);
}
