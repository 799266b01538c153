/*
 * Keeps elapsed microseconds as a stored total plus, while running, the time since m_startTime.
 * Pausing moves the running part into m_accumulated; starting or resuming only takes a new
 * m_startTime. The other readings and the comparisons derive from us64().
 */
#include "framework/core/time/stopwatch.hpp"

#include <limits>

#include "framework/core/time/time.hpp"
#include "framework/core/time/time_format.hpp"

namespace hvn {

namespace {

int64 Now() { return static_cast<int64>(Time::GetMicrosec()); }

} // namespace

Stopwatch::Stopwatch(bool startImmediately) {
    if (startImmediately) {
        start();
    }
}

// Counts as started even when left paused, so us64() reports the duration instead of 0 and
// resume() works on it.
Stopwatch::Stopwatch(const Duration& duration, bool startImmediately)
    : m_startTime(Now()), m_accumulated(detail::ToMicroseconds(duration)), m_isStarted(true) {
    if (startImmediately) {
        m_isPaused = false;
        m_startTime = Now();
    }
}

void Stopwatch::start() {
    if (!m_isPaused) {
        return;
    }
    m_isStarted = true;
    m_isPaused = false;
    m_startTime = Now();
}

void Stopwatch::pause() {
    // Read before the flag changes, while us64() still adds the running part. Pausing again keeps
    // the same total.
    m_accumulated = m_isStarted ? us64() : 0;
    m_isPaused = true;
}

void Stopwatch::resume() {
    if (!isPaused()) {
        return;
    }
    m_isPaused = false;
    m_startTime = Now();
}

void Stopwatch::reset() {
    m_accumulated = 0;
    m_isStarted = false;
    m_isPaused = true;
}

void Stopwatch::restart() {
    set(Duration(0.0));
}

void Stopwatch::set(const Duration& duration) {
    m_accumulated = detail::ToMicroseconds(duration);
    m_isStarted = true;
    m_isPaused = false;
    m_startTime = Now();
}

Duration Stopwatch::elapsed() const {
    return Duration(usF() / 1'000'000.0);
}

int64 Stopwatch::us64() const {
    if (!m_isStarted) {
        return 0;
    }
    if (m_isPaused) {
        return m_accumulated;
    }
    // A stopwatch set to a huge span saturates instead of overflowing.
    int64 total = 0;
    // With 2,000,000 stored, a start at 500,000 and a clock at 1,250,000, the total is 2,750,000.
    if (__builtin_add_overflow(m_accumulated, Now() - m_startTime, &total)) {
        return std::numeric_limits<int64>::max();
    }
    return total;
}

String Stopwatch::format(StringView format) const {
    return detail::FormatDuration(elapsed(), format);
}

bool operator<(const Stopwatch& stopwatch, const MicrosecondsF& time) {
    // Goes through elapsed(), so a stopwatch that was never started compares as 0.
    return stopwatch.elapsed().count() * 1'000'000.0 < time.count();
}

bool operator>(const Stopwatch& stopwatch, const MicrosecondsF& time) {
    return stopwatch.elapsed().count() * 1'000'000.0 > time.count();
}

void Formatter(FormatData& data, const Stopwatch& stopwatch) {
    data.text.append(stopwatch.format());
}

} // namespace hvn
