#pragma once
// STEAM: the player's only contact with the Steam client. At most one wrapper exists, reached
// through STEAM::Instance(); it is absent when the game does not use Steam (mode 0 or app id 0)
// or when the client would not start. Every operation below first checks for the wrapper and its
// mode, so the rest of the player calls them without tests of its own: without a wrapper each is
// a no-op.
//
// Modes: 0 off, 1 the editor's own use (16 built-in achievements and 2 built-in leaderboards come
// before the game's own, so a game's achievement n is list index n + 16 and its leaderboard n list
// index n + 2), 2 a built game (the game's lists only). Indices taken below are list indices.
//
// Application thread only; the result handlers run inside Update.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/text/string.hpp"

class QD_PROJECT;
class ZT_LEADERBOARD;

struct STEAM_ACHIEVEMENT {
    std::int64_t index = 0;
    // Copies held by the wrapper, so they outlive the project (shutdown ends the game first).
    const char* apiName = "";
    const char* statName = ""; // the statistic that counts its progress
    hvn::String displayName;
    hvn::String description;
    bool achieved = false;
    std::int32_t progressMin = 0;
    std::int32_t progressMax = 0;
    std::int32_t statValue = 0;
    std::int32_t icon = 0; // the client's image handle
};

struct STEAM_LEADERBOARD {
    std::int32_t index = 0;
    std::int32_t entryCount = 0;
    const char* name = ""; // a copy held by the wrapper
    std::uint64_t handle = 0; // 0 until found, and when not found
};

// One downloaded leaderboard row.
struct STEAM_LEADERBOARD_ROW {
    std::uint64_t user = 0;
    std::int32_t globalRank = 0;
    std::int32_t score = 0;
    std::string userName; // UTF-8, as the client names the user
};

class STEAM {
public:
    static constexpr std::int32_t kModeOff = 0;
    static constexpr std::int32_t kModeEditor = 1;
    static constexpr std::int32_t kModeGame = 2;
    static constexpr std::int32_t kMaxLeaderboards = 12;
    static constexpr std::int32_t kMaxDownloadedRows = 100;
    // The frames StoreStats waits after being sent before it may be sent again.
    static constexpr std::int32_t kStoreDelayFrames = 60;
    // The client library the wrapper loads when none is named.
    static constexpr const char* kClientLibrary = "libsteam_api.so";

    // Starts the client. True when Steam is not in use (mode 0 or app id 0: no wrapper is made)
    // or it started; false, with the log line "Steam Api failed", when the client library is
    // missing or does not initialise (no wrapper then either). `library` names the client
    // library to load; tests pass their recording double.
    static bool Start(std::int32_t mode, std::uint32_t appId, const QD_PROJECT& project,
                      const std::string& library = kClientLibrary);

    // Appends the project's achievements and asks the client for the user's statistics.
    static void LoadAchievements(const QD_PROJECT& project);
    // Appends the project's leaderboards and starts finding them, one after another.
    static void LoadLeaderboards(const QD_PROJECT& project);
    // Finds the leaderboard at the next index; "FindLeaderboard over" once all were asked for.
    static void FindNextLeaderboard();

    // The per-frame step: sends a due StoreStats and runs the client's callbacks.
    static void Update();

    // Uploads a score (keep best) to the leaderboard at list index; outside the list nothing.
    static void SetLeaderBoardScore(std::int32_t index, std::int32_t score);
    // Marks the achievement at list index achieved; StoreStats follows.
    static void SetAchievement(std::int32_t index);
    // Sets the statistic of the achievement at list index, clamped to its progress limits (sent
    // to the client only when it changed); StoreStats follows.
    static void SetStat(std::int32_t index, std::int32_t value);
    // Asks for the first page of a leaderboard's global entries and waits for them (at most 20
    // times 100 ms of Update); true when the page arrived. The rows are then DownloadedRows().
    static bool DownloadLeaderboard(std::int32_t index,
                                    std::chrono::milliseconds wait = std::chrono::milliseconds(100));
    // The same for the global ranks firstRank to lastRank (1-based, inclusive; the client keeps at
    // most kMaxDownloadedRows of them).
    static bool DownloadLeaderboard(std::int32_t index, std::int32_t firstRank, std::int32_t lastRank,
                                    std::chrono::milliseconds wait = std::chrono::milliseconds(100));

    // The client's image handle of a user's small avatar; 0 without a wrapper or an avatar.
    static std::int32_t SmallAvatar(std::uint64_t user);

    // Adds a timeline event: title in code page 932, icon such as "steam_marker".
    static void AddTimeline(const std::string& title, const char* icon);

    // Requests sent and not yet answered, or a StoreStats not yet sent.
    static bool Busy();
    // Shutdown's wait: up to `rounds` times, ends the wrapper once it is not busy, else runs
    // Update, logs "BUSY" and sleeps `wait`. True when the wrapper is gone; false when it stayed
    // busy and was left running.
    static bool Finish(std::int32_t rounds = 50,
                       std::chrono::milliseconds wait = std::chrono::milliseconds(100));
    // Shuts the client down and deletes the wrapper at once.
    static void Shutdown();

    // The wrapper, or null when Steam is not in use.
    static STEAM* Instance();
    // The wrapper's mode; 0 without one.
    static std::int32_t Mode();
    // True when the client runs on a handheld device; false without a wrapper.
    static bool Handheld();
    // The leaderboard upload as the score store takes it; null without a wrapper.
    static ZT_LEADERBOARD* Leaderboard();

    const std::vector<STEAM_ACHIEVEMENT>& Achievements() const;
    const std::vector<STEAM_LEADERBOARD>& Leaderboards() const;
    const std::vector<STEAM_LEADERBOARD_ROW>& DownloadedRows() const;

    ~STEAM();
    STEAM(const STEAM&) = delete;
    STEAM& operator=(const STEAM&) = delete;

private:
    struct Impl;
    // The wrapper's state when it exists and talks to the client; else null.
    static Impl* Active();
    explicit STEAM(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
