#pragma once
// Stand-in for the XInput library: user indexes 0 to 3 over SDL game controllers, the XInput
// state record (button bits, byte triggers, int16 thumbs with y up) and the two rumble motors.
#include <cstdint>

namespace hvn::sys::pad {

inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_BAD_ARGUMENTS = 160;
inline constexpr uint32_t ERROR_DEVICE_NOT_CONNECTED = 1167;

inline constexpr uint32_t XUSER_MAX_COUNT = 4;

inline constexpr uint16_t XINPUT_GAMEPAD_DPAD_UP = 0x0001;
inline constexpr uint16_t XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
inline constexpr uint16_t XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
inline constexpr uint16_t XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
inline constexpr uint16_t XINPUT_GAMEPAD_START = 0x0010;
inline constexpr uint16_t XINPUT_GAMEPAD_BACK = 0x0020;
inline constexpr uint16_t XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
inline constexpr uint16_t XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
inline constexpr uint16_t XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
inline constexpr uint16_t XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
inline constexpr uint16_t XINPUT_GAMEPAD_A = 0x1000;
inline constexpr uint16_t XINPUT_GAMEPAD_B = 0x2000;
inline constexpr uint16_t XINPUT_GAMEPAD_X = 0x4000;
inline constexpr uint16_t XINPUT_GAMEPAD_Y = 0x8000;

struct XINPUT_GAMEPAD {
    uint16_t wButtons = 0;
    uint8_t bLeftTrigger = 0;
    uint8_t bRightTrigger = 0;
    // Positive right and up.
    int16_t sThumbLX = 0, sThumbLY = 0, sThumbRX = 0, sThumbRY = 0;
};

struct XINPUT_STATE {
    uint32_t dwPacketNumber = 0;
    XINPUT_GAMEPAD Gamepad;
};

struct XINPUT_VIBRATION {
    // Left: the low-frequency motor; right: the high-frequency one.
    uint16_t wLeftMotorSpeed = 0;
    uint16_t wRightMotorSpeed = 0;
};

using XInputGetStateFn = uint32_t (*)(uint32_t userIndex, XINPUT_STATE* state);
using XInputSetStateFn = uint32_t (*)(uint32_t userIndex, XINPUT_VIBRATION* vibration);

// The library's entry points, as a run-time load finds them: both null when the game-controller
// layer cannot start.
struct XInputLibrary {
    XInputGetStateFn getState = nullptr;
    XInputSetStateFn setState = nullptr;
};

XInputLibrary LoadXInput();

} // namespace hvn::sys::pad
