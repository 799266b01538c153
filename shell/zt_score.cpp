/*
 * Keeps the game's high-score rankings, global flags and player options in memory, and moves them
 * between there and the save file as a node tree. DebugLoad has to run before a save can reach the
 * disk: until it has, OldFile answers Unread and the snapshot's writer refuses the image. Loading
 * either reads the file, sets a damaged or another game's file aside under a different name, or
 * leaves it in place and bars saving over it. Each save builds the whole tree with Write and hands
 * it to m_snapshot as an image, while copies of the saved values let SaveChanges and
 * RefreshSnapshot skip work when nothing differs.
 */
#include "shell/zt_score.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "QD/qd_hash.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"
#include "framework/core/api/logger.hpp"
#include "shell/save_folder/zt_kept_file.hpp"
#include "shell/save_folder/zt_known_file.hpp"
#include "shell/save_folder/zt_save_place.hpp"
#include "shell/zt_leaderboard.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_trace.hpp"

namespace {

constexpr std::int32_t kDefaultMaxScore = 2000000000;
// Used for a button whose BTN_PAD key gives no value, in the same button order as the key defaults
// below.
constexpr std::int32_t kPadDefaults[ZT_BUTTON_COUNT] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0};
// Z, X, C, V, A, S, Space, Escape, Shift, Control.
constexpr std::int32_t kKeyDefaults[ZT_BUTTON_COUNT] = {90, 88, 67, 86, 65, 83, 32, 27, 16, 17, 0, 0, 0, 0, 0, 0};

// One player setting as the file carries it.
struct OptionKey {
    const char* key;
    // A pointer to member lets one table drive both the read and the write loop, so the two cannot
    // disagree on a key or its type.
    std::int32_t ZT_PLAYER_SETTINGS::*member;
    std::int32_t fallback;
    // The setting is an int in memory either way. When true the file carries a bool, so a value of
    // 5 is written as true and comes back as 1.
    bool isBool;
};

// Keys before CUSTOM0-9, in file order (VSYNC, stored negated, is handled on its own).
constexpr OptionKey kOptionsHead[] = {
    {"FULLSCREEN", &ZT_PLAYER_SETTINGS::FullScreen, 1, true},
    {"LANG", &ZT_PLAYER_SETTINGS::Lang, -1, false},
    {"VOLBGM", &ZT_PLAYER_SETTINGS::VolBgm, 40, false},
    {"VOLSE", &ZT_PLAYER_SETTINGS::VolSe, 40, false},
    {"SIZESCALE", &ZT_PLAYER_SETTINGS::SizeScale, 0, false},
    {"ANALOGSENS", &ZT_PLAYER_SETTINGS::AnalogSens, 1, false},
};

// Keys after CUSTOM0-9, in file order.
constexpr OptionKey kOptionsTail[] = {
    {"CRTEFFECT", &ZT_PLAYER_SETTINGS::CrtEffect, 0, true},
    {"FLICKER", &ZT_PLAYER_SETTINGS::Flicker, 0, true},
    {"SURFACE_N", &ZT_PLAYER_SETTINGS::SurfaceN, 0, false},
    {"OVERSCAN_N", &ZT_PLAYER_SETTINGS::OverscanN, 0, false},
    {"COLORSHIFT_N", &ZT_PLAYER_SETTINGS::ColorShiftN, 0, false},
    {"SCANLINE_N", &ZT_PLAYER_SETTINGS::ScanlineN, 0, false},
    {"SCANLINE_E", &ZT_PLAYER_SETTINGS::ScanlineE, 0, false},
    {"ADJUST", &ZT_PLAYER_SETTINGS::Adjust, 0, true},
    {"BRIGHTNESS", &ZT_PLAYER_SETTINGS::Brightness, 50, false},
    {"CONTRAST", &ZT_PLAYER_SETTINGS::Contrast, 50, false},
    {"SATURATE", &ZT_PLAYER_SETTINGS::Saturate, 50, false},
    {"FILTERA", &ZT_PLAYER_SETTINGS::FilterA, 0, false},
    {"FILTERB", &ZT_PLAYER_SETTINGS::FilterB, 0, false},
};

// Values are stored as they come, with no range check: ReadOptions has to limit the ones that need
// it after this call. The fallback for VOLBGM, for instance, is 40.
void ReadOptionKeys(const QD_NODE& root, std::span<const OptionKey> keys, ZT_PLAYER_SETTINGS& settings) {
    for (const OptionKey& option : keys) {
        settings.*option.member = option.isBool ? (QD_ReadBool(root, option.key, option.fallback != 0) ? 1 : 0)
                                                : QD_ReadInt(root, option.key, option.fallback);
    }
}

void WriteOptionKeys(QD_NODE& root, std::span<const OptionKey> keys, const ZT_PLAYER_SETTINGS& settings) {
    for (const OptionKey& option : keys) {
        if (option.isBool) {
            root.WriteBool(option.key, settings.*option.member != 0);
        } else {
            root.WriteInt(option.key, settings.*option.member);
        }
    }
}

// Copies at most destination.size() bytes of a byte-array record; returns the bytes copied.
std::size_t CopyPayload(const QD_NODE& node, std::string_view key, std::span<std::uint8_t> destination) {
    // Without a payload the destination is left as it was, so callers fill it with the default
    // they want beforehand.
    const QD_NODE_RECORD* record = node.Find(key);
    if (record == nullptr || !record->HasPayload()) {
        return 0;
    }
    // A longer payload is cut to the destination, and a shorter one leaves the bytes after it
    // unchanged: 4 bytes read into 16 leave the last 12 as they were.
    const std::size_t count = std::min<std::size_t>(record->Size(), destination.size());
    std::memcpy(destination.data(), record->Payload(), count);
    return count;
}

} // namespace

// m_snapshot gets an empty writer, which makes it use its own WriteKnown, and the address of
// m_folder, so that saving and loading work on one save folder object.
ZT_SCORE::ZT_SCORE(QD_PROJECT& project, ZT_PLAYER_SETTINGS& settings, ZT_GLOBAL_FLAGS& globalFlags)
    : m_project(project), m_settings(settings), m_globalFlags(globalFlags), m_snapshot({}, &m_folder) {
    ClearRankings();
}

// A row nobody has earned yet. RANKINGDEFAULT is cut at ZT_NAME_BYTES, and a shorter name leaves
// the remaining bytes as a new entry has them.
ZT_SCORE_ENTRY ZT_SCORE::ClearedEntry(std::int32_t type) const {
    ZT_SCORE_ENTRY entry;
    entry.SCORE = m_project.SCOREDEFAULT;
    entry.TYPE = type;
    const std::string& name = m_project.RANKINGDEFAULT;
    std::memcpy(entry.NAME.data(), name.data(), std::min<std::size_t>(name.size(), ZT_NAME_BYTES));
    return entry;
}

// Covers every type, not only the RankingCount() in use, because Read and Write go through all of
// them.
void ZT_SCORE::ClearRankings() {
    for (std::int32_t type = 0; type < ZT_RANKING_TYPES; ++type) {
        Ranking(type).fill(ClearedEntry(type));
    }
}

// Relies on the table being in descending score order and keeps it so. On success position is the
// zero-based row and entry.REPLAY holds the number given to the run, or a negative one when none
// was left; on false position is not set. An entry that comes in with a REPLAY of 0 or more keeps
// that number and may hold only one row.
bool ZT_SCORE::Insert(std::int32_t type, ZT_SCORE_ENTRY& entry, std::int32_t& position) {
    if (type < 0 || type >= ZT_RANKING_TYPES) {
        return false;
    }
    ZT_RANKING& table = Ranking(type);
    const bool ownsReplay = entry.REPLAY >= 0;
    if (ownsReplay) {
        auto earlier = std::find_if(table.begin(), table.end(),
                                    [&](const ZT_SCORE_ENTRY& e) { return e.REPLAY == entry.REPLAY; });
        if (earlier != table.end()) {
            // A replay already listed with 5000 turns away a new 3000, and entry loses its number.
            // An equal 5000 goes on and takes the older row's place.
            if (earlier->SCORE > entry.SCORE) {
                entry.REPLAY = -1;
                return false;
            }
            // The rows below close the gap and a cleared row fills the end, so the table keeps its
            // size and the replay is not listed twice.
            std::move(earlier + 1, table.end(), earlier);
            table.back() = ClearedEntry(type);
        }
    }
    // An equal score goes above the older one: 700 put into 900, 700, 700, 500 takes row 1. No
    // match means that every row is better.
    auto slot = std::find_if(table.begin(), table.end(),
                             [&](const ZT_SCORE_ENTRY& e) { return e.SCORE <= entry.SCORE; });
    if (slot == table.end()) {
        return false;
    }
    // The last row drops out here, before the numbers are collected, so its replay number no
    // longer counts as taken by this table.
    std::move_backward(slot, table.end() - 1, table.end());
    if (!ownsReplay) {
        // The slot still holds the entry that moved down, so it is not counted twice as free. A
        // number a kept save lists names that save's replay: fresh rankings pass over them, and
        // over every file there when not all kept saves are known (ZT_SAVE_FOLDER::FreshNumber).
        std::vector<std::int32_t> taken;
        taken.reserve(table.size());
        for (const ZT_SCORE_ENTRY& e : table) {
            if (e.REPLAY >= 0) {
                taken.push_back(e.REPLAY);
            }
        }
        std::sort(taken.begin(), taken.end());
        entry.REPLAY = m_folder.FreshNumber(entry.TYPE, taken, SaveFolder(), m_keepFile);
        // No name left for it: the run's replay cannot be saved (FreshNumber says why).
        m_replayUnnamed = m_replayUnnamed || entry.REPLAY < 0;
        // Once a key: a number whose replay was never written is free again, so they stay few.
        const ZT_REPLAY_KEY fresh{entry.TYPE, entry.REPLAY};
        if (fresh.number >= 0 && std::find(m_freshReplays.begin(), m_freshReplays.end(), fresh) == m_freshReplays.end()) {
            m_freshReplays.push_back(fresh);
        }
    }
    *slot = entry;
    position = static_cast<std::int32_t>(slot - table.begin());
    return true;
}

// Answers true once for each number Insert gave out: the key is removed, so asking again gives
// false until Insert hands out the same number again.
bool ZT_SCORE::TakeFreshReplay(const ZT_REPLAY_KEY& key) {
    const auto fresh = std::find(m_freshReplays.begin(), m_freshReplays.end(), key);
    if (fresh == m_freshReplays.end()) {
        return false;
    }
    m_freshReplays.erase(fresh);
    return true;
}

// A replay is known by its number together with the player type, and the entry's own TYPE is
// compared because it need not be the table's index. The rows keep their scores, and the file
// changes only at the next save.
void ZT_SCORE::ForgetReplay(std::int32_t replay, std::int32_t playerType) {
    for (ZT_RANKING& table : m_rankings) {
        for (ZT_SCORE_ENTRY& entry : table) {
            if (entry.REPLAY == replay && entry.TYPE == playerType) {
                entry.REPLAY = -1;
            }
        }
    }
}

// This value ties a save to its game, so a changed TITLE makes the existing file count as another
// game's.
std::uint32_t ZT_SCORE::TitleHash() const { return QD_NameHash(m_project.TITLE); }

// With RANKINGMETHOD set, one table serves all players. Otherwise there is one per player, limited
// to the tables that exist; a count of 0 makes DebugSave send no scores to the leaderboard.
std::int32_t ZT_SCORE::RankingCount() const {
    if (m_project.RANKINGMETHOD != 0) {
        return 1;
    }
    return std::clamp(m_project.players.Count(), 0, ZT_RANKING_TYPES);
}

ZT_GAME_PATH ZT_SCORE::SaveFolderOf() const {
    std::lock_guard lock(m_namedMutex);
    const std::filesystem::path locked = m_folder.LockedFolder();
    // The remembered folder holds only while everything it was worked out from is unchanged. One
    // set by NameSaveFolder outlasts a change of the lock, whereas one found here is worked out
    // again once the lock is gained or lost.
    if (m_named && m_named->saveFolder == m_project.SAVEFOLDER && m_named->trusted == m_project.trustedSaveFolder &&
        m_named->root == ZT_SaveRoot() && (m_named->given || m_named->locked == !locked.empty())) {
        return m_named->folder;
    }
    // The lock's folder is the one the start opened for this game's save folder; without one, the
    // look is made once.
    m_named = NAMED_FOLDER{m_project.SAVEFOLDER, m_project.trustedSaveFolder, ZT_SaveRoot(), !locked.empty(), false,
                           locked.empty() ? ZT_SaveFolderOf(m_project) : ZT_GAME_PATH{locked, {}}};
    return m_named->folder;
}

// The fifth value marks the folder as given, so SaveFolderOf does not compare the lock for it. A
// change of SAVEFOLDER, trustedSaveFolder or the save root still discards it.
void ZT_SCORE::NameSaveFolder(const ZT_GAME_PATH& folder) {
    std::lock_guard lock(m_namedMutex);
    m_named = NAMED_FOLDER{m_project.SAVEFOLDER, m_project.trustedSaveFolder, ZT_SaveRoot(), false, true, folder};
}

std::filesystem::path ZT_SCORE::Path() const {
    const std::filesystem::path folder = SaveFolder();
    // An empty folder must stay an empty path. Joined to the file name it would become plain
    // "score.bin", which is a file in the working directory.
    return folder.empty() ? folder : folder / ZT_SCORE_FILE_NAME;
}
std::filesystem::path ZT_SCORE::DamagedCopyPath(std::int32_t n) const { return ZT_DamagedFilePath(Path(), n); }

// The rankings are cleared even when this returns false, but flags and options are touched only
// after the hash check, so another game's tree leaves them alone. The hash is compared here only
// for the current version; LoadOrKeepAside compares the found save's hash before calling.
bool ZT_SCORE::Read(const QD_NODE& root) {
    ClearRankings();
    const QD_NODE_RECORD* version = root.Find("VERSION");
    if (version != nullptr && version->Int() == ZT_SCORE_VERSION) {
        const auto stored = static_cast<std::uint32_t>(QD_ReadInt(root, "HASH", 0));
        if (stored != TitleHash()) {
            return false;
        }
    }
    // A negative limit becomes 0, because std::clamp below needs its upper bound to be no less
    // than its lower one.
    const std::int32_t maxScore = std::max(0, m_project.PARAM[QD_PROJPARAM_SCORELIMIT]);
    for (std::int32_t type = 0; type < ZT_RANKING_TYPES; ++type) {
        for (std::int32_t k = 0; k < ZT_RANKING_SIZE; ++k) {
            // The index joins type and row: type 2, row 5 is 2005. Indices stay distinct as long
            // as a ranking has no more than 1000 rows, and Write has to use the same formula.
            const QD_NODE& child = *root.FindIndexedChild("BUF", type * 1000 + k);
            ZT_SCORE_ENTRY& entry = Ranking(type)[static_cast<std::size_t>(k)];
            entry.SCORE = std::clamp(QD_ReadInt(child, "SCORE", 0), 0, maxScore);
            entry.STAGE = QD_ReadInt(child, "STAGE", 0);
            entry.TYPE = QD_ReadInt(child, "TYPE", 0);
            entry.REPLAYA = QD_ReadInt(child, "REPLAYA", 0);
            entry.REPLAYB = QD_ReadInt(child, "REPLAYB", 0);
            entry.REPLAYC = QD_ReadInt(child, "REPLAYC", 0);
            entry.REPLAY = QD_ReadInt(child, "REPLAY", 0);
            CopyPayload(child, "NAME", std::span(reinterpret_cast<std::uint8_t*>(entry.NAME.data()), ZT_NAME_BYTES));
        }
    }
    // Zeroed first because CopyPayload leaves the rest alone when the stored array is short or
    // absent.
    m_globalFlags.fill(0);
    CopyPayload(root, "GLOBALFLAG2", m_globalFlags);
    ReadOptions(root);
    return true;
}

void ZT_SCORE::ReadOptions(const QD_NODE& root) {
    // The file says whether VSYNC is on and the setting says whether it is off. Without the key
    // the read gives false, so NoVSync becomes 1.
    m_settings.NoVSync = QD_ReadBool(root, "VSYNC", false) ? 0 : 1;
    ReadOptionKeys(root, kOptionsHead, m_settings);
    // Limited after the table read, which takes any number: a stored 7 becomes 2 and a stored -3
    // becomes 0.
    m_settings.AnalogSens = std::clamp(m_settings.AnalogSens, 0, 2);
    // The ratio sizes the window at every start: one out of range must not stop the player.
    if (m_settings.SizeScale < 0 || m_settings.SizeScale > ZT_MAX_SIZE_SCALE) {
        ZT_LogLine(hvn::LogKind::Warning, "ZT_SCORE: SIZESCALE " + std::to_string(m_settings.SizeScale) +
                                              " is out of range; the default is used");
        m_settings.SizeScale = 0;
    }
    for (std::int32_t i = 0; i < ZT_CUSTOM_COUNT; ++i) {
        m_settings.Custom[static_cast<std::size_t>(i)] = QD_ReadInt(root, QD_KeyName("CUSTOM%d", i), 0);
    }
    ReadOptionKeys(root, kOptionsTail, m_settings);
    m_project.TYPEPAD = QD_ReadInt(root, "TYPEPAD", 0);
    m_project.MOVEPAD = QD_ReadInt(root, "MOVEPAD", 0);
    m_project.MOVEKEY = QD_ReadInt(root, "MOVEKEY", 0);
    // These three fall back to the project's present value instead of a constant, so a file
    // without the key keeps what the project already has.
    m_project.VIBRATION = QD_ReadBool(root, "VIBRATION", m_project.VIBRATION);
    m_project.MONITORRES = QD_ReadBool(root, "MONITORRES", m_project.MONITORRES);
    m_project.BACKGROUND = QD_ReadBool(root, "BACKGROUND", m_project.BACKGROUND);
    m_project.REPLAYPATH = QD_ReadString(root, "REPLAYPATH", "");
    for (std::int32_t i = 0; i < ZT_BUTTON_COUNT; ++i) {
        ZT_BUTTON_CONFIG& button = m_settings.Buttons[static_cast<std::size_t>(i)];
        button.Pad = QD_ReadInt(root, QD_KeyName("BTN_PAD%02d", i), kPadDefaults[i]);
        button.Key = QD_ReadInt(root, QD_KeyName("BTN_KEY%02d", i), kKeyDefaults[i]);
    }
}

// Keys and types must match those in Read and ReadOptions. Every row of every type is written,
// cleared ones included.
void ZT_SCORE::Write(QD_NODE& root) const {
    root.WriteInt("VERSION", ZT_SCORE_VERSION);
    // The cast keeps all 32 bits, and Read casts back before comparing: a hash of 0xFFFFFFFF is
    // stored as -1 and still matches.
    root.WriteInt("HASH", static_cast<std::int32_t>(TitleHash()));
    for (std::int32_t type = 0; type < ZT_RANKING_TYPES; ++type) {
        for (std::int32_t k = 0; k < ZT_RANKING_SIZE; ++k) {
            const ZT_SCORE_ENTRY& entry = Ranking(type)[static_cast<std::size_t>(k)];
            QD_NODE& child = *root.CreateIndexedChild("BUF", type * 1000 + k);
            child.WriteInt("SCORE", entry.SCORE);
            child.WriteInt("STAGE", entry.STAGE);
            child.WriteInt("TYPE", entry.TYPE);
            child.WriteInt("REPLAYA", entry.REPLAYA);
            child.WriteInt("REPLAYB", entry.REPLAYB);
            child.WriteInt("REPLAYC", entry.REPLAYC);
            child.WriteInt("REPLAY", entry.REPLAY);
            child.WriteArray("NAME", entry.NAME.data(), ZT_NAME_BYTES);
        }
    }
    root.WriteArray("GLOBALFLAG2", m_globalFlags.data(), ZT_GLOBAL_FLAG_BYTES);
    WriteOptions(root);
}

void ZT_SCORE::WriteOptions(QD_NODE& root) const {
    root.WriteBool("VSYNC", m_settings.NoVSync == 0);
    WriteOptionKeys(root, kOptionsHead, m_settings);
    for (std::int32_t i = 0; i < ZT_CUSTOM_COUNT; ++i) {
        root.WriteInt(QD_KeyName("CUSTOM%d", i), m_settings.Custom[static_cast<std::size_t>(i)]);
    }
    WriteOptionKeys(root, kOptionsTail, m_settings);
    root.WriteInt("TYPEPAD", m_project.TYPEPAD);
    root.WriteInt("MOVEPAD", m_project.MOVEPAD);
    root.WriteInt("MOVEKEY", m_project.MOVEKEY);
    root.WriteBool("VIBRATION", m_project.VIBRATION);
    root.WriteBool("MONITORRES", m_project.MONITORRES);
    root.WriteBool("BACKGROUND", m_project.BACKGROUND);
    root.WriteString("REPLAYPATH", m_project.REPLAYPATH);
    for (std::int32_t i = 0; i < ZT_BUTTON_COUNT; ++i) {
        const ZT_BUTTON_CONFIG& button = m_settings.Buttons[static_cast<std::size_t>(i)];
        root.WriteInt(QD_KeyName("BTN_PAD%02d", i), button.Pad);
        root.WriteInt(QD_KeyName("BTN_KEY%02d", i), button.Key);
    }
}

// Every path that finishes sets m_loaded and then m_fileValues, so SaveChanges has something to
// compare with and writes nothing until a value differs from what was loaded.
void ZT_SCORE::DebugLoad() {
    // A load that an error cuts short has not read the file: it stays unsaved over.
    m_loaded = false;
    const ZT_GAME_PATH folder = SaveFolderOf();
    if (folder.Refused()) {
        // Nothing is read there either: the rankings stay cleared, the options as they are.
        m_folder.SetRefused();
        ClearRankings();
        ZT_LogLine(hvn::LogKind::App, "ZT_SCORE::DebugLoad not read: the game's save folder " +
                                          ZT_GamePathText(m_project.SAVEFOLDER) + " is refused (" + folder.refusal + ")");
        m_loaded = true;
        m_fileValues = Values();
        return;
    }
    LoadFile();
    // Follows LoadFile, which may itself set a save aside or take one back and so change which
    // kept saves there are.
    m_folder.ReadKeptSaves(Path(), TitleHash());
    m_loaded = true;
    // Taken after m_loaded is set, because the values include OldFile(). Taken earlier they could
    // hold Unread, would then never match again, and SaveChanges would write an unchanged file.
    m_fileValues = Values();
}

void ZT_SCORE::LoadFile() {
    ClearRankings();
    const std::filesystem::path path = Path();
    ZT_LogLine(hvn::LogKind::App, "ZT_SCORE::DebugLoad " + path.string());
    // A damaged file, or another game's, reads as no file: rankings cleared, options and flags
    // untouched. A file that cannot be read is kept: saving the cleared rankings over it would
    // lose the player's.
    m_keepFile = false;
    m_damagedKept = false;
    m_otherGameKept = false;
    m_damagedCopy.clear();
    m_restoredSave.clear();
    const hvn::FileSystem::SharedFolder folder = m_folder.Folder(SaveFolder(), false);
    if (folder == nullptr) {
        // No folder yet (the first save makes it), or one that cannot be opened (logged): nothing to read.
        m_folder.SetKnownFile(path, ZT_FILE_STATE::Missing());
        return;
    }
    // True means the name is free, either because no file was there or because it was moved aside.
    // Only then may a kept save be renamed to it.
    if (!LoadOrKeepAside(*folder, path)) {
        return;
    }
    // Two games that share a save folder each set the other's save aside at their start: this
    // game's, kept so, is its own again.
    const std::filesystem::path kept = ZT_KeptSavePath(path, TitleHash());
    if (ZT_FileStateAt(*folder, kept.filename().string()).kind != ZT_FILE_STATE::KIND::Present) {
        return;
    }
    // The rename fails if the name has been taken in the meantime, so it cannot destroy a file
    // that has just appeared.
    if (const std::error_code code =
            ZT_RenameNoReplace(*folder, kept.filename().string(), path.filename().string())) {
        ZT_LogLine(hvn::LogKind::Warning, "ZT_SCORE::DebugLoad this game's save kept as " + kept.string() +
                                              " could not be taken back (" + code.message() + ")");
        return;
    }
    m_restoredSave = kept;
    ZT_LogLine(hvn::LogKind::Warning, "ZT_SCORE::DebugLoad this game's save kept as " + kept.string() +
                                          " is taken back as " + path.string());
    // The file taken back goes through the same checks, so a damaged one is set aside in its turn.
    // The result is not needed, as there is no further save to try.
    LoadOrKeepAside(*folder, path);
}

// Returns true when path's name is left free, and false when the save was loaded or a file stays
// there that must not be replaced. In the latter case m_keepFile is set, OldFile gives Unreadable
// and the writer refuses to save.
bool ZT_SCORE::LoadOrKeepAside(const hvn::FileSystem::FolderHandle& folder, const std::filesystem::path& path) {
    // Taken before the read: whatever comes to the name after it differs, and is not saved over.
    const ZT_FILE_STATE state = ZT_FileStateAt(folder, path.filename().string());
    const ZT_FOUND_SAVE found = ZT_FindSave(folder, path, TitleHash(), "ZT_SCORE::DebugLoad");
    switch (found.kind) {
    case ZT_FOUND_SAVE::KIND::Missing: m_folder.SetKnownFile(path, state); return true;
    case ZT_FOUND_SAVE::KIND::Unreadable: m_keepFile = true; return false;
    case ZT_FOUND_SAVE::KIND::Save:
        if (found.hash == TitleHash() && Read(found.tree->root)) {
            m_folder.SetKnownFile(path, state);
            // Passes on the replay numbers that the loaded save lists, once it is certain that the
            // save is this game's.
            m_folder.NoteOwnReplays(SaveFolder(), ZT_SavedReplays(found.tree->root));
            return false;
        }
        break;
    case ZT_FOUND_SAVE::KIND::Damaged: break;
    }
    // Every game's file has this name, and a game names its save folder: the other game's
    // rankings and settings are its player's as much as a damaged file is. Renamed, not copied:
    // a damaged file may be of any size, and its disk nearly full.
    const bool otherGame = found.kind == ZT_FOUND_SAVE::KIND::Save;
    const ZT_KEPT_FILE kept = otherGame ? m_folder.KeepSave(path, found) : ZT_KeepDamagedFile(folder, path);
    const std::string what = otherGame ? "belongs to another game" : "is damaged";
    if (kept.error) {
        m_keepFile = true;
        ZT_LogLine(hvn::LogKind::Error, "ZT_SCORE::DebugLoad " + path.string() + " " + what +
                                            " and could not be kept as " + kept.name.string() + " (" +
                                            kept.error.message() + "): it is not saved over");
        return false;
    }
    // LoadFile may come here twice, first with another game's save and then with this game's own
    // damaged one. The first name and its kind are the ones remembered.
    if (m_damagedCopy.empty()) {
        m_damagedCopy = kept.name;
        m_otherGameKept = otherGame;
        m_damagedKept = !otherGame;
    }
    ZT_LogLine(hvn::LogKind::Warning, "ZT_SCORE::DebugLoad " + path.string() + " " + what + ": kept as " +
                                          kept.name.string() + ", defaults in use");
    // The name is empty after the move, so Missing is recorded: a file that turns up there later
    // does not pass for the one dealt with here.
    m_folder.SetKnownFile(path, ZT_FILE_STATE::Missing());
    return true;
}

bool ZT_SCORE::DebugSave(ZT_LEADERBOARD* leaderboard) {
    QD_NODE root;
    Write(root);
    if (!m_project.DISABLEUPDATE && leaderboard != nullptr) {
        // In mode 1 the boards start at 2, so rankings 0 and 1 go to boards 2 and 3. Only each
        // table's first row is sent, and this happens before the save, whether or not that then
        // succeeds.
        const std::int32_t offset = leaderboard->Mode() == 1 ? 2 : 0;
        for (std::int32_t i = 0; i < RankingCount(); ++i) {
            leaderboard->SetLeaderBoardScore(i + offset, Ranking(i)[0].SCORE);
        }
    }
    if (!m_snapshot.Save(TakeSnapshot(root), "ZT_SCORE::DebugSave")) {
        return false;
    }
    // Updated only after a successful save, so that after a failure SaveChanges still sees a
    // difference and tries again.
    m_fileValues = Values();
    return true;
}

// Does nothing when the values equal those last loaded or saved. Before the first load there are
// none to compare with, which counts as a difference.
bool ZT_SCORE::SaveChanges() {
    if (Holds(m_fileValues.get())) {
        return true;
    }
    QD_NODE root;
    Write(root);
    if (!m_snapshot.SaveDuringPlay(TakeSnapshot(root), "ZT_SCORE::SaveChanges")) {
        return false;
    }
    m_fileValues = Values();
    return true;
}

// Renews the image kept for WriteFallback and writes nothing to disk itself.
void ZT_SCORE::RefreshSnapshot() {
    // The count stops at kSnapshotFrames, so it cannot overflow however long nothing changes.
    if (m_framesSinceSnapshot < kSnapshotFrames) {
        ++m_framesSinceSnapshot;
    }
    // The first call stores at once. After that at least kSnapshotFrames calls lie between two
    // stores made here, and the cheap count is tested before the large comparison. Unchanged
    // values leave the count at its limit, so the next change is picked up on the next call.
    if ((m_snapshotValues != nullptr && m_framesSinceSnapshot < kSnapshotFrames) || Holds(m_snapshotValues.get())) {
        return;
    }
    QD_NODE root;
    Write(root);
    m_snapshot.Store(TakeSnapshot(root));
    m_framesSinceSnapshot = 0;
}

// The saved values that live in m_project and not in m_settings. OldFile() is among them so that a
// change in whether the file may be replaced also counts as a change, and the stored image gets
// renewed.
ZT_SCORE::SAVED_OPTIONS ZT_SCORE::SavedOptions() const {
    return {m_project.TYPEPAD,    m_project.MOVEPAD,    m_project.MOVEKEY,    m_project.VIBRATION,
            m_project.MONITORRES, m_project.BACKGROUND, m_project.REPLAYPATH, OldFile()};
}

ZT_SAVE_SNAPSHOT::OLD_FILE ZT_SCORE::OldFile() const noexcept {
    using OLD_FILE = ZT_SAVE_SNAPSHOT::OLD_FILE;
    if (m_folder.Refused()) {
        return OLD_FILE::Refused;
    }
    if (m_folder.Unlocked()) {
        return OLD_FILE::Unlocked;
    }
    // m_keepFile is tested before m_loaded because DebugLoad sets m_loaded even when the file
    // could not be read or set aside; the other way round such a file would pass as Replaceable.
    return m_keepFile ? OLD_FILE::Unreadable : m_loaded ? OLD_FILE::Replaceable : OLD_FILE::Unread;
}

// Null counts as different, which makes the callers write or store the first time.
bool ZT_SCORE::Holds(const SAVED_VALUES* values) const {
    return values != nullptr && std::memcmp(values->rankings.data(), m_rankings.data(), sizeof m_rankings) == 0 &&
           values->globalFlags == m_globalFlags && values->settings == m_settings && values->options == SavedOptions();
}

// Has to cover everything that Write puts in the file, as does Holds. A value saved but left out
// here could change without SaveChanges or RefreshSnapshot noticing.
std::unique_ptr<ZT_SCORE::SAVED_VALUES> ZT_SCORE::Values() const {
    // Filled where it lives: as a temporary it would be some 46 KB of the caller's stack.
    auto values = std::make_unique<SAVED_VALUES>();
    values->rankings = m_rankings;
    values->globalFlags = m_globalFlags;
    values->settings = m_settings;
    values->options = SavedOptions();
    return values;
}

// root must have been built from the present values, since m_snapshotValues is recorded as what it
// contains. DebugSave and SaveChanges come through here too, so RefreshSnapshot does not store
// again what they have just handed over.
ZT_SAVE_SNAPSHOT::IMAGE ZT_SCORE::TakeSnapshot(const QD_NODE& root) {
    m_snapshotValues = Values();
    return {ZT_SerializeTree(root), SaveFolder(), Path(), OldFile(), TitleHash()};
}
