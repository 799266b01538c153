/*
 * Reads key presses straight from the keyboard and drops those the toolkit's desktop has taken;
 * the full-screen toggle builds on that test.
 */
#include "shell/zt_frame_keys.hpp"

#include "framework/core/api/key.hpp"
#include "ruk/desktop.hpp"
#include "shell/zt_play_form.hpp"
#include "shell/zt_player_settings.hpp"
#include "sys/win/keymap.hpp"

bool ZT_KeyDownUntaken(std::uint8_t code) {
    const ruk::DESKTOP* desktop = ruk::DESKTOP::Instance();
    return hvn::Key(hvn::InputDevice::Keyboard, code).down() && (desktop == nullptr || !desktop->KeyTaken(code));
}

bool ZT_ToggleFullScreenOnEnter(ZT_PLAYER_SETTINGS& settings, const ruk::UEXEC2* playForm) {
    // Without a play form Enter is ignored, and the null test must precede the read of
    // OptionsOpen.
    if (playForm == nullptr || playForm->OptionsOpen != 0 || !ZT_KeyDownUntaken(hvn::sys::win::VK_RETURN)) {
        return false;
    }
    settings.FullScreen = settings.FullScreen != 0 ? 0 : 1;
    return true;
}
