/*
 * Holds frames to a minimum length measured from the end of the previous one, and spreads game
 * steps over them by adding up a fractional credit.
 */
#include "shell/zt_frame_pacer.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

std::int64_t ZT_STEADY_CLOCK::Counter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ZT_STEADY_CLOCK::Sleep(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

double ZT_FRAME_PACER::FrameTimeMs(std::int32_t fps) noexcept {
    return 1000.0 / static_cast<double>(std::clamp(fps, 60, 360));
}

double ZT_FRAME_PACER::Measure(std::int64_t& now) {
    now = m_clock.Counter();
    m_elapsedMs = static_cast<double>(now - m_previousEnd) * 1000.0 / static_cast<double>(m_clock.Frequency());
    return m_elapsedMs;
}

void ZT_FRAME_PACER::Wait() {
    std::int64_t now = 0;
    Measure(now);
    while (m_frameMs - SpinMs > m_elapsedMs) {
        m_clock.Sleep(m_frameMs - SpinMs - m_elapsedMs);
        Measure(now);
    }
    while (m_frameMs > m_elapsedMs) {
        Measure(now);
    }
    // The measured end is stored, so a late frame is not made up by shortening the next.
    m_previousEnd = now;
}

ZT_STEP_GATE::ZT_STEP_GATE(std::int32_t fps) noexcept {
    const double paced = static_cast<double>(std::clamp(fps, 60, 360));
    // At 30 fps frames run at 60 and the rate is 0.5, a step every second frame; at 500 it is
    // 360/360, every frame.
    m_rate = std::min(static_cast<double>(std::max(fps, 1)), paced) / paced;
}

bool ZT_STEP_GATE::Due() noexcept {
    m_credit += m_rate;
    // The margin below 1 absorbs rounding in the summed rates; subtracting 1 carries the remainder
    // over to later steps.
    if (m_credit > 0.9999) {
        m_credit -= 1.0;
        return true;
    }
    return false;
}
