#pragma once
// The mouse wheel of the current frame.
namespace hvn::Mouse {

// Vertical wheel movement in notches, positive toward the user; 0 without a running engine.
double Wheel();
// Horizontal wheel movement in notches, positive to the right.
double WheelH();

} // namespace hvn::Mouse
