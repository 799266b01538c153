#include "shell/save_folder/zt_save_folder.hpp"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <dirent.h>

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
#include "shell/save_folder/zt_save_place.hpp"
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

// The names a read lists past its bounds, at most: a replay name among them is passed over by a
// fresh number; past them, one is looked at a candidate (FreshNumber).
constexpr std::size_t kMostNamesListed = std::size_t{1} << 20;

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

ZT_FOUND_SAVE ZT_FindSave(const hvn::FileSystem::FolderHandle& folder, const fs::path& path, std::uint32_t titleHash,
                          const std::string& logName, std::string* damage) {
    ZT_FOUND_SAVE found;
    bool unreadable = false;
    found.tree = ZT_LoadTreeIn(folder, path, ZT_SCORE_MAX_CONTENT, logName, &unreadable, damage);
    if (unreadable) {
        found.kind = ZT_FOUND_SAVE::KIND::Unreadable;
    } else if (found.tree == nullptr) {
        // Nothing to read: an empty file, one too large or not a tree, a link to nothing are damaged.
        const bool missing = ZT_FileStateAt(folder, path.filename().string()).kind == ZT_FILE_STATE::KIND::Missing;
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
    const hvn::FileSystem::SharedFolder folder = Held();
    const ZT_FILE_STATE state = folder != nullptr ? ZT_FileStateAt(*folder, kept.filename().string()) : ZT_FILE_STATE{};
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
    // Read again every time: the names are compared, not the folder's times, which some folders
    // (a FUSE or cloud mount, NFS caching attributes) never move. The kept saves unchanged since
    // are not read again.
    Scan();
    ReadReturnedScore();
}

hvn::FileSystem::SharedFolder ZT_SAVE_FOLDER::Held() const {
    std::lock_guard lock(m_folderMutex);
    return m_folder;
}

hvn::FileSystem::SharedFolder ZT_SAVE_FOLDER::Folder(const fs::path& folder, bool create) {
    if (folder.empty()) {
        return nullptr; // refused: opened as "" it would be the game's folder itself
    }
    std::lock_guard lock(m_folderMutex);
    struct stat info {};
    // A folder removed meanwhile (no name left) would take the saves with it: the path is walked
    // again, as at the start. A folder that still has a name is kept, wherever that name is now.
    if (m_folder != nullptr && folder == m_folderPath && m_folder->StatSelf(info) && info.st_nlink > 0) {
        return m_folder;
    }
    ZT_HELD_FOLDER held = ZT_OpenSaveFolder(folder, create);
    if (held.folder == nullptr) {
        if ((create || held.error != ENOENT) && held.reason != m_folderLogged) {
            ZT_LogLine(hvn::LogKind::Error, "ZT_SAVE_FOLDER " + folder.string() +
                                                ": the save folder cannot be opened: " + held.reason);
            m_folderLogged = held.reason;
        }
        return nullptr;
    }
    m_folder = std::move(held.folder);
    m_folderPath = folder;
    return m_folder;
}

fs::path ZT_SAVE_FOLDER::LockedFolder() const {
    std::lock_guard lock(m_folderMutex);
    return m_lockedPath;
}

// One read's running state (Scan, ScanEntry).
struct ZT_SAVE_FOLDER::SCAN {
    using Clock = std::chrono::steady_clock;
    const hvn::FileSystem::FolderHandle* folder = nullptr;
    fs::path shown;
    std::function<Clock::time_point()> now;
    Clock::time_point deadline;
    std::chrono::system_clock::time_point wallStart;
    std::string prefix;
    // The last read's entries, by name: one unchanged since is not read again.
    std::unordered_map<std::string_view, const KEPT_ENTRY*> before;
    std::vector<KEPT_ENTRY> entries;
    std::vector<ZT_REPLAY_KEY> present;
    std::vector<ZT_REPLAY_KEY> odd;
    // Why not every kept save is known; empty while all are.
    std::string partial;
    std::int64_t bytesLeft = 0;
    bool read = false;
    // Past a bound (the entries', the time's): the names are still listed, so that no fresh replay
    // takes one of them, and nothing more is looked at or read.
    bool namesOnly = false;
    bool complete = true; // every name of the folder was listed
    std::size_t damaged = 0;
};

void ZT_SAVE_FOLDER::ScanReplayName(SCAN& scan, std::string_view name, unsigned char type,
                                    const ZT_REPLAY_KEY& replay) {
    scan.present.push_back(replay);
    if (type != DT_REG && type != DT_UNKNOWN) {
        scan.odd.push_back(replay); // a folder, a FIFO, a link: never taken
        return;
    }
    // Whether the name may be taken, looked at once a run: a file this user owns and may read (a
    // write looks at the old file first, and keeps one it cannot open). Past the time bound, or
    // when it cannot be looked at, passed over.
    auto known = m_replayNames.find(std::string(name));
    if (known == m_replayNames.end()) {
        struct stat info {};
        const bool takeable = !scan.namesOnly && scan.folder->Stat(name, info) && S_ISREG(info.st_mode) &&
                              info.st_uid == ::geteuid() && (info.st_mode & S_IRUSR) != 0;
        known = m_replayNames.emplace(std::string(name), takeable).first;
    }
    if (!known->second) {
        scan.odd.push_back(replay);
    }
}

bool ZT_SAVE_FOLDER::ScanEntry(SCAN& scan, std::string_view name, unsigned char type) {
    if (const std::optional<ZT_REPLAY_KEY> replay = ZT_ReplayOfName(name)) {
        ScanReplayName(scan, name, type, *replay);
        return true;
    }
    if (!ZT_FoldedName(name).starts_with(scan.prefix)) {
        return true;
    }
    if (scan.namesOnly) {
        return true; // the partial listing says why
    }
    struct stat info {};
    if (!scan.folder->Stat(name, info)) {
        if (errno == ENOENT) {
            return true;
        }
        scan.partial = std::string(name) + " cannot be looked at (" + std::strerror(errno) + ")";
        return false;
    }
    const fs::path path = scan.shown / std::string(name);
    KEPT_ENTRY& entry = scan.entries.emplace_back(KEPT_ENTRY{std::string(name), ZT_FileStateAt(*scan.folder, name)});
    const auto earlier = scan.before.find(entry.name);
    // The whole identity, the change time with it: a save rewritten in place keeping its size and
    // modification time (a sync tool, a copy that keeps times) is read again.
    const bool same = earlier != scan.before.end() && earlier->second->state == entry.state;
    entry.named = same && earlier->second->named;
    const bool settled = !Racy(entry.state, scan.wallStart);
    if (S_ISLNK(info.st_mode)) {
        // Never followed: a stranger's link may lead anywhere. Known only when this run kept it.
        if (scan.partial.empty() && !Noted(entry.state)) {
            scan.partial = entry.name + " is a link, which is not followed";
        }
        return true;
    }
    if (!S_ISREG(info.st_mode)) {
        return true; // a folder, a FIFO: no save is ever kept as one
    }
    if (same && earlier->second->read) {
        entry.read = true;
        return true;
    }
    if (scan.bytesLeft < kMostAFileCosts) {
        scan.partial = "their bytes pass " + hvn::FormatMemorySize(m_bounds.bytes);
        return false;
    }
    // The read's own buffers, while it lasts: the file, the copy it is decoded from, the content.
    const std::int64_t stored = std::min<std::int64_t>(info.st_size, kMostAFileStores);
    const hvn::LedgerCharge reading = hvn::LedgerCharge::Try(2 * stored + std::int64_t{ZT_SCORE_MAX_CONTENT});
    if (!reading.ok()) {
        scan.partial = "reading them is " + hvn::PastTheMemoryLimit();
        return false;
    }
    std::string damage;
    const ZT_FOUND_SAVE found = ZT_FindSave(*scan.folder, path, m_titleHash, "ZT_SAVE_FOLDER", &damage);
    scan.read = true;
    scan.bytesLeft -= stored + (found.tree != nullptr ? static_cast<std::int64_t>(found.tree->image.size()) : 0);
    if (found.kind == ZT_FOUND_SAVE::KIND::Unreadable) {
        // The others are read all the same: the more is known, the fewer names are passed over.
        if (scan.partial.empty()) {
            scan.partial = entry.name + " cannot be read";
        }
        return true;
    }
    if (found.kind != ZT_FOUND_SAVE::KIND::Save) {
        // A damaged file lists nothing its game could read either. Named a few a read, then
        // counted: a stranger's folder may hold thousands.
        if (!entry.named && ++scan.damaged <= ZT_NAMED_DAMAGED_SAVES) {
            ZT_LogLine(hvn::LogKind::Warning, damage.empty() ? "damaged file " + path.string() : damage);
        }
        entry.named = true;
        entry.read = settled;
        return true;
    }
    const std::vector<ZT_REPLAY_KEY> listed = ZT_SavedReplays(found.tree->root);
    std::lock_guard lock(m_mutex);
    if (m_listed.Size() + listed.size() > m_bounds.replays) {
        m_listed.Compact();
    }
    if (m_listed.Size() + listed.size() > m_bounds.replays) {
        scan.partial = "they list more than " + std::to_string(m_bounds.replays) + " replays";
        return false;
    }
    if (!m_listed.Add(listed, false, m_bounds.replays)) {
        scan.partial = "the replays they list are " + hvn::PastTheMemoryLimit();
        return false;
    }
    entry.read = settled;
    return true;
}

void ZT_SAVE_FOLDER::Scan() {
    const ZT_KEPT_SAVES_BOUNDS& bounds = m_bounds;
    SCAN scan;
    scan.now = [&] { return bounds.clock ? bounds.clock() : SCAN::Clock::now(); };
    scan.deadline = scan.now() + bounds.time;
    scan.wallStart = std::chrono::system_clock::now();
    scan.shown = FolderOf(m_scorePath);
    scan.prefix = ZT_FoldedName(m_scorePath.filename().string() + ".game-");
    scan.bytesLeft = bounds.bytes;
    scan.before.reserve(m_entries.size());
    for (const KEPT_ENTRY& entry : m_entries) {
        scan.before.emplace(entry.name, &entry);
    }
    const hvn::FileSystem::SharedFolder folder = Folder(scan.shown, false);
    bool listed = true;
    if (folder != nullptr) {
        scan.folder = folder.get();
        std::size_t seen = 0;
        listed = folder->List([&](std::string_view name, unsigned char type) {
            if (seen >= kMostNamesListed) {
                scan.complete = false;
                return false;
            }
            if (seen++ == bounds.entries) {
                scan.partial = "the folder holds more than " + std::to_string(bounds.entries) + " entries";
                scan.namesOnly = true;
            }
            // Every entry: listing a slow folder (a share, a disk that fails) takes its time too.
            if (!scan.namesOnly && scan.now() > scan.deadline) {
                scan.partial = "reading them took longer than " + Seconds(bounds.time);
                scan.namesOnly = true;
            }
            if (!ScanEntry(scan, name, type)) {
                scan.namesOnly = true; // a bound of the reads: the names are listed on
            }
            return true;
        });
    }
    if (!listed) {
        scan.partial = std::string("the folder could not be listed (") + std::strerror(errno) + ")";
    }
    m_listingComplete = folder == nullptr || (listed && scan.complete);
    if (scan.damaged > ZT_NAMED_DAMAGED_SAVES) {
        ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + scan.shown.string() + ": " +
                                              std::to_string(scan.damaged - ZT_NAMED_DAMAGED_SAVES) +
                                              " more damaged files among the saves kept aside, not named");
    }
    if (scan.read) {
        // What the reads' buffers leave in the allocator is not the game's to lose from its room.
        hvn::GiveBackFreedMemory();
    }
    // Bounded by the entries bound: taken whatever the limit, as the folder's own cost.
    std::int64_t entryBytes = 0;
    for (const KEPT_ENTRY& entry : scan.entries) {
        entryBytes += static_cast<std::int64_t>(sizeof(KEPT_ENTRY) + entry.name.capacity());
    }
    for (const auto& [name, takeable] : m_replayNames) {
        entryBytes += static_cast<std::int64_t>(sizeof(std::pair<std::string, bool>) + 32 + name.capacity());
    }
    m_entriesCharge.force(entryBytes);
    m_entries = std::move(scan.entries);
    m_present = ZT_LISTED_REPLAYS();
    m_odd = ZT_LISTED_REPLAYS();
    (void)m_present.Add(scan.present, true);
    (void)m_odd.Add(scan.odd, true);
    m_present.Compact();
    m_odd.Compact();
    m_scanPartial = scan.partial;
    {
        std::lock_guard lock(m_mutex);
        m_listed.Compact();
    }
    SettleListing();
}

void ZT_SAVE_FOLDER::ReadReturnedScore() {
    const hvn::FileSystem::SharedFolder folder = Held();
    if (folder == nullptr) {
        return;
    }
    const std::string name = m_scorePath.filename().string();
    const ZT_FILE_STATE there = ZT_FileStateAt(*folder, name);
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
        if (folder->Stat(name, info) && S_ISLNK(info.st_mode) && !Noted(there)) {
            partial = m_scorePath.filename().string() + ", put there during the run, is a link, which is not followed";
        }
    } else {
        std::string damage;
        const ZT_FOUND_SAVE found = ZT_FindSave(*folder, m_scorePath, m_titleHash, "ZT_SAVE_FOLDER", &damage);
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
    if (lock != nullptr && lock->State() == ZT_SAVE_LOCK::STATE::Held && lock->Folder() != nullptr) {
        {
            std::lock_guard held(m_folderMutex);
            m_folder = lock->Folder();
            m_folderPath = FolderOf(lock->Path());
            m_lockedPath = m_folderPath;
        }
        ZT_RemoveStaleTemporaries(*lock->Folder(), FolderOf(lock->Path()));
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
    const hvn::FileSystem::SharedFolder folder = Folder(image.folder, true);
    if (folder == nullptr) {
        ZT_LogLine(hvn::LogKind::Error, logName + " " + image.path.string() + ": not saved, the save folder cannot be opened");
        return false;
    }
    const ZT_KEEP_DISPLACED keep = [&](const fs::path& displaced) {
        return KeepReplacedSave(displaced, image.path, image.titleHash, logName);
    };
    // Each swap reads what is known and records what it placed in one step.
    const COMPRESSED_FILE_REPLACE replace = [&](const fs::path& temporary, const fs::path& name) {
        std::lock_guard swap(m_swapMutex);
        ZT_FILE_STATE placed;
        if (!ZT_ReplaceKnownFile(*folder, temporary.string(), name.string(), KnownFile(image.path), keep, &placed,
                                 image.path.string())) {
            return false;
        }
        SetKnownFile(image.path, placed);
        return true;
    };
    return ZT_WriteImageIn(*folder, image.tree, image.path, logName, replace, flush);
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
    const hvn::FileSystem::SharedFolder folder = Held();
    const std::string name = path.filename().string();
    const ZT_FILE_STATE there = folder != nullptr ? ZT_FileStateAt(*folder, name) : ZT_FILE_STATE::Missing();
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
    const int fd = folder->Open(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

void ZT_SAVE_FOLDER::NoteOwnReplays(const fs::path& folder, const std::vector<ZT_REPLAY_KEY>& keys) {
    const hvn::FileSystem::SharedFolder held = Held();
    if (held == nullptr) {
        return;
    }
    for (const ZT_REPLAY_KEY& key : keys) {
        const fs::path path = folder / ZT_ReplayFileName(key);
        const ZT_FILE_STATE state = ZT_FileStateAt(*held, ZT_ReplayFileName(key));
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
        const hvn::FileSystem::SharedFolder held = Held();
        for (const std::int32_t number : own) {
            const fs::path path = folder / ZT_ReplayFileName({playerType, number});
            if (held != nullptr && ZT_FileStateAt(*held, path.filename().string()).kind != ZT_FILE_STATE::KIND::Missing &&
                MayTake({playerType, number}, path, true)) {
                return number;
            }
        }
    }
    // The next number no set holds: the table's, the listing's, and the names the folder's listing
    // showed that cannot be taken (all of them while the listing is partial). Found in the sorted
    // sets, with no look at the folder a number: the write takes the name only when it is still
    // what the listing found.
    std::int32_t number = 0;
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
    if (number >= 0 && !m_listingComplete) {
        // The listing stopped short of the folder's end: a name past it is looked at, within the
        // read's time bound.
        const hvn::FileSystem::SharedFolder held = Held();
        const auto now = [&] { return m_bounds.clock ? m_bounds.clock() : std::chrono::steady_clock::now(); };
        const auto deadline = now() + m_bounds.time;
        while (number >= 0 && held != nullptr &&
               ZT_FileStateAt(*held, ZT_ReplayFileName({playerType, number})).kind != ZT_FILE_STATE::KIND::Missing) {
            number = now() > deadline || number == std::numeric_limits<std::int32_t>::max() ? -1 : number + 1;
            while (number >= 0 && (isTaken(number) || Lists({playerType, number}))) {
                number = number == std::numeric_limits<std::int32_t>::max() ? -1 : number + 1;
            }
        }
    }
    if (number < 0) {
        ZT_LogLine(hvn::LogKind::Warning, "ZT_SAVE_FOLDER " + folder.string() +
                                              ": no replay name is free: the replay is not saved");
    }
    return number;
}

ZT_KEPT_FILE ZT_SAVE_FOLDER::KeepSave(const fs::path& path, const ZT_FOUND_SAVE& found, const fs::path& from) {
    const hvn::FileSystem::SharedFolder folder = Held();
    if (folder == nullptr) {
        return {path, std::make_error_code(std::errc::bad_file_descriptor)};
    }
    const ZT_KEPT_FILE kept = ZT_KeepSaveFile(*folder, path, found.hash, from.empty() ? std::string() : from.string());
    if (!kept.error) {
        Note(found, kept.name);
    }
    return kept;
}

bool ZT_SAVE_FOLDER::KeepReplacedSave(const fs::path& displaced, const fs::path& path, std::uint32_t titleHash,
                                      const std::string& logName) {
    const hvn::FileSystem::SharedFolder folder = Held();
    if (folder == nullptr) {
        return false;
    }
    const ZT_FOUND_SAVE found = ZT_FindSave(*folder, FolderOf(path) / displaced.filename(), titleHash, logName);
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
                                                                      : ZT_KeepDamagedFile(*folder, path, displaced.string());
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
    const hvn::FileSystem::SharedFolder held = Folder(folder, true);
    if (held == nullptr) {
        ZT_LogLine(hvn::LogKind::Error, logName + " " + path.string() + ": not saved, the save folder cannot be opened");
        return REPLAY_WRITE::Failed;
    }
    // A save that came back since the number was taken lists what it lists.
    Refresh();
    const std::string name = path.filename().string();
    const ZT_FILE_STATE known = ZT_FileStateAt(*held, name);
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
        if (!ZT_ReplaceKnownFile(*held, temporary.string(), target.string(), known, refuse, &placed, path.string())) {
            return false;
        }
        SetKnownFile(path, placed);
        return true;
    };
    return ZT_WriteImageIn(*held, image, path, logName, replace) ? REPLAY_WRITE::Written : REPLAY_WRITE::Failed;
}
