// Score and variable commands: arithmetic, score gains, the children test, clamps, object and
// game data, and copies between variable tables.
#include <climits>
#include <limits>
#include <memory>

#include "QD/interpreter/zt_script_support.hpp"
#include "QD/qd_player.hpp"
#include "tests/QD/runtime/script_fixture.hpp"

namespace zt_script_var_test {

// Runs score and variable commands through an object's script and compares the variables, scores
// and exits they leave behind. Many tests build a small sheet with One, set the object's variables
// once it exists, and then call Update, which enters the cell and reads them. Branching commands
// are told apart by where the task goes: down parks it at row 1, right raises signal 1. Script
// cases that follow one another in a test are parted by Cleanup, so each gets a fresh object.
constexpr std::int8_t kScore = QD_LOGIC_SCORE;
constexpr std::int8_t kVar = QD_LOGIC_VAR;
enum : std::int8_t { kSet = 0, kAdd = 1, kScoreCond = 2 };
enum : std::int8_t {
    kSystem = 0, kLocal = 1, kMath = 2, kCond = 3, kClamp = 4, kRandom = 5, kDistance = 7, kReplay = 8,
    kLoad = 9, kTransfer = 13,
};

class ZtScriptVar : public ScriptTest {
protected:
    // An object whose task 0 runs one command and then parks.
    ZT_OBJECT* One(std::int8_t group, std::int8_t index, std::initializer_list<std::int32_t> params) {
        // Cell (0, 0) holds the command, (0, 1) below it parks and (1, 0) to its right sends
        // signal 1, so either exit of a branching command leaves its own mark.
        Sheet(0, 2, 2);
        Put(0, 0, 0, group, index, params);
        Park(0, 0, 1);
        Put(0, 1, 0, QD_LOGIC_CTRL, 8, {0, 0, 1, 0, 1}, QD_LOGIC_OUT_STOP); // right: signal 1
        return Runner();
    }
    static bool WentRight(const ZT_OBJECT* o) { return o->Signals[1].Received != 0; }
    ZT_PLAYER& ThePlayer() {
        Player(0, 0);
        return *game->lists.players[0];
    }
};

TEST(ZtVarMath, IsDefinedForEveryInput) {
    // The op numbers 0 to 9 are + - * / % << >> & | ^, and 10 and -1 give 0. Sums and products
    // wrap in 32 bits; a zero divisor gives 0; INT_MIN / -1 wraps to INT_MIN with remainder 0.
    // Shift counts keep their low five bits: 33 shifts by 1, -1 by 31 and 36 by 4, so 256 >> 36 is
    // 16.
    struct Case {
        std::int32_t op, a, b, result;
    } const cases[] = {
        {0, 2, 3, 5},           {0, INT_MAX, 1, INT_MIN},  {1, INT_MIN, 1, INT_MAX}, {2, 65536, 65536, 0},
        {2, -4, 5, -20},        {3, 7, 0, 0},              {3, -7, 2, -3},           {3, INT_MIN, -1, INT_MIN},
        {4, -7, 2, -1},         {4, 7, 0, 0},              {4, INT_MIN, -1, 0},      {5, 1, 33, 2},
        {5, 1, 31, INT_MIN},    {5, 3, -1, INT_MIN},       {6, -8, 1, -4},           {6, -1, 64, -1},
        {6, 256, 36, 16},       {7, 12, 10, 8},            {8, 12, 10, 14},          {9, 12, 10, 6},
        {10, 5, 5, 0},          {-1, 5, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << ": " << c.a << ", " << c.b);
        EXPECT_EQ(ZT_VarMath(c.op, c.a, c.b), c.result);
    }
}

TEST_F(ZtScriptVar, MathTakesConstantsWhenTheFlagIsSetElseVariables) {
    // A = 7 (constant), B = LocalVar[4] = 2, op "/" into LocalVar[5].
    ZT_OBJECT* o = One(kVar, kMath, {3, 1, 7, 0, 4, 5, 0, 0});
    // Division truncates toward zero, so 7 / -2 is -3 and not -4.
    o->LocalVars[4] = -2;
    o->ScriptContext.Update();
    EXPECT_EQ(o->LocalVars[5], -3);
    game->Cleanup();
    // A = LocalVar[3], B = constant 3, op "%"; an out-of-range result variable writes nothing.
    o = One(kVar, kMath, {4, 0, 99, 3, 0, 6, 1, 3});
    o->LocalVars[3] = -7;
    o->ScriptContext.Update();
    EXPECT_EQ(o->LocalVars[6], -1);
}

TEST_F(ZtScriptVar, ScoreAddAppliesTheRateAndTheLimits) {
    // PARAM[3] is the upper score limit, and the player's combo is the rate, with 0 counting as 1.
    // Value times rate is added to the score and the sum held to the range: 950 + 100 stops at
    // 1000, and 50 - 200 at 0.
    project.PARAM[3] = 1000;
    struct Case {
        std::int32_t score, rate, value, result;
    } const cases[] = {
        {0, 3, 100, 300}, {0, 1, 100, 100}, {0, 0, 100, 100}, {950, 1, 100, 1000}, {50, 2, -100, 0},
        // In 32 bits, then held to 0 ... 1000: products and sums past INT_MAX wrap first.
        {0, INT_MAX, INT_MAX, 1},   // INT_MAX x INT_MAX wraps to 1
        {999, 2, INT_MAX, 997},     // 2 x INT_MAX wraps to -2
        {1, 65536, 65536, 1},       // 2^32 wraps to 0
        {INT_MAX, 1, 1, 0},         // INT_MAX + 1 wraps to INT_MIN
        {INT_MAX, 0, -1, 1000},     // no wrap: INT_MAX - 1, held to the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ZT_PLAYER& p = ThePlayer();
        p.score = c.score;
        p.combo = c.rate;
        ZT_OBJECT* o = One(kScore, kAdd, {c.value, 0});
        o->ScriptContext.Update();
        EXPECT_EQ(p.score, c.result);
        game->Cleanup();
    }
}

TEST_F(ZtScriptVar, ScoreAddFromAVariableAndWithoutAPlayer) {
    ZT_OBJECT* o = One(kScore, kAdd, {5, Pack(1, 9)});
    o->LocalVars[9] = 40;
    o->ScriptContext.Update(); // no player: nothing happens
    ZT_PLAYER& p = ThePlayer();
    o->ScriptContext.StartTask(0, false);
    o->ScriptContext.Update();
    EXPECT_EQ(p.score, 40);
}

TEST_F(ZtScriptVar, ScoreSetReachesSelfOneChildOrAll) {
    const QD_OBJECT& def = Character();
    ZT_OBJECT* o = One(kScore, kSet, {2, 16, 77, 0});
    ZT_OBJECT* a = Spawn(def, 0, 0);
    ZT_OBJECT* b = Spawn(def, 0, 0);
    o->Links[2].serial = static_cast<std::int32_t>(a->Serial);
    o->Links[9].serial = static_cast<std::int32_t>(b->Serial);
    o->ScriptContext.Update();
    EXPECT_EQ(a->Score, 77);
    EXPECT_EQ(b->Score, 77);
    EXPECT_NE(o->Score, 77);
}

TEST_F(ZtScriptVar, ScoreConditionsCountsAWatchedSlotOfIntMinAsGone) {
    // Watched slots are given from 1, with 0 for none, so the command takes 1 off before looking
    // up the link; INT_MIN must survive that step.
    ZT_OBJECT* o = One(kScore, kScoreCond, {5, 0, 0, 0, std::numeric_limits<std::int32_t>::min()});
    o->ScriptContext.Update();
    EXPECT_TRUE(WentRight(o)) << "slot INT_MIN - 1 wraps to INT_MAX, no child";
}

TEST_F(ZtScriptVar, ScoreConditionsBranchesWaitsAndTimesOut) {
    const QD_OBJECT& def = Character();
    {
        SCOPED_TRACE("no child watched");
        ZT_OBJECT* o = One(kScore, kScoreCond, {5, 0});
        o->ScriptContext.Update();
        EXPECT_EQ(o->ScriptContext.Task[0].Y, 1);
        EXPECT_FALSE(WentRight(o));
        game->Cleanup();
    }
    {
        SCOPED_TRACE("children already gone");
        // Parameters 4 and 6 watch slots 1 and 3, which are links 0 and 2. One child is destroyed
        // and the other link holds no serial; both count as gone, so the first frame branches
        // right.
        ZT_OBJECT* o = One(kScore, kScoreCond, {5, 0, 0, 0, 1, 0, 3});
        ZT_OBJECT* c = Spawn(def, 0, 0);
        c->State |= ZT_STATE_DESTROYED;
        o->Links[0].serial = static_cast<std::int32_t>(c->Serial);
        o->Links[2].serial = 0;
        o->ScriptContext.Update();
        EXPECT_TRUE(WentRight(o));
        game->Cleanup();
    }
    {
        SCOPED_TRACE("time runs out after 3 frames");
        // With parameter 1 at 0 the limit of 3 frames runs from the start, so a living child holds
        // the task for two updates and the third sends it down.
        ZT_OBJECT* o = One(kScore, kScoreCond, {3, 0, 0, 0, 1});
        o->Links[0].serial = static_cast<std::int32_t>(Spawn(def, 0, 0)->Serial);
        for (int frame = 0; frame < 2; ++frame) {
            o->ScriptContext.Update();
            EXPECT_EQ(o->ScriptContext.Task[0].Y, 0);
        }
        o->ScriptContext.Update();
        EXPECT_EQ(o->ScriptContext.Task[0].Y, 1);
        EXPECT_FALSE(WentRight(o));
        game->Cleanup();
    }
    {
        SCOPED_TRACE("the timer starts at the first loss");
        ZT_OBJECT* o = One(kScore, kScoreCond, {2, 1, 0, 0, 1, 2});
        ZT_OBJECT* c1 = Spawn(def, 0, 0);
        ZT_OBJECT* c2 = Spawn(def, 0, 0);
        o->Links[0].serial = static_cast<std::int32_t>(c1->Serial);
        o->Links[1].serial = static_cast<std::int32_t>(c2->Serial);
        // Five updates exceed the limit of 2, so staying on the cell shows that parameter 1 at 1
        // holds the timer back until a watched child is lost.
        for (int frame = 0; frame < 5; ++frame) {
            o->ScriptContext.Update();
        }
        EXPECT_EQ(o->ScriptContext.Task[0].Y, 0);
        c1->State |= ZT_STATE_DESTROYED;
        o->ScriptContext.Update();
        EXPECT_EQ(o->ScriptContext.Task[0].Y, 0);
        c2->State |= ZT_STATE_DESTROYED;
        o->ScriptContext.Update();
        EXPECT_TRUE(WentRight(o));
    }
}

TEST_F(ZtScriptVar, ClampAndNormalise) {
    // The lower bound is applied first and the upper after it, so with bounds 10 and 0 an input of
    // 5 rises to 10 and then drops to 0. Normalising maps 5 in 0 ... 10 to 0.5, and so to 50 in 0
    // ... 100. Equal bounds, which would divide by zero, give the from value, here 3.
    struct Case {
        std::int32_t x, lo, hi, normalise, from, to, result;
    } const cases[] = {
        {5, 10, 0, 0, 0, 0, 0},   {-50, 10, 0, 0, 0, 0, 0}, {15, 0, 10, 0, 0, 0, 10},
        {5, 0, 10, 1, 0, 100, 50}, {7, 7, 7, 1, 3, 9, 3},   {INT_MIN, INT_MIN, INT_MAX, 1, 0, 10, 0},
        // The differences are int32 ones that wrap; a result out of range converts to INT_MIN.
        {0, INT_MIN, INT_MAX, 1, 0, 10, INT_MIN},   // t = INT_MIN / -1 = 2^31
        {5, 0, 10, 1, INT_MIN, INT_MAX, INT_MIN},   // 0.5 x -1 + INT_MIN
        {10, 0, 10, 1, 0, INT_MAX, INT_MIN},        // INT_MAX as a float is 2^31
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ZT_OBJECT* o = One(kVar, kClamp, {2, c.lo, c.hi, c.normalise, c.from, c.to});
        o->LocalVars[2] = c.x;
        o->ScriptContext.Update();
        EXPECT_EQ(o->LocalVars[2], c.result);
        game->Cleanup();
    }
}

TEST_F(ZtScriptVar, LocalItemsReadAndWriteWithTheirConversions) {
    // A second cell reads each item back into variable 2, so written and read differ where the
    // item converts: code 15 holds 9 and -2 to 0 ... 7, code 48 turns 9 and -9 into 5 and -5, and
    // codes 27 and 28 keep 16 unsigned bits, turning -1 into 65535.
    struct Case {
        std::int32_t code, sub, written, read;
    } const cases[] = {
        {1, 0, 12, 12},        {3, 0, 150, 150},   {15, 0, 9, 7},          {15, 0, -2, 0},   {48, 0, 9, 5},
        {48, 0, -9, -5},       {0, 15, 4, 4},      {6, 0, 30, 30},         {10, 0, 500, 500}, {34, 0, 32768, 32768},
        {28, 0, -1, 65535},    {27, 0, -1, 65535}, {5, 2, 70, 70},         {42, 0, 3, 3},     {45, 0, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Sheet(0, 1, 3);
        Put(0, 0, 0, kVar, kLocal, {c.code, c.sub, 1, 1});
        Put(0, 0, 1, kVar, kLocal, {c.code, c.sub, 2, 0});
        Park(0, 0, 2);
        ThePlayer();
        ZT_OBJECT* o = Runner();
        o->LocalVars[1] = c.written;
        o->ScriptContext.Update();
        EXPECT_EQ(o->LocalVars[2], c.read);
        game->Cleanup();
    }
}

// A power-up finding every level at its top is refused without a walk of the weapons; a level a
// script writes lowers one, and the next power-up is taken.
TEST_F(ZtScriptVar, AWeaponLevelWrittenByAScriptLetsTheNextPowerUpIn) {
    constexpr std::int32_t kMainWeaponLevel = 22;
    QD_OBJECT& ship = Character(0, QD_OBJKIND_PLAYER);
    QD_PLAYER def;
    def.OBJGUID = QD_MNG_REF{ship.GUID, &ship};
    def.POWERUPTYPE = 0; // every weapon together
    def.weapons.push_back(std::make_unique<QD_PLAYER_WEAPON>());
    def.weapons.back()->MAXPOWER = 2;
    auto* player = new ZT_PLAYER(game.get(), &def);
    game->lists.players.Add(player);
    player->ship = Spawn(ship, 0, 0);
    ZT_ITEM_BLOCK up;
    up.enabled[7] = true; // the weapons' level
    up.param[7] = 1;
    // Three gains of one level against a MAXPOWER of 2 leave the level at 2, and the refusal that
    // follows is what the script's write has to undo.
    for (std::int32_t n = 0; n < 3; ++n) {
        player->ApplyItem(up, 0, true);
    }
    ASSERT_EQ(player->rows[ZT_PLAYER::kMain].levels[0], 2);
    ASSERT_FALSE(player->CanApplyItem(up));
    ZT_OBJECT* o = One(kVar, kLocal, {kMainWeaponLevel, 0, 1, 1});
    o->LocalVars[1] = 0;
    o->ScriptContext.Update();
    EXPECT_EQ(player->rows[ZT_PLAYER::kMain].levels[0], 0);
    EXPECT_TRUE(player->CanApplyItem(up));
}

TEST_F(ZtScriptVar, LocalSpeedKeepsTheDirectionAndOutOfRangeNumbersDoNothing) {
    Sheet(0, 1, 4);
    Put(0, 0, 0, kVar, kLocal, {31, 0, 1, 1});  // speed = 5.00
    Put(0, 0, 1, kVar, kLocal, {0, 16, 2, 1});  // signal 16: nothing
    Put(0, 0, 2, kVar, kLocal, {5, 0, 2, 1});   // gauge without a player: nothing
    Park(0, 0, 3);
    ZT_OBJECT* o = Runner();
    // This vector is already 5 long, and a speed of 500 hundredths is 5.00, so scaling must give
    // back the same parts with their signs.
    o->Vel = {3, -4};
    o->LocalVars[1] = 500;
    o->LocalVars[2] = 9;
    o->ScriptContext.Update();
    EXPECT_FLOAT_EQ(o->Vel.x, 3.0f);
    EXPECT_FLOAT_EQ(o->Vel.y, -4.0f);
    game->Cleanup();

    o = One(kVar, kLocal, {31, 0, 1, 1});
    // A zero velocity has no direction to scale, so MoveDir supplies it; 0 points to positive y,
    // and 200 becomes (0, 2).
    o->Vel = {0, 0};
    o->MoveDir = 0; // straight down
    o->LocalVars[1] = 200;
    o->ScriptContext.Update();
    EXPECT_NEAR(o->Vel.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(o->Vel.y, 2.0f);
}

TEST_F(ZtScriptVar, SystemVariablesAreBoundsChecked) {
    Sheet(0, 1, 5);
    // Parameter 0 picks the table, 1 the word, 2 the object's variable and 3 the write direction,
    // while 4 and 5 can supply a constant in place of the variable.
    Put(0, 0, 0, kVar, kSystem, {1, 255, 3, 1, 0, 0});  // storage 255 = LocalVar[3]
    Put(0, 0, 1, kVar, kSystem, {0, 7, 0, 1, 1, -9});   // init 7 = -9
    Put(0, 0, 2, kVar, kSystem, {0, 256, 4, 1, 1, 5});  // out of range: nothing
    Put(0, 0, 3, kVar, kSystem, {0, 7, 4, 0, 0, 0});    // LocalVar[4] = init 7
    Park(0, 0, 4);
    ZT_OBJECT* o = Runner();
    o->LocalVars[3] = 21;
    o->ScriptContext.Update();
    EXPECT_EQ(game->vars.reservedData[255], 21);
    EXPECT_EQ(game->vars.systemData[7], -9);
    EXPECT_EQ(o->LocalVars[4], -9);
}

TEST_F(ZtScriptVar, TransferCopiesForwardAndSkipsNumbersOutsideTheTables) {
    game->vars.reservedData[254] = 1;
    game->vars.reservedData[255] = 2;
    // Storage 254.. into my variables 10.., 3 values.
    ZT_OBJECT* o = One(kVar, kTransfer, {Pack(1, 254), Pack(2, 10), 0, Pack(0, 3)});
    // The storage table ends at word 255, so the third word, 256, is skipped and variable 12 keeps
    // its 99.
    o->LocalVars[12] = 99;
    o->ScriptContext.Update();
    EXPECT_EQ(o->LocalVars[10], 1);
    EXPECT_EQ(o->LocalVars[11], 2);
    EXPECT_EQ(o->LocalVars[12], 99);
    game->Cleanup();

    // My variables 0.. forward into 1.. (overlapping), offset variables added, to a missing parent.
    o = One(kVar, kTransfer, {Pack(2, 0), Pack(2, 1), 0, Pack(0, 3)});
    o->LocalVars[0] = 5;
    o->ScriptContext.Update();
    EXPECT_EQ(o->LocalVars[3], 5);
    game->Cleanup();

    o = One(kVar, kTransfer, {Pack(2, 0), Pack(3, 0), 0, Pack(0, 32767)});
    o->ParentId = 12345;
    o->ScriptContext.Update(); // the parent is not live: nothing copied, no fault
    EXPECT_EQ(o->ScriptContext.Task[0].Y, 1);
    game->Cleanup();

    // Offsets from variables move both runs; a negative start skips what lies before the table.
    o = One(kVar, kTransfer, {Pack(0, 0), Pack(2, 0), 0x0101 | Pack(0, 5), Pack(6, 4)});
    o->LocalVars[5] = -2;
    o->LocalVars[6] = 60;
    game->vars.systemData[0] = 7;
    game->vars.systemData[1] = 8;
    o->ScriptContext.Update();
    EXPECT_EQ(o->LocalVars[62], 7);
    EXPECT_EQ(o->LocalVars[63], 8);
}

// Whatever the quantity and the offsets, the copy is what a word-by-word forward copy of the
// whole run gives, and costs at most a table's words.
TEST_F(ZtScriptVar, TransferCostsAtMostATableWhateverItsQuantity) {
    struct Case {
        const char* name;
        std::int32_t from, to, quantity;
    };
    // From -30000 the first 30000 words lie before the table and the rest would land beyond its
    // end, so nothing changes. From -3 only three words are lost, and variable 0 lands in 13.
    const Case cases[] = {
        {"forward by one, overlapping", 0, 1, 32767},
        {"backward by one, overlapping", 1, 0, 32767},
        {"source starting far before the table", -30000, 0, 32767},
        {"source starting just before the table", -3, 10, 32767},
        {"destination starting before the table", 0, -100, 32767},
        {"both past the end", 70, 70, 32767},
        {"destination far past the end", 0, 30000, 32767},
        {"a short run inside", 3, 40, 5},
        {"nothing to copy", 3, 40, 0},
    };
    constexpr std::int32_t kFromVar = 60;
    constexpr std::int32_t kToVar = 61;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // My variables, offset by variables 60 and 61, into my variables.
        ZT_OBJECT* o = One(kVar, kTransfer, {Pack(2, 0), Pack(2, 0), 0x0101 | Pack(0, kFromVar), Pack(kToVar, c.quantity)});
        for (std::int32_t i = 0; i < ZT_OBJECT_HEAD::kLocalVars; ++i) {
            o->LocalVars[static_cast<std::size_t>(i)] = 1000 + i;
        }
        o->LocalVars[kFromVar] = c.from;
        o->LocalVars[kToVar] = c.to;
        // Taken after the two offsets are stored, as variables 60 and 61 are themselves in the
        // copied table. The model below uses the case's own offsets, so the command must read its
        // pair before the copy overwrites them.
        auto expected = o->LocalVars;
        for (std::int64_t i = 0; i < c.quantity; ++i) {
            const std::int64_t from = c.from + i;
            const std::int64_t to = c.to + i;
            if (from >= 0 && from < ZT_OBJECT_HEAD::kLocalVars && to >= 0 && to < ZT_OBJECT_HEAD::kLocalVars) {
                expected[static_cast<std::size_t>(to)] = expected[static_cast<std::size_t>(from)];
            }
        }
        const std::int64_t before = game->search.visits;
        o->ScriptContext.Update();
        EXPECT_EQ(o->LocalVars, expected);
        EXPECT_LE(game->search.visits - before, ZT_OBJECT_HEAD::kLocalVars);
        game->Cleanup();
    }
}

TEST_F(ZtScriptVar, ConditionsDistanceReplayAndLoad) {
    ZT_OBJECT* o = One(kVar, kCond, {2, 1, 10, 0, 7});
    o->LocalVars[7] = 9;
    o->ScriptContext.Update();
    EXPECT_TRUE(WentRight(o)); // 10 > 9
    game->Cleanup();

    // The two sides 3 and 4 come from variables 1 and 2; their length, 5, goes to variable 4.
    o = One(kVar, kDistance, {Pack(1, 4), Pack(1, 2)});
    o->LocalVars[1] = 3;
    o->LocalVars[2] = 4;
    o->ScriptContext.Update();
    EXPECT_EQ(o->LocalVars[4], 5);
    game->Cleanup();

    game->replay.replaying = true;
    game->replay.demo = true;
    o = One(kVar, kReplay, {6});
    o->ScriptContext.Update();
    EXPECT_EQ(o->LocalVars[6], 2);
    game->Cleanup();

    o = One(kVar, kLoad, {Pack(1, 0), Pack(3, 0)});
    game->step.loadSum = 44;
    // The -1 marks variable 1 so that a write to it would show, as this cell asks for the first
    // and third values but not the second.
    o->LocalVars[1] = -1;
    o->ScriptContext.Update();
    EXPECT_EQ(o->LocalVars[0], 44);
    EXPECT_EQ(o->LocalVars[1], -1); // not wanted
    EXPECT_EQ(o->LocalVars[2], game->lists.liveCount[ZT_GAME::kCritical]);
}

TEST_F(ZtScriptVar, RandomStaysWithinItsRange) {
    for (int i = 0; i < 20; ++i) {
        // The constants -3 and 3 are the ends, both allowed, and the result goes to variable 8.
        ZT_OBJECT* o = One(kVar, kRandom, {1, -3, 0, 1, 3, 0, 8});
        o->ScriptContext.Update();
        EXPECT_GE(o->LocalVars[8], -3);
        EXPECT_LE(o->LocalVars[8], 3);
        game->Cleanup();
    }
}

} // namespace zt_script_var_test
