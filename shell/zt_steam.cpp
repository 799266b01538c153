#include "shell/zt_steam.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <thread>

#include "QD/qd_project.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_leaderboard.hpp"
#include "shell/zt_save_file.hpp"
#include "sys/steam/client.hpp"

namespace steam = hvn::sys::steam;

namespace {

// The editor's own achievements (API name, stat name) and leaderboards, listed before a game's.
constexpr std::array<std::array<const char*, 2>, 16> kEditorAchievements{{
    {"A_CREATE_PROJECT", "D_CREATE_PROJECT"}, {"A_CREATE_SPRITE", "D_CREATE_SPRITE"},
    {"A_CREATE_SOUND", "D_CREATE_SOUND"},     {"A_CREATE_MUSIC", "D_CREATE_MUSIC"},
    {"A_CREATE_PLAYER", "D_CREATE_PLAYER"},   {"A_CREATE_BG", "D_CREATE_BG"},
    {"A_CREATE_STAGE", "D_CREATE_STAGE"},     {"A_CREATE_BARRAGE", "D_CREATE_BARRAGE"},
    {"A_CREATE_SCRIPT", "D_CREATE_SCRIPT"},   {"A_CREATE_OBJECT", "D_CREATE_OBJECT"},
    {"A_CREATE_GROUP", "D_CREATE_GROUP"},     {"A_CREATE_FONT", "D_CREATE_FONT"},
    {"A_CREATE_LAYOUT", "D_CREATE_LAYOUT"},   {"A_CREATE_PATH", "D_CREATE_PATH"},
    {"A_EXEC", "D_EXEC"},                     {"A_BUILD", "D_BUILD"},
}};
constexpr std::array<const char*, 2> kEditorLeaderboards{"SCORE_RANKING", "PLAY_DURATION"};
constexpr std::int32_t kDownloadRounds = 20;

STEAM* g_steam = nullptr;
bool g_handheld = false;

void SteamLog(const std::string& utf8) { ZT_LogLine(hvn::LogKind::App, utf8); }

// The score store's view of the wrapper.
class Uploads final : public ZT_LEADERBOARD {
public:
    std::int32_t Mode() const override { return STEAM::Mode(); }
    void SetLeaderBoardScore(std::int32_t index, std::int32_t score) override {
        STEAM::SetLeaderBoardScore(index, score);
    }
};
Uploads g_uploads;

} // namespace

struct STEAM::Impl {
    // A callback registered for the wrapper's lifetime: hands the client's record to a handler.
    template <class Result>
    class Callback final : public steam::CallbackBase {
    public:
        using Handler = void (Impl::*)(const Result&);
        Callback(Impl& owner, Handler handler, int id) : m_owner(owner), m_handler(handler) { callbackId = id; }
        void Run(void* result) override { (m_owner.*m_handler)(*static_cast<const Result*>(result)); }
        void Run(void* result, bool, steam::CallHandle) override { Run(result); }
        int GetCallbackSizeBytes() override { return sizeof(Result); }

    private:
        Impl& m_owner;
        Handler m_handler;
    };

    // A call-result slot: one pending call at a time; a new call replaces the one still pending.
    template <class Result>
    class CallSlot final : public steam::CallbackBase {
    public:
        using Handler = void (Impl::*)(const Result&, bool ioFailure);
        CallSlot(Impl& owner, Handler handler, int id) : m_owner(owner), m_handler(handler) { callbackId = id; }
        void Set(steam::CallHandle call) {
            if (m_call != 0) {
                // The replaced call will never be answered here: stop waiting for it.
                m_owner.DonePending();
            }
            Clear();
            m_call = call;
            m_owner.api().SteamAPI_RegisterCallResult(this, call);
        }
        void Clear() {
            if (m_call != 0) {
                m_owner.api().SteamAPI_UnregisterCallResult(this, m_call);
                m_call = 0;
            }
        }
        void Run(void* result) override { Run(result, false, m_call); }
        void Run(void* result, bool ioFailure, steam::CallHandle call) override {
            if (call != m_call) {
                return; // an answer to a call this slot no longer waits for
            }
            m_call = 0;
            (m_owner.*m_handler)(*static_cast<const Result*>(result), ioFailure);
        }
        int GetCallbackSizeBytes() override { return sizeof(Result); }

    private:
        Impl& m_owner;
        Handler m_handler;
        steam::CallHandle m_call = 0;
    };

    Impl(std::unique_ptr<steam::Client> client, std::int32_t mode, std::uint32_t appId)
        : client(std::move(client)), mode(mode), appId(appId) {
        for (std::int32_t i = 0; i < kMaxLeaderboards; ++i) {
            uploads.emplace_back(*this, &Impl::OnUploadScore, steam::kLeaderboardScoreUploaded);
        }
        api().SteamAPI_RegisterCallback(&overlay, steam::kGameOverlayActivated);
        api().SteamAPI_RegisterCallback(&statsReceived, steam::kUserStatsReceived);
        api().SteamAPI_RegisterCallback(&statsStored, steam::kUserStatsStored);
        api().SteamAPI_RegisterCallback(&achievementStored, steam::kUserAchievementStored);
    }

    const steam::EntryPoints& api() const { return client->api(); }
    void* stats() const { return client->userStats(); }

    // Texts the lists point at; a deque keeps each one where it is while more are added.
    const char* Keep(std::string text) { return names.emplace_back(std::move(text)).c_str(); }

    void AddAchievement(const std::string& apiName, const std::string& statName) {
        STEAM_ACHIEVEMENT a;
        a.index = static_cast<std::int64_t>(achievements.size());
        a.apiName = Keep(apiName);
        a.statName = Keep(statName);
        achievements.push_back(std::move(a));
    }
    void AddLeaderboard(const std::string& name) {
        if (leaderboards.size() >= static_cast<std::size_t>(kMaxLeaderboards)) {
            return; // one upload slot per leaderboard
        }
        STEAM_LEADERBOARD l;
        l.index = static_cast<std::int32_t>(leaderboards.size());
        l.name = Keep(name);
        leaderboards.push_back(l);
    }

    void AddPending() {
        std::lock_guard lock(mutex);
        ++pending;
    }
    void DonePending() {
        std::lock_guard lock(mutex);
        pending = std::max(pending - 1, 0);
    }
    std::int32_t Pending() {
        std::lock_guard lock(mutex);
        return pending;
    }

    void FindNext() {
        if (nextLeaderboard >= static_cast<std::int32_t>(leaderboards.size())) {
            SteamLog("FindLeaderboard over");
            return;
        }
        const STEAM_LEADERBOARD& l = leaderboards[static_cast<std::size_t>(nextLeaderboard)];
        const steam::CallHandle call = api().SteamAPI_ISteamUserStats_FindLeaderboard(stats(), l.name);
        if (call == 0) {
            SteamLog(std::string("FindLeaderboard failed - ") + l.name);
            return;
        }
        find.Set(call);
        AddPending();
    }

    void OnGameOverlayActivated(const steam::GameOverlayActivated& r) {
        SteamLog(r.active ? "Steam overlay now active" : "Steam overlay now inactive");
    }

    void OnUserStatsReceived(const steam::UserStatsReceived& r) {
        SteamLog("OnUserStatsReceived");
        if (r.gameId == gameId) {
            if (r.result == steam::kResultOK) {
                for (STEAM_ACHIEVEMENT& a : achievements) {
                    ReadAchievement(a);
                }
            } else {
                SteamLog(" ... failed");
            }
        }
        DonePending();
    }

    void ReadAchievement(STEAM_ACHIEVEMENT& a) {
        const auto& f = api();
        bool achieved = false;
        f.SteamAPI_ISteamUserStats_GetAchievement(stats(), a.apiName, &achieved);
        a.achieved = achieved;
        a.displayName = Attribute(a.apiName, "name");
        a.description = Attribute(a.apiName, "desc");
        a.icon = f.SteamAPI_ISteamUserStats_GetAchievementIcon(stats(), a.apiName);
        std::int32_t value = a.statValue;
        if (f.SteamAPI_ISteamUserStats_GetStatInt32(stats(), a.statName, &value)) {
            a.statValue = value;
        }
        std::int32_t low = a.progressMin, high = a.progressMax;
        if (f.SteamAPI_ISteamUserStats_GetAchievementProgressLimitsInt32(stats(), a.apiName, &low, &high)) {
            a.progressMin = low;
            a.progressMax = high;
        }
        SteamLog(std::to_string(a.index) + ":" + std::to_string(a.statValue) + "]" + (a.achieved ? "1" : "0") + ">" +
            hvn::Unicode::ToUTF8(a.displayName) + " " + hvn::Unicode::ToUTF8(a.description));
    }

    hvn::String Attribute(const char* apiName, const char* key) const {
        const char* text = api().SteamAPI_ISteamUserStats_GetAchievementDisplayAttribute(stats(), apiName, key);
        return text ? hvn::Unicode::FromUTF8(text) : hvn::String();
    }

    void OnUserStatsStored(const steam::UserStatsStored& r) {
        SteamLog("OnUserStatsStored " + std::to_string(r.result));
        DonePending();
    }
    void OnAchievementStored(const steam::UserAchievementStored&) {
        SteamLog("OnAchievementStored");
        DonePending();
    }

    void OnFindLeaderboard(const steam::LeaderboardFindResult& r, bool) {
        SteamLog("OnFindLeaderboard");
        if (nextLeaderboard < static_cast<std::int32_t>(leaderboards.size())) {
            STEAM_LEADERBOARD& l = leaderboards[static_cast<std::size_t>(nextLeaderboard)];
            if (r.found) {
                l.handle = r.leaderboard;
                SteamLog(std::string("Leaderboard found - ") + l.name);
                l.entryCount = api().SteamAPI_ISteamUserStats_GetLeaderboardEntryCount(stats(), l.handle);
            } else {
                l.handle = 0;
                SteamLog(std::string("Leaderboard could not be found - ") + l.name);
            }
        }
        DonePending();
        ++nextLeaderboard;
        FindNext();
    }

    void OnUploadScore(const steam::LeaderboardScoreUploaded& r, bool ioFailure) {
        SteamLog("OnUploadScore");
        SteamLog(!r.success || ioFailure ? "Leaderboard could not be uploaded - " : "Leaderboard uploaded - ");
        DonePending();
    }

    void OnDownLoadLeaderBoard(const steam::LeaderboardScoresDownloaded& r, bool ioFailure) {
        SteamLog("OnDownLoadLeaderBoard");
        if (ioFailure) {
            SteamLog("OnDownLoadLeaderBoard failed");
        } else {
            SteamLog("OnDownLoadLeaderBoard : found entries " + std::to_string(r.entryCount));
            rows.clear();
            const int count = std::clamp(r.entryCount, 0, kMaxDownloadedRows);
            for (int i = 0; i < count; ++i) {
                steam::LeaderboardEntry e{};
                if (!api().SteamAPI_ISteamUserStats_GetDownloadedLeaderboardEntry(stats(), r.entries, i, &e, nullptr, 0)) {
                    continue;
                }
                const char* name = api().SteamAPI_ISteamFriends_GetFriendPersonaName(client->friends(), e.user);
                STEAM_LEADERBOARD_ROW row{e.user, e.globalRank, e.score, name ? name : ""};
                SteamLog("LeaderBoard " + std::to_string(i) + ":" + std::to_string(e.score) + " " + row.userName);
                rows.push_back(std::move(row));
            }
            downloaded = true;
        }
        DonePending();
    }

    // Teardown: the client first, then every registration the wrapper still holds.
    void Close() {
        if (mode != kModeOff) {
            api().SteamAPI_Shutdown();
        }
        download.Clear();
        for (auto& slot : uploads) {
            slot.Clear();
        }
        find.Clear();
        api().SteamAPI_UnregisterCallback(&overlay);
        api().SteamAPI_UnregisterCallback(&statsReceived);
        api().SteamAPI_UnregisterCallback(&statsStored);
        api().SteamAPI_UnregisterCallback(&achievementStored);
    }

    std::unique_ptr<steam::Client> client;
    bool storeRequested = false;
    std::int32_t mode = kModeOff;
    std::uint32_t appId = 0;
    std::int32_t pending = 0;
    std::int32_t storeDelay = 0;
    std::mutex mutex; // guards pending
    std::uint64_t gameId = 0;
    std::deque<std::string> names;
    std::vector<STEAM_ACHIEVEMENT> achievements;
    std::vector<STEAM_LEADERBOARD> leaderboards;
    Callback<steam::GameOverlayActivated> overlay{*this, &Impl::OnGameOverlayActivated, steam::kGameOverlayActivated};
    Callback<steam::UserStatsReceived> statsReceived{*this, &Impl::OnUserStatsReceived, steam::kUserStatsReceived};
    Callback<steam::UserStatsStored> statsStored{*this, &Impl::OnUserStatsStored, steam::kUserStatsStored};
    Callback<steam::UserAchievementStored> achievementStored{*this, &Impl::OnAchievementStored,
                                                            steam::kUserAchievementStored};
    std::int32_t nextLeaderboard = 0;
    CallSlot<steam::LeaderboardFindResult> find{*this, &Impl::OnFindLeaderboard, steam::kLeaderboardFindResult};
    std::deque<CallSlot<steam::LeaderboardScoreUploaded>> uploads;
    std::vector<STEAM_LEADERBOARD_ROW> rows;
    bool downloaded = false;
    CallSlot<steam::LeaderboardScoresDownloaded> download{*this, &Impl::OnDownLoadLeaderBoard,
                                                          steam::kLeaderboardScoresDownloaded};
};

STEAM::Impl* STEAM::Active() {
    return g_steam && g_steam->m_impl->mode != kModeOff ? g_steam->m_impl.get() : nullptr;
}

STEAM::STEAM(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
STEAM::~STEAM() = default;

bool STEAM::Start(std::int32_t mode, std::uint32_t appId, const QD_PROJECT&, const std::string& library) {
    if (appId == 0 || mode == kModeOff) {
        return true;
    }
    Shutdown(); // a second start replaces the first wrapper
    std::unique_ptr<steam::Client> client = steam::Client::Load(library);
    if (!client || !client->Init()) {
        SteamLog("Steam Api failed");
        return false;
    }
    g_steam = new STEAM(std::make_unique<Impl>(std::move(client), mode, appId));
    g_handheld = false;
    Impl& s = *g_steam->m_impl;
    s.gameId = s.api().SteamAPI_ISteamUtils_GetAppID(s.client->utils()) & 0xffffffu;
    g_handheld = s.api().SteamAPI_ISteamUtils_IsSteamRunningOnSteamDeck(s.client->utils());
    if (mode == kModeEditor) {
        for (const auto& [apiName, statName] : kEditorAchievements) {
            s.AddAchievement(apiName, statName);
        }
        for (const char* name : kEditorLeaderboards) {
            s.AddLeaderboard(name);
        }
    } else if (mode == kModeGame && s.client->timeline()) {
        s.api().SteamAPI_ISteamTimeline_SetTimelineGameMode(s.client->timeline(), steam::kTimelineGameModePlaying);
    }
    return true;
}

void STEAM::LoadAchievements(const QD_PROJECT& project) {
    if (!g_steam) {
        return;
    }
    Impl& s = *g_steam->m_impl;
    for (const QD_ACHIEVEMENT& a : project.achievements) {
        s.AddAchievement(a.achievement, a.stats);
    }
    if (s.mode != kModeOff) {
        if (s.api().SteamAPI_ISteamUserStats_RequestCurrentStats(s.stats())) {
            s.AddPending();
        } else {
            SteamLog("RequestCurrentStats failed");
        }
    }
}

void STEAM::LoadLeaderboards(const QD_PROJECT& project) {
    if (!g_steam) {
        return;
    }
    Impl& s = *g_steam->m_impl;
    for (const QD_LEADERBOARD& l : project.leaderboards) {
        s.AddLeaderboard(l.name);
    }
    s.nextLeaderboard = 0;
    FindNextLeaderboard();
}

void STEAM::FindNextLeaderboard() {
    if (Impl* s = Active()) {
        s->FindNext();
    }
}

void STEAM::Update() {
    Impl* s = Active();
    if (!s) {
        return;
    }
    if (s->storeDelay > 0) {
        --s->storeDelay;
    }
    if (s->storeRequested && s->storeDelay == 0) {
        s->api().SteamAPI_ISteamUserStats_StoreStats(s->stats());
        s->AddPending();
        s->storeRequested = false;
        s->storeDelay = kStoreDelayFrames;
    }
    s->api().SteamAPI_RunCallbacks();
}

void STEAM::SetLeaderBoardScore(std::int32_t index, std::int32_t score) {
    Impl* s = Active();
    if (!s) {
        return;
    }
    SteamLog("SetLeaderBoardScore " + std::to_string(index) + " " + std::to_string(score));
    if (index < 0 || index >= static_cast<std::int32_t>(s->leaderboards.size())) {
        return;
    }
    const STEAM_LEADERBOARD& l = s->leaderboards[static_cast<std::size_t>(index)];
    const steam::CallHandle call = s->api().SteamAPI_ISteamUserStats_UploadLeaderboardScore(
        s->stats(), l.handle, steam::kUploadKeepBest, score, nullptr, 0);
    if (call == 0) {
        SteamLog(std::string("UploadLeaderboardScore failed - ") + l.name);
        return;
    }
    s->uploads[static_cast<std::size_t>(index)].Set(call);
    s->AddPending();
}

void STEAM::SetAchievement(std::int32_t index) {
    Impl* s = Active();
    if (!s || index < 0 || index >= static_cast<std::int32_t>(s->achievements.size())) {
        return;
    }
    STEAM_ACHIEVEMENT& a = s->achievements[static_cast<std::size_t>(index)];
    s->api().SteamAPI_ISteamUserStats_SetAchievement(s->stats(), a.apiName);
    a.achieved = true;
    s->storeRequested = true;
}

void STEAM::SetStat(std::int32_t index, std::int32_t value) {
    Impl* s = Active();
    if (!s || index < 0 || index >= static_cast<std::int32_t>(s->achievements.size())) {
        return;
    }
    STEAM_ACHIEVEMENT& a = s->achievements[static_cast<std::size_t>(index)];
    // Limits as the client reported them; a reversed pair must not reach std::clamp.
    value = std::max(a.progressMin, std::min(value, a.progressMax));
    if (value != a.statValue) {
        s->api().SteamAPI_ISteamUserStats_SetStatInt32(s->stats(), a.statName, value);
        a.statValue = value;
        if (value == a.progressMax) {
            a.achieved = true;
        }
    }
    s->storeRequested = true;
}

bool STEAM::DownloadLeaderboard(std::int32_t index, std::chrono::milliseconds wait) {
    return DownloadLeaderboard(index, 1, kMaxDownloadedRows, wait);
}

bool STEAM::DownloadLeaderboard(std::int32_t index, std::int32_t firstRank, std::int32_t lastRank,
                                std::chrono::milliseconds wait) {
    Impl* s = Active();
    if (!s || index < 0 || index >= static_cast<std::int32_t>(s->leaderboards.size())) {
        return false;
    }
    const steam::CallHandle call = s->api().SteamAPI_ISteamUserStats_DownloadLeaderboardEntries(
        s->stats(), s->leaderboards[static_cast<std::size_t>(index)].handle, steam::kRequestGlobal, firstRank,
        lastRank);
    if (call == 0) {
        SteamLog("DownloadLeaderboardEntries failed");
        return false;
    }
    s->downloaded = false;
    s->download.Set(call);
    s->AddPending();
    for (std::int32_t round = 0; round < kDownloadRounds && s->Pending() > 0; ++round) {
        Update();
        std::this_thread::sleep_for(wait);
    }
    return s->downloaded;
}

std::int32_t STEAM::SmallAvatar(std::uint64_t user) {
    Impl* s = Active();
    return s ? s->api().SteamAPI_ISteamFriends_GetSmallFriendAvatar(s->client->friends(), user) : 0;
}

void STEAM::AddTimeline(const std::string& title, const char* icon) {
    const std::string utf8 = hvn::Unicode::ToUTF8(hvn::Unicode::FromCodePage(title, "CP932"));
    SteamLog("AddTimeline - " + utf8);
    Impl* s = Active();
    if (!s || !s->client->timeline()) {
        return;
    }
    s->api().SteamAPI_ISteamTimeline_AddTimelineEvent(s->client->timeline(), icon, utf8.c_str(), "CHAPTER", 0, 0.0f,
                                                      0.0f, steam::kTimelineClipStandard);
}

bool STEAM::Busy() {
    Impl* s = Active();
    return s && (s->storeRequested || s->Pending() > 0);
}

bool STEAM::Finish(std::int32_t rounds, std::chrono::milliseconds wait) {
    for (std::int32_t round = 0; round < rounds; ++round) {
        if (!g_steam) {
            return true;
        }
        if (!Busy()) {
            Shutdown();
            return true;
        }
        Update();
        SteamLog("BUSY");
        std::this_thread::sleep_for(wait);
    }
    return g_steam == nullptr;
}

void STEAM::Shutdown() {
    if (!g_steam) {
        return;
    }
    g_steam->m_impl->Close();
    delete g_steam;
    g_steam = nullptr;
    g_handheld = false;
}

STEAM* STEAM::Instance() { return g_steam; }
std::int32_t STEAM::Mode() { return g_steam ? g_steam->m_impl->mode : kModeOff; }
bool STEAM::Handheld() { return g_handheld; }
ZT_LEADERBOARD* STEAM::Leaderboard() { return g_steam ? &g_uploads : nullptr; }

const std::vector<STEAM_ACHIEVEMENT>& STEAM::Achievements() const { return m_impl->achievements; }
const std::vector<STEAM_LEADERBOARD>& STEAM::Leaderboards() const { return m_impl->leaderboards; }
const std::vector<STEAM_LEADERBOARD_ROW>& STEAM::DownloadedRows() const { return m_impl->rows; }
