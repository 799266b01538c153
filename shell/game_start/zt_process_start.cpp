#include "shell/game_start/zt_process_start.hpp"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "framework/core/base/error.hpp"
#include "framework/core/engine/entry_point.hpp"
#include "framework/core/engine/standard_streams.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/core/thread/worker_thread.hpp"
#include "shell/zt_address_space.hpp"
#include "sys/machine/address_space.hpp"
#include "sys/win/debug_output.hpp"
#include "sys/win/process_thread.hpp"

void ZT_ProcessText(std::string_view line) noexcept {
    try {
        std::string text(line);
        text.push_back('\n');
        hvn::sys::win::WriteDebugOutput(text);
    } catch (const std::bad_alloc&) {
        // No memory for the line: nothing to say it with.
    }
}

void ZT_ProcessLine(const char* name, std::string_view text) noexcept {
    try {
        std::string line(name);
        line.append(": ").append(text);
        ZT_ProcessText(line);
    } catch (const std::bad_alloc&) {
        // As above.
    }
}

std::string ZT_ShownText(std::string_view text, std::size_t most, std::size_t whole) {
    if (text.size() <= most && whole == 0) return std::string(text);
    // Whole characters: back from the cut to the first byte of the one it would split.
    std::size_t cut = std::min(most, text.size());
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(whole != 0 ? whole : text.size()) + " bytes)";
}

std::string ZT_OutputErrorText(int error) {
    return std::string("write error on standard output: ") + std::strerror(error);
}

bool ZT_PrintOut(const char* name, std::string_view text) noexcept {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
    const int error = errno != 0 ? errno : EIO;
    try {
        ZT_ProcessLine(name, ZT_OutputErrorText(error));
    } catch (const std::bad_alloc&) {
        // No memory for the line: the status says it.
    }
    return false;
}

void ZT_TellStartFailure(const ZT_PROCESS& process, const std::string& line) noexcept {
    if (process.starter != ZT_STARTER::PlayerInAWindow) {
        ZT_ProcessText(line);
        return;
    }
    try {
        hvn::detail::ReportFailureBeforeEngine(hvn::Unicode::FromUTF8(line), true);
    } catch (...) {
        ZT_ProcessText(line); // no memory for the page or the box
    }
}

bool ZT_EndSignalled() noexcept { return hvn::sys::win::FirstEndSignalTime().has_value(); }

namespace {

int RunCaught(const ZT_PROCESS& process) {
    if (process.arguments) {
        if (const std::optional<int> status = process.arguments()) return *status;
    }
    // Before the graphics driver is loaded: too small an address space would end the start at a
    // signal in it.
    if (const std::string refusal = ZT_AddressSpaceRefusal(process.starter); !refusal.empty()) {
        ZT_TellStartFailure(process, refusal);
        return 1;
    }
    // From here on an end signal is the program's to answer (the game ends and saves).
    std::optional<hvn::sys::win::EndSignalCatch> endSignals;
    if (process.catchEndSignals) endSignals.emplace();
    return process.run();
}

std::string MessageText(const hvn::Error& error) noexcept {
    try {
        return hvn::Unicode::ToUTF8(error.message());
    } catch (const std::bad_alloc&) {
        return {}; // the line without the message
    }
}

// RunCaught's status; an error no step caught is said, status 1.
int RunGuarded(const ZT_PROCESS& process) noexcept {
    try {
        return RunCaught(process);
    } catch (const hvn::Error& error) {
        const std::string text = MessageText(error);
        ZT_ProcessLine(process.name, text.empty() ? "an error ended the program" : text);
    } catch (const std::exception& error) {
        // Memory that cannot be had, a library's error.
        ZT_ProcessLine(process.name, error.what());
    } catch (...) {
        ZT_ProcessLine(process.name, "an error of an unknown kind ended the program");
    }
    return 1;
}

// Joins the program's thread with every signal that can be held off held off here, so that each
// sent to the process runs its handler on one of the program's threads, on their stacks.
void WaitFor(hvn::WorkerThread& program) noexcept {
    sigset_t held;
    sigset_t before;
    sigfillset(&held);
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP}) sigdelset(&held, fault);
    pthread_sigmask(SIG_BLOCK, &held, &before);
    program.join();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace

int ZT_RunProcess(const ZT_PROCESS& process) noexcept {
    // Done already, before any initialiser; called so that the file is linked.
    hvn::detail::OpenClosedStandardStreams();
    // A log piped into a program that has ended (Ctrl+C ends both ends of a pipe) fails to write
    // instead of ending the program. The pipe stays ignored to the process's end: what is written
    // after main (the sanitizers' last reports) must not end it at its last step.
    std::signal(SIGPIPE, SIG_IGN);
    // A write past the file-size limit (ulimit -f) fails with EFBIG, as on a full disk, which the
    // caches and the saves handle (the temporary removed, the reason said).
    std::signal(SIGXFSZ, SIG_IGN);
    // The libraries' threads get the stack they were written for, whatever ulimit -s says.
    (void)hvn::WorkerThread::RaiseDefaultStack(hvn::WorkerThread::ProgramStackBytes);
    // Under RLIMIT_AS each thread's own allocator arena would be a reservation of 64 MiB of it,
    // taken by its first allocation wherever that is (inside a decoder that does not test its
    // allocations, say): the threads share the process's arena instead, the
    // program's own from its first allocation.
    if (hvn::sys::machine::AddressSpaceLimit()) mallopt(M_ARENA_MAX, 1);
    int status = 1;
    // The program runs on a stack of its own size: the process's first thread has what
    // RLIMIT_STACK gives (ulimit -s 16 is 16 KiB), and only waits for it.
    try {
        hvn::WorkerThread program("the program's thread", process.name, hvn::WorkerThread::ProgramStackBytes,
                                  [&] { status = RunGuarded(process); });
        WaitFor(program);
    } catch (const hvn::ThreadStartError& error) {
        ZT_TellStartFailure(process, std::string(process.name) + ": " + MessageText(error));
    }
    // The lines queued for a file are out before the caller ends the process.
    hvn::sys::win::FlushDebugOutput();
    return status;
}
