#pragma once
// The display monitors.
#include "framework/core/base/array.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/rect.hpp"

namespace hvn {

struct Monitor {
    // The monitor's description text.
    String name;
    // The monitor device's identifier.
    String id;
    // The adapter's device name.
    String displayDeviceName;
    // In virtual-screen coordinates.
    Rect displayRect;
    // Without the task bars and panels.
    Rect workArea;
    bool isPrimary = false;
};

namespace System {

// The monitors in adapter order; empty when no display is known.
Array<Monitor> EnumerateMonitors();
// Index in EnumerateMonitors of the monitor that holds the main window; 0 when none matches.
size_t GetCurrentMonitorIndex();

} // namespace System

} // namespace hvn
