#pragma once
// Fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) are reported before they end the
// process: the handler, which does only async-signal-safe work, asks the serving thread (the
// process thread, which pumps messages every millisecond) to log the termination line and write
// the HTML log, waits for it for at most two seconds, writes the line to stderr itself when that
// did not happen, and then lets the signal's default action end the process, so its status is
// the signal's.
#include <csignal>

#include "framework/core/base/types.hpp"

namespace hvn::detail {

class FatalSignalGuard {
public:
    // Installs the handlers; the constructing thread serves. One guard at a time.
    FatalSignalGuard();
    // Restores the handlers found.
    ~FatalSignalGuard();
    FatalSignalGuard(const FatalSignalGuard&) = delete;
    FatalSignalGuard& operator=(const FatalSignalGuard&) = delete;

    // The serving thread, often: when a fatal signal is waiting, logs its termination line as an
    // error and writes the HTML log.
    void serve();
    // The calling thread serves from now on.
    void serveHere() noexcept;

private:
    struct sigaction m_previous[5];
};

// An alternate signal stack for the calling thread while it lives, so that a thread that runs
// out of stack can still be reported.
class AlternateSignalStack {
public:
    AlternateSignalStack();
    ~AlternateSignalStack();
    AlternateSignalStack(const AlternateSignalStack&) = delete;
    AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;

private:
    void* m_memory = nullptr;
    bool m_installed = false;
};

// The structured-exception code a fatal signal stands for (si_code tells the kinds of SIGFPE,
// SIGBUS and SIGILL apart); CppExceptionCode ("Unknown Exception") for the others.
uint32 FatalSignalCode(int signal, int code) noexcept;

} // namespace hvn::detail
