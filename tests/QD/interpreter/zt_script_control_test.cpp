// Game-control commands: the children menu, buttons, the next stage, scene requests, the game
// speed, vibration, priority and item contents.
#include <limits>
#include <memory>
#include <tuple>
#include <vector>
#include <gtest/gtest.h>

#include "QD/qd_stage.hpp"
#include "tests/QD/runtime/script_fixture.hpp"

namespace zt_script_control_test {

// Button n is bit n - 1 of the input words, so up is button 17 and down is button 18.
constexpr std::uint32_t kUpBit = 1u << 16;
constexpr std::uint32_t kDownBit = 1u << 17;
constexpr std::uint32_t kDecideBit = 1u << 0; // BUTTON04 = button 1
constexpr std::uint32_t kCancelBit = 1u << 1; // BUTTON05 = button 2

// Two ways of running commands are used. Menu tests take whole game steps with StepAll, because
// the menu and its items talk through signals across steps. The other tests pass a single cell to
// Enter, which runs it on an object and returns whether the task should wait, go on or branch
// right. What the game asks of its surroundings is read from the host.
class ZtScriptControl : public HostedScriptTest {
protected:
    // A menu object with three children that wait in their task 12 ("Menu").
    void MakeMenu(std::int32_t cancel, std::int32_t system) {
        Sheet(0, 1, 2);
        // The first parameter allows cancelling and the ninth chooses the system action. A wait of
        // 1 keeps the task on this cell until the menu has closed.
        Put(0, 0, 0, QD_LOGIC_CTRL, 11, {cancel, 0, 0, 0, 0, 0, 0, 0, system}, QD_LOGIC_OUT_DOWN, 1);
        Park(0, 0, 1);
        menu = Runner();
        QD_SHEET& sheet = itemScript.sheets[12];
        sheet.Reset(1, 1);
        // With its gate at cell (0, 0) and AUTOSTART set, task 12 runs in each item from the
        // start, which is what the menu takes as the item being ready.
        sheet.GATEX = 0;
        sheet.GATEY = 0;
        sheet.AUTOSTART = true;
        *sheet.Cell(0, 0) = QD_LOGIC{};
        sheet.Cell(0, 0)->GROUP = QD_LOGIC_CTRL;
        sheet.Cell(0, 0)->WAIT = 1; // "Nop" for ever
        // The sheet has to be filled before Link, and Link has to come before the items are made
        // from the script.
        itemScript.Link();
        for (std::size_t k = 0; k < items.size(); ++k) {
            items[k] = game->CreateObject(&Character(), &itemScript);
            // The menu finds its items through its link slots, so slot k is also the cursor
            // position of item k.
            menu->Links[k] = {static_cast<std::int32_t>(items[k]->Serial), items[k]};
        }
    }
    void Press(std::uint32_t bits) {
        // The word is set for exactly one step. Left in place, it would count as a new press in
        // every later step.
        game->input.pressed = bits;
        StepAll();
        game->input.pressed = 0;
    }
    // Returns -99 when nothing has arrived, a value the menu does not send; -1 would not do,
    // because that is what a cancelled menu reports. Items receive 1 when selected, 2 when left, 3
    // when chosen, and 4 when another item was chosen or the menu was cancelled.
    std::int32_t SignalOf(const ZT_OBJECT* o) const { return o->Signals[0].Received != 0 ? o->Signals[0].Value : -99; }
    void StopItems() {
        for (ZT_OBJECT* item : items) {
            // Ends the items' task by hand, as an item would once its closing animation is over.
            // The menu reports its result only after that.
            item->ScriptContext.Task[12].Active = 0;
        }
    }

    QD_SCRIPT itemScript;
    ZT_OBJECT* menu = nullptr;
    std::array<ZT_OBJECT*, 3> items{};
};

TEST_F(ZtScriptControl, MenuSelectsMovesDecidesAndReportsTheChoice) {
    MakeMenu(0, 0);
    StepAll();
    EXPECT_EQ(SignalOf(items[0]), 1) << "the first item is selected once all are ready";
    EXPECT_EQ(SignalOf(items[1]), -99);

    Press(kDownBit);
    Press(kDownBit);
    // The cursor went 0, 1, 2, so the middle item was selected and then left again.
    EXPECT_EQ(SignalOf(items[1]), 2);
    EXPECT_EQ(SignalOf(items[2]), 1);
    EXPECT_EQ(menu->ScriptContext.Menu.Cursor, 2);

    Press(kDecideBit);
    EXPECT_EQ(SignalOf(items[0]), 4);
    EXPECT_EQ(SignalOf(items[1]), 4);
    EXPECT_EQ(SignalOf(items[2]), 3);
    StepAll();
    EXPECT_EQ(SignalOf(menu), -99) << "the menu waits until the items stop their task 12";

    StopItems();
    StepAll();
    // The menu object itself receives the cursor position, counted from 0, so 2 is the third item.
    EXPECT_EQ(SignalOf(menu), 2);
    // Reporting the choice does not close the menu at once; these steps let it become inactive and
    // let its task leave the cell.
    StepAll();
    StepAll();
    EXPECT_EQ(menu->ScriptContext.Menu.Active, 0);
    EXPECT_EQ(menu->ScriptContext.Task[0].Y, 1) << "the Menu cell has finished";
}

TEST_F(ZtScriptControl, MenuCursorWrapsBothWays) {
    MakeMenu(0, 0);
    StepAll();
    Press(kUpBit);
    EXPECT_EQ(menu->ScriptContext.Menu.Cursor, 2) << "up from the first item";
    // The item the cursor leaves is told as well, so that it can drop its highlight.
    EXPECT_EQ(SignalOf(items[0]), 2);
    EXPECT_EQ(SignalOf(items[2]), 1);
    Press(kDownBit);
    EXPECT_EQ(menu->ScriptContext.Menu.Cursor, 0) << "down from the last item";
    Press(kUpBit | kDownBit);
    // From position 0, next leads to 1 while previous would have wrapped to 2, so the result tells
    // the two apart.
    EXPECT_EQ(menu->ScriptContext.Menu.Cursor, 1) << "next wins";
}

TEST_F(ZtScriptControl, MenuCancelMarksEveryItemAndSelectsTheFirstPlayer) {
    MakeMenu(1, 1);
    // Any value other than 0 will do; it makes the reset to the first player visible.
    game->stage.selectedPlayer = 5;
    StepAll();
    Press(kDownBit);
    Press(kCancelBit);
    for (const ZT_OBJECT* item : items) {
        // The item under the cursor gets 4 like the others, since cancelling chooses none of them.
        EXPECT_EQ(SignalOf(item), 4);
    }
    StopItems();
    StepAll();
    // A cancelled menu reports -1, which cannot be mistaken for a cursor position.
    EXPECT_EQ(SignalOf(menu), -1);
    EXPECT_EQ(game->stage.selectedPlayer, 0);
    EXPECT_TRUE(game->stage.playerChangeRequest);
}

TEST_F(ZtScriptControl, MenuWithoutCancelIgnoresTheCancelButton) {
    MakeMenu(0, 0);
    StepAll();
    Press(kCancelBit);
    // The menu stays in the state of taking input, and no item hears anything.
    EXPECT_EQ(menu->ScriptContext.Menu.State, 1);
    EXPECT_EQ(SignalOf(items[1]), -99);
}

TEST_F(ZtScriptControl, ButtonBranchesOnItsWord) {
    ZT_OBJECT* o = Runner();
    struct Case {
        std::int32_t mode, wait, button;
        std::uint32_t held, pressed, repeat;
        std::int32_t expected;
    };
    // Mode 1 reads the held word, mode 2 the repeat word, and all others the pressed word. Without
    // a match the wait flag decides between staying on the cell and going on. Button 3 is bit 2,
    // hence the 4 in the words. Buttons count from 1 to 24, so 0 and 25 do not branch even with
    // every bit set.
    const Case cases[] = {
        {0, 0, 17, kUpBit, kUpBit, 0, ZT_CMD_RIGHT},  // trigger on the first frame
        {0, 0, 17, kUpBit, 0, 0, ZT_CMD_NEXT},         // held, no longer a trigger
        {0, 1, 17, kUpBit, 0, 0, ZT_CMD_WAIT},         // waits for a trigger
        {1, 0, 17, kUpBit, 0, 0, ZT_CMD_RIGHT},        // press
        {2, 0, 3, 0, 0, 4u, ZT_CMD_RIGHT},             // repeat
        {7, 0, 3, 4u, 0, 4u, ZT_CMD_NEXT},             // any other mode is the trigger word
        {0, 0, 0, ~0u, ~0u, ~0u, ZT_CMD_NEXT},         // button 0 never branches
        {1, 0, 25, ~0u, ~0u, ~0u, ZT_CMD_NEXT},        // nor button 25
        {1, 0, 24, 1u << 23, 0, 0, ZT_CMD_RIGHT},
    };
    for (const Case& c : cases) {
        game->input.held = c.held;
        game->input.pressed = c.pressed;
        game->input.repeatMask = c.repeat;
        EXPECT_EQ(Enter(o, Cell(QD_LOGIC_CTRL, 16, {c.mode, c.wait, c.button})), c.expected)
            << "mode " << c.mode << " button " << c.button;
    }
}

TEST_F(ZtScriptControl, GameSpeedSetsFactorAndStepMultiplier) {
    ZT_OBJECT* o = Runner();
    struct Case {
        std::int32_t param;
        double factor;
        std::int32_t repeat;
    };
    // Slow speeds change the factor and leave one repeat; fast speeds keep the factor at 1 and
    // repeat the step 2, 4 or 8 times. Values outside the table, such as 5 and -9, mean normal
    // speed.
    const Case cases[] = {{-8, 0.375, 1}, {-4, 0.125, 1}, {-2, 1.0 / 3.0, 1}, {-1, 0.5, 1}, {0, 1.0, 1},
                          {1, 1.0, 2},    {3, 1.0, 4},    {4, 1.0, 8},        {5, 1.0, 1},  {-9, 1.0, 1},
                          {Pack(-2, 7), 1.0 / 3.0, 1}}; // only the low half counts
    for (const Case& c : cases) {
        // Both fields start with a value no case expects, so a command that sets just one of them
        // is noticed.
        game->step.rate = 9.0;
        game->step.repeat = 9;
        EXPECT_EQ(Enter(o, Cell(QD_LOGIC_CTRL, 19, {c.param})), ZT_CMD_NEXT);
        EXPECT_DOUBLE_EQ(game->step.rate, c.factor) << c.param;
        EXPECT_EQ(game->step.repeat, c.repeat) << c.param;
    }
}

TEST_F(ZtScriptControl, NextRegistersOnlyMainStagesAndTransitsAtOnce) {
    ZT_OBJECT* o = Runner();
    QD_STAGE first, second, elsewhere;
    project.stages.Add(QD_MNG_REF{1, &first});
    project.stages.Add(QD_MNG_REF{2, &second});
    game->stage.nextOverride = -1;

    QD_LOGIC cell = Cell(QD_LOGIC_CTRL, 17);
    cell.SetParamRef(4, &second);
    Enter(o, cell);
    // The override is the place in the project's main list counted from 0, not the id given in the
    // reference.
    EXPECT_EQ(game->stage.nextOverride, 1);
    EXPECT_EQ(game->stage.frame, 0);

    cell.SetParamRef(4, &elsewhere);
    // This parameter asks for the change at once, which pushes the stage frame far ahead. It works
    // apart from the stage lookup, so the frame changes even for a stage that is not listed.
    cell.PARAM[2] = 1;
    Enter(o, cell);
    EXPECT_EQ(game->stage.nextOverride, 1) << "a stage outside the main list changes nothing";
    EXPECT_EQ(game->stage.frame, 0x1000000);
}

// A long stage list: "Next" finds its stage's place without walking the list each time, the place
// a walk finds (the later one of a stage listed twice); a list that changed is looked at anew.
TEST_F(ZtScriptControl, NextFindsItsStageWithoutWalkingTheList) {
    ZT_OBJECT* o = Runner();
    constexpr std::int32_t kStages = 1000;
    std::vector<std::unique_ptr<QD_STAGE>> stages;
    for (std::int32_t i = 0; i < kStages; ++i) {
        stages.push_back(std::make_unique<QD_STAGE>());
        project.stages.Add(QD_MNG_REF{i + 1, stages.back().get()});
    }
    project.stages.Add(QD_MNG_REF{8, stages[7].get()}); // listed twice
    QD_STAGE elsewhere, added;
    QD_LOGIC cell = Cell(QD_LOGIC_CTRL, 17);
    // Resets the override to -1 before each call, so -1 afterwards means that the stage was not
    // found.
    const auto next = [&](QD_STAGE* stage) {
        game->stage.nextOverride = -1;
        cell.SetParamRef(4, stage);
        Enter(o, cell);
        return game->stage.nextOverride;
    };
    // The first lookup may walk the whole list, so the visit count is taken only after it.
    EXPECT_EQ(next(stages[0].get()), 0);
    const std::int64_t before = game->search.visits;
    for (std::int32_t i : {1, kStages - 1, 500, 0}) {
        EXPECT_EQ(next(stages[static_cast<std::size_t>(i)].get()), i);
    }
    // Stage 7 stands at index 7 and again at the end, index 1000, and the last entry has to win.
    EXPECT_EQ(next(stages[7].get()), kStages) << "the later place";
    EXPECT_EQ(next(&elsewhere), -1);
    // Six lookups were made since the count was taken, four in the loop and two after it, so each
    // may visit one entry at most. A stage that is not in the list must be as cheap as the others.
    EXPECT_LE(game->search.visits - before, 6);

    project.stages.Add(QD_MNG_REF{9, &added});
    EXPECT_EQ(next(&added), kStages + 1) << "a stage added";
    // The list keeps its length here, so comparing the number of entries would miss this change
    // and return an old place.
    project.stages[0].mng = stages[1].get();
    EXPECT_EQ(next(stages[0].get()), -1) << "a stage replaced in its place";
    // Stage 1 now stands at both 0 and 1, and the later place counts again.
    EXPECT_EQ(next(stages[1].get()), 1);
    project.stages.Clear();
    project.stages.Add(QD_MNG_REF{1, stages[5].get()});
    EXPECT_EQ(next(stages[5].get()), 0) << "a list made anew";
}

TEST_F(ZtScriptControl, VariousRequestsScenesRankingCommandsAndQuit) {
    ZT_OBJECT* o = Runner();
    QD_STAGE title, player, opening, ending, ranking, main;
    project.STAGETITLE.mng = &title;
    project.STAGEPLAYER.mng = &player;
    project.STAGEOP.mng = &opening;
    project.STAGEED.mng = &ending;
    project.STAGERANKING.mng = &ranking;
    project.stages.Add(QD_MNG_REF{1, &main});
    const std::tuple<std::int32_t, ZT_SCENE_REQUEST, const void*> scenes[] = {
        {2, ZT_SCENE_REQUEST::Title, &title},   {3, ZT_SCENE_REQUEST::PlayerSelect, &player},
        {4, ZT_SCENE_REQUEST::Opening, &opening}, {5, ZT_SCENE_REQUEST::Ending, &ending},
        {6, ZT_SCENE_REQUEST::Ranking, &ranking}, {7, ZT_SCENE_REQUEST::MainStage, &main}};
    for (const auto& [action, request, target] : scenes) {
        // Clearing request and target each time keeps one action's result from passing for the
        // next one's.
        game->scene.request = ZT_SCENE_REQUEST::None;
        game->scene.requestTarget = nullptr;
        Enter(o, Cell(QD_LOGIC_CTRL, 18, {action}));
        EXPECT_EQ(game->scene.request, request);
        EXPECT_EQ(game->scene.requestTarget, target);
    }
    Enter(o, Cell(QD_LOGIC_CTRL, 18, {8}));
    EXPECT_EQ(game->scene.request, ZT_SCENE_REQUEST::AutoDemo);
    EXPECT_NE(game->scene.requestTarget, nullptr);

    for (std::int32_t action = 9; action <= 16; ++action) {
        Enter(o, Cell(QD_LOGIC_CTRL, 18, {action}));
        // Actions 9 to 16 are stored unchanged as the ranking command.
        EXPECT_EQ(game->ranking.command, action);
    }
    Enter(o, Cell(QD_LOGIC_CTRL, 18, {17}));
    EXPECT_EQ(game->ranking.command, 16) << "larger values do nothing";
    // Checked before action 1 runs, so none of the earlier actions may have asked the host to
    // quit.
    EXPECT_EQ(host.quits, 0);
    Enter(o, Cell(QD_LOGIC_CTRL, 18, {1}));
    EXPECT_EQ(host.quits, 1);
}

TEST_F(ZtScriptControl, VariousDestructionScoresWithComboWithinTheMaximum) {
    Player(0, 0);
    ZT_PLAYER& first = *game->lists.players[0];
    // Gives the object a task 11 that has somewhere to stay, so it is still active when it is
    // checked.
    Sheet(11, 1, 1);
    Park(11, 0, 0);
    ZT_OBJECT* o = Runner(10, 20, ZT_ATTR_DEFENCE);
    o->Score = 300;
    first.combo = 3;
    first.score = 50;
    project.PARAM[3] = 1000;
    Enter(o, Cell(QD_LOGIC_CTRL, 18, {0}));
    EXPECT_EQ(o->Attrib & ZT_ATTR_DEFENCE, 0u);
    EXPECT_NE(o->State & ZT_STATE_DESTROYED, 0u);
    EXPECT_EQ(o->ScriptContext.Task[11].Active, 1) << "task 11 decides what becomes of it";
    EXPECT_EQ(o->Dying, 0) << "not removed here";
    // The object's score is multiplied by the combo and added: 50 + 300 * 3 = 950.
    EXPECT_EQ(first.score, 950);
    Enter(o, Cell(QD_LOGIC_CTRL, 18, {0}));
    // Another 900 would make 1850, but project.PARAM[3] sets the limit to 1000.
    EXPECT_EQ(first.score, 1000) << "limited to the maximum score";
}

TEST_F(ZtScriptControl, VibrationStartsMotorsAndIsClearedInAReplay) {
    ZT_OBJECT* o = Runner();
    // Both motors, power 80 and 40, 30 frames in all, fading over 10.
    const QD_LOGIC both = Cell(QD_LOGIC_CTRL, 20, {Pack(3, 80), Pack(40, 30), Pack(10, 0)}, 1);
    EXPECT_EQ(Enter(o, both), ZT_CMD_WAIT);
    // One bit per motor: both bits are set, and each envelope keeps its own power.
    EXPECT_EQ(game->vibration.flags, 3u);
    EXPECT_EQ(game->vibration.envelopes[0].target, 80);
    EXPECT_EQ(game->vibration.envelopes[1].target, 40);
    EXPECT_EQ(game->vibration.envelopes[1].length, 10);
    EXPECT_EQ(game->vibration.envelopes[1].end, 30);

    // The mask 2 picks motor 1 alone, so flags go from 3 to 1 and motor 0 runs on.
    EXPECT_EQ(Enter(o, Cell(QD_LOGIC_CTRL, 20, {Pack(2, 0), Pack(0, 0)}, 1)), ZT_CMD_WAIT)
        << "a total of 0 stops motor 1 only";
    EXPECT_EQ(game->vibration.flags, 1u);

    game->replay.replaying = true;
    // A replay skips the wait even though the cell asks for one, and it also clears the motor that
    // was still running.
    EXPECT_EQ(Enter(o, both), ZT_CMD_NEXT) << "nothing vibrates in a replay";
    EXPECT_EQ(game->vibration.flags, 0u);
}

TEST_F(ZtScriptControl, PriorityAndItemChangeTheObject) {
    ZT_OBJECT* o = Runner();
    o->LocalVars[5] = -7;
    const std::int32_t priority = o->Priority;
    Enter(o, Cell(QD_LOGIC_CTRL, 12, {0, 4}));
    EXPECT_EQ(o->Priority, priority) << "0 keeps the priority";
    EXPECT_EQ(o->DepthOffset, 4);
    // The third parameter switches the depth to a local variable and the fourth names it, so the
    // -7 in variable 5 is used in place of the 4.
    Enter(o, Cell(QD_LOGIC_CTRL, 12, {6, 4, 1, 5}));
    EXPECT_EQ(o->Priority, 6);
    EXPECT_EQ(o->DepthOffset, -7);

    QD_OBJECT& other = Character();
    other.PARAM[0] = 9;
    QD_LOGIC item = Cell(QD_LOGIC_CTRL, 15);
    item.SetParamRef(2, &other);
    Enter(o, item);
    EXPECT_EQ(o->ItemContents, &other);
    EXPECT_NE(o->Def, &other);
    // With this parameter at 0 the command only changes what the object contains. With 1 the
    // object itself becomes the other character and takes its pattern code from that character's
    // PARAM[0].
    item.PARAM[1] = 1;
    Enter(o, item);
    EXPECT_EQ(o->Def, &other);
    EXPECT_EQ(o->PatternCode, 9);
}

TEST_F(ZtScriptControl, DisplayMovesAndResizesTheMainRegion) {
    ZT_OBJECT* o = Runner();
    // The rectangle is x, y, width and height.
    game->hud.rect = {32, 16, 384, 448};
    // Position with outside characters and layout parts moved along, then the size.
    Enter(o, Cell(QD_LOGIC_CTRL, 21, {0x01000100, 0, Pack(40, 10), 0, 1}));
    EXPECT_EQ(game->hud.rect[0], 40);
    EXPECT_EQ(game->hud.rect[1], 10);
    // The move is the new position less the old one: 40 - 32 = 8 across and 10 - 16 = -6 down.
    EXPECT_EQ(game->area.regionMoveX, 8);
    EXPECT_EQ(game->area.regionMoveY, -6);
    EXPECT_TRUE(game->area.movedRegion);
    EXPECT_TRUE(game->area.objectsFollow);
    EXPECT_TRUE(game->area.offsetFlag);
    Enter(o, Cell(QD_LOGIC_CTRL, 21, {0x00000100, 0, Pack(50, 10)}));
    // Moves add up: from 40 to 50 is 10 more, and 8 + 10 = 18.
    EXPECT_EQ(game->area.regionMoveX, 18) << "the offset follows every move";

    Enter(o, Cell(QD_LOGIC_CTRL, 21, {0x00010000, 0, 0, Pack(320, 240)}));
    // The size is written to the project as well as to the layout rectangle, so the two stay in
    // step.
    EXPECT_EQ(project.PLAYW, 320);
    EXPECT_EQ(project.PLAYH, 240);
    EXPECT_EQ(game->hud.rect[2], 320);
    EXPECT_EQ(game->hud.rect[0], 50) << "the position stays";
}

TEST_F(ZtScriptControl, DisplayMoveFromALayoutRectOfIntMinWraps) {
    ZT_OBJECT* o = Runner();
    game->hud.rect = {std::numeric_limits<std::int32_t>::min(), 16, 384, 448};
    Enter(o, Cell(QD_LOGIC_CTRL, 21, {0x01000100, 0, Pack(40, 10), 0, 1}));
    // The exact distance, 40 + 2147483648, does not fit in 32 bits. The expected result is the
    // wrapped one, while the new position itself is stored unharmed.
    EXPECT_EQ(game->area.regionMoveX, std::numeric_limits<std::int32_t>::min() + 40);
    EXPECT_EQ(game->hud.rect[0], 40);
}

TEST_F(ZtScriptControl, DisplayFlipsOfOneStepRemakeTheTargetsOnceWithTheLastSize) {
    using Made = std::vector<std::array<std::int32_t, 3>>;
    ZT_OBJECT* o = Runner();
    // Builds a cell that changes the screen resolution alone; the centring flag travels in the
    // upper half of the fifth parameter.
    const auto resolution = [](std::int32_t w, std::int32_t h, std::int32_t centre) {
        return Cell(QD_LOGIC_CTRL, 21, {0x00000001, Pack(w, h), 0, 0, centre << 16});
    };
    // Builds a cell that changes only the size of the main region, which decides the size of the
    // play targets.
    const auto region = [](std::int32_t w, std::int32_t h) {
        return Cell(QD_LOGIC_CTRL, 21, {0x00010000, 0, 0, Pack(w, h)});
    };
    // One step of flips: the game reads each size at once, the host is handed the last one when
    // the step ends.
    for (std::int32_t i = 0; i < 50; ++i) {
        Enter(o, resolution(4096, 2304, 0));
        EXPECT_EQ(project.SCREENW, 4096);
        Enter(o, region(4096, 2304));
        EXPECT_EQ(project.PLAYW, 4096);
        Enter(o, resolution(640, 480, i % 2));
        EXPECT_EQ(project.SCREENW, 640);
        // The fade rectangles follow the new width at once, since later commands in the same step
        // may depend on it.
        EXPECT_EQ(game->draw.fades[1].rect[2], 640);
        Enter(o, region(320, 240));
        EXPECT_EQ(project.PLAYH, 240);
    }
    EXPECT_TRUE(host.screenSizes.empty()) << "nothing is remade within the step";
    EXPECT_TRUE(host.playTargets.empty());
    game->EndStep();
    // Of a hundred resolution changes only the last reaches the host. Its centring value is 49 % 2
    // = 1.
    EXPECT_EQ(host.screenSizes, (Made{{640, 480, 1}}));
    EXPECT_EQ(host.playTargets, (Made{{320, 240, 0}}));
    // However many changes a step holds, it may leave no more than one request of each kind
    // waiting.
    EXPECT_EQ(game->deferred.most.screenModes, 1);
    EXPECT_EQ(game->deferred.most.playTargets, 1);

    // A step whose flips end at the play targets' own size keeps them; the screen mode is the
    // host's to compare (it knows the window's).
    Enter(o, region(4096, 2304));
    Enter(o, region(320, 240));
    game->EndStep();
    // The size went to 4096 by 2304 and back to 320 by 240, which is what the targets already
    // have, so nothing is made again.
    EXPECT_EQ(host.playTargets.size(), 1u);
    Enter(o, region(256, 240)); // one side differs
    game->EndStep();
    Enter(o, region(256, 224));
    game->EndStep();
    EXPECT_EQ(host.playTargets, (Made{{320, 240, 0}, {256, 240, 0}, {256, 224, 0}}));
    // A stage start makes fresh targets of any size; a step without requests hands nothing.
    game->RequestPlayTargets(256, 224, true);
    game->EndStep();
    // The request is used up by the first EndStep, so this second one must add nothing.
    game->EndStep();
    EXPECT_EQ(host.playTargets.size(), 4u);
    EXPECT_EQ(host.screenSizes.size(), 1u);
    // Targets a stage's end deleted are made again at the size they had.
    game->DeletePlayTargets();
    Enter(o, region(256, 224));
    game->EndStep();
    EXPECT_EQ(host.playTargets.size(), 5u);
}

} // namespace zt_script_control_test
