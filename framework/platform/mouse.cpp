/*
 * Builds the mouse buttons from the keyboard's pressed state and one tracked finger, and publishes
 * the wheel travel gathered since the last update. The keyboard must be updated earlier in the
 * frame, or the buttons lag behind it. Touch and scroll input arrive through their own methods,
 * each under its own mutex, and update merges them.
 */
#include "framework/platform/mouse.hpp"

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "sys/win/cursor.hpp"
#include "sys/win/key_state.hpp"

namespace hvn {

namespace {

namespace win = sys::win;

// The key code each button is read from; 0: the button never reports (X3 to X5).
constexpr std::array<uint8, 8> ButtonSources{win::VK_LBUTTON, win::VK_RBUTTON, win::VK_MBUTTON, win::VK_XBUTTON1,
                                             win::VK_XBUTTON2, 0, 0, 0};

} // namespace

void CMouse::init() {
    detail::LogInitStarted(U"CMouse");
    if (win::HasTouchScreen()) {
        Logger.write(LogKind::Info, U"ℹ️ An input digitizer with support for multiple inputs found");
        m_digitizerFound = true;
    }
    detail::LogInitialized(U"CMouse");
}

void CMouse::update() {
    const HalvernEngine* engine = HalvernEngine::instance;
    const IHalvernKeyboard* keyboard = engine ? engine->getKeyboard() : nullptr;
    const uint64 now = m_clock();
    for (size_t button = 0; button < m_buttons.size(); ++button) {
        const uint8 source = ButtonSources[button];
        // Without an engine or keyboard the key counts as released, so a held button still gets
        // its up edge.
        bool held = source != 0 && keyboard && keyboard->pressed(source);
        if (button == 0) {
            std::lock_guard lock{m_touchMutex};
            held = held || m_touchPresent;
        }
        m_buttons[button].update(held, now);
    }
    std::lock_guard lock{m_wheelMutex};
    // Scrolls add up until taken, each counting in one frame: 1 and 0.5 between two updates give
    // 1.5, then 0.
    m_wheel = m_wheelAccumulated;
    m_wheelAccumulated = MouseWheel{};
}

void CMouse::onTouchInput(std::span<const win::TOUCHINPUT> touches) {
    std::lock_guard lock{m_touchMutex};
    for (const win::TOUCHINPUT& touch : touches) {
        const bool lifted = (touch.flags & win::TOUCHEVENTF_UP) != 0;
        if (!m_touchTracking && !lifted) {
            m_touchTracking = true;
            m_touchId = touch.id;
            break;
        }
        // Only the tracked finger's lift ends the tracking: another finger lifting must not
        // release the left button under a finger that is still down.
        if (lifted && m_touchTracking && touch.id == m_touchId) m_touchTracking = false;
    }
    // Presence is worked out anew from each list. If the tracked finger is not in it, the left
    // button is let go, but tracking goes on until its lift is seen.
    m_touchPresent = false;
    if (!m_touchTracking) return;
    for (const win::TOUCHINPUT& touch : touches) {
        if (touch.id != m_touchId) continue;
        // Touch coordinates are in hundredths of a pixel: 12345 becomes 123.
        m_touchPos = Point{touch.x / 100, touch.y / 100};
        m_touchPresent = true;
    }
}

Optional<Point> CMouse::getPrimaryTouchPos() const {
    std::lock_guard lock{m_touchMutex};
    if (!m_touchPresent) return none;
    return m_touchPos;
}

void CMouse::onScroll(double vertical, double horizontal) {
    std::lock_guard lock{m_wheelMutex};
    m_wheelAccumulated.vertical += vertical;
    m_wheelAccumulated.horizontal += horizontal;
}

} // namespace hvn
