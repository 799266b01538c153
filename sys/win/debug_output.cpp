#include "sys/win/debug_output.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "sys/win/detached_thread.hpp"
#include "sys/win/terminal_text.hpp"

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
    bool file = false; // a regular file or a device: written as it is, which may wait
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
    if (S_ISSOCK(status.st_mode)) return OutputDestination{STDERR_FILENO, true, false};
    if (S_ISFIFO(status.st_mode) || (S_ISCHR(status.st_mode) && ::isatty(STDERR_FILENO) == 1)) return std::nullopt;
    return OutputDestination{STDERR_FILENO, false, true};
}

int OpenOwn() noexcept {
    return ::open(OwnStderrPath, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

enum class Written { Whole, Cut, Nothing };

constinit std::atomic<DebugOutputFileWrite> s_fileWrite{nullptr};
static_assert(std::atomic<DebugOutputFileWrite>::is_always_lock_free);

ssize_t WriteToFile(int fd, const char* data, size_t size) noexcept {
    const DebugOutputFileWrite write = s_fileWrite.load();
    return write ? write(fd, data, size) : ::write(fd, data, size);
}

// A file's write waits as its file system does: only the file writer's thread makes it (or a
// thread that could not start one).
Written WriteWithoutWaiting(const OutputDestination& to, const char* data, size_t size) noexcept {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = to.socket ? ::send(to.fd, data + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL)
                          : to.file ? WriteToFile(to.fd, data + done, size - done)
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

// Writes the text where stderr is now (status: what DirectDestination found there), a file as
// it is, waiting as long as the file system does.
bool WriteNow(const std::optional<OutputDestination>& direct, const struct stat& status, std::string_view text) noexcept {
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
    return WriteCounted({s_own.fd, false, false}, text);
}

bool WriteNow(std::string_view text) noexcept {
    struct stat status {};
    const std::optional<OutputDestination> direct = DirectDestination(status);
    return WriteNow(direct, status, text);
}

// A write to a file takes as long as its file system does: on a mount whose server went away,
// minutes, and no mode makes it return sooner; on a busy disk or a network mount, tenths of a
// second each. So a file's texts are written by a thread of their own, and the thread that hands
// one over (the game's, ending and saving; the end watch's) does not wait for it: a line never
// holds its thread, whatever the write takes. The writer takes every text queued at once in one
// write, so a slow file keeps up with the lines. What does not fit in the queue is dropped and
// counted, as a full pipe's; while the writer keeps up at a page cache's pace, a thread waits a
// little for room instead. The texts still queued are waited for where the process ends (its exit,
// a fault, the end watch's end), a bounded time, and not once a write stalls.
// A write to a file in the page cache takes microseconds, and on a busy disk now and then a tenth of
// a second or more: past the bound it is taken for a stall.
constexpr int64_t StallBound = std::chrono::nanoseconds(std::chrono::milliseconds(500)).count();
// A write to a file that keeps up: a page cache's, even on a loaded machine.
constexpr int64_t KeepsUpBound = std::chrono::nanoseconds(std::chrono::milliseconds(50)).count();
// The most a thread waits for room in a full queue, while the writer keeps up.
constexpr int64_t RoomWaitMost = std::chrono::nanoseconds(std::chrono::milliseconds(100)).count();
// The most a flush waits (the exit's: SIGTERM's end, after the save, is this much at most).
constexpr int64_t FlushWaitMost = std::chrono::nanoseconds(std::chrono::seconds(1)).count();
// A signal handler's most: the last resort ends the process at once after it, within its second.
constexpr int64_t SignalWaitMost = std::chrono::nanoseconds(std::chrono::milliseconds(250)).count();
// Of which, for the texts queued before the handler's own (which is written first after that).
constexpr int64_t SignalQueueWaitMost = std::chrono::nanoseconds(std::chrono::milliseconds(100)).count();
constexpr size_t QueuedBytesMost = 64 * 1024;
// A signal handler's text, escaped, at most.
constexpr size_t SignalTextMost = 512;

int64_t MonotonicNanosec() noexcept {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// When the write the writer is in began (MonotonicNanosec), 0 between writes; and how long the
// last one took.
constinit std::atomic<int64_t> s_writingSince{0};
constinit std::atomic<int64_t> s_lastWriteNanosec{0};
static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

bool WriterStalled() noexcept {
    const int64_t since = s_writingSince.load();
    return since != 0 && MonotonicNanosec() - since >= StallBound;
}

bool WriterKeepsUp() noexcept {
    const int64_t since = s_writingSince.load();
    return s_lastWriteNanosec.load() < KeepsUpBound && (since == 0 || MonotonicNanosec() - since < KeepsUpBound);
}

// A signal handler's text, handed to the writer without a lock.
struct SignalText {
    enum : int { Free, Filling, Ready, Writing };
    std::atomic<int> state{Free};
    size_t size = 0;
    char text[SignalTextMost] = {};
};
constinit SignalText s_signalText;

struct FileWriter {
    std::mutex mutex;
    std::condition_variable written;
    sem_t wake; // posted for each text, also by a signal handler
    std::deque<std::string> texts;
    size_t bytes = 0;
    // Texts handed over since the start, and of them written or dropped: changed with the lock
    // held, read by a signal handler without it.
    std::atomic<uint64_t> queued{0};
    std::atomic<uint64_t> done{0};
    std::string batch; // the queued texts, joined for one write: QueuedBytesMost from the start
    FileWriter* forsaken = nullptr;
};
static_assert(std::atomic<uint64_t>::is_always_lock_free);

constinit std::atomic<FileWriter*> s_writer{nullptr};
constinit std::mutex s_writerStart;
// The writers a forked child had from its parent, without their threads: kept, not freed (their
// locks may be held by threads that are not in the child).
FileWriter* s_forsaken = nullptr;

// Writes the text (count texts joined), counting those it drops.
void WriteTimed(std::string_view text, uint64_t count) noexcept {
    const int64_t start = MonotonicNanosec();
    s_writingSince = start;
    const bool whole = WriteNow(text);
    s_lastWriteNanosec = MonotonicNanosec() - start;
    s_writingSince = 0;
    if (!whole && count > 1) s_counts.dropped += count - 1;
}

void WriteSignalText() noexcept {
    int ready = SignalText::Ready;
    if (!s_signalText.state.compare_exchange_strong(ready, SignalText::Writing)) return;
    WriteTimed(std::string_view(s_signalText.text, s_signalText.size), 1);
    s_signalText.state = SignalText::Free;
}

// stderr is looked up again for each write: pointed elsewhere meanwhile (at a pipe, say), it is
// written as that takes it.
[[noreturn]] void RunFileWriter(FileWriter* writer) noexcept {
    for (;;) {
        while (::sem_wait(&writer->wake) != 0) {
        }
        WriteSignalText();
        for (;;) {
            std::string alone; // one text larger than the batch's room goes by itself
            bool isAlone = false;
            uint64_t count = 0;
            {
                std::lock_guard lock(writer->mutex);
                if (writer->texts.empty()) break;
                if (writer->texts.size() == 1 || writer->texts.front().size() > writer->batch.capacity()) {
                    alone = std::move(writer->texts.front());
                    writer->texts.pop_front();
                    isAlone = true;
                    count = 1;
                    writer->bytes -= alone.size();
                } else {
                    writer->batch.clear();
                    while (!writer->texts.empty() &&
                           writer->texts.front().size() <= writer->batch.capacity() - writer->batch.size()) {
                        writer->batch.append(writer->texts.front());
                        writer->texts.pop_front();
                        ++count;
                    }
                    writer->bytes -= writer->batch.size();
                }
            }
            WriteTimed(isAlone ? std::string_view(alone) : std::string_view(writer->batch), count);
            WriteSignalText();
            {
                std::lock_guard lock(writer->mutex);
                writer->done += count;
            }
            writer->written.notify_all();
        }
    }
}

// Until the writer has done the texts up to `upTo`, while it does not stall, FlushWaitMost at most.
void WaitForWriter(FileWriter& writer, uint64_t upTo) noexcept {
    const int64_t end = MonotonicNanosec() + FlushWaitMost;
    std::unique_lock lock(writer.mutex);
    while (writer.done < upTo && !WriterStalled() && MonotonicNanosec() < end) {
        writer.written.wait_for(lock, std::chrono::milliseconds(5));
    }
}

// The same from a signal handler, until `end`: no lock.
void WaitForWriterFromSignal(const FileWriter& writer, uint64_t upTo, int64_t end) noexcept {
    while (writer.done.load() < upTo && !WriterStalled() && MonotonicNanosec() < end) {
        timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

void BeforeFork() noexcept { s_writerStart.lock(); }
void AfterForkInParent() noexcept { s_writerStart.unlock(); }
void AfterForkInChild() noexcept {
    // The writer's thread is not in the child: its next text for a file starts one of its own.
    if (FileWriter* old = s_writer.exchange(nullptr)) {
        old->forsaken = s_forsaken;
        s_forsaken = old;
    }
    s_writingSince = 0;
    s_lastWriteNanosec = 0;
    s_signalText.state = SignalText::Free;
    s_writerStart.unlock();
}

// What the writer still has when the process exits goes out first, as long as it keeps up.
void FlushAtExit() noexcept { FlushDebugOutput(); }

// The writer, started at the first text for a file; none when no thread can be made (the text is
// then written by the thread that has it).
FileWriter* FileWriterThread() noexcept {
    if (FileWriter* writer = s_writer.load(std::memory_order_acquire)) return writer;
    std::lock_guard lock(s_writerStart);
    if (FileWriter* writer = s_writer.load()) return writer;
    // Each once: a fork handler twice would take the lock twice.
    static bool forkHandled = false;
    static bool exitHandled = false;
    if (!forkHandled) forkHandled = ::pthread_atfork(&BeforeFork, &AfterForkInParent, &AfterForkInChild) == 0;
    if (!exitHandled) exitHandled = std::atexit(&FlushAtExit) == 0;
    FileWriter* writer = nullptr;
    try {
        writer = new FileWriter;
        writer->batch.reserve(QueuedBytesMost);
    } catch (...) {
        delete writer;
        return nullptr;
    }
    ::sem_init(&writer->wake, 0, 0);
    // The writer takes no signal sent to the process (an end signal, the watch's alarm): one that
    // came during a write could cut it. A fault of its own still reaches it.
    sigset_t blocked;
    sigset_t before;
    sigfillset(&blocked);
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigdelset(&blocked, fault);
    ::pthread_sigmask(SIG_SETMASK, &blocked, &before);
    // No thread to spare: tried again at the next text.
    const bool started = StartDetachedThread("LogFileWriter", DetachedStackBytes, [writer] { RunFileWriter(writer); });
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!started) {
        ::sem_destroy(&writer->wake);
        delete writer;
        return nullptr;
    }
    s_writer.store(writer, std::memory_order_release);
    return writer;
}

// Queues the text and returns: the thread never waits for its write.
bool HandOver(FileWriter& writer, std::string_view text) noexcept {
    {
        std::unique_lock lock(writer.mutex);
        // A text larger than the queue goes when nothing waits before it.
        const auto fits = [&] { return writer.bytes == 0 || writer.bytes + text.size() <= QueuedBytesMost; };
        const int64_t end = MonotonicNanosec() + RoomWaitMost;
        while (!fits() && WriterKeepsUp() && MonotonicNanosec() < end) {
            writer.written.wait_for(lock, std::chrono::milliseconds(5));
        }
        bool queued = false;
        if (fits()) {
            try {
                writer.texts.emplace_back(text);
                queued = true;
            } catch (...) {
                // No memory for it: dropped.
            }
        }
        if (!queued) {
            ++s_counts.dropped;
            return false;
        }
        writer.bytes += text.size();
        ++writer.queued;
    }
    ::sem_post(&writer.wake);
    return true;
}

// From a signal handler: no lock, no allocation. The texts queued before it are waited for a
// little first, so that a fast file keeps the order; then the handler's own goes next.
bool HandOverFromSignal(FileWriter& writer, std::string_view text) noexcept {
    const int64_t start = MonotonicNanosec();
    WaitForWriterFromSignal(writer, writer.queued.load(), start + SignalQueueWaitMost);
    int free = SignalText::Free;
    if (text.size() > sizeof s_signalText.text ||
        !s_signalText.state.compare_exchange_strong(free, SignalText::Filling)) {
        ++s_counts.dropped;
        return false;
    }
    std::memcpy(s_signalText.text, text.data(), text.size());
    s_signalText.size = text.size();
    s_signalText.state = SignalText::Ready;
    ::sem_post(&writer.wake);
    const int64_t end = start + SignalWaitMost;
    while (s_signalText.state.load() != SignalText::Free && !WriterStalled() && MonotonicNanosec() < end) {
        timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
    return true;
}

} // namespace

bool WriteDebugOutput(std::string_view text) noexcept {
    std::string escaped;
    if (NeedsTerminalEscape(text)) {
        try {
            escaped = TerminalText(text);
        } catch (...) {
            ++s_counts.dropped;
            return false;
        }
        text = escaped;
    }
    struct stat status {};
    const std::optional<OutputDestination> direct = DirectDestination(status);
    if (direct && direct->file) {
        if (FileWriter* writer = FileWriterThread()) return HandOver(*writer, text);
    }
    return WriteNow(direct, status, text);
}

bool WriteDebugOutputFromSignal(std::string_view raw) noexcept {
    const int saved = errno;
    char buffer[SignalTextMost];
    const std::optional<size_t> length = TerminalTextInto(raw, buffer, sizeof buffer);
    if (!length) {
        ++s_counts.dropped;
        errno = saved;
        return false;
    }
    const std::string_view text(buffer, *length);
    struct stat status {};
    bool written = false;
    const std::optional<OutputDestination> direct = DirectDestination(status);
    // A handler cannot start the writer: without one (no text for a file yet), written here.
    FileWriter* writer = direct && direct->file ? s_writer.load(std::memory_order_acquire) : nullptr;
    if (writer) {
        written = HandOverFromSignal(*writer, text);
    } else if (direct) {
        written = WriteCounted(*direct, text);
    } else {
        const int fd = OpenOwn();
        written = WriteCounted({fd, false, false}, text);
        if (fd >= 0) ::close(fd);
    }
    errno = saved;
    return written;
}

void FlushDebugOutput() noexcept {
    FileWriter* writer = s_writer.load(std::memory_order_acquire);
    if (!writer) return;
    WaitForWriter(*writer, writer->queued.load());
}

void FlushDebugOutputFromSignal() noexcept {
    const int saved = errno;
    if (const FileWriter* writer = s_writer.load(std::memory_order_acquire)) {
        WaitForWriterFromSignal(*writer, writer->queued.load(), MonotonicNanosec() + SignalWaitMost);
    }
    errno = saved;
}

uint64_t DroppedDebugOutputCount() noexcept { return s_counts.dropped.load(); }

void SetDebugOutputFileWrite(DebugOutputFileWrite write) noexcept { s_fileWrite = write; }

} // namespace hvn::sys::win
