/*
 * Tests CEffect's groups against a clock that moves only when a test moves it, so elapsed times
 * are exact numbers. Probes record the times their effects were called with and whether the effect
 * was destroyed, and the tests compare both with what the group reports. A frame has a fixed
 * order: the clock moves, update() measures the time since the previous update, and
 * updateEffects() hands that time to one group.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "framework/core/engine/engine_effect.hpp"
#include "tests/framework/core/log_capture.hpp"

namespace hvn {
namespace engine_effect_test {

using Lines = std::vector<std::string>;

// In microseconds and shared by the whole file. The fixture sets it back before each of its tests.
uint64 g_now = 0;
// CEffect gets this as a plain function, which has no state of its own, so the time sits in a
// global.
uint64 FakeClock() {
    return g_now;
}

// Records every call with its time; finishes once told to or after `calls` calls.
struct Probe {
    // Seconds, one entry for each call, so the size is also the number of calls.
    std::vector<double> times;
    bool destroyed = false;
};

// The probe is held by reference and written to even in the destructor, so it must outlive the
// effect.
class ProbeEffect final : public IEffect {
public:
    ProbeEffect(Probe& probe, int callsBeforeDone = 1000) : m_probe(probe), m_left(callsBeforeDone) {}
    ~ProbeEffect() override { m_probe.destroyed = true; }
    bool update(double t) override {
        m_probe.times.push_back(t);
        // With a count of 2, the first call leaves 1 and returns true; the second leaves 0 and
        // returns false, which tells the group to drop the effect.
        return --m_left > 0;
    }

private:
    Probe& m_probe;
    int m_left;
};

class CEffectTest : public testing::Test {
protected:
    CEffectTest() {
        g_now = 1'000'000;
        m_effects.init();
        m_group = m_effects.create();
        m_effects.update(); // the first update only records the time
        // Throws away the setup's own lines, so a test that takes the log sees only what it
        // caused.
        m_log.take();
    }

    // One frame of `micros` microseconds, then the group runs.
    void frame(uint64 micros) {
        g_now += micros;
        m_effects.update();
        m_effects.updateEffects(m_group);
    }

    // A probe that outlives the effects that report to it.
    Probe& probe() { return m_probes.emplace_back(); }

    // Declared before m_effects, so it is still there when the group releases are logged on
    // destruction.
    test::LogCapture m_log;
    // A list, because references from probe() must stay valid as more are added; a vector would
    // move its elements. It also precedes m_effects, whose effects write to their probes while
    // being destroyed.
    std::list<Probe> m_probes;
    CEffect m_effects{&FakeClock};
    uint32 m_group = 0;
};

TEST(CEffectLifeTest, InitMakesTheNullGroupAndDestructionReleasesEveryGroup) {
    test::LogCapture log;
    {
        CEffect effects(&FakeClock);
        effects.init();
        EXPECT_EQ(log.take(), (Lines{"[trace] CEffect::init()", "[debug] 💠 Created Effect[0(null)]",
                                     "[info] ℹ️ CEffect initialized"}));
        EXPECT_EQ(effects.create(), 1u);
        EXPECT_EQ(effects.create(), 2u);
        effects.release(1);
        // Id 1 is free again but is not handed out a second time.
        EXPECT_EQ(effects.create(), 3u);
        effects.release(0); // the null group stays
        EXPECT_EQ(effects.num_effects(0), 0u);
        EXPECT_EQ(log.take(), (Lines{"[debug] 💠 Created Effect[1] ", "[debug] 💠 Created Effect[2] ",
                                     "[debug] ♻️ Released Effect[1]", "[debug] 💠 Created Effect[3] "}));
    }
    // The scope has closed, so these are the lines of the destructor.
    const Lines lines = log.take();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[trace] CEffect::~CEffect()");
    // Groups 0, 2 and 3 are left. They are looked up one by one, so their order of release is left
    // open.
    const Lines released(lines.begin() + 1, lines.begin() + 4);
    for (const char* line : {"[debug] ♻️ Released Effect[0(null)]", "[debug] ♻️ Released Effect[2]",
                             "[debug] ♻️ Released Effect[3]"}) {
        EXPECT_NE(std::find(released.begin(), released.end(), line), released.end()) << line;
    }
}

TEST_F(CEffectTest, EffectsRunWithTheirElapsedTimeUntilTheyFinish) {
    Probe& a = probe();
    Probe& b = probe();
    m_effects.add(m_group, std::make_unique<ProbeEffect>(a, 2));
    m_effects.add(m_group, std::make_unique<ProbeEffect>(b));
    m_effects.add(m_group, nullptr); // ignored
    EXPECT_EQ(m_effects.num_effects(m_group), 2u);

    frame(16'000);
    frame(16'000);
    EXPECT_EQ(a.times, (std::vector<double>{0.016, 0.032}));
    EXPECT_TRUE(a.destroyed); // it returned false on its second call
    EXPECT_EQ(b.times, (std::vector<double>{0.016, 0.032}));
    EXPECT_EQ(m_effects.num_effects(m_group), 1u);

    // A second run in the same frame adds nothing and calls again with the same time.
    m_effects.updateEffects(m_group);
    EXPECT_EQ(b.times.back(), 0.032);
    // Two frames and the extra run make three calls.
    EXPECT_EQ(b.times.size(), 3u);
}

TEST_F(CEffectTest, EffectsOlderThanTenSecondsGoWithoutALastCall) {
    Probe& p = probe();
    m_effects.add(m_group, std::make_unique<ProbeEffect>(p));
    frame(9'000'000);
    frame(1'000'000); // exactly 10.0: still called
    // One microsecond more gives 10.000001 s: the effect is destroyed without being called, so
    // only two times are recorded.
    frame(1);         // past 10.0
    EXPECT_EQ(p.times, (std::vector<double>{9.0, 10.0}));
    EXPECT_TRUE(p.destroyed);
    EXPECT_EQ(m_effects.num_effects(m_group), 0u);
}

TEST_F(CEffectTest, SpeedScalesAndTruncatesToWholeMicroseconds) {
    Probe& p = probe();
    m_effects.setSpeed(m_group, 0.5);
    EXPECT_EQ(m_effects.getSpeed(m_group), 0.5);
    m_effects.add(m_group, std::make_unique<ProbeEffect>(p));
    frame(16'667);
    ASSERT_EQ(p.times.size(), 1u);
    // 16'667 * 0.5 = 8333.5, cut to 8333 microseconds.
    EXPECT_DOUBLE_EQ(p.times[0], 0.008333);
}

TEST_F(CEffectTest, NegativeSpeedRunsClocksBackwardsBelowZeroEffectsWait) {
    Probe& p = probe();
    m_effects.add(m_group, std::make_unique<ProbeEffect>(p));
    frame(100'000);
    m_effects.setSpeed(m_group, -1.0);
    frame(300'000); // 0.1 - 0.3 < 0: neither called nor removed
    EXPECT_EQ(p.times.size(), 1u);
    EXPECT_EQ(m_effects.num_effects(m_group), 1u);
    EXPECT_FALSE(p.destroyed);
}

TEST_F(CEffectTest, PausedGroupsGetNoTimeAndTakeNoEffects) {
    Probe& p = probe();
    m_effects.add(m_group, std::make_unique<ProbeEffect>(p));
    m_effects.pause(m_group);
    EXPECT_TRUE(m_effects.isPaused(m_group));
    Probe& refused = probe();
    m_effects.add(m_group, std::make_unique<ProbeEffect>(refused));
    EXPECT_TRUE(refused.destroyed); // the caller's pointer dropped it
    frame(50'000);
    // Pausing withholds the time, not the call: the effect still runs, at 0.0.
    EXPECT_EQ(p.times, (std::vector<double>{0.0}));

    m_effects.resume(m_group);
    EXPECT_FALSE(m_effects.isPaused(m_group));
    frame(50'000);
    // The 50'000 microseconds that passed during the pause are lost, otherwise this would be 0.1.
    EXPECT_EQ(p.times.back(), 0.05);
}

TEST_F(CEffectTest, PendingTimeIsOverwrittenByEachUpdate) {
    Probe& p = probe();
    m_effects.add(m_group, std::make_unique<ProbeEffect>(p));
    g_now += 40'000;
    m_effects.update();
    g_now += 10'000;
    m_effects.update(); // only the last frame counts
    m_effects.updateEffects(m_group);
    EXPECT_EQ(p.times, (std::vector<double>{0.01}));
}

TEST_F(CEffectTest, ClearKeepsSpeedAndPause) {
    Probe& p = probe();
    m_effects.add(m_group, std::make_unique<ProbeEffect>(p));
    m_effects.setSpeed(m_group, 2.0);
    // The effects are destroyed at once, without waiting for a frame, but the group itself stays.
    m_effects.clear(m_group);
    EXPECT_TRUE(p.destroyed);
    EXPECT_EQ(m_effects.num_effects(m_group), 0u);
    EXPECT_EQ(m_effects.getSpeed(m_group), 2.0);
}

TEST_F(CEffectTest, UnknownIdsChangeNothing) {
    Probe& p = probe();
    m_effects.add(99, std::make_unique<ProbeEffect>(p));
    EXPECT_TRUE(p.destroyed);
    m_effects.pause(99);
    // Pausing an unknown id does not create a group for it.
    EXPECT_FALSE(m_effects.isPaused(99));
    EXPECT_EQ(m_effects.num_effects(99), 0u);
    m_effects.updateEffects(99);
    m_effects.release(99);
    EXPECT_EQ(m_log.take(), Lines{});
}

// An effect that adds another to its own group while it runs.
class Spawner final : public IEffect {
public:
    Spawner(CEffect& effects, uint32 group, Probe& child) : m_effects(effects), m_group(group), m_child(child) {}
    bool update(double) override {
        // Forty additions in the middle of the walk would make a growing array move its storage,
        // so the walk must not rely on old positions.
        for (int i = 0; i < 40; ++i) m_effects.add(m_group, std::make_unique<ProbeEffect>(m_child));
        return false;
    }

private:
    CEffect& m_effects;
    uint32 m_group;
    Probe& m_child;
};

TEST_F(CEffectTest, AnEffectMayAddToItsOwnGroupWhileItRuns) {
    Probe& child = probe();
    m_effects.add(m_group, std::make_unique<Spawner>(m_effects, m_group, child));
    frame(1'000);
    // The spawner returned false and is gone, which leaves just its forty children.
    EXPECT_EQ(m_effects.num_effects(m_group), 40u);
    EXPECT_EQ(child.times.size(), 40u); // the walk went on into the added ones, with time 0
}

} // namespace engine_effect_test
} // namespace hvn
