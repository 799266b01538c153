// A form painted by the real renderer on a headless device, compared with a reference picture.
// To remake the reference after a deliberate change of look, run this test with
// HVN_WRITE_PICTURE set to a PNG path, look at the picture, and copy it over data/form.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "framework/graphics/graphics2d.hpp"
#include "framework/core/unicode.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"
#include "ruk/button.hpp"
#include "ruk/desktop.hpp"
#include "tests/framework/graphics/renderer2d_engine.hpp"
#include "tests/ruk/toolkit_fixture.hpp"
#include "tests/support/test_data_dir.hpp"

namespace {

constexpr hvn::int32 Width = 160;
constexpr hvn::int32 Height = 120;

class FormPicture : public hvn::test::Renderer2DEngine {};

TEST_F(FormPicture, MatchesTheReference) {
    // Painted into a render texture of its own, so the picture does not depend on the scene.
    const hvn::RenderTexture target(hvn::Point{Width, Height}, hvn::ColorF(0.25, 0.35, 0.5, 1.0));
    ruk::test::FakeInput input;
    input.pos = {-100, -100};
    auto desktop = std::make_unique<ruk::DESKTOP>(input);
    desktop->SetBounds({0, 0, Width, Height});
    desktop->Align(desktop->Rect);
    desktop->Realign();

    auto* form = new ruk::FORM(desktop.get(), desktop.get());
    form->SetBounds({8, 12, 144, 96});
    auto* sunken = new ruk::COMPONENT(form, form->Client);
    sunken->BevelStyle = 2;
    sunken->SetBounds({8, 8, 40, 24});
    auto* raised = new ruk::BUTTON(form, form->Client);
    raised->SetBounds({56, 8, 48, 24});
    raised->GlyphKind = 16;
    form->Align(form->Rect);
    form->Realign();
    desktop->ActivateForm(form, false);
    desktop->Update();
    {
        const hvn::ScopedRenderTarget2D scoped(target);
        desktop->PaintPass();
    }
    renderer().flush();

    hvn::Image drawn;
    target.readAsImage(drawn);
    ASSERT_EQ(drawn.width(), Width);
    drawn.forEachPixel([](hvn::Color& c) { c.a = 255; });
    if (const char* out = std::getenv("HVN_WRITE_PICTURE")) {
        ASSERT_TRUE(drawn.savePNG(hvn::Unicode::FromUTF8(out), hvn::PNGFilter::None));
    }

    const hvn::Image reference(hvn::Unicode::FromUTF8(hvn::test::DataPath("form.png")));
    ASSERT_EQ(reference.width(), Width);
    ASSERT_EQ(reference.height(), Height);
    // Software rasterisers may round edges differently: a few steps per channel anywhere, and a
    // handful of antialiased edge pixels further off.
    int far = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const hvn::Color a = drawn[y][x], b = reference[y][x];
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            if (d > 48) ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs by " << d;
            if (d > 6) ++far;
        }
    EXPECT_LE(far, Width * Height / 100);
}

} // namespace
