#pragma once
// hvn::Timer: counts a duration down on the microsecond clock (Time::GetMicrosec), never below
// zero. A new timer is started but paused until start(). A plain value; not synchronised.
#include "framework/core/base/types.hpp"
#include "framework/core/text/format_data.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/time/duration.hpp"

namespace hvn {

class Timer {
public:
    explicit Timer(const Duration& duration = Duration(0.0), bool startImmediately = false);

    // Runs when paused; does nothing while running.
    void start();
    void pause();
    // Continues a started, paused timer; does nothing otherwise.
    void resume();
    // Full duration again, running.
    void restart();
    // `duration` left, running; the timer's own duration is kept.
    void restart(const Duration& duration);
    // `duration` left; the paused flag and the timer's own duration are kept.
    void set(const Duration& duration);

    bool isStarted() const noexcept { return m_isStarted; }
    bool isPaused() const noexcept { return m_isStarted && m_isPaused; }
    bool isRunning() const noexcept { return m_isStarted && !m_isPaused; }
    bool reachedZero() const { return us64() <= 0; }

    Duration duration() const { return Duration(static_cast<double>(m_duration) / 1'000'000.0); }
    Duration remaining() const { return Duration(usF() / 1'000'000.0); }
    // remaining / duration, unclamped: NaN or infinite for a zero duration.
    double progress1_0() const { return usF() / static_cast<double>(m_duration); }
    double progress0_1() const { return 1.0 - progress1_0(); }

    // Whole units of the remaining time: int32 (low 32 bits), int64, or a double quotient.
    int32 d() const { return static_cast<int32>(d64()); }
    int64 d64() const { return us64() / 86'400'000'000; }
    double dF() const { return usF() / 8.64e10; }
    int32 h() const { return static_cast<int32>(h64()); }
    int64 h64() const { return us64() / 3'600'000'000; }
    double hF() const { return usF() / 3.6e9; }
    int32 min() const { return static_cast<int32>(min64()); }
    int64 min64() const { return us64() / 60'000'000; }
    double minF() const { return usF() / 6e7; }
    int32 s() const { return static_cast<int32>(s64()); }
    int64 s64() const { return us64() / 1'000'000; }
    double sF() const { return usF() / 1e6; }
    int32 ms() const { return static_cast<int32>(ms64()); }
    int64 ms64() const { return us64() / 1'000; }
    double msF() const { return usF() / 1e3; }
    int64 us() const { return us64(); }
    int64 us64() const;
    double usF() const { return static_cast<double>(us64()); }

    // The remaining time through the duration patterns (see time_format.hpp).
    String format(StringView format = U"H:mm:ss.xx") const;

private:
    int64 m_duration = 0;
    int64 m_startTime = 0;
    int64 m_remaining = 0;
    bool m_isStarted = false;
    bool m_isPaused = true;
};

// Text form: format() with its default pattern (zero when not started).
void Formatter(FormatData& data, const Timer& timer);

} // namespace hvn
