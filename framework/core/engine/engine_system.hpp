#pragma once
// The system subsystem (engine holder slot 34): initialises every engine subsystem in a fixed
// order and runs the frame step behind System::Update.
//
// reportUserActions and onDeviceChange may run on any thread (the window procedure, System::Exit);
// everything else runs on the application thread. The two words they touch are atomic.
#include <atomic>

#include "framework/core/interfaces/system.hpp"

namespace hvn {

class CSystem final : public IHalvernSystem {
public:
    using SceneTime = hvn::SceneTime;

    CSystem() = default;
    ~CSystem() override;

    void init() override;
    void armUpdate() override { m_stepArmed = true; }
    bool update() override;
    void setTerminationTriggers(uint32 userActions) override { m_terminationTriggers = userActions; }
    uint32 getTerminationTriggers() const override { return m_terminationTriggers; }
    uint32 getUserActions() const override { return m_lastUserActions; }
    void reportUserActions(uint32 userActions) override { m_pendingUserActions.fetch_or(userActions); }
    uint32 getPendingUserActions() const override { return m_pendingUserActions.load(); }
    uint64 getSystemFrameCount() const override { return m_systemFrameCount; }
    int32 getUserFrameCount() const override { return m_userFrameCount; }
    void setUserFrameCount(int32 count) override { m_userFrameCount = count; }
    SceneTime& getSceneTime() override { return m_sceneTime; }
    void onDeviceChange() override;

    // Logs the first of the bits that ended the loop.
    static void logUserAction(uint32 userActions);

private:
    void updateSceneTime();

    std::atomic<uint32> m_pendingUserActions{0};
    uint32 m_lastUserActions = 0;
    uint32 m_terminationTriggers = 3;
    uint64 m_systemFrameCount = 0;
    int32 m_userFrameCount = 0;
    SceneTime m_sceneTime;
    uint64 m_lastFrameTime = 0;
    // 0 before init, 1 after init, 2 once the window has been shown.
    int32 m_initState = 0;
    bool m_stepArmed = true;
    std::atomic<bool> m_deviceChanged{false};
};

} // namespace hvn
