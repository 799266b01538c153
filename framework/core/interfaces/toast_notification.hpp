#pragma once
// Toast notifications: engine holder slot 12.
#include "framework/core/base/array.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

struct ToastContent {
    String title;
    String message;
    // Shown when the file exists; empty for none.
    FilePath imagePath;
    // Button labels, in order; a click reports the button's index.
    Array<String> actions;
};

enum class ToastState : int32 {
    None = 0,
    Shown = 1,
    Activated = 2,
    UserCanceled = 3,
    ApplicationHidden = 4,
    TimedOut = 5,
    Failed = 6,
};

class IHalvernToastNotification {
public:
    virtual ~IHalvernToastNotification() = default;
    // Called by CSystem::init; never fails.
    virtual void init() = 0;
    virtual bool isAvailable() const = 0;
    // The notification's ID, -1 when it could not be shown.
    virtual int64 show(const ToastContent& content) = 0;
    virtual ToastState getState(int64 id) const = 0;
    virtual Optional<size_t> getAction(int64 id) const = 0;
    // Hides a notification that is still shown.
    virtual void hide(int64 id) = 0;
    // Removes every notification of the program; their states stay readable.
    virtual void clear() = 0;
    // From the notification handlers, on the notification service's thread.
    virtual void onStateUpdate(uint64 handlerId, ToastState state, Optional<size_t> action) = 0;
};

} // namespace hvn
