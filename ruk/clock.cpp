/*
 * Reads the toolkit's time and measures spans as the difference of two readings, which must
 * therefore come from the same source.
 */
#include "ruk/clock.hpp"

#include "framework/core/time/time.hpp"
#include "ruk/desktop.hpp"
#include "ruk/input_source.hpp"

namespace ruk {

hvn::int64 NowMicrosec() {
    if (const DESKTOP* desktop = DESKTOP::Instance()) return desktop->Input().NowMicrosec();
    return static_cast<hvn::int64>(hvn::Time::GetMicrosec());
}

void STOPWATCH::Restart() noexcept {
    m_start = NowMicrosec();
    m_running = true;
}

// Integer division drops the remainder: 1999 microseconds give 1.
hvn::int64 STOPWATCH::ElapsedMs() const { return ElapsedMicrosec() / 1000; }

hvn::int64 STOPWATCH::ElapsedMicrosec() const { return m_running ? NowMicrosec() - m_start : 0; }

} // namespace ruk
