#pragma once
// ZT_HOST: what the game runtime needs of the shell: the device's input words, the replay
// recorder, the score store, music, the screen targets, Steam and the tick count. The runtime
// lives below the shell, so it reaches these through this interface; the shell implements it over
// its device record, recorder and score store, and tests implement it in memory.
//
// The calls with a body have defaults: sound, music and Steam are optional for a host.
// Application thread only, but for DecodeSe.
#include <array>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>

#include "QD/runtime/zt_sound.hpp"

class ZT_GAME;

// The device's input words, one bit per game button (bit n-1 for button n).
struct ZT_HOST_WORDS {
    std::uint32_t held = 0;
    std::uint32_t pressed = 0;
    std::uint32_t released = 0;
    std::uint32_t repeat = 0;
};

// The direction bits of the input words (buttons 17 to 20).
inline constexpr std::uint32_t ZT_INPUT_UP = 1u << 16;
inline constexpr std::uint32_t ZT_INPUT_DOWN = 1u << 17;
inline constexpr std::uint32_t ZT_INPUT_LEFT = 1u << 18;
inline constexpr std::uint32_t ZT_INPUT_RIGHT = 1u << 19;

// A finished run as the game hands it to the rankings.
struct ZT_RUN_RESULT {
    std::int32_t score = 0;
    std::int32_t stage = -1; // the stage the game ended early in, -1 all stages played
    std::int32_t playerType = 0;
    std::array<std::int32_t, 3> replayABC{};
    std::int32_t replay = -1; // in: the run's replay number; out: the number the rankings gave it
    bool nameEntry = false;   // the name starts as "A" and 11 spaces, else empty
};

// What a ranking entry offers for replaying it.
struct ZT_RANKED_REPLAY {
    std::int32_t replay = -1;
    std::int32_t playerType = 0;
    std::array<std::int32_t, 3> replayABC{};
};

// One ranking entry as the HUD shows it.
struct ZT_RANK_ROW {
    std::int32_t score = 0;
    std::int32_t stage = 0; // -1 all stages
    std::int32_t type = 0;
    std::array<std::int32_t, 3> replayABC{};
    std::int32_t replay = -1;
    std::array<char, 16> name{}; // NUL-terminated only when shorter than 16
};

// The player settings a script's VAR "Config" reaches (ZT_HOST::SettingWord).
enum ZT_SETTING : std::int32_t {
    ZT_SETTING_PAD = 0, // the pad code of button n (0-15)
    ZT_SETTING_KEY,     // the key code of button n (0-15)
    ZT_SETTING_LANG,
    ZT_SETTING_VOL_BGM,
    ZT_SETTING_VOL_SE,
    ZT_SETTING_SIZE_SCALE,
    ZT_SETTING_FULL_SCREEN,
    ZT_SETTING_NO_VSYNC,
    ZT_SETTING_ANALOG_SENS,
    ZT_SETTING_CUSTOM, // custom word n (0-9)
    ZT_SETTING_CRT_EFFECT,
    ZT_SETTING_SURFACE_N,
    ZT_SETTING_COLOR_SHIFT_N,
    ZT_SETTING_OVERSCAN_N,
    ZT_SETTING_SCANLINE_N,
    ZT_SETTING_SCANLINE_E,
    ZT_SETTING_FLICKER,
    ZT_SETTING_BRIGHTNESS,
    ZT_SETTING_CONTRAST,
    ZT_SETTING_SATURATE,
    ZT_SETTING_ADJUST,
    ZT_SETTING_FILTER_A,
    ZT_SETTING_FILTER_B,
};

// One achievement as Steam reports it, at its index in the wrapper's list.
struct ZT_ACHIEVEMENT {
    bool achieved = false;
    std::int32_t statMin = 0;
    std::int32_t statMax = 0;
    std::int32_t statValue = 0;
};

class ZT_HOST {
public:
    static constexpr std::int32_t kReservedWords = 256;
    using Reserved = std::array<std::int32_t, kReservedWords>;

    virtual ~ZT_HOST() = default;

    // ---- Input
    virtual ZT_HOST_WORDS& Words() = 0;
    // Reads the pads and keys into Words; once per game step batch entry.
    virtual void UpdateInput() = 0;

    // ---- Replay recorder (0 off, 1 play, 2 record)
    virtual std::int32_t TraceMode() const = 0;
    virtual void TraceSetMode(std::int32_t mode) = 0;
    // Records the word when recording; when playing, answers the recorded word.
    virtual std::uint32_t TraceStep(std::uint32_t word) = 0;
    virtual void TracePutMarker(std::int32_t stage, std::uint32_t seed) = 0;
    virtual void TraceEnd() = 0;
    // Playback: finds the stage marker of `stage`, moves the read position past it and its two
    // seed records and answers the seed; without one the seed is 0 and reading goes on from the
    // end of the recording.
    virtual std::uint32_t TraceSeekStage(std::int32_t stage) = 0;
    // The reserved block that travels with a recording.
    virtual void TraceGetReserved(Reserved& out) const = 0;
    virtual void TraceSetReserved(const Reserved& in) = 0;
    // Loaders answer false, leaving the recorder as it was, when nothing loaded.
    virtual bool TraceDemoLoad(std::int32_t demo, std::int32_t& playerType) = 0;
    virtual bool TraceReplayLoad(std::int32_t replay, std::int32_t playerType) = 0;
    virtual bool TraceReplayFileLoad(std::int32_t& playerType) = 0;
    virtual void TraceReplaySave(std::int32_t replay, std::int32_t playerType) = 0;

    // ---- Score store
    virtual void ScoreClear() = 0;
    virtual void ScoreLoad() = 0;
    virtual void ScoreSave() = 0;
    // Ranks a run in table type; true with the position when it ranked.
    virtual bool ScoreInsert(std::int32_t type, ZT_RUN_RESULT& run, std::int32_t& position) = 0;
    // The replay of the entry at row of table type; false for a type or row outside the tables.
    virtual bool ScoreReplayOf(std::int32_t type, std::int32_t row, ZT_RANKED_REPLAY& out) const = 0;

    // The entry at row of table type; false for a type or row outside the tables.
    virtual bool ScoreRow(std::int32_t /*type*/, std::int32_t /*row*/, ZT_RANK_ROW& /*out*/) const { return false; }
    // The 16 name bytes of that entry, for the name entry to edit; null outside the tables.
    virtual char* ScoreName(std::int32_t /*type*/, std::int32_t /*row*/) { return nullptr; }

    // ---- Sound and music
    // The samples decoded from a sound effect's file bytes; none when there are none to play (no
    // audio output, bytes that do not decode, or more than maxBytes decoded: tooLarge then).
    // Thread-safe: the game's sounds decode side by side on worker threads. It logs nothing of
    // its own (the runtime names what it refuses); what the decoders log is held and written in
    // the sounds' order. workBytes: what the caller charged for the decoder's own work beside
    // the samples (StatedSe's), which the decode does not charge again.
    virtual ZT_SE_DECODE DecodeSe(const std::uint8_t* /*bytes*/, std::size_t /*size*/, std::size_t /*maxBytes*/,
                                  std::size_t /*workBytes*/) {
        return {};
    }
    // What DecodeSe of the bytes will hold, from the file's headers alone (quick: no decoding);
    // thread-safe as DecodeSe. Not known, by default: each such decode then takes its turn whole.
    virtual ZT_SE_STATED StatedSe(const std::uint8_t* /*bytes*/, std::size_t /*size*/) { return {}; }
    // A stream for the music; a host without music output plays it silently.
    virtual std::unique_ptr<ZT_MUSIC_STREAM> CreateMusicStream() { return std::make_unique<ZT_SILENT_MUSIC_STREAM>(); }
    // The user's sound-effect volume, percent.
    virtual std::int32_t SeVolume() const { return 40; }

    // ---- Screen
    // Replaces the play target and the previous play target with new ones of that size. The game
    // calls it when a step ends, once at most (ZT_GAME::EndStep).
    virtual void CreatePlayTargets(std::int32_t /*width*/, std::int32_t /*height*/) {}
    virtual void DeletePlayTargets() {}
    virtual void SetDrawSuppression(bool /*on*/) {}
    // Clears the play target and draws the game's play area into it; nothing without a play target.
    virtual void DrawPlayArea(ZT_GAME& /*game*/) {}
    // A script's new screen size: remake the screen targets and apply the screen mode. Called when
    // a step ends, once at most, with the step's last request.
    virtual void ApplyScreenSize(std::int32_t /*width*/, std::int32_t /*height*/, bool /*centre*/) {}
    // A script asks for a capture of the screen at the end of the frame: its id and the cell's
    // first eight parameter words (sepia, grey, negate and blur settings).
    virtual void RequestCapture(std::int32_t /*id*/, const std::array<std::int32_t, 8>& /*params*/) {}

    // ---- Pads 0 to 3: motor speeds 0..1, left the low-frequency motor. A host without pads
    // reports none connected.
    virtual bool PadConnected(std::int32_t /*pad*/) const { return false; }
    virtual void PadVibrate(std::int32_t /*pad*/, double /*left*/, double /*right*/) {}
    virtual void PadStopVibration(std::int32_t /*pad*/) {}
    // Stops the motors and keeps the speeds for PadResumeVibration.
    virtual void PadPauseVibration(std::int32_t /*pad*/) {}
    virtual void PadResumeVibration(std::int32_t /*pad*/) {}

    // ---- Player settings
    // The settings word of an item (n the button or custom number, already in range); null when
    // the host keeps no such setting.
    virtual std::int32_t* SettingWord(ZT_SETTING /*item*/, std::int32_t /*n*/) { return nullptr; }
    // Re-applies the window size and mode, centred, after a settings change; called as
    // ApplyScreenSize is.
    virtual void ApplyScreenMode() {}
    // Switches the renderer's v-sync at once.
    virtual void SetVSync(bool /*on*/) {}
    // The texts' language index (-1 automatic, 0 English, 1 Japanese); a change reloads the texts.
    virtual std::int32_t LanguageIndex() const { return -1; }
    virtual void SetLanguage(std::int32_t /*index*/) {}
    // Whether the user's interface language is Japanese.
    virtual bool UserLanguageJapanese() const { return false; }
    // The measured frame rate x 100; 0 when the host does not measure it.
    virtual std::int32_t FrameRate100() const { return 0; }

    // ---- Steam (fire and forget: the wrapper handles the results)
    // The wrapper's mode: -1 no wrapper, 0 off, 1 editor (16 achievements and 2 leaderboards of
    // its own come first), 2 built game.
    virtual std::int32_t SteamMode() const { return -1; }
    // The achievement at a list index; false outside the list.
    virtual bool SteamAchievement(std::int32_t /*index*/, ZT_ACHIEVEMENT& /*out*/) const { return false; }
    // Unlocks the achievement at a list index and marks the statistics to be stored.
    virtual void SteamUnlock(std::int32_t /*index*/) {}
    // Sets the stat of the achievement at a list index (achieved when it reaches the maximum)
    // and marks the statistics to be stored.
    virtual void SteamSetStat(std::int32_t /*index*/, std::int32_t /*value*/) {}
    virtual void SteamUploadScore(std::int32_t /*board*/, std::int32_t /*score*/) {}

    // ---- Platform
    // A script ends the program: the main loop stops at its next check.
    virtual void RequestQuit() {}
    // The process has been asked to end: work between frames (the loading at game start) stops.
    virtual bool EndRequested() { return false; }
    // A timeline event: the title in code page 932, the icon "steam_marker" or "steam_death".
    virtual void AddTimeline(const std::string& /*title*/, const char* /*icon*/) {}
    // Milliseconds since start; seeds the random generators.
    virtual std::uint32_t TickCount() = 0;
};
