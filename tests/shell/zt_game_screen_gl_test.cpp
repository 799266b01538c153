// The screen pass through the real renderer on a headless GL device: the colour-adjust shader
// changes the layer target's colours as the options say, and the colour shift blurs.
#include <gtest/gtest.h>

#include "QD/qd_project.hpp"
#include "framework/media/image.hpp"
#include "shell/zt_game_screen.hpp"
#include "shell/zt_gpu_sink.hpp"
#include "shell/zt_shell_device.hpp"
#include "tests/framework/graphics/renderer2d_engine.hpp"
#include "tests/shell/fake_input.hpp"

namespace {

constexpr std::int32_t kSide = 8;

class GameScreenGL : public hvn::test::Renderer2DEngine {
protected:
    // The layer target in one colour through the screen pass; the centre pixel of the result.
    hvn::Color ScreenPass(const ZT_PLAYER_SETTINGS& settings, const hvn::ColorF& layer) {
        QD_PROJECT project;
        FakeInput input;
        ZT_GPU_SINK sink(renderer());
        ZT_SHELL_DEVICE device(project, input, sink);
        device.Settings = settings;
        device.ScreenTarget = hvn::RenderTexture(hvn::Point{kSide, kSide}, layer);
        device.ScreenTarget2 = hvn::RenderTexture(hvn::Point{kSide, kSide}, hvn::ColorF(0, 0, 0, 1));
        const hvn::RenderTexture out(hvn::Point{kSide, kSide}, hvn::ColorF(0, 0, 0, 1));
        {
            const ZT_SCOPED_TARGET target(sink, out);
            DrawGameScreen(device, {0, 0, kSide, kSide});
        }
        renderer().flush();
        hvn::Image image;
        out.readAsImage(image);
        return image[kSide / 2][kSide / 2];
    }
};

ZT_PLAYER_SETTINGS Adjusted(std::int32_t brightness, std::int32_t contrast, std::int32_t saturate) {
    ZT_PLAYER_SETTINGS s;
    s.Adjust = 1;
    s.Brightness = brightness;
    s.Contrast = contrast;
    s.Saturate = saturate;
    return s;
}

void ExpectNear(const hvn::Color& got, double r, double g, double b) {
    EXPECT_NEAR(got.r, r * 255.0, 2.0);
    EXPECT_NEAR(got.g, g * 255.0, 2.0);
    EXPECT_NEAR(got.b, b * 255.0, 2.0);
    EXPECT_EQ(got.a, 255);
}

} // namespace

TEST_F(GameScreenGL, AdjustShaderAppliesContrastSaturationAndBrightness) {
    const hvn::ColorF layer(0.25, 0.5, 0.75, 1.0);
    struct Case {
        const char* name;
        ZT_PLAYER_SETTINGS settings;
        double r, g, b;
    };
    const double gray = 0.3 * 0.25 + 0.59 * 0.5 + 0.11 * 0.75;
    const Case cases[] = {
        {"off", ZT_PLAYER_SETTINGS{}, 0.25, 0.5, 0.75},
        {"defaults", Adjusted(50, 50, 50), 0.25, 0.5, 0.75},
        {"brighter", Adjusted(75, 50, 50), 0.5, 0.75, 1.0},
        // Exponent 2 on the upper curve: 1 - (2|1 - c|)^2 / 2, the low end clamped at 0.
        {"contrast", Adjusted(50, 100, 50), 0.0, 0.5, 0.875},
        {"grayer", Adjusted(50, 50, 0), (0.25 + gray) / 2, (0.5 + gray) / 2, (0.75 + gray) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(ScreenPass(c.settings, layer), c.r, c.g, c.b);
    }
}

TEST_F(GameScreenGL, ColourShiftKeepsAFlatScreenFlat) {
    // Red from the blurred copy, green and blue from the layer: on a flat colour every pass agrees.
    ZT_PLAYER_SETTINGS s;
    s.CrtEffect = 1;
    s.ColorShiftN = 10;
    ExpectNear(ScreenPass(s, hvn::ColorF(0.25, 0.5, 0.75, 1.0)), 0.25, 0.5, 0.75);
}
