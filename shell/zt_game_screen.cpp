/*
 * Turns the player's display settings into draws on the shell device, in stages that share the
 * device's target fields, blend mode and sampler. The screen pass samples ScreenTarget and the
 * window pass samples OutputTarget. Both draw into whichever render target is current, so the
 * caller must set the right one before each. Each pass picks its source through UseTarget, skips
 * the picture when that source does not exist, and deselects it afterwards. The play draw fills
 * PlayTarget, which the screen pass swaps with PlayTarget2 as it ends, so the order of calls
 * decides which texture is filled next.
 */
#include "shell/zt_game_screen.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "shell/zt_render_sink.hpp"
#include "shell/zt_shell_device.hpp"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr hvn::Float4 kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr hvn::Float4 kNoAdd{0.0f, 0.0f, 0.0f, 0.0f};
constexpr std::int32_t kLinear = 1;
constexpr std::int32_t kPoint = 0;

double Sign(double v) noexcept { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

// A quad as a two-triangle strip: top-left, top-right, bottom-left, bottom-right.
void DrawQuad(ZT_SHELL_DEVICE& device, const hvn::RectF& r, float u0, float v0, float u1, float v1) {
    const auto x0 = static_cast<float>(r.x);
    const auto y0 = static_cast<float>(r.y);
    const auto x1 = static_cast<float>(r.x + r.w);
    const auto y1 = static_cast<float>(r.y + r.h);
    const std::array<ZT_VERTEX, 4> quad{{
        {x0, y0, 0.0f, 1.0f, kWhite, 0, u0, v0},
        {x1, y0, 0.0f, 1.0f, kWhite, 0, u1, v0},
        {x0, y1, 0.0f, 1.0f, kWhite, 0, u0, v1},
        {x1, y1, 0.0f, 1.0f, kWhite, 0, u1, v1},
    }};
    device.DrawPrimitives(ZT_PRIM_STRIP, 2, quad.data());
}

// Makes a screen target the device's current texture; false when it does not exist.
bool UseTarget(ZT_SHELL_DEVICE& device, const std::optional<hvn::RenderTexture>& target) {
    // The flag and the handle change together, so the flag is never set while TargetTexture is
    // empty. Passing an empty target is how the passes let go of their source.
    device.TextureIsTarget = target.has_value();
    device.TargetTexture = target;
    return target.has_value();
}

} // namespace

// With Adjust off, the struct's defaults are the neutral values. With it on, a setting of 50 is
// neutral too: brightness 50 * 0.01 - 0.5 = 0, contrast 50 * 0.02 = 1, saturation 0.
ZT_ADJUST_CONSTANTS ZT_AdjustConstants(const ZT_PLAYER_SETTINGS& s) noexcept {
    if (s.Adjust == 0) {
        return {};
    }
    ZT_ADJUST_CONSTANTS c;
    c.brightness = static_cast<float>(s.Brightness * 0.01 - 0.5);
    // The clamp keeps the exponent above zero: a setting of 0 gives 0.03, and 100 or more gives 2.
    c.contrast = static_cast<float>(std::clamp(s.Contrast * 0.01 * 2.0, 0.03, 2.0));
    // The sign is reversed: a setting of 0 gives 0.5 and 100 gives -0.5. Subtracting in double
    // cannot overflow.
    c.saturation = static_cast<float>((50.0 - s.Saturate) * 0.01); // the options file may hold any int32
    return c;
}

void ZT_FillCurvedGrid(ZT_SHELL_DEVICE& device, const hvn::RectF& r) {
    // SurfaceN is in units of a 960 x 540 screen, so the bend keeps its proportion at other sizes.
    const double sx = r.w / 960.0;
    const double sy = r.h / 540.0;
    const double surface = device.Settings.SurfaceN;
    const double overscan = device.Settings.OverscanN;
    constexpr std::int32_t kLast = ZT_GRID_SIDE - 1;
    for (std::int32_t i = 0; i < ZT_GRID_SIDE; ++i) {
        for (std::int32_t j = 0; j < ZT_GRID_SIDE; ++j) {
            const double u = static_cast<double>(j) / kLast;
            const double v = static_cast<double>(i) / kLast;
            const double a = 2.0 * u - 1.0;
            const double b = 2.0 * v - 1.0;
            // Squaring loses which side of the centre the point is on, so the sign is put back for
            // the push below.
            const double a2 = a * a * Sign(a);
            const double b2 = b * b * Sign(b);
            // The product is zero on both centre lines and greatest in the corners, so edge
            // midpoints stay on the rectangle while corners move inward. With SurfaceN 20 on a
            // 1920 x 1080 rectangle, a corner moves 20 * 2 = 40 across and 20 * 0.8 * 2 = 32 down
            // or up.
            const double k = surface * std::abs(a2) * std::abs(b2);
            ZT_VERTEX& g = device.Grid[static_cast<std::size_t>(i * ZT_GRID_SIDE + j)];
            g.x = static_cast<float>(r.x + r.w * u - k * Sign(a2) * sx);
            g.y = static_cast<float>(r.y + r.h * v - k * Sign(b2) * 0.8 * sy);
            // Overscan narrows the sampled range about the centre: 100 gives a span of 1.25, so u
            // runs from 0.1 to 0.9 and the picture's borders are cut off. Zero or less samples the
            // whole picture.
            const double span = overscan > 0.0 ? (overscan + 400.0) / 400.0 : 1.0;
            g.u = static_cast<float>((u - 0.5) / span + 0.5);
            g.v = static_cast<float>((v - 0.5) / span + 0.5);
            g.mul = kWhite;
            g.offset = 0;
        }
    }
}

void ZT_DrawIntoPlayTarget(ZT_SHELL_DEVICE& device, ZT_RENDER_SINK& sink, const std::function<void()>& draw) {
    if (!device.PlayTarget) {
        return;
    }
    sink.ClearRenderTexture(*device.PlayTarget, kOpaqueBlack);
    const ZT_SCOPED_TARGET target(sink, device.PlayTarget);
    // Whatever texture an earlier pass left selected is dropped, so draw starts from a known
    // state.
    device.texture = nullptr;
    device.TextureIsTarget = false;
    device.SetBlendMode(ZT_BLEND_OPAQUE);
    draw();
}

void DrawGameScreen(ZT_SHELL_DEVICE& device, const hvn::RectF& r) {
    const ZT_PLAYER_SETTINGS& s = device.Settings;
    const std::int32_t filterA = s.FilterA != 0 ? kLinear : kPoint;
    const ZT_ADJUST_CONSTANTS adjust = ZT_AdjustConstants(s);
    if (UseTarget(device, device.ScreenTarget)) {
        std::optional<ZT_SCOPED_ADJUST> shader(std::in_place, device.Sink(),
                                               hvn::Float4{adjust.brightness, adjust.contrast, adjust.saturation,
                                                           adjust.unused});
        if (s.CrtEffect == 0) {
            device.SetBlendMode(ZT_BLEND_OPAQUE);
            device.SetSamplerState(filterA, 0);
            DrawQuad(device, r, 0.0f, 0.0f, 1.0f, 1.0f);
        } else {
            // The grid is filled once for all the tinted passes and depends only on the rectangle
            // and the settings.
            ZT_FillCurvedGrid(device, r);
            if (s.ColorShiftN <= 0) {
                device.SetBlendMode(ZT_BLEND_OPAQUE);
                device.SetSamplerState(filterA, 0);
                device.DrawScreenTinted({1, 1, 1, 1}, kNoAdd, 0.0, 0.0);
            } else {
                // The setting is in hundredths: 50 shifts red by -0.5 and green by 0.5, while blue
                // stays in place.
                const double e = s.ColorShiftN * 0.01;
                device.SetBlendMode(ZT_BLEND_OPAQUE);
                device.SetSamplerState(kLinear, 0);
                // An opaque red pass without shift goes down first, so the shifted red pass after
                // it lies over red picture and not over the target's old content.
                device.DrawScreenTinted({1, 0, 0, 1}, kNoAdd, 0.0, 0.0);
                // The red edge comes from a blurred copy; without the blur target it stays sharp.
                if (device.ScreenTarget2) {
                    device.Sink().GaussianBlur(*device.ScreenTarget, *device.ScreenTarget2, {e, e});
                    UseTarget(device, device.ScreenTarget2);
                }
                device.SetSamplerState(filterA, 0);
                device.DrawScreenTinted({1, 0, 0, 1}, kNoAdd, -e, 0.0);
                UseTarget(device, device.ScreenTarget);
                // Green and blue add to the red already drawn. Red must therefore come first and
                // opaque; where the three agree, white adds up to (1, 1, 1) again.
                device.SetBlendMode(ZT_BLEND_ADD);
                device.SetSamplerState(kLinear, 0);
                device.DrawScreenTinted({0, 1, 0, 1}, kNoAdd, e, 0.0);
                device.SetSamplerState(filterA, 0);
                device.DrawScreenTinted({0, 0, 1, 1}, kNoAdd, 0.0, 0.0);
            }
            // The rim is untextured black fading out: drawn with the renderer's own shader, as the
            // adjust shader would sample whatever texture the slot holds.
            shader.reset();
            if (s.SurfaceN > 0) {
                device.DrawCurvedScreen(r.w * 0.5, r.h * 0.5);
            }
        }
    }
    UseTarget(device, std::nullopt);
    // The swap happens even when there was no screen target to draw.
    std::swap(device.PlayTarget, device.PlayTarget2);
}

void PresentGameScreen(ZT_SHELL_DEVICE& device, const hvn::RectF& r) {
    const ZT_PLAYER_SETTINGS& s = device.Settings;
    if (UseTarget(device, device.OutputTarget)) {
        // The size test also guards the divisions below against an empty rectangle.
        const bool smooth = s.FilterB != 0 && r.w > 0.0 && r.h > 0.0;
        const auto du = smooth ? static_cast<float>(0.5 / r.w) : 0.0f;
        const auto dv = smooth ? static_cast<float>(0.5 / r.h) : 0.0f;
        device.SetBlendMode(ZT_BLEND_OPAQUE);
        device.SetSamplerState(smooth ? kLinear : kPoint, 0);
        // Both ends move by the same half pixel of the rectangle, so the picture shifts without
        // being scaled: at width 1280, u runs from about 0.00039 to 1.00039.
        DrawQuad(device, r, du, dv, 1.0f + du, 1.0f + dv);
    }
    UseTarget(device, std::nullopt);
    if (s.CrtEffect != 0 && s.ScanlineN > 0) {
        device.SetSamplerState(kPoint, 0);
        // The casts drop fractions, so a width of 1279.6 covers 1279 pixels.
        hvn::Rect lines(static_cast<std::int32_t>(r.x), static_cast<std::int32_t>(r.y), static_cast<std::int32_t>(r.w),
                        static_cast<std::int32_t>(r.h));
        device.DrawScanlines(lines);
    }
}
