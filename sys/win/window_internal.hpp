#pragma once
// Shared inside sys/win: the window registry and the way messages reach the window procedure.
// Process thread only.
#include <cstdint>

#include "sys/win/messages.hpp"

union SDL_Event;
struct SDL_TextInputEvent;
struct SDL_KeyboardEvent;

namespace hvn::sys::win::detail {

// Whether SDL video is running and its display has not been lost (DisplayLost): SDL's video
// functions may be called.
bool VideoRunning();
// Starts SDL video once (see CreateWindow); false when no driver starts.
bool StartVideo();
// Stops SDL video when no window is left.
void StopVideoWhenUnused();
// Hands the message to the window procedure (nothing when none is set).
void SendToProcedure(const Message& message);
// The window gained or lost the input focus (GetForegroundWindow).
void NoteFocus(HWND window, bool gained);
// The window with the SDL window id; null when none.
HWND FindWindowById(uint32_t id);
// One of the windows (the first made that still exists); null when none.
HWND AnyWindow();
// Sends WM_MOVE and WM_SIZE for whatever changed since they were last sent.
void SendStateMessages(HWND window);
// Drops the SDL cursors made for SetCursor (before SDL video stops and frees them).
void ForgetCursors();
// Turns one SDL event into window messages.
void TranslateEvent(const SDL_Event& event);
// Typed text as WM_CHAR, one message a code point.
void TranslateTextInput(const SDL_TextInputEvent& event);
// The control character a key types (Backspace, Tab, Enter, Escape) as WM_CHAR, after its key message.
void TranslateKeyCharacter(const SDL_KeyboardEvent& event, uint8_t virtualKey);
// SDL_TEXTEDITING / SDL_TEXTEDITING_EXT as the IME composition messages (frees the long form's text).
void TranslateTextEditing(const SDL_Event& event);
// Forgets a composition left open (its end never came): the first window made starts with none,
// so that its keys type their control characters.
void ForgetComposition();
// The clipboard changed (another program took it, or we wrote it).
void NoteClipboardUpdate();
// Answers what waits on our own X11 connection (selection requests, drags), when it is open.
void ServeX11Link();
// Whether the calling thread is the process thread (or no process thread exists).
bool OnProcessThread();
// The display was lost: the process thread's next pump passes it on as WM_ENDSESSION, and the
// end watch counts from now as from an end signal. Any thread.
void PostDisplayLoss() noexcept;
// SDL_SYSWMEVENT, the window system's own events, for the XDND messages to our windows.
void TranslateXdnd(const SDL_Event& event);
// SDL_SYSWMEVENT, for the keys' plain characters while the input method is detached.
void TranslatePlainKey(const SDL_Event& event);
// The window system's own events come while at least one user wants them (counted).
void UseWindowSystemEvents(bool use);
// Applies the input method's state after SDL video (re)started, and a new area for its windows.
void ApplyInputMethodState();
void ApplyInputMethodArea();

} // namespace hvn::sys::win::detail
