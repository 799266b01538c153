// The demo game played headless: the scene flow, the stage-1 timeline, the player ship, the state
// hashes of two runs and of a recording played back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QD/qd_node.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace {

namespace g = demogame::guid;

constexpr std::uint32_t kZ = 1u << 0;
constexpr std::uint32_t kX = 1u << 1;
constexpr std::uint32_t kUp = 1u << 16;
constexpr std::uint32_t kLeft = 1u << 18;
constexpr std::int32_t kStartFrame = 60;

std::int32_t CountOf(const ZT_GAME& game, std::int32_t guid) {
    std::int32_t n = 0;
    for (const ZT_OBJECT* o : game.lists.objects) {
        n += o->Def != nullptr && o->Def->GUID == guid ? 1 : 0;
    }
    return n;
}

const ZT_OBJECT* FirstOf(const ZT_GAME& game, std::int32_t guid) {
    for (const ZT_OBJECT* o : game.lists.objects) {
        if (o->Def != nullptr && o->Def->GUID == guid) {
            return o;
        }
    }
    return nullptr;
}

} // namespace

class DemoRun : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new hvn::test::ScratchSubfolder("runner");
        s_archive = demogame::WriteDemoArchive(s_dir->path.string(), {}, &s_demoHashes);
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static runner::RunnerOptions Options() {
        runner::RunnerOptions options;
        options.archive = s_archive;
        options.tick = 0x1234u;
        return options;
    }
    // The autopilot's hashes for n frames.
    static std::vector<std::uint64_t> Hashes(std::int32_t frames) {
        runner::GameRunner run(Options());
        std::vector<std::uint64_t> out;
        for (std::int32_t f = 0; f < frames; ++f) {
            const auto word = runner::AutopilotWord(f, {run.Game().scene.current, run.Game().stage.frame, run.Game().continueScreen.showing});
            out.push_back(run.Frame(word).hash);
        }
        return out;
    }

    // The hashes of n frames of a recording played back as a demo or a ranking replay starts: the
    // seeds, the player, then stage play.
    static std::vector<std::uint64_t> PlayBack(const QD_NODE& saved, const runner::RunnerOptions& options, std::size_t n) {
        runner::GameRunner replay(options);
        replay.Trace().Read(saved);
        ZT_GAME& game = replay.Game();
        game.SeedRandom();
        game.CreatePlayer(game.stage.selectedPlayer);
        game.replay.replaying = true;
        game.scene.current = ZT_SCENE::Stage;
        game.scene.sub = ZT_SCENE_SUB::Start;
        std::vector<std::uint64_t> played;
        for (std::size_t f = 0; f < n; ++f) {
            played.push_back(replay.Frame(0).hash);
        }
        return played;
    }

    static hvn::test::ScratchSubfolder* s_dir;
    static std::string s_archive;
    static std::vector<std::uint64_t> s_demoHashes; // the packed demo's frames as recorded
};

hvn::test::ScratchSubfolder* DemoRun::s_dir = nullptr;
std::string DemoRun::s_archive;
std::vector<std::uint64_t> DemoRun::s_demoHashes;

TEST_F(DemoRun, TitleScrollsThenZStartsStageOneInTheSameStep) {
    runner::GameRunner run(Options());
    runner::FrameLine line = run.Frame(0);
    EXPECT_EQ(line.scene, ZT_SCENE::Title) << "scene 0 to the title in the first step";
    ZT_GAME& game = run.Game();
    ASSERT_NE(game.stage.current, nullptr);
    EXPECT_EQ(game.stage.current->GUID, g::ST_TITLE);
    ASSERT_NE(game.stage.mainLayer, nullptr);
    ASSERT_NE(game.stage.mainLayer->background, nullptr);
    for (std::int32_t f = 1; f < kStartFrame; ++f) {
        run.Frame(0);
    }
    // The title started in frame 0 and has scrolled once per step since.
    EXPECT_FLOAT_EQ(game.stage.mainLayer->background->ScrollPos.y, 1600.0f - 0.5f * kStartFrame);
    line = run.Frame(kZ);
    EXPECT_EQ(line.scene, ZT_SCENE::Stage);
    EXPECT_EQ(line.sub, ZT_SCENE_SUB::Running);
    EXPECT_EQ(game.stage.current->GUID, g::ST_STAGE1);
    EXPECT_EQ(line.stageFrame, 1);
    EXPECT_TRUE(game.replay.recording);
    EXPECT_EQ(run.Trace().Mode(), 2);
}

TEST_F(DemoRun, GameStartFillsEmptySheetsFromTheRootScript) {
    runner::GameRunner run(Options());
    const auto* base = run.Project().FindMngAs<QD_SCRIPT>(g::SC_BASE);
    const auto* popcorn = run.Project().FindMngAs<QD_SCRIPT>(g::SC_POPCORN);
    const auto* ship = run.Project().FindMngAs<QD_SCRIPT>(g::SC_SHIP);
    ASSERT_TRUE(base && popcorn && ship);
    const QD_SHEET& explode = base->sheets[11];
    ASSERT_TRUE(explode.HasGate());
    const QD_SHEET& inherited = popcorn->sheets[11];
    ASSERT_EQ(inherited.Count(), explode.Count());
    for (std::int32_t i = 0; i < explode.Count(); ++i) {
        EXPECT_EQ(inherited.cells[static_cast<std::size_t>(i)].GROUP, explode.cells[static_cast<std::size_t>(i)].GROUP);
        EXPECT_EQ(inherited.cells[static_cast<std::size_t>(i)].INDEX, explode.cells[static_cast<std::size_t>(i)].INDEX);
    }
    EXPECT_NE(popcorn->gates[11].cell, nullptr) << "the gate table points into the copied sheet";
    EXPECT_EQ(ship->sheets[11].Count(), 3) << "a script's own sheet stays";
    EXPECT_FALSE(popcorn->sheets[5].HasGate()) << "a sheet empty up the chain stays empty";
    EXPECT_EQ(run.Driver().DeepInheritance(), 0);
}

TEST_F(DemoRun, RankingFromTheTitleAndBackWithCancel) {
    constexpr std::uint32_t kC = 1u << 2;
    constexpr std::uint32_t kX = 1u << 1;
    runner::GameRunner run(Options());
    ZT_GAME& game = run.Game();
    run.Frame(0);
    run.Frame(kC);
    EXPECT_EQ(game.scene.current, ZT_SCENE::Ranking);
    ASSERT_NE(game.stage.current, nullptr);
    EXPECT_EQ(game.stage.current->GUID, g::ST_RANKING);
    EXPECT_EQ(CountOf(game, g::CH_RANKCTL), 1) << "its time-0 placement is there";
    EXPECT_FALSE(game.replay.recording);
    run.Frame(0);
    run.Frame(kX);
    EXPECT_EQ(game.scene.current, ZT_SCENE::Title);
    EXPECT_EQ(game.stage.current->GUID, g::ST_TITLE);
}

TEST_F(DemoRun, StageOneFormationArrivesAtFrameSixtyAndStageTwoFollowsTotalTime) {
    runner::GameRunner run(Options());
    ZT_GAME& game = run.Game();
    std::int32_t frame = 0;
    while (game.scene.current != ZT_SCENE::Stage) {
        ASSERT_LT(frame, 200);
        run.Frame(frame++ == kStartFrame ? kZ : 0u);
    }
    // The step whose timeline sees frame 60 makes the first popcorn at (32, -32).
    while (game.stage.frame < 60) {
        run.Frame(0);
        ASSERT_EQ(CountOf(game, g::CH_POPCORN), 0);
    }
    run.Frame(0);
    ASSERT_EQ(CountOf(game, g::CH_POPCORN), 1);
    const ZT_OBJECT* first = FirstOf(game, g::CH_POPCORN);
    EXPECT_FLOAT_EQ(first->World.Pos.x, 32.0f);
    EXPECT_FLOAT_EQ(first->World.Pos.y, -32.0f);
    const std::uint32_t serial = first->Serial;
    std::vector<std::int32_t> spawnFrames{61};
    std::int32_t dyingAt = 0;
    bool entered = false;
    bool outsideWhenDying = false;
    while (game.stage.frame < 300) {
        const std::int32_t before = CountOf(game, g::CH_POPCORN);
        run.Frame(0);
        if (CountOf(game, g::CH_POPCORN) > before) {
            spawnFrames.push_back(game.stage.frame);
        }
        const ZT_OBJECT* o = game.FindSerial(static_cast<std::int32_t>(serial));
        if (dyingAt == 0 && o != nullptr && o->Dying != 0) {
            dyingAt = game.stage.frame;
            outsideWhenDying = (o->State & ZT_STATE_INSIDE) == 0;
        }
        if (dyingAt == 0 && o != nullptr && (o->State & ZT_STATE_ENTERED) != 0) entered = true;
    }
    EXPECT_EQ(spawnFrames, (std::vector<std::int32_t>{61, 70, 79, 88, 97, 241, 250, 259, 268, 277}))
        << "five members 9 steps apart per formation";
    // Its script flies it through the play area; it dies in the update that takes it out again.
    EXPECT_TRUE(entered);
    EXPECT_NE(dyingAt, 0);
    EXPECT_TRUE(outsideWhenDying);
    EXPECT_EQ(game.stage.pendingFormations.size(), 1u) << "the first formation, whose members all left, is gone";

    // The autopilot flies the rest of the stage: an idle ship would lose every life and continue.
    std::int32_t peak = 0;
    std::int32_t steps = 0;
    while (game.stage.index == 0) {
        ASSERT_EQ(game.scene.current, ZT_SCENE::Stage);
        ASSERT_LE(game.stage.frame, 2701);
        ASSERT_LT(++steps, 20000);
        const auto line = run.Frame(runner::AutopilotWord(steps, {game.scene.current, game.stage.frame, game.continueScreen.showing}));
        peak = std::max(peak, line.live);
    }
    EXPECT_EQ(game.stage.current->GUID, g::ST_STAGE2);
    EXPECT_EQ(game.stage.frame, 1) << "stage 2 starts in the step that sees frame 2701";
    EXPECT_LE(peak, game.project->MAXNORMAL);
}

TEST_F(DemoRun, AutopilotPlaysBothStagesAndTheEndingBackToTheTitle) {
    runner::GameRunner run(Options());
    ZT_GAME& game = run.Game();
    std::vector<std::pair<ZT_SCENE, std::int32_t>> flow; // scene, stage index as they change
    std::int64_t mostCharged = 0; // of the run-time budget, which the demo never reaches
    for (std::int32_t f = 0; f < 10600; ++f) {
        const auto line = run.Frame(runner::AutopilotWord(f, {game.scene.current, game.stage.frame, game.continueScreen.showing}));
        if (flow.empty() || flow.back() != std::pair{line.scene, line.stageIndex}) {
            flow.emplace_back(line.scene, line.stageIndex);
        }
        mostCharged = std::max(mostCharged, game.budget.SpentWork());
    }
    for (std::int32_t k = 0; k < ZT_RUN_KINDS; ++k) {
        EXPECT_EQ(game.budget.Refusals(static_cast<ZT_RUN_KIND>(k)), 0) << "kind " << k;
    }
    EXPECT_GT(mostCharged, 0) << "the boss's and the bomb's cells are charged";
    EXPECT_LT(mostCharged, ZT_RUN_BUDGET::kStepWork / 10);
    EXPECT_EQ(flow, (std::vector<std::pair<ZT_SCENE, std::int32_t>>{{ZT_SCENE::Title, 0},
                                                                     {ZT_SCENE::Stage, 0},
                                                                     {ZT_SCENE::Stage, 1},
                                                                     {ZT_SCENE::Ending, 2},
                                                                     {ZT_SCENE::NameEntry, 0},
                                                                     {ZT_SCENE::Title, 0}}));
    EXPECT_FALSE(game.replay.recording) << "the recording closed at the end of the game";
    EXPECT_TRUE(std::filesystem::exists("savedata/score.bin"));
}

TEST_F(DemoRun, LongAutopilotRunRecordsNoRuntimeError) {
    g_RuntimeError = {};
    g_RuntimeError.Kind = -1;
    runner::GameRunner run(Options());
    ZT_GAME& game = run.Game();
    std::int32_t stagePlay = 0;
    for (std::int32_t f = 0; f < 12000; ++f) {
        const auto line = run.Frame(runner::AutopilotWord(f, {game.scene.current, game.stage.frame, game.continueScreen.showing}));
        stagePlay += line.scene == ZT_SCENE::Stage ? 1 : 0;
        ASSERT_EQ(g_RuntimeError.Kind, -1) << "frame " << f << ", script " << g_RuntimeError.Guid << ", detail "
                                           << g_RuntimeError.Detail;
    }
    EXPECT_GT(stagePlay, 2700) << "both stages were played";
}

TEST_F(DemoRun, TwoRunsWithTheSameInputAndTickHashAlike) {
    const std::vector<std::uint64_t> a = Hashes(600);
    const std::vector<std::uint64_t> b = Hashes(600);
    EXPECT_EQ(a, b);
    EXPECT_NE(a[100], a[400]) << "the hash follows the state";
}

TEST_F(DemoRun, RecordingPlaysBackToTheSameHashes) {
    constexpr std::int32_t kFrames = 500;
    QD_NODE saved;
    std::vector<std::uint64_t> recorded;
    {
        runner::GameRunner run(Options());
        for (std::int32_t f = 0; f < kFrames; ++f) {
            const auto word = runner::AutopilotWord(f, {run.Game().scene.current, run.Game().stage.frame, run.Game().continueScreen.showing});
            const auto line = run.Frame(word);
            if (run.Game().scene.current == ZT_SCENE::Stage) {
                recorded.push_back(line.hash);
            }
        }
        run.Trace().End();
        run.Trace().Write(saved);
    }
    ASSERT_GT(recorded.size(), 100u);

    // Another tick: generator 1 must come from the recording's stage marker.
    runner::RunnerOptions options = Options();
    options.tick = 0x9999u;
    EXPECT_EQ(PlayBack(saved, options, recorded.size()), recorded);
}

// A recording bound of eight records: the start marker, the stage's three, two runs of the
// autopilot's input, the cut and the end. The recording stops there while the game plays on as it
// would have; played back, the replay follows the recorded runs and says where it was cut.
TEST_F(DemoRun, TheRecordingStopsAtItsBoundWhileTheGamePlaysOn) {
    constexpr std::int32_t kFrames = 500;
    constexpr std::size_t kBound = 8 * sizeof(ZT_TRACE_RECORD);
    const std::vector<std::uint64_t> whole = Hashes(kFrames);
    hvn::test::LogLines log;
    runner::RunnerOptions options = Options();
    options.recordingBytes = kBound;
    QD_NODE saved;
    std::vector<std::uint64_t> hashes, recorded;
    std::size_t cutAt = 0; // stage frames recorded before the cut
    {
        runner::GameRunner run(options);
        for (std::int32_t f = 0; f < kFrames; ++f) {
            const ZT_GAME& game = run.Game();
            const auto line = run.Frame(runner::AutopilotWord(f, {game.scene.current, game.stage.frame, game.continueScreen.showing}));
            hashes.push_back(line.hash);
            if (game.scene.current == ZT_SCENE::Stage) {
                recorded.push_back(line.hash);
            }
            ASSERT_LE(static_cast<std::size_t>(run.Trace().Position()) * sizeof(ZT_TRACE_RECORD), kBound);
            if (!run.Trace().Cut()) {
                cutAt = recorded.size();
            }
        }
        EXPECT_TRUE(run.Game().replay.recording);
        run.Trace().End();
        run.Trace().Write(saved);
    }
    EXPECT_EQ(hashes, whole) << "the game is the one it would have been";
    ASSERT_LT(cutAt + 100, recorded.size()) << "the game plays on for a hundred frames past the cut";
    EXPECT_EQ(hvn::test::Containing(log.lines(hvn::LogKind::Warning), U"The replay being recorded reached its bound of 96 bytes"), 1u);

    ZT_TRACE trace;
    trace.Read(saved);
    std::size_t covered = 0; // the frames the recorded runs hold
    for (std::int32_t i = 0; i < trace.EndPosition(); ++i) {
        const ZT_TRACE_RECORD& r = trace.Records()[static_cast<std::size_t>(i)];
        covered += (r.flags & 1) == 0 ? r.flags >> 1 : 0;
    }
    ASSERT_GT(covered, 100u);
    const std::vector<std::uint64_t> played = PlayBack(saved, Options(), recorded.size());
    EXPECT_EQ(std::vector<std::uint64_t>(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(covered)),
              std::vector<std::uint64_t>(recorded.begin(), recorded.begin() + static_cast<std::ptrdiff_t>(covered)));
    EXPECT_EQ(hvn::test::Containing(log.lines(hvn::LogKind::Warning), U"The replay ends here: its recording was cut at its bound"), 1u);
}

TEST_F(DemoRun, TheTitlePlaysThePackedDemoAfterItsIdleTimeAndAButtonEndsIt) {
    ASSERT_EQ(s_demoHashes.size(), static_cast<std::size_t>(demogame::kDemoFrames));
    // Another tick than the recording's: the demo's own stage marker seeds the game.
    runner::RunnerOptions options = Options();
    options.tick = 0x4321u;
    runner::GameRunner run(options);
    ZT_GAME& game = run.Game();
    const std::int32_t idleFrames = run.Project().AUTOSEC * 60;
    std::vector<std::uint64_t> played;
    std::int32_t frame = 0;
    for (; frame < idleFrames + 60 && played.empty(); ++frame) {
        const runner::FrameLine line = run.Frame(0);
        if (line.scene == ZT_SCENE::Stage) {
            played.push_back(line.hash);
        }
    }
    ASSERT_FALSE(played.empty()) << "no demo after the idle time";
    EXPECT_GE(frame, idleFrames);
    EXPECT_TRUE(game.replay.demo);
    EXPECT_TRUE(game.replay.replaying);
    constexpr std::size_t kCompared = 600;
    while (played.size() < kCompared) {
        played.push_back(run.Frame(0).hash);
    }
    EXPECT_EQ(played, std::vector<std::uint64_t>(s_demoHashes.begin(), s_demoHashes.begin() + kCompared));

    // Z ends the demo; the game goes back to the title, not into play.
    run.Frame(kZ);
    for (std::int32_t f = 0; f < 10 && game.scene.current != ZT_SCENE::Title; ++f) {
        run.Frame(0);
    }
    EXPECT_EQ(game.scene.current, ZT_SCENE::Title);
    EXPECT_FALSE(game.replay.demo);
    EXPECT_FALSE(game.replay.replaying);
}

// Stage 1 from the title's Z press; the ship has settled at the bottom of the play area.
static ZT_PLAYER& EnterStageOne(runner::GameRunner& run) {
    std::int32_t frame = 0;
    while (run.Game().scene.current != ZT_SCENE::Stage && frame < 200) {
        run.Frame(frame++ == kStartFrame ? kZ : 0u);
    }
    run.Frame(0);
    return *run.Game().lists.players[0];
}

TEST_F(DemoRun, ShipMovesFourPixelsAStepAndTwoPointEightFourPerAxisDiagonally) {
    runner::GameRunner run(Options());
    ZT_PLAYER& player = EnterStageOne(run);
    ASSERT_NE(player.ship, nullptr);
    EXPECT_FLOAT_EQ(player.ship->Pos.x, 192.0f);
    EXPECT_FLOAT_EQ(player.ship->Pos.y, 440.0f) << "spawned at 1.2 x 448 and clamped in";
    ZT_FLOAT2 at = player.ship->Pos;
    run.Frame(kLeft);
    EXPECT_FLOAT_EQ(player.ship->Pos.x, at.x - 4.0f);
    EXPECT_FLOAT_EQ(player.ship->Pos.y, at.y);
    at = player.ship->Pos;
    run.Frame(kUp | kLeft);
    EXPECT_FLOAT_EQ(player.ship->Pos.x, at.x - 2.84f);
    EXPECT_FLOAT_EQ(player.ship->Pos.y, at.y - 2.84f);
    EXPECT_EQ(player.ship->PatternCode, 2) << "banked left";
}

TEST_F(DemoRun, VulcanFiresOneShotEverySixStepsFromAboveTheShip) {
    runner::GameRunner run(Options());
    ZT_GAME& game = run.Game();
    ZT_PLAYER& player = EnterStageOne(run);
    ASSERT_NE(player.ship, nullptr);
    std::vector<std::int32_t> fired;
    for (std::int32_t i = 0; i < 19; ++i) {
        const std::int32_t before = CountOf(game, g::CH_PSHOT);
        run.Frame(kZ);
        if (CountOf(game, g::CH_PSHOT) == before + 1) {
            fired.push_back(i);
            // The newest shot: made at the ship + (0, -16) and moved once in its step.
            const ZT_OBJECT* shot = player.shots[ZT_PLAYER::kMain][player.shots[ZT_PLAYER::kMain].Count() - 1];
            EXPECT_FLOAT_EQ(shot->Vel.y, -12.0f);
            EXPECT_FLOAT_EQ(shot->World.Pos.x, player.ship->Pos.x);
            EXPECT_FLOAT_EQ(shot->World.Pos.y, player.ship->Pos.y - 16.0f - 12.0f);
            EXPECT_EQ(shot->PatternCode, 4);
        }
    }
    EXPECT_EQ(fired, (std::vector<std::int32_t>{0, 6, 12, 18}));
}

TEST_F(DemoRun, BombCostsOneBombAndGivesInvincibilityFrames) {
    runner::GameRunner run(Options());
    ZT_GAME& game = run.Game();
    ZT_PLAYER& player = EnterStageOne(run);
    ASSERT_NE(player.ship, nullptr);
    ASSERT_EQ(player.bombs, 3);
    run.Frame(kX);
    EXPECT_EQ(player.bombs, 2);
    EXPECT_EQ(CountOf(game, g::CH_BOMB), 1);
    // BOMBMUTEK 180, counted down by the ship's own update from its first step on.
    std::int32_t frames = 1;
    while (player.ship->Invincible > 0 && frames < 400) {
        run.Frame(frames == 2 ? kX : 0u); // a second press while the bomb lives does nothing
        ++frames;
    }
    EXPECT_EQ(frames, 180);
    EXPECT_EQ(player.bombs, 2);
    // A death refills the ship and gives DEADMUTEK 120 frames; the same ship object lives on.
    ZT_OBJECT* ship = player.ship;
    const std::int32_t remains = player.remains;
    player.OnDeath();
    EXPECT_EQ(player.ship, ship);
    EXPECT_EQ(ship->Invincible, 120);
    EXPECT_EQ(player.remains, remains - 1);
}

TEST_F(DemoRun, FormationKilledByThePlayerPaysItsBonusAndDropsThePowerUp) {
    runner::GameRunner run(Options());
    ZT_GAME& game = run.Game();
    ZT_PLAYER& player = EnterStageOne(run);
    ZT_OBJECT* ship = player.ship;
    ASSERT_NE(ship, nullptr);
    for (std::int32_t f = 0; f < 200 && CountOf(game, g::CH_POPCORN) < 5; ++f) {
        run.Frame(0);
    }
    std::vector<ZT_OBJECT*> members;
    for (ZT_OBJECT* o : game.lists.objects) {
        if (o->Def != nullptr && o->Def->GUID == g::CH_POPCORN) {
            members.push_back(o);
        }
    }
    ASSERT_EQ(members.size(), 5u);
    // The ship rams them one by one, as its shots would.
    ship->AttackPower = 100;
    const std::int32_t score = player.score;
    for (ZT_OBJECT* o : members) {
        game.OnHit(ship, o);
    }
    EXPECT_EQ(player.score, score + 5 * 100 + 1000);
    const ZT_OBJECT* item = FirstOf(game, g::CH_ITEM_P);
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(item->Pos.x, members.back()->World.Pos.x);
    EXPECT_FLOAT_EQ(item->Pos.y, members.back()->World.Pos.y);

    // Taking it raises the vulcan a level: two shots a volley.
    game.OnHit(ship, const_cast<ZT_OBJECT*>(item));
    for (std::int32_t f = 0; f < 12; ++f) {
        const std::int32_t before = CountOf(game, g::CH_PSHOT);
        run.Frame(kZ);
        const std::int32_t made = CountOf(game, g::CH_PSHOT) - before;
        if (made > 0) {
            EXPECT_EQ(made, 2);
            return;
        }
    }
    ADD_FAILURE() << "the vulcan did not fire";
}

// Stage 2 at once: stage 1's time runs out in the next step. The ship is kept untouchable, so
// the checks run without input and without a continue screen.
static ZT_PLAYER& EnterStageTwo(runner::GameRunner& run) {
    ZT_GAME& game = run.Game();
    ZT_PLAYER& player = EnterStageOne(run);
    game.stage.frame = game.stage.current->TOTALTIME;
    for (std::int32_t f = 0; f < 10 && game.stage.current->GUID != g::ST_STAGE2; ++f) {
        run.Frame(0);
    }
    return player;
}

static void Untouchable(ZT_PLAYER& player) {
    if (player.ship != nullptr) {
        player.ship->Invincible = 1 << 20;
    }
}

TEST_F(DemoRun, StageTwoTurretsRideTheScrollAndFallToThreeHits) {
    runner::GameRunner run(Options());
    ZT_GAME& game = run.Game();
    ZT_PLAYER& player = EnterStageTwo(run);
    ASSERT_EQ(game.stage.current->GUID, g::ST_STAGE2);
    ZT_OBJECT* turret = nullptr;
    for (std::int32_t f = 0; f < 2000 && turret == nullptr; ++f) {
        Untouchable(player);
        run.Frame(0);
        turret = const_cast<ZT_OBJECT*>(FirstOf(game, g::CH_TURRET));
    }
    ASSERT_NE(turret, nullptr);
    const ZT_BG& scroll = *game.stage.mainLayer->background;
    ASSERT_NE(scroll.ScrollSpeed.y, 0.0f);
    // No script moves it: each step it drifts by exactly the scroll.
    for (std::int32_t f = 0; f < 5; ++f) {
        const ZT_FLOAT2 before = turret->World.Pos;
        run.Frame(0);
        EXPECT_FLOAT_EQ(turret->World.Pos.x - before.x, scroll.ScrollSpeed.x);
        EXPECT_FLOAT_EQ(turret->World.Pos.y - before.y, scroll.ScrollSpeed.y);
    }
    // Life 6 against the vulcan's attack 2: the third hit kills, paying 200 and 10 POWER.
    ZT_OBJECT* shot = game.CreateObject(run.Project().FindMngAs<QD_OBJECT>(g::CH_PSHOT));
    ASSERT_NE(shot, nullptr);
    shot->OwnerPlayer = &player;
    const std::int32_t score = player.score;
    const std::int32_t power = player.Gauge(0);
    for (std::int32_t hit = 1; hit <= 3; ++hit) {
        game.OnHit(shot, turret);
        const bool destroyed = (turret->State & ZT_STATE_DESTROYED) != 0;
        EXPECT_EQ(destroyed, hit == 3) << "hit " << hit;
    }
    EXPECT_EQ(player.score - score, 200);
    EXPECT_EQ(player.Gauge(0) - power, 10);
}

TEST_F(DemoRun, BossIsUntouchableUntilItsEntryEndsThenChangesPhaseByLife) {
    runner::GameRunner run(Options());
    ZT_GAME& game = run.Game();
    ZT_PLAYER& player = EnterStageTwo(run);
    ASSERT_EQ(game.stage.current->GUID, g::ST_STAGE2);
    game.stage.frame = 1490; // what was due earlier comes at once
    ZT_OBJECT* boss = nullptr;
    for (std::int32_t f = 0; f < 100 && boss == nullptr; ++f) {
        Untouchable(player);
        run.Frame(0);
        boss = const_cast<ZT_OBJECT*>(FirstOf(game, g::CH_BOSS));
    }
    ASSERT_NE(boss, nullptr);
    const ZT_SCRIPT_TASK& task = boss->ScriptContext.Task[0];
    // God mode through the entry move (120 steps), off at its Flag.
    std::int32_t steps = 0;
    while ((boss->Attrib & ZT_ATTR_GOD) != 0 && steps < 400) {
        EXPECT_LT(task.Y, 4);
        Untouchable(player);
        run.Frame(0);
        ++steps;
    }
    EXPECT_GE(steps, 120);
    EXPECT_LT(steps, 400);
    EXPECT_EQ(boss->Life, 600);
    // Phases by life percent, p = life x 100 / 600: column 1 from 66 (life 401), column 2 from 33 (203).
    struct Phase {
        std::int32_t above, at, column;
    };
    for (const Phase phase : {Phase{402, 401, 1}, Phase{204, 203, 2}}) {
        boss->Life = phase.above;
        for (std::int32_t f = 0; f < 300; ++f) {
            Untouchable(player);
            run.Frame(0);
        }
        EXPECT_EQ(task.X, phase.column - 1) << "life " << phase.above;
        boss->Life = phase.at;
        for (std::int32_t f = 0; f < 600 && task.X != phase.column; ++f) {
            Untouchable(player);
            run.Frame(0);
        }
        EXPECT_EQ(task.X, phase.column) << "life " << phase.at;
    }
}

// A whole game in one runner, steered by the scene it is in: the ship fires but never dodges nor
// continues, so the game ends by game over with its entry ranked (at the first step of the
// game-over wait, which a replay skips); the name entry gets no input and
// closes by the ranking stage's own time-out. Returns the state hashes of its recorded steps.
static std::vector<std::uint64_t> PlayToGameOver(runner::GameRunner& run, std::int32_t& nameEntryFrames) {
    ZT_GAME& game = run.Game();
    std::vector<std::uint64_t> hashes;
    nameEntryFrames = 0;
    for (std::int32_t f = 0; f < 20000 && !(game.scene.current == ZT_SCENE::Title && !hashes.empty()); ++f) {
        std::uint32_t word = 0;
        if (game.scene.current == ZT_SCENE::Title) {
            word = game.stage.frame == 5 ? kZ : 0u;
        } else if (game.scene.current == ZT_SCENE::Stage && !game.continueScreen.showing) {
            word = kZ;
        } else if (game.scene.current == ZT_SCENE::Stage && game.continueScreen.phase == 2 && game.continueScreen.counter == 1) {
            word = kZ; // ends the game as the wait starts, as a replay does
        }
        const runner::FrameLine line = run.Frame(word);
        if (line.scene == ZT_SCENE::Stage && game.replay.recording) {
            hashes.push_back(line.hash);
        }
        nameEntryFrames += line.scene == ZT_SCENE::NameEntry ? 1 : 0;
    }
    return hashes;
}

// From the title: C opens the ranking, Z there replays the highlighted entry (the last ranked one).
static std::vector<std::uint64_t> ReplayFromTheRanking(runner::GameRunner& run, std::size_t steps) {
    constexpr std::uint32_t kC = 1u << 2;
    ZT_GAME& game = run.Game();
    for (std::int32_t f = 0; f < 100 && game.scene.current != ZT_SCENE::Ranking; ++f) {
        run.Frame(f == 1 ? kC : 0u);
    }
    run.Frame(0);
    std::vector<std::uint64_t> hashes{run.Frame(kZ).hash};
    EXPECT_TRUE(game.replay.replaying) << "no replay from the ranking";
    while (hashes.size() < steps && game.replay.replaying) {
        hashes.push_back(run.Frame(0).hash);
    }
    return hashes;
}

TEST_F(DemoRun, NameEntryAfterATimedOutRankingRunsItsFullTime) {
    constexpr std::uint32_t kC = 1u << 2;
    runner::GameRunner run(Options()); // saves in this test's own working folder
    ZT_GAME& game = run.Game();
    std::int32_t normal = 0;
    PlayToGameOver(run, normal);
    EXPECT_GT(normal, 900) << "the ranking stage times the entry out after 15 s";

    // The ranking left by its own time-out, then another game.
    for (std::int32_t f = 0; f < 100 && game.scene.current != ZT_SCENE::Ranking; ++f) {
        run.Frame(f == 1 ? kC : 0u);
    }
    std::int32_t rankingFrames = 0;
    while (game.scene.current == ZT_SCENE::Ranking && rankingFrames < 2000) {
        run.Frame(0);
        ++rankingFrames;
    }
    ASSERT_EQ(game.scene.current, ZT_SCENE::Title);
    EXPECT_GT(rankingFrames, 900) << "left by the time-out, not by a button";
    std::int32_t afterRanking = 0;
    PlayToGameOver(run, afterRanking);
    EXPECT_EQ(afterRanking, normal);
}

// The replay of a game hashes as the game did from its first step, also when a game came before
// it in the same process (its continue screen's state stays behind) and when the game started
// after the ranking.
TEST_F(DemoRun, RunsFromTheTitleAndAfterTheRankingReplayToTheirHashesFromTheFirstStep) {
    runner::GameRunner run(Options()); // saves in this test's own working folder
    ZT_GAME& game = run.Game();
    std::int32_t nameEntry = 0;
    const std::vector<std::uint64_t> fromTitle = PlayToGameOver(run, nameEntry);
    ASSERT_GT(fromTitle.size(), 600u);
    ASSERT_GT(nameEntry, 0) << "the game was not ranked";
    EXPECT_EQ(ReplayFromTheRanking(run, fromTitle.size()), fromTitle);

    // The replay ends in the ranking; a game started from there.
    for (std::int32_t f = 0; f < 3000 && game.scene.current != ZT_SCENE::Ranking; ++f) {
        run.Frame(0);
    }
    ASSERT_EQ(game.scene.current, ZT_SCENE::Ranking);
    run.Frame(0);
    run.Frame(1u << 1); // X: back to the title
    ASSERT_EQ(game.scene.current, ZT_SCENE::Title);
    const std::vector<std::uint64_t> afterRanking = PlayToGameOver(run, nameEntry);
    ASSERT_GT(afterRanking.size(), 600u);
    EXPECT_EQ(ReplayFromTheRanking(run, afterRanking.size()), afterRanking);
}
