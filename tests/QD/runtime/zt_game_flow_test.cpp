// The game step's input masks and pause, the stage timeline and formations, the scene flow, the
// continue screen and the frame tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "../asset_test_support.hpp"
#include "QD/qd_font.hpp"
#include "QD/qd_image_store.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_driver.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "QD/runtime/zt_player.hpp"
#include "framework/core/base/error.hpp"
#include "game_fixture.hpp"

namespace {

constexpr std::uint32_t kPause = 1u << 6;  // button 7, BUTTON00
constexpr std::uint32_t kDecide = 1u << 0; // button 1, BUTTON04
constexpr std::uint32_t kCancel = 1u << 1; // button 2, BUTTON05

// The steps, counted from the press, on which the held button repeats.
std::vector<std::int32_t> RepeatSteps(ZT_GAME& game, FakeHost& host, std::int32_t steps) {
    std::vector<std::int32_t> at;
    for (std::int32_t i = 0; i < steps; ++i) {
        host.words.held = 1u;
        game.UpdateInput();
        if (i > 0 && (game.input.repeatMask & 1u) != 0) {
            at.push_back(i);
        }
    }
    return at;
}

// A player the game owns, for a killer to pay.
ZT_PLAYER* AddPlayer(ZT_GAME& game) {
    auto* player = new ZT_PLAYER(&game, nullptr);
    game.lists.players.Add(player);
    return player;
}

} // namespace

TEST_F(GameTest, HeldButtonRepeatsAfterTenSixtiethsThenEverySix) {
    struct Case {
        std::int32_t fps;
        std::vector<std::int32_t> expected;
    };
    for (const Case& c : {Case{60, {10, 16, 22}}, Case{360, {60, 96, 132}}}) {
        project.FPS = c.fps;
        ZT_GAME fresh(project);
        fresh.host = &host;
        const std::int32_t steps = c.expected.back() + 1;
        EXPECT_EQ(RepeatSteps(fresh, host, steps), c.expected) << "FPS " << c.fps;
    }
}

TEST_F(GameTest, ALaterPressRestartsTheSharedRepeatCounter) {
    for (std::int32_t i = 0; i < 5; ++i) {
        host.words.held = 1u;
        game->UpdateInput();
    }
    std::vector<std::int32_t> at;
    for (std::int32_t i = 0; i < 17; ++i) {
        host.words.held = 3u; // the second button goes down at step 5
        game->UpdateInput();
        if (i > 0 && game->input.repeatMask == 3u) {
            at.push_back(i);
        }
    }
    EXPECT_EQ(at, (std::vector<std::int32_t>{10, 16}));
}

TEST_F(GameTest, ProjectWithoutSceneStagesPlaysItsFirstStageInTheFirstStep) {
    QD_STAGE* first = AddStage();
    Steps(1);
    EXPECT_EQ(game->scene.current, ZT_SCENE::Stage);
    EXPECT_EQ(game->scene.sub, ZT_SCENE_SUB::Running);
    EXPECT_EQ(game->stage.current, first);
    EXPECT_EQ(game->stage.frame, 1);
}

TEST_F(GameTest, PausePressUnpausesOneStepLaterUnseenByTheMasks) {
    QD_STAGE* stage = AddStage();
    auto* music = static_cast<QD_MUSIC*>(project.CreateMng(QD_KIND_MUSIC));
    stage->MAINBGM = QD_MNG_REF{music->GUID, music};
    Steps(3);
    Steps(1, kPause);
    ASSERT_TRUE(game->pause.paused);
    const std::int32_t frame = game->stage.frame;
    Steps(1, kPause); // still held: not a press
    Steps(1);
    Steps(1, kPause | kCancel);
    EXPECT_TRUE(game->pause.paused) << "the unpause press takes effect one step later";
    EXPECT_EQ(game->input.held & kCancel, 0u) << "the game's masks do not see that step's input";
    Steps(1);
    EXPECT_FALSE(game->pause.paused);
    EXPECT_EQ(game->stage.frame, frame) << "nothing ran while paused";
    Steps(1);
    EXPECT_EQ(game->stage.frame, frame + 1);
    EXPECT_EQ(host.bgmPauses, 1);
    EXPECT_EQ(host.bgmResumes, 1);
}

TEST_F(GameTest, StageWithPauseSetOrADemoCannotPause) {
    QD_STAGE* stage = AddStage();
    stage->PAUSE = true;
    Steps(2);
    Steps(1, kPause);
    EXPECT_FALSE(game->pause.paused);
    stage->PAUSE = false;
    game->replay.demo = true;
    Steps(1);
    Steps(1, kPause);
    EXPECT_FALSE(game->pause.paused);
}

TEST_F(GameTest, TimelineSortsByTimeAndQueuesTimeZeroAtTheStart) {
    QD_STAGE* stage = AddStage();
    QD_OBJECT* def = AddCharacter();
    Place(*stage, 0, def).PARAMA = '0';
    Place(*stage, 5, def).PARAMA = 'P';
    Place(*stage, 5, def).PARAMA = 'Q';
    Place(*stage, 3, def).PARAMA = 'R';
    game->StartStage(stage);
    std::string order;
    for (const QD_STAGE_PLACE* p : stage->timeList) {
        order += static_cast<char>(p->PARAMA);
    }
    EXPECT_EQ(order, "0RQP");
    ASSERT_EQ(game->lists.objects.Count(), 1) << "due at frame 0: there before the first step";
    EXPECT_EQ(game->lists.objects[0]->ParamA, '0');
    EXPECT_EQ(game->lists.objects[0]->World.Pos.y, -32.0f) << "placed and its world block set";
}

TEST_F(GameTest, APlacedObjectsJointSegmentsTakeThePlacementsParameters) {
    QD_STAGE* stage = AddStage();
    QD_OBJECT* segment = AddCharacter();
    QD_OBJECT* chain = AddCharacter(ZT_ATTR_JOINTS);
    QD_OBJECT_JOINT joint;
    joint.OBJECTGUID = segment->GUID;
    joint.object = segment;
    chain->BORN.joints = {joint, joint};
    QD_STAGE_PLACE& place = Place(*stage, 0, chain);
    place.PARAMA = 7;
    place.PARAMB = -3;
    game->StartStage(stage);
    ASSERT_EQ(game->lists.objects.Count(), 3) << "the chain and its two segments";
    for (const ZT_OBJECT* o : game->lists.objects) {
        EXPECT_EQ(o->ParamA, 7) << o->Serial;
        EXPECT_EQ(o->ParamB, -3) << o->Serial;
    }
}

TEST_F(GameTest, QuickPlacementIsDroppedWhileAQuickObjectLivesExceptAtTheStart) {
    QD_STAGE* stage = AddStage();
    QD_OBJECT* quick = AddCharacter(ZT_ATTR_QUICK);
    QD_OBJECT* late = AddCharacter();
    Place(*stage, 0, quick).QUICK = 1;
    Place(*stage, 0, quick).QUICK = 1;
    Place(*stage, 2, late).QUICK = 1;
    game->StartStage(stage);
    EXPECT_EQ(CountOf(quick), 2);
    game->scene.current = ZT_SCENE::Stage;
    game->scene.sub = ZT_SCENE_SUB::Running;
    Steps(4);
    EXPECT_EQ(CountOf(late), 0);
    EXPECT_EQ(stage->timeCursor, 3) << "the dropped placement is consumed";
}

TEST_F(GameTest, FormationDelaysZeroAndOneSpawnInTheSameStep) {
    QD_STAGE* stage = AddStage();
    QD_OBJECT* member = AddCharacter();
    QD_GROUP* group = AddGroup(member, {0, 1, 10, 0});
    Place(*stage, 0, nullptr, group);
    game->StartStage(stage);
    EXPECT_EQ(CountOf(member), 3);
    game->scene.current = ZT_SCENE::Stage;
    game->scene.sub = ZT_SCENE_SUB::Running;
    Steps(8);
    EXPECT_EQ(CountOf(member), 3);
    Steps(1);
    EXPECT_EQ(CountOf(member), 4) << "DELAY 10 follows 9 steps later";
    for (const ZT_OBJECT* o : game->lists.objects) {
        EXPECT_NE(o->State & ZT_STATE_FORMATION, 0u);
    }
}

TEST_F(GameTest, FormationPaysItsBonusOnlyWhenNoMemberLeftThePlayArea) {
    QD_STAGE* stage = AddStage();
    QD_OBJECT* member = AddCharacter();
    QD_OBJECT* item = AddCharacter();
    QD_GROUP* group = AddGroup(member, {0, 0});
    group->SCORE = 500;
    Place(*stage, 0, nullptr, group).ITEMGUID = QD_MNG_REF{item->GUID, item};
    Place(*stage, 0, nullptr, group);
    game->StartStage(stage);
    ZT_PLAYER* player = AddPlayer(*game);
    ZT_OBJECT killer{};
    killer.OwnerPlayer = player;
    ASSERT_EQ(game->stage.pendingFormations.size(), 2u);
    game->SpawnPending(); // both formations finish
    ASSERT_EQ(CountOf(member), 4);
    std::vector<ZT_OBJECT*> members(game->lists.objects.begin(), game->lists.objects.end());
    // First formation: both killed. Second: one leaves the play area, one is killed.
    game->OnFormationKill(&killer, members[0]);
    game->OnFormationKill(&killer, members[1]);
    EXPECT_EQ(player->score, 500);
    EXPECT_EQ(CountOf(item), 1);
    game->OnFormationKill(nullptr, members[2]);
    game->OnFormationKill(&killer, members[3]);
    EXPECT_EQ(player->score, 500);
    EXPECT_TRUE(game->stage.pendingFormations.empty());
}

TEST_F(GameTest, FormationBonusUnderANegativeScoreCapLeavesTheScoreAtZero) {
    QD_STAGE* stage = AddStage();
    QD_OBJECT* member = AddCharacter();
    QD_GROUP* group = AddGroup(member, {0});
    group->SCORE = 500;
    Place(*stage, 0, nullptr, group);
    project.PARAM[3] = -5; // the bounds 0 to -5 are reversed
    game->StartStage(stage);
    ZT_PLAYER* player = AddPlayer(*game);
    player->score = 100;
    ZT_OBJECT killer{};
    killer.OwnerPlayer = player;
    game->SpawnPending();
    ASSERT_EQ(CountOf(member), 1);
    game->OnFormationKill(&killer, *game->lists.objects.begin());
    EXPECT_EQ(player->score, 0);
}

// A stage list may start and end stages many times in one step: the pictures of a stage ended in
// the step stay until the next start holds its own, or the step ends, so a later start of a
// stage that shows them takes them as they are.
TEST_F(GameTest, StagesStartedAgainInOneStepDecodeTheirPicturesOnce) {
    hvn::test::TestEngine engine;
    auto* map = static_cast<QD_SCROLL*>(project.CreateMng(QD_KIND_SCROLL));
    map->Bank(0).IMAGENAME = "bank.png";
    map->Bank(0).Embed(qd_test::Encoded(qd_test::KeyedPicture(32, 32), hvn::ImageFormat::PNG));
    QD_STAGE* stage = AddStage();
    QD_STAGE_PRIO& layer = *stage->layers[0];
    layer.KIND = QD_STAGE_PRIO::kScrollMapKind;
    layer.SCROLLGUID = QD_MNG_REF{map->GUID, map};
    const QD_IMAGE_STORE& store = QD_IMAGE_STORE::Instance();
    const std::int64_t before = store.Decodes();
    for (std::int32_t n = 0; n < 300; ++n) {
        game->StartStage(stage);
        ASSERT_TRUE(map->Bank(0).HasImage());
        game->EndStage();
    }
    EXPECT_EQ(store.Decodes() - before, 1);
    EXPECT_TRUE(map->Bank(0).HasImage()) << "held until the step ends";
    game->EndStep();
    EXPECT_FALSE(map->Bank(0).HasImage()) << "released when the step ends";
    // The next step's start decodes it again; a start of a stage without it lets it go before
    // decoding its own pictures.
    game->StartStage(stage);
    EXPECT_EQ(store.Decodes() - before, 2);
    game->EndStage();
    game->StartStage(AddStage());
    EXPECT_FALSE(map->Bank(0).HasImage());
    game->EndStage();
}

// A formation that finished with no member alive (its member names no character) waits for the
// next member's death to be dropped; the stage ends first and deletes it. The next stage's
// formation must neither reach the deleted record nor lose count of its own.
TEST_F(GameTest, AStageEndLeavesNoFormationRecordForTheNextStagesDeaths) {
    QD_OBJECT* member = AddCharacter();
    QD_STAGE* first = AddStage();
    QD_GROUP* empty = AddGroup(member, {0});
    empty->members[0].object = nullptr;
    Place(*first, 0, nullptr, empty);
    game->StartStage(first);
    ASSERT_EQ(game->stage.pendingFormations.size(), 1u);
    ASSERT_EQ(game->stage.spentFormations.size(), 1u) << "finished, nobody alive";
    game->EndStage();
    EXPECT_TRUE(game->stage.pendingFormations.empty());
    EXPECT_TRUE(game->stage.spentFormations.empty());

    QD_STAGE* second = AddStage();
    QD_GROUP* pair = AddGroup(member, {0, 0});
    pair->SCORE = 300;
    Place(*second, 0, nullptr, pair);
    game->StartStage(second);
    ZT_PLAYER* player = AddPlayer(*game);
    ZT_OBJECT killer{};
    killer.OwnerPlayer = player;
    ASSERT_EQ(CountOf(member), 2);
    const std::vector<ZT_OBJECT*> members(game->lists.objects.begin(), game->lists.objects.end());
    game->OnFormationKill(&killer, members[0]);
    EXPECT_EQ(game->stage.pendingFormations.size(), 1u) << "one member is still alive";
    EXPECT_EQ(player->score, 0);
    game->OnFormationKill(&killer, members[1]);
    EXPECT_TRUE(game->stage.pendingFormations.empty());
    EXPECT_EQ(player->score, 300);
}

TEST_F(GameTest, ExceedingTotalTimeStartsTheNextStageInTheSameStep) {
    AddStage(3);
    QD_STAGE* second = AddStage();
    Steps(4);
    EXPECT_EQ(game->stage.index, 0);
    Steps(1);
    EXPECT_EQ(game->stage.current, second);
    EXPECT_EQ(game->stage.index, 1);
    EXPECT_EQ(game->stage.played, 1);
    EXPECT_EQ(game->stage.frame, 1);
}

TEST_F(GameTest, LastStagePlayedEndsTheGameThroughTheEndingToTheTitle) {
    AddStage(1);
    QD_STAGE* title = AddStage(100, false);
    project.STAGETITLE = QD_MNG_REF{title->GUID, title};
    Steps(1);
    ASSERT_EQ(game->scene.current, ZT_SCENE::Title);
    Steps(1, kDecide); // recording on; no player select or opening
    ASSERT_EQ(game->scene.current, ZT_SCENE::Stage);
    EXPECT_TRUE(game->replay.recording);
    EXPECT_EQ(host.seeds.count(0), 1u) << "the stage marker with its seed";
    Steps(3);
    EXPECT_EQ(game->scene.current, ZT_SCENE::Title) << "ending and name entry skipped within the step";
    EXPECT_EQ(game->stage.current, title);
    EXPECT_FALSE(game->replay.recording);
    EXPECT_EQ(host.mode, 0);
}

TEST_F(GameTest, EmptyStageListWithoutDefaultStageStopsWithAnError) {
    EXPECT_THROW(Steps(1), hvn::Error);
}

TEST_F(GameTest, ContinueCountdownFollowsDecideAndCancel) {
    auto* player = new ZT_PLAYER(game.get(), nullptr);
    game->lists.players.Add(player);
    player->continues = 2;
    game->continueScreen.showing = true;
    game->continueScreen.phase = 1;
    game->continueScreen.counter = 250;
    player->pressed = kCancel;
    EXPECT_EQ(game->UpdateContinue(), 0);
    EXPECT_EQ(game->continueScreen.counter, 240);

    struct Case {
        std::int32_t score, expected;
    };
    for (const Case c : {Case{1239, 1239}, Case{1230, 1231}}) {
        game->continueScreen.showing = true;
        game->step.halted = true;
        game->continueScreen.phase = 1;
        game->continueScreen.counter = 100;
        player->score = c.score;
        player->remains = 0;
        player->pressed = kDecide;
        EXPECT_EQ(game->UpdateContinue(), 1);
        EXPECT_EQ(player->score, c.expected);
        EXPECT_EQ(player->remains, project.PARAM[0]);
        EXPECT_FALSE(game->continueScreen.showing);
        EXPECT_FALSE(game->step.halted);
    }
    EXPECT_EQ(player->continues, 0);
}

TEST_F(GameTest, TheContinueScreenPausesThePadsVibrationAndContinuingResumesIt) {
    auto* player = new ZT_PLAYER(game.get(), nullptr);
    game->lists.players.Add(player);
    player->continues = 1;
    project.VIBRATION = true;
    host.padConnected = true;
    game->continueScreen.showing = true;
    game->continueScreen.phase = 0;
    game->continueScreen.counter = 1;
    EXPECT_EQ(game->UpdateContinue(), 0);
    EXPECT_EQ(game->continueScreen.phase, 1);
    EXPECT_EQ(host.vibrationPauses, 1);
    EXPECT_EQ(host.vibrationResumes, 0);
    player->pressed = kDecide;
    EXPECT_EQ(game->UpdateContinue(), 1);
    EXPECT_EQ(host.vibrationResumes, 1);
}

TEST_F(GameTest, NobodyToContinueLeadsToGameOverAndAButtonEndsTheGame) {
    auto* player = new ZT_PLAYER(game.get(), nullptr);
    game->lists.players.Add(player);
    game->continueScreen.showing = true;
    game->continueScreen.phase = 0;
    game->continueScreen.counter = 1;
    EXPECT_EQ(game->UpdateContinue(), 0);
    EXPECT_EQ(game->continueScreen.phase, 2);
    EXPECT_EQ(game->continueScreen.counter, 180);
    EXPECT_TRUE(game->step.halted);
    game->continueScreen.counter = 1;
    EXPECT_EQ(game->UpdateContinue(), 0) << "the screen waits for a button";
    host.words.pressed = 1u << 2;
    EXPECT_EQ(game->UpdateContinue(), -1);
    EXPECT_EQ(game->stage.index, 10000);
    EXPECT_EQ(game->scene.sub, ZT_SCENE_SUB::Leave);
    EXPECT_EQ(host.words.pressed, 0u);
}

class DriverTest : public GameTest {
protected:
    DriverTest() {
        AddStage(100000);
        driver.Start(project, host);
        driver.Tick(true); // the first stage starts: rate and repeat back to 1
    }
    // Game steps run by each of n frames.
    std::vector<std::int32_t> StepsPerFrame(std::int32_t n) {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t before = host.inputReads;
            driver.Tick(true);
            out.push_back(host.inputReads - before);
        }
        return out;
    }
    ZT_DRIVER driver;
};

TEST_F(DriverTest, FractionalRatesStepOnSomeFrames) {
    driver.Game()->step.rate = 0.5;
    driver.accumulator = 0.0;
    EXPECT_EQ(StepsPerFrame(4), (std::vector<std::int32_t>{0, 1, 0, 1}));
    driver.Game()->step.rate = 1.0 / 3.0;
    driver.accumulator = 0.0;
    EXPECT_EQ(StepsPerFrame(6), (std::vector<std::int32_t>{0, 0, 1, 0, 0, 1}));
}

TEST_F(DriverTest, RepeatEightAtReplaySpeedSixteenRuns128Steps) {
    ZT_GAME& game = *driver.Game();
    game.step.repeat = 8;
    game.replay.speed = 16;
    game.replay.replaying = true;
    EXPECT_EQ(StepsPerFrame(1), (std::vector<std::int32_t>{128}));
    game.replay.replaying = false;
    EXPECT_EQ(StepsPerFrame(1), (std::vector<std::int32_t>{8}));
}

TEST_F(DriverTest, StepsNotAllowedRunNoneButTheFrameIsDrawn) {
    const std::int32_t before = host.inputReads;
    const std::int32_t draws = host.draws;
    driver.Tick(false);
    EXPECT_EQ(host.inputReads, before);
    EXPECT_EQ(host.draws, draws + 1);
}

TEST_F(GameTest, EachStageHasItsOwnPhysicsWorld) {
    QD_STAGE* stage = AddStage();
    project.physics = true;
    project.GRAVITYY = 9.6f;
    game->StartStage(stage);
    ASSERT_NE(game->stage.physics, nullptr);
    EXPECT_FLOAT_EQ(game->stage.physics->GravityY(), 0.3f);
    game->EndStage();
    EXPECT_EQ(game->stage.physics, nullptr);
    project.physics = false;
    game->StartStage(stage);
    EXPECT_EQ(game->stage.physics, nullptr);
}

TEST_F(GameTest, StageFrameHoldsWhileATimeStopObjectUpdates) {
    QD_STAGE* stage = AddStage();
    QD_OBJECT* stopper = AddCharacter(ZT_ATTR_TIME_STOP);
    Steps(1);
    ASSERT_EQ(game->stage.current, stage);
    const std::int32_t frame = game->stage.frame;
    ZT_OBJECT* o = game->CreateObject(stopper);
    o->Pos = {100, 100};
    Steps(2);
    EXPECT_EQ(game->stage.frame, frame);
    EXPECT_TRUE(game->step.timeStop);
    game->KillObject(o);
    Steps(1); // the kill pass frees it before the object pass
    EXPECT_EQ(game->stage.frame, frame + 1);
    EXPECT_FALSE(game->step.timeStop);
}

TEST_F(GameTest, SceneRequestForTheEndingClosesTheRecordingUnsaved) {
    AddStage();
    QD_STAGE* ending = AddStage(100, false);
    project.STAGEED = QD_MNG_REF{ending->GUID, ending};
    game->scene.current = ZT_SCENE::Boot;
    game->scene.request = ZT_SCENE_REQUEST::MainStage; // main stage: a recorded game
    game->scene.requestTarget = ending;
    Steps(1);
    ASSERT_EQ(game->scene.current, ZT_SCENE::Stage);
    ASSERT_EQ(host.mode, 2);
    game->scene.request = ZT_SCENE_REQUEST::Ending;
    game->scene.requestTarget = ending;
    Steps(1);
    EXPECT_EQ(game->scene.current, ZT_SCENE::Ending);
    EXPECT_EQ(game->stage.current, ending);
    EXPECT_FALSE(game->replay.recording);
    EXPECT_EQ(host.mode, 0);
    EXPECT_EQ(host.scoreSaves, 0);
}

// A replay the options choose at GAME OVER waits until the finished game is ranked, saved and
// back at the title; then it plays. Asked for at the title it plays at once.
TEST_F(GameTest, ReplayChosenAtGameOverPlaysAfterTheFinishedGameIsSaved) {
    QD_STAGE* title = StartRecordedPlay();
    ASSERT_EQ(game->scene.current, ZT_SCENE::Stage);
    ASSERT_TRUE(game->replay.recording);
    game->lists.players.Add(new ZT_PLAYER(game.get(), nullptr));

    // GAME OVER waits for a button; the options choose a replay meanwhile.
    game->continueScreen.showing = true;
    game->continueScreen.phase = 2;
    game->continueScreen.counter = 1;
    game->step.halted = true;
    Steps(1);
    game->RequestReplayFile(&project);
    EXPECT_EQ(game->scene.requestTarget, nullptr);
    Steps(3);
    EXPECT_EQ(game->scene.current, ZT_SCENE::Stage) << "still at GAME OVER";
    Steps(1, 1u << 2); // the press that ends GAME OVER
    EXPECT_EQ(host.inserts, 1);
    EXPECT_EQ(host.replaySaves, 1);
    EXPECT_EQ(host.scoreSaves, 1);
    EXPECT_EQ(host.replayFileLoads, 0);
    ASSERT_EQ(game->scene.current, ZT_SCENE::NameEntry);
    Steps(2);
    EXPECT_EQ(game->scene.current, ZT_SCENE::NameEntry) << "the name entry is not cut short";

    game->ranking.command = 16; // the name entry ends
    Steps(1);
    EXPECT_EQ(host.replaySaves, 2);
    EXPECT_EQ(host.scoreSaves, 2);
    EXPECT_EQ(game->scene.current, ZT_SCENE::Title);
    Steps(1);
    EXPECT_EQ(host.replayFileLoads, 1);
    EXPECT_TRUE(game->replay.replaying);
    EXPECT_EQ(game->scene.current, ZT_SCENE::Stage);
    EXPECT_EQ(game->scene.heldReplayTarget, nullptr);

    // Back at the title, a replay asked for plays in the next step.
    game->scene.request = ZT_SCENE_REQUEST::Title;
    game->scene.requestTarget = title;
    Steps(1);
    ASSERT_EQ(game->scene.current, ZT_SCENE::Title);
    game->RequestReplayFile(&project);
    EXPECT_EQ(game->scene.request, ZT_SCENE_REQUEST::ReplayFile);
    Steps(1);
    EXPECT_EQ(host.replayFileLoads, 2);
    EXPECT_TRUE(game->replay.replaying);
}

// A recorded game at its continue screen, with a player who may continue once, and title and
// ranking stages to come back to.
class HeldReplayTest : public GameTest {
protected:
    HeldReplayTest() {
        title = StartRecordedPlay();
        auto* player = new ZT_PLAYER(game.get(), nullptr);
        player->continues = 1;
        game->lists.players.Add(player);
        game->continueScreen.showing = true;
        game->continueScreen.phase = 0;
        game->continueScreen.counter = 1;
        Steps(1);
    }
    // Steps until the game shows the title, at most `limit` steps.
    bool StepsToTheTitle(std::int32_t limit) {
        for (std::int32_t i = 0; i < limit && game->scene.current != ZT_SCENE::Title; ++i) {
            Steps(1);
        }
        return game->scene.current == ZT_SCENE::Title;
    }

    QD_STAGE* title = nullptr;
};

// Continuing instead of ending lets a replay held at the continue screen go at once, as any
// request does when the screen closes; a replay asked for later in play is the last one: back at
// the title nothing plays unasked.
TEST_F(HeldReplayTest, ContinuingLetsTheHeldReplayGoAndItDoesNotComeBackAtTheTitle) {
    ASSERT_EQ(game->scene.current, ZT_SCENE::Stage);
    ASSERT_TRUE(game->replay.recording);
    ASSERT_EQ(game->continueScreen.phase, 1) << "the countdown to continue";
    const int first = 1, second = 2; // two replay choices, told apart by their targets
    game->RequestReplayFile(&first);
    EXPECT_EQ(game->scene.requestTarget, nullptr);
    EXPECT_EQ(game->scene.heldReplayTarget, &first);
    Steps(2);
    EXPECT_EQ(host.replayFileLoads, 0) << "held while the player may still end the game";

    Steps(1, kDecide); // continue
    EXPECT_FALSE(game->continueScreen.showing);
    EXPECT_EQ(game->scene.heldReplayTarget, nullptr);
    EXPECT_EQ(host.replayFileLoads, 1) << "the held replay plays as the screen closes";
    EXPECT_TRUE(game->replay.replaying);
    EXPECT_FALSE(game->replay.recording);
    EXPECT_EQ(host.mode, 1);
    EXPECT_EQ(host.inserts, 0) << "the game was closed unsaved, as by any request";
    EXPECT_EQ(host.replaySaves, 0);
    EXPECT_EQ(host.scoreSaves, 0);

    Steps(3);
    game->RequestReplayFile(&second);
    Steps(1);
    EXPECT_EQ(host.replayFileLoads, 2) << "a replay asked for during play starts at once";
    EXPECT_TRUE(game->replay.replaying);
    EXPECT_EQ(game->scene.current, ZT_SCENE::Stage);

    // A press ends the replay (ending, then the ranking); Cancel leaves the ranking for the title.
    Steps(1, kDecide);
    ASSERT_EQ(game->scene.current, ZT_SCENE::Ranking);
    Steps(1, kCancel);
    ASSERT_TRUE(StepsToTheTitle(5));
    Steps(5);
    EXPECT_EQ(game->scene.current, ZT_SCENE::Title);
    EXPECT_FALSE(game->replay.replaying);
    EXPECT_EQ(host.replayFileLoads, 2) << "no replay plays again unasked";
}

// A newer request takes the place of a held replay: another replay chosen replaces it, a script's
// request that acts drops it, and a replay chosen while a request is pending replaces that one.
TEST_F(HeldReplayTest, ANewerRequestReplacesTheHeldReplay) {
    const int first = 1, second = 2;
    game->RequestReplayFile(&first);
    game->RequestReplayFile(&second);
    EXPECT_EQ(game->scene.heldReplayTarget, &second) << "the later choice is held";
    EXPECT_EQ(game->scene.requestTarget, nullptr);

    // A script asks for the title while the screen shows: it waits, acts when GAME OVER ends the
    // game, and the held replay goes with it.
    game->scene.request = ZT_SCENE_REQUEST::Title;
    game->scene.requestTarget = title;
    for (std::int32_t i = 0; i < 1000 && game->continueScreen.phase != 2; ++i) {
        Steps(1);
    }
    ASSERT_EQ(game->continueScreen.phase, 2) << "GAME OVER";
    for (std::int32_t i = 0; i < 1000 && game->continueScreen.showing; ++i) {
        Steps(1, i % 2 == 0 ? 1u << 2 : 0u);
    }
    ASSERT_FALSE(game->continueScreen.showing);
    EXPECT_EQ(game->scene.current, ZT_SCENE::Title);
    EXPECT_EQ(game->scene.heldReplayTarget, nullptr);
    Steps(5);
    EXPECT_EQ(game->scene.current, ZT_SCENE::Title);
    EXPECT_EQ(host.replayFileLoads, 0) << "the dropped replay does not play at the title";
}

// A script's request made after the hold is the newer one: continuing lets it act, not the replay.
TEST_F(HeldReplayTest, ARequestMadeAfterTheHoldWinsWhenThePlayerContinues) {
    QD_STAGE* rankingStage = project.STAGERANKING.Get<QD_STAGE>();
    const int chosen = 1;
    game->RequestReplayFile(&chosen);
    game->scene.request = ZT_SCENE_REQUEST::Ranking;
    game->scene.requestTarget = rankingStage;
    Steps(1, kDecide); // continue
    EXPECT_EQ(game->scene.current, ZT_SCENE::Ranking);
    EXPECT_EQ(game->scene.heldReplayTarget, nullptr);
    Steps(1, kCancel); // the ranking leaves for the title
    ASSERT_TRUE(StepsToTheTitle(5));
    Steps(5);
    EXPECT_EQ(host.replayFileLoads, 0) << "the replay was replaced, at the continue and at the title";
}

TEST_F(GameTest, AReplayChosenWhileARequestIsPendingTakesItsPlace) {
    AddStage(100000);
    Steps(1);
    game->replay.recording = true;
    game->continueScreen.showing = true;
    game->scene.request = ZT_SCENE_REQUEST::Title;
    game->scene.requestTarget = &project;
    const int chosen = 1;
    game->RequestReplayFile(&chosen);
    EXPECT_EQ(game->scene.heldReplayTarget, nullptr) << "the pending request closes the game anyway";
    EXPECT_EQ(game->scene.request, ZT_SCENE_REQUEST::ReplayFile);
    EXPECT_EQ(game->scene.requestTarget, &chosen);
    game->continueScreen.showing = false;
}

TEST_F(GameTest, PlayerChangeKeepsTheCountersOfPlayerZero) {
    AddStage();
    auto* def = static_cast<QD_PLAYER*>(project.CreateMng(QD_KIND_PLAYER));
    QD_OBJECT* ship = AddCharacter();
    def->OBJGUID = QD_MNG_REF{ship->GUID, ship};
    project.players.Add(QD_MNG_REF{def->GUID, def});
    auto* old = new ZT_PLAYER(game.get(), nullptr);
    old->score = 1230;
    old->remains = 1;
    old->money = 7;
    game->lists.players.Add(old);
    game->stage.selectedPlayer = 0;
    game->stage.playerChangeRequest = true;
    Steps(1);
    ASSERT_EQ(game->lists.players.Count(), 1);
    const ZT_PLAYER* now = game->lists.players[0];
    EXPECT_EQ(now->def, def);
    EXPECT_EQ(now->score, 1230);
    EXPECT_EQ(now->remains, 1);
    EXPECT_EQ(now->money, 7);
    EXPECT_EQ(now->bombs, 0);
    EXPECT_FALSE(game->stage.playerChangeRequest);
}

TEST_F(GameTest, ReplaySpeedStepsWithLeftAndRight) {
    constexpr std::uint32_t kLeft = 1u << 18;
    constexpr std::uint32_t kRight = 1u << 19;
    AddStage(100000);
    Steps(1);
    game->replay.replaying = true;
    struct Case {
        std::int32_t from;
        std::uint32_t press;
        std::int32_t to;
    };
    for (const Case c : {Case{1, kRight, 2}, Case{3, kRight, 4}, Case{4, kRight, 6}, Case{15, kRight, 16},
                         Case{16, kRight, 16}, Case{1, kLeft, 1}, Case{2, kLeft, 1}, Case{4, kLeft, 3},
                         Case{5, kLeft, 3}, Case{16, kLeft, 14}, Case{5, kLeft | kRight, 4}}) {
        Steps(1);
        game->replay.speed = c.from;
        Steps(1, c.press);
        EXPECT_EQ(game->replay.speed, c.to) << c.from << " " << c.press;
    }
    game->replay.demo = true;
    game->replay.demoCountdown = 1000;
    Steps(1);
    Steps(1, kRight);
    EXPECT_EQ(game->replay.speed, 4) << "a demo keeps its speed";
}

TEST_F(GameTest, StartFillsSheetsWithoutGateFromTheInheritanceChain) {
    AddStage();
    auto* base = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
    base->GUID = -1;
    auto* parent = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
    auto* script = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
    auto* fallback = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
    project.DEFSCRIPT = QD_MNG_REF{fallback->GUID, fallback};
    script->INHERITANCE = parent->GUID;
    base->sheets[1].GATEX = 0;
    base->sheets[1].CAPTION = "from base";
    base->sheets[2].GATEX = 0;
    base->sheets[2].CAPTION = "base 2";
    parent->sheets[2].GATEX = 1;
    parent->sheets[2].CAPTION = "from parent";
    parent->sheets[2].AUTOSTART = true;
    script->sheets[1].AUTOSTART = true;
    script->sheets[3].GATEX = 0;
    script->sheets[3].CAPTION = "own";

    ZT_DRIVER driver;
    driver.Start(project, host);
    EXPECT_EQ(script->sheets[1].CAPTION, "from base"); // past a parent without a gate there
    EXPECT_EQ(script->sheets[2].CAPTION, "from parent");
    EXPECT_EQ(script->sheets[3].CAPTION, "own");
    EXPECT_EQ(parent->sheets[1].CAPTION, "from base"); // no inherited script: the base
    EXPECT_TRUE(script->sheets[1].AUTOSTART) << "auto start is the sheet's or the donor's";
    EXPECT_TRUE(script->sheets[2].AUTOSTART);
    EXPECT_FALSE(script->sheets[4].HasGate()) << "nobody up the chain has one";
    EXPECT_FALSE(fallback->sheets[1].HasGate()) << "the default script inherits nothing";
    EXPECT_NE(script->gates[2].cell, nullptr);
    EXPECT_EQ(script->gates[2].x, 1);
}

TEST_F(GameTest, StartWithoutBaseScriptStillFollowsTheChain) {
    AddStage();
    auto* parent = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
    auto* script = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
    script->INHERITANCE = parent->GUID;
    parent->sheets[2].GATEX = 0;
    parent->sheets[2].CAPTION = "from parent";

    ZT_DRIVER driver;
    driver.Start(project, host);
    EXPECT_EQ(script->sheets[2].CAPTION, "from parent");
    EXPECT_EQ(script->gates[2].cell, &script->sheets[2].cells[0]);
    EXPECT_FALSE(script->sheets[1].HasGate());
    EXPECT_EQ(script->gates[1].cell, nullptr);
}

TEST_F(GameTest, InheritanceStillGoingAfterEightLevelsIsRecorded) {
    AddStage();
    std::vector<QD_SCRIPT*> chain;
    for (std::int32_t i = 0; i < 10; ++i) {
        chain.push_back(static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT)));
    }
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        chain[i]->INHERITANCE = chain[i + 1]->GUID;
    }
    ZT_DRIVER short_chain;
    chain[3]->INHERITANCE = 0; // chains of at most 3 links
    short_chain.Start(project, host);
    EXPECT_EQ(short_chain.DeepInheritance(), 0);
    short_chain.End();

    chain[3]->INHERITANCE = chain[4]->GUID;
    ZT_DRIVER deep;
    deep.Start(project, host);
    EXPECT_NE(deep.DeepInheritance(), 0);
}

// A sound whose loading only counts; the host is asked to end when the endAfter-th has loaded.
class CountingSound : public QD_SOUND {
public:
    CountingSound(FakeHost& host, std::int32_t& loaded, std::int32_t endAfter)
        : m_host(host), m_loaded(loaded), m_endAfter(endAfter) {}
    void Acquire() override { ++acquired; }
    void Release() override { --acquired; }
    bool IsReady() override { return true; }
    void Finish() override {
        if (++m_loaded == m_endAfter) {
            m_host.endRequested = true;
        }
    }
    std::int32_t acquired = 0;

private:
    FakeHost& m_host;
    std::int32_t& m_loaded;
    std::int32_t m_endAfter;
};

// An end asked while the game loads stops the loading between two assets: the one under way
// finishes, none after it is finished, no game is made, and the rankings are neither read nor
// saved, so nothing is written over the player's score.bin. The sounds are all asked for before
// the first is finished (their reads queue together), and let go of when the driver ends.
TEST_F(GameTest, EndAskedWhileLoadingStopsBetweenAssetsAndReadsAndSavesNothing) {
    struct Case {
        const char* name;
        bool askedBefore;     // the end was asked before the game started loading
        std::int32_t endAfter; // else asked once this many sounds have loaded (0: never)
        std::int32_t loaded;
        bool started;
    };
    const Case cases[] = {
        {"before the first", true, 0, 0, false},
        {"after the first", false, 1, 1, false},
        {"between the last two", false, 3, 3, false},
        {"after the last: the game starts", false, 4, 4, true},
        {"never", false, 0, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost fresh;
        QD_PROJECT own;
        own.MAXNORMAL = 50;
        own.MAXCRITICAL = 10;
        auto* stage = static_cast<QD_STAGE*>(own.CreateMng(QD_KIND_STAGE));
        own.stages.Add(QD_MNG_REF{stage->GUID, stage});
        std::int32_t loaded = 0;
        std::vector<CountingSound*> sounds;
        for (std::int32_t i = 0; i < 4; ++i) {
            auto* sound = new CountingSound(fresh, loaded, c.endAfter);
            sound->GUID = 900001 + i;
            sound->owner = &own;
            own.managers.Add(sound);
            sounds.push_back(sound);
        }
        fresh.endRequested = c.askedBefore;
        ZT_DRIVER driver;
        EXPECT_EQ(driver.Start(own, fresh), c.started);
        EXPECT_EQ(loaded, c.loaded);
        for (std::int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(sounds[static_cast<std::size_t>(i)]->acquired, c.askedBefore ? 0 : 1) << "sound " << i;
        }
        EXPECT_EQ(driver.Game() != nullptr, c.started);
        EXPECT_EQ(fresh.scoreClears, c.started ? 1 : 0);
        EXPECT_EQ(fresh.scoreLoads, c.started ? 1 : 0);
        driver.End();
        EXPECT_EQ(fresh.scoreSaves, c.started ? 1 : 0);
        for (const CountingSound* sound : sounds) {
            EXPECT_EQ(sound->acquired, 0) << "released by the end";
        }
    }
}

// An asset of kind Base whose loading is only recorded; loading the marked one asks the host
// to end.
template <class Base>
class RecordedAsset final : public Base {
public:
    RecordedAsset(std::vector<const QD_MNG*>& loaded, FakeHost& host, bool endsHere)
        : m_loaded(loaded), m_host(host), m_endsHere(endsHere) {}
    void Acquire() override {}
    bool IsReady() override { return true; }
    void Finish() override {
        m_loaded.push_back(this);
        m_host.endRequested = m_host.endRequested || m_endsHere;
    }

private:
    std::vector<const QD_MNG*>& m_loaded;
    FakeHost& m_host;
    bool m_endsHere;
};

// A project of recorded assets, made in the order the game loads them.
struct RecordedProject {
    explicit RecordedProject(std::int32_t endsAfterIndex) : endsAfter(endsAfterIndex) {
        project.MAXNORMAL = 50;
        project.MAXCRITICAL = 10;
        auto* stage = static_cast<QD_STAGE*>(project.CreateMng(QD_KIND_STAGE));
        project.stages.Add(QD_MNG_REF{stage->GUID, stage});
    }
    // Returns the GUID, for the project's references to name.
    template <class T>
    std::int32_t Add(std::int32_t guid) {
        const bool ends = static_cast<std::int32_t>(order.size()) == endsAfter;
        auto* asset = new RecordedAsset<T>(loaded, host, ends);
        asset->GUID = guid;
        asset->owner = &project;
        project.managers.Add(asset);
        order.push_back(asset);
        return guid;
    }

    FakeHost host;
    std::vector<const QD_MNG*> order, loaded;
    std::int32_t endsAfter; // the index of the asset whose loading asks the end; -1: none
    QD_PROJECT project;     // last: its assets record into the members above
};

// Each kind of asset the game loads at its start answers an end asked while its own kind loads:
// nothing loads after the asset under way. Sprites are the slow part, so their loop above all.
TEST_F(GameTest, EndAskedWhileEachKindOfAssetLoadsStopsTheLoadingThere) {
    // Indices into the loading order: built-in font and layout, main layout, system font, default
    // script, debug bullet, default explosion, three sprites, three sounds.
    enum : std::int32_t { kBuiltin = 0, kMainLayout = 2, kFont, kScript, kBullet, kExplosion, kSprites, kSounds = 10 };
    constexpr std::int32_t kAssets = 13;
    struct Case {
        const char* kind;
        std::int32_t endsAfter;
    };
    const Case cases[] = {
        {"built-in assets", kBuiltin},  {"main layout", kMainLayout},
        {"system font", kFont},         {"default script", kScript},
        {"debug bullet", kBullet},      {"default explosion", kExplosion},
        {"the first sprite", kSprites}, {"the last sprite", kSprites + 2},
        {"the first sound", kSounds},   {"none: the game starts", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RecordedProject r(c.endsAfter);
        QD_PROJECT& own = r.project;
        r.Add<QD_FONT>(QD_GUID_SYSTEMFONT);
        r.Add<QD_LAYOUT>(QD_GUID_LAYOUT);
        own.MAINLAYOUT.GUID = r.Add<QD_LAYOUT>(900001);
        own.SYSTEMFONT.GUID = r.Add<QD_FONT>(900002);
        own.DEFSCRIPT.GUID = r.Add<QD_SCRIPT>(900003);
        own.DEBUGTAMA.GUID = r.Add<QD_OBJECT>(900004);
        own.DEFEXPLOSION.GUID = r.Add<QD_OBJECT>(900005);
        for (std::int32_t i = 0; i < 3; ++i) {
            own.sprites.Add(QD_MNG_REF{r.Add<QD_SPRITE>(900010 + i), nullptr});
        }
        for (std::int32_t i = 0; i < 3; ++i) {
            r.Add<QD_SOUND>(900020 + i);
        }
        ASSERT_EQ(static_cast<std::int32_t>(r.order.size()), kAssets);
        const bool starts = c.endsAfter < 0;
        ZT_DRIVER driver;
        EXPECT_EQ(driver.Start(own, r.host), starts);
        const std::vector<const QD_MNG*> expected(r.order.begin(),
                                                  r.order.begin() + (starts ? kAssets : c.endsAfter + 1));
        EXPECT_EQ(r.loaded, expected) << r.loaded.size() << " loaded";
        EXPECT_EQ(r.host.scoreLoads, starts ? 1 : 0);
        driver.End();
        EXPECT_EQ(r.host.scoreSaves, starts ? 1 : 0);
    }
}

TEST_F(GameTest, StageListNamingNoStageStopsWithAnErrorInsteadOfLooping) {
    project.stages.Add(QD_MNG_REF{999, nullptr});
    EXPECT_THROW(Steps(1), hvn::Error);
}

// The object pass puts each synced child into its parent's list: by priority, equal priorities in
// the order of the live list, and each child costs the pass the same however many its parent has.
TEST_F(GameTest, ChildrenJoinTheirParentInPriorityOrderAtAFewLooksEach) {
    constexpr std::int32_t kChildren = 3000;
    const struct {
        const char* what;
        std::function<std::int32_t(std::int32_t)> priority;
        std::int64_t mostPerChild;
    } cases[] = {
        {"one priority", [](std::int32_t) { return 0; }, 3},
        {"priorities rising in runs", [](std::int32_t i) { return i * 11 / kChildren - 5; }, 3},
        // Binary searches of eleven keys.
        {"the eleven priorities mixed", [](std::int32_t i) { return i * 7 % 11 - 5; }, 12},
    };
    project.MAXNORMAL = kChildren + 1;
    QD_STAGE* stage = AddStage();
    QD_OBJECT* def = AddCharacter();
    for (const auto& c : cases) {
        game = std::make_unique<ZT_GAME>(project);
        game->host = &host;
        game->StartStage(stage);
        game->scene.current = ZT_SCENE::Stage;
        game->scene.sub = ZT_SCENE_SUB::Running;
        ZT_OBJECT* parent = game->CreateObject(def);
        ASSERT_NE(parent, nullptr);
        parent->Pos = {100, 100};
        std::vector<std::pair<std::int32_t, ZT_OBJECT*>> expected;
        for (std::int32_t i = 0; i < kChildren; ++i) {
            ZT_OBJECT* child = game->CreateObject(def);
            ASSERT_NE(child, nullptr);
            child->SyncFlags = 1;
            child->ParentId = static_cast<std::int32_t>(parent->Serial);
            child->ChildPriority = c.priority(i);
            expected.emplace_back(child->ChildPriority, child);
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Steps(1);
        std::vector<std::pair<std::int32_t, ZT_OBJECT*>> listed;
        for (auto* n = parent->Children.First(); n != parent->Children.End(); n = n->next) {
            listed.emplace_back(n->key, n->value);
        }
        EXPECT_EQ(listed, expected) << c.what;
        EXPECT_LE(game->step.childListVisits, c.mostPerChild * kChildren) << c.what;
    }
}
