#include "framework/core/engine/standard_streams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fresh_process.hpp"

namespace {

// What a standard stream is after the opening: 'r' or 'w' /dev/null opened for reading or
// writing, 'p' a pipe that reads nothing and takes nothing, 'k' the stream the process had
// (for one that was not closed), 'c' closed, '?' anything else.
char WhatIs(int fd, bool wasClosed, const struct stat& before, const struct stat& null) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return 'c';
    const int mode = ::fcntl(fd, F_GETFL) & O_ACCMODE;
    if (!wasClosed) return now.st_dev == before.st_dev && now.st_ino == before.st_ino ? 'k' : '?';
    if (S_ISCHR(now.st_mode) && now.st_rdev == null.st_rdev) return mode == O_RDONLY ? 'r' : mode == O_WRONLY ? 'w' : '?';
    char byte = 0;
    if (S_ISFIFO(now.st_mode) && ::read(fd, &byte, 1) == 0 && ::write(fd, "x", 1) == -1 && errno == EBADF) return 'p';
    return '?';
}

// The fresh process of a case (fresh_process.hpp) closes the fds its purpose names ("0 2
// /dev/null"), has them opened on the device and writes to fd 3 what fds 0 to 2 are then ("rkk":
// stdin on /dev/null, the others kept). Its test then ends with its streams as they are: a write
// to the pipe that takes nothing must not end it.
constexpr int ReportFd = 3;

void ReportAfterOpening(const std::string& purpose) {
    std::istringstream words(purpose);
    std::vector<int> closed;
    std::string word, device;
    while (words >> word) {
        if (word.starts_with("/")) device = word;
        else closed.push_back(std::stoi(word));
    }
    ::signal(SIGPIPE, SIG_IGN);
    struct stat null {};
    ::stat("/dev/null", &null);
    struct stat before[3] {};
    bool wasClosed[3] = {false, false, false};
    for (int fd = 0; fd <= 2; ++fd) ::fstat(fd, &before[fd]);
    for (const int fd : closed) {
        ::close(fd);
        wasClosed[fd] = true;
    }
    hvn::detail::OpenClosedStandardStreamsOn(device.c_str());
    char what[3];
    for (int fd = 0; fd <= 2; ++fd) what[fd] = WhatIs(fd, wasClosed[fd], before[fd], null);
    ASSERT_EQ(::write(ReportFd, what, sizeof what), static_cast<ssize_t>(sizeof what));
}

// What fds 0 to 2 are in a fresh process that closed `closed` and had them opened on the device.
std::string AfterOpening(const std::vector<int>& closed, const char* device) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return "no pipe";
    std::string purpose;
    for (const int fd : closed) purpose += std::to_string(fd) + " ";
    const int status = hvn::test::RerunThisTest(purpose + device, {{report[1], ReportFd}});
    ::close(report[1]);
    char what[3] = {};
    const bool read = ::read(report[0], what, sizeof what) == static_cast<ssize_t>(sizeof what);
    ::close(report[0]);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string(what, 3) : "no report";
}

// Each stream alone, some and all: only the closed ones are opened, stdin for reading and the
// others for writing; with no device there, a pipe that takes nothing stands in.
TEST(StandardStreams, EachClosedOneIsOpenedOnTheNullDeviceAndOnlyThose) {
    struct CASE {
        std::vector<int> closed;
        const char* device;
        const char* after;
    };
    if (const std::string purpose = hvn::test::RerunPurpose(); !purpose.empty()) {
        ReportAfterOpening(purpose);
        return;
    }
    const CASE cases[] = {
        {{}, "/dev/null", "kkk"},
        {{0}, "/dev/null", "rkk"},
        {{1}, "/dev/null", "kwk"},
        {{2}, "/dev/null", "kkw"},
        {{0, 2}, "/dev/null", "rkw"},
        {{0, 1, 2}, "/dev/null", "rww"},
        {{1}, "/nonexistent/null", "kpk"},
        {{0, 1, 2}, "/nonexistent/null", "ppp"},
    };
    for (const CASE& c : cases) {
        std::string closed;
        for (const int fd : c.closed) closed += std::to_string(fd) + " ";
        EXPECT_EQ(AfterOpening(c.closed, c.device), c.after) << "closed: " << closed << "device: " << c.device;
    }
}

} // namespace
