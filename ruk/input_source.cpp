/*
 * Answers the desktop's input questions by forwarding each one to the framework's global state,
 * keeping nothing of its own between calls. FRAMEWORK_INPUT supplies pointer, buttons, wheel,
 * keys, composition test and clock. The INPUT_SOURCE bodies are defaults for text fields, so a
 * source that overrides only the pure virtual methods still takes hold times, typed text and
 * clipboard from the framework.
 */
#include "ruk/input_source.hpp"

#include "framework/core/api/clipboard.hpp"
#include "framework/core/api/cursor.hpp"
#include "framework/core/api/key.hpp"
#include "framework/core/api/mouse.hpp"
#include "framework/core/api/text_input.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/time/time.hpp"

namespace ruk {

namespace {

// Toolkit button numbers (left, middle, right) to the framework's mouse buttons.
hvn::Key MouseButton(hvn::int32 button) {
    // The framework swaps middle and right: toolkit button 1 becomes code 2, and 2 becomes code 1.
    // The range test comes before the lookup, so button 7 yields 0xFF instead of reading past the
    // table.
    constexpr hvn::uint8 Codes[3] = {0, 2, 1};
    return hvn::Key{hvn::InputDevice::Mouse, button >= 0 && button < 3 ? Codes[button] : hvn::uint8{0xFF}};
}

hvn::Key KeyboardKey(hvn::uint8 code) { return hvn::Key{hvn::InputDevice::Keyboard, code}; }

} // namespace

hvn::Point FRAMEWORK_INPUT::CursorPos() { return hvn::Cursor::Pos(); }
hvn::Point FRAMEWORK_INPUT::CursorDelta() { return hvn::Cursor::Delta(); }
bool FRAMEWORK_INPUT::ButtonDown(hvn::int32 button) { return MouseButton(button).down(); }
bool FRAMEWORK_INPUT::ButtonUp(hvn::int32 button) { return MouseButton(button).up(); }
bool FRAMEWORK_INPUT::ButtonHeld(hvn::int32 button) { return MouseButton(button).pressed(); }
double FRAMEWORK_INPUT::Wheel() { return hvn::Mouse::Wheel(); }
double FRAMEWORK_INPUT::WheelH() { return hvn::Mouse::WheelH(); }
bool FRAMEWORK_INPUT::KeyDown(hvn::uint8 code) { return KeyboardKey(code).down(); }
bool FRAMEWORK_INPUT::KeyUp(hvn::uint8 code) { return KeyboardKey(code).up(); }
bool FRAMEWORK_INPUT::KeyHeld(hvn::uint8 code) { return KeyboardKey(code).pressed(); }
bool HasEditingText() {
    // A composition of line feeds alone holds no text being composed.
    hvn::String composition = hvn::TextInput::GetEditingText();
    // The erase works on a local copy, so EditingText still returns the line feeds.
    std::erase(composition, U'\n');
    return !composition.empty();
}

// The ruk:: qualifier is needed: without it the name finds this member and the call recurses
// without end.
bool FRAMEWORK_INPUT::HasEditingText() { return ruk::HasEditingText(); }
// Converts seconds to whole microseconds, dropping the fraction: 0.25 gives 250000. It consults
// neither KeyHeld nor NowMicrosec, so a source with its own clock must override this too.
hvn::int64 INPUT_SOURCE::KeyHeldMicrosec(hvn::uint8 code) {
    return static_cast<hvn::int64>(KeyboardKey(code).pressedDuration().count() * 1e6);
}
size_t INPUT_SOURCE::UpdateText(hvn::String& text, size_t cursor, hvn::uint32 flags) {
    return hvn::TextInput::UpdateText(text, cursor, flags);
}
hvn::String INPUT_SOURCE::EditingText() { return hvn::TextInput::GetEditingText(); }
std::pair<hvn::int32, hvn::int32> INPUT_SOURCE::EditingTarget() { return hvn::TextInput::GetEditingTarget(); }
void INPUT_SOURCE::DrawCandidateWindow(const hvn::Font& font, const hvn::Vec2& basePos, const hvn::ColorF& boxColor,
                                       const hvn::ColorF& selectedBackgroundColor, const hvn::ColorF& frameColor,
                                       const hvn::ColorF& textColor) {
    // Without an engine, or one with no text input, nothing is drawn and the framework is not
    // called.
    const hvn::HalvernEngine* engine = hvn::HalvernEngine::instance;
    if (!engine || !engine->getTextInput()) return;
    hvn::TextInput::DrawCandidateWindow(font, basePos, boxColor, selectedBackgroundColor, frameColor, textColor);
}
bool INPUT_SOURCE::GetClipboardText(hvn::String& text) { return hvn::Clipboard::GetText(text); }
void INPUT_SOURCE::SetClipboardText(const hvn::String& text) { hvn::Clipboard::SetText(text); }

hvn::int64 FRAMEWORK_INPUT::NowMicrosec() { return static_cast<hvn::int64>(hvn::Time::GetMicrosec()); }

} // namespace ruk
