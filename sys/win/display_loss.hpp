#pragma once
// The display's loss as Xlib reports it: a window of ours destroyed by another program (its
// requests then fail with BadWindow or BadDrawable: xdotool windowclose), or the connection to
// the X server broken (a log-out, the server's end, xkill). Xlib's own handlers end the process
// at either, at once and unsaved. Ours note the loss as a request to end (a WM_ENDSESSION at the
// process thread's next pump, and the time the end watch counts from) and let Xlib's call return:
// on a broken connection through the exit handler of libX11 1.7 and later, after which Xlib's
// calls on it return at once. From then on nothing here calls into the window system again (no
// event pump, no window change, SDL video left as it is), and sys/d3d11 no longer touches GL.
#include <string>

struct _XDisplay;

namespace hvn::sys::win {

// Whether the display, or a window of ours on it, has been lost (any thread, without a lock).
bool DisplayLost() noexcept;
// What was lost, one line for the log; empty before.
std::string DisplayLossText();

} // namespace hvn::sys::win

namespace hvn::sys::win::detail {

// Puts our X error and I/O error handlers in place, keeping the error handler found as the one
// for connections that are not ours (SDL's safety net, GDK's error traps). Process thread, when
// SDL video starts on X11.
void InstallXErrorHandlers();
// The same when ours were put in place before (after GTK's start, which puts GDK's).
void ReclaimXErrorHandlers();
// A connection of ours: its X errors are judged here, and its I/O error returns into Xlib.
void WatchDisplay(_XDisplay* display);
void ForgetDisplay(_XDisplay* display);
// A window of ours: a BadWindow or BadDrawable error naming it means another program destroyed it.
void WatchWindow(unsigned long xid);
void ForgetWindow(unsigned long xid);
// A connection of ours whose X errors are expected (the clipboard and drag-and-drop link: a
// requestor or a drop target may vanish at any time): they are noted for TakeExpectedError, never
// judged or said. The one handler serves it: swapping the process's handler around our calls
// raced with SDL and Mesa, which swap it for a moment on whichever thread calls GL, and could
// leave one of theirs in place for good (the loss of our window then went unseen).
void ExpectErrorsOf(_XDisplay* display);
// Whether an error of that connection came since the last call (clears it).
bool TakeExpectedError() noexcept;

// Notes the loss (the first one's text is kept) and asks the process thread to end. Any thread.
void NoteDisplayLoss(std::string text);

} // namespace hvn::sys::win::detail
