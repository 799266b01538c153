// Typed characters and the input method's composition: from the window system's events through
// the window procedure to the per-frame text input and the functions that edit text with it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <cstring>
#include <thread>

#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/api/text_input.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/core/api/window.hpp"
#include "framework/platform/keyboard.hpp"
#include "framework/platform/text_input.hpp"
#include "framework/platform/window.hpp"
#include "sys/win/input_method.hpp"
#include "sys/win/key_state.hpp"
#include "sys/win/messages.hpp"
#include "sys/win/process_thread.hpp"
#include "tests/framework/platform/recording_logger.hpp"
#include "tests/framework/platform/run_command.hpp"
#include "tests/framework/platform/x11_peer.hpp"
#include "tests/framework/platform/window_fixture.hpp"
#include "tests/framework/platform/fake_clock.hpp"

namespace hvn {
namespace text_input_test {

namespace win = sys::win;

using test::FakeClock;
using test::g_now;
using test::FrameMicrosec;
constexpr uint8 VK_DELETE = 0x2E;

// Keeps what the text input hands the print overlay, frame by frame.
class RecordingPrint final : public IHalvernPrint {
public:
    void init() override {}
    void write(const String&) override {}
    void draw() override {}
    void clear() override {}
    void showUnhandledEditingText(const String& text) override { shown.push_back(text); }
    Array<String> shown;
};

class TextInputTest : public testing::Test {
protected:
    // No key held or pressed before or after: the window system test below leaves Backspace held
    // (its press has no release), which would reach the next test's frames.
    TextInputTest() {
        win::ResetKeyboardState();
        g_now = 1'000'000;
    }
    ~TextInputTest() override { win::ResetKeyboardState(); }

    static HalvernEngine::Factories Factories() {
        HalvernEngine::Factories factories;
        factories.createLogger = []() -> IHalvernLogger* { return new test::RecordingLogger(LogKind::Trace); };
        factories.createKeyboard = []() -> IHalvernKeyboard* { return new CKeyboard(&FakeClock); };
        factories.createTextInput = []() -> IHalvernTextInput* { return new CTextInput(&FakeClock); };
        factories.createPrint = []() -> IHalvernPrint* { return new RecordingPrint; };
        return factories;
    }

    // One frame, in System::Update's order, 16 ms after the last.
    void frame() {
        g_now += FrameMicrosec;
        m_engine.getKeyboard()->update();
        m_engine.getTextInput()->update();
    }

    static void send(uint32 message, uint64 wParam = 0, int64 lParam = 0) {
        MainWindowProcedure(win::Message{nullptr, message, wParam, lParam});
    }
    static void compose(const char* utf8, int32 cursor, int32 target) {
        const win::IMECOMPOSITION composition{utf8, std::strlen(utf8), cursor, target};
        send(win::WM_IME_COMPOSITION, 0, reinterpret_cast<int64>(&composition));
    }

    const String& chars() { return m_engine.getTextInput()->getChars(); }
    RecordingPrint& print() { return static_cast<RecordingPrint&>(*m_engine.getPrint()); }
    std::vector<String>& traces() { return static_cast<test::RecordingLogger&>(*m_engine.getLogger()).lines; }

    HalvernEngine m_engine{Factories()};
};

TEST_F(TextInputTest, CharactersArriveInTheNextFrameOnly) {
    send(win::WM_CHAR, U'a');
    send(win::WM_CHAR, U'b');
    send(win::WM_CHAR, 0x1F600);
    EXPECT_EQ(chars(), U"");
    EXPECT_EQ(traces(), (std::vector<String>{U"WM_CHAR", U"WM_CHAR", U"WM_CHAR"}));
    frame();
    EXPECT_EQ(chars(), U"ab\U0001F600");
    frame();
    EXPECT_EQ(chars(), U"");
}

TEST(TextInputApply, ControlCharactersFollowTheMode) {
    constexpr uint32 Enter = TextInputMode::AllowEnter, Tab = TextInputMode::AllowTab,
                     Back = TextInputMode::AllowBackSpace, Del = TextInputMode::AllowDelete;
    const struct {
        const char32_t* text;
        size_t cursor;
        const char32_t* chars;
        uint32 mode;
        const char32_t* expected;
        size_t expectedCursor;
    } cases[] = {
        {U"abc", 1, U"\bx", Back, U"xbc", 1},
        {U"abc", 1, U"\bx", 0, U"axbc", 2},
        {U"", 0, U"a\rb", 0, U"ab", 2},
        {U"", 0, U"a\rb", Enter, U"a\nb", 3},
        {U"ab", 0, U"\n", 15, U"ab", 0},                // a line feed is never typed text
        {U"ab", 9, U"c", 0, U"abc", 3},                 // a cursor past the end inserts at the end
        {U"ab", 9, U"", 15, U"ab", 9},                  // no characters: the cursor comes back as given
        {U"ab", 0, U"\b", Back, U"ab", 0},
        {U"ab", 1, U"\t", 0, U"ab", 1},
        {U"ab", 1, U"\t", Tab, U"a\tb", 2},
        {U"ab", 0, U"\x7F", Del, U"b", 0},
        {U"ab", 2, U"\x7F", Del, U"ab", 2},
        {U"ab", 0, U"\x7F", 0, U"ab", 0},
        {U"", 0, U"\x1B\x01\x80\x9F\xA0\U0001F600", 15, U"\xA0\U0001F600", 2},
    };
    for (const auto& c : cases) {
        String text = c.text;
        const size_t cursor = TextInput::ApplyChars(text, c.cursor, c.chars, c.mode);
        EXPECT_EQ(text, String(c.expected)) << "mode " << c.mode << " cursor " << c.cursor;
        EXPECT_EQ(cursor, c.expectedCursor) << "mode " << c.mode << " cursor " << c.cursor;
    }
}

TEST_F(TextInputTest, UpdateTextUsesTheFramesCharacters) {
    String text = U"abc";
    send(win::WM_CHAR, U'\b');
    send(win::WM_CHAR, U'x');
    EXPECT_EQ(TextInput::UpdateText(text, 1, TextInputMode::AllowBackSpace), 1u) << "nothing typed yet";
    EXPECT_EQ(text, U"abc");
    frame();
    EXPECT_EQ(TextInput::UpdateText(text, 1, TextInputMode::AllowBackSpace), 1u);
    EXPECT_EQ(text, U"xbc");
}

TEST_F(TextInputTest, HeldDeleteRepeatsAfterADelay) {
    // Frames in which Delete types U+007F while held from frame 0: the press, then none until the
    // hold passes 0.33 s (frame 21 at 16 ms a frame), then one each time 60 ms have passed.
    win::SetKeyState(VK_DELETE, true);
    String frames;
    for (int i = 0; i <= 32; ++i) {
        frame();
        ASSERT_LE(chars().size(), 1u);
        if (chars() == U"\x7F") frames.push_back(static_cast<char32_t>(i));
    }
    EXPECT_EQ(frames, String({0, 21, 25, 29}));
    // Frame 33 would repeat, but the key is let go in it.
    win::SetKeyState(VK_DELETE, false);
    frame();
    EXPECT_EQ(chars(), U"");
    frame();
    EXPECT_EQ(chars(), U"");
}

TEST_F(TextInputTest, CompositionIsPublishedWithItsTarget) {
    send(win::WM_IME_STARTCOMPOSITION);
    compose("\xE3\x81\x8B\xE3\x81\xAA\xE6\xBC\xA2", 1, 2);
    EXPECT_EQ(TextInput::GetEditingText(), U"");
    frame();
    EXPECT_EQ(TextInput::GetEditingText(), U"かな漢");
    EXPECT_EQ(TextInput::GetEditingTarget(), (std::pair<int32, int32>{1, 2}));

    // Bytes that are not UTF-8 and counts past the text are not trusted.
    compose("a\xFF", 5, 9);
    frame();
    EXPECT_EQ(TextInput::GetEditingText(), U"a\uFFFD");
    EXPECT_EQ(TextInput::GetEditingTarget(), (std::pair<int32, int32>{2, 0}));
    compose("ab", 1, 9);
    frame();
    EXPECT_EQ(TextInput::GetEditingTarget(), (std::pair<int32, int32>{1, 1}));

    // Committing: the composition ends and its result comes as characters.
    send(win::WM_IME_ENDCOMPOSITION);
    send(win::WM_CHAR, U'字');
    frame();
    EXPECT_EQ(TextInput::GetEditingText(), U"");
    EXPECT_EQ(TextInput::GetEditingTarget(), (std::pair<int32, int32>{0, 0}));
    EXPECT_EQ(chars(), U"字");
    EXPECT_TRUE(m_engine.getTextInput()->getCandidates().empty());
}

TEST_F(TextInputTest, ComposingTurnsDeleteSynthesisOff) {
    compose("x", 0, 0);
    win::SetKeyState(VK_DELETE, true);
    frame();
    EXPECT_EQ(chars(), U"");
    send(win::WM_IME_ENDCOMPOSITION);
    win::SetKeyState(VK_DELETE, false);
    frame();
    win::SetKeyState(VK_DELETE, true);
    frame();
    EXPECT_EQ(chars(), U"\x7F");
}

TEST_F(TextInputTest, DisabledInputMethodComposesNothing) {
    compose("x", 0, 0);
    frame();
    m_engine.getTextInput()->enableIME(false);
    frame();
    EXPECT_EQ(TextInput::GetEditingText(), U"") << "disabling drops the composition";
    compose("y", 0, 0);
    frame();
    EXPECT_EQ(TextInput::GetEditingText(), U"");
    m_engine.getTextInput()->enableIME(true);
    compose("z", 0, 0);
    frame();
    EXPECT_EQ(TextInput::GetEditingText(), U"z");
}

TEST_F(TextInputTest, UnreadCompositionReachesThePrintOverlay) {
    compose("\xE3\x81\x8B", 1, 0);
    frame(); // published now; the overlay shows what the frame before left unread (nothing)
    frame(); // nobody read it in the last frame
    frame(); // still unread
    (void)TextInput::GetEditingText();
    frame(); // read in the last frame
    send(win::WM_IME_ENDCOMPOSITION);
    frame(); // unread again, though it ends now
    frame(); // ended
    EXPECT_EQ(print().shown, (Array<String>{U"", U"か", U"か", U"", U"か", U""}));
}

// The window system's own events, pumped on the process thread, reach the text input.
TEST_F(TextInputTest, WindowSystemEventsBecomeCharactersAndComposition) {
    win::ProcessThread processThread;
    win::SetWindowProcedure(&MainWindowProcedure);
    const auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); };

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "a\xF0\x9F\x98\x80\xFF" "b");
    push(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    push(key);
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    key.key.repeat = 1;
    push(key);
    processThread.pumpMessages(100);
    frame();
    EXPECT_EQ(chars(), U"a\U0001F600\uFFFDb\b\r");
    frame();
    EXPECT_EQ(chars(), U"");

    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::strcpy(edit.edit.text, "\xE3\x81\x8B\xE3\x81\xAA");
    edit.edit.start = 1;
    edit.edit.length = 1;
    push(edit);
    // The long form, as SDL sends a composition too long for the short one.
    SDL_Event longEdit{};
    longEdit.type = SDL_TEXTEDITING_EXT;
    const std::string longText(100, 'k');
    longEdit.editExt.text = static_cast<char*>(SDL_malloc(longText.size() + 1));
    std::memcpy(longEdit.editExt.text, longText.c_str(), longText.size() + 1);
    longEdit.editExt.start = 100;
    push(longEdit);
    processThread.pumpMessages(100);
    frame();
    EXPECT_EQ(TextInput::GetEditingText(), String(100, U'k'));
    EXPECT_EQ(TextInput::GetEditingTarget(), (std::pair<int32, int32>{100, 0}));

    // The composition ends with an empty one; keys typed meanwhile belonged to it.
    edit.edit.text[0] = '\0';
    push(edit);
    processThread.pumpMessages(100);
    frame();
    EXPECT_EQ(TextInput::GetEditingText(), U"");
    win::SetWindowProcedure(nullptr);
}

// Keys typed into the real window by another X client (xvfb-run with SDL_VIDEODRIVER=x11).
class TextInputX11Test : public test::WindowTest {
protected:
    void SetUp() override {
        if (!test::OnX11()) GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        WindowTest::SetUp();
        const std::string title = "hvn-text-input-test-" + std::to_string(::getpid());
        Window::SetTitle(Unicode::FromUTF8(title));
        window().show(true);
        pump();
        ASSERT_FALSE(test::AwaitVisibleWindow(title, std::chrono::seconds(20), [this] { pump(); }).empty());
        ASSERT_FALSE(test::FocusWindow(title).empty());
    }

    // What xdotool types (its arguments), frame by frame until `count` characters came (about
    // five seconds at most), and a few frames more so that doubles would show.
    String type(const std::string& xdotool, size_t count) {
        EXPECT_FALSE(test::RunCommand("timeout 10 xdotool " + xdotool + " && echo ok").empty()) << xdotool;
        return collect(count);
    }
    String collect(size_t count) {
        IHalvernTextInput& textInput = *m_engine->getTextInput();
        String typed;
        for (int i = 0, after = 0; i < 500 && after < 10; ++i) {
            pump();
            textInput.update();
            typed += textInput.getChars();
            if (typed.size() >= count) ++after;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return typed;
    }
};

TEST_F(TextInputX11Test, TypedKeysArriveAsCharacters) {
    EXPECT_EQ(type("type 'aZ' && timeout 10 xdotool key BackSpace Return", 4), U"aZ\b\r");
}

TEST_F(TextInputX11Test, WithTheInputMethodDetachedKeysTypeTheirPlainCharacters) {
    IHalvernTextInput& textInput = *m_engine->getTextInput();
    textInput.enableIME(false);
    EXPECT_TRUE(sys::win::IsInputMethodDetached());
    EXPECT_FALSE(SDL_IsTextInputActive()) << "no key reaches the input method";
    // A letter, one with Shift, the control characters of their keys (Ctrl+A types none), each once.
    EXPECT_EQ(type("type 'aZ' && timeout 10 xdotool key BackSpace ctrl+a Return", 4), U"aZ\b\r");
    // Keys of letters beyond ASCII: eacute (Latin-1), Cyrillic_zhe (an older keysym block) and
    // one named by its code point.
    test::X11Peer user;
    ASSERT_TRUE(user.ok());
    for (const unsigned long keysym : {0xE9ul, 0x6D6ul, 0x100263Aul}) user.typeKeysym(keysym);
    EXPECT_EQ(collect(3), U"\u00E9\u0436\u263A");

    textInput.enableIME(true);
    EXPECT_FALSE(sys::win::IsInputMethodDetached());
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_EQ(type("type 'b'", 1), U"b");
}

} // namespace text_input_test
} // namespace hvn
