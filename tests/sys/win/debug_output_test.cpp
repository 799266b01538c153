// The debugger output on a stderr that nothing reads: a full pipe or socket takes nothing, and the
// write neither waits nor changes the description stderr shares; what was dropped is counted and
// said before the next text that fits. Both writers (threads, signal handlers). A file whose writes
// stall holds neither.
#include "sys/win/debug_output.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/thread_wait.hpp"

namespace hvn::sys::win {
namespace debug_output_test {

// Points stderr at fd while it lives.
class StderrRedirect {
public:
    explicit StderrRedirect(int fd) : m_saved(::dup(STDERR_FILENO)) { ::dup2(fd, STDERR_FILENO); }
    ~StderrRedirect() {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    StderrRedirect(const StderrRedirect&) = delete;
    StderrRedirect& operator=(const StderrRedirect&) = delete;

private:
    int m_saved;
};

// Both ends of a pipe or a socket pair: written through `in`, read through `out`.
struct Channel {
    int in = -1;
    int out = -1;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    explicit Channel(bool socket) {
        int ends[2];
        if (socket) {
            EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
            out = ends[0];
            in = ends[1];
        } else {
            EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            out = ends[0];
            in = ends[1];
        }
    }
    ~Channel() {
        ::close(in);
        ::close(out);
    }
    // Fills it until it takes nothing more, the blocking mode of `in` kept as it was.
    void fill() const {
        const int flags = ::fcntl(in, F_GETFL);
        ::fcntl(in, F_SETFL, flags | O_NONBLOCK);
        const std::string block(4096, 'x');
        while (::write(in, block.data(), block.size()) > 0) {
        }
        while (::write(in, "x", 1) > 0) {
        }
        ::fcntl(in, F_SETFL, flags);
    }
    // Reads up to `most` bytes waiting there, without waiting for more.
    std::string drain(size_t most = SIZE_MAX) const {
        const int flags = ::fcntl(out, F_GETFL);
        ::fcntl(out, F_SETFL, flags | O_NONBLOCK);
        std::string read;
        char buffer[4096];
        while (read.size() < most) {
            const ssize_t n = ::read(out, buffer, std::min(sizeof buffer, most - read.size()));
            if (n <= 0) break;
            read.append(buffer, static_cast<size_t>(n));
        }
        ::fcntl(out, F_SETFL, flags);
        return read;
    }
};

using Writer = std::function<bool(std::string_view)>;

struct Case {
    const char* name;
    bool socket;
    bool fromSignal;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FullStderr : public testing::TestWithParam<Case> {
protected:
    bool write(std::string_view text) const {
        return GetParam().fromSignal ? WriteDebugOutputFromSignal(text) : WriteDebugOutput(text);
    }
    // Says what earlier tests of this program may have dropped, so that a count starts here.
    void settle(const Channel& channel) const {
        ASSERT_TRUE(write("settled\n"));
        channel.drain();
    }
};

TEST_P(FullStderr, DropsCountsAndSaysSoOnceItFits) {
    const Channel channel(GetParam().socket);
    const StderrRedirect redirect(channel.in);
    settle(channel);
    channel.fill();
    const uint64_t before = DroppedDebugOutputCount();
    EXPECT_FALSE(write("first\n"));
    EXPECT_FALSE(write("second\n"));
    EXPECT_EQ(DroppedDebugOutputCount() - before, 2u);
    // The description stderr shares with others keeps its mode.
    EXPECT_EQ(::fcntl(STDERR_FILENO, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(channel.drain().find_first_not_of('x'), std::string::npos) << "nothing of the dropped texts";

    EXPECT_TRUE(write("third\n"));
    EXPECT_EQ(channel.drain(), "[warning] 2 lines did not fit in stderr and were dropped\nthird\n");
    EXPECT_TRUE(write("fourth\n"));
    EXPECT_EQ(channel.drain(), "fourth\n") << "said once";
    EXPECT_EQ(DroppedDebugOutputCount() - before, 2u);
}

INSTANTIATE_TEST_SUITE_P(PipeOrSocket, FullStderr,
                         testing::Values(Case{"pipe", false, false}, Case{"pipe_from_signal", false, true},
                                         Case{"socket", true, false}, Case{"socket_from_signal", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A text larger than the room left in a pipe goes in part: it counts as dropped, and the count
// starts a line of its own.
TEST(DebugOutput, ATextCutShortIsCountedAndTheNextStartsALine) {
    const Channel channel(false);
    const StderrRedirect redirect(channel.in);
    ASSERT_TRUE(WriteDebugOutput("settled\n"));
    channel.drain();
    channel.fill();
    channel.drain(4096); // one page free
    const uint64_t before = DroppedDebugOutputCount();
    EXPECT_FALSE(WriteDebugOutput(std::string(6000, 'y') + "\n"));
    EXPECT_EQ(DroppedDebugOutputCount() - before, 1u);
    const std::string cut = channel.drain();
    EXPECT_EQ(cut.substr(cut.size() - 4096), std::string(4096, 'y'));
    EXPECT_TRUE(WriteDebugOutput("next\n"));
    EXPECT_EQ(channel.drain(), "\n[warning] 1 lines did not fit in stderr and were dropped\nnext\n");
}

// The description kept for a pipe is let go when stderr is pointed elsewhere, and taken again
// for the new pipe.
TEST(DebugOutput, FollowsStderrWhereverItIsPointed) {
    const Channel first(false);
    const Channel second(false);
    {
        const StderrRedirect redirect(first.in);
        EXPECT_TRUE(WriteDebugOutput("to the first\n"));
    }
    {
        const StderrRedirect redirect(second.in);
        EXPECT_TRUE(WriteDebugOutput("to the second\n"));
    }
    {
        const StderrRedirect redirect(first.in);
        EXPECT_TRUE(WriteDebugOutput("to the first again\n"));
    }
    EXPECT_EQ(first.drain(), "to the first\nto the first again\n");
    EXPECT_EQ(second.drain(), "to the second\n");
}

// A file system whose writes stall, as a mount whose server went away: a write waits until the
// stall is lifted, then writes. Its own bound (far past any wait of the writer's) ends the stall, the
// test then failing on it.
class StalledWrites {
public:
    StalledWrites() {
        std::lock_guard lock(s_mutex);
        s_stalled = true;
        s_entered = 0;
        s_outwaited = false;
        SetDebugOutputFileWrite(&Write);
    }
    ~StalledWrites() {
        lift();
        SetDebugOutputFileWrite(nullptr);
    }
    StalledWrites(const StalledWrites&) = delete;
    StalledWrites& operator=(const StalledWrites&) = delete;

    void lift() {
        {
            std::lock_guard lock(s_mutex);
            s_stalled = false;
        }
        s_lifted.notify_all();
    }
    static int entered() {
        std::lock_guard lock(s_mutex);
        return s_entered;
    }
    // Whether a write waited for the stall until its bound: nothing that wrote returned before.
    static bool outwaited() {
        std::lock_guard lock(s_mutex);
        return s_outwaited;
    }

private:
    static ssize_t Write(int fd, const void* data, size_t size) noexcept {
        {
            std::unique_lock lock(s_mutex);
            ++s_entered;
            // Once outwaited, the stall is over: a test that waited for it fails without a second wait.
            if (!s_outwaited && !s_lifted.wait_for(lock, std::chrono::seconds(20), [] { return !s_stalled; })) {
                s_outwaited = true;
            }
        }
        return ::write(fd, data, size);
    }

    static inline std::mutex s_mutex;
    static inline std::condition_variable s_lifted;
    static inline bool s_stalled = false;
    static inline int s_entered = 0;
    static inline bool s_outwaited = false;
};

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// stderr a file whose write stalls: the thread that writes a text goes on, the next ones return at
// once, queued, and those past what the queue holds are dropped and counted; a signal handler's
// text is handed over too. Once the stall is lifted, every text kept comes out in order, and the
// count before the next.
TEST(DebugOutput, AFileWhoseWritesStallHoldsNoWriter) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/debug_output_XXXXXX";
    const int fd = ::mkstemp(path.data());
    ASSERT_GE(fd, 0);
    const StderrRedirect redirect(fd);
    ::close(fd);
    ASSERT_TRUE(WriteDebugOutput("settled\n"));
    FlushDebugOutput();
    std::vector<std::string> kept;
    uint64_t dropped = 0;
    {
        StalledWrites stall;
        const uint64_t before = DroppedDebugOutputCount();
        EXPECT_TRUE(WriteDebugOutput("first\n"));
        ASSERT_TRUE(test::StepUntil([] { return StalledWrites::entered() > 0; },
                                    [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
                                    "the writer's stalled write"));
        EXPECT_TRUE(WriteDebugOutputFromSignal("from a signal\n"));
        // The queue's room is known to the writer alone: filled until it drops.
        for (int i = 0; i < 1000 && DroppedDebugOutputCount() == before; ++i) {
            std::string text = "kept " + std::to_string(i) + " ";
            text.resize(1023, '.');
            text.push_back('\n');
            if (WriteDebugOutput(text)) kept.push_back(text);
        }
        EXPECT_FALSE(WriteDebugOutput("dropped\n"));
        dropped = DroppedDebugOutputCount() - before;
        EXPECT_EQ(dropped, 2u);
        EXPECT_FALSE(StalledWrites::outwaited()) << "a text waited for the stalled write";
        EXPECT_EQ(StalledWrites::entered(), 1) << "only the writer's thread writes";
        ASSERT_FALSE(kept.empty());
    }
    const auto written = [&path](const std::string& last, const std::string& what) {
        return test::StepUntil([&] { return FileText(path).ends_with(last); },
                               [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, what);
    };
    ASSERT_TRUE(written(kept.back(), "the texts kept behind the stall"));
    EXPECT_TRUE(WriteDebugOutput("after\n"));
    ASSERT_TRUE(written("after\n", "the text after the stall"));
    const std::string text = FileText(path);
    ::unlink(path.c_str());
    EXPECT_TRUE(text.starts_with("settled\nfirst\n")) << text.substr(0, 200);
    EXPECT_NE(text.find("from a signal\n"), std::string::npos);
    EXPECT_NE(text.find("[warning] " + std::to_string(dropped) + " lines did not fit in stderr and were dropped\n"),
              std::string::npos);
    EXPECT_EQ(text.find("dropped\n"), text.find("were dropped\n") + 5) << "only the count of it";
    size_t at = 0;
    for (const std::string& line : kept) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line.substr(0, 8) << " missing or out of order";
        at = found + line.size();
    }
    EXPECT_NE(text.find("after\n", at), std::string::npos);
}

// A file whose writes are slow (a busy disk, a network mount): the texts handed over from two threads
// while one write is under way are queued, none waits for it, and they go out together in the next
// write, in each thread's order; escaped as every text is.
TEST(DebugOutput, TextsQueuedBehindAWriteGoOutInOneWrite) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/debug_output_XXXXXX";
    const int fd = ::mkstemp(path.data());
    ASSERT_GE(fd, 0);
    const StderrRedirect redirect(fd);
    ::close(fd);
    ASSERT_TRUE(WriteDebugOutput("settled\n"));
    FlushDebugOutput();
    constexpr int PerThread = 40;
    {
        StalledWrites slow;
        EXPECT_TRUE(WriteDebugOutput("first\n"));
        ASSERT_TRUE(test::StepUntil([] { return StalledWrites::entered() > 0; },
                                    [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
                                    "the writer's write"));
        const auto hand = [](char thread) {
            for (int i = 0; i < PerThread; ++i) {
                EXPECT_TRUE(WriteDebugOutput(std::string(1, thread) + std::to_string(i) + "\x1B[2J\n"));
            }
        };
        std::thread other(hand, 'b');
        hand('a');
        other.join();
        EXPECT_EQ(StalledWrites::entered(), 1) << "a text waited for its own write";
        slow.lift();
        const std::string last = std::to_string(PerThread - 1) + "\\x1B[2J\n";
        ASSERT_TRUE(test::StepUntil(
            [&] {
                const std::string text = FileText(path);
                return text.find("a" + last) != std::string::npos && text.find("b" + last) != std::string::npos;
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, "the queued texts"));
        EXPECT_FALSE(StalledWrites::outwaited());
        EXPECT_EQ(StalledWrites::entered(), 2) << "the queued texts in one write";
    }
    const std::string text = FileText(path);
    ::unlink(path.c_str());
    EXPECT_TRUE(text.starts_with("settled\nfirst\n")) << text.substr(0, 200);
    EXPECT_EQ(text.find('\x1B'), std::string::npos);
    for (const char thread : {'a', 'b'}) {
        size_t at = 0;
        for (int i = 0; i < PerThread; ++i) {
            const std::string line = std::string(1, thread) + std::to_string(i) + "\\x1B[2J\n";
            const size_t found = text.find("\n" + line, at);
            ASSERT_NE(found, std::string::npos) << line << " missing or out of order";
            at = found + line.size();
        }
    }
}

} // namespace debug_output_test
} // namespace hvn::sys::win
