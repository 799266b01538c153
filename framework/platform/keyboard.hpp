/*
 * Keeps one record per virtual key and answers the key queries from it. Each update feeds the
 * records the held bits and the clock's time; between updates the answers do not change.
 */
#pragma once
#include <array>

#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/keyboard.hpp"
#include "framework/core/time/time.hpp"
#include "framework/platform/key_record.hpp"

namespace hvn {

// Polls the 256 virtual keys once per frame on the application thread.
class CKeyboard final : public IHalvernKeyboard {
public:
    explicit CKeyboard(detail::MicrosecClock clock = &Time::GetMicrosec) : m_clock(clock) {}

    void init() override;
    void update() override;
    // A code of 256 or more reads as a key that is not held.
    bool down(uint32 code) const override { return code < m_keys.size() && m_keys[code].down; }
    bool pressed(uint32 code) const override { return code < m_keys.size() && m_keys[code].pressed; }
    bool up(uint32 code) const override { return code < m_keys.size() && m_keys[code].up; }
    Duration pressedDuration(uint32 code) const override {
        return code < m_keys.size() ? m_keys[code].pressedDuration : Duration{0.0};
    }

private:
    detail::SubsystemLog m_log{U"CKeyboard"};
    detail::MicrosecClock m_clock;
    // Updated in place: the previous frame's pressed flag decides the next edges.
    std::array<detail::KeyRecord, 256> m_keys{};
};

} // namespace hvn
