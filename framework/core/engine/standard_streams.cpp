#include "framework/core/engine/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace hvn::detail {

namespace {

bool IsClosed(int fd) noexcept { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// The read end of a pipe whose write end is closed: a read ends at once, and a write fails
// (EBADF: the end is not open for writing) without SIGPIPE.
int EmptyPipe() noexcept {
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    ::close(ends[1]);
    return ends[0];
}

// Opens are given the lowest free number, so the fds below `fd` being open, what is opened lands
// on it; moved there all the same should it not.
void OpenOn(int fd, const char* nullDevice) noexcept {
    int opened = ::open(nullDevice, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) opened = EmptyPipe();
    if (opened < 0 || opened == fd) return;
    ::dup2(opened, fd);
    ::close(opened);
}

void OpenAtStart(int, char**, char**) { OpenClosedStandardStreams(); }

} // namespace

void OpenClosedStandardStreamsOn(const char* nullDevice) noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (IsClosed(fd)) OpenOn(fd, nullDevice);
    }
}

void OpenClosedStandardStreams() noexcept { OpenClosedStandardStreamsOn("/dev/null"); }

// The dynamic loader runs the program's .preinit_array before the initialisers of every library
// and of the program itself, some of which open files (a library reading /proc at its load).
[[gnu::used, gnu::section(".preinit_array")]] void (*g_openClosedStandardStreamsAtStart)(int, char**, char**) =
    &OpenAtStart;

} // namespace hvn::detail
