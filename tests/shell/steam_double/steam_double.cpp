// A stand-in for the Steam client library: exports the entry points the player resolves, records
// every call that changes something as one text line, and answers requests with results that
// the next SteamAPI_RunCallbacks delivers. Tests steer it through the SteamDouble_ functions.
// Images: a handle the test did not give is unknown (size query fails); one given without
// pixels has a size but its read fails, as an image the client has not loaded yet.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sys/steam/steam_abi.hpp"

using namespace hvn::sys::steam;

namespace {

// One answer waiting for SteamAPI_RunCallbacks. With callResult set it goes to the single object
// registered for `call`, and callbackId plays no part; otherwise it goes to every object
// registered for callbackId. The bytes are a copy, since the record they come from is a local of
// the function that queued it.
struct Delivery {
    bool callResult = false;
    CallHandle call = 0;
    int callbackId = 0;
    std::vector<std::uint8_t> bytes;
};

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba; // empty: the read fails
};

// Everything the double remembers, in one struct so that a reset is one assignment. callbacks is a
// multimap because several objects may listen to one id; callResults keeps one target per call.
struct State {
    std::string calls;
    std::map<std::string, long long> config;
    std::multimap<int, CallbackBase*> callbacks;
    std::map<CallHandle, CallbackBase*> callResults;
    std::vector<Delivery> queue;
    // Starts above 0 because 0 is what a refused request returns in place of a handle.
    CallHandle nextCall = 1000;
    LeaderboardHandle nextLeaderboard = 500;
    // Kept here so that the pointer GetFriendPersonaName returns outlives that call; the next
    // query overwrites it.
    std::string personaName;
    std::map<int, Picture> images;
    std::map<std::string, int> icons;
    std::map<std::uint64_t, int> avatars;
};

// Built at first use and shared by every entry point. Nothing locks it, so calls must not overlap
// on different threads.
State& S() {
    static State state;
    return state;
}

// The fallback applies only while the key is unset: "entries" set to 0 gives 0, not the 3 its
// readers pass.
long long Config(const char* key, long long fallback) {
    const auto it = S().config.find(key);
    return it == S().config.end() ? fallback : it->second;
}

void Record(const std::string& line) { S().calls += line + "\n"; }

// Copies the record byte for byte, so T must be a plain, trivially copyable struct; the handler
// gets a pointer to the same layout.
template <class T>
void Queue(bool callResult, CallHandle call, int id, const T& record) {
    Delivery d{callResult, call, id, std::vector<std::uint8_t>(sizeof(T))};
    std::memcpy(d.bytes.data(), &record, sizeof(T));
    S().queue.push_back(std::move(d));
}

// The caller must register a call result under the returned handle before the run that delivers
// the answer, or the answer is dropped.
template <class T>
CallHandle QueueCall(int id, const T& record) {
    const CallHandle call = S().nextCall++;
    Queue(true, call, id, record);
    return call;
}

std::uint32_t AppId() { return static_cast<std::uint32_t>(Config("appid", 480)); }

// Fake interface objects: only their addresses matter.
char g_utils, g_friends, g_stats, g_timeline;

} // namespace

extern "C" {

// ---- Control
void SteamDouble_Reset() { S() = State{}; }
void SteamDouble_Set(const char* key, long long value) { S().config[key] = value; }
// The pointer holds only until the next recorded call, clear or reset.
const char* SteamDouble_Calls() { return S().calls.c_str(); }
void SteamDouble_ClearCalls() { S().calls.clear(); }
// An image handle's size and pixels (width x height x 4 bytes of RGBA, or null: not loaded yet).
void SteamDouble_SetImage(int handle, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba) {
    Picture& p = S().images[handle];
    p.width = width;
    p.height = height;
    // Emptied first, so giving a known handle again with null pixels turns it back into an image
    // not loaded yet.
    p.rgba.clear();
    if (rgba) {
        // The cast comes first so that the product is not taken in 32 bits: 40000 x 40000 x 4 is
        // 6,400,000,000, which would wrap there.
        p.rgba.assign(rgba, rgba + std::size_t(width) * height * 4);
    }
}
// The icon handle of an achievement (7 when not given) and the small avatar of a user (0, none).
void SteamDouble_SetIcon(const char* apiName, int handle) { S().icons[apiName] = handle; }
void SteamDouble_SetAvatar(std::uint64_t user, int handle) { S().avatars[user] = handle; }
// Delivers a callback record on the next run, as the client does for events it raises itself.
void SteamDouble_PostOverlay(bool active) {
    GameOverlayActivated r{};
    r.active = active ? 1 : 0;
    Queue(false, 0, kGameOverlayActivated, r);
}

// ---- Client API
int SteamInternal_SteamAPI_Init(const char* versions, void*) {
    Record(std::string("Init ") + (versions ? versions : ""));
    // 0 unless a test sets "init"; the Steam API takes 0 as success.
    return static_cast<int>(Config("init", 0));
}

void SteamAPI_RunCallbacks() {
    // The queue is left as it is, so held answers arrive on the first run after "hold" is back to
    // 0.
    if (Config("hold", 0)) {
        return; // the client never answers
    }
    // Handlers may make new requests, which push onto S().queue; walking a local vector keeps this
    // loop's references valid meanwhile.
    std::vector<Delivery> due;
    due.swap(S().queue); // answers to calls made by the handlers wait for the next run
    for (Delivery& d : due) {
        if (d.callResult) {
            // An answer whose call was unregistered, or never registered, is dropped without a
            // trace.
            const auto it = S().callResults.find(d.call);
            if (it != S().callResults.end()) {
                CallbackBase* target = it->second;
                // Erased before the handler runs: a call result fires once, and whatever the
                // handler registers or unregisters cannot upset this iterator.
                S().callResults.erase(it);
                // "iofailure" is read at delivery, so a test can still set it after the request
                // was made.
                target->Run(d.bytes.data(), Config("iofailure", 0) != 0, d.call);
            }
        } else {
            const auto [first, last] = S().callbacks.equal_range(d.callbackId);
            // Copied because a handler may register or unregister, which could invalidate the
            // range. The copy is not refreshed: an object unregistered by an earlier handler of
            // this record is still run, so it must live until the loop ends.
            std::vector<CallbackBase*> targets;
            for (auto it = first; it != last; ++it) {
                targets.push_back(it->second);
            }
            for (CallbackBase* target : targets) {
                target->Run(d.bytes.data());
            }
        }
    }
}

void SteamAPI_Shutdown() { Record("Shutdown"); }

// Objects under the same id are run in the order they registered.
void SteamAPI_RegisterCallback(CallbackBase* callback, int id) {
    Record("RegisterCallback " + std::to_string(id));
    S().callbacks.emplace(id, callback);
}

// Removes one registration per call, the lowest id first, so an object registered under two ids
// needs two calls. An unknown object changes and records nothing.
void SteamAPI_UnregisterCallback(CallbackBase* callback) {
    for (auto it = S().callbacks.begin(); it != S().callbacks.end(); ++it) {
        if (it->second == callback) {
            Record("UnregisterCallback " + std::to_string(it->first));
            S().callbacks.erase(it);
            return;
        }
    }
}

// Leaves no line in the record, unlike its counterpart below. A second registration for the same
// call replaces the first.
void SteamAPI_RegisterCallResult(CallbackBase* callback, CallHandle call) { S().callResults[call] = callback; }

// The call alone picks the entry; the line is recorded even when there is none.
void SteamAPI_UnregisterCallResult(CallbackBase*, CallHandle call) {
    Record("UnregisterCallResult " + std::to_string(call));
    S().callResults.erase(call);
}

UserHandle SteamAPI_GetHSteamUser() { return 1; }

// An unknown version gives null, and so does the timeline's with "notimeline" set, as from a
// client without that interface.
void* SteamInternal_FindOrCreateUserInterface(UserHandle, const char* version) {
    const std::string v = version;
    if (v == kUtilsVersion) return &g_utils;
    if (v == kFriendsVersion) return &g_friends;
    if (v == kUserStatsVersion) return &g_stats;
    if (v == kTimelineVersion && !Config("notimeline", 0)) return &g_timeline;
    return nullptr;
}

std::uint32_t SteamAPI_ISteamUtils_GetAppID(void*) { return AppId(); }
bool SteamAPI_ISteamUtils_IsSteamRunningOnSteamDeck(void*) { return Config("deck", 0) != 0; }

bool SteamAPI_ISteamUtils_GetImageSize(void*, int handle, std::uint32_t* width, std::uint32_t* height) {
    Record("GetImageSize " + std::to_string(handle));
    const auto it = S().images.find(handle);
    if (it == S().images.end()) {
        return false;
    }
    *width = it->second.width;
    *height = it->second.height;
    return true;
}

// The buffer must take the whole image: 32 x 32 needs 4096 bytes, and 4095 fails with nothing
// written. The call is recorded either way.
bool SteamAPI_ISteamUtils_GetImageRGBA(void*, int handle, std::uint8_t* dest, int size) {
    Record("GetImageRGBA " + std::to_string(handle) + " " + std::to_string(size));
    const auto it = S().images.find(handle);
    // The sign is tested before the cast, which would turn -1 into a huge size that passes.
    if (it == S().images.end() || it->second.rgba.empty() || size < 0 ||
        static_cast<std::size_t>(size) < it->second.rgba.size()) {
        return false;
    }
    std::memcpy(dest, it->second.rgba.data(), it->second.rgba.size());
    return true;
}

const char* SteamAPI_ISteamFriends_GetFriendPersonaName(void*, std::uint64_t user) {
    S().personaName = "user" + std::to_string(user);
    return S().personaName.c_str();
}

int SteamAPI_ISteamFriends_GetSmallFriendAvatar(void*, std::uint64_t user) {
    const auto it = S().avatars.find(user);
    return it == S().avatars.end() ? 0 : it->second;
}

bool SteamAPI_ISteamUserStats_RequestCurrentStats(void*) {
    Record("RequestCurrentStats");
    if (Config("refusestats", 0)) {
        return false;
    }
    UserStatsReceived r{};
    // The app id is the low 24 bits of a game id, hence the mask; 480 passes unchanged.
    // "statsgameid" lets a test send statistics that belong to another game.
    r.gameId = static_cast<std::uint64_t>(Config("statsgameid", AppId() & 0xffffffu));
    r.result = static_cast<int>(Config("statsresult", kResultOK));
    Queue(false, 0, kUserStatsReceived, r);
    return true;
}

bool SteamAPI_ISteamUserStats_StoreStats(void*) {
    Record("StoreStats");
    UserStatsStored r{};
    r.gameId = AppId() & 0xffffffu;
    r.result = kResultOK;
    Queue(false, 0, kUserStatsStored, r);
    return true;
}

// Every name reads the same value, and SetStatInt32 does not change it: writes show up only in the
// record.
bool SteamAPI_ISteamUserStats_GetStatInt32(void*, const char*, std::int32_t* value) {
    *value = static_cast<std::int32_t>(Config("stat", 3));
    return true;
}

bool SteamAPI_ISteamUserStats_SetStatInt32(void*, const char* name, std::int32_t value) {
    Record("SetStat " + std::string(name) + " " + std::to_string(value));
    return true;
}

bool SteamAPI_ISteamUserStats_GetAchievement(void*, const char*, bool* achieved) {
    *achieved = Config("achieved", 0) != 0;
    return true;
}

bool SteamAPI_ISteamUserStats_SetAchievement(void*, const char* name) {
    Record("SetAchievement " + std::string(name));
    return true;
}

const char* SteamAPI_ISteamUserStats_GetAchievementDisplayAttribute(void*, const char*, const char* key) {
    return std::strcmp(key, "name") == 0 ? "Shown name" : "What to do";
}

// The default 7 is only a handle: its size query fails until a test gives image 7.
int SteamAPI_ISteamUserStats_GetAchievementIcon(void*, const char* apiName) {
    const auto it = S().icons.find(apiName);
    return it == S().icons.end() ? 7 : it->second;
}

bool SteamAPI_ISteamUserStats_GetAchievementProgressLimitsInt32(void*, const char*, std::int32_t* low,
                                                               std::int32_t* high) {
    *low = 0;
    *high = static_cast<std::int32_t>(Config("progressmax", 10));
    return true;
}

CallHandle SteamAPI_ISteamUserStats_FindLeaderboard(void*, const char* name) {
    Record("FindLeaderboard " + std::string(name));
    if (Config("refusefind", 0)) {
        return 0;
    }
    LeaderboardFindResult r{};
    // Each search takes a new handle (500, then 501), even for a name already searched and even
    // when "notfound" is set.
    r.leaderboard = S().nextLeaderboard++;
    r.found = Config("notfound", 0) ? 0 : 1;
    return QueueCall(kLeaderboardFindResult, r);
}

int SteamAPI_ISteamUserStats_GetLeaderboardEntryCount(void*, LeaderboardHandle) {
    return static_cast<int>(Config("entrycount", 42));
}

CallHandle SteamAPI_ISteamUserStats_UploadLeaderboardScore(void*, LeaderboardHandle leaderboard, int method,
                                                           std::int32_t score, const std::int32_t*, int details) {
    // Only the number of details is recorded, not their values. A refused upload is recorded too,
    // but queues no answer.
    Record("UploadLeaderboardScore " + std::to_string(leaderboard) + " " + std::to_string(method) + " " +
           std::to_string(score) + " " + std::to_string(details));
    if (Config("refuseupload", 0)) {
        return 0;
    }
    LeaderboardScoreUploaded r{};
    r.success = 1;
    r.leaderboard = leaderboard;
    r.score = score;
    return QueueCall(kLeaderboardScoreUploaded, r);
}

CallHandle SteamAPI_ISteamUserStats_DownloadLeaderboardEntries(void*, LeaderboardHandle leaderboard, int request,
                                                               int start, int end) {
    Record("DownloadLeaderboardEntries " + std::to_string(leaderboard) + " " + std::to_string(request) + " " +
           std::to_string(start) + " " + std::to_string(end));
    LeaderboardScoresDownloaded r{};
    r.leaderboard = leaderboard;
    r.entries = 77;
    // The count comes from "entries" alone, whatever range was asked for.
    r.entryCount = static_cast<int>(Config("entries", 3));
    return QueueCall(kLeaderboardScoresDownloaded, r);
}

bool SteamAPI_ISteamUserStats_GetDownloadedLeaderboardEntry(void*, EntriesHandle entries, int index,
                                                            LeaderboardEntry* entry, std::int32_t*, int) {
    // Accepts only the handle the download's answer carries. "entries" is read again here, so it
    // must not change between the download and these reads.
    if (entries != 77 || index < 0 || index >= Config("entries", 3)) {
        return false;
    }
    // Made up from the index so that rows can be told apart: index 2 gives user 9002, rank 3 and
    // score 99998.
    entry->user = 9000 + static_cast<std::uint64_t>(index);
    entry->globalRank = index + 1;
    entry->score = 100000 - index;
    return true;
}

void SteamAPI_ISteamTimeline_SetTimelineGameMode(void*, int mode) {
    Record("SetTimelineGameMode " + std::to_string(mode));
}

void SteamAPI_ISteamTimeline_AddTimelineEvent(void*, const char* icon, const char* title, const char* description,
                                              std::uint32_t priority, float start, float duration, int clip) {
    // The texts must not be null. std::to_string writes the floats with six decimals, so a start
    // of 1.5 is recorded as 1.500000.
    Record("AddTimelineEvent " + std::string(icon) + " " + title + " " + description + " " +
           std::to_string(priority) + " " + std::to_string(start) + " " + std::to_string(duration) + " " +
           std::to_string(clip));
}

} // extern "C"
