// The player settings that scripts reach through the host: the words score.bin keeps, the
// screen mode, the texts' language and the measured frame rate.
#include <algorithm>

#include "ruk/language.hpp"
#include "shell/zt_play_form.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_screen_mode.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_shell_state.hpp"

std::int32_t* ZT_SHELL_HOST::SettingWord(ZT_SETTING item, std::int32_t n) {
    ZT_PLAYER_SETTINGS& s = m_score.Settings();
    const bool button = n >= 0 && n < ZT_BUTTON_COUNT;
    switch (item) {
    case ZT_SETTING_PAD: return button ? &s.Buttons[static_cast<std::size_t>(n)].Pad : nullptr;
    case ZT_SETTING_KEY: return button ? &s.Buttons[static_cast<std::size_t>(n)].Key : nullptr;
    case ZT_SETTING_CUSTOM: return n >= 0 && n < ZT_CUSTOM_COUNT ? &s.Custom[static_cast<std::size_t>(n)] : nullptr;
    case ZT_SETTING_LANG: return &s.Lang;
    case ZT_SETTING_VOL_BGM: return &s.VolBgm;
    case ZT_SETTING_VOL_SE: return &s.VolSe;
    case ZT_SETTING_SIZE_SCALE: return &s.SizeScale;
    case ZT_SETTING_FULL_SCREEN: return &s.FullScreen;
    case ZT_SETTING_NO_VSYNC: return &s.NoVSync;
    case ZT_SETTING_ANALOG_SENS: return &s.AnalogSens;
    case ZT_SETTING_CRT_EFFECT: return &s.CrtEffect;
    case ZT_SETTING_SURFACE_N: return &s.SurfaceN;
    case ZT_SETTING_COLOR_SHIFT_N: return &s.ColorShiftN;
    case ZT_SETTING_OVERSCAN_N: return &s.OverscanN;
    case ZT_SETTING_SCANLINE_N: return &s.ScanlineN;
    case ZT_SETTING_SCANLINE_E: return &s.ScanlineE;
    case ZT_SETTING_FLICKER: return &s.Flicker;
    case ZT_SETTING_BRIGHTNESS: return &s.Brightness;
    case ZT_SETTING_CONTRAST: return &s.Contrast;
    case ZT_SETTING_SATURATE: return &s.Saturate;
    case ZT_SETTING_ADJUST: return &s.Adjust;
    case ZT_SETTING_FILTER_A: return &s.FilterA;
    case ZT_SETTING_FILTER_B: return &s.FilterB;
    }
    return nullptr;
}

void ZT_SHELL_HOST::SetVSync(bool on) {
    if (m_device != nullptr) {
        m_device->VSync = on ? 1 : 0;
    }
}

// The game has set the project's screen size already; the screen mode remakes the targets, once a
// step at most (the game hands its step's last request) and not when nothing changed.
void ZT_SHELL_HOST::ApplyScreenSize(std::int32_t /*width*/, std::int32_t /*height*/, bool centre) {
    ::ApplyChangedScreenMode(centre);
}

void ZT_SHELL_HOST::ApplyScreenMode() {
    ::ApplyChangedScreenMode(true);
}

std::int32_t ZT_SHELL_HOST::LanguageIndex() const {
    // Without the toolkit (the runner), the index the player's start gives it from the settings.
    const ruk::LANGUAGE* language = ruk::LANGUAGE::Instance();
    return language != nullptr ? language->GetIndex() : std::clamp(m_score.Settings().Lang, -1, 1);
}

void ZT_SHELL_HOST::SetLanguage(std::int32_t index) {
    ruk::LANGUAGE* language = ruk::LANGUAGE::Instance();
    if (language != nullptr && language->GetIndex() != index) {
        language->SetIndex(index);
        language->Load();
    }
}

bool ZT_SHELL_HOST::UserLanguageJapanese() const {
    return ruk::UserDefaultUILanguage() == 0x0411;
}

std::int32_t ZT_SHELL_HOST::FrameRate100() const {
    const ruk::UEXEC2* form = ZT_Shell().playForm;
    return form != nullptr ? form->FrameRate100 : 0;
}
