#pragma once
// ZT_SHELL_HOST: the game runtime's host over the shell's replay recorder and score store. Input
// comes from the device record when one is given, else from the held word set before each tick
// (the headless runner); with a device the play targets are its own; the tick count comes from a clock, or is fixed when injected.
// Application thread only.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "QD/runtime/zt_host.hpp"
#include "framework/core/io/folder_handle.hpp"
#include "shell/zt_bgm_stream.hpp"
#include "shell/zt_bgm_verdicts.hpp"
#include "shell/zt_input_words.hpp"

class QD_PROJECT;
class ZT_RENDER_SINK;
class ZT_SCORE;
class ZT_SHELL_DEVICE;
class ZT_TRACE;
namespace hvn::sys::dsound {
class IDirectSound8;
}

class ZT_SHELL_HOST : public ZT_HOST {
public:
    // With a device, its sink draws the play target; both must outlive the host.
    ZT_SHELL_HOST(QD_PROJECT& project, ZT_TRACE& trace, ZT_SCORE& score, ZT_SHELL_DEVICE* device = nullptr,
                  ZT_RENDER_SINK* sink = nullptr);

    // Without a device: the held word the next UpdateInput reads.
    void SetHeld(std::uint32_t held) noexcept { m_nextHeld = held; }
    // A fixed tick count for the random seeds; none reads the steady clock.
    void SetTickCount(std::optional<std::uint32_t> tick) noexcept { m_tick = tick; }

    ZT_HOST_WORDS& Words() override { return m_words; }
    void UpdateInput() override;

    std::int32_t TraceMode() const override;
    void TraceSetMode(std::int32_t mode) override;
    std::uint32_t TraceStep(std::uint32_t word) override;
    void TracePutMarker(std::int32_t stage, std::uint32_t seed) override;
    void TraceEnd() override;
    std::uint32_t TraceSeekStage(std::int32_t stage) override;
    void TraceGetReserved(Reserved& out) const override;
    void TraceSetReserved(const Reserved& in) override;
    bool TraceDemoLoad(std::int32_t demo, std::int32_t& playerType) override;
    bool TraceReplayLoad(std::int32_t replay, std::int32_t playerType) override;
    bool TraceReplayFileLoad(std::int32_t& playerType) override;
    void TraceReplaySave(std::int32_t replay, std::int32_t playerType) override;

    void ScoreClear() override;
    void ScoreLoad() override;
    void ScoreSave() override;
    // The options window closed: what it changed goes into score.bin at once, so that an end
    // without the shutdown (a kill, a lost display) keeps it (ZT_SCORE::SaveChanges).
    void SaveSettings();
    // The save folder held for the run when folder (a full path, as ZT_ReplayHomeOf gives it) is
    // the save folder; else null. What the Replay page lists and plays there goes through it.
    hvn::FileSystem::SharedFolder HeldSaveFolderAt(const std::filesystem::path& folder);
    // The save folder as the score store names it for the run (ZT_SCORE::SaveFolder).
    std::filesystem::path SaveFolder() const;
    // True when a save (score.bin, settings or a replay) failed since the last call.
    bool TakeSaveFailure() noexcept;
    void AddTimeline(const std::string& title, const char* icon) override;
    bool ScoreInsert(std::int32_t type, ZT_RUN_RESULT& run, std::int32_t& position) override;
    bool ScoreReplayOf(std::int32_t type, std::int32_t row, ZT_RANKED_REPLAY& out) const override;
    bool ScoreRow(std::int32_t type, std::int32_t row, ZT_RANK_ROW& out) const override;
    char* ScoreName(std::int32_t type, std::int32_t row) override;

    // The runtime's music on a streaming player of the device's sound; without a sound device
    // (or a device record) a silent stream that opens the files the player would, and only them.
    std::unique_ptr<ZT_MUSIC_STREAM> CreateMusicStream() override;
    // With a device record, the sound the runtime's music plays on in place of the record's
    // (tests give one that refuses); must outlive the streams. Null: the record's again.
    void SetMusicDevice(hvn::sys::dsound::IDirectSound8* sound) noexcept { m_musicDevice = sound; }
    // A streaming player on the device's sound (one that never opens while sound is off); null
    // without a device.
    std::unique_ptr<ZT_BGM_STREAM> CreateBgmStream();
    // Sound effects through the framework's audio (none in a run without the engine); the volume
    // is the user's option.
    ZT_SE_DECODE DecodeSe(const std::uint8_t* bytes, std::size_t size, std::size_t maxBytes, std::size_t workBytes) override;
    ZT_SE_STATED StatedSe(const std::uint8_t* bytes, std::size_t size) override;
    std::int32_t SeVolume() const override;

    void CreatePlayTargets(std::int32_t width, std::int32_t height) override;
    void DeletePlayTargets() override;
    void DrawPlayArea(ZT_GAME& game) override;
    // Clears the layer target and draws the game's full-screen layer into it; nothing without
    // a layer target.
    void DrawScreenLayer(ZT_GAME& game);
    // With a device: take the input from the held word set before each tick (SetHeld) instead of
    // the device's pads and keys.
    void UseInjectedInput(bool on) noexcept { m_injected = on; }

    // The settings words of the score store (the device's, or the runner's own: the words score.bin
    // saves) and the device's v-sync switch.
    std::int32_t* SettingWord(ZT_SETTING item, std::int32_t n) override;
    void SetVSync(bool on) override;
    // The shell's screen mode (nothing before the shell has its window and device).
    void ApplyScreenSize(std::int32_t width, std::int32_t height, bool centre) override;
    void ApplyScreenMode() override;
    // The toolkit's language (without one, the settings' language as the player's start sets it);
    // a change reloads the texts.
    std::int32_t LanguageIndex() const override;
    void SetLanguage(std::int32_t index) override;
    bool UserLanguageJapanese() const override;
    // The play form's measured rate; 0 without a play form.
    std::int32_t FrameRate100() const override;

    // The pads of the engine's XInput records; none without the engine.
    bool PadConnected(std::int32_t pad) const override;
    void PadVibrate(std::int32_t pad, double left, double right) override;
    void PadStopVibration(std::int32_t pad) override;
    void PadPauseVibration(std::int32_t pad) override;
    void PadResumeVibration(std::int32_t pad) override;

    // Steam through the wrapper; mode -1 and no-ops without one.
    std::int32_t SteamMode() const override;
    bool SteamAchievement(std::int32_t index, ZT_ACHIEVEMENT& out) const override;
    void SteamUnlock(std::int32_t index) override;
    void SteamSetStat(std::int32_t index, std::int32_t value) override;
    void SteamUploadScore(std::int32_t board, std::int32_t score) override;

    void RequestQuit() override;
    // The process's end signal, once pumped; never without an engine's system subsystem.
    bool EndRequested() override;
    // A script's screen capture, handed to the device record's capture request.
    void RequestCapture(std::int32_t id, const std::array<std::int32_t, 8>& params) override;
    std::uint32_t TickCount() override;

private:
    QD_PROJECT& m_project;
    ZT_TRACE& m_trace;
    ZT_SCORE& m_score;
    ZT_SHELL_DEVICE* m_device;
    ZT_RENDER_SINK* m_sink;
    ZT_INPUT_WORDS m_input;
    ZT_HOST_WORDS m_words;
    std::uint32_t m_nextHeld = 0;
    bool m_injected = false;
    bool m_saveFailed = false;
    bool m_musicRefusalLogged = false; // the device refused a music (said once)
    ZT_BGM_VERDICTS m_musicVerdicts;   // the music files checked, for every stream made here
    hvn::sys::dsound::IDirectSound8* m_musicDevice = nullptr;
    std::optional<std::uint32_t> m_tick;
};
