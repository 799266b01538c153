#pragma once
#include "framework/core/engine.hpp"
#include "framework/core/interfaces/system.hpp"
#include "framework/core/interfaces/window.hpp"
#include "framework/core/logger.hpp"
#include "framework/core/subsystem_log.hpp"
#include "framework/core/system.hpp"
#include "sys/win/process_thread.hpp"

namespace hvn {

// Back-end not built yet: no window opens; a close request (SIGINT, SIGTERM) still ends the loop.
class CWindow final : public IHalvernWindow {
public:
    ~CWindow() override { sys::win::SetWindowProcedure(nullptr); }

    void init() override {
        m_log.initEmpty();
        sys::win::SetWindowProcedure(&WindowProcedure);
    }
    void show(bool) override {}
    void update() override {}

private:
    // Process thread.
    static void WindowProcedure(const sys::win::Message& message) {
        if (message.kind == sys::win::MessageKind::Close) {
            Logger.write(LogKind::Trace, U"WM_CLOSE");
            HalvernEngine::instance->getSystem()->reportUserActions(UserAction::CloseButtonClicked);
        }
    }

    detail::SubsystemLog m_log{U"CWindow"};
};

} // namespace hvn
