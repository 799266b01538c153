/*
 * Answers a key's state and display name from its device, code and user index. A state query goes
 * through AskDevice, which picks the subsystem for the device and runs one generic lambda on it.
 * Gamepads and XInput pads are first wrapped in OfUser, so that they take a bare code as the
 * keyboard and mouse do. Names come from fixed tables and need no running engine.
 */
#include "framework/core/api/key.hpp"

#include <array>

#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"

namespace hvn {

namespace {

// A pad subsystem seen as one device: its queries with the key's user index filled in.
template <class Pads>
struct OfUser {
    // Held by reference, so the wrapper must not outlive the subsystem; AskDevice makes one for a
    // single query.
    const Pads& pads;
    size_t index;
    bool down(uint32 code) const { return pads.down(index, code); }
    bool pressed(uint32 code) const { return pads.pressed(index, code); }
    bool up(uint32 code) const { return pads.up(index, code); }
    Duration pressedDuration(uint32 code) const { return pads.pressedDuration(index, code); }
};
// Lets OfUser{*gamepad, key.userIndex} find Pads by itself; the uint8 index widens to size_t,
// which braces allow.
template <class Pads>
OfUser(const Pads&, size_t) -> OfUser<Pads>;

// Asks the subsystem answering for the key's device; `otherwise` without one.
template <class Query>
auto AskDevice(const Key& key, Query query, decltype(query(std::declval<IHalvernKeyboard&>())) otherwise) {
    // The return type is deduced, so a query must give the same type for all four devices. The
    // keyboard's result sets the type of `otherwise`.
    const HalvernEngine* engine = HalvernEngine::instance;
    if (!engine) return otherwise;
    // A case returns only when its subsystem exists; otherwise it breaks out to the fallback,
    // where an Undefined device ends up as well.
    switch (key.device) {
    case InputDevice::Keyboard:
        if (IHalvernKeyboard* keyboard = engine->getKeyboard()) return query(*keyboard);
        break;
    case InputDevice::Mouse:
        if (IHalvernMouse* mouse = engine->getMouse()) return query(*mouse);
        break;
    case InputDevice::Gamepad:
        if (IHalvernGamepad* gamepad = engine->getGamepad()) return query(OfUser{*gamepad, key.userIndex});
        break;
    case InputDevice::XInput:
        if (IHalvernXInput* xinput = engine->getXInput()) return query(OfUser{*xinput, key.userIndex});
        break;
    default: break;
    }
    return otherwise;
}

using NameTable = std::array<const char32_t*, 256>;

NameTable MakeKeyboardNames() {
    // The braces set every entry to null, and KeyboardName relies on that to recognise a code
    // without a name.
    NameTable names{};
    static constexpr const char32_t* Digits[] = {U"0", U"1", U"2", U"3", U"4", U"5", U"6", U"7", U"8", U"9"};
    static constexpr const char32_t* Letters[] = {U"A", U"B", U"C", U"D", U"E", U"F", U"G", U"H", U"I",
                                                  U"J", U"K", U"L", U"M", U"N", U"O", U"P", U"Q", U"R",
                                                  U"S", U"T", U"U", U"V", U"W", U"X", U"Y", U"Z"};
    static constexpr const char32_t* Numpad[] = {U"Numpad0", U"Numpad1", U"Numpad2", U"Numpad3", U"Numpad4",
                                                 U"Numpad5", U"Numpad6", U"Numpad7", U"Numpad8", U"Numpad9"};
    static constexpr const char32_t* Functions[] = {U"F1",  U"F2",  U"F3",  U"F4",  U"F5",  U"F6",  U"F7",  U"F8",
                                                    U"F9",  U"F10", U"F11", U"F12", U"F13", U"F14", U"F15", U"F16",
                                                    U"F17", U"F18", U"F19", U"F20", U"F21", U"F22", U"F23", U"F24"};
    // Codes within each block are consecutive, so a start plus an offset finds them: 0x41 + 2 is
    // C, and 0x70 + 23 = 0x87 is F24. A table and its loop bound must keep the same length.
    for (size_t i = 0; i < 10; ++i) names[0x30 + i] = Digits[i];
    for (size_t i = 0; i < 26; ++i) names[0x41 + i] = Letters[i];
    for (size_t i = 0; i < 10; ++i) names[0x60 + i] = Numpad[i];
    for (size_t i = 0; i < 24; ++i) names[0x70 + i] = Functions[i];
    // Codes outside the four blocks above; as none overlaps them, the order of filling does not
    // matter.
    static constexpr std::pair<uint8, const char32_t*> Singles[] = {
        {0x03, U"Cancel"}, {0x08, U"Backspace"}, {0x09, U"Tab"}, {0x0C, U"Clear"}, {0x0D, U"Enter"},
        {0x10, U"Shift"}, {0x11, U"Control"}, {0x12, U"Alt"}, {0x13, U"Pause"}, {0x1B, U"Escape"},
        {0x20, U"Space"}, {0x21, U"PageUp"}, {0x22, U"PageDown"}, {0x23, U"End"}, {0x24, U"Home"},
        {0x25, U"\u2190"}, {0x26, U"\u2191"}, {0x27, U"\u2192"}, {0x28, U"\u2193"}, {0x2C, U"PrintScreen"},
        {0x2D, U"Insert"}, {0x2E, U"Delete"}, {0x6A, U"Numpad*"}, {0x6B, U"Numpad+"}, {0x6C, U"NumpadEnter"},
        {0x6D, U"Numpad-"}, {0x6E, U"Numpad."}, {0x6F, U"Numpad/"}, {0x90, U"NumLock"}, {0xA0, U"LeftShift"},
        {0xA1, U"RightShift"}, {0xA2, U"LeftControl"}, {0xA3, U"RightControl"}, {0xA4, U"LeftAlt"},
        {0xA5, U"RightAlt"}, {0xB0, U"NextTrack"}, {0xB1, U"PreviousTrack"}, {0xB2, U"StopMedia"},
        {0xB3, U"PlayPauseMedia"}, {0xBA, U";(US)"}, {0xBB, U"=(US)"}, {0xBC, U","}, {0xBD, U"-"},
        {0xBE, U"."}, {0xBF, U"/"}, {0xC0, U"`"}, {0xD8, U"Command"}, {0xD9, U"LeftCommand"},
        {0xDA, U"RightCommand"}, {0xDB, U"["}, {0xDC, U"\\(US)"}, {0xDD, U"]"}, {0xDE, U"'(US)"},
        {0xE2, U"\\(JP)"},
    };
    for (const auto& [code, name] : Singles) names[code] = name;
    return names;
}

String KeyboardName(uint8 code) {
    // Code 0 gets an empty name, while other codes without an entry read Key-Unknown.
    if (code == 0) return String{};
    // Filled on the first call that needs it, then shared by later calls.
    static const NameTable names = MakeKeyboardNames();
    return names[code] ? String{names[code]} : String{U"Key-Unknown"};
}

String MouseName(uint8 code) {
    static constexpr const char32_t* Names[] = {U"MouseLeft", U"MouseRight", U"MouseMiddle", U"MouseX1",
                                                U"MouseX2",   U"MouseX3",    U"MouseX4",     U"MouseX5"};
    // The bound check comes first because a code can be up to 255 and the table ends at 7.
    return code < std::size(Names) ? String{Names[code]} : String{U"Mouse-Unknown"};
}

String GamepadName(uint8 code) {
    static constexpr const char32_t* Directions[] = {U"Up", U"Right", U"Down", U"Left"};
    // Directions must stay in the order of the GamepadPOV constants: 0x82 - 0x80 = 2 picks Down
    // and gives "Gamepad-POV_Down".
    if (code >= 0x80 && code <= 0x83) return String{U"Gamepad-POV_"} + Directions[code - 0x80];
    String name{U"Gamepad-Button"};
    // The uint8 is promoted to int, so it prints as a number; its digits are ASCII and widen one
    // to one, making code 3 "Gamepad-Button3".
    for (const char c : std::to_string(code)) name.push_back(static_cast<char32_t>(c));
    return name;
}

String XInputName(uint8 code) {
    // The entries for 10 and 11 hold the places that put A at 12 and Y at 15. Removing them would
    // shift the names of the last four buttons.
    static constexpr const char32_t* Names[] = {U"Dpad_Up", U"Dpad_Down", U"Dpad_Left", U"Dpad_Right",
                                                U"Start",   U"Back",      U"LT",        U"RT",
                                                U"LB",      U"RB",        U"Unknown",   U"Unknown",
                                                U"A",       U"B",         U"X",         U"Y"};
    return String{U"XInput-"} + (code < std::size(Names) ? Names[code] : U"Unknown");
}

} // namespace

bool Key::down() const {
    // The lambda takes its device as auto because it is compiled for the keyboard, the mouse and
    // both pad wrappers. Each of them must therefore offer down(code).
    return AskDevice(*this, [this](const auto& device) { return device.down(code); }, false);
}

bool Key::pressed() const {
    return AskDevice(*this, [this](const auto& device) { return device.pressed(code); }, false);
}

bool Key::up() const {
    return AskDevice(*this, [this](const auto& device) { return device.up(code); }, false);
}

Duration Key::pressedDuration() const {
    // A key whose device cannot be asked has been held for zero time, in line with pressed() being
    // false.
    return AskDevice(*this, [this](const auto& device) { return device.pressedDuration(code); }, Duration{0.0});
}

// The user index plays no part, so button 3 reads the same on every gamepad. A default-made key
// has an Undefined device and reads "(Unmapped)".
String Key::name() const {
    switch (device) {
    case InputDevice::Keyboard: return KeyboardName(code);
    case InputDevice::Mouse: return MouseName(code);
    case InputDevice::Gamepad: return GamepadName(code);
    case InputDevice::XInput: return XInputName(code);
    default: return String{U"(Unmapped)"};
    }
}

} // namespace hvn
