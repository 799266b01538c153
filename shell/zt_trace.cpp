/*
 * Turns a stream of per-step input words into run-length records and back, and moves those records
 * to and from files under a memory budget. In recording, Step gathers equal inputs into a pending
 * run, which is written when the input changes, a marker is due or the recording ends; in
 * playback, Step counts each run down and then takes the next record. Both share one record
 * buffer, write position and end position, so a load replaces what was recorded. Loads pass
 * through LoadImage, which reserves memory before Read touches the buffer.
 */
#include "shell/zt_trace.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include <sys/stat.h>

#include "QD/compressed_file.hpp"
#include "QD/lz4_codec.hpp"
#include "QD/qd_archive.hpp"
#include "QD/qd_hash.hpp"
#include "QD/qd_loader.hpp"
#include "QD/qd_memory_refusal.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"
#include "shell/save_folder/zt_replay_name.hpp"
#include "shell/zt_save_file.hpp"

namespace {

// Both halves pass through uint32_t so that a negative low half does not spread its sign over the
// high one: low -1 and high 2 give 0x00000002FFFFFFFF.
std::int64_t JoinAnalog(std::int32_t low, std::int32_t high) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(low)) |
                                     (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32));
}

// What decoding a container of `size` stored bytes allocates: the content length its second word
// states (bytes inverted), within the bound and what the bytes can hold (the decoder refuses a
// longer one), and the decoder's slack; the bytes themselves for what is not a container, which
// is taken as stored.
std::int64_t DecodedBytes(const std::uint8_t* stored, std::size_t size) {
    constexpr std::int64_t kDecoderSlack = 256;
    // Under 8 bytes there is no second word to read a length from.
    if (size < 8) {
        return static_cast<std::int64_t>(size);
    }
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast back to uint8_t is needed because ~ works on int and would set the upper bits.
        // Stored bytes FF FE FF FF read as 00 01 00 00, a length of 256.
        length |= std::uint32_t{static_cast<std::uint8_t>(~stored[4 + i])} << (8 * i);
    }
    return std::max(static_cast<std::int64_t>(size),
                    static_cast<std::int64_t>(std::min({std::size_t{length}, ZT_TRACE::kMaxContent, LZ4::ContentBound(size)})) +
                        kDecoderSlack);
}

// The records Read copies from an image: its root's first BUFFER record's, found as Find finds it
// (the low 31 bits of the key's hash), from the root's header and records alone; 0 without one.
// Never more than the record's room: a payload stated past it is refused by the parse, as damaged.
std::int64_t RecordsBytes(const std::uint8_t* image, std::size_t size) {
    QD_NODE_HEADER root{};
    if (size < sizeof root) {
        return 0;
    }
    std::memcpy(&root, image, sizeof root);
    // A negative dataBytes counts as no data, and one past the image is cut to the bytes that
    // follow the header.
    const std::size_t data = std::min(size - sizeof root, static_cast<std::size_t>(std::max(root.dataBytes, 0)));
    const std::uint32_t buffer = QD_NameHash("BUFFER") & 0x7FFFFFFFu;
    for (std::size_t at = 0; at + sizeof(QD_NODE_RECORD) <= data;) {
        QD_NODE_RECORD record{};
        std::memcpy(&record, image + sizeof root + at, sizeof record);
        if ((record.tag >> 1) == buffer) {
            const std::size_t room = data - at - sizeof record;
            // Rounds down to whole records, as Read does: a payload of 40 bytes counts as 3
            // records, 36 bytes.
            return std::min<std::size_t>(record.Size(), room) / sizeof(ZT_TRACE_RECORD) * sizeof(ZT_TRACE_RECORD);
        }
        at += static_cast<std::size_t>(record.Footprint());
    }
    return 0;
}

} // namespace

// The bound is kept in records of 12 bytes, from 3 up to kMaxRecordedSteps: 20 bytes would give 1
// and becomes 3.
ZT_TRACE::ZT_TRACE(std::size_t maxBytes)
    : m_maxRecords(static_cast<std::int32_t>(std::clamp<std::size_t>(maxBytes / sizeof(ZT_TRACE_RECORD), 3, kMaxRecordedSteps))) {
    // SetMode and Step do nothing with an empty buffer, so a new recorder is given its first block
    // at once.
    Grow();
}

ZT_TRACE::~ZT_TRACE() = default;

void ZT_TRACE::Grow() {
    std::size_t size = 0;
    if (m_records.empty()) {
        size = static_cast<std::size_t>(std::min(kGrowRecords, m_maxRecords));
    } else if (m_position >= Capacity()) {
        // Normally adds kGrowRecords up to the bound: 18000 grows to 36000, or to 20000 under a
        // bound of 20000. The position plus one wins when the write position already lies at or
        // past the bound, as after a longer loaded recording.
        size = static_cast<std::size_t>(std::max(m_position + 1, std::min(Capacity() + kGrowRecords, m_maxRecords)));
    } else {
        return;
    }
    // Only the record about to be written must fit. The rest of the step is a wish, which the last
    // resize trims to the memory already held, so Grow does not reallocate what Hold has just
    // charged.
    const std::size_t least = m_records.empty() ? size : static_cast<std::size_t>(m_position) + 1;
    if (least > m_records.capacity()) {
        // Never past the bound, neither the records nor the memory behind them: a vector that
        // grows by itself doubles, which would pass the bound by up to half of it.
        m_records.reserve(std::max(size, std::min(2 * m_records.capacity(), static_cast<std::size_t>(m_maxRecords))));
        ChargeRecords();
    }
    m_records.resize(std::min(size, m_records.capacity()));
}

bool ZT_TRACE::Hold(std::int32_t records) {
    const auto need = static_cast<std::size_t>(records);
    const std::size_t held = m_records.capacity();
    if (need <= held) {
        return true;
    }
    // Grows by a block or by doubling, whichever is more, but not past the bound unless the need
    // itself is. With 18000 records held and 18001 needed this gives 36000; the ledger is asked
    // for 54000 records, 648000 bytes, during the move and is then set to the capacity really
    // held.
    const std::size_t capacity =
        std::max(need, std::min(std::max(m_records.size() + kGrowRecords, 2 * held), static_cast<std::size_t>(m_maxRecords)));
    // The old records and the new ones are both held while they move.
    if (!m_recordsCharge.resize(static_cast<std::int64_t>((held + capacity) * sizeof(ZT_TRACE_RECORD)))) {
        return false;
    }
    m_records.reserve(capacity);
    ChargeRecords();
    return true;
}

void ZT_TRACE::ChargeRecords() {
    // Charges capacity and not size, since memory reserved but not yet used is held too. It is
    // forced because the memory already exists by now.
    m_recordsCharge.force(static_cast<std::int64_t>(m_records.capacity() * sizeof(ZT_TRACE_RECORD)));
}

void ZT_TRACE::Put(std::int32_t flags, std::int32_t value, std::int64_t analog) {
    // Put makes room without asking Room, which lets the start, cut and end markers be written
    // when runs are refused. Callers that add runs or stage markers must ask Room first.
    Grow();
    ZT_TRACE_RECORD& record = m_records[static_cast<std::size_t>(m_position)];
    record.flags = static_cast<std::uint16_t>(flags);
    record.reserved = 0;
    // Each half of the analog word keeps its low 16 bits only, so a half outside -32768 to 32767
    // does not play back as it was: 70000 returns as 4464.
    record.analog1 = static_cast<std::int16_t>(static_cast<std::int32_t>(analog));
    record.analog2 = static_cast<std::int16_t>(static_cast<std::int32_t>(analog >> 32));
    record.value = value;
    ++m_position;
    // Any write may add or overwrite a stage marker, so the index of SeekStage is out of date from
    // here on.
    m_stageMarksDue = true;
}

void ZT_TRACE::PushRun(std::int32_t buttons, std::int64_t analog) {
    if (Room(1)) {
        // The run length sits above the marker bit: a run of 5 steps is stored as flags 10.
        // kMaxRun stays below the 15-bit limit of 32767, so the mask loses nothing.
        Put((m_run & 0x7FFF) << 1, buttons, analog);
    }
}

bool ZT_TRACE::Room(std::int32_t n) {
    // A cut lasts until SetMode starts a new recording, so later runs are dropped quietly and the
    // warning is logged once per recording.
    if (m_cut) {
        return false;
    }
    // The two extra records are the cut and end markers. With a bound of 3 the start marker takes
    // record 0, the first run asks for 1 + 1 + 2 = 4 and is refused, the cut marker goes to 1 and
    // the end marker to 2.
    const bool withinBound = m_position + n + 2 <= m_maxRecords;
    if (withinBound && Hold(m_position + n + 2)) {
        return true;
    }
    m_cut = true;
    PutMarkerRecord(ZT_MARKER_CUT, 0);
    // Tells the two causes apart: within the bound, it can only be the ledger that refused.
    if (withinBound) {
        ZT_LogLine(hvn::LogKind::Warning,
                   "The replay being recorded stops here: more than its " +
                       hvn::FormatMemorySize(static_cast<std::int64_t>(m_records.capacity() * sizeof(ZT_TRACE_RECORD))) +
                       " of records would take the game's memory " + hvn::PastTheMemoryLimit() +
                       "; the game plays on");
    } else {
        ZT_LogLine(hvn::LogKind::Warning, "The replay being recorded reached its bound of " +
                                              std::to_string(std::size_t{sizeof(ZT_TRACE_RECORD)} * static_cast<std::size_t>(m_maxRecords)) +
                                              " bytes: it stops here and the game plays on");
    }
    return false;
}

void ZT_TRACE::FlushRun() {
    if (m_run > 0) {
        PushRun(m_runButtons, m_runAnalog);
    }
    // Cleared even when the run was refused, so the next Step in record mode opens a new run and
    // does not extend the old one.
    m_run = 0;
    m_runButtons = 0;
    m_runAnalog = 0;
}

void ZT_TRACE::SetMode(std::int32_t mode) {
    // Asking for the current mode again changes nothing, so a recording or playback under way is
    // not restarted.
    if (m_records.empty() || mode == m_mode) {
        return;
    }
    if (mode == 1) {
        // Step counts down before it looks, so -1 makes the very first step fetch a record.
        m_run = -1;
        m_position = 0;
        m_buttons = 0;
        m_analog = 0;
        m_runAnalog = 0;
    } else if (mode == 2) {
        m_buttons = 0;
        m_runButtons = 0;
        m_run = 0;
        // A new recording overwrites the old one from the front. m_end keeps its old value until
        // End sets it.
        m_position = 0;
        m_analog = 0;
        m_runAnalog = 0;
        m_cut = false;
        PutMarkerRecord(ZT_MARKER_START, 0);
    }
    // Switching to mode 0 here writes neither the pending run nor an end marker; a recording is
    // closed with End.
    m_mode = mode;
}

std::int32_t ZT_TRACE::Step(std::int32_t buttons, std::int64_t analog, std::int64_t& analogOut) {
    if (m_records.empty()) {
        analogOut = analog;
        return buttons;
    }
    if (m_mode == 0) {
        m_buttons = buttons;
        m_analog = analog;
    } else if (m_mode == 1) {
        // A run of 3 is loaded on one step, counts 2 and 1 on the next two, and reaches 0 on the
        // fourth, which fetches the next record: three steps in all.
        --m_run;
        const std::int32_t end = std::min(m_end, Capacity());
        // Markers are passed over within the same step until a run is found. If the records run
        // out without an end marker, the mode stays 1 and the last words are repeated.
        while (m_run <= 0 && m_position >= 0 && m_position < end) {
            const ZT_TRACE_RECORD& record = m_records[static_cast<std::size_t>(m_position++)];
            if ((record.flags & 1) == 0) {
                m_run = record.flags >> 1;
                m_buttons = record.value;
                m_analog = JoinAnalog(record.analog1, record.analog2);
                break;
            }
            if ((record.flags >> 1) == ZT_MARKER_END) {
                // The step that meets the end marker still returns the last run's words; live
                // input returns with the next step.
                m_mode = 0;
                break;
            }
            if ((record.flags >> 1) == ZT_MARKER_CUT) {
                ZT_LogLine(hvn::LogKind::Warning, "The replay ends here: its recording was cut at its bound or the memory "
                                                  "limit, and the rest of the game was not recorded");
            }
        }
    } else if (m_mode == 2) {
        m_buttons = buttons;
        m_analog = analog;
        if (m_run <= 0) {
            m_runButtons = buttons;
            m_runAnalog = analog;
            m_run = 1;
        } else if (buttons == m_runButtons && analog == m_runAnalog) {
            // A full run is written at 32753 steps, about nine minutes at 60 steps a second, and
            // the present step opens the next run with the same words.
            if (m_run > kMaxRun - 1) {
                PushRun(m_runButtons, m_runAnalog);
                m_run = 1;
            } else {
                ++m_run;
            }
        } else {
            // The run is written only once a different input arrives. For inputs A, A, B the third
            // step writes A with length 2, and B stays pending.
            PushRun(m_runButtons, m_runAnalog);
            m_runButtons = buttons;
            m_runAnalog = analog;
            m_run = 1;
        }
    }
    analogOut = m_analog;
    return m_buttons;
}

void ZT_TRACE::PutMarker(std::int32_t stage, std::uint32_t seed) {
    if (m_mode != 2) {
        return;
    }
    // The pending run belongs to the steps before the stage, so it must come before the markers.
    FlushRun();
    // The three go together or not at all: a stage is found by its whole triple.
    if (!Room(3)) {
        return;
    }
    PutMarkerRecord(ZT_MARKER_STAGE, stage);
    // The seed is split over two values: 0x12345678 is stored as 0x5678 and then 0x1234.
    PutMarkerRecord(ZT_MARKER_SEED_LOW, static_cast<std::int32_t>(seed & 0xFFFFu));
    PutMarkerRecord(ZT_MARKER_SEED_HIGH, static_cast<std::int32_t>(seed >> 16));
}

void ZT_TRACE::End() {
    if (m_mode != 2) {
        return;
    }
    // The flush may itself cut the recording; the end marker then takes the last of the two
    // records Room kept back.
    FlushRun();
    PutMarkerRecord(ZT_MARKER_END, 0);
    // One past the end marker, so that playback reads the marker and switches itself off.
    m_end = m_position;
    m_mode = 0;
}

std::uint32_t ZT_TRACE::SeekStage(std::int32_t stage) {
    const std::int32_t end = std::min(m_end, Capacity());
    if (m_stageMarksDue) {
        m_stageMarks.clear();
        // A stage marker too close to the end to have two records after it is left out, which
        // keeps the seed reads below within the recording.
        for (std::int32_t i = 0; i + 2 < end; ++i) {
            const ZT_TRACE_RECORD& record = m_records[static_cast<std::size_t>(i)];
            if ((record.flags & 1) != 0 && (record.flags >> 1) == ZT_MARKER_STAGE) {
                m_stageMarks.emplace_back(record.value, i);
            }
        }
        m_seekLooks += std::max(end - 2, 0);
        // Pairs sort by stage and then by position, so the search from position 0 finds the
        // earliest marker of the stage.
        std::sort(m_stageMarks.begin(), m_stageMarks.end());
        m_stageMarksDue = false;
    }
    const auto found = std::lower_bound(m_stageMarks.begin(), m_stageMarks.end(), std::pair{stage, std::int32_t{0}});
    if (found == m_stageMarks.end() || found->first != stage) {
        // A stored seed can be 0 as well, so the position is what tells a missing stage from a
        // found one.
        m_position = end;
        return 0;
    }
    const auto i = static_cast<std::size_t>(found->second);
    const auto low = static_cast<std::uint32_t>(m_records[i + 1].value) & 0xFFFFu;
    const auto high = static_cast<std::uint32_t>(m_records[i + 2].value);
    // The running count is not touched: after a seek in the middle of a run, Step plays that run
    // out before it reads from here.
    m_position = found->second + 3;
    return low | (high << 16);
}

void ZT_TRACE::Read(const QD_NODE& root) {
    m_stageMarksDue = true;
    // Clearing keeps the memory, which a recording that fits then reuses.
    m_records.clear();
    m_end = 0;
    m_mode = 0;
    m_position = 0;
    m_flags.fill(0);
    const QD_NODE_RECORD* version = root.Find("VERSION");
    // Without the expected version the recorder is left with an empty recording whose end is 0,
    // and Grow gives it room so that it can still be used.
    if (version == nullptr || version->Int() != kVersion) {
        Grow();
        return;
    }
    m_end = QD_ReadInt(root, "MAXPOINTER", 0);
    const QD_NODE_RECORD* buffer = root.Find("BUFFER");
    const std::size_t records = buffer != nullptr ? buffer->Size() / sizeof(ZT_TRACE_RECORD) : 0;
    if (records > 0) {
        if (records > m_records.capacity()) {
            std::vector<ZT_TRACE_RECORD>().swap(m_records); // let go before the larger one is taken
        }
        m_records.resize(records);
        ChargeRecords();
        std::memcpy(m_records.data(), buffer->Payload(), records * sizeof(ZT_TRACE_RECORD));
    } else {
        Grow();
    }
    // The stated end comes from the file and is trusted only within the records present: 500 with
    // 120 records becomes 120, and a negative one becomes 0.
    m_end = std::clamp(m_end, 0, Capacity());
    const QD_NODE_RECORD* flags = root.Find("GLOBALFLAG2");
    if (flags != nullptr && flags->HasPayload()) {
        // A shorter flag payload leaves the remaining flags at the zeros set above; a longer one
        // is cut.
        std::memcpy(m_flags.data(), flags->Payload(), std::min<std::size_t>(flags->Size(), m_flags.size()));
    }
}

void ZT_TRACE::Write(QD_NODE& root) const {
    root.WriteInt("VERSION", kVersion);
    root.WriteInt("MAXPOINTER", m_end);
    if (!m_records.empty()) {
        // The whole buffer is written, not only the part before m_end: 200 records in a first
        // block of 18000 are handed over as 216000 bytes. MAXPOINTER is what marks the used part.
        root.WriteArray("BUFFER", m_records.data(), static_cast<std::int32_t>(m_records.size() * sizeof(ZT_TRACE_RECORD)));
    }
    root.WriteArray("GLOBALFLAG2", m_flags.data(), static_cast<std::int32_t>(m_flags.size()));
}

std::filesystem::path ZT_TRACE::ReplayPath(const QD_PROJECT& project, std::int32_t replay, std::int32_t playerType) {
    return ReplayPathIn(ZT_SaveFolder(project), replay, playerType);
}

std::filesystem::path ZT_TRACE::ReplayPathIn(const std::filesystem::path& folder, std::int32_t replay,
                                             std::int32_t playerType) {
    // An empty folder must stay empty, as joining it with the file name would give a path in the
    // current folder.
    return folder.empty() ? folder : folder / ZT_ReplayFileName({playerType, replay});
}

void ZT_TRACE::ReplayTree(QD_NODE& root, std::int32_t playerType) const {
    root.WriteInt("PLAYER", playerType);
    root.WriteInt("HIGHSCORE", 0);
    root.WriteInt("STAGESKIP", 1);
    Write(root);
}

std::int64_t ZT_TRACE::ParsedTreeBytes(const std::uint8_t* image, std::size_t size) noexcept {
    // The nodes lie one after the other in the order the parse makes them: each header, its
    // records, then its children. Past a damaged header the parse fails, so the walk stops there.
    QD_NODE_HEADER root{};
    if (size < sizeof root) {
        return 0;
    }
    std::memcpy(&root, image, sizeof root);
    const std::size_t end = std::min(size, static_cast<std::size_t>(std::max(root.total, 0)));
    std::int64_t nodes = 0;
    for (std::size_t at = 0; at + sizeof root <= end && nodes < ZT_MAX_SAVE_NODES; ++nodes) {
        QD_NODE_HEADER header{};
        std::memcpy(&header, image + at, sizeof header);
        // Checked before the walk moves on, so the position never passes the end and the
        // subtraction in the loop cannot wrap.
        if (header.dataBytes < 0 || static_cast<std::size_t>(header.dataBytes) > end - at - sizeof header) {
            break;
        }
        at += sizeof header + static_cast<std::size_t>(header.dataBytes);
    }
    // The root's records: every lookup here is in the root, which indexes them once it is large.
    std::int64_t records = 0;
    // A root that states less than its own header holds no records (and must not wrap the bound).
    if (root.dataBytes >= QD_NODE::kIndexRecordBytes && end >= sizeof root) {
        const std::size_t data = std::min(end - sizeof root, static_cast<std::size_t>(root.dataBytes));
        for (std::size_t at = 0; at + sizeof(QD_NODE_RECORD) <= data; ++records) {
            QD_NODE_RECORD record{};
            std::memcpy(&record, image + sizeof root + at, sizeof record);
            at += static_cast<std::size_t>(record.Footprint());
        }
    }
    // Three nodes with a root too small for an index come to 672 bytes; ten indexed records would
    // add 160.
    return nodes * kParsedNodeBytes + records * kIndexEntryBytes;
}

bool ZT_TRACE::HoldLoad(hvn::LedgerCharge& charge, std::int64_t bytes, const std::string& name) {
    // The amount is the new total of the charge and not an addition, so callers pass all that the
    // load holds at that point.
    if (charge.resize(bytes)) {
        return true;
    }
    QD_NameMemoryRefusal(name, bytes, "content, parsed tree and records");
    return false;
}

bool ZT_TRACE::LoadImage(std::optional<QD_BYTES> image, hvn::LedgerCharge& charge, const std::string& name,
                         std::int32_t& playerType, std::int32_t& highScore, bool replay) {
    if (!image || image->empty()) {
        return false;
    }
    // The content, the tree parsed over it and the records copied from it are held together; the
    // records go into the buffer held now where they fit (Read), so only what passes it is new.
    const auto content = static_cast<std::int64_t>(image->size());
    const auto held = static_cast<std::int64_t>(m_records.capacity() * sizeof(ZT_TRACE_RECORD));
    // With 216000 bytes of records held, a file with 100000 bytes of them needs nothing new, and
    // one with 300000 needs 84000.
    const std::int64_t records = std::max<std::int64_t>(RecordsBytes(image->data(), image->size()) - held, 0);
    // Neither a refusal here nor a failed parse below has touched the recording, which stays
    // playable.
    if (!HoldLoad(charge, content + ParsedTreeBytes(image->data(), image->size()) + records, name)) {
        return false;
    }
    const std::unique_ptr<ZT_LOADED_TREE> tree = ZT_ParseTree(std::move(image), name);
    if (tree == nullptr) {
        return false;
    }
    const QD_NODE& root = tree->root;
    // Done before Read, which charges the buffer itself; otherwise the same records would be
    // counted twice.
    charge.force(charge.bytes() - records); // the records' own charge takes this part over
    Read(root);
    playerType = QD_ReadInt(root, "PLAYER", 0);
    highScore = QD_ReadInt(root, "HIGHSCORE", 0);
    m_stageSkip = replay ? QD_ReadInt(root, "STAGESKIP", 0) : 0;
    return true;
}

bool ZT_TRACE::LoadReplay(const hvn::FileSystem::FolderHandle* folder, const std::filesystem::path& path,
                          const char* logName, std::int32_t& playerType, std::int32_t& highScore) {
    std::string error;
    std::optional<QD_BYTES> image =
        folder != nullptr ? ReadCompressedFileIn(*folder, path.filename().string(), path.string(), kMaxContent, &error)
                          : ReadCompressedFile(path, kMaxContent, &error);
    // Only a stated error is logged here. A read that gives no image and no error ends as a quiet
    // false in LoadImage.
    if (!error.empty()) {
        ZT_LogLine(hvn::LogKind::Error, std::string(logName) + " " + path.string() + ": " + error);
        return false;
    }
    hvn::LedgerCharge charge;
    return LoadImage(std::move(image), charge, path.string(), playerType, highScore, true);
}

bool ZT_TRACE::DebugLoad(const QD_PROJECT& project, std::int32_t replay, std::int32_t& playerType,
                         std::int32_t& highScore) {
    if (replay < 0) {
        return false;
    }
    // playerType goes both ways: it picks the file name here and is replaced by the file's PLAYER
    // value after a load.
    const std::filesystem::path path = ReplayPath(project, replay, playerType);
    if (path.empty()) {
        ZT_LogLine(hvn::LogKind::App, "ZT_TRACE::DebugLoad not read: the game's save folder is refused");
        return false;
    }
    ZT_LogLine(hvn::LogKind::App, "ZT_TRACE::DebugLoad " + path.string());
    return LoadReplay(nullptr, path, "ZT_TRACE::DebugLoad", playerType, highScore);
}

bool ZT_TRACE::DebugLoadIn(const hvn::FileSystem::FolderHandle* folder, const std::filesystem::path& path,
                           std::int32_t& playerType, std::int32_t& highScore) {
    if (path.empty()) {
        ZT_LogLine(hvn::LogKind::App, "ZT_TRACE::DebugLoad not read: the game's save folder is refused");
        return false;
    }
    ZT_LogLine(hvn::LogKind::App, "ZT_TRACE::DebugLoad " + path.string());
    // Null has to stop here, because LoadReplay takes a null folder as leave to open the path
    // directly.
    if (folder == nullptr) {
        ZT_LogLine(hvn::LogKind::Error, "ZT_TRACE::DebugLoad " + path.string() + ": the save folder cannot be opened");
        return false;
    }
    return LoadReplay(folder, path, "ZT_TRACE::DebugLoad", playerType, highScore);
}

bool ZT_TRACE::DebugLoadEx(const std::filesystem::path& path, std::int32_t& playerType, std::int32_t& highScore,
                           const hvn::FileSystem::FolderHandle* folder) {
    ZT_LogLine(hvn::LogKind::App, "ZT_TRACE::DebugLoadEx " + path.string());
    return LoadReplay(folder, path, "ZT_TRACE::DebugLoadEx", playerType, highScore);
}

bool ZT_TRACE::DemoLoad(std::int32_t demo, std::int32_t& playerType, std::int32_t& highScore) {
    if (demo < 0) {
        return false;
    }
    char name[32];
    std::snprintf(name, sizeof name, "demo%02d.bin", demo);
    // Taken before the load, so a file or archive set that changes meanwhile differs from the
    // failure noted and is tried again.
    const DEMO_SOURCE source = SourceOf(name);
    // Numbers from 100 up have no slot, so their failures are not remembered and they are looked
    // for at each call.
    std::optional<DEMO_SOURCE>* failed =
        static_cast<std::size_t>(demo) < m_failedDemos.size() ? &m_failedDemos[static_cast<std::size_t>(demo)] : nullptr;
    if (failed != nullptr && *failed == source) {
        return false; // nothing has changed since it failed
    }
    // The title looks through the demo numbers in one go: names in a row that are not there are
    // said in one line.
    if (source.mounted ? QD_ARCHIVE::GetFileSize(name) == 0 : source.size < 0) {
        if (failed != nullptr) {
            *failed = source;
        }
        m_missingDemos.last = name;
        if (m_missingDemos.count++ == 0) {
            m_missingDemos.first = name;
        }
        if (static_cast<std::size_t>(demo) + 1 >= m_failedDemos.size()) {
            SayMissingDemos(); // the last number: the look-up goes round to the first
        }
        return false;
    }
    // Logged before this demo's own line, so the log keeps the order of the look-ups.
    SayMissingDemos();
    ZT_LogLine(hvn::LogKind::App, std::string("ZT_TRACE::DemoLoad ") + name);
    const bool loaded = LoadDemo(name, source.mounted, source.size, playerType, highScore);
    if (failed != nullptr) {
        *failed = loaded ? std::nullopt : std::optional<DEMO_SOURCE>(source);
    }
    return loaded;
}

void ZT_TRACE::SayMissingDemos() {
    if (m_missingDemos.count == 0) {
        return;
    }
    ZT_LogLine(hvn::LogKind::App,
               m_missingDemos.count == 1
                   ? "ZT_TRACE::DemoLoad " + m_missingDemos.first + ": not found"
                   : "ZT_TRACE::DemoLoad " + m_missingDemos.first + " to " + m_missingDemos.last + ": " +
                         std::to_string(m_missingDemos.count) + " demos not found");
    m_missingDemos = {};
}

ZT_TRACE::DEMO_SOURCE ZT_TRACE::SourceOf(const char* name) {
    DEMO_SOURCE source;
    {
        // One lock covers both the test and the version, so the two describe the same set of
        // archives. The loose file's fields keep their defaults then and do not affect the
        // comparison.
        std::lock_guard<std::mutex> lock(QD_LOADER::Lock());
        if (!QD_LOADER::Archives().empty()) {
            source.mounted = true;
            source.archives = QD_LOADER::ArchivesVersion();
            return source;
        }
    }
    struct stat status {};
    if (::stat(name, &status) == 0) {
        source.device = status.st_dev;
        source.inode = status.st_ino;
        source.size = status.st_size;
        // Seconds and nanoseconds are joined into one number: 5 s and 20 ns give 5000000020.
        source.modified = std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
    }
    return source;
}

bool ZT_TRACE::LoadDemo(const char* name, bool mounted, std::int64_t looseSize, std::int32_t& playerType,
                        std::int32_t& highScore) {
    const auto damaged = [name](const std::string& why) {
        ZT_LogLine(hvn::LogKind::Warning, std::string("damaged file ") + name + ": " + why);
        return false;
    };
    std::optional<QD_BYTES> image;
    hvn::LedgerCharge charge;
    if (mounted) {
        // Sized before it is read: the entry's bytes are allocated whole. A negative size is an
        // entry of 2 GiB or more.
        const std::int32_t size = QD_ARCHIVE::GetFileSize(name);
        if (size == 0) {
            return false;
        }
        // The sign is tested first, as a negative size would turn into a huge value in the cast.
        if (size < 0 || static_cast<std::size_t>(size) > LZ4::StoredBound(kMaxContent)) {
            return damaged("larger than any demo");
        }
        if (!HoldLoad(charge, size, name)) {
            return false;
        }
        QD_BUFFER slot;
        if (QD_ARCHIVE::Request(name, &slot, true) < 0 || slot == nullptr) {
            return false;
        }
        // The entry and the content it states, held while one is decoded into the other.
        if (!HoldLoad(charge, std::int64_t{size} + DecodedBytes(slot.get(), static_cast<std::size_t>(size)), name)) {
            return false;
        }
        image = DecodeCompressedBuffer(slot.get(), static_cast<std::size_t>(size), kMaxContent);
        // The stored bytes are let go before the parse, since LoadImage sets the charge to the
        // content, tree and records without them.
        slot.reset();
        if (!image) {
            return damaged("not a compressed container");
        }
    } else {
        // Sized before it is read, as an archive's entry is: a file past the room is not read. One
        // larger than any demo is not read at all.
        if (looseSize > 0 && static_cast<std::uint64_t>(looseSize) <= LZ4::StoredBound(kMaxContent) &&
            !HoldLoad(charge, looseSize, name)) {
            return false;
        }
        std::string error;
        image = ReadCompressedFile(name, kMaxContent, &error);
        if (!error.empty()) {
            ZT_LogLine(hvn::LogKind::Warning, error);
            return false;
        }
    }
    return LoadImage(std::move(image), charge, name, playerType, highScore, false);
}
