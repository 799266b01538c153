// Text painted over the play form's game screen by the real renderer on a headless device, read
// back: the game's passes must not change how the forms after it draw their text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "QD/qd_project.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/font/font.hpp"
#include "framework/font/font_engine.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "framework/media/image.hpp"
#include "ruk/label.hpp"
#include "shell/zt_play_form.hpp"
#include "shell/zt_gpu_sink.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_state.hpp"
#include "tests/framework/graphics/renderer2d_engine.hpp"
#include "tests/ruk/picture.hpp"
#include "tests/ruk/toolkit_fixture.hpp"
#include "tests/shell/fake_input.hpp"

namespace zt_play_form_text_test {

constexpr hvn::int32 kWidth = 200, kHeight = 100;
constexpr hvn::int32 kLabelW = 80, kLabelH = 20;

class PlayFormText : public hvn::test::Renderer2DEngine {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", (std::filesystem::current_path() / "xdg").c_str(), 1);
        Renderer2DEngine::SetUp();
        if (HasFatalFailure()) return;
        static_cast<hvn::CFont&>(*m_engine->getFont()).init();
    }
    void TearDown() override {
        ZT_Shell() = {};
        Renderer2DEngine::TearDown();
        unsetenv("XDG_DATA_HOME");
    }
    void addFactories(hvn::HalvernEngine::Factories& f) override {
        f.createFont = []() -> hvn::IHalvernFont* { return new hvn::CFont; };
    }

    // A desktop with a label reading "Language" over a light panel, painted with or without the
    // play form under it; the picture read back.
    hvn::Image Paint(bool overTheGame) {
        QD_PROJECT project;
        project.SCREENW = kWidth;
        project.SCREENH = kHeight;
        FakeInput pads;
        ZT_GPU_SINK sink(renderer());
        ZT_SHELL_DEVICE device(project, pads, sink);
        device.ScreenTarget = hvn::RenderTexture(hvn::Point{kWidth, kHeight}, hvn::ColorF(0, 0, 0, 1));
        device.OutputTarget = device.CreateOutputTarget(kWidth, kHeight);
        ruk::test::FakeInput input;
        input.pos = {-100, -100};
        auto desktop = ruk::test::PictureDesktop(input, kWidth, kHeight);
        ZT_Shell().project = &project;
        ZT_Shell().device = &device;
        ZT_Shell().sink = &sink;
        ZT_Shell().desktop = desktop.get();
        if (overTheGame) {
            auto* play = new ruk::UEXEC2(desktop.get(), desktop.get(), 60);
            play->SetBounds({0, 0, kWidth, kHeight});
        }
        auto* form = new ruk::FORM(desktop.get(), desktop.get());
        form->SetBounds({0, 0, kWidth, kHeight});
        auto* label = new ruk::LABEL(form, form->Client);
        label->SetBounds({4, 4, kLabelW, kLabelH});
        label->SetCaption(U"Language");
        form->Align(form->Rect);
        form->Realign();
        desktop->ActivateForm(form, false);

        const hvn::RenderTexture target(hvn::Point{kWidth, kHeight}, hvn::ColorF(1, 1, 1, 1));
        ruk::test::PaintInto(*desktop, target);
        renderer().flush();
        hvn::Image drawn;
        target.readAsImage(drawn);
        drawn.forEachPixel([](hvn::Color& c) { c.a = 255; });
        const ruk::RECT at = label->AbsoluteRect();
        ZT_Shell() = {};
        return drawn.clipped(at.x, at.y, at.w, at.h);
    }
};

// Dark pixels: the ink of black text on the light panel.
hvn::int32 Ink(const hvn::Image& image) {
    hvn::int32 n = 0;
    for (hvn::int32 y = 0; y < image.height(); ++y)
        for (hvn::int32 x = 0; x < image.width(); ++x) n += image[y][x].r < 96 ? 1 : 0;
    return n;
}

TEST_F(PlayFormText, TextOverTheGameKeepsTheCountersOfItsLetters) {
    const hvn::Image alone = Paint(false);
    const hvn::Image overGame = Paint(true);
    if (const char* out = std::getenv("HVN_WRITE_PICTURE")) {
        overGame.savePNG(hvn::Unicode::FromUTF8(out), hvn::PNGFilter::None);
    }
    const hvn::int32 ink = Ink(alone);
    ASSERT_GT(ink, 40) << "no text drawn";
    // The a's, g and e of "Language" filled in give about twice the ink.
    EXPECT_LE(Ink(overGame), ink + ink / 10);
    EXPECT_GE(Ink(overGame), ink - ink / 10);
}

} // namespace zt_play_form_text_test
