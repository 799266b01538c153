// A panel holding a list, a splitter, a combo box with its popup open, a scroll bar and a
// captioned panel, painted by the real renderer on a headless device and compared with
// data/controls_b.png (see picture.hpp to remake it).
#include <gtest/gtest.h>

#include <memory>

#include "framework/graphics/graphics2d.hpp"
#include "ruk/combobox.hpp"
#include "ruk/desktop.hpp"
#include "ruk/listbox.hpp"
#include "ruk/panel.hpp"
#include "ruk/scroll.hpp"
#include "ruk/splitter.hpp"
#include "tests/framework/graphics/renderer2d_engine.hpp"
#include "tests/ruk/picture.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace lists_picture_test {

// One size serves the desktop, the render target and the stored picture: the comparison asserts
// equal width and height. The size also sets its tolerance, 200 * 160 / 100 = 320 pixels that may
// be further off.
constexpr hvn::int32 Width = 200;
constexpr hvn::int32 Height = 160;

class ListsPicture : public hvn::test::Renderer2DEngine {};

TEST_F(ListsPicture, MatchesTheReference) {
    const hvn::RenderTexture target(hvn::Point{Width, Height}, hvn::ColorF(0.25, 0.35, 0.5, 1.0));
    ruk::test::FakeInput input;
    // Outside the 200 x 160 desktop, so the pointer hovers over no control.
    input.pos = {-100, -100};
    auto desktop = ruk::test::PictureDesktop(input, Width, Height);

    auto* panel = new ruk::PANEL(desktop.get(), desktop.get());
    panel->BevelStyle = 2;
    panel->SetBounds({4, 4, 192, 152});

    auto* list = new ruk::LISTBOX(desktop.get(), panel);
    list->AlignMode = 3;
    list->FrameStyle = 1;
    list->SetBounds({0, 0, 100, 0});
    for (int i = 0; i < 40; ++i) list->AddItem(U"item");
    // Rows 1 to 4 each carry a different state (selected, checked 1, checked -1, hovered), so one
    // picture covers them all beside plain rows.
    list->SelectedIndex = 1;
    list->HoverIndex = 4;
    list->Items[2].Checked = 1;
    list->Items[3].Checked = -1;

    // Created after the list and aligned the same way, so it lies against the list's edge.
    auto* splitter = new ruk::SPLITTER(desktop.get(), panel);
    splitter->AlignMode = 3;
    splitter->SetStyle(1);
    splitter->SetBounds({0, 0, 6, 0});

    auto* combo = new ruk::COMBOBOX(desktop.get(), panel);
    combo->SetBounds({112, 8, 76, 22});
    for (const char32_t* text : {U"one", U"two", U"three"}) combo->AddItem(text);
    combo->ItemIndex = 1;

    auto* bar = new ruk::SCROLL(desktop.get(), panel);
    bar->SetBounds({112, 100, 76, 18});
    bar->Page = 10;
    bar->Position = 20;

    auto* captioned = new ruk::PANEL(desktop.get(), panel);
    captioned->FrameStyle = 1;
    captioned->SetCaption(U"Panel");
    captioned->SetBounds({112, 124, 76, 24});

    // The desktop was laid out before these controls existed, so the panel needs its own layout
    // pass, and needs it before the popup opens.
    panel->Align(panel->Rect);
    panel->Realign();
    combo->OpenPopup();
    ASSERT_NE(combo->Popup, nullptr);
    desktop->Update();
    {
        const hvn::ScopedRenderTarget2D scoped(target);
        desktop->PaintPass();
    }
    // Drawing may still be queued here; it must reach the target before the pixels are read back.
    renderer().flush();
    ruk::test::ExpectMatchesReference(target, "controls_b.png");
}

} // namespace lists_picture_test
