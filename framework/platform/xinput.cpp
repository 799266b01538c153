/*
 * Polls up to four pads through the entry points that init obtains and turns raw readings into
 * button records, shaped axes and logged connection changes. Readings go first into m_pads, where
 * poll scales them and applies the dead zones, and update then copies the axes into m_states,
 * which getState hands out. Buttons are not copied: the queries read their records directly
 * through record. Until init has found an entry point, update and the vibration setters do
 * nothing. Vibration speeds are remembered per pad, so a pause can be undone.
 */
#include "framework/platform/xinput.hpp"

#include <algorithm>
#include <cmath>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/text/formatter.hpp"

namespace hvn {

namespace pad = sys::pad;

namespace {

// A motor speed 0..1; NaN stops the motor rather than reaching the integer conversion.
double ClampSpeed(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }

// Needs a value already within 0..1, since converting a larger or negative one to uint16 is
// undefined. The fraction is dropped: 0.5 gives 32767.5 and so 32767.
uint16 MotorSpeed(double value) { return static_cast<uint16>(std::trunc(value * 65535.0)); }

// The half step evens out the lopsided int16 range, so -32768 gives exactly -1 and 32767 exactly
// 1. A centred stick reading 0 therefore gives 1/65535, not 0.
double ThumbAxis(int16 value) { return (value + 0.5) * 2.0 / 65535.0; }

} // namespace

double detail::ApplyDeadZone(double value, const DeadZone& deadZone) {
    if (deadZone.type == DeadZone::None) return value;
    const double s = deadZone.size;
    // Moves the value toward zero by the zone's size, so output starts at 0 on the zone's edge
    // instead of jumping. With size 0.2 and maximum 1.0, 0.6 becomes 0.4 / 0.8 = 0.5.
    const double shifted = value < -s ? value + s : (value > s ? value - s : 0.0);
    const double result = std::clamp(shifted / (deadZone.maximum - s), -1.0, 1.0);
    // A zone whose maximum equals its size divides 0 by 0 inside it.
    return std::isnan(result) ? 0.0 : result;
}

void detail::ApplyDeadZone(double& x, double& y, const DeadZone& deadZone) {
    switch (deadZone.type) {
    case DeadZone::PerAxis:
        x = ApplyDeadZone(x, deadZone);
        y = ApplyDeadZone(y, deadZone);
        break;
    case DeadZone::Radial: {
        // The rule is applied to the squared length, as the original shaping does.
        const double q = x * x + y * y;
        // Size and maximum are thus compared with the squared length: a size of 0.2 silences the
        // stick up to a length of about 0.447.
        const double d = ApplyDeadZone(q, deadZone);
        // Scaling both axes by one factor keeps the direction. With size 0.2 and maximum 1.0,
        // (0.6, 0) has q = 0.36 and d = 0.2, so x becomes about 0.334. Testing d first also avoids
        // dividing by a q of 0.
        const double factor = d > 0.0 ? d / q * 1.001 : 0.0;
        // The extra 1.001 can carry a full deflection just past 1, which the clamp cuts off.
        x = std::clamp(x * factor, -1.0, 1.0);
        y = std::clamp(y * factor, -1.0, 1.0);
        break;
    }
    default: break;
    }
}

CXInput::CXInput(detail::MicrosecClock clock, Loader loader) : m_clock(clock), m_loader(loader) {
    // One entry per pad, made once and never added to later, so references from getState stay good
    // for the object's lifetime.
    m_states.reserve(MaxPads);
    for (uint32 userIndex = 0; userIndex < MaxPads; ++userIndex) m_states.emplace_back(userIndex);
}

CXInput::~CXInput() { detail::LogDestroyed(U"CXInput"); }

void CXInput::init() {
    Logger.write(LogKind::Trace, U"CXInput::init()");
    m_library = m_loader ? m_loader() : pad::XInputLibrary{};
    // One entry point is enough to go on: without getState no pad ever connects, but vibration can
    // still be sent.
    if (!m_library.getState && !m_library.setState) return;
    m_available = true;
    detail::LogInitialized(U"CXInput");
    // Passing true probes all four slots, so pads plugged in before the start are found now.
    update(true);
}

void CXInput::update(bool deviceChanged) {
    if (!m_available) return;
    // Read once, so button changes on all pads in this pass share one time.
    const uint64 now = m_clock();
    for (uint32 userIndex = 0; userIndex < MaxPads; ++userIndex) poll(userIndex, deviceChanged, now);
    for (size_t userIndex = 0; userIndex < MaxPads; ++userIndex) {
        const Pad& pad = m_pads[userIndex];
        XInputController& state = m_states[userIndex];
        state.leftTrigger = pad.leftTrigger;
        state.rightTrigger = pad.rightTrigger;
        state.leftThumbX = pad.leftThumbX;
        state.leftThumbY = pad.leftThumbY;
        state.rightThumbX = pad.rightThumbX;
        state.rightThumbY = pad.rightThumbY;
    }
}

void CXInput::poll(uint32 userIndex, bool deviceChanged, uint64 now) {
    Pad& pad = m_pads[userIndex];
    // An absent pad is asked again only after a device change, which spares querying empty slots
    // each frame.
    if (!pad.connected && !deviceChanged) return;
    pad::XINPUT_STATE state{};
    // Without the library's read function every pad counts as absent.
    const bool read = m_library.getState && m_library.getState(userIndex, &state) == pad::ERROR_SUCCESS;
    if (read) {
        if (!pad.connected) {
            pad.connected = true;
            Logger.write(LogKind::Info, U"🎮 XInput(" + ToString(uint64{userIndex}) + U") connected");
        }
        const pad::XINPUT_GAMEPAD& gamepad = state.Gamepad;
        for (uint32 code = 0; code < pad.buttons.size(); ++code) {
            // The record index is the bit number in wButtons: 0x1000 sets only bit 12, so code 12
            // is down.
            pad.buttons[code].update(((gamepad.wButtons >> code) & 1) != 0, now);
        }
        pad.leftTrigger = detail::ApplyDeadZone(gamepad.bLeftTrigger / 255.0, pad.deadZones[0]);
        pad.rightTrigger = detail::ApplyDeadZone(gamepad.bRightTrigger / 255.0, pad.deadZones[1]);
        // Both axes are stored raw before the shaping call, because a radial zone needs the pair.
        pad.leftThumbX = ThumbAxis(gamepad.sThumbLX);
        pad.leftThumbY = ThumbAxis(gamepad.sThumbLY);
        detail::ApplyDeadZone(pad.leftThumbX, pad.leftThumbY, pad.deadZones[2]);
        pad.rightThumbX = ThumbAxis(gamepad.sThumbRX);
        pad.rightThumbY = ThumbAxis(gamepad.sThumbRY);
        detail::ApplyDeadZone(pad.rightThumbX, pad.rightThumbY, pad.deadZones[3]);
    } else if (pad.connected) {
        // Records are replaced rather than updated, so a button held at the loss does not linger.
        // The dead zones are left alone and still apply after a reconnect.
        for (detail::KeyRecord& button : pad.buttons) {
            button = detail::KeyRecord{};
            button.pressStart = now;
        }
        pad.leftTrigger = pad.rightTrigger = 0.0;
        pad.leftThumbX = pad.leftThumbY = pad.rightThumbX = pad.rightThumbY = 0.0;
        pad.vibrationLeft = pad.vibrationRight = 0.0;
        pad.vibrationPaused = false;
        pad.connected = false;
        Logger.write(LogKind::Info, U"🎮 XInput(" + ToString(uint64{userIndex}) + U") disconnected");
    }
}

void CXInput::setDeadZone(size_t userIndex, int32 which, const DeadZone& deadZone) {
    if (userIndex >= MaxPads || which < 0 || which > 3) return;
    m_pads[userIndex].deadZones[static_cast<size_t>(which)] = deadZone;
}

void CXInput::sendVibration(size_t userIndex, double left, double right) const {
    if (!m_library.setState) return;
    pad::XINPUT_VIBRATION vibration{MotorSpeed(left), MotorSpeed(right)};
    m_library.setState(static_cast<uint32>(userIndex), &vibration);
}

void CXInput::setVibration(size_t userIndex, double left, double right) {
    if (!m_available || userIndex >= MaxPads) return;
    // The clamped speeds are what gets stored, so getVibration returns 1.0 after a request for
    // 1.7.
    left = ClampSpeed(left);
    right = ClampSpeed(right);
    sendVibration(userIndex, left, right);
    m_pads[userIndex].vibrationLeft = left;
    m_pads[userIndex].vibrationRight = right;
}

std::pair<double, double> CXInput::getVibration(size_t userIndex) const {
    if (userIndex >= MaxPads) return {0.0, 0.0};
    return {m_pads[userIndex].vibrationLeft, m_pads[userIndex].vibrationRight};
}

void CXInput::pauseVibration(size_t userIndex) {
    if (!m_available || userIndex >= MaxPads) return;
    m_pads[userIndex].vibrationPaused = true;
    // Bypasses setVibration so that the stored speeds survive for resumeVibration; getVibration
    // keeps reporting them meanwhile.
    sendVibration(userIndex, 0.0, 0.0);
}

void CXInput::resumeVibration(size_t userIndex) {
    if (!m_available || userIndex >= MaxPads || !m_pads[userIndex].vibrationPaused) return;
    Pad& pad = m_pads[userIndex];
    pad.vibrationPaused = false;
    sendVibration(userIndex, pad.vibrationLeft, pad.vibrationRight);
}

// The single range check for the button queries, which turn its null into false or a zero
// duration.
const detail::KeyRecord* CXInput::record(size_t userIndex, uint32 code) const {
    if (userIndex >= MaxPads || code >= 16) return nullptr;
    return &m_pads[userIndex].buttons[code];
}

bool CXInput::down(size_t userIndex, uint32 code) const {
    const detail::KeyRecord* r = record(userIndex, code);
    return r && r->down;
}

bool CXInput::pressed(size_t userIndex, uint32 code) const {
    const detail::KeyRecord* r = record(userIndex, code);
    return r && r->pressed;
}

bool CXInput::up(size_t userIndex, uint32 code) const {
    const detail::KeyRecord* r = record(userIndex, code);
    return r && r->up;
}

Duration CXInput::pressedDuration(size_t userIndex, uint32 code) const {
    const detail::KeyRecord* r = record(userIndex, code);
    return r ? r->pressedDuration : Duration{0.0};
}

XInputController& CXInput::getState(size_t userIndex) {
    // Throws where the other methods ignore a bad index, as there is no entry to refer to.
    if (userIndex >= MaxPads) throw Error(U"XInput(): userIndex must be in the range [0, 3]");
    return m_states[userIndex];
}

} // namespace hvn
