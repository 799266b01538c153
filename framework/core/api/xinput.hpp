#pragma once
// XInput controllers: four records, one per user index.
#include "framework/core/api/key.hpp"
#include "framework/core/base/types.hpp"

namespace hvn {

// A dead zone shaping a trigger or a thumbstick.
struct DeadZone {
    enum Type : int32 { None = 0, PerAxis = 1, Radial = 2 };
    // The inner radius below which a value reads 0.
    double size = 0.0;
    // The value that reads as full.
    double maximum = 1.0;
    int32 type = None;
};

// Key codes of an XInput controller: the bit numbers of its button word.
namespace XInputButton {
inline constexpr uint8 DpadUp = 0, DpadDown = 1, DpadLeft = 2, DpadRight = 3, Start = 4, Back = 5;
inline constexpr uint8 LThumb = 6, RThumb = 7, LB = 8, RB = 9, A = 12, B = 13, X = 14, Y = 15;
} // namespace XInputButton

// The state of one XInput controller, kept by the XInput subsystem and refreshed every frame.
struct XInputController {
    uint32 userIndex = 0;
    Key buttonUp, buttonDown, buttonLeft, buttonRight, buttonStart, buttonBack;
    Key buttonLThumb, buttonRThumb, buttonLB, buttonRB, buttonA, buttonB, buttonX, buttonY;
    // Triggers 0..1; thumbs -1..1, y positive up.
    double leftTrigger = 0.0;
    double rightTrigger = 0.0;
    double leftThumbX = 0.0;
    double leftThumbY = 0.0;
    double rightThumbX = 0.0;
    double rightThumbY = 0.0;

    explicit XInputController(uint32 userIndex);

    bool isConnected() const;
    // Motor speeds 0..1 (clamped by the subsystem); left is the low-frequency motor.
    void setVibration(double left, double right) const;
    void stopVibration() const;
    // Stops the motors but keeps the speeds for resumeVibration.
    void pauseVibration() const;
    void resumeVibration() const;
};

// The record of controller `userIndex` (0 to 3). Throws Error without a running engine or for
// an index beyond 3.
XInputController& XInput(size_t userIndex);

} // namespace hvn
