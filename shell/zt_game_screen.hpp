#pragma once
// Putting the game on the window: the play target made ready for the play-area draw, the screen
// pass from the layer target into the screen target (colour adjustment, the optional CRT grid
// with its colour shift and rim), and the window pass with its smoothing and scan lines. The screen
// pass draws through the colour-adjust shader; the shifted red pass samples a blurred copy of the
// layer target in ScreenTarget2.
// Application thread only.
#include <functional>

#include "framework/core/values/rect.hpp"

class ZT_RENDER_SINK;
class ZT_SHELL_DEVICE;
struct ZT_PLAYER_SETTINGS;

// The colour-adjust constants: brightness offset, contrast exponent, saturation amount, unused.
struct ZT_ADJUST_CONSTANTS {
    float brightness = 0.0f;
    float contrast = 1.0f;
    float saturation = 0.0f;
    float unused = 0.0f;
};
ZT_ADJUST_CONSTANTS ZT_AdjustConstants(const ZT_PLAYER_SETTINGS& settings) noexcept;

// Fills the device's 33 x 33 curved grid over the rectangle (SURFACE_N curvature, OVERSCAN_N).
void ZT_FillCurvedGrid(ZT_SHELL_DEVICE& device, const hvn::RectF& rect);

// Clears the play target to opaque black and runs draw with it as the render target, untextured
// and opaque; the previous target comes back after. Nothing without a play target.
void ZT_DrawIntoPlayTarget(ZT_SHELL_DEVICE& device, ZT_RENDER_SINK& sink, const std::function<void()>& draw);

// The layer target into the current render target (the screen target), then the play targets swap.
void DrawGameScreen(ZT_SHELL_DEVICE& device, const hvn::RectF& rect);
// The screen target into the current render target (the window).
void PresentGameScreen(ZT_SHELL_DEVICE& device, const hvn::RectF& rect);
