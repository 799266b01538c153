// The options window in English with a framed face, painted by the real renderer on a headless
// device and compared with a reference picture (see tests/ruk/picture.hpp for remaking it).
#include <gtest/gtest.h>

#include <memory>

#include "QD/qd_project.hpp"
#include "ruk/desktop.hpp"
#include "ruk/language.hpp"
#include "shell/zt_options_window.hpp"
#include "tests/framework/graphics/renderer2d_engine.hpp"
#include "tests/ruk/picture.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace zt_options_picture_test {

class OptionsPicture : public hvn::test::Renderer2DEngine {};

TEST_F(OptionsPicture, MatchesTheReference) {
    ruk::LANGUAGE language;
    language.SetIndex(ruk::LANGUAGE::English);
    language.Load();
    QD_PROJECT project;
    project.VERSION = "1.2.3";
    project.BTNNUM = 4;
    project.CRTEFFECT = true;
    project.REPLAYPATH = "."; // not the program's folder: the picture must not depend on it
    project.buttons[0] = {"Shot", "", 1, 'Z', true};
    project.buttons[1] = {"Bomb", "", 2, 'X', true};
    project.buttons[2] = {"Slow", "", 3, 16, true};
    ZT_PLAYER_SETTINGS settings;
    for (std::size_t k = 0; k < 3; ++k) {
        settings.Buttons[k].Pad = project.buttons[k].pad;
        settings.Buttons[k].Key = project.buttons[k].key;
    }

    ruk::test::FakeInput input;
    input.pos = {-100, -100};
    constexpr hvn::int32 Width = 548, Height = 340;
    auto desktop = ruk::test::PictureDesktop(input, Width, Height);
    ruk::UCONFIG* window = ruk::ZT_CreateOptionsWindow(desktop.get(), nullptr, project, settings);
    window->SetBounds({4, 4, window->Rect.w, window->Rect.h});
    window->Align(window->Rect);
    window->Realign();
    desktop->AddForm(window);

    const hvn::RenderTexture target(hvn::Point{Width, Height}, hvn::ColorF(0.25, 0.35, 0.5, 1.0));
    ruk::test::PaintInto(*desktop, target);
    renderer().flush();
    ruk::test::ExpectMatchesReference(target, "options.png");
}

} // namespace zt_options_picture_test
