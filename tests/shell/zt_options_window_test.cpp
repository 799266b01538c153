// The options window: its layout from the project's switches and buttons, the four buttons'
// effect on the settings, the Effect page's clamping, the Steam pages' paging against the
// Steam double and the replay browser in a scratch folder.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "QD/compressed_file.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "ruk/button.hpp"
#include "ruk/checkbox.hpp"
#include "ruk/combobox.hpp"
#include "ruk/edit.hpp"
#include "ruk/editbox.hpp"
#include "ruk/label.hpp"
#include "ruk/language.hpp"
#include "ruk/number_text.hpp"
#include "framework/core/text/unicode.hpp"
#include "ruk/page.hpp"
#include "ruk/panel.hpp"
#include "shell/zt_key_names.hpp"
#include "shell/zt_option_rows.hpp"
#include "shell/zt_pad_poll.hpp"
#include "shell/zt_options_window.hpp"
#include "shell/zt_play_form.hpp"
#include "shell/zt_replay_folder.hpp"
#include "shell/zt_shell_state.hpp"
#include "shell/zt_steam.hpp"
#include "shell/zt_trace.hpp"
#include "tests/shell/fake_input.hpp"
#include "tests/shell/options_window_fixture.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace zt_options_window_test {

using ruk::UCONFIG;
using ruk::UEXEC2;

// Builds a switch table from the listed indices. The braces start every switch at false, so an
// index left out means a disabled button. Each index must be below ZT_BUTTON_COUNT, since
// operator[] does not check it.
std::array<bool, ZT_BUTTON_COUNT> Enabled(std::initializer_list<int> which) {
    std::array<bool, ZT_BUTTON_COUNT> enabled{};
    for (int k : which) {
        enabled[static_cast<std::size_t>(k)] = true;
    }
    return enabled;
}

TEST(OptionRows, RowsStackInEnabledOrderUpToTheButtonCount) {
    // Five buttons are enabled but the count is 4, so 0, 2, 5 and 6 take the places at 50, 75, 100
    // and 125. Button 7 comes too late and gets -1, the same as a disabled one.
    const ZT_OPTION_ROWS four = ZT_LayoutOptionRows(Enabled({0, 2, 5, 6, 7}), 4);
    EXPECT_EQ(four.shown, 4);
    EXPECT_EQ(four.height, 320);
    const std::array<std::int32_t, ZT_BUTTON_COUNT> expected{50, -1, 75, -1, -1, 100, 125, -1,
                                                             -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(four.y, expected);

    struct Case {
        std::int32_t buttonCount;
        std::int32_t shown;
        std::int32_t height;
    };
    const std::array<bool, ZT_BUTTON_COUNT> all = Enabled({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    // The heights fit 80 + 25 per shown row with a floor of 320. Nine rows would give 305 and stay
    // at 320, ten give 330, twelve 380 and sixteen 480. A count of 40 stops at the 16 buttons
    // there are.
    for (const Case c : {Case{0, 0, 320}, Case{9, 9, 320}, Case{10, 10, 330}, Case{12, 12, 380}, Case{16, 16, 480},
                         Case{40, 16, 480}}) {
        const ZT_OPTION_ROWS rows = ZT_LayoutOptionRows(all, c.buttonCount);
        EXPECT_EQ(rows.shown, c.shown) << c.buttonCount;
        EXPECT_EQ(rows.height, c.height) << c.buttonCount;
    }
}

TEST(OptionRows, LeaderboardPagingStaysInsideTheBoard) {
    struct Case {
        ZT_PAGE_STEP step;
        std::int32_t first, count, expected;
    };
    constexpr std::int32_t R = 7;
    // With 30 entries and 7 rows the last page starts at 30 - 7 = 23, so that it is still full.
    // Next from 23 therefore stays at 23, and Previous from 3 stops at 0 instead of -4. A board of
    // 5 or 0 entries fits on one page, so its first row stays 0.
    for (const Case c : {Case{ZT_PAGE_STEP::Next, 0, 30, 7}, Case{ZT_PAGE_STEP::Last, 7, 30, 23},
                         Case{ZT_PAGE_STEP::Previous, 23, 30, 16}, Case{ZT_PAGE_STEP::First, 16, 30, 0},
                         Case{ZT_PAGE_STEP::Next, 23, 30, 23}, Case{ZT_PAGE_STEP::Previous, 3, 30, 0},
                         Case{ZT_PAGE_STEP::Next, 0, 5, 0}, Case{ZT_PAGE_STEP::Last, 0, 5, 0},
                         Case{ZT_PAGE_STEP::Next, 0, 0, 0}}) {
        EXPECT_EQ(ZT_StepLeaderboardPage(c.step, c.first, c.count, R), c.expected)
            << static_cast<int>(c.step) << " from " << c.first << " of " << c.count;
    }
}

TEST(OptionRows, LongProgressPutsTheMaximumOnASecondLine) {
    EXPECT_EQ(ZT_ProgressText(5, 10), U"5/10");
    EXPECT_EQ(ZT_ProgressText(12, 999), U"12/999");
    // The line break goes before the slash, so the second line still reads as a maximum.
    EXPECT_EQ(ZT_ProgressText(12345, 99999), U"12345\n/99999");
}

TEST(ResetChord, FourFaceButtonsOnAnyPad) {
    struct Case {
        const char* name;
        bool xinput;           // the pad is an XInput pad, else a joystick-API pad
        std::uint32_t xbuttons; // XInput bits held
        std::int32_t joyCount;  // joystick buttons, the first `held` of them held
        std::int32_t held;
        bool useXInput;
        bool expected;
    };
    constexpr std::uint32_t abxy = ZT_XPAD_A | ZT_XPAD_B | ZT_XPAD_X | ZT_XPAD_Y;
    // The chord needs all four face buttons, but a further button such as UP does not spoil it. A
    // joystick pad counts even while XInput is switched on, whereas an XInput pad counts only
    // then. On a joystick with three buttons, holding all of them is not enough.
    for (const Case c : {Case{"xinput chord", true, abxy | ZT_XPAD_UP, 0, 0, true, true},
                         Case{"xinput three", true, ZT_XPAD_A | ZT_XPAD_B | ZT_XPAD_X, 0, 0, true, false},
                         Case{"joystick chord", false, 0, 8, 4, true, true},
                         Case{"joystick three held", false, 0, 8, 3, true, false},
                         Case{"joystick of three buttons", false, 0, 3, 3, true, false},
                         Case{"xinput pad read as joystick", true, abxy, 0, 0, false, false}}) {
        ::FakeInput input;
        // The two kinds of pad are connected under different numbers, 1 and 2, so a check tied to
        // a single pad number would fail one of the chord cases.
        if (c.xinput) {
            input.ConnectXPad(1).buttons = c.xbuttons;
        } else {
            ZT_JOYPAD_STATE& pad = input.ConnectJoypad(2, c.joyCount, 2);
            for (std::int32_t b = 0; b < c.held; ++b) {
                pad.buttons[static_cast<std::size_t>(b)] = true;
            }
        }
        EXPECT_EQ(ZT_ResetChordHeld(input, {0.5, c.useXInput, true}), c.expected) << c.name;
    }
}

struct ScratchDir : hvn::test::ScratchSubfolder {
    ScratchDir() : ScratchSubfolder("options") {}
    void Write(const char* name, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before a test lists or reads the folder. Binary mode keeps them unchanged.
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
};

// Serialises the tree into a buffer of exactly GetSize() bytes and compresses that into the file.
// The tree must not change between the two calls, or the buffer no longer fits what Serialize
// writes.
bool WriteTree(const QD_NODE& root, const std::filesystem::path& path) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()), 0);
    root.Serialize(image.data());
    return WriteCompressedFile(path, image.data(), image.size());
}

// A replay file as the recorder saves it.
void WriteReplay(const std::filesystem::path& path) {
    ZT_TRACE trace;
    trace.SetMode(2);
    std::int64_t analog = 0;
    // Ten steps, five with input 1 and five with input 2, so the recording holds a change of input
    // and not just one constant value.
    for (int step = 0; step < 10; ++step) {
        trace.Step(step < 5 ? 1 : 2, 0, analog);
    }
    trace.End();
    QD_NODE root;
    root.WriteInt("PLAYER", 0);
    trace.Write(root);
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but carries on
    // with its next line.
    ASSERT_TRUE(WriteTree(root, path));
}

TEST(ReplayFolder, ListsFoldersAndBinFilesOnly) {
    ScratchDir dir;
    // The files all hold the same single byte, so what gets listed depends on the names alone. The
    // extension's case does not matter and c.binx passes as well, while .bin, which is a name
    // without an extension, and score.bin are left out.
    for (const char* name : {"a.BIN", "b.bin", "c.binx", "d.txt", ".bin", "score.bin"}) {
        dir.Write(name, "x");
    }
    std::filesystem::create_directory(dir.path / "old");
    std::vector<std::string> names;
    for (const ZT_REPLAY_ENTRY& e : ZT_ListReplayFolder(dir.path)) {
        names.push_back(e.path.filename().string() + (e.folder ? "/" : ""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.BIN", "b.bin", "c.binx", "old/"}));
    EXPECT_TRUE(ZT_ListReplayFolder(dir.path / "missing").empty());
    // The second argument caps the number of entries: four would be listed, two come back.
    EXPECT_EQ(ZT_ListReplayFolder(dir.path, 2).size(), 2u);
}

// The rows come by name, whatever order the names were made in and the directory keeps them in (a
// hash on ext4, newest first on tmpfs): made here backwards and shuffled. Case does not part
// letters; names equal but for case go by their bytes; folders sort among the files.
TEST(ReplayFolder, ListsByNameNotInTheDirectorysOrder) {
    ScratchDir dir;
    std::vector<std::string> expected;
    for (int i = 0; i < 24; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "replay%04d.bin", i);
        expected.emplace_back(name);
    }
    // A capital A among the other a's, before and after them: every letter of the fold, A and Z too.
    expected.insert(expected.begin(), {"A.bin", "a.bin", "aa.bin", "Ab.bin", "ac.bin", "Ad", "B.BIN", "b.bin"});
    // These two go at the end because s and z follow the r of the replays once case is ignored. By
    // bytes, the capital Z would sort before every small letter.
    expected.emplace_back("saves");
    expected.emplace_back("Z.bin");
    std::vector<std::string> made = expected;
    std::reverse(made.begin(), made.end());
    // After the reversal the list starts with Z.bin, saves and replay0023. Rotating by 11 makes
    // replay0014 the first name created, so the order of creation is neither the sorted order nor
    // its plain reverse.
    std::rotate(made.begin(), made.begin() + 11, made.end());
    for (const std::string& name : made) {
        // These two names have no extension, so they are made as folders; that also puts one
        // folder among the a's and one near the end.
        if (name == "saves" || name == "Ad") {
            std::filesystem::create_directory(dir.path / name);
        } else {
            dir.Write(name.c_str(), "x");
        }
    }
    std::vector<std::string> names;
    for (const ZT_REPLAY_ENTRY& e : ZT_ListReplayFolder(dir.path)) {
        names.push_back(e.path.filename().string());
    }
    EXPECT_EQ(names, expected);
}

TEST(ReplayFolder, OnlyAWholeReplayContainerCounts) {
    ScratchDir dir;
    WriteReplay(dir.path / "good.bin");
    dir.Write("text.bin", "just some text, not a container");
    dir.Write("empty.bin", "");
    // The container's marker with garbage after it.
    dir.Write("broken.bin", std::string(4, '\xFF') + std::string(60, '\x12'));
    {
        // A whole container of something that is not a recording.
        QD_NODE root;
        root.WriteInt("VOLBGM", 3);
        ASSERT_TRUE(WriteTree(root, dir.path / "score.bin"));
    }
    EXPECT_TRUE(ZT_IsReplayFile(dir.path / "good.bin"));
    for (const char* name : {"text.bin", "empty.bin", "broken.bin", "score.bin", "missing.bin"}) {
        // Each name fails at a different point: no container at all, no bytes, a marker with a bad
        // body, a sound container without a recording, and no file. Every one must answer false,
        // not throw.
        EXPECT_FALSE(ZT_IsReplayFile(dir.path / name)) << name;
    }
    // A folder given in place of a file is answered with false as well.
    EXPECT_FALSE(ZT_IsReplayFile(dir.path));
}

// Adds two enabled buttons, with Z and X as their default keys, to the shared fixture. The base
// SetUp runs first because the project filled in here belongs to it. Tests that need other
// switches overwrite them before they call Open, as the window is laid out from the project at
// that moment.
class OptionsWindow : public test::OptionsWindowFixture {
protected:
    void SetUp() override {
        OptionsWindowFixture::SetUp();
        project.buttons[0] = {"Shot", "", 1, 'Z', true};
        project.buttons[1] = {"Bomb", "", 2, 'X', true};
        project.BTNNUM = 4;
    }
};

TEST_F(OptionsWindow, TabsAndSizeFollowTheProjectsSwitches) {
    struct Case {
        bool effect, steam, replay, frame;
        std::array<hvn::int32, UCONFIG::PageCount> tabs;
        ruk::RECT bounds; // before centring: only the size counts
    };
    // Page 0 always has its tab. The effect switch governs page 1, the Steam switch pages 2 and 3
    // together, and the replay switch page 4. A page that is switched off keeps its place in the
    // list with a tab of width 0, so page numbers do not shift. The frame adds 12 to the width and
    // height, 6 on each side, which is also why the button panel moves from 320 to 326.
    for (const Case c : {Case{false, false, false, false, {90, 0, 0, 0, 0}, {0, 0, 528, 320}},
                         Case{true, true, true, true, {90, 90, 90, 90, 90}, {0, 0, 540, 332}},
                         Case{false, true, false, true, {90, 0, 90, 90, 0}, {0, 0, 540, 332}}}) {
        project.CRTEFFECT = c.effect;
        project.STEAM = c.steam;
        project.EXECREPLAY = c.replay;
        project.GUIWAKU = c.frame;
        UCONFIG* window = Open();
        ASSERT_NE(window, nullptr);
        for (std::size_t page = 0; page < c.tabs.size(); ++page) {
            EXPECT_EQ(window->Pages->Tabs[page]->Rect.w, c.tabs[page]) << page;
        }
        EXPECT_EQ(window->Rect.w, c.bounds.w);
        EXPECT_EQ(window->Rect.h, c.bounds.h);
        EXPECT_EQ(window->GetFrameKind(), c.frame ? 1 : 0);
        EXPECT_EQ(window->ButtonPanel->Rect.x, c.frame ? 326 : 320);
        EXPECT_EQ(window->Pages->PageIndex, 0);
        // Closing lets the next turn open a new window that is laid out from the next case's
        // switches.
        form->CloseOptions(false);
    }
}

TEST_F(OptionsWindow, ButtonRowsFollowTheRowFormula) {
    project.BTNNUM = 4;
    // Sets the switch of every slot, so those from SetUp do not leak in. The choice is the one the
    // layout test uses: five enabled, room for four.
    for (std::size_t k = 0; k < project.buttons.size(); ++k) {
        project.buttons[k].enabled = k == 0 || k == 2 || k == 5 || k == 6 || k == 7;
    }
    project.GUIWAKU = false;
    project.CONFIGNAME = "no such picture.png"; // no archive holds it: the window opens without it
    UCONFIG* window = Open();
    for (std::size_t k = 0; k < window->ButtonRows.size(); ++k) {
        const bool shown = k == 0 || k == 2 || k == 5 || k == 6;
        EXPECT_EQ(window->ButtonRows[k].Row->Visible, shown) << k;
    }
    // Button 5 is the third one shown, so its row is at 50 + 2 * 25 = 100. The place follows the
    // order among the shown buttons, not the button's own number.
    EXPECT_EQ(window->ButtonRows[5].Row->Rect.y, 100);
    EXPECT_EQ(window->ButtonRows[6].Row->Rect.y, 125);
    EXPECT_EQ(window->Rect.h, 320);
    EXPECT_EQ(window->ButtonRows[0].Function->Caption, U"Shot");
}

TEST_F(OptionsWindow, DecideWritesTheBasePageBackAndCancelDropsIt) {
    ZT_PLAYER_SETTINGS& s = Settings();
    s.Buttons[0].Pad = 3;
    s.Buttons[0].Key = 'Z';
    s.Buttons[1].Key = 0x7FFF; // not in the key table: the row keeps the project's default
    s.VolBgm = 250;
    UCONFIG* window = Open();
    // The window is filled from the settings when it opens, so they have to be set before Open.
    EXPECT_EQ(window->ButtonRows[0].Pad->ItemIndex, 3);
    EXPECT_EQ(ZT_KeyNames()[static_cast<std::size_t>(window->ButtonRows[0].Key->ItemIndex)].code, 'Z');
    EXPECT_EQ(ZT_KeyNames()[static_cast<std::size_t>(window->ButtonRows[1].Key->ItemIndex)].code, 'X');
    EXPECT_EQ(window->MusicVolume.Value, 100) << "clamped into the volume's range";

    // Takes the window as a parameter because the first one is gone after Cancel; the same edits
    // are made again on a newly opened one.
    const auto edit = [&](UCONFIG* w) {
        w->ButtonRows[0].Pad->SetItemIndex(5);
        w->ButtonRows[0].Key->SetItemIndex(1); // ESCAPE
        w->WindowScale->SetItemIndex(3);
        w->Sensitivity->SetItemIndex(2);
        // The box says VSync on, the setting says NoVSync, so unchecking it must store 1.
        w->VSyncBox->SetChecked(0);
        w->FullScreenBox->SetChecked(1);
        w->VibrationBox->SetChecked(0);
        w->MoveKeys->SetItemIndex(1);
        w->MusicVolume.Apply(70);
    };
    edit(window);
    Press(UEXEC2::CloseButtonId);
    EXPECT_EQ(form->OptionsWindow, nullptr);
    // The settings and the project still hold what they held before the edits: the Base page's
    // controls are only copied back by Decide.
    EXPECT_EQ(s.Buttons[0].Pad, 3);
    EXPECT_EQ(s.SizeScale, 0);
    EXPECT_EQ(project.MOVEKEY, 0);
    EXPECT_TRUE(project.VIBRATION);

    edit(Open());
    Press(UEXEC2::CloseApplyButton);
    EXPECT_EQ(form->OptionsWindow, nullptr);
    EXPECT_EQ(s.Buttons[0].Pad, 5);
    EXPECT_EQ(s.Buttons[0].Key, 27);
    // Decide writes back what each row shows. The row had fallen back to the project's X for the
    // unknown code 0x7FFF, so that code is replaced although nobody touched the row.
    EXPECT_EQ(s.Buttons[1].Key, 'X');
    EXPECT_EQ(s.SizeScale, 3);
    EXPECT_EQ(s.AnalogSens, 2);
    EXPECT_EQ(s.NoVSync, 1);
    EXPECT_EQ(s.FullScreen, 1);
    EXPECT_EQ(s.VolBgm, 70);
    // The movement keys and the vibration switch go into the project, not into the player's
    // settings, so they have to be checked there.
    EXPECT_EQ(project.MOVEKEY, 1);
    EXPECT_FALSE(project.VIBRATION);
}

TEST_F(OptionsWindow, DecideReloadsTheTextsInTheChosenLanguage) {
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    // This object is never handed to the window, yet it sees the language the window chooses
    // further down. The index and the texts are shared between LANGUAGE objects.
    ruk::LANGUAGE language;
    language.SetIndex(ruk::LANGUAGE::English);
    language.Load();
    const hvn::String english = language.GetText(U"GAME.CONFIG_PAGE0");
    // An ASSERT, because the later comparisons mean nothing unless the English text was really
    // loaded.
    ASSERT_EQ(english, U"Base");
    UCONFIG* window = Open();
    EXPECT_EQ(window->Pages->Sheets[0]->Tab->Caption, english);
    window->Language->SetItemIndex(0); // Auto
    Press(UEXEC2::CloseApplyButton);
    // The chooser's entries are the stored numbers plus one, so entry 0 is stored as -1.
    EXPECT_EQ(Settings().Lang, -1);
    EXPECT_EQ(language.GetIndex(), ruk::LANGUAGE::Automatic);
    EXPECT_NE(language.GetText(U"GAME.CONFIG_PAGE0"), english) << "the user's language is Japanese";
    ::unsetenv("LC_ALL");
}

// A script may store any language number. The chooser shows the language the texts follow (the
// number limited to -1..1); Decide keeps the stored number unless another entry was chosen.
TEST_F(OptionsWindow, AnyStoredLanguageShowsItsEffectiveEntryAndSurvivesDecide) {
    constexpr hvn::int32 kMin = std::numeric_limits<hvn::int32>::min();
    constexpr hvn::int32 kMax = std::numeric_limits<hvn::int32>::max();
    struct Case {
        hvn::int32 stored, entry; // entry: 0 Auto, 1 English, 2 Japanese
    };
    ruk::LANGUAGE language;
    for (const Case c : {Case{kMin, 0}, Case{-1, 0}, Case{0, 1}, Case{1, 2}, Case{kMax, 2}}) {
        SCOPED_TRACE(c.stored);
        Settings().Lang = c.stored;
        // The entry is the stored number limited to -1..1, plus one: the largest integer becomes 1
        // and shows entry 2, the smallest becomes -1 and shows entry 0.
        EXPECT_EQ(Open()->Language->ItemIndex, c.entry);
        Press(UEXEC2::CloseApplyButton);
        EXPECT_EQ(Settings().Lang, c.stored);
        EXPECT_EQ(language.GetIndex(), std::clamp(c.stored, -1, 1));

        // Picks the next of the three entries and wraps round, so it always differs from the one
        // shown. From entry 2 it goes to 0, and -1 is stored.
        const hvn::int32 other = (c.entry + 1) % 3;
        Open()->Language->SetItemIndex(other);
        Press(UEXEC2::CloseApplyButton);
        EXPECT_EQ(Settings().Lang, other - 1);
        EXPECT_EQ(language.GetIndex(), other - 1);
    }
}

TEST_F(OptionsWindow, PadTypeAndEffectsApplyAtOnceAndSurviveCancel) {
    Settings().Buttons[0].Pad = 2;
    project.CRTEFFECT = true;
    UCONFIG* window = Open();
    window->ButtonRows[0].Pad->SetItemIndex(4); // not decided: dropped by the refill
    // Changing the pad type refills the button rows from the settings, because the names in the
    // lists depend on the type. Choices in the rows that were not yet decided are lost by that:
    // the 4 chosen above goes back to the stored 2.
    window->PadType->SetItemIndex(1);
    EXPECT_EQ(project.TYPEPAD, 1);
    EXPECT_EQ(window->ButtonRows[0].Pad->ItemIndex, 2);
    EXPECT_EQ(window->ButtonRows[0].Pad->Items[1], ZT_PadNames(1)[1].name);

    window->VibrationBox->SetChecked(0);
    window->CrtBox->SetChecked(1);
    // The event is fired by hand with the box as its argument, so the test does not depend on
    // SetChecked doing it.
    window->CrtBox->CheckEvent.Fire(window->CrtBox);
    EXPECT_EQ(Settings().CrtEffect, 1);
    EXPECT_FALSE(project.VIBRATION) << "the effect copy takes the Base page's switches too";
    Press(UEXEC2::CloseButtonId);
    // The effect was stored when its event fired, so Cancel has nothing left to drop.
    EXPECT_EQ(Settings().CrtEffect, 1);
    EXPECT_EQ(project.TYPEPAD, 1);
}

TEST_F(OptionsWindow, EffectValuesStayInTheirRanges) {
    Settings().Brightness = 80;
    Settings().Contrast = 20;
    Settings().SurfaceN = 150;
    UCONFIG* window = Open();
    EXPECT_EQ(window->Surface.Value, 100);
    // Both values already sit at an end of their range: 80 + 10 is held at 80 and 20 - 10 at 20.
    window->StepEffect(window->Brightness.Id, 10);
    window->StepEffect(window->Contrast.Id, -10);
    EXPECT_EQ(Settings().Brightness, 80);
    EXPECT_EQ(Settings().Contrast, 20);
    // Typed values are committed as they are, clamped into the range; the step is only the
    // buttons' and the wheel's.
    const auto type = [](ruk::ZT_NUMBER_FIELD& field, const char32_t* text) {
        ruk::EDIT* edit = field.Box->Edit;
        edit->SetText(text);
        edit->ApplyNumber(true);
        edit->EditFinishEvent.Fire(edit);
    };
    type(window->Surface, U"55");
    EXPECT_EQ(Settings().SurfaceN, 55);
    type(window->Surface, U"150");
    EXPECT_EQ(Settings().SurfaceN, 100);
    // The limited value is written back into the box too, so the text never disagrees with the
    // setting.
    EXPECT_EQ(window->Surface.Box->Edit->GetEditText(), U"100");
    type(window->Saturate, U"-5");
    EXPECT_EQ(Settings().Saturate, 0);
    type(window->Contrast, U"abc"); // not a number: 0, clamped to the minimum
    EXPECT_EQ(Settings().Contrast, 20);
    // The ">" button of an edit box steps its value.
    window->Surface.Box->Edit->Value = 60;
    window->Surface.Box->DotsClickEvent.Fire(window->Surface.Box);
    EXPECT_EQ(Settings().SurfaceN, 70);
}

TEST_F(OptionsWindow, EffectEventsAreIgnoredWhileThePlayFormUpdates) {
    project.CRTEFFECT = true;
    Settings().SurfaceN = 40;
    UCONFIG* window = Open();
    const auto change = [&] {
        window->CrtBox->SetChecked(1);
        window->CrtBox->CheckEvent.Fire(window->CrtBox);
        window->Surface.Box->DotsClickEvent.Fire(window->Surface.Box);
    };
    // Between BeginUpdate and EndUpdate the window's handlers must neither store anything nor move
    // a value.
    form->BeginUpdate();
    change();
    EXPECT_EQ(Settings().CrtEffect, 0);
    EXPECT_EQ(Settings().SurfaceN, 40);
    EXPECT_EQ(window->Surface.Box->Edit->Value, 40) << "the step waits too";
    form->EndUpdate();
    change();
    EXPECT_EQ(Settings().CrtEffect, 1);
    // One step from 40 gives 50. Had the step made during the update been kept and replayed, this
    // would be 60.
    EXPECT_EQ(Settings().SurfaceN, 50);
}

TEST_F(OptionsWindow, ResetRestoresTheProjectsDefaultsAndQuitKeepsTheWindow) {
    project.VOLBGM = 33;
    project.TYPEPAD = 0;
    Settings().VolBgm = 90;
    Settings().CrtEffect = 1;
    UCONFIG* window = Open();
    // The pad type applies at once and Cancel would leave it at 1. Reset is the button that takes
    // it back to 0.
    window->PadType->SetItemIndex(1);
    Press(UEXEC2::ResetButton);
    EXPECT_EQ(form->OptionsWindow, nullptr);
    // The project's 33 replaces the player's stored 90.
    EXPECT_EQ(Settings().VolBgm, 33);
    EXPECT_EQ(Settings().CrtEffect, 0);
    EXPECT_EQ(project.TYPEPAD, 0);
}

TEST_F(OptionsWindow, ButtonPanelShowsOnlyOnTheFirstTwoPages) {
    // With all three switches on, each of the five pages has a tab and can be selected.
    project.CRTEFFECT = project.STEAM = project.EXECREPLAY = true;
    UCONFIG* window = Open();
    // Visits the pages without the panel first and then goes back, so the panel has to be shown
    // again as well as hidden.
    for (hvn::int32 page : {2, 3, 4, 1, 0}) {
        window->Pages->SetPageIndex(page);
        EXPECT_EQ(window->ButtonPanel->Shown, page < 2) << page;
    }
    // The options button does not decide while a chooser waits for a button.
    EXPECT_FALSE(window->AnyListOpen());
    window->ButtonRows[0].Pad->OpenPopup();
    EXPECT_TRUE(window->AnyListOpen());
    window->ButtonRows[0].Pad->ClosePopup();
    EXPECT_FALSE(window->AnyListOpen());
}

TEST_F(OptionsWindow, ReplayBrowserListsFoldersAndReplaysAndMovesAround) {
    ScratchDir dir;
    for (const char* name : {"a.BIN", "b.bin", "c.binx", "d.txt", ".bin"}) {
        dir.Write(name, "x");
    }
    std::filesystem::create_directory(dir.path / "old");
    WriteReplay(dir.path / "old" / "replay.bin");
    project.REPLAYPATH = dir.path.string();
    project.EXECREPLAY = true;
    UCONFIG* window = Open();
    window->Pages->SetPageIndex(4);
    // One header row and four entries. ReplayRows is therefore one ahead of ReplayList: entry i is
    // in row i + 1, an offset the double clicks below have to add.
    ASSERT_EQ(window->ReplayRows.size(), 5u);
    EXPECT_EQ(window->ReplayRows[0][2], hvn::Unicode::FromUTF8(dir.path.string()));
    std::vector<std::string> shown;
    for (std::size_t i = 1; i < window->ReplayRows.size(); ++i) {
        const ruk::ZT_GRID_ROW& row = window->ReplayRows[i];
        // The number column counts entries from 0, so row 1 shows 0.
        EXPECT_EQ(row[0], ruk::IntToString(static_cast<hvn::int32>(i - 1), 0));
        shown.push_back(hvn::Unicode::ToUTF8(row[1] + U" " + row[2]));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"F a.BIN", "F b.bin", "F c.binx", "D <old>"}));

    // The header, and any column but the name, ignore a double click.
    window->OnReplayDoubleClick(2, 0);
    window->OnReplayDoubleClick(0, 1);
    window->OnReplayDoubleClick(2, 9);
    EXPECT_EQ(project.REPLAYPATH, dir.path.string());
    // A file that is no replay leaves the window open.
    for (std::size_t i = 0; i < window->ReplayList.size(); ++i) {
        if (!window->ReplayList[i].folder) {
            window->OnReplayDoubleClick(2, static_cast<hvn::int32>(i) + 1);
        }
    }
    EXPECT_EQ(form->OptionsWindow, window);

    for (std::size_t i = 0; i < window->ReplayList.size(); ++i) {
        if (window->ReplayList[i].folder) {
            window->OnReplayDoubleClick(2, static_cast<hvn::int32>(i) + 1);
            // The double click enters the folder and refills ReplayList, so going on would apply
            // an index of the old list to the new one.
            break;
        }
    }
    EXPECT_EQ(std::filesystem::path(project.REPLAYPATH), dir.path / "old");
    ASSERT_EQ(window->ReplayRows.size(), 2u);
    EXPECT_EQ(window->ReplayRows[1][2], U"replay.bin");

    // The handler goes by the button's Id, so a button without a parent is enough to stand for a
    // click.
    ruk::BUTTON up(nullptr, nullptr);
    up.Id = UCONFIG::UpId;
    window->OnButtonEvent(&up);
    // Normalising a path that ends in old/.. leaves the parent folder with a trailing separator.
    // Joining an empty name to dir.path adds the same separator, without which the two would
    // compare unequal.
    EXPECT_EQ(std::filesystem::path(project.REPLAYPATH).lexically_normal(),
              (dir.path / "").lexically_normal());
    EXPECT_EQ(window->ReplayRows.size(), 5u);

    project.REPLAYPATH = (dir.path / "missing").string();
    window->RefreshReplayList();
    // A folder that does not exist leaves just the header, which still shows the path.
    ASSERT_EQ(window->ReplayRows.size(), 1u);
    EXPECT_EQ(window->ReplayRows[0][2], hvn::Unicode::FromUTF8((dir.path / "missing").string()));
}

TEST_F(OptionsWindow, ReplayBrowserOpensInTheSaveFolderAndOffersTheRootHomeAndSaveFolder) {
    ScratchDir home;
    const char* savedHome = std::getenv("HOME");
    // Copied before HOME is changed, because the pointer from getenv may no longer be valid after
    // setenv.
    const std::string oldHome = savedHome != nullptr ? savedHome : "";
    ::setenv("HOME", home.path.c_str(), 1);
    project.SAVEFOLDER = "browser_saves";
    // The project names its save folder relative to the working directory, while the browser works
    // with the absolute path.
    const std::filesystem::path saves = std::filesystem::absolute("browser_saves").lexically_normal();
    std::filesystem::create_directories(saves);
    WriteReplay(saves / "replay0000.bin");
    {
        QD_NODE root;
        root.WriteInt("VOLBGM", 3);
        ASSERT_TRUE(WriteTree(root, saves / "score.bin"));
    }
    // An empty replay path is what makes the window start in the save folder when it opens.
    project.REPLAYPATH.clear();
    project.EXECREPLAY = true;
    UCONFIG* window = Open();
    EXPECT_EQ(std::filesystem::path(project.REPLAYPATH), saves);
    window->Pages->SetPageIndex(4);
    // The save file is no replay, and is not offered as one.
    ASSERT_EQ(window->ReplayRows.size(), 2u);
    EXPECT_EQ(window->ReplayRows[1][2], U"replay0000.bin");

    EXPECT_EQ(window->DriveChooser->Items, (std::vector<hvn::String>{U"/", U"~", U"browser_saves"}));
    struct Case {
        hvn::int32 index;
        std::filesystem::path folder;
    };
    // The index picks the root, the home folder or the save folder. An index outside the list,
    // here -1 and 7, falls back to the root.
    const Case cases[] = {{1, home.path}, {0, "/"}, {2, saves}, {-1, "/"}, {7, "/"}};
    for (const Case& c : cases) {
        window->DriveChooser->ItemIndex = c.index;
        ruk::BUTTON chooser(nullptr, nullptr);
        chooser.Id = UCONFIG::DriveId;
        window->OnButtonEvent(&chooser);
        EXPECT_EQ(std::filesystem::path(project.REPLAYPATH), c.folder) << c.index;
    }
    // Home goes back to the save folder from anywhere.
    project.REPLAYPATH = "/";
    ruk::BUTTON homeButton(nullptr, nullptr);
    homeButton.Id = UCONFIG::HomeId;
    window->OnButtonEvent(&homeButton);
    EXPECT_EQ(std::filesystem::path(project.REPLAYPATH), saves);
    EXPECT_EQ(window->ReplayRows.size(), 2u);

    // The save folder was made in the working directory, not in the scratch folder, so it has to
    // be removed here.
    std::filesystem::remove_all(saves);
    // An unset HOME is not the same as an empty one, so the old state is put back by setting or
    // unsetting it.
    if (savedHome != nullptr) {
        ::setenv("HOME", oldHome.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
}

// Runs the window against the Steam double, which the test and the Steam wrapper both open from
// the same path. The loader keeps one copy of a library per file, so values given through m_set
// reach the wrapper and its calls can be read through m_calls.
class OptionsLeaderboard : public OptionsWindow {
protected:
    void SetUp() override {
        OptionsWindow::SetUp();
        // The double is expected beside the test program itself, so the test can be started from
        // any working directory.
        const std::string path =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libsteam_double.so").string();
        m_double = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_double, nullptr) << dlerror();
        // Clears what an earlier test may have left in the double. It must come before the m_set
        // calls below, whose values it would otherwise wipe.
        reinterpret_cast<void (*)()>(dlsym(m_double, "SteamDouble_Reset"))();
        m_set = reinterpret_cast<void (*)(const char*, long long)>(dlsym(m_double, "SteamDouble_Set"));
        m_calls = reinterpret_cast<const char* (*)()>(dlsym(m_double, "SteamDouble_Calls"));
        project.STEAM = true;
        project.APPID = 480;
        project.leaderboards = {{"HIGH", "", false}, {"SECRET", "", true}, {"EASY", "", false}};
        m_set("entrycount", 30);
        m_set("entries", 8);
        ASSERT_TRUE(STEAM::Start(STEAM::kModeGame, 480, project, path));
        STEAM::LoadLeaderboards(project);
        // The answers to LoadLeaderboards arrive through later Update calls, so a few frames are
        // run before a test opens the window.
        for (int frame = 0; frame < 8; ++frame) {
            STEAM::Update();
        }
    }
    // Runs even when SetUp stopped at a failed ASSERT, hence the null check. The wrapper shuts
    // down before the library is released, since it still calls into it, and the base fixture goes
    // last.
    void TearDown() override {
        STEAM::Shutdown();
        if (m_double != nullptr) {
            dlclose(m_double);
        }
        OptionsWindow::TearDown();
    }
    std::string Calls() const { return m_calls(); }

private:
    void* m_double = nullptr;
    void (*m_set)(const char*, long long) = nullptr;
    const char* (*m_calls)() = nullptr;
};

TEST_F(OptionsLeaderboard, PagesThroughThirtyEntriesSevenAtATime) {
    UCONFIG* window = Open();
    ASSERT_EQ(window->BoardChooser->Items.size(), 2u) << "the hidden board is left out";
    // Maps chooser entries to project leaderboards. Board 1 is hidden, so entry 1 stands for board
    // 2; using the entry itself as the board number would pick the hidden one.
    EXPECT_EQ(window->BoardMap, (std::vector<hvn::int32>{0, 2}));
    ASSERT_EQ(window->RowsPerPage, 7);

    // Nothing chosen: the ranks are renumbered and nothing is asked.
    Press(UCONFIG::LeaderboardShowId);
    EXPECT_EQ(window->CountLabel->Caption, U"MAX:0");
    EXPECT_EQ(window->LeaderboardRows[1][0], U"1");
    EXPECT_EQ(window->LeaderboardRows[1][2], U"");

    window->BoardChooser->SetItemIndex(1);
    Press(UCONFIG::LeaderboardShowId);
    EXPECT_EQ(window->SelectedBoard, 2);
    EXPECT_EQ(window->EntryCount, 30);
    EXPECT_EQ(window->CountLabel->Caption, U"MAX:30");
    EXPECT_EQ(window->LeaderboardRows[1][2], U"100000\nuser9000");
    // Row 0 is the header, so row 7 holds the seventh entry: 100000 - 6 = 99994, from user9006.
    EXPECT_EQ(window->LeaderboardRows[7][2], U"99994\nuser9006");
    EXPECT_NE(Calls().find("DownloadLeaderboardEntries 502 0 1 8"), std::string::npos) << Calls();

    struct Step {
        hvn::int32 id;
        hvn::int32 first;
        const char* request;
    };
    // Each request runs from first + 1 to first + 8, because Steam counts ranks from 1 and one
    // entry more than the seven rows is asked for. Next goes to 7 and asks for 8 to 15; Last goes
    // to 23 and asks for 24 to 31, one past the 30 entries.
    for (const Step step : {Step{UCONFIG::NextPageId, 7, " 8 15"}, Step{UCONFIG::LastPageId, 23, " 24 31"},
                            Step{UCONFIG::PreviousPageId, 16, " 17 24"}, Step{UCONFIG::FirstPageId, 0, " 1 8"}}) {
        Press(step.id);
        EXPECT_EQ(window->FirstShown, step.first);
        EXPECT_EQ(window->RankEdit->GetEditText(), ruk::IntToString(step.first + 1, 0));
        EXPECT_EQ(window->LeaderboardRows[1][0], ruk::IntToString(step.first + 1, 0));
        const std::string calls = Calls();
        EXPECT_NE(calls.rfind(std::string("DownloadLeaderboardEntries 502 0") + step.request), std::string::npos)
            << calls;
    }
}

TEST_F(OptionsLeaderboard, AchievementsWithoutAWrapperListNothing) {
    // TearDown calls Shutdown again after this, so it must cope with being called when nothing is
    // running.
    STEAM::Shutdown();
    UCONFIG* window = Open();
    Press(UCONFIG::AchievementShowId);
    EXPECT_EQ(window->AchievementRows.size(), 1u);
    window->BoardChooser->SetItemIndex(0);
    Press(UCONFIG::LeaderboardShowId);
    EXPECT_EQ(window->SelectedBoard, 0);
    // The ranks 1 to 7 are numbered by the window itself, so they appear even when no entries can
    // be fetched.
    EXPECT_EQ(window->LeaderboardRows[7][0], U"7");
}

} // namespace zt_options_window_test
