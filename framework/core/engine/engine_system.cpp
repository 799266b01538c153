/*
 * Brings the subsystems up in a fixed order, then runs one frame step per update. A step first
 * finishes the frame just drawn (print, flush, present), then decides whether the loop goes on,
 * and only then advances the counters, the scene time and the input for the next frame. Other
 * threads reach it through two atomics, the pending user actions and the device-change flag, which
 * each step takes and clears in one exchange.
 */
#include "framework/core/engine/engine_system.hpp"

#include "framework/core/api/system.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/time/date_time.hpp"
#include "framework/core/time/time.hpp"

namespace hvn {

namespace {

void LogLocalDateTime() {
    Logger.write(LogKind::Info, U"ℹ️ " + DateTime::Now().format(U"yyyy/M/d HH:mm:ss"));
}

struct UserActionLine {
    uint32 bit;
    const char32_t* text;
};

// The order is the priority: logUserAction stops at the first line whose bit is set, so an end
// request hides a close button reported in the same frame.
constexpr UserActionLine UserActionLines[] = {
    {System::SessionEnd, U"🚪 System::Update(): the process has been asked to end"},
    {UserAction::CloseButtonClicked, U"🚪 System::Update(): `UserAction::CloseButtonClicked` has occurred"},
    {UserAction::EscapeKeyDown, U"🚪 System::Update(): `UserAction::EscapeKeyDown` has occurred"},
    {UserAction::WindowDeactivated, U"🚪 System::Update(): `UserAction::WindowDeactivated` has occurred"},
    {UserAction::AnyKeyDown, U"🚪 System::Update(): `UserAction::AnyKeyDown` has occurred"},
    {UserAction::MouseButtonDown, U"🚪 System::Update(): `UserAction::MouseButtonDown` has occurred"},
    {System::ExitRequested, U"🚪 System::Update(): System::Exit() has been called"},
};

} // namespace

// The logger's slot comes after this one and destruction follows slot order, so the logger still
// takes these lines.
CSystem::~CSystem() {
    Logger.write(LogKind::Info, U"✅ Halvern engine has terminated");
    LogLocalDateTime();
}

void CSystem::init() {
    Logger.write(LogKind::Trace, U"CSystem::init()");
    LogLocalDateTime();
    Logger.write(LogKind::Info, U"⌛ Preparing for setup...");
    Logger.write(LogKind::Info, U"ℹ️ Halvern Engine version 0.4.3.1 (Windows Desktop)");

    // An exception from one init skips the rest and leaves m_initState at 0; RunEngineLife reports
    // it and gives up the start. The script host is not in this list: MainThreadProc initialises
    // it on the application thread.
    const HalvernEngine& e = *HalvernEngine::instance;
    e.getCPU()->init();
    e.getProfiler()->init();
    e.getImageFormat()->init();
    e.getObjectDetection()->init();
    e.getWindow()->init();
    e.getCursor()->init();
    e.getKeyboard()->init();
    e.getMouse()->init();
    e.getGamepad()->init();
    e.getXInput()->init();
    e.getTextInput()->init();
    e.getTextToSpeech()->init();
    e.getClipboard()->init();
    e.getDragDrop()->init();
    e.getCodec()->init();
    e.getAudioFormat()->init();
    e.getAudio()->init();
    e.getFFT()->init();
    e.getNetwork()->init();
    e.getToastNotification()->init();
    e.getGraphics()->init(); // also shaders, textures and the 2D renderer
    e.getScreenCapture()->init();
    e.getFont()->init();
    e.getSDFFont()->init();
    e.getGUI()->init();
    e.getEffect()->init();
    e.getPrint()->init();
    e.getAsset()->init();

    e.getCursor()->update();
    m_initState = 1;
    Logger.write(LogKind::Info, U"✅ Halvern engine setup completed");
}

bool CSystem::update() {
    if (!m_stepArmed) return false;
    // Lowered first and raised again only at the end, so after a step that returned false, further
    // calls return false at once until armUpdate is called.
    m_stepArmed = false;

    const HalvernEngine& e = *HalvernEngine::instance;
    if (m_initState == 1) {
        e.getWindow()->show(true);
        m_initState = 2;
        e.getCursor()->applyStyleImmediately(0);
    }

    e.getPrint()->draw();
    e.getGraphics()->flush();
    e.getProfiler()->afterFlush();
    if (!e.getGraphics()->present()) return false;

    // The exchange loses no bit reported meanwhile by another thread: it lands in this step or the
    // next. SessionEnd is carried over from step to step, while the other bits last for one.
    m_lastUserActions = m_pendingUserActions.exchange(0) | (m_lastUserActions & System::SessionEnd);
    // ExitRequested and SessionEnd end the loop even when the termination triggers are 0.
    if (const uint32 ending = m_lastUserActions & (m_terminationTriggers | System::ExitRequested | System::SessionEnd)) {
        logUserAction(ending);
        return false;
    }

    if (!e.getProfiler()->update()) return false;

    ++m_systemFrameCount;
    // Added as unsigned because setUserFrameCount accepts any value: 2147483647 goes on to
    // -2147483648 without signed overflow.
    m_userFrameCount = static_cast<int32>(static_cast<uint32>(m_userFrameCount) + 1u);
    updateSceneTime();

    // Taken once, so that the gamepad and XInput updates see the same answer.
    const bool deviceChanged = m_deviceChanged.exchange(false);
    e.getWindow()->update();
    e.getGraphics()->clear();
    e.getAsset()->update();
    e.getCursor()->update();
    e.getGamepad()->update(deviceChanged);
    e.getXInput()->update(deviceChanged);
    e.getKeyboard()->update();
    e.getMouse()->update();
    e.getTextInput()->update();
    e.getTextToSpeech()->update();
    e.getDragDrop()->update();
    e.getLicenseManager()->update();
    e.getScreenCapture()->update();
    e.getEffect()->update();

    m_stepArmed = true;
    return true;
}

void CSystem::updateSceneTime() {
    const uint64 now = Time::GetNanosec();
    // A last time of 0 means no step has been timed yet, so the first delta is 0. Time cut off by
    // maxDeltaTime is dropped, not made up later: with a maximum of 0.1, a stall of 3 s moves the
    // scene time by 0.1.
    double delta = (m_lastFrameTime == 0) ? 0.0 : static_cast<double>(now - m_lastFrameTime) / 1e9;
    if (delta > m_sceneTime.maxDeltaTime) delta = m_sceneTime.maxDeltaTime;
    m_sceneTime.deltaTime = delta;
    m_sceneTime.time += delta;
    m_lastFrameTime = now;
}

void CSystem::onDeviceChange() {
    Logger.write(LogKind::Trace, U"CSystem::onDeviceChange()");
    m_deviceChanged.exchange(true);
}

void CSystem::logUserAction(uint32 userActions) {
    for (const UserActionLine& line : UserActionLines) {
        if (userActions & line.bit) {
            Logger.write(LogKind::Info, line.text);
            return;
        }
    }
}

} // namespace hvn
