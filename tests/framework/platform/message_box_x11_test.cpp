// The system's message boxes on a virtual X display (xvfb-run with SDL_VIDEODRIVER=x11), which has
// no X core fonts and no window manager: the toolkit's box holds the caller's caption, text, icon
// and buttons, shows, and takes its keys as the Win32 box would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "framework/core/api/window.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/win/message_box.hpp"
#include "sys/win/sdl_window.hpp"
#include "tests/framework/platform/dialog_driver.hpp"
#include "tests/framework/platform/window_fixture.hpp"
#include "tests/framework/platform/x11_peer.hpp"

namespace hvn {
namespace message_box_test {

namespace win = sys::win;
using Button = win::MessageBoxContent::Button;

class MessageBoxX11Test : public test::WindowTest {
protected:
    void SetUp() override {
        if (!test::OnX11()) GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        WindowTest::SetUp();
        m_title = "hvn-message-box-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(m_peer.ok());
    }
    std::string m_title;
    test::X11Peer m_peer;
};

TEST_F(MessageBoxX11Test, ToolkitBoxHoldsTheCallersTextIconAndButtons) {
    // Printf directives and a line break come through as written.
    const std::string text = "セーブできませんでした %s %n\nscore.bin";
    const Button ok{"OK", win::IDOK}, cancel{"Cancel", win::IDCANCEL}, yes{"Yes", win::IDYES}, no{"No", win::IDNO};
    const struct {
        uint32_t type;
        uint32_t icon;
        std::vector<Button> buttons;
        int defaultResult;
    } cases[] = {
        {win::MB_OK | win::MB_ICONERROR, win::MB_ICONERROR, {ok}, win::IDOK},
        {win::MB_OK, 0, {ok}, win::IDOK},
        {win::MB_OKCANCEL | win::MB_ICONWARNING, win::MB_ICONWARNING, {ok, cancel}, win::IDOK},
        {win::MB_YESNO | win::MB_ICONQUESTION, win::MB_ICONQUESTION, {yes, no}, win::IDYES},
        {win::MB_OK | win::MB_ICONINFORMATION, win::MB_ICONINFORMATION, {ok}, win::IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto content = win::ReadToolkitMessageBox(text, m_title, c.type);
        ASSERT_TRUE(content) << "the toolkit did not start";
        EXPECT_EQ(content->caption, m_title);
        EXPECT_EQ(content->text, text);
        EXPECT_EQ(content->icon, c.icon);
        EXPECT_EQ(content->buttons, c.buttons);
        EXPECT_EQ(content->defaultResult, c.defaultResult);
    }
}

TEST_F(MessageBoxX11Test, BoxShowsAndItsKeysAnswerIt) {
    const struct {
        uint32_t type;
        const char* key;
        int result;
    } cases[] = {
        {win::MB_OK | win::MB_ICONERROR, "Return", win::IDOK},
        {win::MB_OK, "Escape", win::IDOK},
        {win::MB_OKCANCEL, "Return", win::IDOK},
        {win::MB_OKCANCEL | win::MB_ICONWARNING, "Escape", win::IDCANCEL}, // closed: Cancel
        {win::MB_YESNO | win::MB_ICONQUESTION, "Return", win::IDYES},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.key);
        // A caption of its own per box, so that no window of an earlier box is taken.
        const std::string caption = m_title + "-" + std::to_string(index++);
        const auto show = [&] { return win::MessageBox("The save could not be written.", caption, c.type); };
        EXPECT_EQ(test::DriveDialog(caption, show, "", c.key, [this] { pump(); }), c.result);
    }
}

TEST_F(MessageBoxX11Test, CaptionHeadsTheBoxWhereNoWindowManagerDrawsItsTitle) {
    const std::string text = "The save could not be written.";
    enum class Manager { None, Running, Gone };
    const struct {
        const char* name;
        Manager manager;
        std::string caption;
        std::vector<std::string> labels;
    } cases[] = {
        {"no window manager", Manager::None, m_title, {m_title, text}},
        {"no window manager, no caption", Manager::None, "", {text}},
        {"a window manager runs", Manager::Running, m_title, {text}},
        {"a window manager left its name behind", Manager::Gone, m_title, {m_title, text}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.manager != Manager::None) m_peer.claimWindowManager(c.manager == Manager::Running);
        const auto content = win::ReadToolkitMessageBox(text, c.caption, win::MB_OK | win::MB_ICONERROR);
        m_peer.withdrawWindowManager();
        ASSERT_TRUE(content) << "the toolkit did not start";
        EXPECT_EQ(content->labels, c.labels);
        EXPECT_EQ(content->caption, c.caption);
        EXPECT_EQ(content->text, text);
    }
}

// With no window manager nothing moves the keyboard to a new window: the game's window has it when
// the box comes, and Return, typed as the user would, must still answer the box. The box shows in
// the middle of the screen, and the game's window has the keyboard again once it has gone.
TEST_F(MessageBoxX11Test, ReturnAnswersTheBoxWhileTheGameHadTheKeyboard) {
    const unsigned long game = test::X11WindowOf(sys::win::GetSDLWindow(window().getHandle()));
    ASSERT_NE(game, 0u);
    const std::string gameTitle = m_title + "-game";
    Window::SetTitle(Unicode::FromUTF8(gameTitle));
    window().show(true);
    ASSERT_FALSE(test::AwaitVisibleWindow(gameTitle, std::chrono::seconds(20), [this] { pump(); }).empty()) << "the game's window did not show";
    m_peer.focus(game);
    pump();
    ASSERT_EQ(m_peer.focused(), game);
    const auto [screenWidth, screenHeight] = m_peer.screenSize();

    const std::string caption = m_title;
    auto shown = std::async(std::launch::async, [&caption] {
        return win::MessageBox("The save could not be written.", caption, win::MB_OKCANCEL | win::MB_ICONERROR);
    });
    struct Seen {
        bool shown = false;
        bool answered = false;
        std::array<int, 4> place{};
    };
    // The peer's connection is this thread's alone until it ends.
    auto driver = std::async(std::launch::async, [this, &caption] {
        Seen seen;
        const std::string id = test::AwaitVisibleWindow(caption, std::chrono::seconds(30), [] {});
        if (id.empty()) return seen;
        seen.shown = true;
        seen.place = m_peer.placeOf(std::strtoul(id.c_str(), nullptr, 10));
        // Return to whichever window has the keyboard, as typed; a loaded machine may be slow to
        // hand the box its focus, so keep at it for ten seconds.
        for (int i = 0; i < 50 && !test::VisibleWindow(caption).empty(); ++i) {
            m_peer.key("Return", true);
            m_peer.key("Return", false);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        seen.answered = test::VisibleWindow(caption).empty();
        // Unanswered, the box is given the keyboard and closed, so that the test ends.
        for (int i = 0; i < 25 && !test::VisibleWindow(caption).empty(); ++i) {
            if (!test::FocusWindow(caption).empty()) test::RunCommand("timeout 3 xdotool key Escape");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return seen;
    });
    for (int i = 0; i < 6000 && shown.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready; ++i) pump();
    const Seen seen = driver.get();
    if (shown.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ADD_FAILURE() << "the box never answered";
        std::abort(); // it holds the process thread: nothing can end it from here
    }
    const int result = shown.get();
    ASSERT_TRUE(seen.shown) << "the box did not show";
    EXPECT_TRUE(seen.answered) << "Return did not reach the box: the keyboard stayed with the game's window";
    EXPECT_EQ(result, seen.answered ? win::IDOK : win::IDCANCEL);
    const auto [x, y, width, height] = seen.place;
    EXPECT_GT(width, 0);
    EXPECT_NEAR(2 * x + width, screenWidth, 2) << "not centred across";
    EXPECT_NEAR(2 * y + height, screenHeight, 2) << "not centred down";
    EXPECT_EQ(m_peer.focused(), game) << "the game's window did not get the keyboard back";
}

} // namespace message_box_test
} // namespace hvn
