#pragma once
// The toolkit's clock. Every toolkit timer (double clicks, mouse auto-repeat, the focus mark)
// reads the desktop's input source, so a test can drive time by hand; without a desktop it is
// the framework's microsecond clock.
#include "framework/core/base/types.hpp"

namespace ruk {

hvn::int64 NowMicrosec();

// A restartable stopwatch on the toolkit clock.
class STOPWATCH {
public:
    void Restart() noexcept;
    void Stop() noexcept { m_running = false; }
    bool IsRunning() const noexcept { return m_running; }
    // Whole milliseconds since Restart; 0 when not running.
    hvn::int64 ElapsedMs() const;
    // Microseconds since Restart; 0 when not running.
    hvn::int64 ElapsedMicrosec() const;

private:
    hvn::int64 m_start = 0;
    bool m_running = false;
};

} // namespace ruk
