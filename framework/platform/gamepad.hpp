#pragma once
#include <array>

#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/gamepad.hpp"
#include "framework/core/time/time.hpp"
#include "framework/platform/input_clock.hpp"
#include "framework/platform/key_record.hpp"

namespace hvn {

namespace detail {

// A joystick position in the range (lo, hi) as -1..1 about the range's centre; 0 for an empty range.
double NormalizeAxis(uint32 value, uint32 lo, uint32 hi);

} // namespace detail

// Up to 16 gamepads through the joystick interface, polled once a frame on the application thread.
class CGamepad final : public IHalvernGamepad {
public:
    static constexpr size_t MaxDevices = 16;

    explicit CGamepad(detail::MicrosecClock clock = &Time::GetMicrosec);
    ~CGamepad() override;

    void init() override;
    void update(bool deviceChanged) override;
    bool isConnected(size_t index) const override { return index < MaxDevices && m_devices[index].connected; }
    const GamepadInfo& getInfo(size_t index) const override;
    bool down(size_t index, uint32 code) const override;
    bool pressed(size_t index, uint32 code) const override;
    bool up(size_t index, uint32 code) const override;
    Duration pressedDuration(size_t index, uint32 code) const override;
    Optional<int32> getPOV(size_t index) const override;
    GamepadController& getState(size_t index) override;

private:
    struct Device {
        Array<detail::KeyRecord> buttons;
        // Up, right, down, left.
        std::array<detail::KeyRecord, 4> hat{};
        bool hatPresent = false;
        uint32 hatAngle = 0;
        Array<double> axes;
        GamepadInfo info;
        bool connected = false;
    };

    // The record answering for a code, or null.
    const detail::KeyRecord* record(size_t index, uint32 code) const;
    void poll(uint32 id, bool deviceChanged, uint64 now);
    void disconnect(Device& device, uint64 now);

    detail::MicrosecClock m_clock;
    std::array<Device, MaxDevices> m_devices;
    Array<GamepadController> m_states;
};

} // namespace hvn
