/*
 * Checks the profiler's frame figures and its log lines. Reported draw calls add up in the running
 * frame and show in getStat() only after update(), which also starts the next frame from zero.
 */
#include "framework/core/engine/engine_profiler.hpp"

#include <gtest/gtest.h>

#include "tests/framework/core/log_capture.hpp"

namespace hvn {
namespace engine_profiler_test {

TEST(CProfiler, FPSIsOneDuringTheFirstSecond) {
    CProfiler profiler;
    profiler.init();
    EXPECT_EQ(profiler.getFPS(), 1);
    // Ten updates take far less than a second, so no measured rate has replaced the initial 1 yet.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(profiler.update());
    EXPECT_EQ(profiler.getFPS(), 1);
}

TEST(CProfiler, DrawStatisticsAreThoseOfTheLastFrame) {
    CProfiler profiler;
    profiler.reportDrawcalls(2, 100);
    profiler.reportDrawcalls(1, 6);
    EXPECT_EQ(profiler.getStat().drawCalls, 0);
    profiler.update();
    // 2 + 1 calls and 100 + 6 triangles, both reports of the frame added together.
    EXPECT_EQ(profiler.getStat().drawCalls, 3);
    EXPECT_EQ(profiler.getStat().triangles, 106);
    profiler.update();
    EXPECT_EQ(profiler.getStat().drawCalls, 0);
    EXPECT_EQ(profiler.getStat().triangles, 0);
}

TEST(CProfiler, LifeCycleLines) {
    test::LogCapture log;
    {
        CProfiler profiler;
        profiler.init();
    }
    EXPECT_EQ(log.take(), (std::vector<std::string>{"[trace] CProfiler::init()", "[info] ℹ️ CProfiler initialized",
                                                    "[trace] CProfiler::~CProfiler()"}));
}

} // namespace engine_profiler_test
} // namespace hvn
