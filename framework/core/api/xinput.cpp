/*
 * Gives game code its view of the controllers by passing calls on to the XInput subsystem of the
 * running engine. The members of a controller look the subsystem up afresh at each call and send
 * only their user index, so while there is none they do nothing or report false. XInput() is
 * stricter: it requires the subsystem and hands out the subsystem's own record by reference.
 */
#include "framework/core/api/xinput.hpp"

#include "framework/core/engine/input_subsystem.hpp"

namespace hvn {

namespace {

// Null without an engine, so callers test the result before use.
IHalvernXInput* XInputSubsystem() {
    const HalvernEngine* engine = HalvernEngine::instance;
    return engine ? engine->getXInput() : nullptr;
}

Key ButtonKey(uint8 code, uint32 userIndex) { return Key{InputDevice::XInput, code, static_cast<uint8>(userIndex)}; }

} // namespace

// In the initializers userIndex is the parameter, and each key copies it: assigning the member
// later would not move the keys to another controller.
XInputController::XInputController(uint32 userIndex)
    : userIndex(userIndex),
      buttonUp(ButtonKey(XInputButton::DpadUp, userIndex)),
      buttonDown(ButtonKey(XInputButton::DpadDown, userIndex)),
      buttonLeft(ButtonKey(XInputButton::DpadLeft, userIndex)),
      buttonRight(ButtonKey(XInputButton::DpadRight, userIndex)),
      buttonStart(ButtonKey(XInputButton::Start, userIndex)),
      buttonBack(ButtonKey(XInputButton::Back, userIndex)),
      buttonLThumb(ButtonKey(XInputButton::LThumb, userIndex)),
      buttonRThumb(ButtonKey(XInputButton::RThumb, userIndex)),
      buttonLB(ButtonKey(XInputButton::LB, userIndex)),
      buttonRB(ButtonKey(XInputButton::RB, userIndex)),
      buttonA(ButtonKey(XInputButton::A, userIndex)),
      buttonB(ButtonKey(XInputButton::B, userIndex)),
      buttonX(ButtonKey(XInputButton::X, userIndex)),
      buttonY(ButtonKey(XInputButton::Y, userIndex)) {}

bool XInputController::isConnected() const {
    const IHalvernXInput* xinput = XInputSubsystem();
    return xinput && xinput->isConnected(userIndex);
}

void XInputController::setVibration(double left, double right) const {
    if (IHalvernXInput* xinput = XInputSubsystem()) xinput->setVibration(userIndex, left, right);
}

// Overwrites the speeds with 0, where pauseVibration keeps them.
void XInputController::stopVibration() const { setVibration(0.0, 0.0); }

void XInputController::pauseVibration() const {
    if (IHalvernXInput* xinput = XInputSubsystem()) xinput->pauseVibration(userIndex);
}

void XInputController::resumeVibration() const {
    if (IHalvernXInput* xinput = XInputSubsystem()) xinput->resumeVibration(userIndex);
}

XInputController& XInput(size_t userIndex) {
    return detail::RequireSubsystem(&HalvernEngine::getXInput, U"XInput()").getState(userIndex);
}

} // namespace hvn
