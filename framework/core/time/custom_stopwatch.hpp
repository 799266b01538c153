#pragma once
// hvn::CustomStopwatch: elapsed time on the nanosecond clock scaled by a speed factor; each
// reading folds the time since the last one into the total at the speed of that moment.
#include "framework/core/base/types.hpp"
#include "framework/core/text/format_data.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

class CustomStopwatch {
public:
    explicit CustomStopwatch(bool startImmediately = false);

    void start();
    void pause();
    void setSpeed(double speed) noexcept { m_speed = speed; }
    double getSpeed() const noexcept { return m_speed; }
    bool isStarted() const noexcept { return m_isStarted; }
    bool isPaused() const noexcept { return m_isStarted && m_isPaused; }

    int32 ms() const { return static_cast<int32>(ns64() / 1'000'000); }
    int64 ns64() const;

    // The elapsed time through the duration patterns (see time_format.hpp).
    String format(StringView format = U"H:mm:ss.xx") const;

private:
    double m_speed = 1.0;
    mutable int64 m_lastTime = 0;
    mutable int64 m_accumulated = 0;
    bool m_isStarted = false;
    bool m_isPaused = true;
};

// Text form: format() with its default pattern.
void Formatter(FormatData& data, const CustomStopwatch& stopwatch);

} // namespace hvn
