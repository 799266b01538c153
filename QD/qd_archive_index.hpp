#pragma once
// QD_ARCHIVE_INDEX: an archive directory's keys, sorted once at mount, so that a look-up by name
// costs a binary search instead of a walk of every entry (the title alone asks for up to 100
// demo names a step). It answers exactly as the walk did: the first entry in directory order
// whose key matches.
#include <cstdint>
#include <span>
#include <vector>

#include "QD/qd_archive_entry.hpp"

class QD_ARCHIVE_INDEX {
public:
    explicit QD_ARCHIVE_INDEX(std::span<const QD_ARCHIVE_ENTRY> entries);

    // Position in the directory of the first entry whose key is `key`, or -1.
    std::int64_t Find(std::uint32_t key) const noexcept;

    // Keys this thread has looked at in every index so far, each directory entry's once to build
    // an index and then those a Find compares: what the tests count to see that no look-up walks
    // the directory. A thread's own plain count keeps a look-up free of a locked add.
    static std::uint64_t KeysExamined() noexcept { return s_keysExamined; }

private:
    struct SLOT {
        std::uint32_t key;
        std::uint32_t entry; // the first entry with this key
    };
    std::vector<SLOT> m_slots; // ascending keys, each once: 8 bytes a distinct key
    static thread_local std::uint64_t s_keysExamined;
};
