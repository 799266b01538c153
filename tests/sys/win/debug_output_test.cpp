// The debugger output on a stderr that nothing reads: a full pipe or socket takes nothing, and the
// write neither waits nor changes the description stderr shares; what was dropped is counted and
// said before the next text that fits. Both writers (threads, signal handlers).
#include "sys/win/debug_output.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>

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

} // namespace debug_output_test
} // namespace hvn::sys::win
