// The Steam wrapper against the recording stand-in for the client library (steam_double/).
#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "QD/qd_project.hpp"
#include "shell/zt_leaderboard.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_steam.hpp"
#include "shell/zt_trace.hpp"

namespace zt_steam_test {

using namespace std::chrono_literals;

// Built from the test binary's own place, so the working directory does not matter.
std::string DoublePath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libsteam_double.so").string();
}

// Fixture for the wrapper's static STEAM functions. A test sets the double's answers with Set,
// drives the wrapper and compares the text of Calls(), in which the double notes one call per
// line; many tests compare the whole text, so an extra or reordered call fails them.
class SteamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Held open for the test, so the double's record outlives the wrapper's own handle.
        m_double = dlopen(DoublePath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_double, nullptr) << dlerror();
        m_set = reinterpret_cast<void (*)(const char*, long long)>(dlsym(m_double, "SteamDouble_Set"));
        m_calls = reinterpret_cast<const char* (*)()>(dlsym(m_double, "SteamDouble_Calls"));
        m_clear = reinterpret_cast<void (*)()>(dlsym(m_double, "SteamDouble_ClearCalls"));
        m_overlay = reinterpret_cast<void (*)(bool)>(dlsym(m_double, "SteamDouble_PostOverlay"));
        // Clears settings and calls left in the library by an earlier test.
        reinterpret_cast<void (*)()>(dlsym(m_double, "SteamDouble_Reset"))();

        project.APPID = 480;
        project.STEAM = true;
        // The pairs hold the statistic's name first and the achievement's API name second.
        project.achievements = {{"D_KILLS", "A_KILLS"}, {"D_STAGES", "A_STAGES"}};
        project.leaderboards = {{"HIGH", "", false}, {"NORMAL", "", false}, {"EASY", "", false}};
    }
    void TearDown() override {
        // Several tests have already shut the wrapper down or never got one, so this call has to
        // work without a wrapper. It comes before dlclose, while the double's record can still be
        // written.
        STEAM::Shutdown();
        if (m_double) {
            dlclose(m_double);
        }
    }

    void Set(const char* key, long long value) { m_set(key, value); }
    std::string Calls() const { return m_calls(); }
    void ClearCalls() { m_clear(); }
    bool Start(std::int32_t mode = STEAM::kModeGame) {
        return STEAM::Start(mode, static_cast<std::uint32_t>(project.APPID), project, DoublePath());
    }
    // Start as Main does: the game's lists, then one frame per result until the finds are done.
    void StartGame(std::int32_t mode = STEAM::kModeGame) {
        // A failed assertion leaves this helper but not the calling test.
        ASSERT_TRUE(Start(mode));
        STEAM::LoadAchievements(project);
        STEAM::LoadLeaderboards(project);
        // Finds are answered one per frame, so eight frames are enough for the longest list used
        // here, the five leaderboards of editor mode.
        for (int frame = 0; frame < 8; ++frame) {
            STEAM::Update();
        }
        // Tests that use StartGame therefore see the calls they cause themselves, without those of
        // the start. A test about the start sequence has to use Start instead.
        ClearCalls();
    }

    QD_PROJECT project;
    void (*m_overlay)(bool) = nullptr;

private:
    void* m_double = nullptr;
    void (*m_set)(const char*, long long) = nullptr;
    const char* (*m_calls)() = nullptr;
    void (*m_clear)() = nullptr;
};

TEST_F(SteamTest, WithoutWrapperEveryCallIsANoOp) {
    struct Case {
        std::int32_t mode;
        std::uint32_t appId;
    };
    // Either the mode or a zero application id is enough to leave Steam out. Start still returns
    // true, because running without Steam is not a failure.
    for (const Case c : {Case{STEAM::kModeOff, 480}, Case{STEAM::kModeGame, 0}, Case{STEAM::kModeEditor, 0}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(STEAM::Start(c.mode, c.appId, project, DoublePath()));
        EXPECT_EQ(STEAM::Instance(), nullptr);
        EXPECT_EQ(STEAM::Leaderboard(), nullptr);
        STEAM::LoadAchievements(project);
        STEAM::LoadLeaderboards(project);
        STEAM::SetAchievement(0);
        STEAM::SetStat(0, 5);
        STEAM::SetLeaderBoardScore(0, 100);
        STEAM::AddTimeline("STAGE 1", "steam_marker");
        STEAM::Update();
        // A download is the one request here that reports failure, since there are no rows to
        // show.
        EXPECT_FALSE(STEAM::DownloadLeaderboard(0, 0ms));
        EXPECT_FALSE(STEAM::Busy());
        // With nothing pending, finishing succeeds at once, so a caller can use the same exit path
        // with and without Steam.
        EXPECT_TRUE(STEAM::Finish(50, 0ms));
        // The mode reported is that of the running wrapper, not the one asked for in Start.
        EXPECT_EQ(STEAM::Mode(), STEAM::kModeOff);
        EXPECT_FALSE(STEAM::Handheld());
        EXPECT_EQ(Calls(), ""); // the client library was not even started
    }
}

TEST_F(SteamTest, AClientThatDoesNotStartLeavesNoWrapper) {
    // Unlike Steam being left out, a library that cannot be loaded makes Start return false.
    EXPECT_FALSE(STEAM::Start(STEAM::kModeGame, 480, project, "/nonexistent/libsteam_api.so"));
    EXPECT_EQ(STEAM::Instance(), nullptr);

    Set("init", 1); // the client refuses
    EXPECT_FALSE(Start());
    EXPECT_EQ(STEAM::Instance(), nullptr);
    // After the refusal no callback is registered, and Shutdown is not called for a client that
    // never started.
    EXPECT_EQ(Calls(), "Init SteamUtils010\n");
}

TEST_F(SteamTest, StartRegistersCallbacksAndSetsTheTimelineMode) {
    // Set before Start, as the settings must be in place when the wrapper asks for them.
    Set("deck", 1);
    ASSERT_TRUE(Start());
    ASSERT_NE(STEAM::Instance(), nullptr);
    EXPECT_EQ(STEAM::Mode(), STEAM::kModeGame);
    EXPECT_TRUE(STEAM::Handheld());
    EXPECT_EQ(Calls(), "Init SteamUtils010\nRegisterCallback 331\nRegisterCallback 1101\nRegisterCallback 1102\n"
                       "RegisterCallback 1103\nSetTimelineGameMode 1\n");
    // Start leaves both lists empty; they are filled by LoadAchievements and LoadLeaderboards.
    EXPECT_TRUE(STEAM::Instance()->Achievements().empty());
    EXPECT_TRUE(STEAM::Instance()->Leaderboards().empty());
}

TEST_F(SteamTest, LeaderboardsAreFoundOneAtATimeInOrder) {
    // Start is used directly because StartGame would already have run the finds and cleared their
    // record.
    ASSERT_TRUE(Start());
    STEAM::LoadAchievements(project);
    STEAM::LoadLeaderboards(project);
    // Loading sends the first find alone; the next one waits for its answer.
    EXPECT_EQ(Calls().find("FindLeaderboard NORMAL"), std::string::npos);
    EXPECT_NE(Calls().find("RequestCurrentStats\nFindLeaderboard HIGH\n"), std::string::npos);
    for (const char* next : {"NORMAL", "EASY"}) {
        ClearCalls();
        STEAM::Update(); // the previous find's result arrives and sends the next find
        EXPECT_EQ(Calls(), std::string("FindLeaderboard ") + next + "\n");
    }
    ClearCalls();
    STEAM::Update();
    STEAM::Update();
    EXPECT_EQ(Calls(), ""); // all three found: the chain is over
    const auto& boards = STEAM::Instance()->Leaderboards();
    ASSERT_EQ(boards.size(), 3u);
    for (std::size_t i = 0; i < boards.size(); ++i) {
        EXPECT_EQ(boards[i].index, static_cast<std::int32_t>(i));
        // The double hands out 500, 501 and 502 in the order of the finds. Later tests rely on
        // this: leaderboard 1 appears as 501 in their expected calls.
        EXPECT_EQ(boards[i].handle, 500u + i);
        EXPECT_EQ(boards[i].entryCount, 42);
    }
    EXPECT_FALSE(STEAM::Busy());
}

TEST_F(SteamTest, FindFailuresKeepHandleZeroOrStopTheChain) {
    // Here the client answers that there is no such leaderboard, so the entry stays in the list
    // with handle 0.
    Set("notfound", 1);
    StartGame();
    for (const STEAM_LEADERBOARD& l : STEAM::Instance()->Leaderboards()) {
        EXPECT_EQ(l.handle, 0u);
    }
    // The double's settings outlast the wrapper, so after the shutdown the first failure is
    // switched off before the second is set.
    STEAM::Shutdown();

    Set("notfound", 0);
    // Now the find call itself is refused. No answer will come to send the next find, so NORMAL is
    // never asked for, and Busy must not wait for it.
    Set("refusefind", 1);
    ClearCalls();
    ASSERT_TRUE(Start());
    STEAM::LoadLeaderboards(project);
    STEAM::Update();
    STEAM::Update();
    const std::string calls = Calls();
    EXPECT_NE(calls.find("FindLeaderboard HIGH"), std::string::npos);
    EXPECT_EQ(calls.find("FindLeaderboard NORMAL"), std::string::npos);
    EXPECT_FALSE(STEAM::Busy());
}

TEST_F(SteamTest, StatisticsArriveForTheGamesAchievements) {
    // The statistics arrive during StartGame's frames, so the values have to be set before it.
    Set("stat", 4);
    Set("achieved", 1);
    StartGame();
    const auto& list = STEAM::Instance()->Achievements();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[1].apiName, "A_STAGES");
    EXPECT_STREQ(list[1].statName, "D_STAGES");
    EXPECT_EQ(list[1].index, 1);
    EXPECT_TRUE(list[1].achieved);
    EXPECT_EQ(list[1].statValue, 4);
    // The client supplies this maximum. The test of stored changes depends on it: a statistic of
    // 99 is cut to 10.
    EXPECT_EQ(list[1].progressMax, 10);
    EXPECT_EQ(list[1].icon, 7);
    EXPECT_EQ(list[1].displayName, U"Shown name");
    EXPECT_EQ(list[1].description, U"What to do");
}

TEST_F(SteamTest, StatisticsForAnotherGameOrAFailureChangeNothing) {
    struct Case {
        const char* key;
        long long value;
    };
    // The first case is an answer with a failure result, the second a successful answer for game
    // 481 while the wrapper runs as 480.
    for (const Case c : {Case{"statsresult", 2}, Case{"statsgameid", 481}}) {
        SCOPED_TRACE(c.key);
        Set(c.key, c.value);
        ASSERT_TRUE(Start());
        STEAM::LoadAchievements(project);
        STEAM::Update();
        EXPECT_FALSE(STEAM::Busy()); // the answer still counts
        // Zero and the empty name are the values from before the answer, so nothing was copied
        // from it.
        EXPECT_EQ(STEAM::Instance()->Achievements()[0].progressMax, 0);
        EXPECT_TRUE(STEAM::Instance()->Achievements()[0].displayName.empty());
        STEAM::Shutdown();
        // Puts back the good value so that the next case fails for its own reason alone. Comparing
        // with a std::string compares the text; two plain pointers would compare addresses.
        Set(c.key, c.key == std::string("statsresult") ? 1 : 480);
    }
}

TEST_F(SteamTest, AchievementChangesAreStoredAtMostOncePerSixtyFrames) {
    StartGame();
    STEAM::SetAchievement(0);
    STEAM::SetStat(1, 99); // clamped to the progress maximum, which achieves it
    EXPECT_TRUE(STEAM::Busy());
    // Changes go to the client at once, and only StoreStats is held back. Reaching the maximum
    // marks the second achievement as achieved without a SetAchievement call for it.
    EXPECT_EQ(Calls(), "SetAchievement A_KILLS\nSetStat D_STAGES 10\n");
    EXPECT_TRUE(STEAM::Instance()->Achievements()[1].achieved);
    ClearCalls();

    STEAM::Update();
    // No delay is running yet, so the first change is stored in the very next frame, and one
    // StoreStats covers both changes.
    EXPECT_EQ(Calls(), "StoreStats\n");
    ClearCalls();
    STEAM::SetStat(1, 2); // during the delay: waits for its end
    STEAM::SetStat(0, 1);
    // Runs one frame fewer than the delay, 59 for a delay of 60, so the store must still be
    // missing after the loop and appear with the single update that follows.
    for (int frame = 1; frame < STEAM::kStoreDelayFrames; ++frame) {
        STEAM::Update();
    }
    EXPECT_EQ(Calls(), "SetStat D_STAGES 2\nSetStat D_KILLS 1\n");
    STEAM::Update();
    EXPECT_EQ(Calls(), "SetStat D_STAGES 2\nSetStat D_KILLS 1\nStoreStats\n");
    // The store counts as pending until its answer arrives, which takes this further frame.
    STEAM::Update();
    EXPECT_FALSE(STEAM::Busy());

    ClearCalls();
    STEAM::SetStat(0, 1); // unchanged: not sent again
    STEAM::SetAchievement(7); // outside the list
    EXPECT_EQ(Calls(), "");
}

TEST_F(SteamTest, ScoresUploadKeepBestToFoundLeaderboards) {
    StartGame();
    STEAM::SetLeaderBoardScore(1, 5000);
    STEAM::SetLeaderBoardScore(3, 7000); // outside the list: nothing sent
    STEAM::SetLeaderBoardScore(-1, 7000);
    // Index 1 is the second leaderboard, NORMAL, with handle 501. Indexes 3 and -1 lie just
    // outside the three entries on either side and must leave no line.
    EXPECT_EQ(Calls(), "UploadLeaderboardScore 501 1 5000 0\n");
    EXPECT_TRUE(STEAM::Busy());
    STEAM::Update();
    EXPECT_FALSE(STEAM::Busy());

    // The score store's view: a game's rankings go to its own leaderboards.
    ClearCalls();
    ZT_LEADERBOARD* uploads = STEAM::Leaderboard();
    ASSERT_NE(uploads, nullptr);
    EXPECT_EQ(uploads->Mode(), STEAM::kModeGame);
    uploads->SetLeaderBoardScore(0, 123);
    EXPECT_EQ(Calls(), "UploadLeaderboardScore 500 1 123 0\n");

    // A second upload to one leaderboard replaces the call still pending there.
    ClearCalls();
    // The upload of 123 has not been answered, as no update ran since. Its call result is
    // unregistered, so one answer is enough to end the waiting.
    STEAM::SetLeaderBoardScore(0, 124);
    EXPECT_NE(Calls().find("UnregisterCallResult"), std::string::npos);
    STEAM::Update();
    EXPECT_FALSE(STEAM::Busy()) << "the replaced call's answer is not awaited";
}

// What the runtime's script commands reach through the game's host.
TEST_F(SteamTest, TheHostHandsAchievementsAndScoresToTheWrapper) {
    ZT_PLAYER_SETTINGS settings;
    ZT_TRACE trace;
    ZT_SCORE score(project, settings, trace.Flags());
    // The host is built before Steam starts and still reaches the wrapper afterwards, so it has to
    // look the wrapper up when it is called and not once when it is built.
    ZT_SHELL_HOST host(project, trace, score);
    ZT_ACHIEVEMENT record;
    // Without a wrapper the host reports -1 and leaves achievement queries unanswered.
    EXPECT_EQ(host.SteamMode(), -1);
    EXPECT_FALSE(host.SteamAchievement(0, record));

    StartGame();
    EXPECT_EQ(host.SteamMode(), STEAM::kModeGame);
    host.SteamUnlock(0);
    host.SteamSetStat(1, 2);
    host.SteamUploadScore(1, 5000);
    EXPECT_EQ(Calls(), "SetAchievement A_KILLS\nSetStat D_STAGES 2\nUploadLeaderboardScore 501 1 5000 0\n");
    ASSERT_TRUE(host.SteamAchievement(1, record));
    EXPECT_FALSE(record.achieved);
    // The new value can be read back before any update or store, because the wrapper's own list
    // changes together with the call to the client.
    EXPECT_EQ(record.statValue, 2);
    EXPECT_EQ(record.statMax, STEAM::Instance()->Achievements()[1].progressMax);
    ASSERT_TRUE(host.SteamAchievement(0, record));
    EXPECT_TRUE(record.achieved);
    // Two achievements give the indexes 0 and 1, so 2 and -1 test both edges.
    EXPECT_FALSE(host.SteamAchievement(2, record));
    EXPECT_FALSE(host.SteamAchievement(-1, record));
}

TEST_F(SteamTest, EditorModeListsItsOwnEntriesFirst) {
    StartGame(STEAM::kModeEditor);
    const auto& achievements = STEAM::Instance()->Achievements();
    const auto& boards = STEAM::Instance()->Leaderboards();
    // Sixteen entries of the editor plus the project's two make 18; two leaderboards of the editor
    // plus the project's three make 5. The project's entries are therefore shifted: its
    // achievement 0 is found at index 16 and its leaderboard HIGH at index 2.
    ASSERT_EQ(achievements.size(), 18u);
    ASSERT_EQ(boards.size(), 5u);
    EXPECT_STREQ(achievements[0].apiName, "A_CREATE_PROJECT");
    EXPECT_STREQ(achievements[15].apiName, "A_BUILD");
    EXPECT_STREQ(achievements[16].apiName, "A_KILLS");
    EXPECT_EQ(achievements[16].index, 16);
    EXPECT_STREQ(boards[0].name, "SCORE_RANKING");
    EXPECT_STREQ(boards[1].name, "PLAY_DURATION");
    EXPECT_STREQ(boards[2].name, "HIGH");
    EXPECT_EQ(boards[2].index, 2);
    EXPECT_EQ(Calls().find("SetTimelineGameMode"), std::string::npos);
}

TEST_F(SteamTest, DownloadKeepsAtMostOnePage) {
    struct Case {
        long long reported;
        std::size_t kept;
    };
    StartGame();
    // The cases are a page partly filled, more rows reported than a page holds, and an empty
    // leaderboard. They share one wrapper, so each download also has to replace the rows of the
    // one before.
    for (const Case c : {Case{3, 3}, Case{250, 100}, Case{0, 0}}) {
        SCOPED_TRACE(c.reported);
        Set("entries", c.reported);
        ClearCalls();
        // The call waits for the answer itself, so the rows can be read right after it without an
        // update. An empty leaderboard still counts as a successful download.
        ASSERT_TRUE(STEAM::DownloadLeaderboard(2, 0ms));
        EXPECT_EQ(Calls(), "DownloadLeaderboardEntries 502 0 1 100\n");
        const auto& rows = STEAM::Instance()->DownloadedRows();
        ASSERT_EQ(rows.size(), c.kept);
        // With no rows there is no last one to read. For 250 reported rows the last one kept has
        // index 99: score 100000 - 99 = 99901 and user9099.
        if (!rows.empty()) {
            EXPECT_EQ(rows.back().score, 100000 - static_cast<std::int32_t>(c.kept - 1));
            EXPECT_EQ(rows.back().userName, "user" + std::to_string(9000 + c.kept - 1));
        }
    }
}

TEST_F(SteamTest, FinishWaitsForPendingWorkThenShutsDown) {
    StartGame();
    STEAM::SetAchievement(0);
    STEAM::SetLeaderBoardScore(0, 1);
    // Leaves just the calls that Finish causes, with an unsaved achievement and an unanswered
    // upload still waiting.
    ClearCalls();
    // Finish runs the updates itself, here without sleeping between them, so the test needs no
    // frames of its own.
    EXPECT_TRUE(STEAM::Finish(50, 0ms));
    EXPECT_EQ(STEAM::Instance(), nullptr);
    const std::string calls = Calls();
    // Changes must be stored before the client is shut down or the achievement would be lost. If
    // StoreStats were missing, find would return npos, the largest value, and the comparison would
    // fail.
    EXPECT_LT(calls.find("StoreStats"), calls.find("Shutdown"));
    EXPECT_NE(calls.find("UnregisterCallback 331\nUnregisterCallback 1101\nUnregisterCallback 1102\n"
                         "UnregisterCallback 1103\n"),
              std::string::npos);
}

TEST_F(SteamTest, AClientThatNeverAnswersIsLeftRunningAfterTheWait) {
    StartGame();
    // Set after StartGame, so the leaderboards are found normally and just the upload stays
    // unanswered.
    Set("hold", 1);
    STEAM::SetLeaderBoardScore(0, 1);
    // Giving up returns false and keeps the wrapper, so the caller decides what happens to it.
    EXPECT_FALSE(STEAM::Finish(5, 0ms));
    EXPECT_NE(STEAM::Instance(), nullptr);
    EXPECT_EQ(Calls().find("Shutdown"), std::string::npos);
    // Deleting it anyway unregisters the call still pending.
    STEAM::Shutdown();
    // The order matters: the client is shut down first, and the pending call result is
    // unregistered after that.
    EXPECT_NE(Calls().find("Shutdown\nUnregisterCallResult"), std::string::npos);
}

TEST_F(SteamTest, TimelineEventsCarryTheTitleAsUtf8) {
    StartGame();
    STEAM::AddTimeline("\x83\x58\x83\x65\x81\x5B\x83\x57 1", "steam_marker"); // "ステージ 1" in code page 932
    // The four katakana take two bytes each in code page 932 and three in UTF-8, so passing the
    // bytes on unchanged would not match. The icon name comes first in the call, before the title.
    EXPECT_EQ(Calls(), "AddTimelineEvent steam_marker \u30B9\u30C6\u30FC\u30B8 1 CHAPTER 0 0.000000 0.000000 2\n");

    STEAM::Shutdown();
    // The wrapper is started anew because the timeline is looked for when it starts. A client that
    // lacks it must still let Start succeed.
    Set("notimeline", 1);
    ASSERT_TRUE(Start());
    ClearCalls();
    STEAM::AddTimeline("X", "steam_death");
    EXPECT_EQ(Calls(), ""); // a client without the timeline
}

TEST_F(SteamTest, OverlayNoticesChangeNothing) {
    StartGame();
    m_overlay(true);
    // The posted notice is delivered by this update. It must neither count as pending work nor
    // cause a call to the client.
    STEAM::Update();
    EXPECT_FALSE(STEAM::Busy());
    EXPECT_EQ(Calls(), "");
}

} // namespace zt_steam_test
