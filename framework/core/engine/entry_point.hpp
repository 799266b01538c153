#pragma once
// The framework's process entry: builds the engine holder, has the system subsystem initialise
// every subsystem, runs the application's Main on the application thread "MainThread" while the
// process thread pumps messages, then tears everything down.
#include "framework/core/base/types.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/stuck_end.hpp"
#include "framework/core/text/string_view.hpp"

namespace hvn::detail {

using ApplicationMain = void (*)();

// The whole engine life on the calling (process) thread. Returns 0 after a normal run, 1 when an
// error ended Main (it is logged and shown in a box) and -1 when a subsystem could not be set up.
// A fatal signal is logged and then ends the process at that signal. From an end signal on, the
// process ends with status 1 within endLimits (EndWatch): when Main does not end, after the
// stuck-end handler (System::SetStuckEndHandler); when the engine does not finish starting or
// its teardown. Tests of signals that are not about the watch widen the limits.
int RunEngine(const HalvernEngine::Factories& factories, ApplicationMain applicationMain,
              const EndWatchLimits& endLimits = {});

// A start that failed before the engine exists (a thread, the address space): the message logged
// as an error, on stderr and on the log page ("<program>_log.html", written before this returns),
// and, in a window, shown in a box that starts no thread (sys::win::ShowBoxesWithoutThreads).
void ReportFailureBeforeEngine(StringView message, bool window);

// "{ms}: [trace] {text}" on the debugger output (stderr), before the logger exists.
void TraceToDebugger(StringView text);

// The body of the application thread: script host init, Main, script host shutdown. When the
// script host cannot start, Main does not run. False when an error ended Main.
bool MainThreadProc(ApplicationMain applicationMain);

// Calls Main and logs and shows the framework, formatting and run-time errors that escape it.
// False when one did.
bool RunApplicationMain(ApplicationMain applicationMain);

// Reports an exception no handler of RunApplicationMain takes: logs and shows
// "Application terminated due to an exception `{name}`". Returns 1 (handled).
int32 ExceptionFilter(uint32 code);

// The name of a structured-exception code; "Unknown Exception" for others.
StringView ExceptionCodeName(uint32 code);

// The code under which C++ exceptions of other types reach ExceptionFilter (it has no name).
inline constexpr uint32 CppExceptionCode = 0xE06D7363;

} // namespace hvn::detail
