// The main window's procedure: runs on the process thread and only records what happened, for
// the subsystems to take over at their next per-frame update.
#include "framework/core/api/logger.hpp"
#include "framework/core/api/system.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/platform/mouse.hpp"
#include "framework/platform/text_input.hpp"
#include "framework/platform/window.hpp"
#include "sys/win/display_loss.hpp"
#include "sys/win/keymap.hpp"
#include "sys/win/messages.hpp"

namespace hvn {

namespace win = sys::win;

namespace {

void ReportUserActions(const HalvernEngine& engine, uint32 actions) {
    if (IHalvernSystem* system = engine.getSystem()) system->reportUserActions(actions);
}

// The user actions a key-down message reports, by virtual-key code.
uint32 KeyDownActions(uint64 virtualKey) {
    if (virtualKey == win::VK_ESCAPE) return UserAction::EscapeKeyDown | UserAction::AnyKeyDown;
    switch (virtualKey) {
    case 1: case 2: case 4: case 5: case 6: return UserAction::MouseButtonDown; // mouse-button codes
    case 0: case 7: return UserAction::None;
    default: return UserAction::AnyKeyDown;
    }
}

void ReportWindowRect(IHalvernWindow& window, HWND handle) {
    win::RECT rect;
    if (win::GetWindowRect(handle, rect)) {
        window.updateWindowBounds(Rect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    }
}

} // namespace

void MainWindowProcedure(const win::Message& message) {
    const HalvernEngine* engine = HalvernEngine::instance;
    if (!engine) return;
    IHalvernWindow* window = engine->getWindow();

    switch (message.message) {
    case win::WM_DESTROY: Logger.write(LogKind::Trace, U"WM_DESTROY"); break;
    case win::WM_MOVE:
        if (window) ReportWindowRect(*window, message.window);
        break;
    case win::WM_SIZE: {
        Logger.write(LogKind::Trace, U"WM_SIZE");
        if (!window) break;
        ReportWindowRect(*window, message.window);
        win::RECT client;
        if (win::GetClientRect(message.window, client)) {
            window->requestBackBufferResizing(Point{client.right - client.left, client.bottom - client.top},
                                              message.wParam == win::SIZE_MINIMIZED, message.wParam == win::SIZE_MAXIMIZED);
        }
        break;
    }
    case win::WM_KILLFOCUS: ReportUserActions(*engine, UserAction::WindowDeactivated); break;
    case win::WM_CLOSE:
        // The window stays: the application decides what a close request means.
        Logger.write(LogKind::Trace, U"WM_CLOSE");
        ReportUserActions(*engine, UserAction::CloseButtonClicked);
        break;
    case win::WM_ENDSESSION:
        // Not a close request: the application ends without asking.
        if (message.lParam == win::ENDSESSION_LOGOFF) {
            Logger.write(LogKind::Warning, U"🚪 " + Unicode::FromUTF8(win::DisplayLossText()));
        }
        Logger.write(LogKind::Info, U"WM_ENDSESSION");
        ReportUserActions(*engine, System::SessionEnd);
        break;
    case win::WM_DISPLAYCHANGE: Logger.write(LogKind::Trace, U"WM_DISPLAYCHANGE"); break;
    case win::WM_KEYDOWN:
        if (const uint32 actions = KeyDownActions(message.wParam)) ReportUserActions(*engine, actions);
        break;
    case win::WM_SYSKEYDOWN:
        if (message.wParam == win::VK_RETURN && (message.lParam & win::KF_ALTDOWN_BIT) && window) {
            window->requestToggleFullscreen();
        }
        break;
    case win::WM_MOUSEMOVE:
        if (IHalvernCursor* cursor = engine->getCursor()) {
            cursor->onMouseMove(static_cast<int16>(win::LowWord(message.lParam)), static_cast<int16>(win::HighWord(message.lParam)));
        }
        break;
    case win::WM_TOUCH:
        // Touch belongs to the framework's own mouse; a stand-in mouse has none.
        if (auto* mouse = dynamic_cast<CMouse*>(engine->getMouse())) {
            mouse->onTouchInput({reinterpret_cast<const win::TOUCHINPUT*>(message.lParam), message.wParam});
        }
        break;
    case win::WM_SYSKEYUP:
        if (IHalvernCursor* cursor = engine->getCursor()) cursor->resetAppliedStyle();
        break;
    case win::WM_MOUSEWHEEL:
    case win::WM_MOUSEHWHEEL:
        if (IHalvernMouse* mouse = engine->getMouse()) {
            const double notches = static_cast<int16>(win::HighWord(message.wParam)) / 120.0;
            if (message.message == win::WM_MOUSEWHEEL) {
                // The wheel record counts toward the user as positive; the message away from them.
                mouse->onScroll(-notches, 0.0);
            } else {
                mouse->onScroll(0.0, notches);
            }
        }
        break;
    case win::WM_CHAR:
        Logger.write(LogKind::Trace, U"WM_CHAR");
        if (IHalvernTextInput* textInput = engine->getTextInput()) textInput->pushChar(static_cast<char32_t>(message.wParam));
        break;
    case win::WM_IME_STARTCOMPOSITION:
    case win::WM_IME_COMPOSITION:
    case win::WM_IME_ENDCOMPOSITION:
        // The input method belongs to the framework's own text input; a stand-in has none.
        if (auto* textInput = dynamic_cast<CTextInput*>(engine->getTextInput())) textInput->processIMEMessage(message);
        break;
    case win::WM_DEVICECHANGE:
        Logger.write(LogKind::Trace, U"WM_DEVICECHANGE");
        if (IHalvernSystem* system = engine->getSystem()) system->onDeviceChange();
        break;
    default: break;
    }
}

} // namespace hvn
