// A form holding each push-button kind, labels, check boxes, a caption bar and a page control,
// painted by the real renderer on a headless device and compared with a reference picture (see
// tests/ruk/picture.hpp for remaking it).
#include <gtest/gtest.h>

#include <memory>

#include "ruk/button.hpp"
#include "ruk/caption.hpp"
#include "ruk/checkbox.hpp"
#include "ruk/desktop.hpp"
#include "ruk/label.hpp"
#include "ruk/page.hpp"
#include "tests/framework/graphics/renderer2d_engine.hpp"
#include "tests/ruk/picture.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace controls_picture_test {

using namespace ruk;

constexpr hvn::int32 Width = 240;
constexpr hvn::int32 Height = 180;

class ControlsPicture : public hvn::test::Renderer2DEngine {};

template <class T>
T* Add(FORM* form, COMPONENT* parent, const RECT& rect) {
    auto* c = new T(form, parent);
    c->SetBounds(rect);
    return c;
}

TEST_F(ControlsPicture, MatchesTheReference) {
    const hvn::RenderTexture target(hvn::Point{Width, Height}, hvn::ColorF(0.25, 0.35, 0.5, 1.0));
    test::FakeInput input;
    input.pos = {-100, -100};
    auto desktop = std::make_unique<DESKTOP>(input);
    desktop->SetBounds({0, 0, Width, Height});
    desktop->Align(desktop->Rect);
    desktop->Realign();

    auto* form = new FORM(desktop.get(), desktop.get());
    form->SetBounds({4, 4, 232, 172});
    COMPONENT* panel = form->Client;

    // Row 1: a plain glyph button, a radio pair with the second down, a toggle held down and a
    // disabled button with the glow always on.
    Add<BUTTON>(form, panel, {4, 4, 40, 22})->SetGlyph(9);
    for (int i = 0; i < 2; ++i) {
        auto* radio = Add<BUTTON>(form, panel, {48 + 44 * i, 4, 40, 22});
        radio->SetGroup(1);
        radio->SetGlyph(10 + i);
    }
    Send(panel->Children.back(), CLICK);
    auto* toggle = Add<BUTTON>(form, panel, {136, 4, 30, 22});
    toggle->SetGroup(2);
    toggle->SetToggle(true);
    toggle->SetDown(true);
    auto* disabled = Add<BUTTON>(form, panel, {170, 4, 40, 22});
    disabled->SetShadowStyle(1);
    disabled->SetGlyph(12);
    disabled->SetEnabled(false);

    // Row 2: a framed label with a background and three check boxes, one per state.
    auto* label = Add<LABEL>(form, panel, {4, 32, 60, 22});
    label->SetFrameStyle(1);
    label->SetTransparent(false);
    for (int i = 0; i < 3; ++i) Add<CHECKBOX>(form, panel, {70 + 46 * i, 32, 40, 22})->SetChecked(i - 1);

    // Row 3: a caption bar outside any active form's own bar, and below it a page control with
    // three tabs, the second selected.
    Add<CAPTION>(form, panel, {4, 60, 210, 18});
    auto* page = Add<PAGE>(form, panel, {4, 82, 210, 60});
    for (int i = 0; i < 3; ++i) page->AddPage(U"", 40);
    page->SetPageIndex(1);
    Add<BUTTON>(form, page->GetSheet(1), {8, 6, 30, 20})->SetGlyph(14);

    form->Align(form->Rect);
    form->Realign();
    desktop->ActivateForm(form, false);
    test::PaintInto(*desktop, target);
    renderer().flush();
    test::ExpectMatchesReference(target, "controls_a.png");
}

} // namespace controls_picture_test
