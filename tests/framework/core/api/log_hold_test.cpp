// Log lines held on worker threads and written later, in the order the work was given.
#include "framework/core/api/log_hold.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/core/engine/engine.hpp"
#include "framework/core/text/formatter.hpp"
#include "tests/support/thread_wait.hpp"

namespace hvn {
namespace log_hold_test {

// Entries as "<kind> <text>", writeOnce's as "<kind> once <id> <text>".
class ListLogger final : public IHalvernLogger {
public:
    void setOutputLevel(int32) override {}
    void write(LogKind kind, const String& text) override { add(std::to_string(int(kind)) + " " + text.toUTF8()); }
    void writeOnce(LogKind kind, uint32 id, const String& text) override {
        add(std::to_string(int(kind)) + " once " + std::to_string(id) + " " + text.toUTF8());
    }
    void writeRawHTML(std::string_view) override {}

    std::vector<std::string> take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_lines, {});
    }

private:
    void add(std::string line) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class LogHoldTest : public testing::Test {
protected:
    LogHoldTest() : m_engine(Factories()) {}
    ListLogger& logger() { return static_cast<ListLogger&>(*m_engine.getLogger()); }

private:
    static HalvernEngine::Factories Factories() {
        HalvernEngine::Factories f;
        f.createLogger = []() -> IHalvernLogger* { return new ListLogger; };
        return f;
    }
    HalvernEngine m_engine;
};

using Lines = std::vector<std::string>;

// Workers log into their holds while the main thread logs on; the holds, written in the order
// the work was given, read as if the work had been done in turn, each entry as it was written.
TEST_F(LogHoldTest, WorkersHoldTheirLinesUntilWrittenInTheOrderOfTheWork) {
    constexpr int kWorkers = 4;
    std::vector<LogHold> holds(kWorkers);
    std::vector<hvn::test::TestThread> workers;
    for (int w = kWorkers - 1; w >= 0; --w) {
        workers.emplace_back("worker " + std::to_string(w), [&holds, w] {
            const LogHold::Scope scope(holds[static_cast<size_t>(w)]);
            Logger.write(LogKind::Warning, U"work " + ToString(w));
            Logger.writeOnce(LogKind::Error, 7, U"once from " + ToString(w));
            Logger << U"app " << w;
        });
    }
    Logger.write(LogKind::Info, U"main");
    for (hvn::test::TestThread& worker : workers) worker.join();
    EXPECT_EQ(logger().take(), (Lines{"5 main"})) << "nothing held reaches the log";
    for (LogHold& hold : holds) {
        EXPECT_FALSE(hold.empty());
        hold.write();
        EXPECT_TRUE(hold.empty());
    }
    Lines expected;
    for (int w = 0; w < kWorkers; ++w) {
        const std::string n = std::to_string(w);
        expected.insert(expected.end(), {"2 work " + n, "0 once 7 once from " + n, "4 app " + n});
    }
    EXPECT_EQ(logger().take(), expected);
}

// The innermost scope holds. A hold is written where its thread's entries go then: into the hold
// of the scope around it, or the log; inside its own scope, the log. One never written is written
// when it goes.
TEST_F(LogHoldTest, ScopesNestAndAHoldIsWrittenWhereItsThreadLogsNow) {
    LogHold outer;
    {
        const LogHold::Scope outerScope(outer);
        LogHold inner;
        {
            const LogHold::Scope innerScope(inner);
            Logger.write(LogKind::Info, U"inner");
            inner.write();
            Logger.write(LogKind::Info, U"inner again");
        }
        Logger.write(LogKind::Info, U"outer");
        EXPECT_EQ(logger().take(), (Lines{"5 inner"}));
        // Goes, writing "inner again" into the outer hold.
    }
    Logger.write(LogKind::Info, U"direct");
    EXPECT_EQ(logger().take(), (Lines{"5 direct"}));
    {
        const LogHold moved = std::move(outer);
        EXPECT_TRUE(outer.empty());
    }
    EXPECT_EQ(logger().take(), (Lines{"5 outer", "5 inner again"}));
    // Work to be done again drops what it held: nothing is written when it goes.
    {
        LogHold dropped;
        {
            const LogHold::Scope scope(dropped);
            Logger.write(LogKind::Info, U"to be done again");
        }
        dropped.discard();
        EXPECT_TRUE(dropped.empty());
    }
    EXPECT_TRUE(logger().take().empty());
}

} // namespace log_hold_test
} // namespace hvn
