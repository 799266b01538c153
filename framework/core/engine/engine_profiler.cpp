/*
 * Turns calls of update into a frame rate, keeps the draw totals of the last closed frame and
 * watches for assets created and released in 30 frames running. Between updates, reports add to
 * the current frame's totals and to element 0 of two histories; update then closes that frame and
 * opens the next. Its false return makes CSystem::update return false too.
 */
#include "framework/core/engine/engine_profiler.hpp"

#include <algorithm>

#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/graphics.hpp"
#include "framework/core/interfaces/window.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/api/message_box.hpp"
#include "framework/core/api/profiler.hpp"
#include "framework/core/engine/subsystem_log.hpp"

namespace hvn {

namespace {
constexpr char32_t AssetCreationWarning[] =
    U"🔥 Assets have been created and released every frame. Set "
    U"Profiler::EnableAssetCreationWarning(false) to suppress this assertion.";

// A zero fails the test until it has moved past element 29, so one frame without a creation or a
// release puts the warning off by 30 updates.
bool AllPositive(const std::array<int32, CProfiler::WarningFrames>& history) {
    return std::all_of(history.begin(), history.end(), [](int32 count) { return count > 0; });
}

// One frame older: element i moves to i + 1, the oldest drops out, the current frame starts at 0.
void Shift(std::array<int32, CProfiler::WarningFrames>& history) {
    std::shift_right(history.begin(), history.end(), 1);
    history[0] = 0;
}
} // namespace

CProfiler::~CProfiler() {
    detail::LogDestroyed(U"CProfiler");
}

void CProfiler::init() {
    detail::LogInitStarted(U"CProfiler");
    if (!m_period.isRunning()) m_period.start();
    detail::LogInitialized(U"CProfiler");
}

bool CProfiler::update() {
    // With an update every 20 ms, those at 20 to 980 ms add 49 to the 1 carried over, and the one
    // at 1000 ms stores 50.
    if (m_period.usF() / 1000.0 < 1000.0) {
        ++m_frameCounter;
    } else {
        // The frame that closes a period is the first of the next one.
        m_fps = m_frameCounter;
        m_frameCounter = 1;
        m_period.restart();
    }

    m_lastStat = m_currentStat;
    m_currentStat = {};

    // Tested before the shift, while element 0 still counts the frame being closed. The histories
    // move on with the warning off too, so enabling it can fire at the very next update.
    if (m_assetCreationWarning && AllPositive(m_creationHistory) && AllPositive(m_releaseHistory)) {
        Logger.write(LogKind::Error, AssetCreationWarning);
        System::ShowMessageBox(U"Asset creation report", AssetCreationWarning, MessageBoxStyle::Error,
                               MessageBoxButtons::OK);
        return false;
    }
    Shift(m_creationHistory);
    Shift(m_releaseHistory);
    return true;
}

void CProfiler::reportDrawcalls(uint64 drawCalls, uint64 triangles) {
    m_currentStat.drawCalls += static_cast<int64>(drawCalls);
    m_currentStat.triangles += static_cast<int64>(triangles);
}

String CProfiler::getSimpleStatistics() const {
    const HalvernEngine& engine = *HalvernEngine::instance;
    const Point client = engine.getWindow()->getState().clientSize;
    const Point scene = engine.getGraphics()->getSceneSize();
    return FormatPlaceholders(U"{} FPS | W {}x{} | S {}x{}", m_fps, client.x, client.y, scene.x, scene.y);
}

} // namespace hvn
