#include "framework/platform/mouse.hpp"

#include "framework/core/engine.hpp"
#include "framework/core/engine_interfaces.hpp"
#include "sys/win/key_state.hpp"

namespace hvn {

namespace {

namespace win = sys::win;

// The key code each button is read from; 0: the button never reports (X3 to X5).
constexpr std::array<uint8, 8> ButtonSources{win::VK_LBUTTON, win::VK_RBUTTON, win::VK_MBUTTON, win::VK_XBUTTON1,
                                             win::VK_XBUTTON2, 0, 0, 0};

} // namespace

void CMouse::init() {
    // FIXME: touch input (a multi-input digitizer driving the left button and the cursor) waits
    // for touch events in sys/win.
    m_log.initEmpty();
}

void CMouse::update() {
    const HalvernEngine* engine = HalvernEngine::instance;
    const IHalvernKeyboard* keyboard = engine ? engine->getKeyboard() : nullptr;
    for (size_t button = 0; button < m_buttons.size(); ++button) {
        const uint8 source = ButtonSources[button];
        m_buttons[button].update(source != 0 && keyboard && keyboard->pressed(source));
    }
    std::lock_guard lock{m_wheelMutex};
    m_wheel = m_wheelAccumulated;
    m_wheelAccumulated = MouseWheel{};
}

void CMouse::onScroll(double vertical, double horizontal) {
    std::lock_guard lock{m_wheelMutex};
    m_wheelAccumulated.vertical += vertical;
    m_wheelAccumulated.horizontal += horizontal;
}

} // namespace hvn
