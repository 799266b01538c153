// The settings words that scripts reach through the shell's host are the score store's (the device
// record's in the player), the capture request the device record's; the v-sync switch reaches the presentation's sync interval in the frame pass.
#include <gtest/gtest.h>

#include "QD/qd_project.hpp"
#include "ruk/language.hpp"
#include "framework/graphics/d3d11_swap_chain.hpp"
#include "shell/zt_frame_display.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_trace.hpp"
#include "tests/shell/fake_input.hpp"

namespace zt_shell_host_settings_test {

struct HostSettingsFixture : ::testing::Test {
    QD_PROJECT project;
    FakeInput input;
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device{project, input, sink};
    ZT_TRACE trace;
    ZT_SCORE score{project, device.Settings, trace.Flags()};
};

TEST_F(HostSettingsFixture, WordsAreTheDeviceSettings) {
    ZT_SHELL_HOST host(project, trace, score, &device, &sink);
    const std::pair<ZT_SETTING, std::int32_t*> words[] = {
        {ZT_SETTING_LANG, &device.Settings.Lang},         {ZT_SETTING_VOL_BGM, &device.Settings.VolBgm},
        {ZT_SETTING_NO_VSYNC, &device.Settings.NoVSync},  {ZT_SETTING_SCANLINE_E, &device.Settings.ScanlineE},
        {ZT_SETTING_FILTER_B, &device.Settings.FilterB},  {ZT_SETTING_ANALOG_SENS, &device.Settings.AnalogSens},
    };
    for (const auto& [item, word] : words) {
        EXPECT_EQ(host.SettingWord(item, 0), word) << item;
    }
    EXPECT_EQ(host.SettingWord(ZT_SETTING_PAD, 15), &device.Settings.Buttons[15].Pad);
    EXPECT_EQ(host.SettingWord(ZT_SETTING_KEY, 2), &device.Settings.Buttons[2].Key);
    EXPECT_EQ(host.SettingWord(ZT_SETTING_CUSTOM, 9), &device.Settings.Custom[9]);
    EXPECT_EQ(host.SettingWord(ZT_SETTING_PAD, 16), nullptr);
    EXPECT_EQ(host.SettingWord(ZT_SETTING_CUSTOM, -1), nullptr);
    host.SetVSync(false);
    EXPECT_EQ(device.VSync, 0);
    host.SetVSync(true);
    EXPECT_EQ(device.VSync, 1);
}

TEST_F(HostSettingsFixture, TheVSyncSwitchBecomesThePresentationsSyncInterval) {
    ZT_SHELL_HOST host(project, trace, score, &device, &sink);
    struct Case {
        bool on; // as VAR "Config" item 7 sets it
        std::int32_t fps;
        std::int32_t flag;
        hvn::uint32 interval;
    };
    const Case cases[] = {{true, 60, 1, 1}, {false, 60, 0, 0}, {true, 120, 0, 0}, {true, 30, 0, 0}, {true, 60, 1, 1}};
    for (const Case& c : cases) {
        host.SetVSync(c.on);
        ZT_ApplyVSync(device.VSync, c.fps);
        EXPECT_EQ(device.VSync, c.flag) << c.on << " at " << c.fps;
        EXPECT_EQ(hvn::Graphics::PresentSyncInterval, c.interval) << c.on << " at " << c.fps;
    }
    hvn::Graphics::PresentSyncInterval = 0;
}

TEST_F(HostSettingsFixture, ACaptureRequestCarriesTheCellsEffects) {
    ZT_SHELL_HOST host(project, trace, score, &device, &sink);
    // Sepia 40 in PARAM000's high half, grey 1 and negate 1 in PARAM001, blur 7 in PARAM002.
    host.RequestCapture(12, {40 << 16 | 3, 1 << 16 | 1, 7, 0, 0, 0, 0, 0});
    EXPECT_EQ(device.CaptureRequest, 1);
    EXPECT_EQ(device.Capture.id, 12);
    EXPECT_EQ(device.Capture.sepia, 40);
    EXPECT_EQ(device.Capture.gray, 1);
    EXPECT_EQ(device.Capture.negate, 1);
    EXPECT_EQ(device.Capture.blur, 7);
    ZT_SHELL_HOST(project, trace, score).RequestCapture(1, {}); // no device: nothing to ask
}

// The runner without a device: scripts read and write the words its store saves, as in the player.
TEST_F(HostSettingsFixture, WithoutADeviceTheWordsAreTheStores) {
    ZT_PLAYER_SETTINGS own;
    ZT_SCORE ownScore(project, own, trace.Flags());
    ZT_SHELL_HOST host(project, trace, ownScore);
    EXPECT_EQ(host.SettingWord(ZT_SETTING_VOL_SE, 0), &own.VolSe);
    EXPECT_EQ(host.SettingWord(ZT_SETTING_CUSTOM, 9), &own.Custom[9]);
    EXPECT_EQ(host.SettingWord(ZT_SETTING_PAD, 16), nullptr);
    host.SetVSync(false); // nothing to switch, no fault
}

TEST_F(HostSettingsFixture, LanguageIsTheToolkitsAndAChangeReloadsTheTexts) {
    ZT_SHELL_HOST host(project, trace, score, &device, &sink);
    // No toolkit language (the runner): the settings' language as the player's start gives the
    // toolkit, limited to -1 to 1.
    for (const auto& [lang, index] : {std::pair{-1, -1}, {0, 0}, {1, 1}, {5, 1}, {-5, -1}}) {
        device.Settings.Lang = lang;
        EXPECT_EQ(host.LanguageIndex(), index) << lang;
    }
    device.Settings.Lang = -1;
    host.SetLanguage(1); // nothing to switch, no fault
    ruk::LANGUAGE language;
    language.SetIndex(0);
    language.Load();
    ASSERT_EQ(language.GetText(U"GAME.CONFIG_PAGE0"), U"Base");
    host.SetLanguage(1);
    EXPECT_EQ(host.LanguageIndex(), 1);
    EXPECT_NE(language.GetText(U"GAME.CONFIG_PAGE0"), U"Base");
    host.SetLanguage(0);
    EXPECT_EQ(language.GetText(U"GAME.CONFIG_PAGE0"), U"Base");
}

TEST_F(HostSettingsFixture, ScreenModeAndFrameRateWaitForTheShell) {
    ZT_SHELL_HOST host(project, trace, score, &device, &sink);
    const std::optional<hvn::RenderTexture> before = device.ScreenTarget;
    host.ApplyScreenSize(320, 240, true); // no window or shell state yet: nothing changes
    host.ApplyScreenMode();
    EXPECT_EQ(device.ScreenTarget.has_value(), before.has_value());
    EXPECT_EQ(host.FrameRate100(), 0);
}

} // namespace zt_shell_host_settings_test
