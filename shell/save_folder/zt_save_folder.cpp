#include "shell/save_folder/zt_save_folder.hpp"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "QD/lz4_codec.hpp"
#include "QD/qd_node_read.hpp"
#include "framework/core/base/freed_memory.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "shell/save_folder/zt_replay_name.hpp"
#include "shell/save_folder/zt_stale_temporaries.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kRankingTypes = 10;
constexpr std::int32_t kRankingSize = 100;
// The most a kept save's read takes of the bytes bound: the file, then its content.
const std::int64_t kMostAFileStores = static_cast<std::int64_t>(LZ4::StoredBound(ZT_SCORE_MAX_CONTENT));
const std::int64_t kMostAFileCosts = kMostAFileStores + static_cast<std::int64_t>(ZT_SCORE_MAX_CONTENT);

std::string Seconds(std::chrono::steady_clock::duration time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// A file system's times move in steps (a few milliseconds on ext4, two seconds on FAT): an entry
// changed this close to a read may change again unseen, so it is not taken as read.
constexpr std::chrono::seconds kTimeStep{2};

bool Racy(const ZT_FILE_STATE& state, std::chrono::system_clock::time_point read) {
    if (state.kind != ZT_FILE_STATE::KIND::Present) {
        return state.kind == ZT_FILE_STATE::KIND::Unknown;
    }
    const auto at = [](std::int64_t sec, std::int64_t nsec) {
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(sec) +
                                                                            std::chrono::nanoseconds(nsec)));
    };
    const auto latest = std::max(at(state.modifySec, state.modifyNsec), at(state.changeSec, state.changeNsec));
    return latest + kTimeStep >= read;
}

// Why a score.bin that may not be replaced is not.
std::string Refusal(ZT_OLD_FILE oldFile) {
    switch (oldFile) {
    case ZT_OLD_FILE::Unread: return "the game ended before the file was read";
    case ZT_OLD_FILE::Unreadable: return "the file could not be read when loading";
    case ZT_OLD_FILE::Unlocked: return "the save folder could not be locked";
    case ZT_OLD_FILE::Refused: return "the game's save folder is refused";
    case ZT_OLD_FILE::Replaceable: break;
    }
    return "it may be replaced";
}

} // namespace

ZT_FOUND_SAVE ZT_FindSave(const fs::path& path, std::uint32_t titleHash, const std::string& logName,
                          std::string* damage) {
    ZT_FOUND_SAVE found;
    bool unreadable = false;
    found.tree = ZT_LoadTree(path, ZT_SCORE_MAX_CONTENT, logName, &unreadable, damage);
    if (unreadable) {
        found.kind = ZT_FOUND_SAVE::KIND::Unreadable;
    } else if (found.tree == nullptr) {
        // Nothing to read: an empty file, one too large or not a tree, a link to nothing are damaged.
        const bool missing = ZT_FileStateAt(path).kind == ZT_FILE_STATE::KIND::Missing;
        found.kind = missing ? ZT_FOUND_SAVE::KIND::Missing : ZT_FOUND_SAVE::KIND::Damaged;
    } else {
        found.kind = ZT_FOUND_SAVE::KIND::Save;
        const QD_NODE_RECORD* version = found.tree->root.Find("VERSION");
        found.hash = version != nullptr && version->Int() == ZT_SCORE_VERSION
                         ? static_cast<std::uint32_t>(QD_ReadInt(found.tree->root, "HASH", 0))
                         : titleHash;
    }
    return found;
}

std::string ZT_SaveKind(const ZT_FOUND_SAVE& found, std::uint32_t titleHash) {
    if (found.kind == ZT_FOUND_SAVE::KIND::Damaged) {
        return "a damaged file";
    }
    return found.hash == titleHash ? "a save of this game" : "another game's save";
}

std::vector<ZT_REPLAY_KEY> ZT_SavedReplays(const QD_NODE& root) {
    std::vector<ZT_REPLAY_KEY> listed;
    for (std::int32_t type = 0; type < kRankingTypes; ++type) {
        for (std::int32_t k = 0; k < kRankingSize; ++k) {
            // As ZT_SCORE::Read finds an entry: a missing one reads as REPLAY 0.
            const QD_NODE& entry = *root.FindIndexedChild("BUF", type * 1000 + k);
            const std::int32_t replay = QD_ReadInt(entry, "REPLAY", 0);
            if (replay >= 0) {
                listed.push_back({QD_ReadInt(entry, "TYPE", 0), replay});
            }
        }
    }
    return listed;
}

void ZT_SAVE_FOLDER::Note(const ZT_FOUND_SAVE& found, const fs::path& kept) {
    if (found.kind != ZT_FOUND_SAVE::KIND::Save || found.tree == nullptr) {
        return;
    }
    const std::vector<ZT_REPLAY_KEY> listed = ZT_SavedReplays(found.tree->root);
    const ZT_FILE_STATE state = ZT_FileStateAt(kept);
    std::lock_guard lock(m_mutex);
    // A save this run moved aside: its replays are protected whatever the memory limit.
    (void)m_listed.Add(listed, true);
    m_listed.Compact();
    if (state.kind == ZT_FILE_STATE::KIND::Present) {
        m_noted.push_back(state);
    }
}

bool ZT_SAVE_FOLDER::Noted(const ZT_FILE_STATE& state) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_noted.begin(), m_noted.end(), [&](const ZT_FILE_STATE& noted) { return noted.SameEntry(state); });
}

void ZT_SAVE_FOLDER::ReadKeptSaves(const fs::path& scorePath, std::uint32_t titleHash) {
    m_scorePath = scorePath;
    m_titleHash = titleHash;
    m_scanned = true;
    Scan();
}

void ZT_SAVE_FOLDER::Refresh() {
    if (!m_scanned) {
        return;
    }
    const fs::path folder = FolderOf(m_scorePath);
    bool changed = m_racy || !(ZT_FileStateFollowed(folder) == m_folderState);
    for (std::size_t i = 0; !changed && i < m_entries.size(); ++i) {
        changed = !(ZT_FileStateAt(folder / m_entries[i].name) == m_entries[i].state);
    }
    if (changed) {
        Scan();
    }
    ReadReturnedScore();
}

void ZT_SAVE_FOLDER::Scan() {
    const ZT_KEPT_SAVES_BOUNDS& bounds = m_bounds;
    using Clock = std::chrono::steady_clock;
    const auto now = [&] { return bounds.clock ? bounds.clock() : Clock::now(); };
    const Clock::time_point deadline = now() + bounds.time;
    const auto wallStart = std::chrono::system_clock::now();
    const fs::path folder = FolderOf(m_scorePath);
    const ZT_FILE_STATE folderState = ZT_FileStateFollowed(folder);
    bool racy = Racy(folderState, wallStart);
    const std::string prefix = ZT_FoldedName(m_scorePath.filename().string() + ".game-");
    // The last read's entries, by name: one unchanged since is not read again.
    std::unordered_map<std::string_view, const KEPT_ENTRY*> before;
    before.reserve(m_entries.size());
    for (const KEPT_ENTRY& entry : m_entries) {
        before.emplace(entry.name, &entry);
    }
    std::vector<KEPT_ENTRY> entries;
    std::vector<ZT_REPLAY_KEY> present;
    std::vector<ZT_REPLAY_KEY> odd;
    // Why not every kept save is known; empty while all are.
    std::string partial;
    std::int64_t bytesLeft = bounds.bytes;
    bool read = false;
    std::size_t damaged = 0;
    std::error_code code;
    std::size_t seen = 0;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code), ++seen) {
        if (seen >= bounds.entries) {
            partial = "the folder holds more than " + std::to_string(bounds.entries) + " entries";
            break;
        }
        // Every entry: listing a slow folder (a share, a disk that fails) takes its time too.
        if (now() > deadline) {
            partial = "reading them took longer than " + Seconds(bounds.time);
            break;
        }
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (const std::optional<ZT_REPLAY_KEY> replay = ZT_ReplayOfName(name)) {
            std::error_code ignored;
            present.push_back(*replay);
            if (it->symlink_status(ignored).type() != fs::file_type::regular) {
                odd.push_back(*replay);
            }
            continue;
        }
        if (!ZT_FoldedName(name).starts_with(prefix)) {
            continue;
        }
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            partial = name + " cannot be looked at (" + std::strerror(errno) + ")";
            break;
        }
        KEPT_ENTRY& entry = entries.emplace_back(KEPT_ENTRY{name, ZT_FileStateAt(path)});
        const auto earlier = before.find(name);
        const bool same = earlier != before.end() && earlier->second->state.SameEntry(entry.state);
        entry.named = same && earlier->second->named;
        const bool settled = !Racy(entry.state, wallStart);
        racy = racy || !settled;
        if (S_ISLNK(info.st_mode)) {
            // Never followed: a stranger's link may lead anywhere. Known only when this run kept it.
            if (partial.empty() && !Noted(entry.state)) {
                partial = name + " is a link, which is not followed";
            }
            continue;
        }
        if (!S_ISREG(info.st_mode)) {
            continue; // a folder, a FIFO: no save is ever kept as one
        }
        if (same && earlier->second->read) {
            entry.read = true;
            continue;
        }
        if (bytesLeft < kMostAFileCosts) {
            partial = "their bytes pass " + hvn::FormatMemorySize(bounds.bytes);
            break;
        }
        // The read's own buffers, while it lasts: the file, the copy it is decoded from, the content.
        const std::int64_t stored = std::min<std::int64_t>(info.st_size, kMostAFileStores);
        const hvn::LedgerCharge reading = hvn::LedgerCharge::Try(2 * stored + std::int64_t{ZT_SCORE_MAX_CONTENT});
        if (!reading.ok()) {
            partial = "reading them is " + hvn::PastTheMemoryLimit();
            break;
        }
        std::string damage;
        const ZT_FOUND_SAVE found = ZT_FindSave(path, m_titleHash, "ZT_SAVE_FOLDER", &damage);
        read = true;
        bytesLeft -= stored + (found.tree != nullptr ? static_cast<std::int64_t>(found.tree->image.size()) : 0);
        if (found.kind == ZT_FOUND_SAVE::KIND::Unreadable) {
            // The others are read all the same: the more is known, the fewer names are passed over.
            if (partial.empty()) {
                partial = name + " cannot be read";
            }
            continue;
        }
        if (found.kind != ZT_FOUND_SAVE::KIND::Save) {
            // A damaged file lists nothing its game could read either. Named a few a read, then
            // counted: a stranger's folder may hold thousands.
            if (!entry.named && ++damaged <= ZT_NAMED_DAMAGED_SAVES) {
                ZT_LogLine(hvn::LogKind::Warning, damage.empty() ? "damaged file " + path.string() : damage);
            }
            entry.named = true;
            entry.read = settled;
            continue;
        }
        const std::vector<ZT_REPLAY_KEY> listed = ZT_SavedReplays(found.tree->root);
        std::lock_guard lock(m_mutex);
        if (m_listed.Size() + listed.size() > bounds.replays) {
            m_listed.Compact();
        }
        if (m_listed.Size() + listed.size() > bounds.replays) {
            partial = "they list more than " + std::to_string(bounds.replays) + " replays";
            break;
        }
        if (!m_listed.Add(listed, false, bounds.replays)) {
            partial = "the replays they list are " + hvn::PastTheMemoryLimit();
            break;
        }
        entry.read = settled;
    }
    if (code) {
        partial = "the folder could not be listed (" + code.message() + ")";
    }
    if (damaged > ZT_NAMED_DAMAGED_SAVES) {
        ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + folder.string() + ": " +
                                              std::to_string(damaged - ZT_NAMED_DAMAGED_SAVES) +
                                              " more damaged files among the saves kept aside, not named");
    }
    if (read) {
        // What the reads' buffers leave in the allocator is not the game's to lose from its room.
        hvn::GiveBackFreedMemory();
    }
    // Bounded by the entries bound: taken whatever the limit, as the folder's own cost.
    std::int64_t entryBytes = 0;
    for (const KEPT_ENTRY& entry : entries) {
        entryBytes += static_cast<std::int64_t>(sizeof(KEPT_ENTRY) + entry.name.capacity());
    }
    m_entriesCharge.force(entryBytes);
    m_entries = std::move(entries);
    m_present = ZT_LISTED_REPLAYS();
    m_odd = ZT_LISTED_REPLAYS();
    (void)m_present.Add(present, true);
    (void)m_odd.Add(odd, true);
    m_present.Compact();
    m_odd.Compact();
    m_folderState = folderState;
    m_racy = racy;
    m_scanPartial = partial;
    {
        std::lock_guard lock(m_mutex);
        m_listed.Compact();
    }
    SettleListing();
}

void ZT_SAVE_FOLDER::ReadReturnedScore() {
    const ZT_FILE_STATE there = ZT_FileStateAt(m_scorePath);
    if (there.kind == ZT_FILE_STATE::KIND::Missing || there == KnownFile(m_scorePath)) {
        if (!m_scorePartial.empty()) {
            m_scorePartial.clear();
            SettleListing();
        }
        return;
    }
    const bool seen = there.SameEntry(m_scoreSeen);
    if (seen && !Racy(there, std::chrono::system_clock::now())) {
        return; // read already
    }
    m_scoreSeen = there;
    std::string partial;
    if (there.kind != ZT_FILE_STATE::KIND::Present) {
        partial = m_scorePath.filename().string() + " cannot be looked at";
    } else if (!there.regular) {
        struct stat info {};
        if (::lstat(m_scorePath.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && !Noted(there)) {
            partial = m_scorePath.filename().string() + ", put there during the run, is a link, which is not followed";
        }
    } else {
        std::string damage;
        const ZT_FOUND_SAVE found = ZT_FindSave(m_scorePath, m_titleHash, "ZT_SAVE_FOLDER", &damage);
        if (found.kind == ZT_FOUND_SAVE::KIND::Unreadable) {
            partial = m_scorePath.filename().string() + ", put there during the run, cannot be read";
        } else if (found.kind == ZT_FOUND_SAVE::KIND::Save) {
            const std::vector<ZT_REPLAY_KEY> listed = ZT_SavedReplays(found.tree->root);
            std::lock_guard lock(m_mutex);
            if (m_listed.Size() + listed.size() > m_bounds.replays || !m_listed.Add(listed, false, m_bounds.replays)) {
                partial = "they list more than " + std::to_string(m_bounds.replays) + " replays";
            }
            m_listed.Compact();
        }
        if (found.kind == ZT_FOUND_SAVE::KIND::Save && !seen) {
            ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + m_scorePath.string() + ": " +
                                                  ZT_SaveKind(found, m_titleHash) +
                                                  " was put there during the run: the replays it lists are not written over");
        }
    }
    m_scorePartial = partial;
    SettleListing();
}

void ZT_SAVE_FOLDER::SettleListing() {
    const std::string& partial = !m_scanPartial.empty() ? m_scanPartial : m_scorePartial;
    {
        std::lock_guard lock(m_mutex);
        m_listsAll = partial.empty();
    }
    if (!partial.empty() && partial != m_partialLogged) {
        ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + FolderOf(m_scorePath).string() +
                                              ": the saves kept aside are not all read (" + partial +
                                              "): replays are written only under names no file has");
    }
    m_partialLogged = partial;
}

void ZT_SAVE_FOLDER::HoldLock(std::unique_ptr<ZT_SAVE_LOCK> lock) {
    if (lock != nullptr && lock->State() != ZT_SAVE_LOCK::STATE::Held) {
        m_unlocked = true;
    }
    if (lock != nullptr && lock->State() == ZT_SAVE_LOCK::STATE::Held) {
        ZT_RemoveStaleTemporaries(lock->Path().parent_path());
    }
    m_lock = std::move(lock);
}

void ZT_SAVE_FOLDER::SetKnownFile(const fs::path& path, const ZT_FILE_STATE& state) {
    std::lock_guard lock(m_mutex);
    m_known[path] = state;
}

ZT_FILE_STATE ZT_SAVE_FOLDER::KnownFile(const fs::path& path) const {
    std::lock_guard lock(m_mutex);
    const auto known = m_known.find(path);
    return known != m_known.end() ? known->second : ZT_FILE_STATE::Missing();
}

bool ZT_SAVE_FOLDER::WriteScore(const ZT_SAVE_IMAGE& image, const std::string& logName, COMPRESSED_FILE_FLUSH flush) {
    const ZT_OLD_FILE oldFile = m_refused ? ZT_OLD_FILE::Refused : m_unlocked ? ZT_OLD_FILE::Unlocked : image.oldFile;
    if (oldFile != ZT_OLD_FILE::Replaceable) {
        const std::string named = image.path.empty() ? logName : logName + " " + image.path.string();
        ZT_LogLine(hvn::LogKind::Error, named + ": not saved, " + Refusal(oldFile));
        return false;
    }
    const ZT_KEEP_DISPLACED keep = [&](const fs::path& displaced) {
        return KeepReplacedSave(displaced, image.path, image.titleHash, logName);
    };
    // Each swap reads what is known and records what it placed in one step.
    const COMPRESSED_FILE_REPLACE replace = [&](const fs::path& temporary, const fs::path& path) {
        std::lock_guard swap(m_swapMutex);
        ZT_FILE_STATE placed;
        if (!ZT_ReplaceKnownFile(temporary, path, KnownFile(image.path), keep, &placed)) {
            return false;
        }
        SetKnownFile(image.path, placed);
        return true;
    };
    return ZT_WriteImage(image.folder, image.tree, image.path, logName, replace, flush);
}

bool ZT_SAVE_FOLDER::Lists(const ZT_REPLAY_KEY& key) const {
    std::lock_guard lock(m_mutex);
    return m_listed.Contains(key);
}

bool ZT_SAVE_FOLDER::ListsAll() const {
    std::lock_guard lock(m_mutex);
    return m_listsAll;
}

bool ZT_SAVE_FOLDER::MayNumber(const ZT_REPLAY_KEY& key, const fs::path& path, bool scoreKept) const {
    return MayTake(key, path, !ListsAll() || scoreKept);
}

bool ZT_SAVE_FOLDER::MayTake(const ZT_REPLAY_KEY& key, const fs::path& path, bool partial) const {
    const ZT_FILE_STATE there = ZT_FileStateAt(path);
    {
        std::lock_guard lock(m_mutex);
        if (m_listed.Contains(key)) {
            return false;
        }
        if (there.kind == ZT_FILE_STATE::KIND::Missing) {
            return true;
        }
        const auto known = m_known.find(path);
        if (known != m_known.end()) {
            return known->second == there;
        }
    }
    if (partial || there.kind != ZT_FILE_STATE::KIND::Present || !there.regular) {
        return false;
    }
    // The write looks at the old file first, and keeps one it cannot open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

void ZT_SAVE_FOLDER::NoteOwnReplays(const fs::path& folder, const std::vector<ZT_REPLAY_KEY>& keys) {
    for (const ZT_REPLAY_KEY& key : keys) {
        const fs::path path = folder / ZT_ReplayFileName(key);
        const ZT_FILE_STATE state = ZT_FileStateAt(path);
        if (state.kind == ZT_FILE_STATE::KIND::Present && state.regular) {
            SetKnownFile(path, state);
        }
    }
}

std::int32_t ZT_SAVE_FOLDER::FreshNumber(std::int32_t playerType, const std::vector<std::int32_t>& taken,
                                         const fs::path& folder, bool scoreKept) {
    Refresh();
    const bool partial = !ListsAll() || scoreKept;
    const auto isTaken = [&](std::int32_t number) { return std::binary_search(taken.begin(), taken.end(), number); };
    if (partial) {
        // This game's own files first: a partial listing then adds a file only for a row that had none.
        std::vector<std::int32_t> own;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [path, state] : m_known) {
                const std::optional<ZT_REPLAY_KEY> key = ZT_ReplayOfName(path.filename().string());
                if (key && key->playerType == playerType && key->number >= 0 && path.parent_path() == folder &&
                    !isTaken(key->number) && !m_listed.Contains(*key)) {
                    own.push_back(key->number);
                }
            }
        }
        std::sort(own.begin(), own.end());
        for (const std::int32_t number : own) {
            const fs::path path = folder / ZT_ReplayFileName({playerType, number});
            if (ZT_FileStateAt(path).kind != ZT_FILE_STATE::KIND::Missing && MayTake({playerType, number}, path, true)) {
                return number;
            }
        }
    }
    std::int32_t number = 0;
    for (std::int32_t probe = 0; probe < ZT_MOST_REPLAY_PROBES; ++probe) {
        // The next number no set holds: the table's, the listing's, and the folder's names that
        // cannot be taken (all of them while the listing is partial).
        for (std::int32_t last = -1; number >= 0 && number != last;) {
            last = number;
            {
                std::lock_guard lock(m_mutex);
                number = m_listed.NextFree(playerType, number);
            }
            if (number >= 0) {
                number = (partial ? m_present : m_odd).NextFree(playerType, number);
            }
            while (number >= 0 && isTaken(number)) {
                number = number == std::numeric_limits<std::int32_t>::max() ? -1 : number + 1;
            }
        }
        if (number < 0) {
            return -1;
        }
        if (MayTake({playerType, number}, folder / ZT_ReplayFileName({playerType, number}), partial)) {
            return number;
        }
        if (number == std::numeric_limits<std::int32_t>::max()) {
            return -1;
        }
        ++number;
    }
    ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + folder.string() + ": no replay name was found free in " +
                                          std::to_string(ZT_MOST_REPLAY_PROBES) + " looks: the replay is not saved");
    return -1;
}

ZT_KEPT_FILE ZT_SAVE_FOLDER::KeepSave(const fs::path& path, const ZT_FOUND_SAVE& found, const fs::path& from) {
    const ZT_KEPT_FILE kept = ZT_KeepSaveFile(path, found.hash, from);
    if (!kept.error) {
        Note(found, kept.name);
    }
    return kept;
}

bool ZT_SAVE_FOLDER::KeepReplacedSave(const fs::path& displaced, const fs::path& path, std::uint32_t titleHash,
                                      const std::string& logName) {
    const ZT_FOUND_SAVE found = ZT_FindSave(displaced, titleHash, logName);
    const std::string head = logName + " " + path.string() + ": ";
    switch (found.kind) {
    case ZT_FOUND_SAVE::KIND::Missing: return true; // gone meanwhile: nothing is lost
    case ZT_FOUND_SAVE::KIND::Unreadable:
        ZT_LogLine(hvn::LogKind::Error, head + "a file that cannot be read stands there in place of the one this run "
                                               "read or wrote: not saved over");
        return false;
    case ZT_FOUND_SAVE::KIND::Damaged:
    case ZT_FOUND_SAVE::KIND::Save: break;
    }
    const ZT_KEPT_FILE kept = found.kind == ZT_FOUND_SAVE::KIND::Save ? KeepSave(path, found, displaced)
                                                                      : ZT_KeepDamagedFile(path, displaced);
    const std::string what = ZT_SaveKind(found, titleHash);
    if (kept.error) {
        ZT_LogLine(hvn::LogKind::Error, head + what + " stands there in place of the one this run read or wrote, and "
                                               "could not be kept as " + kept.name.string() + " (" +
                                               kept.error.message() + "): not saved over");
        return false;
    }
    ZT_LogLine(hvn::LogKind::Warning, head + what + " stood there in place of the one this run read or wrote: kept as " +
                                          kept.name.string());
    return true;
}

ZT_SAVE_FOLDER::REPLAY_WRITE ZT_SAVE_FOLDER::WriteReplay(const fs::path& folder, const std::vector<std::uint8_t>& image,
                                                         const fs::path& path, const ZT_REPLAY_KEY& key,
                                                         bool scoreKept, const std::string& logName) {
    if (m_unlocked) {
        const std::string named = path.empty() ? logName : logName + " " + path.string();
        ZT_LogLine(hvn::LogKind::Error, named + ": not saved, " +
                                            Refusal(m_refused ? ZT_OLD_FILE::Refused : ZT_OLD_FILE::Unlocked));
        return REPLAY_WRITE::Failed;
    }
    // A save that came back since the number was taken lists what it lists.
    Refresh();
    const ZT_FILE_STATE known = ZT_FileStateAt(path);
    const char* why = nullptr;
    {
        std::lock_guard lock(m_mutex);
        const bool there = known.kind != ZT_FILE_STATE::KIND::Missing;
        const auto written = m_known.find(path);
        const bool own = written != m_known.end() && written->second == known;
        if (own) {
            // Its own file, as it wrote it: replaced.
        } else if (there && !known.regular) {
            why = "something other than a regular file stands there (a folder, a FIFO, a link)";
        } else if (there && written != m_known.end()) {
            why = "another file has taken the place of the replay this run wrote there";
        } else if (there && scoreKept) {
            why = "the file there may be a replay the score.bin that could not be read lists";
        } else if (m_listed.Contains(key)) {
            why = "a save kept aside in the save folder lists a replay of that name";
        } else if (there && !m_listsAll) {
            why = "the file there may be a replay a save kept aside lists (they are not all read)";
        }
    }
    if (why != nullptr) {
        ZT_LogLine(hvn::LogKind::Warning, logName + " " + path.string() + ": not saved, " + why);
        return REPLAY_WRITE::Refused;
    }
    // Whatever takes the name between the look above and the write's swap is not this run's to replace.
    const ZT_KEEP_DISPLACED refuse = [&](const fs::path&) {
        ZT_LogLine(hvn::LogKind::Error,
                   logName + " " + path.string() + ": another file took the name during the write: not saved over");
        return false;
    };
    const COMPRESSED_FILE_REPLACE replace = [&](const fs::path& temporary, const fs::path& target) {
        ZT_FILE_STATE placed;
        if (!ZT_ReplaceKnownFile(temporary, target, known, refuse, &placed)) {
            return false;
        }
        SetKnownFile(path, placed);
        return true;
    };
    return ZT_WriteImage(folder, image, path, logName, replace) ? REPLAY_WRITE::Written : REPLAY_WRITE::Failed;
}
