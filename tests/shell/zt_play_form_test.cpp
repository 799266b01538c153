// The play form's options window cycle: opening freezes the game and shows the cursor, closing
// queues the window for deletion and resumes play only after 30 frames; the pad's options button
// decides; each paint feeds the frame statistics.
#include <gtest/gtest.h>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_driver.hpp"
#include "framework/platform/keyboard.hpp"
#include "ruk/button.hpp"
#include "ruk/cursor.hpp"
#include "ruk/msgdlg.hpp"
#include "ruk/virtual_keys.hpp"
#include "shell/zt_frame_keys.hpp"
#include "shell/zt_options_window.hpp"
#include "shell/zt_play_form.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_state.hpp"
#include "tests/ruk/toolkit_fixture.hpp"
#include "tests/framework/core/stub_window.hpp"
#include "tests/framework/platform/fake_clock.hpp"
#include "tests/shell/fake_input.hpp"
#include "sys/win/key_state.hpp"

namespace zt_play_form_test {

using ruk::test::ToolkitTest;

class PlayForm : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        ZT_Shell().desktop = desktop.get();
        form = new ruk::UEXEC2(desktop.get(), desktop.get(), 60);
    }
    void TearDown() override {
        ZT_Shell() = {};
        ToolkitTest::TearDown();
    }
    void Press(hvn::int32 id) {
        ruk::BUTTON button(nullptr, nullptr);
        button.Id = id;
        form->OnOptionsButton(&button);
    }
    ruk::UEXEC2* form = nullptr;
};

TEST_F(PlayForm, OptionsWindowFreezesTheGameUntilThirtyFramesAfterItCloses) {
    ruk::CURSOR* cursor = ruk::CURSOR::Instance();
    ASSERT_NE(cursor, nullptr);
    const hvn::int32 shown = cursor->ShowCount;
    form->OpenOptions();
    ASSERT_NE(form->OptionsWindow, nullptr);
    EXPECT_EQ(form->OptionsWindow->Name, U"UCONFIG");
    EXPECT_EQ(form->OptionsOpen, 1);
    EXPECT_EQ(form->ResumeDelay, 0);
    EXPECT_EQ(cursor->ShowCount, shown + 1);
    EXPECT_TRUE(desktop->PadCursor);
    // Centred in the desktop, and modal.
    const ruk::RECT rect = form->OptionsWindow->Rect;
    EXPECT_EQ(rect.x, 400 - rect.w / 2);
    EXPECT_EQ(rect.y, 300 - rect.h / 2);
    EXPECT_EQ(desktop->ModalForms.back(), form->OptionsWindow);

    form->OpenOptions(); // a second request while open changes nothing
    ruk::UCOMMON* window = form->OptionsWindow;
    Press(ruk::UEXEC2::CloseApplyButton);
    EXPECT_EQ(form->OptionsWindow, nullptr);
    EXPECT_EQ(form->OptionsOpen, 0);
    EXPECT_EQ(form->ResumeDelay, ruk::UEXEC2::ResumeFrames);
    EXPECT_EQ(cursor->ShowCount, shown);
    EXPECT_FALSE(desktop->PadCursor);
    EXPECT_EQ(desktop->ClosingForms.back(), window);

    for (hvn::int32 frame = 1; frame <= ruk::UEXEC2::ResumeFrames; ++frame) {
        form->Paint();
        EXPECT_EQ(form->ResumeDelay, ruk::UEXEC2::ResumeFrames - frame);
    }
    form->Paint();
    EXPECT_EQ(form->ResumeDelay, 0);
}

TEST_F(PlayForm, ClosingWithoutApplyAlsoResumesLater) {
    form->OpenOptions();
    Press(ruk::UEXEC2::CloseButtonId);
    EXPECT_EQ(form->OptionsOpen, 0);
    EXPECT_EQ(form->ResumeDelay, ruk::UEXEC2::ResumeFrames);
    Press(42); // an unknown button does nothing
    EXPECT_EQ(form->ResumeDelay, ruk::UEXEC2::ResumeFrames);
}

// The pad's START is the options button (configured button 8, the project's default).
class PlayFormWithPad : public PlayForm {
protected:
    void SetUp() override {
        PlayForm::SetUp();
        device.Settings.Buttons[7].Pad = 8;
        device.Settings.Buttons[7].Enabled = 1;
        pad.ConnectXPad();
    }
    // One paint with START held or not.
    void PaintWithStart(bool held) {
        pad.xpads[0].buttons = held ? ZT_XPAD_START : 0u;
        form->Paint();
    }
    QD_PROJECT project;
    ::FakeInput pad;
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device{project, pad, sink};
};

TEST_F(PlayFormWithPad, StartDecidesOnlyWhileTheExitConfirmationIsNotShowing) {
    form->OpenOptions();
    ASSERT_NE(form->OptionsWindow, nullptr);
    ZT_Shell().device = &device; // after opening: with a device, opening reads the scene's size
    ZT_Shell().confirmingExit = true; // Quit's question, answered by the pad
    PaintWithStart(true);
    EXPECT_EQ(form->OptionsOpen, 1);
    EXPECT_NE(form->OptionsWindow, nullptr);
    PaintWithStart(false);

    ZT_Shell().confirmingExit = false;
    PaintWithStart(true);
    EXPECT_EQ(form->OptionsOpen, 0);
    EXPECT_EQ(form->OptionsWindow, nullptr);
}

// With the framework's keyboard, which the shell reads after the desktop's step.
class PlayFormWithKeyboard : public ruk::test::ToolkitTest {
protected:
    PlayFormWithKeyboard() : ToolkitTest(Factories()) {}
    void SetUp() override {
        hvn::sys::win::ReleaseAllKeys();
        ZT_Shell().desktop = desktop.get();
        form = new ruk::UEXEC2(desktop.get(), desktop.get(), 60);
        ZT_Shell().device = &device;
    }
    void TearDown() override {
        ZT_Shell() = {};
        hvn::sys::win::ReleaseAllKeys();
    }
    static hvn::HalvernEngine::Factories Factories() {
        hvn::HalvernEngine::Factories factories;
        factories.createKeyboard = []() -> hvn::IHalvernKeyboard* { return new hvn::CKeyboard(&hvn::test::FakeClock); };
        // The options window asks the scene's size (800 x 600).
        factories.createGraphics = []() -> hvn::IHalvernGraphics* { return new hvn::test::StubGraphics; };
        return factories;
    }
    // One frame in the player's order: the keyboard's update, the desktop's step, the play
    // form's paint, then the frame pass's Enter; `key` held down from this frame or not.
    void PlayerFrame(hvn::uint8 key, bool down) {
        hvn::sys::win::SetKeyState(key, down);
        hvn::test::g_now += hvn::test::FrameMicrosec;
        hvn::HalvernEngine::instance->getKeyboard()->update();
        if (down) {
            input.PressKey(key);
        } else {
            input.ReleaseKey(key);
        }
        Frame();
        form->Paint();
        if (ZT_ToggleFullScreenOnEnter(device.Settings, form)) {
            ++toggles;
        }
    }
    ruk::UEXEC2* form = nullptr;
    QD_PROJECT project;
    ::FakeInput pad;
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device{project, pad, sink};
    int toggles = 0;
};

// A key that answers the exit confirmation acts there alone: Enter (YES) does not also toggle
// full screen, Escape (NO) does not also open the options window. Without the box each does.
TEST_F(PlayFormWithKeyboard, KeyThatAnswersTheExitConfirmationActsOnlyThere) {
    struct Case {
        const char* what;
        hvn::uint8 key;
        bool confirming;
        int answers, toggles;
    };
    const Case cases[] = {
        {"Enter answers YES", ruk::vk::Enter, true, 1, 0},
        {"Escape answers NO", ruk::vk::Escape, true, 1, 0},
        {"Enter in play", ruk::vk::Enter, false, 0, 1},
        {"Escape in play", ruk::vk::Escape, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toggles = 0;
        int answers = 0;
        ruk::MSGDLG_BUTTON answer = ruk::MSGDLG_BUTTON::DECIDE;
        if (c.confirming) {
            ASSERT_NE(ruk::MSGDLG::Show(U"Are you sure?", {ruk::MSGDLG_BUTTON::YES, ruk::MSGDLG_BUTTON::NO},
                                        [&](ruk::MSGDLG_BUTTON b) {
                                            ++answers;
                                            answer = b;
                                        }),
                      nullptr);
        }
        PlayerFrame(c.key, true);
        PlayerFrame(c.key, false);
        EXPECT_EQ(answers, c.answers);
        if (c.answers > 0) {
            EXPECT_EQ(answer, c.key == ruk::vk::Enter ? ruk::MSGDLG_BUTTON::YES : ruk::MSGDLG_BUTTON::NO);
        }
        EXPECT_EQ(toggles, c.toggles);
        EXPECT_EQ(device.Settings.FullScreen, c.toggles);
        EXPECT_EQ(form->OptionsOpen != 0, !c.confirming && c.key == ruk::vk::Escape);
        if (form->OptionsOpen != 0) {
            form->CloseOptions(false);
        }
        device.Settings.FullScreen = 0;
    }
}

TEST_F(PlayForm, EachPaintAddsItsFrameTimeToTheFrameSection) {
    const ZT_SECTION_TIMER& frame = GameSection(ZT_DRIVER::kFrameSection);
    form->Paint();
    const double before = frame.sumMs;
    AdvanceMs(16);
    form->Paint();
    EXPECT_DOUBLE_EQ(frame.lastMs, 16.0);
    EXPECT_DOUBLE_EQ(frame.sumMs, before + 16.0);
    EXPECT_EQ(form->FrameRate100, 6250);
    AdvanceMs(20);
    form->Paint();
    EXPECT_DOUBLE_EQ(frame.lastMs, 20.0);
    EXPECT_DOUBLE_EQ(frame.sumMs, before + 36.0);
    EXPECT_EQ(form->FrameRate100, 5000);
}

} // namespace zt_play_form_test
