// Player settings reset rules and the key and pad name tables.
#include <gtest/gtest.h>

#include <string>

#include "QD/qd_project.hpp"
#include "shell/zt_key_names.hpp"
#include "shell/zt_project_start.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_shell_device.hpp"
#include "tests/shell/fake_input.hpp"

namespace zt_settings_test {

// The device is built from the other three members, so it is declared last: members are
// constructed in declaration order and destroyed in reverse. Tests change project after that, and
// ResetSettings still sees the new values.
struct SettingsFixture : ::testing::Test {
    QD_PROJECT project;
    FakeInput input;
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device{project, input, sink};
};

TEST_F(SettingsFixture, ResetTakesTheProjectsDefaultsAndKeepsCustomAndMasterVolume) {
    // Number, key and flag all differ, so a mix-up between them shows below. The second name holds
    // non-ASCII bytes written as escapes and has to come back byte for byte.
    project.buttons[3] = {"Bomb", "\x83\x7B\x83\x80", 2, 'X', false};
    project.VSYNC = true;
    project.FULLSCREEN = false;
    project.LANG = 1;
    project.SIZESCALE = 3;
    project.ANALOGSENS = 2;
    project.VOLBGM = 70;
    project.VOLSE = 20;
    ZT_PLAYER_SETTINGS& s = device.Settings;
    // These two have no counterpart among the project values set above, so the reset must leave
    // them as they are.
    s.Custom[4] = 99;
    s.VolMaster = 35;
    // Nonzero starting values, and 90 for the levels further down, make a field the reset forgets
    // fail its check.
    s.CrtEffect = s.Flicker = s.ColorShiftN = s.OverscanN = s.SurfaceN = s.ScanlineN = s.ScanlineE = 5;
    s.Adjust = s.FilterA = s.FilterB = 4;
    s.Brightness = s.Contrast = s.Saturate = 90;
    // Starts opposite to the expected 1, so the check passes only if the reset writes it.
    device.VSync = 0;

    device.ResetSettings(false);

    const ZT_BUTTON_CONFIG& b = s.Buttons[3];
    EXPECT_EQ(b.FuncName0, "Bomb");
    EXPECT_EQ(b.FuncName1, "\x83\x7B\x83\x80");
    EXPECT_EQ(b.Pad, 2);
    EXPECT_EQ(b.Key, 'X');
    EXPECT_EQ(b.Enabled, 0);
    // NoVSync is the inverse of the project's VSYNC while device.VSync has the same sense, so one
    // reset has to set both, in opposite directions.
    EXPECT_EQ(s.NoVSync, 0) << "VSYNC on: NoVSync off";
    EXPECT_EQ(device.VSync, 1);
    EXPECT_EQ(s.FullScreen, 0);
    EXPECT_EQ(s.Lang, 1);
    EXPECT_EQ(s.SizeScale, 3);
    EXPECT_EQ(s.AnalogSens, 2);
    EXPECT_EQ(s.VolBgm, 70);
    EXPECT_EQ(s.VolSe, 20);
    for (const std::int32_t v : {s.CrtEffect, s.Flicker, s.ColorShiftN, s.OverscanN, s.SurfaceN, s.ScanlineN,
                                 s.ScanlineE, s.Adjust, s.FilterA, s.FilterB}) {
        EXPECT_EQ(v, 0);
    }
    // The three picture levels go back to 50, not to 0 like the effects.
    EXPECT_EQ(s.Brightness, 50);
    EXPECT_EQ(s.Contrast, 50);
    EXPECT_EQ(s.Saturate, 50);
    EXPECT_EQ(s.Custom[4], 99);
    EXPECT_EQ(s.VolMaster, 35);

    // The same device is reset a second time with the switch turned over, which catches a flag
    // that is written in one direction only.
    project.VSYNC = false;
    device.ResetSettings(false);
    EXPECT_EQ(s.NoVSync, 1);
    EXPECT_EQ(device.VSync, 0);
}

TEST_F(SettingsFixture, ResetAllAlsoResetsTheProjectHeldOptions) {
    // Each of the six options starts at the opposite of its reset value: true for these three, 0
    // for the numbers below.
    project.VIBRATION = project.MONITORRES = project.BACKGROUND = false;
    project.TYPEPAD = 1;
    project.MOVEPAD = 1;
    project.MOVEKEY = 1;
    device.ResetSettings(false);
    EXPECT_EQ(project.MOVEKEY, 1) << "only a reset of all touches them";
    device.ResetSettings(true);
    EXPECT_TRUE(project.VIBRATION);
    EXPECT_TRUE(project.MONITORRES);
    EXPECT_TRUE(project.BACKGROUND);
    EXPECT_EQ(project.TYPEPAD, 0);
    EXPECT_EQ(project.MOVEPAD, 0);
    EXPECT_EQ(project.MOVEKEY, 0);
}

// A game starts, before any score.bin, at its data's defaults: language, volumes, window ratio,
// full screen and v-sync are the project's, over the player's first values, whatever the
// settings held before.
TEST(StartSettings, AreTheProjectsDefaults) {
    struct Defaults {
        std::int32_t lang, volBgm, volSe, sizeScale;
        bool fullScreen, vsync;
    };
    // A language of -1 and a volume of 0 are real values here, copied as they are and not taken as
    // unset.
    for (const Defaults d : {Defaults{0, 60, 60, 0, false, true}, Defaults{1, 0, 100, 3, true, false},
                             Defaults{-1, 30, 30, 2, false, false}}) {
        SCOPED_TRACE("language " + std::to_string(d.lang) + ", volumes " + std::to_string(d.volBgm) + "/" +
                     std::to_string(d.volSe));
        QD_PROJECT project;
        project.LANG = d.lang;
        project.VOLBGM = d.volBgm;
        project.VOLSE = d.volSe;
        project.SIZESCALE = d.sizeScale;
        project.FULLSCREEN = d.fullScreen;
        project.VSYNC = d.vsync;
        ZT_PLAYER_SETTINGS s;
        // No case uses 7, 13 or 5 for these fields, so one left unwritten cannot match by chance.
        s.Lang = 7;
        s.VolBgm = s.VolSe = 13;
        s.SizeScale = 5;
        // The function gets no device, so the v-sync flag comes back as its result, again the
        // inverse of NoVSync.
        EXPECT_EQ(ZT_StartSettings(s, project), d.vsync ? 1 : 0);
        EXPECT_EQ(s.Lang, d.lang);
        EXPECT_EQ(s.VolBgm, d.volBgm);
        EXPECT_EQ(s.VolSe, d.volSe);
        EXPECT_EQ(s.SizeScale, d.sizeScale);
        EXPECT_EQ(s.FullScreen, d.fullScreen ? 1 : 0);
        EXPECT_EQ(s.NoVSync, d.vsync ? 0 : 1);
    }
}

TEST(ZT_KeyNames, KeysInTheListedOrder) {
    const auto keys = ZT_KeyNames();
    // Stops the test here on a wrong size, since the checks below index up to 82.
    ASSERT_EQ(keys.size(), 83u);
    // The order is the list's own, not that of the codes: 108 stands between 111 and 96.
    const std::vector<std::pair<std::int32_t, hvn::String>> head = {
        {0, U"None"}, {27, U"ESCAPE"}, {13, U"ENTER"}, {16, U"SHIFT"}, {17, U"CTRL"}, {32, U"SPACE"},
        {33, U"PAGE UP"}, {34, U"PAGE DOWN"}, {35, U"END"}, {36, U"HOME"}, {19, U"PAUSE"}, {45, U"INSERT"},
        {46, U"DELETE"}, {8, U"BACK SPACE"}, {9, U"TAB"}, {106, U"*"}, {107, U"+"}, {109, U"-"}, {110, U"."},
        {111, U"/"}, {108, U"NUMPAD ENTER"}, {96, U"NUMPAD 0"}};
    for (std::size_t i = 0; i < head.size(); ++i) {
        EXPECT_EQ(keys[i].code, head[i].first) << i;
        EXPECT_EQ(keys[i].name, head[i].second) << i;
    }
    // Marks at the ends of the runs that follow. NUMPAD 0 is at index 21 with code 96, so NUMPAD 9
    // is at 30 with 105; A at 57 with 65 puts Z at 82 with 90. The arrows break code order: 37,
    // 39, 38, 40.
    const struct {
        std::size_t index;
        std::int32_t code;
        const char32_t* name;
    } marks[] = {
        {30, 105, U"NUMPAD 9"}, {31, 37, U"LEFT"}, {32, 39, U"RIGHT"}, {33, 38, U"UP"}, {34, 40, U"DOWN"},
        {35, 112, U"F1"}, {44, 121, U"F10"}, {46, 123, U"F12"}, {47, 48, U"0"}, {56, 57, U"9"},
        {57, 65, U"A"}, {82, 90, U"Z"},
    };
    for (const auto& m : marks) {
        EXPECT_EQ(keys[m.index].code, m.code) << m.index;
        EXPECT_EQ(keys[m.index].name, m.name) << m.index;
    }
}

TEST(ZT_KeyNames, PadNamesByPadType) {
    const auto letters = ZT_PadNames(0);
    const auto symbols = ZT_PadNames(1);
    ASSERT_EQ(letters.size(), 19u);
    ASSERT_EQ(symbols.size(), 19u);
    // Unlike the keys, a pad entry's index is its code, from 0 to 18, for both pad types.
    for (std::int32_t code = 0; code < 19; ++code) {
        EXPECT_EQ(letters[static_cast<std::size_t>(code)].code, code);
        EXPECT_EQ(symbols[static_cast<std::size_t>(code)].code, code);
    }
    EXPECT_EQ(letters[1].name, U"A");
    EXPECT_EQ(symbols[1].name, U"\u00D7");
    EXPECT_EQ(symbols[4].name, U"\u25B3");
    EXPECT_EQ(symbols[5].name, U"L") << "the shoulders keep their letters";
    EXPECT_EQ(letters[18].name, U"Right2");
    // A type other than 0 or 1 still gets a table: 7 gives a symbol at code 2.
    EXPECT_EQ(ZT_PadNames(7)[2].name, U"\u25CB");
}

} // namespace zt_settings_test
