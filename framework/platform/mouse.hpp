#pragma once
#include <array>
#include <mutex>

#include "framework/core/interfaces/mouse.hpp"
#include "framework/core/subsystem_log.hpp"
#include "framework/platform/key_record.hpp"

namespace hvn {

// Mouse buttons (from the keyboard's key state of this frame) and the wheel.
class CMouse final : public IHalvernMouse {
public:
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

private:
    detail::SubsystemLog m_log{U"CMouse"};
    std::array<detail::KeyRecord, 8> m_buttons{};
    std::mutex m_wheelMutex;
    MouseWheel m_wheelAccumulated;
    MouseWheel m_wheel;
};

} // namespace hvn
