#pragma once
// Message boxes. They are shown by the platform layer on the process thread; the caller waits
// until the box is closed. Where no box can be shown (no display, or SDL_VIDEODRIVER=offscreen
// or dummy) the caption and text go to stderr and the answer is MessageBoxSelection::None.
#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

enum class MessageBoxStyle : int32 {
    Default = 0, // no icon
    Info = 1,
    Warning = 2,
    Error = 3,
    Question = 4,
};

enum class MessageBoxButtons : int32 {
    OK = 0,
    OKCancel = 1,
    YesNo = 2,
};

enum class MessageBoxSelection : int32 {
    OK = 0,
    Cancel = 1,
    Yes = 2,
    No = 3,
    None = 4, // not shown, or closed in another way
};

namespace System {
// Any thread. In full screen nothing is shown and the answer is None.
MessageBoxSelection ShowMessageBox(const String& title, const String& text,
                                   MessageBoxStyle style = MessageBoxStyle::Default,
                                   MessageBoxButtons buttons = MessageBoxButtons::OK);
} // namespace System

// "Application Error" box with the information icon: engine set-up failures, and resource
// handles made before the engine exists.
void ShowApplicationErrorBox(StringView message);

// "Application Error" box with the error icon: errors that end the application thread.
void ShowTerminationErrorBox(StringView message);

} // namespace hvn
