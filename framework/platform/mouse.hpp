#pragma once
#include <array>
#include <mutex>
#include <span>

#include "framework/core/interfaces/mouse.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/values/vector2d.hpp"
#include "sys/win/messages.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/time/time.hpp"
#include "framework/platform/key_record.hpp"

namespace hvn {

// Mouse buttons (from the keyboard's key state of this frame) and the wheel.
class CMouse final : public IHalvernMouse {
public:
    explicit CMouse(detail::MicrosecClock clock = &Time::GetMicrosec) : m_clock(clock) {}

    void init() override;
    void update() override;
    bool down(uint32 button) const override { return button < m_buttons.size() && m_buttons[button].down; }
    bool pressed(uint32 button) const override { return button < m_buttons.size() && m_buttons[button].pressed; }
    bool up(uint32 button) const override { return button < m_buttons.size() && m_buttons[button].up; }
    Duration pressedDuration(uint32 button) const override {
        return button < m_buttons.size() ? m_buttons[button].pressedDuration : Duration{0.0};
    }
    const MouseWheel& wheel() const override { return m_wheel; }
    void onScroll(double vertical, double horizontal) override;

    // From the window procedure (WM_TOUCH): the fingers on the window. The first finger to touch
    // is tracked until it lifts; while it is down it holds the left button and drives the cursor.
    void onTouchInput(std::span<const sys::win::TOUCHINPUT> touches);
    // The tracked finger's screen position while it is down.
    Optional<Point> getPrimaryTouchPos() const;

private:
    detail::SubsystemLog m_log{U"CMouse"};
    detail::MicrosecClock m_clock;
    std::array<detail::KeyRecord, 8> m_buttons{};
    std::mutex m_wheelMutex;
    mutable std::mutex m_touchMutex;
    MouseWheel m_wheelAccumulated;
    MouseWheel m_wheel;
    bool m_digitizerFound = false;
    bool m_touchTracking = false;
    uint32 m_touchId = 0;
    bool m_touchPresent = false;
    Point m_touchPos;
};

} // namespace hvn
