/*
 * Keeps the list of mounted archives and finds, sizes and loads files by the hash of their name.
 * Mount checks the header and directory of an archive file before adding it to the list that
 * QD_LOADER holds, and the look-ups walk that list from its front. Request and LoadFile hand a
 * matching entry to the loader's queue, while ReadHead reads it on the calling thread.
 * QD_LOADER::Lock() guards the list, so pointers into it are used only while that lock is held.
 */
#include "QD/qd_archive.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_file_reader.hpp"
#include "QD/qd_hash.hpp"
#include "QD/qd_loader.hpp"

namespace {

using hvn::LogKind;

// First archive in mount order holding `key`. Caller holds the lock.
const std::shared_ptr<const QD_ARCHIVE>* FindArchiveWith(std::uint32_t key,
                                                         const QD_ARCHIVE_ENTRY** entry) {
    for (const auto& archive : QD_LOADER::Archives()) {
        // The assignment overwrites *entry for each archive tried, so after a miss in a non-empty
        // list it is null. On a hit, the returned pointer refers to the list's own element and may
        // dangle once the list changes.
        if ((*entry = archive->Find(key)) != nullptr) return &archive;
    }
    return nullptr;
}

// Caller holds the lock.
std::int32_t RequestLocked(const char* name, QD_BUFFER* slot) {
    const QD_ARCHIVE_ENTRY* entry = nullptr;
    const auto* archive = FindArchiveWith(QD_NameHash(name), &entry);
    if (!archive) return -1;
    return QD_LOADER::AddRequest(*archive, entry, slot)->id;
}

} // namespace

bool QD_ARCHIVE::Mount(const char* path, std::string* reason) {
    const auto fail = [&](const std::string& text, const char* named) {
        QD_LogArchive(LogKind::App, text, named != nullptr ? named : "");
        if (reason != nullptr) *reason = text;
        return false;
    };
    QD_FILE_READER file;
    if (!file.Open(path)) {
        return fail("file not found", nullptr);
    }
    // Held until Mount returns, so no other thread can mount the same path between the duplicate
    // check and the push_back.
    std::lock_guard lock(QD_LOADER::Lock());
    QD_LOADER::ArchiveList& archives = QD_LOADER::Archives();
    const std::uint32_t key = QD_NameHash(path);
    if (std::any_of(archives.begin(), archives.end(),
                    [key](const auto& archive) { return archive->Key() == key; })) {
        if (reason != nullptr) *reason = "already mounted";
        return false;
    }

    std::uint32_t header[4];
    static_assert(sizeof(header) == QD_ARCHIVE_HEADER_SIZE);
    if (file.Size() < QD_ARCHIVE_HEADER_SIZE) {
        return fail("archive header is short", path);
    }
    if (!file.ReadAt(0, header, sizeof(header))) {
        return fail("archive could not be read", path);
    }
    const std::uint32_t checkWord = header[1];
    const std::uint32_t count = header[2];
    if (checkWord != count) {
        return fail("CRC error", nullptr);
    }
    if (count > kMaxEntries) {
        return fail("archive directory lists " + std::to_string(count) + " entries, more than the " +
                        std::to_string(kMaxEntries) + " an archive may hold",
                    path);
    }
    // Sizes from the file are checked against the file before anything is allocated by them.
    const std::uint64_t directoryBytes = std::uint64_t{count} * sizeof(QD_ARCHIVE_ENTRY);
    // With 3 entries of 20 bytes the sum is 16 + 60 = 76, so a file of 75 bytes is refused and one
    // of 76 passes.
    if (QD_ARCHIVE_HEADER_SIZE + directoryBytes > file.Size()) {
        return fail("archive directory runs past the end of the file", path);
    }
    std::vector<QD_ARCHIVE_ENTRY> entries(count);
    // A count of 0 skips the read, and the archive is mounted with an empty directory.
    if (count > 0 && !file.ReadAt(QD_ARCHIVE_HEADER_SIZE, entries.data(), directoryBytes)) {
        return fail("archive could not be read", path);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // The sum is made in 64 bits: offset 0xFFFFFFF0 plus size 0x20 gives 0x100000010, where a
        // 32-bit sum would wrap to 0x10 and pass.
        if (std::uint64_t{entries[i].offset} + entries[i].size > file.Size()) {
            return fail("archive entry " + std::to_string(i) + " runs past the end of the file", path);
        }
    }
    // Appending at the end gives archives mounted earlier precedence when several hold the same
    // key.
    archives.push_back(
        std::make_shared<const QD_ARCHIVE>(path, key, checkWord, header[3], std::move(entries)));
    QD_LOADER::ArchivesChanged();
    return true;
}

void QD_ARCHIVE::Unmount(const char* path) {
    std::lock_guard lock(QD_LOADER::Lock());
    QD_LOADER::ArchiveList& archives = QD_LOADER::Archives();
    const std::uint32_t key = QD_NameHash(path);
    const auto found = std::find_if(archives.begin(), archives.end(),
                                    [key](const auto& archive) { return archive->Key() == key; });
    if (found != archives.end()) {
        // Drops only the list's reference; the archive object lives on while another shared_ptr
        // holds it.
        archives.erase(found);
        QD_LOADER::ArchivesChanged();
    }
}

const QD_ARCHIVE_ENTRY* QD_ARCHIVE::FindEntry(const QD_ARCHIVE* archive, std::string_view name) {
    return archive->Find(QD_NameHash(name));
}

const QD_ARCHIVE_ENTRY* QD_ARCHIVE::Find(std::uint32_t key) const noexcept {
    const std::int64_t found = m_index.Find(key);
    return found >= 0 ? &m_entries[static_cast<std::size_t>(found)] : nullptr;
}

std::int32_t QD_ARCHIVE::GetFileSize(const char* name) {
    {
        std::lock_guard lock(QD_LOADER::Lock());
        if (!QD_LOADER::Archives().empty()) {
            const QD_ARCHIVE_ENTRY* entry = nullptr;
            // The call fills entry before the chosen branch reads it, so entry is never null where
            // its size is taken.
            return FindArchiveWith(QD_NameHash(name), &entry)
                       ? static_cast<std::int32_t>(entry->size)
                       : 0;
        }
    }
    QD_FILE_READER file;
    if (!file.Open(name)) return -1;
    return static_cast<std::int32_t>(file.Size());
}

std::int32_t QD_ARCHIVE::Request(const char* name, QD_BUFFER* slot, bool wait) {
    std::int32_t id;
    {
        std::lock_guard lock(QD_LOADER::Lock());
        id = RequestLocked(name, slot);
    }
    // Polls after the lock is released, so other threads can use the archive list during the wait.
    if (id != -1 && wait) {
        while (!QD_LOADER::IsDone(id)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return id;
}

std::int32_t QD_ARCHIVE::LoadFile(const char* name, QD_BUFFER* slot) {
    {
        // Deciding between archives and disk under the same lock as the request keeps an
        // Unmount on another thread from slipping between the two.
        std::lock_guard lock(QD_LOADER::Lock());
        if (!QD_LOADER::Archives().empty()) return RequestLocked(name, slot);
    }
    // Emptied before the file is opened, so each failure below leaves no old data in the slot.
    slot->reset();
    QD_FILE_READER file;
    if (!file.Open(name) || file.Size() == 0) return -1;
    // Left uninitialised because ReadAt must fill all of it; the slot receives the buffer only
    // after that read succeeds.
    QD_BUFFER buffer = std::make_unique_for_overwrite<std::uint8_t[]>(file.Size());
    if (!file.ReadAt(0, buffer.get(), file.Size())) {
        QD_LogArchive(LogKind::Error, "file could not be read", name);
        return -1;
    }
    *slot = std::move(buffer);
    // The disk path returns -1 on success too, as there is no request to wait for; callers tell
    // the outcome from the slot.
    return -1;
}

bool QD_ARCHIVE::ReadHead(const char* name, std::size_t most, std::vector<std::uint8_t>& bytes, std::uint64_t* size) {
    bytes.clear();
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t whole = 0;
    {
        std::lock_guard lock(QD_LOADER::Lock());
        if (!QD_LOADER::Archives().empty()) {
            const QD_ARCHIVE_ENTRY* entry = nullptr;
            const auto* archive = FindArchiveWith(QD_NameHash(name), &entry);
            if (archive == nullptr) return false;
            // Path, offset and size are copied out under the lock, so the file read below needs no
            // pointer into an archive that may be unmounted meanwhile.
            path = (*archive)->Path();
            offset = entry->offset;
            whole = entry->size;
        }
    }
    const bool loose = path.empty();
    QD_FILE_READER file;
    if (!file.Open(loose ? name : path.c_str())) return false;
    if (loose) whole = file.Size();
    if (size != nullptr) *size = whole;
    // For a 100-byte file and a most of 4096 this asks for 100 bytes, so the read stays within the
    // entry.
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(whole, most)));
    if (!file.ReadAt(offset, bytes.data(), bytes.size())) {
        bytes.clear();
        return false;
    }
    if (!loose) QD_InvertBytes(bytes.data(), bytes.size());
    return true;
}
