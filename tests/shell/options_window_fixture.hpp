#pragma once
// Test fixture for the options window: a play form on the toolkit's desktop, the project the
// shell's; Open opens the window as the options button does, Press presses one of its buttons.
#include "QD/qd_project.hpp"
#include "ruk/button.hpp"
#include "shell/zt_options_window.hpp"
#include "shell/zt_play_form.hpp"
#include "shell/zt_shell_state.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace test {

class OptionsWindowFixture : public ruk::test::ToolkitTest {
protected:
    void SetUp() override {
        ZT_Shell().desktop = desktop.get();
        ZT_Shell().project = &project;
        form = new ruk::UEXEC2(desktop.get(), desktop.get(), 60);
    }
    void TearDown() override { ZT_Shell() = {}; }

    ruk::UCONFIG* Open() {
        form->OpenOptions();
        return form->OptionsWindow;
    }
    // Nothing while the window is closed.
    void Press(hvn::int32 id) {
        ruk::BUTTON button(nullptr, nullptr);
        button.Id = id;
        if (form->OptionsWindow != nullptr) {
            form->OptionsWindow->OnButtonEvent(&button);
        }
    }
    ZT_PLAYER_SETTINGS& Settings() { return form->EditedSettings(); }

    QD_PROJECT project;
    ruk::UEXEC2* form = nullptr; // the desktop's
};

} // namespace test
