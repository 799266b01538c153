#include "sys/win/process_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <thread>

#include "tests/support/thread_wait.hpp"

namespace hvn::sys::win {
namespace process_thread_test {

TEST(RunOnProcessThread, WithoutAPumpRunsOnTheCaller) {
    std::thread::id ranOn;
    std::thread::id callerId;
    hvn::test::TestThread caller("the caller without a pump", [&] {
        callerId = std::this_thread::get_id();
        RunOnProcessThread([&] { ranOn = std::this_thread::get_id(); });
    });
    caller.join();
    EXPECT_EQ(ranOn, callerId);
}

TEST(RunOnProcessThread, PostedCallsRunInThePump) {
    ProcessThread processThread;
    std::thread::id ranOn;
    hvn::test::TestThread caller("the caller of a posted call",
                            [&] { RunOnProcessThread([&] { ranOn = std::this_thread::get_id(); }); });
    caller.joinStepping([&] {
        processThread.pumpMessages(100);
        std::this_thread::yield();
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // On the process thread itself the call runs at once.
    bool ranHere = false;
    RunOnProcessThread([&] { ranHere = true; });
    EXPECT_TRUE(ranHere);
}

TEST(RunOnProcessThread, ExceptionsReachTheCaller) {
    ProcessThread processThread;
    bool caught = false;
    hvn::test::TestThread caller("the caller of a posted call that throws", [&] {
        try {
            RunOnProcessThread([] { throw std::runtime_error("no"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
    });
    caller.joinStepping([&] { processThread.pumpMessages(100); });
    EXPECT_TRUE(caught);
}

TEST(RunOnProcessThread, CallsLeftAtTheEndStillRun) {
    std::atomic<bool> ran{false};
    std::optional<hvn::test::TestThread> caller;
    {
        ProcessThread processThread;
        caller.emplace("the caller of a call left at the end", [&] { RunOnProcessThread([&] { ran = true; }); });
        // Not pumped: the call either was posted (the destructor runs it) or came after the end
        // (it runs on the caller). Either way the caller is not left waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    caller->join();
    EXPECT_TRUE(ran);
}

Message g_received;
int g_count = 0;

TEST(WindowProcedure, CloseRequestsArriveThroughThePump) {
    ProcessThread processThread;
    g_count = 0;
    SetWindowProcedure([](const Message& message) {
        g_received = message;
        ++g_count;
    });
    PostCloseMessage();
    processThread.pumpMessages(100);
    SetWindowProcedure(nullptr);
    EXPECT_EQ(g_count, 1);
    EXPECT_EQ(g_received.message, WM_CLOSE);
    EXPECT_EQ(g_received.window, nullptr);
}

// An end signal caught before the process thread began (main catches them first thing) is passed
// on at its first pump, once; when the outermost catch goes, a later process thread starts afresh.
TEST(WindowProcedure, AnEndSignalCaughtBeforeTheProcessThreadArrivesAtItsFirstPump) {
    g_count = 0;
    SetWindowProcedure([](const Message& message) {
        if (message.message != WM_ENDSESSION) return;
        g_received = message;
        ++g_count;
    });
    {
        const EndSignalCatch caught;
        std::raise(SIGTERM);
        ProcessThread processThread;
        processThread.pumpMessages(100);
        processThread.pumpMessages(100);
        EXPECT_EQ(g_count, 1);
        EXPECT_EQ(g_received.lParam, SIGTERM);
        EXPECT_TRUE(FirstEndSignalTime().has_value());
    }
    EXPECT_FALSE(FirstEndSignalTime().has_value());
    {
        ProcessThread processThread;
        processThread.pumpMessages(100);
    }
    SetWindowProcedure(nullptr);
    EXPECT_EQ(g_count, 1);
}

} // namespace process_thread_test
} // namespace hvn::sys::win
