// The desktop sized for a screen mode: the forms that clip to the desktop (the message box, the
// options window) get its whole area as their scissor rectangle, not what was left of an earlier
// layout or nothing at all.
#include <gtest/gtest.h>

#include <memory>

#include "ruk/msgdlg.hpp"
#include "shell/zt_screen_mode.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace zt_screen_mode_test {

using ruk::test::ToolkitTest;

class DesktopSize : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // As in the player: a desktop never laid out before the screen mode sizes it.
        desktop.reset();
        desktop = std::make_unique<ruk::DESKTOP>(input);
    }
};

TEST_F(DesktopSize, AMessageBoxDrawsAnywhereOnTheDesktop) {
    // The start-up size first, then the screen modes, each after the other.
    const hvn::Point sizes[] = {{4096, 4096}, {640, 480}, {1280, 960}, {320, 240}};
    for (const hvn::Point size : sizes) {
        ZT_SizeDesktop(*desktop, size.x, size.y);
        EXPECT_EQ(desktop->Rect, (ruk::RECT{0, 0, size.x, size.y}));
        EXPECT_EQ(desktop->DesignRect, desktop->Rect);

        ruk::MSGDLG* box = ruk::MSGDLG::Show(U"Sure?", {ruk::MSGDLG_BUTTON::YES, ruk::MSGDLG_BUTTON::NO}, {});
        ASSERT_NE(box, nullptr);
        ruk::Send(box, ruk::PAINT);
        EXPECT_EQ(renderer().getScissorRect(), (hvn::Rect{0, 0, size.x, size.y})) << size.x << " x " << size.y;
        ruk::DESKTOP::CloseForm(box);
        desktop->Update();
    }
}

} // namespace zt_screen_mode_test
