#include "sys/shell/open.hpp"

#include <signal.h>
#include <spawn.h>
#include <cerrno>
#include <sys/wait.h>

#include <mutex>
#include <string>

#include "sys/win/detached_thread.hpp"

extern char** environ;

namespace hvn::sys::shell {

namespace {
std::mutex s_programMutex;
std::string s_program = "xdg-open";
} // namespace

void SetOpenProgram(std::string_view program) {
    std::lock_guard lock(s_programMutex);
    s_program = program.empty() ? "xdg-open" : std::string(program);
}

bool Open(std::string_view targetUtf8) {
    if (targetUtf8.empty()) return false;
    std::string program;
    {
        std::lock_guard lock(s_programMutex);
        program = s_program;
    }
    std::string target(targetUtf8);
    if (target.front() == '-') target.insert(0, "./");

    char* argv[] = {program.data(), target.data(), nullptr};
    pid_t pid = 0;
    // The opener gets the default SIGPIPE and SIGXFSZ even while this process ignores them.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return false;
    // xdg-open may stay until the browser exits: wait for it off the caller's thread.
    // Without a thread to spare the opener is left to be reaped at the process's end.
    (void)win::StartDetachedThread("OpenerWait", win::DetachedStackBytes, [pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    });
    return true;
}

} // namespace hvn::sys::shell
