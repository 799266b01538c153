/*
 * Mirrors the binary interface of the Steam client library: handles, constants, result records and
 * the macro list that client.hpp expands into function pointers and client.cpp into dlsym
 * look-ups. Code that wants an event derives from CallbackBase and registers the object by
 * callback id or, for an asynchronous call, by its CallHandle; the client then calls Run with a
 * pointer to the matching record. The compiler cannot check these declarations against the
 * library, so a wrong type, order or offset shows only at run time.
 */
#pragma once
// The Steam client library's C entry points and records, declared here from its published flat
// API: only what the player calls. The records keep the client's layout (4-byte packing on this
// platform), since the client fills them in.
#include <cstdint>

namespace hvn::sys::steam {

using CallHandle = std::uint64_t;        // an asynchronous call; 0 = none
using LeaderboardHandle = std::uint64_t; // 0 = none
using EntriesHandle = std::uint64_t;
using UserHandle = std::int32_t;

// The client's callback object: it calls these three in this order of its table. Destroyed only
// by its owner, never through the client, so the table has no destructor.
class CallbackBase {
public:
    // Receives a broadcast callback; the three-argument form receives the result of one
    // asynchronous call. Virtual slots follow declaration order in the ABI that GCC and Clang use
    // on Linux, so reordering these methods would make the client call the wrong one.
    virtual void Run(void* result) = 0;
    virtual void Run(void* result, bool ioFailure, CallHandle call) = 0;
    // Must return the packed size of the record the object expects, such as 12 for
    // UserStatsStored.
    virtual int GetCallbackSizeBytes() = 0;

    // With 8-byte pointers, flags sits at offset 8, after the table pointer, and callbackId at 12.
    // The client reads and writes these fields directly, so none may be added before or between
    // them.
    std::uint8_t flags = 0; // the client's: 1 registered, 2 game server
    int callbackId = 0;

protected:
    // Protected, so deleting through a CallbackBase pointer does not compile; a virtual one would
    // add slots to the table.
    ~CallbackBase() = default;
};

// Callback ids.
inline constexpr int kGameOverlayActivated = 331;
// Each id goes with the record below that has the same name without the k.
inline constexpr int kUserStatsReceived = 1101;
inline constexpr int kUserStatsStored = 1102;
inline constexpr int kUserAchievementStored = 1103;
// The leaderboard results answer calls that return a CallHandle, so they are awaited with
// SteamAPI_RegisterCallResult rather than by id alone.
inline constexpr int kLeaderboardFindResult = 1104;
inline constexpr int kLeaderboardScoresDownloaded = 1105;
inline constexpr int kLeaderboardScoreUploaded = 1106;

// The value of a record's result field on success; any other value is a failure.
inline constexpr int kResultOK = 1;
// Passed when uploading a score: the stored score is replaced only by a better one.
inline constexpr int kUploadKeepBest = 1;
// Passed when downloading entries: the range then counts global ranks, the first being 1.
inline constexpr int kRequestGlobal = 0;
inline constexpr int kTimelineGameModePlaying = 1;
inline constexpr int kTimelineClipStandard = 2;

#pragma pack(push, 4)
// The two one-byte fields are followed by two bytes of padding, so appId is at offset 4 and the
// record takes 12 bytes.
struct GameOverlayActivated {
    std::uint8_t active;
    bool userInitiated;
    std::uint32_t appId;
    std::uint32_t overlayPid;
};
// Packing puts user at offset 12, right after result, for 20 bytes in all; natural 8-byte
// alignment would move it to 16 and the client's value would be misread.
struct UserStatsReceived {
    std::uint64_t gameId;
    int result;
    std::uint64_t user;
};
struct UserStatsStored {
    std::uint64_t gameId;
    int result;
};
// The name fills offsets 9 to 136, so currentProgress starts at 140 and the record takes 148
// bytes. Both progress values are 0 when the achievement has been unlocked outright.
struct UserAchievementStored {
    std::uint64_t gameId;
    bool groupAchievement;
    char achievementName[128];
    std::uint32_t currentProgress;
    std::uint32_t maxProgress;
};
// Check found before using the handle: it is 0 when there is no such leaderboard.
struct LeaderboardFindResult {
    LeaderboardHandle leaderboard;
    std::uint8_t found;
};
// Each index from 0 to entryCount - 1, given with the entries handle to
// GetDownloadedLeaderboardEntry, yields one LeaderboardEntry.
struct LeaderboardScoresDownloaded {
    LeaderboardHandle leaderboard;
    EntriesHandle entries;
    int entryCount;
};
// Packing puts leaderboard at offset 4 instead of 8, and the record takes 28 bytes instead of 32.
// scoreChanged is 0 when the upload did not beat the stored score.
struct LeaderboardScoreUploaded {
    std::uint8_t success;
    LeaderboardHandle leaderboard;
    std::int32_t score;
    std::uint8_t scoreChanged;
    int globalRankNew;
    int globalRankPrevious;
};
// Packing puts ugc at offset 20 instead of 24. The details field is the number of detail values
// stored with the entry, not the values themselves.
struct LeaderboardEntry {
    std::uint64_t user;
    std::int32_t globalRank;
    std::int32_t score;
    std::int32_t details;
    std::uint64_t ugc;
};
#pragma pack(pop)

// The interface versions the player asks the client for.
inline constexpr const char* kUtilsVersion = "SteamUtils010";
// These strings must stay equal to those in client.cpp's kInterfaceVersions, since Init has the
// client check that list and then asks for the interfaces by these names.
inline constexpr const char* kFriendsVersion = "SteamFriends017";
inline constexpr const char* kUserStatsVersion = "STEAMUSERSTATS_INTERFACE_VERSION012";
inline constexpr const char* kTimelineVersion = "STEAMTIMELINE_INTERFACE_V001";

// Every entry point the player resolves: X(name, return type, parameter types...).
// The interface calls take the interface pointer first.
#define HVN_STEAM_ENTRY_POINTS(X)                                                                        \
    X(SteamInternal_SteamAPI_Init, int, const char*, void*)                                              \
    X(SteamAPI_RunCallbacks, void)                                                                       \
    X(SteamAPI_Shutdown, void)                                                                           \
    X(SteamAPI_RegisterCallback, void, CallbackBase*, int)                                               \
    X(SteamAPI_UnregisterCallback, void, CallbackBase*)                                                  \
    X(SteamAPI_RegisterCallResult, void, CallbackBase*, CallHandle)                                      \
    X(SteamAPI_UnregisterCallResult, void, CallbackBase*, CallHandle)                                    \
    X(SteamAPI_GetHSteamUser, UserHandle)                                                                \
    X(SteamInternal_FindOrCreateUserInterface, void*, UserHandle, const char*)                           \
    X(SteamAPI_ISteamUtils_GetAppID, std::uint32_t, void*)                                               \
    X(SteamAPI_ISteamUtils_IsSteamRunningOnSteamDeck, bool, void*)                                       \
    X(SteamAPI_ISteamUtils_GetImageSize, bool, void*, int, std::uint32_t*, std::uint32_t*)               \
    X(SteamAPI_ISteamUtils_GetImageRGBA, bool, void*, int, std::uint8_t*, int)                           \
    X(SteamAPI_ISteamFriends_GetFriendPersonaName, const char*, void*, std::uint64_t)                    \
    X(SteamAPI_ISteamFriends_GetSmallFriendAvatar, int, void*, std::uint64_t)                            \
    X(SteamAPI_ISteamUserStats_RequestCurrentStats, bool, void*)                                         \
    X(SteamAPI_ISteamUserStats_StoreStats, bool, void*)                                                  \
    X(SteamAPI_ISteamUserStats_GetStatInt32, bool, void*, const char*, std::int32_t*)                    \
    X(SteamAPI_ISteamUserStats_SetStatInt32, bool, void*, const char*, std::int32_t)                     \
    X(SteamAPI_ISteamUserStats_GetAchievement, bool, void*, const char*, bool*)                          \
    X(SteamAPI_ISteamUserStats_SetAchievement, bool, void*, const char*)                                 \
    X(SteamAPI_ISteamUserStats_GetAchievementDisplayAttribute, const char*, void*, const char*,          \
      const char*)                                                                                       \
    X(SteamAPI_ISteamUserStats_GetAchievementIcon, int, void*, const char*)                              \
    X(SteamAPI_ISteamUserStats_GetAchievementProgressLimitsInt32, bool, void*, const char*,              \
      std::int32_t*, std::int32_t*)                                                                      \
    X(SteamAPI_ISteamUserStats_FindLeaderboard, CallHandle, void*, const char*)                          \
    X(SteamAPI_ISteamUserStats_GetLeaderboardEntryCount, int, void*, LeaderboardHandle)                  \
    X(SteamAPI_ISteamUserStats_UploadLeaderboardScore, CallHandle, void*, LeaderboardHandle, int,        \
      std::int32_t, const std::int32_t*, int)                                                            \
    X(SteamAPI_ISteamUserStats_DownloadLeaderboardEntries, CallHandle, void*, LeaderboardHandle, int,    \
      int, int)                                                                                          \
    X(SteamAPI_ISteamUserStats_GetDownloadedLeaderboardEntry, bool, void*, EntriesHandle, int,           \
      LeaderboardEntry*, std::int32_t*, int)                                                             \
    X(SteamAPI_ISteamTimeline_SetTimelineGameMode, void, void*, int)                                     \
    X(SteamAPI_ISteamTimeline_AddTimelineEvent, void, void*, const char*, const char*, const char*,      \
      std::uint32_t, float, float, int)

} // namespace hvn::sys::steam
