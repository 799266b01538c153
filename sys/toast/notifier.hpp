#pragma once
// The process's notifier, shaped after the toast kit the framework calls: initialise once, show a
// notification with a handler, hide one, clear all. Any thread may call; handlers run on the
// notifier's own thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hvn::sys::toast {

struct Content {
    std::string title;
    std::string message;
    // An image file's full path; empty for none.
    std::string imagePath;
    // Button labels; a click reports the index.
    std::vector<std::string> actions;
};

enum class Outcome {
    Activated,
    UserCanceled,
    ApplicationHidden,
    TimedOut,
};

// Called once an outcome is known: action holds the button's index for an activation by a button.
using Handler = std::function<void(Outcome outcome, std::optional<size_t> action)>;

// Whether a session bus is there to talk to; starts nothing.
bool IsAvailable();

// Starts the notifier thread and registers the application name with the notification service.
// False when there is no session bus or it cannot be reached. Calling it again while initialised
// changes nothing and returns true.
bool Initialize(const std::string& applicationName);
bool IsInitialized();

// The notification's ID (from 1, never reused in the process), or -1 when it could not be shown.
int64_t Show(const Content& content, Handler handler);
// Closes a notification still showing; its handler then reports ApplicationHidden.
void Hide(int64_t id);
// Closes every notification still showing.
void Clear();
// Closes what is showing, unregisters and stops the thread. Initialize may be called again after.
void Shutdown();

} // namespace hvn::sys::toast
