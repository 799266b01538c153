/*
 * Translates message-box enums into platform flag bits, shows the box through sys::win and maps
 * the pressed button back to a MessageBoxSelection. ShowMessageBox asks the engine's window about
 * full screen before it shows anything. The two error boxes skip that question and share one
 * helper with a fixed caption, differing only in their icon.
 */
#include "framework/core/api/message_box.hpp"

#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/window.hpp"
#include "sys/win/message_box.hpp"

namespace hvn {

namespace {

namespace win = sys::win;

// Indexed by the enum's numeric value, so the order must follow MessageBoxStyle: Warning is 2 and
// picks MB_ICONWARNING.
constexpr uint32 StyleFlags[] = {0, win::MB_ICONINFORMATION, win::MB_ICONWARNING, win::MB_ICONERROR,
                                 win::MB_ICONQUESTION};
constexpr uint32 ButtonFlags[] = {win::MB_OK, win::MB_OKCANCEL, win::MB_YESNO};

template <class Enum, size_t N>
uint32 FlagOf(const uint32 (&table)[N], Enum value) {
    // A negative value turns into a huge index here, so the single comparison below rejects values
    // off either end; they add no flag.
    const auto index = static_cast<size_t>(value);
    return index < N ? table[index] : 0;
}

MessageBoxSelection ToSelection(int result) {
    switch (result) {
    case win::IDOK: return MessageBoxSelection::OK;
    case win::IDCANCEL: return MessageBoxSelection::Cancel;
    case win::IDYES: return MessageBoxSelection::Yes;
    case win::IDNO: return MessageBoxSelection::No;
    default: return MessageBoxSelection::None;
    }
}

// Without an engine (before start-up, in tests) there is no window to ask.
bool InFullscreen() {
    const HalvernEngine* engine = HalvernEngine::instance;
    return engine && engine->getWindow() && engine->getWindow()->getState().fullscreen;
}

void ShowApplicationError(StringView message, uint32 icon) {
    win::MessageBox(String(message).toUTF8(), "Application Error", icon);
}

} // namespace

MessageBoxSelection System::ShowMessageBox(const String& title, const String& text, MessageBoxStyle style,
                                           MessageBoxButtons buttons) {
    if (InFullscreen()) return MessageBoxSelection::None;
    const uint32 type = FlagOf(StyleFlags, style) | FlagOf(ButtonFlags, buttons);
    // The platform call takes the text before the caption, the reverse of this function's
    // parameters.
    return ToSelection(win::MessageBox(text.toUTF8(), title.toUTF8(), type));
}

void ShowApplicationErrorBox(StringView message) {
    ShowApplicationError(message, win::MB_ICONINFORMATION);
}

void ShowTerminationErrorBox(StringView message) {
    ShowApplicationError(message, win::MB_ICONERROR);
}

} // namespace hvn
