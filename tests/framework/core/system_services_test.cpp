// Message boxes without a display, browser launch and the static tables.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine_test_support.hpp"
#include "framework/core/message_box.hpp"
#include "framework/core/static_setup.hpp"
#include "framework/core/system.hpp"
#include "sys/shell/open.hpp"

namespace hvn {
namespace {

using test::StderrCapture;

TEST(MessageBox, WithoutADisplayTheTextGoesToStderr) {
    test::UseHeadlessMessageBoxes();
    struct Case {
        MessageBoxStyle style;
        MessageBoxButtons buttons;
    };
    // Three different style and button pairs expect the same line, which shows that neither finds
    // its way into the text.
    for (const Case c : {Case{MessageBoxStyle::Default, MessageBoxButtons::OK},
                         Case{MessageBoxStyle::Question, MessageBoxButtons::YesNo},
                         Case{MessageBoxStyle::Warning, MessageBoxButtons::OKCancel}}) {
        // A new capture for each case, so that take() holds the line of this box alone.
        StderrCapture capture;
        // None, even for YesNo and OKCancel: with no box on screen, no button was chosen.
        EXPECT_EQ(System::ShowMessageBox(U"Title", U"Text ✓", c.style, c.buttons), MessageBoxSelection::None);
        EXPECT_EQ(capture.take(), std::vector<std::string>{"Title: Text ✓"});
    }
}

TEST(MessageBox, ApplicationErrorBoxes) {
    test::UseHeadlessMessageBoxes();
    StderrCapture capture;
    ShowApplicationErrorBox(U"`Texture` must be initialized after engine setup.");
    ShowTerminationErrorBox(U"Error:\nbad");
    // Two boxes give three lines. The title is put before the text once, so the line break in
    // "Error:\nbad" leaves "bad" on a line without it.
    EXPECT_EQ(capture.take(), (std::vector<std::string>{
                                  "Application Error: `Texture` must be initialized after engine setup.",
                                  "Application Error: Error:", "bad"}));
}

// Points the browser launch at a script that writes its arguments to a file.
class LaunchBrowserTest : public testing::Test {
protected:
    void SetUp() override {
        m_script = m_directory.path() / "open.sh";
        // The script writes to a temporary name and then renames it, so once the .args file exists
        // it is complete. The stream is a temporary that closes at the end of this statement,
        // before the script can be run.
        std::ofstream(m_script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
        std::filesystem::permissions(m_script, std::filesystem::perms::owner_all);
        sys::shell::SetOpenProgram(m_script.string());
    }
    // The open program is a process-wide setting; without this, later tests would still start the
    // script.
    void TearDown() override { sys::shell::SetOpenProgram(""); }

    // The arguments the stand-in received, or "" when it was not started in time.
    std::string receivedArguments() {
        const std::filesystem::path args = m_script.string() + ".args";
        // The script runs as a process of its own, so its file may appear after the launch has
        // returned. 500 waits of 10 ms make about 5 s at most.
        for (int i = 0; i < 500 && !std::filesystem::exists(args); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::string text = test::ReadFileBytes(args);
        // Removed so that the next case waits for its own file and does not read this one.
        std::filesystem::remove(args);
        return text;
    }

    test::ScopedWorkingDirectory m_directory;
    std::filesystem::path m_script;
};

TEST_F(LaunchBrowserTest, RefusesWhatIsNeitherWebNorHTML) {
    for (const char32_t* url : {U"ftp://example.com/", U"notes.txt", U"HTTPS://example.com/", U"page", U""}) {
        EXPECT_FALSE(System::LaunchBrowser(url)) << String(url).toUTF8();
    }
    EXPECT_FALSE(std::filesystem::exists(m_script.string() + ".args"));
}

TEST_F(LaunchBrowserTest, OpensAddressesAndHTMLFilesAsOneArgument) {
    struct Case {
        const char32_t* url;
        const char* received;
    };
    const Case cases[] = {
        {U"https://example.com/a?b=1&c=$(id)", "https://example.com/a?b=1&c=$(id)\n"},
        {U"http://example.com/x y;z", "http://example.com/x y;z\n"},
        {U"Licenses.HTML", "Licenses.HTML\n"},
        {U"/tmp/page.htm", "/tmp/page.htm\n"},
        {U"-rf.html", "./-rf.html\n"}, // never taken for an option
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(System::LaunchBrowser(c.url));
        // The script prints a line break after each argument, so a single one at the end proves a
        // single argument: "x y;z" split at the space would arrive as two lines. The "$(id)" and
        // "&" come through unexpanded.
        EXPECT_EQ(receivedArguments(), c.received);
    }
}

TEST(LaunchBrowser, MissingProgramIsAFailure) {
    sys::shell::SetOpenProgram("hvn-no-such-program");
    EXPECT_FALSE(System::LaunchBrowser(U"https://example.com/"));
    // Put back by hand, as this test has no fixture to do it.
    sys::shell::SetOpenProgram("");
}

TEST(UnitCircleTable, Layout) {
    using detail::UnitCircleOffset;
    using detail::UnitCircleTable;
    // The table holds one polygon after another, from 6 to 40 vertices: 6 + 7 + ... + 40 = 46 * 35
    // / 2 = 805. The offset of the n-gon is the sum of the smaller ones, so the 7-gon starts at 6
    // and the 40-gon fills the last 40 entries.
    EXPECT_EQ(UnitCircleTable.size(), 805u);
    EXPECT_EQ(UnitCircleOffset(6), 0u);
    EXPECT_EQ(UnitCircleOffset(7), 6u);
    EXPECT_EQ(UnitCircleOffset(40), 805u - 40u);
    for (uint32 n = 6; n <= 40; ++n) {
        EXPECT_EQ(UnitCircleTable[UnitCircleOffset(n)].x, 1.0f);
        // -0.0f compares equal to 0.0f, so this accepts either sign of zero.
        EXPECT_EQ(UnitCircleTable[UnitCircleOffset(n)].y, -0.0f);
    }
    // The second vertex of the hexagon, at 60 degrees: (cos 60, -sin 60).
    EXPECT_NEAR(UnitCircleTable[1].x, 0.5f, 1e-6f);
    EXPECT_NEAR(UnitCircleTable[1].y, -0.8660254f, 1e-6f);
    // A quarter turn of the 8-gon points up the screen (negative y).
    EXPECT_NEAR(UnitCircleTable[UnitCircleOffset(8) + 2].x, 0.0f, 1e-6f);
    // The 8-gon starts at 6 + 7 = 13, so this is entry 15, two steps of 45 degrees on.
    EXPECT_NEAR(UnitCircleTable[UnitCircleOffset(8) + 2].y, -1.0f, 1e-6f);
}

TEST(LogDocumentStyle, FramesTheTitleAndHeading) {
    const std::string_view style = detail::LogDocumentStyle;
    // The text starts by closing a title and ends by opening a heading, so whoever writes the
    // document puts the title before it and the heading after it.
    EXPECT_TRUE(style.starts_with("</title>\n<style>\n"));
    EXPECT_TRUE(style.ends_with("</style>\n</head>\n<body>\n<h2>"));
    for (const char* kind : {"error", "fail", "warning", "script", "app", "info", "debug", "trace"}) {
        EXPECT_NE(style.find(std::string("div.") + kind + " {"), std::string_view::npos) << kind;
    }
    EXPECT_NE(style.find("div.error { padding-left: 14px; background-color: #f44336; color: #ffffff; }"),
              std::string_view::npos);
}

} // namespace
} // namespace hvn
