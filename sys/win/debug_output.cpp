#include "sys/win/debug_output.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>

namespace hvn::sys::win {

namespace {

// O_NONBLOCK is a mode of the open file description, which stderr shares with whoever started
// the process (a shell, a launcher, the other programs of a pipeline): set on stderr itself it
// would make their writes fail too. A description of our own of the same pipe or terminal, opened
// through /proc, has the mode to itself.
constexpr const char* OwnStderrPath = "/proc/self/fd/2";

struct OutputDestination {
    int fd = -1; // -1: nothing to write to
    bool socket = false;
};

// The description of our own, kept while stderr names the same pipe or terminal.
struct OwnDescription {
    std::mutex mutex;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    dev_t special = 0;
};

struct DroppedCounts {
    std::atomic<uint64_t> dropped{0};
    std::atomic<uint64_t> reported{0};
    std::atomic<bool> cut{false}; // the last text written was cut: the next starts a line
};
static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constinit OwnDescription s_own;
constinit DroppedCounts s_counts;

// Where stderr is written as it is (a file, a socket sent to without waiting, nothing when it is
// closed); none when a write to it could wait (a pipe or a terminal), as status then says.
std::optional<OutputDestination> DirectDestination(struct stat& status) noexcept {
    if (::fstat(STDERR_FILENO, &status) != 0) return OutputDestination{};
    if (S_ISSOCK(status.st_mode)) return OutputDestination{STDERR_FILENO, true};
    if (S_ISFIFO(status.st_mode) || (S_ISCHR(status.st_mode) && ::isatty(STDERR_FILENO) == 1)) return std::nullopt;
    return OutputDestination{STDERR_FILENO, false};
}

int OpenOwn() noexcept {
    return ::open(OwnStderrPath, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

enum class Written { Whole, Cut, Nothing };

Written WriteWithoutWaiting(const OutputDestination& to, const char* data, size_t size) noexcept {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = to.socket ? ::send(to.fd, data + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL)
                                    : ::write(to.fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break; // full (EAGAIN), no reader, closed
        }
    }
    return done == size ? Written::Whole : done == 0 ? Written::Nothing : Written::Cut;
}

// "[warning] <n> lines did not fit in stderr and were dropped\n", built without allocating.
size_t DroppedLine(uint64_t count, bool newLineFirst, char (&line)[96]) noexcept {
    size_t length = 0;
    if (newLineFirst) line[length++] = '\n';
    for (const char c : std::string_view("[warning] ")) line[length++] = c;
    char digits[20];
    size_t used = 0;
    do {
        digits[used++] = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    while (used > 0) line[length++] = digits[--used];
    for (const char c : std::string_view(" lines did not fit in stderr and were dropped\n")) line[length++] = c;
    return length;
}

// Keeps the cut flag for what was written in part.
Written Noted(Written written) noexcept {
    if (written == Written::Cut) s_counts.cut = true;
    return written;
}

// The count of what was dropped goes first, so a text follows it only when it went whole.
bool WriteCounted(const OutputDestination& to, std::string_view text) noexcept {
    bool fits = to.fd >= 0;
    uint64_t reported = s_counts.reported.load();
    const uint64_t dropped = s_counts.dropped.load();
    if (fits && dropped != reported) {
        char line[96];
        const size_t length = DroppedLine(dropped - reported, s_counts.cut.load(), line);
        fits = Noted(WriteWithoutWaiting(to, line, length)) == Written::Whole;
        // Said once, also when two threads get here together.
        if (fits && s_counts.reported.compare_exchange_strong(reported, dropped)) s_counts.cut = false;
    }
    if (fits && Noted(WriteWithoutWaiting(to, text.data(), text.size())) == Written::Whole) return true;
    ++s_counts.dropped;
    return false;
}

} // namespace

bool WriteDebugOutput(std::string_view text) noexcept {
    struct stat status {};
    const std::optional<OutputDestination> direct = DirectDestination(status);
    if (direct) return WriteCounted(*direct, text);
    std::lock_guard lock(s_own.mutex);
    const bool same = s_own.device == status.st_dev && s_own.inode == status.st_ino && s_own.special == status.st_rdev;
    if (s_own.fd < 0 || !same) {
        if (s_own.fd >= 0) ::close(s_own.fd);
        // A FIFO without a reader cannot be opened so (and would take nothing): tried again at
        // the next write.
        s_own.fd = OpenOwn();
        s_own.device = status.st_dev;
        s_own.inode = status.st_ino;
        s_own.special = status.st_rdev;
    }
    return WriteCounted({s_own.fd, false}, text);
}

bool WriteDebugOutputFromSignal(std::string_view text) noexcept {
    const int saved = errno;
    struct stat status {};
    bool written = false;
    if (const std::optional<OutputDestination> direct = DirectDestination(status)) {
        written = WriteCounted(*direct, text);
    } else {
        const int fd = OpenOwn();
        written = WriteCounted({fd, false}, text);
        if (fd >= 0) ::close(fd);
    }
    errno = saved;
    return written;
}

uint64_t DroppedDebugOutputCount() noexcept { return s_counts.dropped.load(); }

} // namespace hvn::sys::win
