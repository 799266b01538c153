#pragma once
// QD_ARCHIVE: one mounted data archive, and the archive layer's interface (mount, look-up,
// loading by name). Mounted archives live in the loader's registry (QD_LOADER), in mount order;
// look-ups take the first archive, and within it the first entry, whose key matches.
// With no archive mounted, GetFileSize and LoadFile read loose files from disk instead.
// All static members take the archive lock themselves except FindEntry.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "QD/qd_archive_entry.hpp"
#include "QD/qd_archive_index.hpp"

// Bytes loaded by the archive layer; the caller owns them.
using QD_BUFFER = std::unique_ptr<std::uint8_t[]>;

class QD_ARCHIVE {
public:
    // The most entries a directory may list; Mount refuses more before reading them. A game packs
    // a few thousand files; at the bound the directory and its index hold 7 MiB (20 and 8 bytes
    // an entry).
    static constexpr std::uint32_t kMaxEntries = 262144;

    QD_ARCHIVE(std::string path, std::uint32_t key, std::uint32_t checkWord, std::uint32_t word3,
               std::vector<QD_ARCHIVE_ENTRY> entries)
        : m_path(std::move(path)), m_key(key), m_checkWord(checkWord), m_word3(word3),
          m_entries(std::move(entries)), m_index(m_entries) {}

    const std::string& Path() const noexcept { return m_path; }
    // QD_NameHash of the path: identifies the archive in the registry.
    std::uint32_t Key() const noexcept { return m_key; }
    std::uint32_t CheckWord() const noexcept { return m_checkWord; }
    std::uint32_t Word3() const noexcept { return m_word3; }
    std::int32_t EntryCount() const noexcept { return static_cast<std::int32_t>(m_entries.size()); }
    std::span<const QD_ARCHIVE_ENTRY> Entries() const noexcept { return m_entries; }
    // The first entry whose key is `key`, or null.
    const QD_ARCHIVE_ENTRY* Find(std::uint32_t key) const noexcept;

    // Mounts the archive file at `path`. False, with a log line, when the file is missing
    // ("file not found"), its check word differs from its entry count ("CRC error"), its
    // directory lists more than kMaxEntries, or its header, directory or an entry's data does not
    // fit in the file; false without a line when the same path is already mounted. On failure
    // *reason (when given) holds the line's text, or "already mounted".
    static bool Mount(const char* path, std::string* reason = nullptr);
    // Removes the archive mounted under `path`. Requests already made from it are still served.
    static void Unmount(const char* path);
    // First entry of `archive` whose key equals QD_NameHash(name), or null. Caller holds the lock.
    static const QD_ARCHIVE_ENTRY* FindEntry(const QD_ARCHIVE* archive, std::string_view name);
    // With archives mounted: the entry's size in the first archive holding `name`, 0 when none
    // does. With none mounted: the disk file's size, -1 when it cannot be opened.
    static std::int32_t GetFileSize(const char* name);
    // Queues a read of `name` from the first archive holding it and returns the request id, or
    // -1 (slot untouched) when no mounted archive holds it. An empty slot receives a new buffer
    // of the entry's size; a filled one must hold at least that many bytes. The slot must stay
    // alive and untouched until QD_LOADER::IsDone(id); a failed read leaves it empty.
    // With `wait`, returns once the request has been served.
    static std::int32_t Request(const char* name, QD_BUFFER* slot, bool wait);
    // With archives mounted: Request without waiting. With none: reads the disk file at once into
    // a new buffer in the slot (empty when the file is missing, empty or unreadable) and returns -1.
    static std::int32_t LoadFile(const char* name, QD_BUFFER* slot);
    // The first `most` bytes of `name` (all of it when smaller) into `bytes`, read now on the
    // caller's thread: a header to read a size from without holding the file. False, `bytes`
    // empty, when no mounted archive (or, with none mounted, no loose file) holds it or the read
    // fails. `size`, when given, gets the file's whole size.
    static bool ReadHead(const char* name, std::size_t most, std::vector<std::uint8_t>& bytes,
                         std::uint64_t* size = nullptr);

private:
    std::string m_path;
    std::uint32_t m_key;
    std::uint32_t m_checkWord;
    std::uint32_t m_word3;
    std::vector<QD_ARCHIVE_ENTRY> m_entries;
    QD_ARCHIVE_INDEX m_index;
};
