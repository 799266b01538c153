// The clipboard shared with other X clients (run under xvfb-run with SDL_VIDEODRIVER=x11; skipped
// elsewhere): text written here is read by xclip and the other way round, and hasChanged notices
// another program taking the clipboard.
#include <gtest/gtest.h>

#include <string>

#include "framework/core/clipboard.hpp"
#include "framework/core/unicode.hpp"
#include "tests/framework/platform/run_command.hpp"
#include "tests/framework/platform/window_fixture.hpp"

namespace hvn {
namespace clipboard_x11_test {

using test::RunCommand;
using test::WindowTest;

class ClipboardX11Test : public WindowTest {
protected:
    void SetUp() override {
        if (!test::OnX11()) GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        WindowTest::SetUp();
        clipboard().init();
    }

    IHalvernClipboard& clipboard() { return *m_engine->getClipboard(); }

    // What xclip reads from the clipboard; this thread answers its request meanwhile.
    std::string readWithXclip() {
        return test::RunCommandWhile("xclip -selection clipboard -o", [this] { pump(); });
    }
    // Another program takes the clipboard with the bytes (printf escapes allowed). xclip takes
    // it from a process of its own that may not have it yet when the command returns: wait until
    // the clipboard serves the bytes (about ten seconds at most).
    void writeWithXclip(const std::string& printfBytes) {
        const std::string hex = " | od -An -tx1";
        const std::string wanted = RunCommand("printf '" + printfBytes + "'" + hex);
        ASSERT_FALSE(RunCommand("printf '" + printfBytes + "' | xclip -selection clipboard -i >/dev/null 2>&1 && echo ok").empty());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (test::RunCommandWhile("xclip -selection clipboard -o" + hex, [this] { pump(); }) == wanted) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "xclip never served " << printfBytes;
    }
    // Pumps until hasChanged reports a change (about five seconds at most).
    bool changeNoticed() {
        for (int i = 0; i < 500; ++i) {
            pump();
            if (clipboard().hasChanged()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(ClipboardX11Test, TextWrittenHereIsReadByAnotherProgram) {
    Clipboard::SetText(U"héllo\n\U0001F600 world");
    EXPECT_EQ(readWithXclip(), "h\xC3\xA9llo\n\xF0\x9F\x98\x80 world");

    // Long texts go over in pieces between the programs.
    const String longText(300'000, U'x');
    Clipboard::SetText(longText);
    EXPECT_EQ(readWithXclip().size(), longText.size());
}

TEST_F(ClipboardX11Test, TextOfAnotherProgramIsReadHere) {
    const struct {
        const char* bytes;
        const char32_t* expected;
        bool found;
    } cases[] = {
        {"one\\r\\ntwo\\r\\n", U"one\ntwo\n", true},
        {"\\r\\r", U"", false},
        {"a\\377b\\342\\202", U"a\uFFFDb\uFFFD\uFFFD", true}, // not UTF-8: every bad byte replaced
        {"\\360\\237\\230\\200", U"\U0001F600", true},
    };
    for (const auto& c : cases) {
        writeWithXclip(c.bytes);
        String text = U"stale";
        EXPECT_EQ(Clipboard::GetText(text), c.found) << c.bytes;
        EXPECT_EQ(text, String(c.expected)) << c.bytes;
    }
}

TEST_F(ClipboardX11Test, ChangesByAnotherProgramAreReportedOnce) {
    for (const char32_t* text : {U"ours", U"ours again"}) {
        Clipboard::SetText(text);
        pump();
        EXPECT_FALSE(clipboard().hasChanged()) << "our own write";
    }

    writeWithXclip("theirs");
    EXPECT_TRUE(changeNoticed());
    EXPECT_FALSE(clipboard().hasChanged());
    // One other program replacing another's text is a change too.
    writeWithXclip("theirs again");
    EXPECT_TRUE(changeNoticed());
    EXPECT_FALSE(clipboard().hasChanged());

    clipboard().clear();
    pump();
    EXPECT_FALSE(clipboard().hasChanged());
    String text = U"stale";
    EXPECT_FALSE(clipboard().getText(text));
    EXPECT_EQ(text, U"");
}

TEST_F(ClipboardX11Test, NoImagesOrFileListsOnThisClipboard) {
    Array<FilePath> paths{U"stale"};
    EXPECT_FALSE(clipboard().getFilePaths(paths));
    EXPECT_TRUE(paths.empty());
}

} // namespace clipboard_x11_test
} // namespace hvn
