// Attack commands: volleys and fans, barrages, children, flashes, formations and links.
#include <cmath>

#include "QD/qd_danmak.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_sound.hpp"
#include "QD/runtime/zt_danmak.hpp"
#include "QD/interpreter/zt_script_support.hpp"
#include "tests/QD/runtime/script_fixture.hpp"

namespace zt_script_attack_test {

constexpr std::int8_t kAttack = QD_LOGIC_ATTACK;
// Each value is the command index that goes into a cell next to kAttack; the tests hand it to One
// or Put to pick the command to run.
enum : std::int8_t { kShot = 0, kBarrage = 1, kStop = 2, kChild = 3, kFlash = 4, kFormation = 5, kRelationship = 6 };

// Holds the Shot settings by name before Shooter packs them two to a parameter. The defaults give
// one bullet, fired straight down (aim 2, angle 0) in a single volley. Speed is in hundredths of a
// pixel per update, so 250 becomes a velocity of 2.5, and angles are in whole degrees.
struct ShotSpec {
    std::int32_t mode = 0, aim = 2, flags = 0;
    std::int32_t number = 1, clearance = 0, interval = 1, count = 1, angle = 0, speed = 100;
    std::int32_t x = 0, y = 0, paramA = 0, paramB = 0;
};

// Each test writes one or more attack cells into sheet 0, makes an object that runs them, and
// calls Update on its script context by hand. One Update is one frame: the task takes its turn and
// then the running effects, such as a shot, advance. The results are read from the game's object
// and emitter lists, or from what the services recorded.
class ZtScriptAttack : public ScriptTest {
protected:
    ZtScriptAttack() { bulletDef = &Character(); }

    // Builds a sheet of two rows, the command in row 0 and a parked cell in row 1. A test can
    // therefore tell that the command has finished by Task[0].Y becoming 1. With a wait of 0 the
    // task does not stay on the command.
    ZT_OBJECT* One(std::int8_t index, std::initializer_list<std::int32_t> params, std::int8_t wait = 0, float x = 100,
                   float y = 100) {
        Sheet(0, 1, 2);
        Put(0, 0, 0, kAttack, index, params, QD_LOGIC_OUT_DOWN, wait);
        Park(0, 0, 1);
        return Runner(x, y);
    }
    // References such as the bullet or barrage cannot travel in the integer list, so tests set
    // them here on the finished cell. That has to happen before the first Update, which already
    // runs the command.
    QD_LOGIC& Cell() { return *script.sheets[0].Cell(0, 0); }

    // A current-format Shot cell with the fixture's bullet and sound.
    ZT_OBJECT* Shooter(const ShotSpec& s, std::int8_t wait = 0, float x = 100, float y = 100) {
        // The final 1 marks the packed layout. With 0 in that place the same command reads one
        // value per parameter, as OldLayoutAndVariables shows.
        ZT_OBJECT* o = One(kShot,
                           {s.mode, s.aim, 0, 0, 0, 0, s.flags, Pack(s.number, s.clearance), Pack(s.interval, s.count),
                            Pack(s.angle, s.speed), Pack(s.x, s.y), Pack(s.paramA, s.paramB), 0, 0, 0, 1},
                           wait, x, y);
        Cell().refA = bulletDef;
        Cell().refB = &sound;
        return o;
    }
    // The bullets made since `before` objects were live.
    std::vector<ZT_OBJECT*> Bullets(std::int32_t before) const {
        std::vector<ZT_OBJECT*> made;
        // Relies on new objects being appended to the list. The shooter is normally object 0, so a
        // start of 1 gives just its bullets; a test that makes a player first starts at 2.
        for (std::int32_t i = before; i < game->lists.objects.Count(); ++i) {
            made.push_back(game->lists.objects[i]);
        }
        return made;
    }
    // Headings in creation order, as 65536ths of a turn: 0 points down the screen and 16384, a
    // quarter turn, points left.
    std::vector<std::int32_t> Directions(std::int32_t before) const {
        std::vector<std::int32_t> d;
        for (const ZT_OBJECT* b : Bullets(before)) {
            d.push_back(b->MoveDir);
        }
        return d;
    }

    QD_OBJECT* bulletDef = nullptr;
    // Carries no data of its own here; the tests only compare its address with what the services
    // were asked to play.
    QD_SOUND sound;
};

TEST_F(ZtScriptAttack, FansAreCentredOnTheAngle) {
    ShotSpec s;
    s.number = 3;
    s.clearance = 10;
    ZT_OBJECT* o = Shooter(s);
    o->ScriptContext.Update();
    // Three bullets 10 degrees apart span 20 degrees, so the first leaves at -10. Ten degrees is
    // 65536 / 36 = 1820.4, cut to 1820.
    EXPECT_EQ(Directions(1), (std::vector<std::int32_t>{-1820, 0, 1820}));
    // Empties the object list so that the next shooter is object 0 again and Directions(1) sees
    // only its own bullets.
    game->Cleanup();

    s.number = 5;
    Shooter(s)->ScriptContext.Update();
    EXPECT_EQ(Directions(1), (std::vector<std::int32_t>{-3640, -1820, 0, 1820, 3640}));
}

TEST_F(ZtScriptAttack, BulletsTakeThePositionSpeedParamsAndOwner) {
    ShotSpec s;
    s.x = 10;
    s.speed = 250;
    s.angle = 90;
    s.paramA = 7;
    s.paramB = -3;
    ZT_OBJECT* o = Shooter(s);
    o->World.Angle = 16384; // the offset turns with the shooter
    // Zoom is 16.16 fixed point, so 0x20000 is a scale of 2. The offset (10, 0) grows to (20, 0),
    // and the quarter turn carries it to (0, 20), which puts the bullet at (100, 120).
    o->World.Zoom = 0x20000;
    ZT_PLAYER owner(game.get(), nullptr);
    o->OwnerPlayer = &owner;
    o->ScriptContext.Update();
    const std::vector<ZT_OBJECT*> b = Bullets(1);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_NEAR(b[0]->Pos.x, 100, 1e-4f);
    EXPECT_NEAR(b[0]->Pos.y, 120, 1e-4f);
    // The world pose has to be worked out when the bullet is made. Otherwise it would hold a stale
    // place until the next time the object is moved.
    EXPECT_EQ(b[0]->World.Pos.y, b[0]->Pos.y); // settled
    EXPECT_EQ(b[0]->MoveDir, 16384);
    // Heading 16384 is left, so a speed of 250 appears as -2.5 on x alone.
    EXPECT_NEAR(b[0]->Vel.x, -2.5f, 1e-5f);
    EXPECT_EQ(b[0]->ParamA, 7);
    EXPECT_EQ(b[0]->ParamB, -3);
    EXPECT_EQ(b[0]->OwnerPlayer, &owner);
    EXPECT_EQ(services.sounds, (std::vector<const QD_SOUND*>{&sound}));
}

TEST_F(ZtScriptAttack, AimModes) {
    struct Case {
        std::int32_t aim;
        std::int32_t expected;
    };
    // The sources are, in order, the player's direction, the shooter's MoveDir, the plain angle,
    // and the shooter's World.Angle with the angle added. An aim the command does not know (9)
    // gives 0 and ignores the 10 degrees as well.
    const Case cases[] = {{0, 16384}, {1, 300}, {2, 1820}, {3, 5000 + 1820}, {9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        ZT_OBJECT* player = Player(50, 100); // to the left of the shooter
        ShotSpec s;
        s.aim = c.aim;
        // Aims 0 and 1 are tested without an extra angle, so the expected value is the bare source
        // direction.
        s.angle = c.aim == 0 || c.aim == 1 ? 0 : 10;
        ZT_OBJECT* o = Shooter(s);
        o->MoveDir = 300;
        o->World.Angle = 5000;
        o->ScriptContext.Update();
        // Player and shooter are objects 0 and 1 here, so the bullet is looked for from index 2.
        EXPECT_EQ(Directions(2), (std::vector<std::int32_t>{c.expected}));
        (void)player;
        game->Cleanup();
    }
}

TEST_F(ZtScriptAttack, VolleysFollowTheIntervalAndTheWaitEndsAfterTheLast) {
    ShotSpec s;
    s.count = 3;
    s.interval = 10;
    ZT_OBJECT* o = Shooter(s, 1);
    std::vector<std::int32_t> volleys;
    std::int32_t doneAt = 0;
    for (std::int32_t frame = 1; frame <= 30 && doneAt == 0; ++frame) {
        // Counting before and after each Update shows the frame a volley leaves on, whatever the
        // number of bullets in it.
        const std::int32_t before = game->lists.objects.Count();
        o->ScriptContext.Update();
        if (game->lists.objects.Count() > before) {
            volleys.push_back(frame);
        }
        // The loop ends on the first frame the task stands on row 1; the limit of 30 keeps a
        // command that never finishes from hanging the test.
        doneAt = o->ScriptContext.Task[0].Y == 1 ? frame : 0;
    }
    // The first volley leaves on the frame the cell is entered and the interval counts from there:
    // 1, 1 + 10, 1 + 20.
    EXPECT_EQ(volleys, (std::vector<std::int32_t>{1, 11, 21}));
    EXPECT_EQ(doneAt, 22); // the last volley leaves in the effect pass, after the task's turn
}

TEST_F(ZtScriptAttack, AFiringPointOutsideThePlayAreaFiresNothingButCounts) {
    project.SHOOTBORDER = 8;
    ShotSpec s;
    s.count = 2;
    s.interval = 1;
    // At x = -20 the firing point lies farther out than the border of 8.
    ZT_OBJECT* o = Shooter(s, 0, -20, 100);
    o->ScriptContext.Update();
    o->ScriptContext.Update();
    EXPECT_EQ(game->lists.objects.Count(), 1);
    // A suppressed volley is still spent. If it were not, a shooter that came back into the area
    // would fire volleys that were due long before.
    EXPECT_EQ(o->ScriptContext.Shot.Remaining, 0); // both volleys used up
    EXPECT_EQ(o->ScriptContext.Shot.Active, 0);
    EXPECT_TRUE(services.sounds.empty());
    game->Cleanup();

    s.flags = 1; // "Firing off-screen."
    ZT_OBJECT* allowed = Shooter(s, 0, -20, 100);
    allowed->ScriptContext.Update();
    allowed->ScriptContext.Update();
    // The shooter and one bullet from each of the two volleys make three objects.
    EXPECT_EQ(game->lists.objects.Count(), 3);
    game->Cleanup();
    s.flags = 0;
    ZT_OBJECT* outside = Shooter(s, 0, -20, 100);
    // The attribute on the shooter has the same effect as the cell's flag, so the flag is back at
    // 0 to show that either one is enough.
    outside->Attrib |= ZT_ATTR_OUTSIDE_GAME; // may fire off-screen too
    outside->ScriptContext.Update();
    outside->ScriptContext.Update();
    EXPECT_EQ(game->lists.objects.Count(), 3);
}

TEST_F(ZtScriptAttack, AFailedBulletLeavesTheFanAngleForTheNext) {
    ShotSpec s;
    s.number = 12;
    s.clearance = 10;
    ZT_OBJECT* o = Shooter(s);
    o->ScriptContext.Update(); // 9 free slots of 10
    EXPECT_EQ(Directions(1).size(), 9u);
    // The starting angle comes from the 12 bullets asked for, not the 9 that fit: 11 gaps of 10
    // degrees make 110, half of which is 55, or 10012 units. Each bullet made then adds 1820, so
    // the ninth is 8 steps on.
    EXPECT_EQ(Directions(1).back(), -10012 + 8 * 1820); // a fan of 9 from -55 degrees
}

// A volley of the most bullets a cell may ask stops asking once the pool refuses: the free slots
// are filled and the rest costs nothing.
TEST_F(ZtScriptAttack, AVolleyStopsAtTheFullPool) {
    ShotSpec s;
    // The largest value a signed 16-bit half of a packed parameter can hold.
    s.number = 32767;
    s.clearance = 1;
    s.count = 3;
    ZT_OBJECT* o = Shooter(s);
    const std::int64_t before = game->search.visits;
    o->ScriptContext.Update(); // 9 free slots of 10
    EXPECT_EQ(Bullets(1).size(), 9u);
    // Nine requests succeed and the tenth is refused, which has to end the volley. Going on would
    // cost a search for each of the remaining thousands of bullets.
    EXPECT_LE(game->search.visits - before, 10);
    o->ScriptContext.Update(); // the next volley finds the pool full
    EXPECT_EQ(Bullets(1).size(), 9u);
    // With no slot free the second volley gives up after one request, so the total rises by no
    // more than 1.
    EXPECT_LE(game->search.visits - before, 11);
}

TEST_F(ZtScriptAttack, OldLayoutAndVariables) {
    // The last parameter is 0, which selects the layout of one value per parameter.
    ZT_OBJECT* o = One(kShot, {0, 2, 10, 5, 1, 2, 0, 300, 0, 0, 0, 0, 0, 0, 0, 0});
    Cell().refA = bulletDef;
    o->ParamA = 5;
    o->ScriptContext.Update();
    // Two bullets 10 degrees apart leave at -5 and +5 degrees; 5 degrees is 910.2 units, cut to
    // 910.
    EXPECT_EQ(Directions(1), (std::vector<std::int32_t>{-910, 910}));
    // The shooter's ParamA of 5 is not handed on, because this cell does not set the flag that
    // passes it.
    EXPECT_EQ(game->lists.objects[1]->ParamA, 0);
    EXPECT_TRUE(services.sounds.empty()); // no sound in the cell
    game->Cleanup();

    ShotSpec s;
    s.flags = 2 | (1 << 2) | (1 << 7); // pass ParamA/B; number and speed from variables
    ZT_OBJECT* v = Shooter(s);
    // Each byte of these parameters names the variable for one setting. The low byte of 12
    // supplies the number, and the second byte of 13 supplies the speed, hence the shift by 8.
    Cell().PARAM[12] = 4;       // number from variable 4
    Cell().PARAM[13] = 9 << 8;  // speed from variable 9
    v->LocalVars[4] = 2;
    v->LocalVars[9] = 400;
    v->ParamA = 5;
    v->ScriptContext.Update();
    ASSERT_EQ(Bullets(1).size(), 2u);
    // Variable 9 holds 400, which replaces the speed of 100 in the cell and gives 4 pixels per
    // update.
    EXPECT_NEAR(Bullets(1)[0]->Vel.y, 4.0f, 1e-5f);
    EXPECT_EQ(Bullets(1)[0]->ParamA, 5);
}

TEST_F(ZtScriptAttack, RandomBulletsStayWithinTheFan) {
    ShotSpec s;
    s.mode = 1;
    s.number = 9;
    s.clearance = 20;
    s.angle = 0;
    ZT_OBJECT* o = Shooter(s);
    o->ScriptContext.Update();
    // In random mode the clearance is the width of the whole fan rather than the gap between
    // bullets. Twenty degrees around 0 reaches from -10 to +10, with the upper end left out.
    for (std::int32_t d : Directions(1)) {
        EXPECT_GE(d, -1820);
        EXPECT_LT(d, 1820);
    }
}

TEST_F(ZtScriptAttack, ShotWithoutABulletEnds) {
    // refA stays unset. Three volleys are asked for and the cell waits for them, so a shot that
    // kept counting without a bullet would hold the task on row 0.
    ZT_OBJECT* o = One(kShot, {0, 2, 0, 0, 0, 0, 0, Pack(1, 0), Pack(1, 3), 0, 0, 0, 0, 0, 0, 1}, 1);
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.Shot.Active, 0);
    EXPECT_EQ(game->lists.objects.Count(), 1);
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.Task[0].Y, 1);
}

TEST_F(ZtScriptAttack, BarrageStartsAnEmitterAndReleasesItWhenDone) {
    QD_DANMAK barrage;
    ZT_OBJECT* o = One(kBarrage, {0, 0, 0, 0, 0, 0, 12, -4, 1, Pack(3, 4)}, 1);
    // The three references sit at indexes 10, 12 and 14, after the ten number parameters.
    Cell().SetParamRef(10, &barrage);
    Cell().SetParamRef(12, bulletDef);
    Cell().SetParamRef(14, &sound);
    o->ScriptContext.Update();
    ASSERT_EQ(game->lists.emitters.Count(), 1);
    ZT_DANMAK* d = game->lists.emitters[0];
    EXPECT_EQ(d->Barrage, &barrage);
    EXPECT_EQ(d->Bullet, bulletDef);
    EXPECT_EQ(d->Sound, &sound);
    EXPECT_TRUE(d->OffScreen);
    EXPECT_FLOAT_EQ(d->X, 12);
    EXPECT_FLOAT_EQ(d->Y, -4);
    EXPECT_EQ(d->ParamA, 3);
    EXPECT_EQ(d->ParamB, 4);
    EXPECT_EQ(o->EmitterCount, 1);
    o->ScriptContext.Update();
    // Waiting keeps the object's hold on the emitter for as long as the barrage runs; the test
    // sets Finished itself to stand for its end.
    EXPECT_FALSE(d->Released);
    d->Finished = true;
    o->ScriptContext.Update();
    // Releasing only marks the emitter. It stays in the list and can still be read, while the
    // script context drops its own pointer to it.
    EXPECT_TRUE(d->Released);
    EXPECT_EQ(o->ScriptContext.Danmak, nullptr);
    EXPECT_EQ(o->ScriptContext.Task[0].Y, 1);
    game->Cleanup();

    o = One(kBarrage, {}, 0); // WAIT "None": released at once
    Cell().SetParamRef(10, &barrage);
    o->ScriptContext.Update();
    EXPECT_TRUE(game->lists.emitters[0]->Released);
    game->Cleanup();
    One(kBarrage, {}, 1)->ScriptContext.Update(); // no barrage: nothing, and no wait
    EXPECT_EQ(game->lists.emitters.Count(), 0);
}

TEST_F(ZtScriptAttack, StopEndsShotsEmittersAndFormationSpawning) {
    QD_DANMAK barrage;
    ZT_OBJECT* o = One(kStop, {});
    o->ScriptContext.Shot.Active = 1;
    game->AddDanmak(&barrage, nullptr, o);
    // A second owner with the same barrage shows that Stop picks emitters by owner and not by
    // barrage.
    ZT_OBJECT* other = Spawn(Character(), 0, 0);
    game->AddDanmak(&barrage, nullptr, other);
    ZT_FORMATION mine;
    mine.Owner = o;
    services.AddFormation(mine);
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.Shot.Active, 0);
    // The owner's count and the run budget drop at once, although the stopped emitter stays in the
    // list until the sweep.
    EXPECT_EQ(o->EmitterCount, 0);
    EXPECT_EQ(game->budget.Entries(ZT_RUN_EMITTERS), 1);
    game->SweepEmitters(false); // as the step's end does
    ASSERT_EQ(game->lists.emitters.Count(), 1);
    EXPECT_EQ(game->lists.emitters[0]->Owner, other);
    // The formation record is kept and only marked as finished, so no more members appear.
    EXPECT_EQ(services.formations[0].Finished, 1);
}

TEST_F(ZtScriptAttack, ChildPolarDownwardSitsBelowWhateverTheParentsRotation) {
    // The angles include one past half a turn (32768), where a sign error in undoing the parent's
    // rotation would show.
    for (std::int32_t rotation : {0, 9000, 40000}) {
        SCOPED_TRACE(rotation);
        ZT_OBJECT* parent = One(kChild, {3, 0, 0, 0, 0, 7, 1, 0, 0, 32, 1, 0, Pack(6, 9)});
        Cell().SetParamRef(14, bulletDef);
        parent->Angle = parent->World.Angle = rotation;
        parent->ScriptContext.Update();
        // Links hold serials, so the child is looked up by serial and a missing one comes back as
        // null.
        ZT_OBJECT* child = game->FindSerial(parent->Links[3].serial);
        ASSERT_NE(child, nullptr);
        EXPECT_NEAR(child->World.Pos.x, 100, 1e-3f);
        // The distance of 32 is added straight down: 100 + 32.
        EXPECT_NEAR(child->World.Pos.y, 132, 1e-3f);
        EXPECT_EQ(child->ParentId, static_cast<std::int32_t>(parent->Serial));
        EXPECT_EQ(child->SyncFlags & 1, 1);
        EXPECT_EQ(child->ChildPriority, -3);
        EXPECT_EQ(child->ParamA, 6);
        EXPECT_EQ(child->ParamB, 9);
        EXPECT_EQ(child->Angle, 0); // "Same as parent", less the parent's rotation that it follows
        // The previous pose starts equal to the current one, so the child shows no jump on its
        // first frame.
        EXPECT_EQ(child->PrevWorld.Pos.y, child->World.Pos.y);
        game->Cleanup();
    }
}

TEST_F(ZtScriptAttack, ChildCartesianDirectionsAndBadSlots) {
    Player(100, 300);
    ZT_OBJECT* parent = One(kChild, {0, 0, 0, 5, -6, 0, 0, 0, 0, 0, 3, 10, 0, 1});
    Cell().SetParamRef(14, bulletDef);
    parent->ParamA = 42;
    // The player, object 0, serves as the joint object, since the test only needs some other
    // object to see the value arrive.
    services.jointIds = {static_cast<std::int32_t>(game->lists.objects[0]->Serial)};
    parent->ScriptContext.Update();
    ZT_OBJECT* child = game->FindSerial(parent->Links[0].serial);
    ASSERT_NE(child, nullptr);
    EXPECT_FLOAT_EQ(child->Pos.x, 5);
    EXPECT_FLOAT_EQ(child->Pos.y, -6);
    EXPECT_EQ(child->ParamA, 42);
    // The aim is taken from the child's own place, (100 + 5, 100 - 6) = (105, 94), and not from
    // the parent's.
    EXPECT_EQ(child->MoveDir, ZT_DirectionTo(105, 94, *game->lists.objects[0]) + 1820); // to the player, plus 10 degrees
    EXPECT_EQ(game->lists.objects[0]->ParamA, 42); // the child's joint objects take its ParamA
    game->Cleanup();

    ZT_OBJECT* p = One(kChild, {17});
    Cell().SetParamRef(14, bulletDef);
    p->ScriptContext.Update();
    EXPECT_EQ(game->lists.objects.Count(), 1); // no slot 17: no child
}

TEST_F(ZtScriptAttack, FlashArmsTheBlock) {
    QD_OBJECT& converted = Character();
    ZT_OBJECT* o = One(kFlash, {0, 0, 3}, 1);
    Cell().SetParamRef(4, &converted);
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.Flash.Object, &converted);
    // Three frames were asked for and the first Update has already used one.
    EXPECT_EQ(o->ScriptContext.Flash.Frames, 2);
    EXPECT_TRUE(game->requests.flash);
}

TEST_F(ZtScriptAttack, FormationRegistersAndWaitsByItsMode) {
    QD_GROUP group;
    ZT_OBJECT* o = One(kFormation, {0, 0, 0, 10, 20, 0, Pack(1, 2)}, 1);
    Cell().SetParamRef(10, &group);
    o->ScriptContext.Update();
    ASSERT_EQ(services.formations.size(), 1u);
    ZT_FORMATION& f = services.formations[0];
    EXPECT_EQ(f.Group, &group);
    EXPECT_EQ(f.Owner, o);
    EXPECT_EQ(f.Task, &o->ScriptContext.Task[0]);
    EXPECT_FLOAT_EQ(f.Y, 20);
    EXPECT_EQ(f.ParamB, 2);
    // Record and task point at each other, which is how the waiting cell finds the formation it
    // has to watch.
    EXPECT_EQ(o->ScriptContext.Task[0].Formation, &f);
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.Task[0].Y, 0); // waits until all have appeared
    f.Finished = 1;
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.Task[0].Y, 1);
    game->Cleanup();

    // In this mode Finished is not enough to end the wait. The cell goes on only when the task's
    // pointer to the record has been cleared.
    o = One(kFormation, {0, 0, 0, 0, 0, Pack(0, 1)}, 1); // until all are gone
    o->ScriptContext.Update();
    services.formations.back().Finished = 1;
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.Task[0].Y, 0);
    o->ScriptContext.Task[0].Formation = nullptr; // the runtime deletes the record
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.Task[0].Y, 1);
}

// Ending a link changes the chains below it at once: the chain tops known before are dropped.
TEST_F(ZtScriptAttack, EndingALinkGivesTheChainsBelowANewTop) {
    ZT_OBJECT* mid = One(kRelationship, {Pack(0, 0), Pack(0, 0)}); // end my own link
    ZT_OBJECT* root = Spawn(Character(), 10, 10);
    ZT_OBJECT* leaf = Spawn(Character(), 10, 10);
    root->Links[0].serial = static_cast<std::int32_t>(mid->Serial);
    mid->ParentId = static_cast<std::int32_t>(root->Serial);
    leaf->ParentId = static_cast<std::int32_t>(mid->Serial);
    // This call is needed for the test to mean something: it makes the game work out and remember
    // leaf's top while root is still above mid.
    ASSERT_EQ(ZT_ChainTop(*game, *leaf), root);
    mid->ScriptContext.Update();
    ASSERT_EQ(mid->ParentId, 0);
    EXPECT_EQ(ZT_ChainTop(*game, *leaf), mid);
}

TEST_F(ZtScriptAttack, RelationshipSaveAndRestoreKeepsThePlaceSeen) {
    ZT_OBJECT* parent = Spawn(Character(), 200, 100);
    parent->World.Pos = parent->Pos;
    parent->World.Angle = 16384;
    parent->World.Zoom = 0x20000;
    Sheet(0, 1, 3);
    Put(0, 0, 0, kAttack, kRelationship, {2}, QD_LOGIC_OUT_DOWN, 2, 1);
    Put(0, 0, 1, kAttack, kRelationship, {3});
    Park(0, 0, 2);
    ZT_OBJECT* o = Runner();
    o->ParentId = static_cast<std::int32_t>(parent->Serial);
    o->Attrib = ZT_ATTR_NOSYNC_SCALE;
    o->Pos = {10, 0};
    services.FollowParent(*o, *parent);
    // The place FollowParent worked out is the reference for the rest of the test: neither saving
    // nor restoring may move the object on screen.
    const ZT_FLOAT2 seen = o->World.Pos;
    o->ScriptContext.Update(); // saved: follows nothing
    EXPECT_EQ(o->Attrib, 0x820800u);
    EXPECT_EQ(o->SavedSync, ZT_ATTR_NOSYNC_SCALE);
    // With nothing followed, local and world pose are the same thing, so the local position takes
    // over the world one.
    EXPECT_FLOAT_EQ(o->Pos.x, seen.x);
    o->ScriptContext.Update(); // restored: local worked back from the absolute pose
    EXPECT_EQ(o->Attrib, ZT_ATTR_NOSYNC_SCALE);
    EXPECT_NEAR(o->World.Pos.x, seen.x, 1e-3f);
    EXPECT_NEAR(o->World.Pos.y, seen.y, 1e-3f);
    // Undoing the parent's position, quarter turn and scale has to lead back to the local offset
    // the test began with.
    EXPECT_NEAR(o->Pos.x, 10, 1e-3f);
}

TEST_F(ZtScriptAttack, RelationshipDetachesAndDeletes) {
    // The three commands have no wait, so a single Update runs them in row order. The detach must
    // come before the deletion: once unlinked, a is no longer among the children that are deleted.
    Sheet(0, 1, 4);
    Put(0, 0, 0, kAttack, kRelationship, {Pack(1, 2), 1}); // detach slot 2, links only
    // Slots run from 0 to 15, and 16 in the upper half stands for all of them.
    Put(0, 0, 1, kAttack, kRelationship, {Pack(4, 16)});   // delete all children
    Put(0, 0, 2, kAttack, kRelationship, {0});             // detach myself from my parent
    Park(0, 0, 3);
    ZT_OBJECT* grand = Spawn(Character(), 0, 0);
    ZT_OBJECT* a = Spawn(Character(), 0, 0);
    ZT_OBJECT* b = Spawn(Character(), 0, 0);
    ZT_OBJECT* o = Runner();
    for (ZT_OBJECT* c : {a, b}) {
        c->ParentId = static_cast<std::int32_t>(o->Serial);
        c->SyncFlags = 1;
    }
    o->Links[2].serial = static_cast<std::int32_t>(a->Serial);
    o->Links[5].serial = static_cast<std::int32_t>(b->Serial);
    o->ParentId = static_cast<std::int32_t>(grand->Serial);
    // A link is held on both sides, as the child's ParentId and as a slot of the parent. Both are
    // set up here because detaching has to clear both.
    grand->Links[7].serial = static_cast<std::int32_t>(o->Serial);
    // A world position unlike the local one shows whether detaching wrongly copies it into Pos.
    a->World.Pos = {40, 40};
    o->ScriptContext.Update();
    EXPECT_EQ(a->ParentId, 0);
    EXPECT_EQ(a->SyncFlags, 0);
    EXPECT_FLOAT_EQ(a->Pos.x, 0); // kept its local pose
    EXPECT_EQ(a->Dying, 0);
    EXPECT_EQ(b->Dying, 1);
    EXPECT_EQ(o->Links[5].serial, 0);
    EXPECT_EQ(grand->Links[7].serial, 0);
    EXPECT_EQ(o->ParentId, 0);
}

} // namespace zt_script_attack_test
