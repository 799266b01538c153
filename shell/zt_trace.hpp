#pragma once
// ZT_TRACE: the input recorder. It records each game step's button and analog words as
// run-length records, plays a recording back in place of the live input, and saves and loads it
// as a replay file (save folder) or a demo file (archive).
//
// Memory: the records are charged to the process's memory ledger while held. A recording grows
// only as far as the ledger takes it, and a refusal stops it as its bound does (the game plays on
// with its live input whatever the recording does). A replay or demo to be played is charged
// before it is read: its stored entry, the content decoded from it, the tree parsed over that
// (ParsedTreeBytes) and the records copied out. One the ledger refuses is not played, its file
// named once; one being played holds its records and is never refused.
// Application thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/base/memory_ledger.hpp"
#include "QD/codec.hpp"
#include "framework/core/io/folder_handle.hpp"
#include "shell/zt_global_flags.hpp"

class QD_NODE;
class QD_PROJECT;

// One record, 12 bytes little-endian, the same in memory and in files.
struct ZT_TRACE_RECORD {
    std::uint16_t flags = 0;    // bit 0 marker; bits 1-15 run length or marker code
    std::uint16_t reserved = 0;
    std::int16_t analog1 = 0;   // low 16 bits of the analog word's low half
    std::int16_t analog2 = 0;   // low 16 bits of the analog word's high half
    std::int32_t value = 0;     // run: button word; marker: its value
};
static_assert(sizeof(ZT_TRACE_RECORD) == 12);

enum ZT_TRACE_MARKER : std::int32_t {
    ZT_MARKER_START = 0,
    ZT_MARKER_END = 1,
    ZT_MARKER_STAGE = 2,
    ZT_MARKER_SEED_LOW = 3,
    ZT_MARKER_SEED_HIGH = 4,
    // The recording stopped here at its bound; the end marker follows. Players that do not know
    // it skip it, as every marker but the end.
    ZT_MARKER_CUT = 5,
};

class ZT_TRACE {
public:
    static constexpr std::int32_t kGrowRecords = 18000;
    static constexpr std::int32_t kMaxRun = 32753;
    static constexpr std::int32_t kVersion = 2;
    // The longest recording a replay or demo file may hold: 10 hours at 60 steps a second, each
    // step one record at most. A file whose content is larger than that recording (with room for
    // the tree's other keys) is refused before it is decoded.
    static constexpr std::size_t kMaxRecordedSteps = std::size_t{10} * 60 * 60 * 60;
    static constexpr std::size_t kMaxContent = kMaxRecordedSteps * sizeof(ZT_TRACE_RECORD) + 65536;
    // The most a recording holds, in bytes of records: what a replay file may hold (a bound on a
    // file), so that every recording saved loads again. Past it, or where the memory ledger
    // refuses its growth, the recording stops (the cut and end markers always fit) and the game
    // plays on.
    static constexpr std::size_t kMaxRecordingBytes = kMaxRecordedSteps * sizeof(ZT_TRACE_RECORD);

    // maxBytes: the recording's bound, at least three records (start, cut and end markers).
    explicit ZT_TRACE(std::size_t maxBytes = kMaxRecordingBytes);
    ~ZT_TRACE();
    ZT_TRACE(const ZT_TRACE&) = delete;
    ZT_TRACE& operator=(const ZT_TRACE&) = delete;

    // Makes room for one record at the write position, within the records Room held (the first
    // records and markers past a loaded recording's end whatever the limit).
    void Grow();
    // Appends a run record of the current run length.
    void PushRun(std::int32_t buttons, std::int64_t analog);
    // 0 off, 1 play from the first record, 2 record (writes the start marker).
    void SetMode(std::int32_t mode);
    // One game step: returns the button word to use and sets analogOut.
    std::int32_t Step(std::int32_t buttons, std::int64_t analog, std::int64_t& analogOut);
    // Record mode only: the three stage markers.
    void PutMarker(std::int32_t stage, std::uint32_t seed);
    // Record mode only: closes the recording with the end marker.
    void End();
    // Play from the first stage marker of `stage` before the end: the position moves past it and
    // the two records after it, whose values (low 16 bits and high) are the seed returned. With
    // none, the position moves to the end and the seed is 0. The markers are indexed at the first
    // seek after the records or their end changed, so a replay's stage starts cost no walk each.
    std::uint32_t SeekStage(std::int32_t stage);
    // Records looked at by seeks so far.
    std::int64_t SeekLooks() const noexcept { return m_seekLooks; }

    void Read(const QD_NODE& root);

    // What a parse holds beside the image for each node it makes (the node, its allocation and its
    // slot in the parent's list) and for each record of an indexed node (the index's entry, its
    // list grown by doubling), as measured of glibc's allocator.
    static constexpr std::int64_t kParsedNodeBytes = 224;
    static constexpr std::int64_t kIndexEntryBytes = 16;
    // What the parse of an image and the lookups of a load hold beside the image: its nodes (to
    // ZT_MAX_SAVE_NODES, past which the parse fails) and the root's index. From the node headers
    // alone, before anything is made.
    static std::int64_t ParsedTreeBytes(const std::uint8_t* image, std::size_t size) noexcept;
    void Write(QD_NODE& root) const;

    // The tree a replay of playerType is saved as: its head, then Write. The game's replays are
    // written only through the save folder's rule (ZT_SAVE_FOLDER::WriteReplay, by the host).
    void ReplayTree(QD_NODE& root, std::int32_t playerType) const;
    // Loads a ranking entry's replay. False, recording unchanged, when there is none to load.
    bool DebugLoad(const QD_PROJECT& project, std::int32_t replay, std::int32_t& playerType,
                   std::int32_t& highScore);
    // The same for the replay at path in the save folder held for the run (its name there, a link
    // never followed; null: it cannot be opened, nothing is read); an empty path is a refused folder's.
    bool DebugLoadIn(const hvn::FileSystem::FolderHandle* folder, const std::filesystem::path& path,
                     std::int32_t& playerType, std::int32_t& highScore);
    // Loads the replay file at path; when folder is given, path's name in that held folder.
    bool DebugLoadEx(const std::filesystem::path& path, std::int32_t& playerType, std::int32_t& highScore,
                     const hvn::FileSystem::FolderHandle* folder = nullptr);
    // Loads "demoNN.bin" from the mounted archives, or from the current folder when none is mounted.
    // The title asks for every demo number each step while none loads: a number 0-99 that failed
    // is not looked for, read or logged again until an archive is mounted or unmounted (or, with
    // none mounted, its file changes), so each failure is read once and logged once.
    bool DemoLoad(std::int32_t demo, std::int32_t& playerType, std::int32_t& highScore);

    // "<folder>/replayPPNN.bin" below 100, else "<folder>/replayPP_NNNNNNNNNN.bin"; empty when the
    // save folder is refused (ZT_SaveFolder).
    static std::filesystem::path ReplayPath(const QD_PROJECT& project, std::int32_t replay, std::int32_t playerType);
    // The same in the save folder folder (empty: refused, and so is the path).
    static std::filesystem::path ReplayPathIn(const std::filesystem::path& folder, std::int32_t replay,
                                              std::int32_t playerType);

    std::int32_t Mode() const noexcept { return m_mode; }
    std::int32_t Position() const noexcept { return m_position; }
    void SetPosition(std::int32_t position) noexcept { m_position = position; }
    std::int32_t EndPosition() const noexcept { return m_end; }
    std::int32_t Capacity() const noexcept { return static_cast<std::int32_t>(m_records.size()); }
    std::int32_t StageSkip() const noexcept { return m_stageSkip; }
    // The recording being made stopped at its bound.
    bool Cut() const noexcept { return m_cut; }
    const std::vector<ZT_TRACE_RECORD>& Records() const noexcept { return m_records; }
    ZT_GLOBAL_FLAGS& Flags() noexcept { return m_flags; }

private:
    void Put(std::int32_t flags, std::int32_t value, std::int64_t analog = 0);
    void PutMarkerRecord(std::int32_t code, std::int32_t value) { Put((code << 1) | 1, value); }
    void FlushRun();
    // Record mode: whether n more records fit within the bound and the ledger, keeping two for the
    // cut and end markers, which are held before they are needed. The first time they do not, the
    // recording is cut there.
    bool Room(std::int32_t n);
    // Holds memory for `records` records, charged; false when the ledger refuses.
    bool Hold(std::int32_t records);
    // Charges the records' memory as it is, whatever the limit.
    void ChargeRecords();
    // Parses a decoded replay or demo and reads it, within `charge` (what the decode holds), grown
    // first to what the parse and the records will hold; false without one, or when refused.
    bool LoadImage(std::optional<QD_BYTES> image, hvn::LedgerCharge& charge, const std::string& name,
                   std::int32_t& playerType, std::int32_t& highScore, bool replay);
    // A replay file read (path's name in folder when given), charged and parsed.
    bool LoadReplay(const hvn::FileSystem::FolderHandle* folder, const std::filesystem::path& path,
                    const char* logName, std::int32_t& playerType,
                    std::int32_t& highScore);
    // Moves the load's charge to `bytes`; false, naming the file once, when the ledger refuses.
    static bool HoldLoad(hvn::LedgerCharge& charge, std::int64_t bytes, const std::string& name);
    // From the mounted archives, or with none mounted from the current folder.
    // `looseSize`: the file's size when no archive is mounted, charged before it is read.
    bool LoadDemo(const char* name, bool mounted, std::int64_t looseSize, std::int32_t& playerType,
                  std::int32_t& highScore);

    // Where a demo name is looked for: the archive registry's version while any archive is
    // mounted, else the loose file's identity (size -1 while there is none).
    struct DEMO_SOURCE {
        bool mounted = false;
        std::uint64_t archives = 0;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        std::int64_t modified = 0; // nanoseconds
        bool operator==(const DEMO_SOURCE&) const = default;
    };
    static DEMO_SOURCE SourceOf(const char* name);

    std::int32_t m_mode = 0;
    std::int32_t m_position = 0;
    std::int32_t m_end = 0;
    std::int32_t m_run = 0;
    std::int32_t m_buttons = 0;
    std::int32_t m_runButtons = 0;
    std::int32_t m_stageSkip = 0;
    std::int64_t m_analog = 0;
    std::int64_t m_runAnalog = 0;
    std::int32_t m_maxRecords = 0;
    bool m_cut = false;
    std::vector<ZT_TRACE_RECORD> m_records; // the capacity is its size; empty before the first Grow
    hvn::LedgerCharge m_recordsCharge;      // m_records' memory
    // SeekStage's index: (stage, position) of each stage marker with its two seed records before
    // the end, in order; made again at the next seek once a record is written or loaded or the
    // end moves.
    std::vector<std::pair<std::int32_t, std::int32_t>> m_stageMarks;
    bool m_stageMarksDue = true;
    std::int64_t m_seekLooks = 0;
    ZT_GLOBAL_FLAGS m_flags{};
    std::array<std::optional<DEMO_SOURCE>, 100> m_failedDemos; // demo numbers 0 to 99 that did not load
    // Demo names looked for in a row and not there, not yet logged.
    struct MISSING_DEMOS {
        std::size_t count = 0;
        std::string first;
        std::string last;
    };
    MISSING_DEMOS m_missingDemos;
    // Logs the missing demos in one line, if any.
    void SayMissingDemos();
};
