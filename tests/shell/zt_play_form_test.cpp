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

// With the framework's keyboard, which the shell reads after the desktop's step, and the device's
// key table as the project sets it (Button 07, the options button, is Escape).
class PlayFormWithKeyboard : public ruk::test::ToolkitTest {
protected:
    PlayFormWithKeyboard() : ToolkitTest(Factories()) {}
    void SetUp() override {
        hvn::sys::win::ReleaseAllKeys();
        ZT_Shell().desktop = desktop.get();
        form = new ruk::UEXEC2(desktop.get(), desktop.get(), 60);
        ZT_Shell().device = &device;
        device.ResetSettings(true);
        device.Settings.FullScreen = 0;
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
    // form's paint with the game's step (which reads the game's buttons; no game runs here, so
    // the test reads them for it while the options window is closed), then the frame pass's
    // Enter; `key` held in this frame or not.
    void PlayerFrame(hvn::uint8 key, bool down) {
        hvn::sys::win::SetKeyState(key, down);
        hvn::test::g_now += hvn::test::FrameMicrosec;
        hvn::HalvernEngine::instance->getKeyboard()->update();
        if (down && !input.keysHeld.contains(key)) {
            input.PressKey(key);
        } else if (!down && input.keysHeld.contains(key)) {
            input.ReleaseKey(key);
        }
        if (down) {
            keys.keys.insert(key);
        } else {
            keys.keys.erase(key);
        }
        Frame();
        form->Paint();
        if (form->OptionsOpen == 0) {
            device.UpdateInput();
        }
        if (ZT_ToggleFullScreenOnEnter(device.Settings, form)) {
            ++toggles;
        }
    }
    ruk::UEXEC2* form = nullptr;
    QD_PROJECT project;
    ::FakeInput keys; // the device's keys and pads
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device{project, keys, sink};
    int toggles = 0;
};

// A key that answers a toolkit dialog acts there alone, also through the game's own buttons held
// over several frames: Enter (YES) does not also toggle full screen; Escape (NO, or on a notice
// with a single DECIDE button, which Escape does not answer) does not also open the options
// window. Without a box each does.
TEST_F(PlayFormWithKeyboard, KeyThatAnswersADialogActsOnlyThere) {
    using ruk::MSGDLG_BUTTON;
    struct Case {
        const char* what;
        hvn::uint8 key;
        std::vector<MSGDLG_BUTTON> box; // none: no box
        std::vector<MSGDLG_BUTTON> answers;
        int toggles;
        bool options;
    };
    const Case cases[] = {
        {"Enter answers YES", ruk::vk::Enter, {MSGDLG_BUTTON::YES, MSGDLG_BUTTON::NO}, {MSGDLG_BUTTON::YES}, 0, false},
        {"Escape answers NO", ruk::vk::Escape, {MSGDLG_BUTTON::YES, MSGDLG_BUTTON::NO}, {MSGDLG_BUTTON::NO}, 0, false},
        {"Escape on a notice", ruk::vk::Escape, {MSGDLG_BUTTON::DECIDE}, {}, 0, false},
        {"Enter in play", ruk::vk::Enter, {}, {}, 1, false},
        {"Escape in play", ruk::vk::Escape, {}, {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toggles = 0;
        std::vector<MSGDLG_BUTTON> answers;
        ruk::MSGDLG* box = nullptr;
        if (!c.box.empty()) {
            box = ruk::MSGDLG::Show(U"Are you sure?", c.box, [&](MSGDLG_BUTTON b) { answers.push_back(b); });
            ASSERT_NE(box, nullptr);
        }
        for (int frame = 0; frame < 3; ++frame) {
            PlayerFrame(c.key, true);
        }
        PlayerFrame(c.key, false);
        PlayerFrame(c.key, false);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(toggles, c.toggles);
        EXPECT_EQ(device.Settings.FullScreen, c.toggles);
        EXPECT_EQ(form->OptionsOpen != 0, c.options);
        if (form->OptionsOpen != 0) {
            form->CloseOptions(false);
        }
        if (box != nullptr && c.answers.empty()) {
            ruk::DESKTOP::CloseForm(box);
            Frame();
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
