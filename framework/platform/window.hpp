#pragma once
#include "framework/core/engine.hpp"
#include "framework/core/interfaces/system.hpp"
#include "framework/core/interfaces/window.hpp"
#include "framework/core/logger.hpp"
#include "framework/core/subsystem_log.hpp"
#include "framework/core/system.hpp"
#include "sys/win/process_thread.hpp"

namespace hvn {

// Back-end not built yet: no window opens (the state keeps its initial values, full screen is only
// recorded); a close request (SIGINT, SIGTERM) still ends the loop.
class CWindow final : public IHalvernWindow {
public:
    ~CWindow() override { sys::win::SetWindowProcedure(nullptr); }

    void init() override {
        m_log.initEmpty();
        sys::win::SetWindowProcedure(&WindowProcedure);
    }
    void show(bool) override {}
    void update() override {}
    WindowState getState() const override { return m_state; }
    bool setFullscreen(bool fullscreen, const Optional<Point>&, WindowResizeOption) override {
        m_state.fullscreen = fullscreen;
        return true;
    }

private:
    // Process thread.
    static void WindowProcedure(const sys::win::Message& message) {
        if (message.message == sys::win::WM_CLOSE) {
            Logger.write(LogKind::Trace, U"WM_CLOSE");
            HalvernEngine::instance->getSystem()->reportUserActions(UserAction::CloseButtonClicked);
        }
    }

    WindowState m_state;
    detail::SubsystemLog m_log{U"CWindow"};
};

} // namespace hvn
