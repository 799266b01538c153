#pragma once
// What each frame sets of the display besides drawing: the system cursor, hidden while the toolkit
// draws its own; whether the scene is presented through its resolved copy; and the v-sync flag,
// handed to the presentation as its sync interval.
#include <cstdint>

class QD_PROJECT;
struct ZT_PLAYER_SETTINGS;

// Whether the toolkit draws its own cursor this frame: always when the window's UI scale is not
// 100 %, else while the mouse is over the client area. When it does, the system cursor is asked
// hidden (from the next frame's cursor update on), in play and under the toolkit's dialogs alike.
bool ZT_UpdateSystemCursor(std::int32_t uiScalePercent);

// Sets whether the scene is drawn into the window from its resolved copy, and returns it: when the
// UI scale is not 100 %, and in full screen with the magnification filter on when the scene is
// neither sized to the monitor nor given a window ratio (the fitted scene is then filtered as it
// is scaled). Otherwise the window is drawn straight from the multisampled scene.
bool ZT_ApplyResolvedDrawing(std::int32_t uiScalePercent, const QD_PROJECT* project,
                             const ZT_PLAYER_SETTINGS& settings);

// Clears the v-sync flag off 60 frames a second, then gives the presentation the flag as its sync
// interval: the next present waits for the display's vertical blank exactly when it is set.
void ZT_ApplyVSync(std::int32_t& vsync, std::int32_t fps) noexcept;
