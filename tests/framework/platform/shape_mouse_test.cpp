// The shapes' mouse tests against the real keyboard, mouse and cursor subsystems.
#include <gtest/gtest.h>

#include "framework/core/engine.hpp"
#include "framework/math/circle.hpp"
#include "framework/math/rect.hpp"
#include "framework/platform/cursor.hpp"
#include "framework/platform/keyboard.hpp"
#include "framework/platform/mouse.hpp"
#include "framework/platform/window.hpp"
#include "sys/win/key_state.hpp"
#include "sys/win/messages.hpp"
#include "tests/framework/core/stub_window.hpp"

namespace hvn {
namespace {

namespace win = sys::win;

class ShapeMouse : public testing::Test {
protected:
    ShapeMouse() { win::ReleaseAllKeys(); }
    ~ShapeMouse() override { win::ReleaseAllKeys(); }

    static HalvernEngine::Factories Factories() {
        HalvernEngine::Factories factories;
        factories.createWindow = []() -> IHalvernWindow* { return new test::StubWindow; };
        factories.createCursor = []() -> IHalvernCursor* { return new CCursor; };
        factories.createKeyboard = []() -> IHalvernKeyboard* { return new CKeyboard; };
        factories.createMouse = []() -> IHalvernMouse* { return new CMouse; };
        return factories;
    }

    // Moves the cursor, sets the buttons and runs one frame.
    void frame(int32 x, int32 y, bool left, bool right) {
        MainWindowProcedure(win::Message{nullptr, win::WM_MOUSEMOVE, 0, win::MakeLParam(x, y)});
        win::SetKeyState(win::VK_LBUTTON, left);
        win::SetKeyState(win::VK_RBUTTON, right);
        m_engine.getCursor()->update();
        m_engine.getKeyboard()->update();
        m_engine.getMouse()->update();
    }

    HalvernEngine m_engine{Factories()};
};

TEST_F(ShapeMouse, RectEdgesAreHalfOpen) {
    const Rect rect{10, 10, 20, 20};
    const struct {
        Point pos;
        bool over;
    } cases[] = {{{10, 10}, true}, {{29, 29}, true}, {{30, 10}, false}, {{10, 30}, false}, {{9, 15}, false}};
    for (const auto& c : cases) {
        frame(c.pos.x, c.pos.y, false, false);
        EXPECT_EQ(rect.mouseOver(), c.over) << c.pos.x << "," << c.pos.y;
        EXPECT_EQ(RectF{rect}.mouseOver(), c.over) << c.pos.x << "," << c.pos.y;
    }
    const Circle circle{20, 20, 5};
    frame(24, 23, false, false);
    EXPECT_TRUE(circle.mouseOver());
    frame(25, 21, false, false);
    EXPECT_FALSE(circle.mouseOver());
}

TEST_F(ShapeMouse, ButtonsCountOnlyOverTheShape) {
    const RectF inside{0, 0, 50, 50};
    const Circle elsewhere{200, 200, 10};

    frame(5, 5, true, false);
    EXPECT_TRUE(inside.leftClicked());
    EXPECT_TRUE(inside.leftPressed());
    EXPECT_FALSE(elsewhere.leftClicked());
    EXPECT_FALSE(inside.rightClicked());

    // Held: no longer clicked, even with the cursor inside.
    frame(6, 6, true, true);
    EXPECT_FALSE(inside.leftClicked());
    EXPECT_TRUE(inside.leftPressed());
    EXPECT_TRUE(inside.rightClicked());

    frame(6, 6, false, true);
    EXPECT_TRUE(inside.leftReleased());
    EXPECT_TRUE(inside.rightPressed());
    EXPECT_FALSE(inside.rightReleased());

    frame(200, 200, false, false);
    EXPECT_FALSE(inside.rightReleased());
    EXPECT_TRUE(elsewhere.rightReleased());
    EXPECT_TRUE((Rect{195, 195, 10, 10}.mouseOver()));
}

} // namespace
} // namespace hvn
