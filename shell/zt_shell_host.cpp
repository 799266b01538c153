/*
 * Answers the game runtime's requests by passing them to the trace, the score store, the device
 * record, Steam and the pads. UpdateInput picks one source of input words and copies it into the
 * words the runtime reads. A null device is a supported state: target, drawing and capture calls
 * then return without effect, and the runtime's music falls back to a silent stream. Failed
 * replay, score and settings saves set one shared flag, which TakeSaveFailure reads and clears.
 * Numbered replays get their paths from the score store's save folder.
 */
#include "shell/zt_shell_host.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "framework/core/api/system.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/api/xinput.hpp"
#include "shell/zt_bgm_player.hpp"
#include "shell/zt_replay_folder.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_game_screen.hpp"
#include "shell/zt_steam.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_se_voice.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_system_input.hpp"
#include "shell/zt_trace.hpp"

// TraceGetReserved and TraceSetReserved copy sizeof(Reserved) bytes between the two layouts. With
// unequal sizes a copy would overrun one side or leave part of it stale, so a mismatch stops the
// build.
static_assert(sizeof(ZT_HOST::Reserved) == sizeof(ZT_GLOBAL_FLAGS));

ZT_SHELL_HOST::ZT_SHELL_HOST(QD_PROJECT& project, ZT_TRACE& trace, ZT_SCORE& score, ZT_SHELL_DEVICE* device,
                             ZT_RENDER_SINK* sink)
    : m_project(project), m_trace(trace), m_score(score), m_device(device), m_sink(sink) {}

// Advances exactly one source per call: the device's own input, or m_input stepped from the held
// word when there is no device or input is injected.
void ZT_SHELL_HOST::UpdateInput() {
    const ZT_INPUT_WORDS* words = &m_input;
    if (m_device != nullptr && !m_injected) {
        m_device->UpdateInput();
        words = &m_device->Input;
    } else {
        // m_nextHeld is not cleared here, so a word given once through SetHeld counts as held on
        // every later tick until another replaces it.
        m_input.Step(m_nextHeld, m_project.FPS);
    }
    // Copied rather than pointed to, so the reference that Words() returns stays good whichever
    // source supplied the tick.
    m_words = {words->Held, words->Pressed, words->Released, words->Repeat};
}

std::int32_t ZT_SHELL_HOST::TraceMode() const { return m_trace.Mode(); }
void ZT_SHELL_HOST::TraceSetMode(std::int32_t mode) { m_trace.SetMode(mode); }

std::uint32_t ZT_SHELL_HOST::TraceStep(std::uint32_t word) {
    // The runtime exchanges only the one word, so the analog value stays in this call. The casts
    // keep the bit pattern, and bit 31 survives the trip through the signed type.
    std::int64_t analog = 0;
    return static_cast<std::uint32_t>(m_trace.Step(static_cast<std::int32_t>(word), 0, analog));
}

void ZT_SHELL_HOST::TracePutMarker(std::int32_t stage, std::uint32_t seed) { m_trace.PutMarker(stage, seed); }
void ZT_SHELL_HOST::TraceEnd() { m_trace.End(); }

std::uint32_t ZT_SHELL_HOST::TraceSeekStage(std::int32_t stage) { return m_trace.SeekStage(stage); }

void ZT_SHELL_HOST::TraceGetReserved(Reserved& out) const {
    std::memcpy(out.data(), m_trace.Flags().data(), sizeof out);
}

void ZT_SHELL_HOST::TraceSetReserved(const Reserved& in) {
    std::memcpy(m_trace.Flags().data(), in.data(), sizeof in);
}

bool ZT_SHELL_HOST::TraceDemoLoad(std::int32_t demo, std::int32_t& playerType) {
    // The runtime's call has no place for a high score; the loader's is dropped here and in the
    // two replay loads below.
    std::int32_t highScore = 0;
    return m_trace.DemoLoad(demo, playerType, highScore);
}

// playerType is a copy here: it helps to name the file, and a change made while loading would not
// reach the caller, unlike in TraceReplayFileLoad.
bool ZT_SHELL_HOST::TraceReplayLoad(std::int32_t replay, std::int32_t playerType) {
    if (replay < 0) {
        return false;
    }
    std::int32_t highScore = 0;
    const std::filesystem::path folder = m_score.SaveFolder();
    const std::filesystem::path path = ZT_TRACE::ReplayPathIn(folder, replay, playerType);
    // Kept in a local because the loader gets only the raw pointer; the shared handle has to live
    // until the load returns. An empty path asks for no folder at all.
    const hvn::FileSystem::SharedFolder held = path.empty() ? nullptr : m_score.Folder().Folder(folder, false);
    return m_trace.DebugLoadIn(held.get(), path, playerType, highScore);
}

bool ZT_SHELL_HOST::TraceReplayFileLoad(std::int32_t& playerType) {
    if (m_project.userFile.empty()) {
        return false;
    }
    std::int32_t highScore = 0;
    const std::filesystem::path file(m_project.userFile);
    // The user's file can lie anywhere. Only when its parent is the replay home of the save folder
    // does the load go through the held folder; otherwise it gets a null one.
    const hvn::FileSystem::SharedFolder held = HeldSaveFolderAt(file.parent_path());
    return m_trace.DebugLoadEx(file, playerType, highScore, held.get());
}

std::filesystem::path ZT_SHELL_HOST::SaveFolder() const { return m_score.SaveFolder(); }

hvn::FileSystem::SharedFolder ZT_SHELL_HOST::HeldSaveFolderAt(const std::filesystem::path& folder) {
    const std::filesystem::path saves = m_score.SaveFolder();
    // A comparison of path text, without touching the disk. Only the argument is normalised, so
    // "a/./b" matches a home of "a/b", but "a/b/" does not, since normalising keeps the trailing
    // separator.
    if (saves.empty() || folder.lexically_normal() != ZT_ReplayHomeOf(saves)) {
        return nullptr;
    }
    return m_score.Folder().Folder(saves, false);
}

// Builds the replay tree, writes it through the save folder, and then settles the ranking row: a
// written file leaves the row as it is, while the other two results fall through to ForgetReplay.
void ZT_SHELL_HOST::TraceReplaySave(std::int32_t replay, std::int32_t playerType) {
    if (replay < 0) {
        return;
    }
    const std::filesystem::path folder = m_score.SaveFolder();
    const std::filesystem::path path = ZT_TRACE::ReplayPathIn(folder, replay, playerType);
    QD_NODE root;
    m_trace.ReplayTree(root, playerType);
    // The row must not offer a file that was not written, an older one of that name, or another save's.
    switch (m_score.Folder().WriteReplay(folder, ZT_SerializeTree(root), path, {playerType, replay},
                                         m_score.FileKept(), "ZT_TRACE::DebugSave")) {
    case ZT_SAVE_FOLDER::REPLAY_WRITE::Written: m_score.TakeFreshReplay({playerType, replay}); return;
    // A refusal counts as a failed save only if a fresh replay was waiting under this key.
    // TakeFreshReplay stands left of the || on purpose: with the flag first, an earlier failure
    // would skip the call and leave the fresh replay registered.
    case ZT_SAVE_FOLDER::REPLAY_WRITE::Refused:
        // A fresh run's replay kept from its name (a save put back meanwhile lists it) is lost.
        m_saveFailed = m_score.TakeFreshReplay({playerType, replay}) || m_saveFailed;
        break;
    case ZT_SAVE_FOLDER::REPLAY_WRITE::Failed:
        // The result is not needed, as the save has failed either way, but the fresh replay must
        // still be taken.
        m_score.TakeFreshReplay({playerType, replay});
        m_saveFailed = true;
        break;
    }
    m_score.ForgetReplay(replay, playerType);
}

void ZT_SHELL_HOST::ScoreClear() { m_score.ClearRankings(); }
void ZT_SHELL_HOST::ScoreLoad() { m_score.DebugLoad(); }
void ZT_SHELL_HOST::ScoreSave() {
    // The flag is only ever raised here, so a later successful save does not hide an earlier
    // failure that nobody has collected yet.
    if (!m_score.DebugSave(STEAM::Leaderboard())) {
        m_saveFailed = true;
    }
}

void ZT_SHELL_HOST::SaveSettings() {
    if (!m_score.SaveChanges()) {
        m_saveFailed = true;
    }
}

// Several failures between two calls are reported as one true; the next call gives false unless
// another save has failed since.
bool ZT_SHELL_HOST::TakeSaveFailure() noexcept { return std::exchange(m_saveFailed, false); }

void ZT_SHELL_HOST::AddTimeline(const std::string& title, const char* icon) { STEAM::AddTimeline(title, icon); }

// Turns the run into a ranking entry and inserts it. The return value tells whether it ranked, and
// run.replay is updated in either case.
bool ZT_SHELL_HOST::ScoreInsert(std::int32_t type, ZT_RUN_RESULT& run, std::int32_t& position) {
    ZT_SCORE_ENTRY entry;
    entry.SCORE = run.score;
    entry.STAGE = run.stage;
    entry.TYPE = run.playerType;
    entry.REPLAYA = run.replayABC[0];
    entry.REPLAYB = run.replayABC[1];
    entry.REPLAYC = run.replayABC[2];
    entry.REPLAY = run.replay;
    // A name still to be typed starts as "A" followed by 11 spaces, 12 characters in all, with
    // zeros from index 12 to the end so that it reads as a C string. Without name entry the entry
    // keeps its default name.
    if (run.nameEntry) {
        entry.NAME.fill(' ');
        entry.NAME[0] = 'A';
        entry.NAME[12] = '\0';
        std::fill(entry.NAME.begin() + 12, entry.NAME.end(), '\0');
    }
    const bool ranked = m_score.Insert(type, entry, position);
    // Read back after Insert, so the run carries the replay number the entry ended up with, which
    // TraceReplaySave can then be asked to write.
    run.replay = entry.REPLAY;
    if (m_score.TakeUnnamedReplay()) {
        m_saveFailed = true; // a replay that cannot be saved is a save that failed
    }
    return ranked;
}

bool ZT_SHELL_HOST::ScoreReplayOf(std::int32_t type, std::int32_t row, ZT_RANKED_REPLAY& out) const {
    // Both indexes are checked before the store is touched; on false, out is left unchanged.
    // ScoreRow and ScoreName keep the same bounds.
    if (type < 0 || type >= ZT_RANKING_TYPES || row < 0 || row >= ZT_RANKING_SIZE) {
        return false;
    }
    const ZT_SCORE_ENTRY& entry = m_score.Ranking(type)[static_cast<std::size_t>(row)];
    out.replay = entry.REPLAY;
    out.playerType = entry.TYPE;
    out.replayABC = {entry.REPLAYA, entry.REPLAYB, entry.REPLAYC};
    return true;
}

bool ZT_SHELL_HOST::ScoreRow(std::int32_t type, std::int32_t row, ZT_RANK_ROW& out) const {
    if (type < 0 || type >= ZT_RANKING_TYPES || row < 0 || row >= ZT_RANKING_SIZE) {
        return false;
    }
    const ZT_SCORE_ENTRY& entry = m_score.Ranking(type)[static_cast<std::size_t>(row)];
    out.score = entry.SCORE;
    out.stage = entry.STAGE;
    out.type = entry.TYPE;
    out.replayABC = {entry.REPLAYA, entry.REPLAYB, entry.REPLAYC};
    out.replay = entry.REPLAY;
    out.name = entry.NAME;
    return true;
}

// Gives the characters of the stored row itself, not a copy: what the caller writes there changes
// the ranking in place, and it must stay within NAME and keep its end zero.
char* ZT_SHELL_HOST::ScoreName(std::int32_t type, std::int32_t row) {
    if (type < 0 || type >= ZT_RANKING_TYPES || row < 0 || row >= ZT_RANKING_SIZE) {
        return nullptr;
    }
    return m_score.Ranking(type)[static_cast<std::size_t>(row)].NAME.data();
}

namespace {

// The music of a host without sound: silent, but it opens and refuses a file as the streaming
// player would, and holds the charge of its headers while it is open as the player's decoder does,
// so the game goes the same way on a machine without audio, in the runner and in a replay.
class ZT_SILENT_FILE_MUSIC_STREAM final : public ZT_SILENT_MUSIC_STREAM {
public:
    explicit ZT_SILENT_FILE_MUSIC_STREAM(ZT_BGM_VERDICTS& verdicts) : m_verdicts(verdicts) {}
    bool Open(const std::string& name) override {
        // Closing first drops the charge of the previous file, so a refused name leaves the stream
        // closed and holding nothing.
        Close();
        std::uint64_t headers = 0;
        // The check runs first and fills in the header size; the base stream is opened only for a
        // file that passed.
        if (!ZT_BgmPlayable(name.c_str(), &m_verdicts, &headers) || !ZT_SILENT_MUSIC_STREAM::Open(name)) {
            return false;
        }
        m_headers.force(static_cast<hvn::int64>(headers));
        return true;
    }
    void Close() override {
        ZT_SILENT_MUSIC_STREAM::Close();
        m_headers.reset();
    }

private:
    ZT_BGM_VERDICTS& m_verdicts; // the host's
    hvn::LedgerCharge m_headers;
};

// The runtime's music stream on the shell's streaming player. A file the device will not take
// (it plays on another machine) is played silent, as without a device.
class ZT_PLAYER_MUSIC_STREAM final : public ZT_MUSIC_STREAM {
public:
    // Keeps a reference to the host's flag, so the stream must not outlive the host.
    ZT_PLAYER_MUSIC_STREAM(std::unique_ptr<ZT_BGM_PLAYER> player, bool& refusalLogged)
        : m_player(std::move(player)), m_refusalLogged(refusalLogged) {}

    // Has three outcomes: the player opens the file; the file itself is no good and Open fails; or
    // only the device refused it, and Open succeeds in silence.
    bool Open(const std::string& name) override {
        m_headers.reset();
        if (m_player->Open(name.c_str())) return true;
        if (!m_player->DeviceRefused()) return false;
        // Played silent, its headers held as where it plays.
        m_headers.force(static_cast<hvn::int64>(m_player->HeaderBytes()));
        // exchange returns the old value: false at the first refusal, which logs, and true from
        // then on, which does not.
        if (!std::exchange(m_refusalLogged, true)) {
            ZT_LogLine(hvn::LogKind::Warning,
                       "The sound device does not take the music \"" + name + "\": it plays silent");
        }
        return true; // the closed player does nothing, as a silent stream
    }
    void Play(bool loop) override { m_player->Play(loop); }
    void SetVolume(std::int32_t volume) override { m_player->SetVolume(volume); }
    void Pause() override { m_player->Pause(true); }
    void Resume() override { m_player->Pause(false); }
    bool Finished() const override { return m_player->IsStopped(); }
    void Close() override {
        m_player->Close();
        m_headers.reset();
    }

private:
    std::unique_ptr<ZT_BGM_PLAYER> m_player;
    hvn::LedgerCharge m_headers; // while it plays silent on a device that refused it
    bool& m_refusalLogged; // the host's: said once however many musics open
};

} // namespace

std::unique_ptr<ZT_MUSIC_STREAM> ZT_SHELL_HOST::CreateMusicStream() {
    // A device set through SetMusicDevice goes before the record's own sound, which is asked only
    // when none was set.
    hvn::sys::dsound::IDirectSound8* sound = m_musicDevice;
    if (sound == nullptr && m_device != nullptr && m_device->Sound != nullptr) {
        sound = m_device->Sound->DirectSound();
    }
    // The record is needed even with a sound set by hand, because the player takes its settings
    // from it; without a record the silent stream is used.
    if (m_device != nullptr && sound != nullptr) {
        return std::make_unique<ZT_PLAYER_MUSIC_STREAM>(
            std::make_unique<ZT_BGM_PLAYER>(sound, m_device->Settings, m_project.OGGBUFFER, &m_musicVerdicts),
            m_musicRefusalLogged);
    }
    return std::make_unique<ZT_SILENT_FILE_MUSIC_STREAM>(m_musicVerdicts);
}

std::unique_ptr<ZT_BGM_STREAM> ZT_SHELL_HOST::CreateBgmStream() {
    if (m_device == nullptr) {
        return nullptr;
    }
    // Unlike CreateMusicStream, this ignores SetMusicDevice and still makes a player when sound is
    // null.
    hvn::sys::dsound::IDirectSound8* sound = m_device->Sound ? m_device->Sound->DirectSound() : nullptr;
    return std::make_unique<ZT_BGM_PLAYER>(sound, m_device->Settings, m_project.OGGBUFFER, &m_musicVerdicts);
}

void ZT_SHELL_HOST::CreatePlayTargets(std::int32_t width, std::int32_t height) {
    if (m_device == nullptr) {
        return;
    }
    // Both old targets are let go before either new one is made. Assignment alone would create
    // each new target while its predecessor was still held.
    m_device->PlayTarget.reset();
    m_device->PlayTarget2.reset();
    m_device->PlayTarget = m_device->CreateGameTarget(width, height);
    m_device->PlayTarget2 = m_device->CreateGameTarget(width, height, ZT_SHELL_DEVICE::SLOT::Play2);
}

void ZT_SHELL_HOST::DeletePlayTargets() {
    if (m_device != nullptr) {
        m_device->PlayTarget.reset();
        m_device->PlayTarget2.reset();
    }
}

void ZT_SHELL_HOST::DrawPlayArea(ZT_GAME& game) {
    if (m_device == nullptr || m_sink == nullptr) {
        return;
    }
    ZT_DrawIntoPlayTarget(*m_device, *m_sink, [&] { game.DrawPlayArea(*m_device); });
}

void ZT_SHELL_HOST::DrawScreenLayer(ZT_GAME& game) {
    if (m_device == nullptr || m_sink == nullptr || !m_device->ScreenTarget) {
        return;
    }
    // Cleared to opaque black before the scoped target is set; that object has to stay in scope
    // until the game has drawn.
    m_sink->ClearRenderTexture(*m_device->ScreenTarget, {0.0f, 0.0f, 0.0f, 1.0f});
    const ZT_SCOPED_TARGET target(*m_sink, m_device->ScreenTarget);
    // Texture and blend mode are set anew so that the layer does not inherit what earlier drawing
    // left on the device.
    m_device->texture = nullptr;
    m_device->UseScreenTexture(0);
    m_device->SetBlendMode(ZT_BLEND_OPAQUE);
    game.DrawScreenLayer(*m_device);
}

void ZT_SHELL_HOST::RequestQuit() {
    if (m_device != nullptr) {
        m_device->Quit = 1;
    }
}

bool ZT_SHELL_HOST::EndRequested() { return hvn::System::EndRequested(); }

// Taken by the frame pass at the end of the frame; a later request in the same frame wins.
void ZT_SHELL_HOST::RequestCapture(std::int32_t id, const std::array<std::int32_t, 8>& params) {
    if (m_device == nullptr) {
        return;
    }
    // Each parameter packs two signed 16-bit values. The shift is done unsigned, so the sign bit
    // is not smeared: 0x0005FFFF gives high 5 and low -1.
    const auto high = [](std::int32_t word) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(word) >> 16); };
    const auto low = [](std::int32_t word) { return static_cast<std::int16_t>(word & 0xFFFF); };
    m_device->CaptureRequest = 1;
    m_device->Capture.id = id;
    m_device->Capture.sepia = high(params[0]);
    m_device->Capture.gray = low(params[1]);
    m_device->Capture.negate = high(params[1]);
    m_device->Capture.blur = low(params[2]);
}

// An injected tick is returned unchanged on every call, which makes seeds taken from it
// repeatable.
std::uint32_t ZT_SHELL_HOST::TickCount() {
    if (m_tick) {
        return *m_tick;
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps after 2^32 ms, about 49.7 days, and counts from an arbitrary start, so only
    // differences mean anything. Unsigned subtraction survives the wrap: from 4294967290 to 10 is
    // 16 ms.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

ZT_SE_DECODE ZT_SHELL_HOST::DecodeSe(const std::uint8_t* bytes, std::size_t size, std::size_t maxBytes,
                                     std::size_t workBytes) {
    return ZT_DecodeSe(bytes, size, maxBytes, workBytes);
}

ZT_SE_STATED ZT_SHELL_HOST::StatedSe(const std::uint8_t* bytes, std::size_t size) { return ZT_StatedSe(bytes, size); }

// Read from the settings at each call, so a changed option shows at the next one.
std::int32_t ZT_SHELL_HOST::SeVolume() const { return m_score.Settings().VolSe; }


bool ZT_SHELL_HOST::PadConnected(std::int32_t pad) const {
    // A pad without a record counts as not connected, and the vibration calls below ignore it.
    const hvn::XInputController* record = ZT_XInputRecord(pad);
    return record != nullptr && record->isConnected();
}

void ZT_SHELL_HOST::PadVibrate(std::int32_t pad, double left, double right) {
    if (const hvn::XInputController* record = ZT_XInputRecord(pad)) {
        record->setVibration(left, right);
    }
}

void ZT_SHELL_HOST::PadStopVibration(std::int32_t pad) {
    if (const hvn::XInputController* record = ZT_XInputRecord(pad)) {
        record->stopVibration();
    }
}

void ZT_SHELL_HOST::PadPauseVibration(std::int32_t pad) {
    if (const hvn::XInputController* record = ZT_XInputRecord(pad)) {
        record->pauseVibration();
    }
}

void ZT_SHELL_HOST::PadResumeVibration(std::int32_t pad) {
    if (const hvn::XInputController* record = ZT_XInputRecord(pad)) {
        record->resumeVibration();
    }
}
