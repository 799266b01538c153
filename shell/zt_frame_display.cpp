/*
 * Each function settles one display choice for the frame from the values passed in and hands it to
 * framework-wide state.
 */
#include "shell/zt_frame_display.hpp"

#include "QD/qd_project.hpp"
#include "framework/core/api/cursor.hpp"
#include "framework/core/api/scene.hpp"
#include "framework/graphics/d3d11_swap_chain.hpp"
#include "shell/zt_player_settings.hpp"

bool ZT_UpdateSystemCursor(std::int32_t uiScalePercent) {
    const bool soft = uiScalePercent == 100 ? hvn::Cursor::OnClientRect() : true;
    if (soft) {
        hvn::Cursor::RequestStyle(hvn::CursorStyle::Hidden);
    }
    return soft;
}

bool ZT_ApplyResolvedDrawing(std::int32_t uiScalePercent, const QD_PROJECT* project,
                             const ZT_PLAYER_SETTINGS& settings) {
    // A scale other than 100 is enough alone, even with no project; the other route needs all its
    // conditions and tests project before reading it.
    const bool resolved = uiScalePercent != 100 || (project != nullptr && !project->MONITORRES && settings.FilterA == 1 &&
                                                    settings.SizeScale == 0 && settings.FullScreen != 0);
    hvn::Scene::SetResolvedDrawing(resolved);
    return resolved;
}

void ZT_ApplyVSync(std::int32_t& vsync, std::int32_t fps) noexcept {
    // The caller's own flag is cleared, so it stays off if fps later returns to 60.
    if (fps != 60) {
        vsync = 0;
    }
    hvn::Graphics::PresentSyncInterval = vsync != 0 ? 1u : 0u;
}
