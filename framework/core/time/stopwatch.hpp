#pragma once
// hvn::Stopwatch: elapsed time on the microsecond clock (Time::GetMicrosec), with pause and
// resume. A plain value; not synchronised.
#include "framework/core/base/types.hpp"
#include "framework/core/text/format_data.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/time/duration.hpp"

namespace hvn {

class Stopwatch {
public:
    // Not started (elapsed 0) unless startImmediately.
    explicit Stopwatch(bool startImmediately = false);
    // Starts from `duration` already elapsed: started but paused, unless startImmediately.
    explicit Stopwatch(const Duration& duration, bool startImmediately = false);

    // Starts, or resumes when paused; does nothing while running.
    void start();
    // Freezes the elapsed time; on a stopwatch never started, the elapsed time becomes 0.
    void pause();
    // Continues a started, paused stopwatch; does nothing otherwise.
    void resume();
    // Back to not started, elapsed 0.
    void reset();
    // Elapsed 0 and running.
    void restart();
    // Elapsed `duration` and running.
    void set(const Duration& duration);

    bool isStarted() const noexcept { return m_isStarted; }
    bool isPaused() const noexcept { return m_isStarted && m_isPaused; }
    bool isRunning() const noexcept { return m_isStarted && !m_isPaused; }

    Duration elapsed() const;

    // Whole units of the elapsed time: int32 (low 32 bits), int64, or a double quotient.
    int32 d() const { return static_cast<int32>(d64()); }
    int64 d64() const { return us64() / 86'400'000'000; }
    double dF() const { return usF() / 86'400'000'000.0; }
    int32 h() const { return static_cast<int32>(h64()); }
    int64 h64() const { return us64() / 3'600'000'000; }
    double hF() const { return usF() / 3'600'000'000.0; }
    int32 min() const { return static_cast<int32>(min64()); }
    int64 min64() const { return us64() / 60'000'000; }
    double minF() const { return usF() / 60'000'000.0; }
    int32 s() const { return static_cast<int32>(s64()); }
    int64 s64() const { return us64() / 1'000'000; }
    double sF() const { return usF() / 1'000'000.0; }
    int32 ms() const { return static_cast<int32>(ms64()); }
    int64 ms64() const { return us64() / 1'000; }
    double msF() const { return usF() / 1'000.0; }
    int32 us() const { return static_cast<int32>(us64()); }
    int64 us64() const;
    double usF() const { return static_cast<double>(us64()); }

    // The elapsed time through the duration patterns (see time_format.hpp), e.g. "0:01:02.50".
    String format(StringView format = U"H:mm:ss.xx") const;

private:
    int64 m_startTime = 0;
    int64 m_accumulated = 0;
    bool m_isStarted = false;
    bool m_isPaused = true;
};

// The elapsed time, taken as seconds and scaled back to microseconds, against `time`.
bool operator<(const Stopwatch& stopwatch, const MicrosecondsF& time);
bool operator>(const Stopwatch& stopwatch, const MicrosecondsF& time);

// Appends format("H:mm:ss.xx").
void Formatter(FormatData& data, const Stopwatch& stopwatch);

} // namespace hvn
