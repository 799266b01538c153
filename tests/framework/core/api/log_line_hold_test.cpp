// Lines a worker thread writes while it holds them wait for the thread that takes its work up, and
// come out there in the order written; other threads' lines are written at once.
#include "framework/core/api/log_line_hold.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/framework/core/log_capture.hpp"

namespace hvn {
namespace log_line_hold_test {

using Lines = std::vector<std::string>;

TEST(LogLineHold, AWorkersLinesComeOutWhereTheyAreTakenUp) {
    test::LogCapture log;
    std::vector<HeldLogLine> held;
    std::thread worker([&] {
        LogLineHold hold;
        Logger.write(LogKind::Warning, U"worker one");
        Logger.writeOnce(LogKind::Info, 7, U"worker once");
        {
            LogLineHold inner; // not taken: dropped, and the outer hold goes on
            Logger.write(LogKind::Info, U"inner");
        }
        Logger.write(LogKind::Warning, U"worker two");
        held = hold.take();
    });
    worker.join();
    Logger.write(LogKind::Warning, U"main");
    EXPECT_EQ(log.take(), Lines{"[warning] main"}) << "the worker's lines wait";

    WriteLogLines(held);
    WriteLogLines(held);
    EXPECT_EQ(log.take(), (Lines{"[warning] worker one", "[info] worker once", "[warning] worker two",
                                 "[warning] worker one", "[warning] worker two"}))
        << "in order, a line written once still once";
}

} // namespace log_line_hold_test
} // namespace hvn
