#pragma once
#include <array>

#include "framework/core/base/array.hpp"
#include "framework/core/interfaces/xinput.hpp"
#include "framework/core/time/time.hpp"
#include "framework/platform/input_clock.hpp"
#include "framework/platform/key_record.hpp"
#include "sys/pad/xinput.hpp"

namespace hvn {

namespace detail {

// A dead zone applied to one value (a trigger, or one axis of a stick).
double ApplyDeadZone(double value, const DeadZone& deadZone);
// A dead zone applied to a stick's pair of axes.
void ApplyDeadZone(double& x, double& y, const DeadZone& deadZone);

} // namespace detail

// Up to four XInput controllers, polled once a frame on the application thread.
class CXInput final : public IHalvernXInput {
public:
    static constexpr size_t MaxPads = 4;
    // Finds the library's entry points; tests pass their own.
    using Loader = sys::pad::XInputLibrary (*)();

    explicit CXInput(detail::MicrosecClock clock = &Time::GetMicrosec, Loader loader = &sys::pad::LoadXInput);
    ~CXInput() override;

    void init() override;
    void update(bool deviceChanged) override;
    bool isConnected(size_t userIndex) const override { return userIndex < MaxPads && m_pads[userIndex].connected; }
    void setDeadZone(size_t userIndex, int32 which, const DeadZone& deadZone) override;
    void setVibration(size_t userIndex, double left, double right) override;
    std::pair<double, double> getVibration(size_t userIndex) const override;
    void pauseVibration(size_t userIndex) override;
    void resumeVibration(size_t userIndex) override;
    bool down(size_t userIndex, uint32 code) const override;
    bool pressed(size_t userIndex, uint32 code) const override;
    bool up(size_t userIndex, uint32 code) const override;
    Duration pressedDuration(size_t userIndex, uint32 code) const override;
    XInputController& getState(size_t userIndex) override;

private:
    struct Pad {
        std::array<detail::KeyRecord, 16> buttons{};
        double leftTrigger = 0.0, rightTrigger = 0.0;
        double leftThumbX = 0.0, leftThumbY = 0.0, rightThumbX = 0.0, rightThumbY = 0.0;
        // Left trigger, right trigger, left thumb, right thumb.
        std::array<DeadZone, 4> deadZones{};
        double vibrationLeft = 0.0, vibrationRight = 0.0;
        bool vibrationPaused = false;
        bool connected = false;
    };

    const detail::KeyRecord* record(size_t userIndex, uint32 code) const;
    void poll(uint32 userIndex, bool deviceChanged, uint64 now);
    // Sends motor speeds 0..1; nothing without the library's set function.
    void sendVibration(size_t userIndex, double left, double right) const;

    detail::MicrosecClock m_clock;
    Loader m_loader;
    sys::pad::XInputLibrary m_library;
    bool m_available = false;
    std::array<Pad, MaxPads> m_pads{};
    Array<XInputController> m_states;
};

} // namespace hvn
