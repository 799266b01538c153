#include "framework/core/engine/fatal_signal.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/entry_point.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "sys/win/debug_output.hpp"

namespace hvn::detail {

namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// How long the handler waits for the serving thread to write the log.
constexpr int ServeWaitMillisec = 2000;
constexpr int ServePollMillisec = 5;
// Enough for the handler, the logging it may fall into and a few frames of C++ unwinding tables.
constexpr size_t AlternateStackBytes = 64 * 1024;

// A signal handler can reach nothing else: these words are the whole hand-over between the
// handler and the serving thread.
std::atomic<uint32> s_pendingCode{0};
std::atomic<int32> s_served{0}; // 1 once the line is logged, 2 once the log file is written
std::atomic<pid_t> s_servingThread{0};
static_assert(std::atomic<uint32>::is_always_lock_free && std::atomic<int32>::is_always_lock_free &&
              std::atomic<pid_t>::is_always_lock_free);

pid_t CurrentThreadId() noexcept { return static_cast<pid_t>(syscall(SYS_gettid)); }

void SleepMillisec(int millisec) noexcept {
    timespec pause{0, static_cast<long>(millisec) * 1'000'000};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

// The termination line, built and written without allocating.
void WriteTerminationLine(uint32 code) noexcept {
    char line[160];
    size_t length = 0;
    const auto append = [&](const char* text) {
        while (*text != '\0' && length < sizeof line - 2) line[length++] = *text++;
    };
    append("[error] \xF0\x9F\x9B\x91 Application terminated due to an exception `");
    for (const char32_t c : ExceptionCodeName(code)) {
        if (length < sizeof line - 3) line[length++] = static_cast<char>(c); // the names are ASCII
    }
    append("`");
    line[length++] = '\n';
    sys::win::WriteDebugOutputFromSignal(std::string_view(line, length));
}

void OnFatalSignal(int signal, siginfo_t* info, void* /*context*/) {
    uint32 expected = 0;
    const bool first = s_pendingCode.compare_exchange_strong(expected, FatalSignalCode(signal, info ? info->si_code : 0));
    const pid_t serving = s_servingThread.load();
    if (first && serving != 0 && serving != CurrentThreadId()) {
        for (int waited = 0; waited < ServeWaitMillisec && s_served.load() < 2; waited += ServePollMillisec) {
            SleepMillisec(ServePollMillisec);
        }
    }
    if (s_served.load() == 0) WriteTerminationLine(s_pendingCode.load());
    // The log's lines on a file are written by a thread of their own: what it still has goes out
    // before the process does, while it keeps up.
    sys::win::FlushDebugOutputFromSignal();
    // SA_RESETHAND has restored the default action: a fault repeats on return, a sent signal is
    // sent again, and either ends the process.
    raise(signal);
}

} // namespace

uint32 FatalSignalCode(int signal, int code) noexcept {
    switch (signal) {
    case SIGSEGV: return 0xC0000005; // EXCEPTION_ACCESS_VIOLATION
    case SIGBUS: return code == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL: return (code == ILL_PRVOPC || code == ILL_PRVREG) ? 0xC0000096 : 0xC000001D;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTINV: return 0xC0000090;
        default: return CppExceptionCode;
        }
    default: return CppExceptionCode;
    }
}

FatalSignalGuard::FatalSignalGuard() {
    s_pendingCode = 0;
    s_served = 0;
    s_servingThread = CurrentThreadId();
    struct sigaction action {};
    action.sa_sigaction = &OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(FatalSignals); ++i) {
        sigaction(FatalSignals[i], &action, &m_previous[i]);
    }
}

FatalSignalGuard::~FatalSignalGuard() {
    for (size_t i = 0; i < std::size(FatalSignals); ++i) {
        sigaction(FatalSignals[i], &m_previous[i], nullptr);
    }
    s_servingThread = 0;
}

void FatalSignalGuard::serveHere() noexcept { s_servingThread = CurrentThreadId(); }

void FatalSignalGuard::serve() {
    const uint32 code = s_pendingCode.load();
    if (code == 0 || s_served.load() != 0) return;
    Logger.write(LogKind::Error,
                 FormatPlaceholders(U"🛑 Application terminated due to an exception `{}`", ExceptionCodeName(code)));
    s_served = 1;
    Logger.writeFileNow();
    s_served = 2;
}

AlternateSignalStack::AlternateSignalStack() : m_memory(std::malloc(AlternateStackBytes)) {
    if (m_memory == nullptr) return;
    stack_t stack{};
    stack.ss_sp = m_memory;
    stack.ss_size = AlternateStackBytes;
    m_installed = sigaltstack(&stack, nullptr) == 0;
}

AlternateSignalStack::~AlternateSignalStack() {
    if (m_installed) {
        stack_t stack{};
        stack.ss_flags = SS_DISABLE;
        sigaltstack(&stack, nullptr);
    }
    std::free(m_memory);
}

} // namespace hvn::detail
