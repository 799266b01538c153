/*
 * Keeps a countdown as a microsecond balance, m_remaining, and the clock reading from which it is
 * being spent, m_startTime. us64 derives the time left from both on demand, so nothing has to tick
 * the timer.
 */
#include "framework/core/time/timer.hpp"

#include <limits>

#include "framework/core/time/time.hpp"
#include "framework/core/time/time_format.hpp"

namespace hvn {

namespace {

int64 TimerNow() { return static_cast<int64>(Time::GetMicrosec()); }

} // namespace

Timer::Timer(const Duration& duration, bool startImmediately)
    : m_duration(detail::ToMicroseconds(duration)), m_startTime(TimerNow()), m_remaining(m_duration), m_isStarted(true) {
    if (startImmediately) start();
}

void Timer::start() {
    if (!m_isPaused) return;
    m_isStarted = true;
    m_isPaused = false;
    m_startTime = TimerNow();
}

void Timer::pause() {
    // Must come before the flag is set: a paused us64 returns the stored balance, which would lose
    // the time spent since the start.
    m_remaining = us64();
    m_isPaused = true;
}

void Timer::resume() {
    if (isPaused()) start();
}

void Timer::restart() {
    m_isStarted = true;
    m_remaining = detail::ToMicroseconds(duration());
    // Needed when already running, since start() then returns without taking a new reading.
    m_startTime = TimerNow();
    start();
}

void Timer::restart(const Duration& duration) {
    set(duration);
    start();
}

void Timer::set(const Duration& duration) {
    m_isStarted = true;
    m_remaining = detail::ToMicroseconds(duration);
    m_startTime = TimerNow();
}

int64 Timer::us64() const {
    if (!m_isStarted) return 0;
    if (m_isPaused) return m_remaining > 0 ? m_remaining : 0;
    int64 left = 0;
    if (__builtin_sub_overflow(m_remaining, TimerNow() - m_startTime, &left)) left = std::numeric_limits<int64>::min();
    return left > 0 ? left : 0;
}

String Timer::format(StringView format) const {
    return detail::FormatDuration(remaining(), format);
}

void Formatter(FormatData& data, const Timer& timer) { data.text.append(timer.format()); }

} // namespace hvn
