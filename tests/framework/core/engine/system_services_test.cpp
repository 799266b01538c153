// Message boxes without a display, browser launch and the static tables.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

#include "tests/framework/core/engine_test_support.hpp"
#include "tests/framework/core/open_recorder.hpp"
#include "framework/core/api/message_box.hpp"
#include "framework/core/engine/static_setup.hpp"
#include "framework/core/api/system.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/shell/open.hpp"

namespace hvn {
namespace system_services_test {

using test::StderrCapture;

TEST(MessageBox, WithoutADisplayTheTextGoesToStderr) {
    // Changes the environment of the whole process, and the setting stays after this test.
    test::UseHeadlessMessageBoxes();
    struct Case {
        MessageBoxStyle style;
        MessageBoxButtons buttons;
    };
    for (const Case c : {Case{MessageBoxStyle::Default, MessageBoxButtons::OK},
                         Case{MessageBoxStyle::Question, MessageBoxButtons::YesNo},
                         Case{MessageBoxStyle::Warning, MessageBoxButtons::OKCancel}}) {
        // A new capture for each case, so take() returns the one line of its own box.
        StderrCapture capture;
        // Nobody can press a button, so the selection is None whichever buttons were offered. The
        // style leaves no trace in the line either.
        EXPECT_EQ(System::ShowMessageBox(U"Title", U"Text ✓", c.style, c.buttons), MessageBoxSelection::None);
        EXPECT_EQ(capture.take(), std::vector<std::string>{"Title: Text ✓"});
    }
}

TEST(MessageBox, ApplicationErrorBoxes) {
    test::UseHeadlessMessageBoxes();
    StderrCapture capture;
    ShowApplicationErrorBox(U"`Texture` must be initialized after engine setup.");
    // The termination box has the same title as the other one, so the text's own "Error:" comes
    // second on the line.
    ShowTerminationErrorBox(U"Error:\nbad");
    // A box's text may name a stranger's file: on stderr its newline starts no line of its own.
    EXPECT_EQ(capture.take(), (std::vector<std::string>{
                                  "Application Error: `Texture` must be initialized after engine setup.",
                                  "Application Error: Error:\\nbad"}));
}

// Browser launches go to a script that records its arguments.
class LaunchBrowserTest : public testing::Test {
protected:
    // Must stay above m_open, which is built from its path. Members are destroyed in reverse, so
    // the recorder also goes before the folder does.
    test::ScopedWorkingDirectory m_directory;
    test::OpenRecorder m_open{m_directory.path()};
};

TEST_F(LaunchBrowserTest, RefusesWhatIsNeitherWebNorHTML) {
    for (const char32_t* url : {U"ftp://example.com/", U"notes.txt", U"HTTPS://example.com/", U"page", U""}) {
        EXPECT_FALSE(System::LaunchBrowser(url)) << String(url).toUTF8();
    }
    // A false result alone would not show that nothing was launched.
    EXPECT_FALSE(m_open.started());
}

TEST_F(LaunchBrowserTest, OpensAddressesAndHTMLFilesAsOneArgument) {
    struct Case {
        const char32_t* url;
        std::string received;
    };
    // Files go by their absolute path, which the opener never takes for an option.
    const std::string here = std::filesystem::current_path().generic_string();
    // Spaces, the semicolon and $(id) arrive unchanged, so no shell has split or expanded the
    // address on its way.
    const Case cases[] = {
        {U"https://example.com/a?b=1&c=$(id)", "https://example.com/a?b=1&c=$(id)\n"},
        {U"http://example.com/x y;z", "http://example.com/x y;z\n"},
        {U"Licenses.HTML", here + "/Licenses.HTML\n"},
        {U"/tmp/page.htm", "/tmp/page.htm\n"},
        {U"-rf.html", here + "/-rf.html\n"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(System::LaunchBrowser(c.url));
        EXPECT_EQ(m_open.received(), c.received);
    }
}

TEST(LaunchBrowser, MissingProgramIsAFailure) {
    // The name is set for the whole process, so the test sets it again before it ends.
    sys::shell::SetOpenProgram("hvn-no-such-program");
    EXPECT_FALSE(System::LaunchBrowser(U"https://example.com/"));
    sys::shell::SetOpenProgram("");
}

// The fraction of a millisecond is cut toward zero: 0.0019 s is 1.9 ms and gives 1, -0.0005 s is
// -0.5 ms and gives 0. Values beyond int32 stop at its limits and NaN gives 0, since a plain
// conversion of either would be undefined.
TEST(SleepMilliseconds, TruncatesTowardZeroAndClamps) {
    struct Case {
        double seconds;
        int32 milliseconds;
    };
    for (const Case c : {Case{0.0019, 1}, Case{-0.005, -5}, Case{-0.0005, 0}, Case{2.5, 2500},
                         Case{1e10, 2147483647}, Case{-1e300, -2147483647 - 1},
                         Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        EXPECT_EQ(detail::SleepMilliseconds(Duration(c.seconds)), c.milliseconds) << c.seconds;
    }
}

// The table holds one circle for each n from 6 to 40, packed one after another, so a circle starts
// after the points of all smaller ones. The 7-gon starts at 6, the 40-gon at 6 + 7 + ... + 39 =
// 765, and its 40 points end the table at 805.
TEST(UnitCircleTable, Layout) {
    using detail::UnitCircleOffset;
    using detail::UnitCircleTable;
    EXPECT_EQ(UnitCircleTable.size(), 805u);
    EXPECT_EQ(UnitCircleOffset(6), 0u);
    EXPECT_EQ(UnitCircleOffset(7), 6u);
    EXPECT_EQ(UnitCircleOffset(40), 805u - 40u);
    for (uint32 n = 6; n <= 40; ++n) {
        EXPECT_EQ(UnitCircleTable[UnitCircleOffset(n)].x, 1.0f);
        // Negative and positive zero compare equal, so this does not pin down the sign.
        EXPECT_EQ(UnitCircleTable[UnitCircleOffset(n)].y, -0.0f);
    }
    // The second point of the 6-gon is turned by 60 degrees: x is cos 60 = 0.5 and y is -sin 60.
    EXPECT_NEAR(UnitCircleTable[1].x, 0.5f, 1e-6f);
    EXPECT_NEAR(UnitCircleTable[1].y, -0.8660254f, 1e-6f);
    // A quarter turn of the 8-gon points up the screen (negative y).
    EXPECT_NEAR(UnitCircleTable[UnitCircleOffset(8) + 2].x, 0.0f, 1e-6f);
    EXPECT_NEAR(UnitCircleTable[UnitCircleOffset(8) + 2].y, -1.0f, 1e-6f);
}

TEST(LogDocumentStyle, FramesTheTitleAndHeading) {
    // The text closes a title and opens a heading, so the title has to be written just before it
    // and the heading just after.
    const std::string_view style = detail::LogDocumentStyle;
    EXPECT_TRUE(style.starts_with("</title>\n<style>\n"));
    EXPECT_TRUE(style.ends_with("</style>\n</head>\n<body>\n<h2>"));
    // The space and brace after the name keep a longer class name from matching.
    for (const char* kind : {"error", "fail", "warning", "script", "app", "info", "debug", "trace"}) {
        EXPECT_NE(style.find(std::string("div.") + kind + " {"), std::string_view::npos) << kind;
    }
    EXPECT_NE(style.find("div.error { padding-left: 14px; background-color: #f44336; color: #ffffff; }"),
              std::string_view::npos);
}

} // namespace system_services_test
} // namespace hvn
