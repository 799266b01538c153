#pragma once
// An engine whose main window is real (on whatever SDL video driver the environment picks) and
// whose system subsystem records the user actions the window procedure reports. The test thread
// is the process thread: native calls run inline and pump() delivers queued events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/core/api/monitor.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "sys/win/process_thread.hpp"

namespace hvn::test {

class RecordingSystem final : public IHalvernSystem {
public:
    void init() override {}
    void armUpdate() override {}
    bool update() override { return true; }
    void setTerminationTriggers(uint32) override {}
    uint32 getTerminationTriggers() const override { return 3; }
    uint32 getUserActions() const override { return m_actions; }
    void reportUserActions(uint32 actions) override { m_actions |= actions; }
    uint32 getPendingUserActions() const override { return m_actions; }
    uint64 getSystemFrameCount() const override { return 0; }
    int32 getUserFrameCount() const override { return 7; }
    void setUserFrameCount(int32) override {}
    SceneTime& getSceneTime() override { return m_time; }
    void onDeviceChange() override { ++m_deviceChanges; }

    // The actions reported since the last take.
    uint32 take() { return std::exchange(m_actions, 0u); }
    int deviceChanges() const { return m_deviceChanges; }

private:
    uint32 m_actions = 0;
    int m_deviceChanges = 0;
    SceneTime m_time;
};

inline bool OnX11() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::strcmp(driver, "x11") == 0;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a display the offscreen driver is taken; under xvfb-run the x11 one.
        if (!OnX11()) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        HalvernEngine::Factories factories = HalvernEngine::DefaultFactories();
        factories.createSystem = []() -> IHalvernSystem* { return new RecordingSystem; };
        m_engine = std::make_unique<HalvernEngine>(factories);
        window().init();
        pump();
        system().take();
    }
    void TearDown() override { m_engine.reset(); }

    IHalvernWindow& window() { return *m_engine->getWindow(); }
    IHalvernGraphics& graphics() { return *m_engine->getGraphics(); }
    RecordingSystem& system() { return static_cast<RecordingSystem&>(*m_engine->getSystem()); }
    void pump() { m_processThread.pumpMessages(100); }

    static Monitor PrimaryMonitor() {
        for (const Monitor& monitor : System::EnumerateMonitors()) {
            if (monitor.isPrimary) return monitor;
        }
        ADD_FAILURE() << "no primary monitor";
        return {};
    }

    sys::win::ProcessThread m_processThread;
    std::unique_ptr<HalvernEngine> m_engine;
};

} // namespace hvn::test
