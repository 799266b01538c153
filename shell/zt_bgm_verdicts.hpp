#pragma once
// ZT_BGM_VERDICTS: what the set-up check of a music file found (hvn::VorbisFileFault, which reads
// the whole file, every link's headers included) and whether the file plays, by the file's
// identity: its name, the file that holds it (the archive or the disk file: device, inode, size,
// modification and change times) and, in an archive, the entry's place. A music reopened, as a
// game may do every step, is then not read again; a file written since is a new identity and
// checked afresh. Owned by the host and shared by its music players; any thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

struct ZT_BGM_FILE;

struct ZT_BGM_IDENTITY {
    std::string name;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modified = 0, changed = 0; // times in nanoseconds
    std::int64_t entryOffset = -1, entrySize = -1;    // -1 for a disk file

    auto Key() const { return std::tie(name, device, inode, size, modified, changed, entryOffset, entrySize); }
    bool operator<(const ZT_BGM_IDENTITY& other) const { return Key() < other.Key(); }
};

// The identity of the music `name` read through `source`; empty when the file cannot be looked at.
std::optional<ZT_BGM_IDENTITY> ZT_BgmIdentity(const std::string& name, const ZT_BGM_FILE& source);

struct ZT_BGM_VERDICT {
    std::string fault;              // what the check found wrong; empty when it passed
    std::optional<bool> playable;   // whether the opened stream plays; unknown until opened
    std::uint64_t setupBytes = 0;   // what libvorbis holds of the headers while it is open
};

class ZT_BGM_VERDICTS {
public:
    // Identities remembered at most; past it the memo starts afresh (a game names few musics).
    static constexpr std::size_t kMaxFiles = 4096;

    std::optional<ZT_BGM_VERDICT> Find(const ZT_BGM_IDENTITY& file) const;
    // Records a check's result and what the file's headers cost; its playability is not known yet.
    void RememberCheck(const ZT_BGM_IDENTITY& file, const std::string& fault, std::uint64_t setupBytes = 0);
    void RememberPlayable(const ZT_BGM_IDENTITY& file, bool playable);
    // Checks run for the memo so far (RememberCheck calls).
    std::uint64_t Checks() const;

private:
    mutable std::mutex m_lock;
    std::map<ZT_BGM_IDENTITY, ZT_BGM_VERDICT> m_files;
    std::uint64_t m_checks = 0;
};
