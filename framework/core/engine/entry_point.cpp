#include "framework/core/engine/entry_point.hpp"

#include <fmt/format.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "framework/core/api/logger.hpp"
#include "framework/core/api/message_box.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/base/freed_memory.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/engine/engine_logger.hpp"
#include "framework/core/engine/fatal_signal.hpp"
#include "framework/core/engine/static_setup.hpp"
#include "framework/core/engine/stuck_end.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/core/thread/worker_thread.hpp"
#include "framework/core/time/time.hpp"
#include "sys/win/debug_output.hpp"
#include "sys/win/message_box.hpp"
#include "sys/win/process_thread.hpp"

namespace hvn::detail {

namespace {

constexpr std::string_view Separator = "<hr width=\"99%\">";
constexpr int MessagesPerPass = 100;

struct ExceptionName {
    uint32 code;
    const char32_t* name;
};

constexpr ExceptionName ExceptionNames[] = {
    {0x80000002, U"EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003, U"EXCEPTION_BREAKPOINT"},
    {0x80000004, U"EXCEPTION_SINGLE_STEP"},
    {0xC0000005, U"EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000006, U"EXCEPTION_IN_PAGE_ERROR"},
    {0xC000001D, U"EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025, U"EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, U"EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008C, U"EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, U"EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008E, U"EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, U"EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090, U"EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, U"EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092, U"EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, U"EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094, U"EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, U"EXCEPTION_INT_OVERFLOW"},
    {0xC0000096, U"EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FD, U"EXCEPTION_STACK_OVERFLOW"},
};

void LeaveFullscreen() {
    HalvernEngine::instance->getWindow()->setFullscreen(false, none, WindowResizeOption::ResizeSceneSize);
}

// The error is logged as well as shown, so that the HTML log is written and says what ended the
// program.
void ShowTermination(StringView format, StringView message) {
    LeaveFullscreen();
    const String text = FormatPlaceholders(format, message);
    Logger.write(LogKind::Error, U"🛑 " + text);
    ShowTerminationErrorBox(text);
}

// What a standard exception says, beside the filter's "Unknown Exception".
void LogExceptionWhat(std::exception_ptr exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        Logger.write(LogKind::Error, U"❌ " + Unicode::Widen(error.what()));
    } catch (...) {
        // Nothing to add: the filter names it "Unknown Exception".
    }
}

// The application thread "MainThread", with the completion flag the process thread's pump polls.
class ApplicationThread {
public:
    // Throws ThreadStartError when the system gives no thread.
    explicit ApplicationThread(ApplicationMain applicationMain)
        : m_thread("the application thread", "MainThread", WorkerThread::ProgramStackBytes,
                   [this, applicationMain] { run(applicationMain); }) {}
    ~ApplicationThread() { m_thread.join(); }
    ApplicationThread(const ApplicationThread&) = delete;
    ApplicationThread& operator=(const ApplicationThread&) = delete;

    bool finished() const noexcept { return m_finished.load(std::memory_order_acquire); }
    // Waits for the thread; what Main's thread returned, or the exception that ended it.
    bool join() {
        m_thread.join();
        if (m_error) std::rethrow_exception(m_error);
        return m_succeeded;
    }
    // For an exit that does not wait for the thread.
    void abandon() { m_thread.detach(); }

private:
    void run(ApplicationMain applicationMain) noexcept {
        try {
            const AlternateSignalStack signalStack;
            m_succeeded = MainThreadProc(applicationMain);
            if (IHalvernGraphics* graphics = HalvernEngine::instance->getGraphics()) graphics->releaseContext();
        } catch (...) {
            m_error = std::current_exception();
        }
        sys::win::EndThreadState();
        m_finished.store(true, std::memory_order_release);
    }

    bool m_succeeded = false;
    std::exception_ptr m_error;
    std::atomic<bool> m_finished{false};
    WorkerThread m_thread; // last: it starts once the rest is set
};

// Serves the fatal-signal guard while the process thread, which serves it later, sets the engine
// up: a fault there (in the graphics driver's set-up, say) then still gets its line and the log
// page. Without a thread to spare the handler writes the line alone.
class SetUpServer {
public:
    explicit SetUpServer(FatalSignalGuard& guard) : m_guard(guard) {
        try {
            m_thread = WorkerThread("the set-up's signal server", "SetUpServer", WorkerThread::HelperStackBytes, [this] { run(); });
        } catch (const ThreadStartError&) {
        }
    }
    ~SetUpServer() { stop(); }
    SetUpServer(const SetUpServer&) = delete;
    SetUpServer& operator=(const SetUpServer&) = delete;

    // The calling thread serves again.
    void stop() {
        if (m_thread.joinable()) {
            m_stop.store(true, std::memory_order_release);
            m_thread.join();
        }
        m_guard.serveHere();
    }

private:
    void run() {
        m_guard.serveHere();
        while (!m_stop.load(std::memory_order_acquire)) {
            m_guard.serve();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    FatalSignalGuard& m_guard;
    std::atomic<bool> m_stop{false};
    WorkerThread m_thread;
};

} // namespace

void ReportFailureBeforeEngine(StringView message, bool window) {
    // What failed may be a thread or memory: the box must need neither.
    sys::win::ShowBoxesWithoutThreads();
    {
        CLogger log; // its page is written as it goes, an error having been logged
        log.write(LogKind::Error, String(message));
    }
    if (window) ShowApplicationErrorBox(message);
}

void TraceToDebugger(StringView text) {
    const uint64 ms = Time::GetMillisec() - ProcessStartMillisec;
    std::string line = std::to_string(ms);
    line.append(": [trace] ").append(String(text).toUTF8()).push_back('\n');
    std::lock_guard lock(TraceLock());
    sys::win::WriteDebugOutput(line);
}

StringView ExceptionCodeName(uint32 code) {
    for (const ExceptionName& entry : ExceptionNames) {
        if (entry.code == code) return entry.name;
    }
    return U"Unknown Exception";
}

int32 ExceptionFilter(uint32 code) {
    const StringView name = ExceptionCodeName(code);
    Logger.write(LogKind::Error, FormatPlaceholders(U"🛑 Application terminated due to an exception `{}`", name));
    ShowTerminationErrorBox(FormatPlaceholders(U"Application terminated due to an exception `{}`", name));
    return 1;
}

bool RunApplicationMain(ApplicationMain applicationMain) {
    try {
        applicationMain();
        return true;
    } catch (const Error& error) {
        ShowTermination(U"Error:\n{}", error.message());
    } catch (const fmt::format_error& error) {
        ShowTermination(U"Error occured in _fmt :\n{}", Unicode::Widen(error.what()));
    } catch (const std::runtime_error& error) {
        ShowTermination(U"std::runtime_error:\n{}", Unicode::Widen(error.what()));
    }
    return false;
}

bool MainThreadProc(ApplicationMain applicationMain) {
    IHalvernScript& script = *HalvernEngine::instance->getScript();
    if (!script.init()) return true;
    // Hardware faults (SIGSEGV, ...) are not caught here: the fatal-signal guard reports them and
    // lets the process end at the signal.
    bool succeeded = false;
    try {
        succeeded = RunApplicationMain(applicationMain);
    } catch (...) {
        LogExceptionWhat(std::current_exception());
        ExceptionFilter(CppExceptionCode);
    }
    script.shutdown();
    return succeeded;
}

namespace {

// The engine's life on the process thread: set-up, Main on its own thread while this one pumps
// messages, teardown.
int RunEngineLife(const HalvernEngine::Factories& factories, ApplicationMain applicationMain,
                  sys::win::ProcessThread& processThread, EndWatch& endWatch) {
    TraceToDebugger(U"WinMain");
    TraceToDebugger(U"Halvern for Windows");
    // From before the engine's set-up to after its teardown: a fault in either is reported.
    FatalSignalGuard fatalSignals;
    std::optional<SetUpServer> setUpServer(std::in_place, fatalSignals);
    HalvernEngine engine(factories);

    // Subsystems report a failed start as EngineError; any other error of the framework's (a path
    // that cannot be looked at, say) ends the start the same way rather than the process.
    // An allocation that fails (an address space or a memory limit too small for a font's copy)
    // ends it the same way: an error the user is told, not an end at SIGABRT.
    const auto failedStart = [](StringView format, StringView what) {
        const String message = FormatPlaceholders(format, what);
        Logger.write(LogKind::Error, message);
        ShowApplicationErrorBox(message);
        return -1;
    };
    try {
        engine.getSystem()->init();
    } catch (const EngineError& error) {
        return failedStart(U"EngineError: {}", error.message());
    } catch (const Error& error) {
        return failedStart(U"Error: {}", error.message());
    } catch (const std::bad_alloc&) {
        sys::win::ShowBoxesWithoutThreads();
        return failedStart(U"Error: {}", U"the memory the engine's set-up asked for could not be had (std::bad_alloc)");
    } catch (const std::exception& error) {
        return failedStart(U"Error: {}", Unicode::Widen(error.what()));
    }

    Logger.write(LogKind::Trace, U"MainThread");
    Logger.writeRawHTML(Separator);

    setUpServer.reset(); // this thread serves from here on
    bool succeeded = false;
    {
        // A thread the system will not give (a pids cgroup's limit, RLIMIT_NPROC) ends the start
        // as a subsystem's failure would, before anything of the game's is made.
        std::optional<ApplicationThread> started;
        try {
            started.emplace(applicationMain);
        } catch (const ThreadStartError& error) {
            return failedStart(U"Error: {}", error.message());
        }
        ApplicationThread& application = *started;
        endWatch.running([&application] { application.abandon(); });
        while (!application.finished()) {
            processThread.pumpMessages(MessagesPerPass);
            fatalSignals.serve();
            processThread.waitForPosted(std::chrono::milliseconds(1));
        }
        endWatch.ending();
        // An exception from the script host's init or shutdown ends the application thread;
        // report it rather than dropping it.
        try {
            succeeded = application.join();
        } catch (...) {
            LogExceptionWhat(std::current_exception());
            ExceptionFilter(CppExceptionCode);
        }
    }

    // The subsystems are destroyed on this thread: their GPU objects need the context here.
    if (IHalvernGraphics* graphics = engine.getGraphics()) graphics->acquireContext();
    Logger.writeRawHTML(Separator);
    return succeeded ? 0 : 1;
}

} // namespace

int RunEngine(const HalvernEngine::Factories& factories, ApplicationMain applicationMain,
              const EndWatchLimits& endLimits) {
    hvn::KeepFreedMemory();
    // First, and gone last: from an end signal on, the process ends within the watch's bounds
    // whatever the rest below is doing.
    std::optional<EndWatch> watch;
    try {
        watch.emplace(&sys::win::FirstEndSignalTime, endLimits);
    } catch (const ThreadStartError& error) {
        ReportFailureBeforeEngine(U"Error: " + error.message(), sys::win::CanShowMessageBoxes());
        sys::win::FlushDebugOutput();
        return -1;
    }
    EndWatch& endWatch = *watch;
    int status = 0;
    {
        // SDL outlives every subsystem.
        sys::win::ProcessThread processThread;
        status = RunEngineLife(factories, applicationMain, processThread, endWatch);
    }
    const bool endAsked = endWatch.stop();
    // The engine's last lines (the watch's among them) are out before the caller ends the process,
    // which may be by _exit.
    sys::win::FlushDebugOutput();
    return endAsked && status == 0 ? 1 : status;
}

} // namespace hvn::detail
