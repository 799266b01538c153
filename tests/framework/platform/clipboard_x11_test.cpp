// The clipboard shared with other X clients (run under xvfb-run with SDL_VIDEODRIVER=x11; skipped
// elsewhere): text and images written here are read by xclip and the other way round, file lists
// of other programs are read here, and hasChanged notices another program taking the clipboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "framework/core/api/clipboard.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/media/image.hpp"
#include "sys/win/clipboard.hpp"
#include "sys/win/uri_list.hpp"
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
    // Another program takes the clipboard with the file's bytes as the target; waits until the
    // clipboard serves them (about ten seconds at most).
    void offerFileWithXclip(const std::string& path, const std::string& target) {
        ASSERT_FALSE(RunCommand("xclip -selection clipboard -t " + target + " -i " + path + " >/dev/null 2>&1 && echo ok").empty());
        const std::string same = "xclip -selection clipboard -t " + target + " -o 2>/dev/null | cmp -s - " + path + " && echo same";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!test::RunCommandWhile(same, [this] { pump(); }).empty()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "xclip never served " << path << " as " << target;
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

// Pixels as raw RGBA bytes, the form ImageMagick reads and writes them in.
std::string RawPixels(const Image& image) {
    return std::string(reinterpret_cast<const char*>(image.dataAsUint8()), image.size_bytes());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A small image with translucent and transparent pixels, and one of noise whose PNG is several
// times the largest X request (it goes over in pieces).
Array<Image> TestImages() {
    Image small(3, 2);
    const Color colors[] = {{255, 0, 0, 255}, {10, 20, 30, 200}, {0, 0, 0, 0}, {100, 100, 100, 1}, {1, 2, 3, 128}, {250, 251, 252, 255}};
    for (int i = 0; i < 6; ++i) small[i / 3][i % 3] = colors[i];
    Image noise(640, 480);
    std::mt19937 random(7);
    for (Color& c : noise) c = Color(random(), random(), random(), random());
    return {small, noise};
}

TEST_F(ClipboardX11Test, ImagesWrittenHereAreReadByAnotherProgram) {
    for (const Image& image : TestImages()) {
        clipboard().setImage(image);
        pump();
        EXPECT_FALSE(clipboard().hasChanged()) << "our own write";
        const std::string targets = test::RunCommandWhile("xclip -selection clipboard -t TARGETS -o", [this] { pump(); });
        EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;

        // ImageMagick decodes what xclip received: an independent reader of the PNG.
        test::RunCommandWhile("xclip -selection clipboard -t image/png -o > pasted.png && echo ok", [this] { pump(); });
        const std::string size = std::to_string(image.width()) + "x" + std::to_string(image.height());
        EXPECT_EQ(RunCommand("identify -format '%wx%h' pasted.png"), size);
        WriteFile("expected.rgba", RawPixels(image));
        EXPECT_EQ(RunCommand("convert pasted.png -depth 8 rgba:- | cmp - expected.rgba && echo same"), "same\n") << size;
    }

    // Text written afterwards replaces the image.
    Clipboard::SetText(U"text now");
    EXPECT_EQ(test::RunCommandWhile("xclip -selection clipboard -t image/png -o 2>/dev/null", [this] { pump(); }), "");
    Image image;
    EXPECT_FALSE(clipboard().getImage(image));
}

// Reading text while our own image is on the clipboard gives no text at once and leaves the
// image there for other programs.
TEST_F(ClipboardX11Test, ReadingTextKeepsTheImageWePutThere) {
    clipboard().setImage(TestImages()[0]);
    pump();
    String text = U"before";
    clipboard().getText(text);
    EXPECT_TRUE(text.empty());
    test::RunCommandWhile("xclip -selection clipboard -t image/png -o > kept.png && echo ok", [this] { pump(); });
    EXPECT_EQ(RunCommand("identify -format '%wx%h' kept.png"), "3x2");
}

TEST_F(ClipboardX11Test, ImagesOfAnotherProgramAreReadHere) {
    for (const Image& image : TestImages()) {
        // ImageMagick writes the PNG: an independent writer.
        WriteFile("copied.rgba", RawPixels(image));
        const std::string size = std::to_string(image.width()) + "x" + std::to_string(image.height());
        ASSERT_EQ(RunCommand("convert -size " + size + " -depth 8 rgba:copied.rgba copied.png && echo ok"), "ok\n");
        offerFileWithXclip("copied.png", "image/png");
        EXPECT_TRUE(changeNoticed());

        Image pasted(1, 1);
        ASSERT_TRUE(clipboard().getImage(pasted)) << size;
        ASSERT_EQ(pasted.size(), image.size());
        EXPECT_TRUE(RawPixels(pasted) == RawPixels(image)) << size;
    }

    // Bytes offered as a PNG that are none, and a clipboard with text only: no image.
    WriteFile("broken.png", "\x89PNG\r\n\x1a\n not really");
    offerFileWithXclip("broken.png", "image/png");
    Image pasted(1, 1);
    EXPECT_FALSE(clipboard().getImage(pasted));
    EXPECT_TRUE(pasted.isEmpty());
    writeWithXclip("only text");
    pasted = Image(1, 1);
    EXPECT_FALSE(clipboard().getImage(pasted));
    EXPECT_TRUE(pasted.isEmpty());
}

TEST_F(ClipboardX11Test, FileListsOfAnotherProgramAreReadHere) {
    FileSystem::CreateDirectories(U"a folder");
    WriteFile("a b%.txt", "x");
    const std::string cwd = Unicode::ToUTF8(FileSystem::FullPath(U"."));
    // A comment, another scheme and a file of another host are left out; the folder keeps its '/'.
    WriteFile("list.txt", "# copied\r\nfile://" + cwd + "a%20b%25.txt\r\nhttps://example.org/x\r\nfile://elsewhere/etc/passwd\r\n"
                          "file://localhost" + cwd + "a%20folder\r\n");
    offerFileWithXclip("list.txt", "text/uri-list");
    Array<FilePath> paths{U"stale"};
    ASSERT_TRUE(clipboard().getFilePaths(paths));
    const String base = Unicode::FromUTF8(cwd);
    EXPECT_EQ(paths, (Array<FilePath>{base + U"a b%.txt", base + U"a folder/"}));

    // A clipboard that holds text but no file list.
    writeWithXclip("/etc/passwd");
    EXPECT_FALSE(clipboard().getFilePaths(paths));
    EXPECT_TRUE(paths.empty());
    Clipboard::SetText(U"ours");
    EXPECT_FALSE(clipboard().getFilePaths(paths));
    EXPECT_TRUE(paths.empty());
}

// The framework puts no file list on the clipboard, but the window layer can: another program
// reads it, and our own list reads back here without a round trip through the server.
TEST_F(ClipboardX11Test, FileListsWrittenHereAreReadByAnotherProgram) {
    const std::string cwd = Unicode::ToUTF8(FileSystem::FullPath(U"."));
    const std::string list = sys::win::UriListFromFilePaths({cwd + "a b.txt", cwd + "\xE3\x81\x82/"});
    ASSERT_TRUE(sys::win::SetClipboardData("text/uri-list", list));
    EXPECT_EQ(test::RunCommandWhile("xclip -selection clipboard -t text/uri-list -o", [this] { pump(); }),
              "file://" + cwd + "a%20b.txt\r\nfile://" + cwd + "%E3%81%82/\r\n");
    Array<FilePath> paths;
    ASSERT_TRUE(clipboard().getFilePaths(paths));
    const String base = Unicode::FromUTF8(cwd);
    EXPECT_EQ(paths, (Array<FilePath>{base + U"a b.txt", base + U"\u3042/"}));
}

} // namespace clipboard_x11_test
} // namespace hvn
