#pragma once
// What the shell reads of the keyboard, the window focus and the four pads, one frame at a time.
// The device reads input only through ZT_INPUT_SOURCE so tests can hand it fake pads and keys.
#include <array>
#include <cstdint>

inline constexpr std::int32_t ZT_PAD_COUNT = 4;

// XInput pad buttons, one bit each.
enum ZT_XPAD_BUTTON : std::uint32_t {
    ZT_XPAD_UP = 1u << 0,
    ZT_XPAD_DOWN = 1u << 1,
    ZT_XPAD_LEFT = 1u << 2,
    ZT_XPAD_RIGHT = 1u << 3,
    ZT_XPAD_START = 1u << 4,
    ZT_XPAD_BACK = 1u << 5,
    ZT_XPAD_LTHUMB = 1u << 6,
    ZT_XPAD_RTHUMB = 1u << 7,
    ZT_XPAD_LSHOULDER = 1u << 8,
    ZT_XPAD_RSHOULDER = 1u << 9,
    ZT_XPAD_A = 1u << 12,
    ZT_XPAD_B = 1u << 13,
    ZT_XPAD_X = 1u << 14,
    ZT_XPAD_Y = 1u << 15,
};

struct ZT_XPAD_STATE {
    bool connected = false;
    std::uint32_t buttons = 0; // ZT_XPAD_BUTTON bits held
    double leftTrigger = 0.0;  // 0 to 1
    double rightTrigger = 0.0;
    double leftX = 0.0; // -1 to 1, y positive up
    double leftY = 0.0;
    double rightX = 0.0;
    double rightY = 0.0;
};

// A joystick-API pad: its buttons (1-based in the configuration), hat and axes (y positive down).
struct ZT_JOYPAD_STATE {
    static constexpr std::int32_t kMaxButtons = 10; // buttons beyond the tenth are never used
    static constexpr std::int32_t kMaxAxes = 8;

    bool connected = false;
    std::int32_t buttonCount = 0; // as the pad reports it; may exceed kMaxButtons
    std::array<bool, kMaxButtons> buttons{};
    bool hatUp = false;
    bool hatDown = false;
    bool hatLeft = false;
    bool hatRight = false;
    std::int32_t axisCount = 0; // as the pad reports it; only the first kMaxAxes are read
    std::array<double, kMaxAxes> axes{};
};

class ZT_INPUT_SOURCE {
public:
    virtual ~ZT_INPUT_SOURCE() = default;
    // The key of a Windows virtual-key code (1 to 255) is held now.
    virtual bool KeyHeld(std::int32_t virtualKey) const = 0;
    // The main window is the foreground window.
    virtual bool IsForeground() const = 0;
    // Pad 0 to 3; a pad that is not there reads as not connected.
    virtual ZT_XPAD_STATE XInputPad(std::int32_t index) const = 0;
    virtual ZT_JOYPAD_STATE JoystickPad(std::int32_t index) const = 0;
};
