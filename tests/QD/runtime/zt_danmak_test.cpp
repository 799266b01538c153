// Barrage emitters: volleys, aim, visibility, pool exhaustion and the random draw order.
#include <gtest/gtest.h>

#include <cmath>

#include "QD/qd_danmak.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/runtime/zt_sound.hpp"
#include "QD/runtime/zt_danmak.hpp"
#include "QD/runtime/zt_player.hpp"
#include "runtime_fixture.hpp"

namespace zt_danmak_test {

// Runs barrage emitters by calling Update directly and checks the bullets that turn up in the
// game's object list. The fixture supplies a game, an owner at (100, 100) and a barrage whose
// ranges have equal ends, so its values are fixed until a test widens them. Start hands the game a
// pointer to that barrage, and a running emitter still sees later edits to it. Directions count
// 65536 to the turn, with 0 straight down and 16384 to the left.
class DanmakTest : public RuntimeTest {
protected:
    DanmakTest() {
        project.MAXNORMAL = 100;
        // Replaces the game once MAXNORMAL is set and before the owner is spawned, since the owner
        // has to live in the game that the emitters use.
        game = std::make_unique<ZT_GAME>(project);
        game->area.right = 384;
        game->area.bottom = 480;
        project.SHOOTBORDER = 0;
        // Speeds are in hundredths: 100 gives a velocity of length 1, which is why the volley test
        // can compare Vel with a bare sine and cosine.
        barrage.SPEED = {1, 100, 100};
        barrage.ANGLE = {1, 0, 0};
        barrage.INTERVAL = {1, 10, 10};
        barrage.SHOOTNUM = {1, 5, 5};
        barrage.LIFEFRAME = 60;
        barrage.TARGETMODE = 2;
        owner = Spawn(Character(), 100, 100);
        owner->Zoom = ZT_kZoomOne;
        owner->SyncWorld();
        bullet = &Character(0, QD_OBJKIND_BULLET);
    }
    std::vector<ZT_OBJECT*> Bullets() const {
        std::vector<ZT_OBJECT*> out;
        // Matching on the definition leaves out the owner, which sits in the same list.
        for (ZT_OBJECT* o : game->lists.objects) {
            if (o->Def == bullet) {
                out.push_back(o);
            }
        }
        return out;
    }
    ZT_DANMAK* Start() { return game->AddDanmak(&barrage, bullet, owner); }

    QD_DANMAK barrage;
    ZT_OBJECT* owner = nullptr;
    const QD_OBJECT* bullet = nullptr;
};

TEST_F(DanmakTest, VolleyFansByAddAngleFromTheTargetAngle) {
    barrage.ADDANGLE = 10;
    barrage.TARGETANGLE = 90;
    ZT_DANMAK* d = Start();
    d->ParamA = 7;
    d->Update();
    const auto shots = Bullets();
    ASSERT_EQ(shots.size(), 5u);
    for (std::size_t j = 0; j < shots.size(); ++j) {
        // 182.04445 is 65536 / 360. The first shot is at 90 degrees, so 16384, and the fifth at 90
        // + 4 * 10 = 130 degrees.
        const float g = (90.0f + 10.0f * static_cast<float>(j)) * 182.04445f;
        EXPECT_EQ(shots[j]->MoveDir, static_cast<std::int32_t>(g));
        const float r = g * 6.2831855f / 65536.0f;
        EXPECT_NEAR(shots[j]->Vel.x, -std::sin(r), 1e-5f);
        EXPECT_NEAR(shots[j]->Vel.y, std::cos(r), 1e-5f);
        EXPECT_EQ(shots[j]->ParamA, 7);
        EXPECT_FLOAT_EQ(shots[j]->World.Pos.x, 100.0f);
    }
    EXPECT_EQ(d->Countdown, 10);
    // The first update fired and set the countdown to 10. Nine more bring it to 1 without a shot,
    // and the tenth fires the second volley.
    for (std::int32_t i = 0; i < 9; ++i) {
        d->Update();
    }
    EXPECT_EQ(Bullets().size(), 5u);
    d->Update();
    EXPECT_EQ(Bullets().size(), 10u);
}

TEST_F(DanmakTest, LockKeepsTheFirstAim) {
    barrage.TARGETMODE = 0;
    barrage.SHOOTNUM = {1, 1, 1};
    barrage.INTERVAL = {1, 1, 1};
    barrage.LOCK = true;
    auto* player = new ZT_PLAYER(game.get(), nullptr);
    game->lists.players.Add(player);
    player->ship = Spawn(Character(), 100, 200); // straight below: angle 0
    player->ship->SyncWorld();
    ZT_DANMAK* d = Start();
    d->Update();
    // With an interval of 1 every update fires, so the second shot comes after the move and would
    // turn left if the aim were taken again.
    player->ship->World.Pos = {0, 100}; // now to the left
    d->Update();
    const auto shots = Bullets();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0]->MoveDir, 0);
    EXPECT_EQ(shots[1]->MoveDir, 0);
    // The switch is made on the shared definition, and the emitter already running obeys it on its
    // next update.
    barrage.LOCK = false;
    d->Update();
    EXPECT_NEAR(Bullets().back()->MoveDir, 16384, 1); // unlocked: aims left
}

TEST_F(DanmakTest, OffScreenEmitterNeitherFiresNorCountsDownButAges) {
    barrage.LIFEFRAME = 3;
    owner->World.Pos = {-500, 100};
    ZT_DANMAK* d = Start();
    EXPECT_FALSE(d->Update());
    EXPECT_FALSE(d->Update());
    // Update returns true when the emitter has ended. Life runs out on the third call although no
    // volley was ever due on screen.
    EXPECT_TRUE(d->Update());
    EXPECT_TRUE(Bullets().empty());
    EXPECT_EQ(d->Countdown, 0);
    ZT_DANMAK* allowed = Start();
    allowed->OffScreen = true;
    allowed->Update();
    EXPECT_EQ(Bullets().size(), 5u);
}

// Counts the plays its sound effect receives.
class CountingVoice : public ZT_SE_VOICE {
public:
    // Keeps a reference, so the counter must outlive the voice. The test declares the counter
    // before the player that owns the voice, and locals are destroyed in reverse order.
    explicit CountingVoice(std::int32_t& plays) : m_plays(plays) {}
    void Stop() override {}
    void SetLoop(bool /*loop*/) override {}
    void SetVolume(double /*volume*/) override {}
    void Play() override { ++m_plays; }

private:
    std::int32_t& m_plays;
};

TEST_F(DanmakTest, DryPoolEndsTheVolleyAndItsSoundPlaysOnce) {
    QD_SOUND sound;
    std::int32_t plays = 0;
    auto player = std::make_unique<ZT_SE_PLAYER>();
    player->Create(std::make_unique<CountingVoice>(plays));
    sound.player = player.get();
    barrage.SHOOTNUM = {1, 500, 500};
    ZT_DANMAK* d = Start();
    d->Sound = &sound;
    d->Update();
    game->EndStep();
    // The owner holds one place in the pool, and bullets take the rest. The volley asks for 500
    // and stops there, yet the countdown below is still set as after a full volley.
    EXPECT_EQ(Bullets().size(), static_cast<std::size_t>(game->PoolSize(ZT_GAME::kNormal) - 1));
    EXPECT_EQ(d->Countdown, 10);
    EXPECT_EQ(plays, 1);
    // A volley that made no bullet is silent.
    d->Countdown = 1;
    d->Update();
    game->EndStep();
    EXPECT_EQ(plays, 1);
    // Runs while the sound and its player still exist, because the emitter holds a pointer to this
    // local sound and the game outlives the test body.
    game->Cleanup();
}

TEST_F(DanmakTest, LifeZeroFiresOnceAndEnds) {
    barrage.LIFEFRAME = 0;
    ZT_DANMAK* d = Start();
    EXPECT_TRUE(d->Update());
    EXPECT_EQ(Bullets().size(), 5u);
}

TEST_F(DanmakTest, RandomRangesDrawInTheirFixedOrder) {
    barrage.SHOOTNUM = {1, 2, 2};
    barrage.OFFSETX = {QD_RANGE::RANDOM, 0, 100};
    barrage.OFFSETY = {QD_RANGE::RANDOM, 0, 100};
    barrage.ANGLE = {QD_RANGE::RANDOM, 0, 100};
    barrage.SPEED = {QD_RANGE::RANDOM, 100, 200};
    barrage.INTERVAL = {QD_RANGE::RANDOM, 5, 50};
    // The game's generator and the local one start from the same seed, so the test can replay the
    // draws. An extra, missing or swapped draw shifts the values after it.
    project.random[0].Seed(99);
    QD_RANDOM expected;
    expected.Seed(99);
    ZT_DANMAK* d = Start();
    d->Update();
    const auto shots = Bullets();
    ASSERT_EQ(shots.size(), 2u);
    for (const ZT_OBJECT* s : shots) {
        // One statement for each draw keeps the order fixed: offset x, offset y, angle, speed. As
        // arguments of a single call they could be evaluated in another order.
        const float ox = barrage.OFFSETX.Get(expected, 0);
        const float oy = barrage.OFFSETY.Get(expected, 0);
        const float angle = barrage.ANGLE.Get(expected, 0);
        const float speed = barrage.SPEED.Get(expected, 0) * 0.01f;
        EXPECT_FLOAT_EQ(s->Pos.x, 100.0f + ox);
        EXPECT_FLOAT_EQ(s->Pos.y, 100.0f + oy);
        EXPECT_EQ(s->MoveDir, static_cast<std::int32_t>(angle * 182.04445f));
        EXPECT_NEAR(std::hypot(s->Vel.x, s->Vel.y), speed, 1e-4f);
    }
    // The interval is drawn once for the volley, after the last shot, so this must stay below the
    // loop.
    EXPECT_EQ(d->Countdown, static_cast<std::int32_t>(barrage.INTERVAL.Get(expected, 0)));
}

} // namespace zt_danmak_test
