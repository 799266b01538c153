// A form painted by the real renderer on a headless device, compared with a reference picture
// (see tests/ruk/picture.hpp for remaking it).
#include <gtest/gtest.h>

#include <memory>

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
    raised->Glyph = 16;
    form->Align(form->Rect);
    form->Realign();
    desktop->ActivateForm(form, false);
    ruk::test::PaintInto(*desktop, target);
    renderer().flush();
    ruk::test::ExpectMatchesReference(target, "form.png");
}

} // namespace form_picture_test
