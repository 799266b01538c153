// The options window's settings reach score.bin when the window closes, not only at the end: a
// process killed (or whose display is lost) after Decide starts again with them. A close writes
// only what changed since the file was read or written, through the refusals of every save, and
// never stands for the shutdown's save.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "QD/qd_project.hpp"
#include "ruk/checkbox.hpp"
#include "ruk/combobox.hpp"
#include "shell/save_folder/zt_kept_file.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_trace.hpp"
#include "tests/shell/options_window_fixture.hpp"

namespace zt_options_save_test {

namespace fs = std::filesystem;
using ruk::UCONFIG;
using ruk::UEXEC2;

constexpr const char* kTitle = "Test Game";
constexpr const char* kSaveFolder = "savedata";

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Another run of the game over the same save folder, with its own project and settings.
struct OtherRun {
    QD_PROJECT project;
    ZT_PLAYER_SETTINGS settings;
    ZT_GLOBAL_FLAGS flags{};
    ZT_SCORE score{project, settings, flags};
    OtherRun() {
        project.TITLE = kTitle;
        project.SAVEFOLDER = kSaveFolder;
        score.DebugLoad();
    }
};

// A play form on the desktop with the shell's host, whose store keeps the form's settings; an
// earlier run left score.bin with the sound effects at 10.
class OptionsSave : public test::OptionsWindowFixture {
protected:
    void SetUp() override {
        OptionsWindowFixture::SetUp();
        project.TITLE = kTitle;
        project.SAVEFOLDER = kSaveFolder;
        project.VOLSE = 55;
        score = std::make_unique<ZT_SCORE>(project, Settings(), flags);
        host = std::make_unique<ZT_SHELL_HOST>(project, trace, *score);
        ZT_Shell().host = host.get();
        WriteEarlierRun();
        path = score->Path();
    }

    // The window fills an empty replay folder in, which is a change of its own: the earlier run
    // names one.
    static void WriteEarlierRun() {
        fs::remove_all(kSaveFolder);
        OtherRun earlier;
        earlier.settings.VolSe = 10;
        earlier.project.REPLAYPATH = "replays";
        ASSERT_TRUE(earlier.score.DebugSave());
    }
    // The file's time set back a day; Written tells whether a save replaced the file since.
    void Age() {
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24));
        aged = fs::last_write_time(path);
    }
    bool Written() const { return fs::last_write_time(path) != aged; }

    ZT_GLOBAL_FLAGS flags{};
    ZT_TRACE trace;
    std::unique_ptr<ZT_SCORE> score;
    std::unique_ptr<ZT_SHELL_HOST> host;
    fs::path path;
    fs::file_time_type aged;
};

// Every way the window closes keeps what it applied: Decide the Base page, Reset the defaults,
// Cancel what the Effect page and the pad type applied at once (and not the Base page's edits).
TEST_F(OptionsSave, WhatAClosingAppliedIsInTheFileAtOnce) {
    struct Case {
        const char* what;
        std::function<void(UCONFIG*)> edit;
        hvn::int32 button;
        hvn::int32 volSe, crtEffect, typePad; // at the next start
    };
    const Case cases[] = {
        {"Decide", [](UCONFIG* w) { w->EffectVolume.Apply(30); }, UEXEC2::CloseApplyButton, 30, 0, 0},
        {"Cancel drops the Base page", [](UCONFIG* w) { w->EffectVolume.Apply(30); }, UEXEC2::CloseButtonId, 10, 0,
         0},
        {"Cancel keeps the Effect page",
         [](UCONFIG* w) {
             w->CrtBox->SetChecked(1);
             w->CrtBox->CheckEvent.Fire(w->CrtBox);
         },
         UEXEC2::CloseButtonId, 10, 1, 0},
        {"Cancel keeps the pad type", [](UCONFIG* w) { w->PadType->SetItemIndex(1); }, UEXEC2::CloseButtonId, 10, 0,
         1},
        {"Reset", [](UCONFIG* w) { w->EffectVolume.Apply(30); }, UEXEC2::ResetButton, 55, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteEarlierRun();
        score->DebugLoad();
        ASSERT_EQ(Settings().VolSe, 10);
        c.edit(Open());
        Press(c.button);
        ASSERT_EQ(form->OptionsWindow, nullptr);
        const OtherRun next;
        EXPECT_EQ(next.settings.VolSe, c.volSe);
        EXPECT_EQ(next.settings.CrtEffect, c.crtEffect);
        EXPECT_EQ(next.project.TYPEPAD, c.typePad);
        EXPECT_FALSE(host->TakeSaveFailure());
    }
}

// A close that changed nothing since the file was read or last written leaves it alone; what the
// game changed meanwhile (a ranked run not yet saved, a flag) is a change too, and the game's own
// save counts as written.
TEST_F(OptionsSave, OnlyAClosingAfterAChangeWrites) {
    score->DebugLoad();
    const auto close = [&](hvn::int32 button) {
        Age();
        Open();
        Press(button);
        return Written();
    };
    EXPECT_FALSE(close(UEXEC2::CloseApplyButton)) << "nothing changed since the load";
    EXPECT_FALSE(close(UEXEC2::CloseButtonId)) << "nothing changed since the load";

    ZT_SCORE_ENTRY run;
    run.SCORE = 5000;
    std::int32_t position = -1;
    ASSERT_TRUE(score->Insert(0, run, position));
    EXPECT_TRUE(close(UEXEC2::CloseButtonId)) << "a ranked run not yet saved";
    EXPECT_FALSE(close(UEXEC2::CloseButtonId)) << "nothing changed since the last close";

    flags[7] = 1;
    ASSERT_TRUE(score->DebugSave());
    EXPECT_FALSE(close(UEXEC2::CloseApplyButton)) << "nothing changed since the game's save";
    flags[8] = 1;
    EXPECT_TRUE(close(UEXEC2::CloseApplyButton)) << "a flag the game set";
    EXPECT_FALSE(host->TakeSaveFailure());
}

// A close saves through the refusals of the end's save: a file kept since the load (here a damaged
// one that could not be renamed aside) or not read yet is not saved over, and the failure is
// reported for the player's notice.
TEST_F(OptionsSave, AClosingDoesNotSaveOverAFileTheGameMayNotReplace) {
    struct Case {
        const char* what;
        bool damaged; // else no load has finished
    };
    for (const Case c : {Case{"not read yet", false}, Case{"damaged, not kept aside", true}}) {
        SCOPED_TRACE(c.what);
        WriteEarlierRun();
        Settings().VolSe = 10; // what the damaged file's load leaves as it is
        if (c.damaged) {
            std::ofstream(score->DamagedCopyPath(ZT_MAX_DAMAGED_NUMBER), std::ios::binary) << "old copy";
            std::ofstream(path, std::ios::binary) << "damaged";
            score->DebugLoad();
            ASSERT_TRUE(score->FileKept());
        } else {
            score = std::make_unique<ZT_SCORE>(project, Settings(), flags);
            host = std::make_unique<ZT_SHELL_HOST>(project, trace, *score);
            ZT_Shell().host = host.get();
        }
        const std::string before = FileBytes(path);
        Open()->EffectVolume.Apply(30);
        Press(UEXEC2::CloseApplyButton);
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_TRUE(host->TakeSaveFailure());
    }
}

// Once the shutdown has begun, a close leaves the file to the shutdown's save: written on its own
// it would stop the end watch's last resort before that save is written. The last resort then
// writes what the close applied.
TEST_F(OptionsSave, AClosingAfterTheShutdownBeganLeavesTheSaveToIt) {
    score->DebugLoad();
    score->Snapshot().Close();
    Age();
    Open()->EffectVolume.Apply(30);
    Press(UEXEC2::CloseApplyButton);
    EXPECT_FALSE(Written());
    EXPECT_FALSE(host->TakeSaveFailure());
    EXPECT_EQ(score->Snapshot().WriteFallback(), ZT_SAVE_SNAPSHOT::FALLBACK::Written);
    EXPECT_EQ(OtherRun().settings.VolSe, 30);
}

} // namespace zt_options_save_test
