// Cut, copy and paste of the text-editing core through the real clipboard shared with other X
// clients (run under xvfb-run with SDL_VIDEODRIVER=x11; skipped elsewhere).
#include <gtest/gtest.h>

#include <memory>

#include "framework/core/api/clipboard.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "ruk/texteditor.hpp"
#include "ruk/virtual_keys.hpp"
#include "tests/framework/platform/run_command.hpp"
#include "tests/framework/platform/window_fixture.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace edit_clipboard_x11_test {

using namespace ruk;

class EditClipboardX11 : public hvn::test::WindowTest {
protected:
    void SetUp() override {
        if (!hvn::test::OnX11()) GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        WindowTest::SetUp();
        m_engine->getClipboard()->init();
        input.realClipboard = true;
        desktop = std::make_unique<DESKTOP>(input);
        // No font: the clipboard does not depend on the layout.
        editor = std::make_unique<TEXTEDITOR>(nullptr);
        editor->ViewRect = hvn::Rect{0, 0, 200, 20};
        input.now += 1'000'000;
    }
    void TearDown() override {
        editor.reset();
        desktop.reset();
        WindowTest::TearDown();
    }
    // One frame with Ctrl and the key pressed.
    void Control(hvn::uint8 key) {
        input.keysHeld = {vk::Control, key};
        input.keysDown = {key};
        desktop->Update();
        editor->Update(true, false);
        input.keysHeld.clear();
        input.keysDown.clear();
        input.now += 100'000;
    }
    std::string ReadWithXclip() {
        return hvn::test::RunCommandWhile("xclip -selection clipboard -o", [this] { pump(); });
    }

    test::FakeInput input;
    std::unique_ptr<DESKTOP> desktop;
    std::unique_ptr<TEXTEDITOR> editor;
};

TEST_F(EditClipboardX11, CutAndCopyReachOtherProgramsAndPasteTakesTheirText) {
    editor->SetText(U"caf\u00E9 au lait");
    editor->SelStart = 0;
    editor->SelLength = 4;
    Control(vk::KeyC);
    EXPECT_EQ(ReadWithXclip(), "caf\xC3\xA9");

    editor->SelStart = 4;
    editor->SelLength = 3;
    Control(vk::KeyX);
    EXPECT_EQ(editor->Text, U"caf\u00E9 lait");
    EXPECT_EQ(ReadWithXclip(), " au");

    // Another program's text, carriage returns and all, pastes at the caret without them.
    ASSERT_FALSE(hvn::test::RunCommand("printf 'one\\r\\ntwo' | xclip -selection clipboard -i >/dev/null 2>&1 && echo ok")
                     .empty());
    // xclip takes the clipboard from a process of its own: wait until it serves the text.
    hvn::String served;
    for (int i = 0; i < 500 && served != U"one\ntwo"; ++i) {
        pump();
        hvn::Clipboard::GetText(served);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(served, U"one\ntwo");
    editor->Caret = 0;
    Control(vk::KeyV);
    EXPECT_EQ(editor->Text, U"one\ntwocaf\u00E9 lait");
    // Undo takes the paste back.
    Control(vk::KeyZ);
    EXPECT_EQ(editor->Text, U"caf\u00E9 lait");
}

} // namespace edit_clipboard_x11_test
