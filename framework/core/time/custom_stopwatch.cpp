/*
 * Accumulates elapsed nanoseconds scaled by a speed factor. Reading is what moves the total on:
 * ns64() adds the scaled time since m_lastTime and advances that mark, so even a const read
 * changes state.
 */
#include "framework/core/time/custom_stopwatch.hpp"

#include "framework/core/time/time.hpp"
#include "framework/core/time/time_format.hpp"

namespace hvn {

namespace {

int64 CustomNow() { return static_cast<int64>(Time::GetNanosec()); }

} // namespace

CustomStopwatch::CustomStopwatch(bool startImmediately) {
    if (startImmediately) start();
}

void CustomStopwatch::start() {
    if (!m_isPaused) return;
    m_isStarted = true;
    m_isPaused = false;
    m_lastTime = CustomNow();
}

void CustomStopwatch::pause() {
    // Must come before the flag is set, since ns64() adds nothing once paused.
    m_accumulated = ns64();
    m_isPaused = true;
}

int64 CustomStopwatch::ns64() const {
    if (!m_isStarted) return 0;
    if (m_isPaused) return m_accumulated;
    const int64 now = CustomNow();
    // At speed 2.0, 500 ns of clock time add 1,000.
    m_accumulated += static_cast<int64>(static_cast<double>(now - m_lastTime) * m_speed);
    m_lastTime = now;
    return m_accumulated;
}

String CustomStopwatch::format(StringView format) const {
    return detail::FormatDuration(Duration(static_cast<double>(ns64()) / 1'000'000'000.0), format);
}

void Formatter(FormatData& data, const CustomStopwatch& stopwatch) { data.text.append(stopwatch.format()); }

} // namespace hvn
