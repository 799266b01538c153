#pragma once
// Test helpers for threads a test starts and for loops that wait on another thread: every wait has
// a deadline well under ctest's, so a thread held in a deadlock fails its own test, named, instead
// of running a whole shard into ctest's time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <string>
#include <thread>
#include <utility>

namespace hvn::test {

// Long enough for the slowest thread a test starts (under a sanitizer on a loaded machine), well
// under ctest's 120 s a test.
inline constexpr std::chrono::seconds ThreadDeadline{60};

inline long long WholeSeconds(std::chrono::milliseconds span) {
    return std::chrono::duration_cast<std::chrono::seconds>(span).count();
}

// Calls step until done() holds; false, the test failed naming `what` (what it waited for), when
// `limit` passes first.
template <class Done, class Step>
bool StepUntil(Done&& done, Step&& step, const std::string& what, std::chrono::milliseconds limit = ThreadDeadline) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "gave up waiting for " << what << " after " << WholeSeconds(limit) << " s";
            return false;
        }
        step();
    }
    return true;
}

// A thread of the test's own, joined within a deadline (at the latest when it goes). Its body may
// use the test's objects, so a body that has not ended cannot be let go while they live: past the
// deadline the test fails naming the thread (`what`) and the test program ends there. A test whose
// thread waits on something of its own releases that wait before the join.
class TestThread {
public:
    template <class Body>
    TestThread(std::string what, Body&& body) : m_what(std::move(what)) {
        std::packaged_task<void()> task(std::forward<Body>(body));
        m_ended = task.get_future();
        m_thread = std::thread(std::move(task));
    }
    TestThread(TestThread&&) = default;
    ~TestThread() {
        if (!m_thread.joinable()) return;
        try {
            join();
        } catch (const std::exception& e) {
            ADD_FAILURE() << m_what << " threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << m_what << " threw";
        }
    }

    // Whether the body has ended (returned or thrown).
    bool ended() const { return m_ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

    // Waits up to `limit` for the body's end and joins the thread; what the body threw is thrown here.
    void join(std::chrono::milliseconds limit = ThreadDeadline) {
        if (m_ended.wait_for(limit) != std::future_status::ready) giveUp(limit);
        finish();
    }

    // As join, calling step (a pump the body waits on) until the body ends.
    template <class Step>
    void joinStepping(Step&& step, std::chrono::milliseconds limit = ThreadDeadline) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!ended()) {
            if (std::chrono::steady_clock::now() >= deadline) giveUp(limit);
            step();
        }
        finish();
    }

private:
    void finish() {
        m_thread.join();
        m_ended.get();
    }

    [[noreturn]] void giveUp(std::chrono::milliseconds limit) {
        ADD_FAILURE() << m_what << " did not end within " << WholeSeconds(limit) << " s";
        std::fprintf(stderr, "%s is still running and may use the test's objects: the test program ends here\n",
                     m_what.c_str());
        std::fflush(nullptr);
        std::abort();
    }

    std::string m_what;
    std::future<void> m_ended;
    std::thread m_thread;
};

} // namespace hvn::test
