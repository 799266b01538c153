/*
 * Converts the platform layer's monitor records into Monitor values and finds the one that holds
 * the main window.
 */
#include "framework/core/api/monitor.hpp"

#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/win/display.hpp"

namespace hvn {

namespace {

// RECT stores edges while Rect stores a corner and a size: left 100 and right 900 give x 100 and w
// 800.
Rect ToRect(const sys::win::RECT& rect) {
    return Rect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace

Array<Monitor> System::EnumerateMonitors() {
    Array<Monitor> monitors;
    for (const sys::win::MonitorInfo& info : sys::win::EnumerateMonitors()) {
        monitors.push_back(Monitor{Unicode::FromUTF8(info.name), Unicode::FromUTF8(info.id), Unicode::FromUTF8(info.deviceName),
                                   ToRect(info.monitor), ToRect(info.work), info.primary});
    }
    return monitors;
}

size_t System::GetCurrentMonitorIndex() {
    const int index = sys::win::MonitorIndexOfWindow(HalvernEngine::instance->getWindow()->getHandle());
    // 0 also comes back for an empty list, so check that list before indexing with it.
    return index < 0 ? 0 : static_cast<size_t>(index);
}

} // namespace hvn
