// A form painted by the real renderer on a headless device, compared with a reference picture
// (see tests/ruk/picture.hpp for remaking it).
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "framework/graphics/graphics2d.hpp"
#include "framework/math/round_rect.hpp"
#include "framework/media/image.hpp"
#include "ruk/button.hpp"
#include "ruk/desktop.hpp"
#include "tests/framework/graphics/renderer2d_engine.hpp"
#include "tests/ruk/picture.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace form_picture_test {

constexpr hvn::int32 Width = 160;
constexpr hvn::int32 Height = 120;

class FormPicture : public hvn::test::Renderer2DEngine {};

TEST_F(FormPicture, MatchesTheReference) {
    const hvn::RenderTexture target(hvn::Point{Width, Height}, hvn::ColorF(0.25, 0.35, 0.5, 1.0));
    ruk::test::FakeInput input;
    input.pos = {-100, -100};
    auto desktop = ruk::test::PictureDesktop(input, Width, Height);

    auto* form = new ruk::FORM(desktop.get(), desktop.get());
    form->SetBounds({8, 12, 144, 96});
    auto* sunken = new ruk::COMPONENT(form, form->Client);
    sunken->BevelStyle = 2;
    sunken->SetBounds({8, 8, 40, 24});
    auto* raised = new ruk::BUTTON(form, form->Client);
    raised->SetBounds({56, 8, 48, 24});
    raised->Glyph = 16;
    form->Align(form->Rect);
    form->Realign();
    desktop->ActivateForm(form, false);
    ruk::test::PaintInto(*desktop, target);
    renderer().flush();
    ruk::test::ExpectMatchesReference(target, "form.png");
}

// The form's shadow is left out under its opaque face when the scissor can cut it; the picture
// must be the one of the whole shadow, at fractional scales too and without the frame's rings
// (the face then reaches the outline).
TEST_F(FormPicture, TheShadowCutUnderTheFaceLeavesThePictureAsIs) {
    struct Case {
        const char* name;
        double scale;
        hvn::int32 frameKind;
    };
    const Case cases[] = {{"framed", 1.0, 1}, {"framed at 125 %", 1.25, 1}, {"frameless", 1.0, 0}, {"frameless at 130 %", 1.3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ruk::test::FakeInput input;
        input.pos = {-100, -100};
        auto desktop = ruk::test::PictureDesktop(input, Width, Height);
        desktop->HideFrame = true;  // the shadow falls on the target's own colour
        desktop->SetUIScale(c.scale);
        auto* form = new ruk::FORM(desktop.get(), desktop.get());
        form->FrameKind = c.frameKind;
        form->SetBounds({23, 17, 101, 67});
        form->Align(form->Rect);
        form->Realign();
        desktop->ActivateForm(form, false);

        // Painted as the form paints its shadow, and with the whole shadow drawn first by hand in
        // its place; both under the scissor, and read back.
        const auto paint = [&](bool whole) {
            const hvn::RenderTexture target(hvn::Point{Width * 2, Height * 2}, hvn::ColorF(0.9, 0.8, 0.2, 1.0));
            const hvn::ScopedRenderStates2D states(hvn::Graphics2D::GetBlendState(),
                                                   hvn::RasterizerState(hvn::RasterizerState::SolidCullNoneScissor),
                                                   hvn::Graphics2D::GetSamplerState(0));
            desktop->Update();
            {
                const hvn::ScopedRenderTarget2D scoped(target);
                form->ShadowStyle = whole ? 0 : 1;
                if (whole) hvn::RoundRect(23, 17, 101, 67, 5).drawShadow(hvn::Vec2(0, 0), form->ShadowBlur, form->ShadowSpread, hvn::ColorF(0, 0, 0, 0.5));
                desktop->PaintPass();
                form->ShadowStyle = 1;
            }
            renderer().flush();
            hvn::Image picture;
            target.readAsImage(picture);
            return std::pair(std::move(picture), renderer().lastFlushStatistics().drawCalls);
        };
        const auto [cut, cutDraws] = paint(false);
        const auto [whole, wholeDraws] = paint(true);
        EXPECT_GT(cutDraws, wholeDraws) << "the shadow was not cut";
        ASSERT_EQ(cut.width(), whole.width());
        int differing = 0;
        for (int y = 0; y < cut.height(); ++y)
            for (int x = 0; x < cut.width(); ++x)
                if (cut[y][x] != whole[y][x] && ++differing <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs";
        EXPECT_EQ(differing, 0);
        // The shadow is there to see: the target's colour is darkened around the form.
        const hvn::int32 below = static_cast<hvn::int32>((17 + 67 + 6) * c.scale);
        EXPECT_LT(whole[below][static_cast<hvn::int32>(60 * c.scale)].r, 0.9 * 255 - 10);
    }
}

} // namespace form_picture_test
