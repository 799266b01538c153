#pragma once
// Public system functions: the frame loop, user actions, browser, sleep.
#include <functional>

#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/time/duration.hpp"

namespace hvn {

// User actions that can end the frame loop (bit flags).
namespace UserAction {
inline constexpr uint32 None = 0;
inline constexpr uint32 CloseButtonClicked = 1;
inline constexpr uint32 EscapeKeyDown = 2;
inline constexpr uint32 WindowDeactivated = 4;
inline constexpr uint32 AnyKeyDown = 8;
inline constexpr uint32 MouseButtonDown = 16;
inline constexpr uint32 AnyKeyOrMouseDown = 24;
inline constexpr uint32 Default = 3;
} // namespace UserAction

namespace System {

// Reported by Exit; always ends the loop, whatever the triggers say.
inline constexpr uint32 ExitRequested = 0x10000000;
// Reported when the process is asked to end (SIGTERM, SIGINT, SIGHUP: a log-out, a service stop,
// Ctrl+C in a terminal). Like ExitRequested it always ends the loop, and it stays: every later
// Update returns false too.
inline constexpr uint32 SessionEnd = 0x20000000;

// One frame step. False when the application should leave its loop; after that it keeps
// returning false, doing nothing, until RearmUpdate.
bool Update();
// Any thread: the next Update returns false.
void Exit();
// Which user actions end the loop (default UserAction::Default).
void SetTerminationTriggers(uint32 userActionFlags);
uint32 GetTerminationTriggers();
// The user actions seen by the last Update.
uint32 GetUserActions();
// Lets the next Update run again after it returned false.
void RearmUpdate();
// True once an Update has seen SessionEnd: the application should end now, as if the user had
// confirmed it, without asking.
bool SessionEnding();
// True once the process has been asked to end (an end signal), even before an Update has seen
// it: long work between frames (loading) looks at it to stop early. Without an engine or its
// system subsystem (a headless program that catches the end signals itself, the runner): whether
// one came while they were caught (sys::win::EndSignalCatch). Application thread.
bool EndRequested();

// How long after an end signal Main may go on before the stuck-end handler is called: short of
// the usual 2 s a supervisor gives before it kills the process, so the handler's save gets done.
inline constexpr int32 StuckEndMillisec = 1000;
// How much longer an end under way may take when the handler has left it to the application (its
// save is written), or when Main has returned and the engine is being torn down: then the process
// ends, with status 1, whatever it is doing.
inline constexpr int32 StuckEndGraceMillisec = 1000;
// The application's last resort when it is asked to end and its thread does not get there (a
// step that does not return, a load that does not end): when Main still runs StuckEndMillisec
// after an end signal, the engine's watch calls handler, once, on a thread of its own. True: the
// process ends now, with status 1, the HTML log written, and without destructors (the
// application thread is still running). False: the application's own end is under way (nothing
// more to write); it gets StuckEndGraceMillisec more, and the process then ends all the same,
// with status 1. A handler that has not returned StuckEndGraceMillisec after its call (it waits for
// a lock a held thread owns, say) ends the process then as well, with status 1. No handler (the
// default: nothing to save yet) ends the process as true does. Any thread; an empty handler
// removes it, waiting for a call under way.
void SetStuckEndHandler(std::function<bool()> handler);

// Opens an http:// or https:// address, or a local .html/.htm file, in the user's browser.
// False when the address is refused or the browser cannot be started.
bool LaunchBrowser(const String& url);

// Sleeps for the milliseconds; a negative value returns at once, 0 yields.
void Sleep(int32 milliseconds);
// Sleeps for the duration's whole milliseconds, truncated toward zero (-0.0005 s sleeps 0 ms).
// Durations beyond the int32 range of milliseconds are clamped to it.
void Sleep(const Duration& duration);

} // namespace System

namespace detail {
// The milliseconds System::Sleep(Duration) passes on: seconds x 1000 truncated toward zero,
// clamped to the int32 range; NaN gives 0.
int32 SleepMilliseconds(const Duration& duration) noexcept;
} // namespace detail

} // namespace hvn
