// The system's message boxes on a virtual X display (xvfb-run with SDL_VIDEODRIVER=x11), which has
// no X core fonts: the toolkit's box holds the caller's caption, text, icon and buttons, shows, and
// takes its keys as the Win32 box would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "sys/win/message_box.hpp"
#include "tests/framework/platform/dialog_driver.hpp"
#include "tests/framework/platform/window_fixture.hpp"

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
    }
    std::string m_title;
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

} // namespace message_box_test
} // namespace hvn
