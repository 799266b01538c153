#pragma once
// ruk::INPUT_SOURCE: where the desktop reads the frame's pointer, buttons, wheel, keys, IME state
// and time. FRAMEWORK_INPUT reads the framework; tests give the desktop their own source, so
// clicks, drags and double-click timings run on a hand-driven clock.
#include "framework/core/types.hpp"
#include "framework/math/vector2d.hpp"

namespace ruk {

class INPUT_SOURCE {
public:
    virtual ~INPUT_SOURCE() = default;
    // The cursor in scene coordinates and its movement since the previous frame.
    virtual hvn::Point CursorPos() = 0;
    virtual hvn::Point CursorDelta() = 0;
    // Mouse buttons by toolkit number: 0 left, 1 middle, 2 right.
    virtual bool ButtonDown(hvn::int32 button) = 0;
    virtual bool ButtonUp(hvn::int32 button) = 0;
    virtual bool ButtonHeld(hvn::int32 button) = 0;
    // This frame's wheel movement, vertical (positive toward the user) and horizontal.
    virtual double Wheel() = 0;
    virtual double WheelH() = 0;
    // Keyboard keys by virtual-key code.
    virtual bool KeyDown(hvn::uint8 code) = 0;
    virtual bool KeyUp(hvn::uint8 code) = 0;
    virtual bool KeyHeld(hvn::uint8 code) = 0;
    // An IME composition is in progress.
    virtual bool HasEditingText() = 0;
    // A monotonic clock in microseconds.
    virtual hvn::int64 NowMicrosec() = 0;
};

class FRAMEWORK_INPUT final : public INPUT_SOURCE {
public:
    hvn::Point CursorPos() override;
    hvn::Point CursorDelta() override;
    bool ButtonDown(hvn::int32 button) override;
    bool ButtonUp(hvn::int32 button) override;
    bool ButtonHeld(hvn::int32 button) override;
    double Wheel() override;
    double WheelH() override;
    bool KeyDown(hvn::uint8 code) override;
    bool KeyUp(hvn::uint8 code) override;
    bool KeyHeld(hvn::uint8 code) override;
    bool HasEditingText() override;
    hvn::int64 NowMicrosec() override;
};

} // namespace ruk
