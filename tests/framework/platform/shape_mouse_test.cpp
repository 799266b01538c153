// The shapes' mouse tests against the real keyboard, mouse and cursor subsystems.
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/api/cursor.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/math/circle.hpp"
#include "framework/math/ellipse.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect.hpp"
#include "framework/math/triangle.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/platform/cursor.hpp"
#include "framework/platform/keyboard.hpp"
#include "framework/platform/mouse.hpp"
#include "framework/platform/window.hpp"
#include "sys/win/key_state.hpp"
#include "sys/win/messages.hpp"
#include "tests/framework/core/stub_window.hpp"

namespace hvn {
namespace shape_mouse_test {

namespace win = sys::win;

// Checks the mouse tests of the shapes (over, clicked, pressed, released) against real cursor,
// keyboard and mouse subsystems behind a stub window. Input goes in at the bottom, as window
// messages and key states, and one update of the three subsystems turns it into the state of a
// frame. The shapes are then asked about that frame, so an answer depends on both the current
// cursor position and how the buttons changed since the frame before. Tests therefore run as
// sequences in which each frame sets up the next.
class ShapeMouse : public testing::Test {
protected:
    // Key states are shared between tests. Releasing them before and after keeps a button held at
    // the end of one test from hiding the first click of the next.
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
        // The position and both button states have to be in place before the updates, so that one
        // frame sees the move and the press together. A button passed as true in two frames
        // running is clicked in the first and only pressed in the second.
        MainWindowProcedure(win::Message{nullptr, win::WM_MOUSEMOVE, 0, win::MakeLParam(x, y)});
        win::SetKeyState(win::VK_LBUTTON, left);
        win::SetKeyState(win::VK_RBUTTON, right);
        m_engine.getCursor()->update();
        m_engine.getKeyboard()->update();
        m_engine.getMouse()->update();
    }

    // Over the shape at `inside`, not at `outside` (a point inside its bounding box where it
    // has one); each button test holds only over the shape and in its own frame state.
    template <class Shape>
    void checkShape(const char* name, const Shape& shape, Point inside, Point outside) {
        SCOPED_TRACE(name);
        frame(outside.x, outside.y, true, false);
        EXPECT_FALSE(shape.mouseOver());
        EXPECT_FALSE(shape.leftClicked());
        // Lets the left button go before the cursor presses inside; without this frame the button
        // would still be held from outside and the next frame would show no click.
        frame(inside.x, inside.y, false, false);
        EXPECT_TRUE(shape.mouseOver());
        EXPECT_FALSE(shape.leftClicked());
        frame(inside.x, inside.y, true, false);
        EXPECT_TRUE(shape.leftClicked());
        EXPECT_TRUE(shape.leftPressed());
        EXPECT_FALSE(shape.rightPressed());
        // Left goes up and right goes down in the same frame, so both changes must be reported at
        // once.
        frame(inside.x, inside.y, false, true);
        EXPECT_TRUE(shape.leftReleased());
        EXPECT_TRUE(shape.rightClicked());
        frame(inside.x, inside.y, false, true);
        EXPECT_TRUE(shape.rightPressed());
        EXPECT_FALSE(shape.rightClicked());
        // Ends with both buttons up, so the next shape checked starts again with a fresh press
        // outside it.
        frame(inside.x, inside.y, false, false);
        EXPECT_TRUE(shape.rightReleased());
        EXPECT_FALSE(shape.leftReleased());
    }

    // A WM_TOUCH with these fingers (screen position in pixels, finger id, event), then a frame
    // without mouse moves.
    void touch(std::vector<win::TOUCHINPUT> fingers) {
        for (win::TOUCHINPUT& finger : fingers) {
            // WM_TOUCH gives positions in hundredths of a pixel. The vector is the function's own
            // copy, so the caller's values stay in pixels.
            finger.x *= 100;
            finger.y *= 100;
        }
        // The message carries the number of fingers and a pointer to them; the array lives until
        // this function returns, well past the direct call.
        MainWindowProcedure(win::Message{nullptr, win::WM_TOUCH, fingers.size(), reinterpret_cast<int64>(fingers.data())});
        m_engine.getCursor()->update();
        m_engine.getKeyboard()->update();
        m_engine.getMouse()->update();
    }

    HalvernEngine m_engine{Factories()};
};

TEST_F(ShapeMouse, FirstFingerDrivesTheLeftButtonAndTheCursor) {
    const RectF area{0, 0, 100, 100};
    constexpr uint32 Down = win::TOUCHEVENTF_DOWN, Move = win::TOUCHEVENTF_MOVE, Up = win::TOUCHEVENTF_UP;
    // Only touch messages are sent in this test, no key state is set, so the left button seen here
    // comes from the finger alone.
    touch({{30, 40, 7, Down}});
    EXPECT_EQ(Cursor::PosRaw(), (Point{30, 40}));
    EXPECT_EQ(Cursor::ScreenPos(), (Point{30, 40})); // the stand-in window sits at the screen origin
    EXPECT_TRUE(MouseL.down());
    EXPECT_TRUE(area.leftClicked());

    // A second finger neither takes over nor, when it lifts, releases the first.
    touch({{31, 41, 7, Move}, {90, 90, 8, Down}});
    EXPECT_EQ(Cursor::PosRaw(), (Point{31, 41}));
    EXPECT_TRUE(MouseL.pressed());
    EXPECT_FALSE(MouseL.down());
    touch({{32, 42, 7, Move}, {90, 90, 8, Up}});
    EXPECT_TRUE(MouseL.pressed());
    EXPECT_EQ(Cursor::PosRaw(), (Point{32, 42}));

    // The lifting finger reports (33, 43), but a lift moves nothing: the cursor keeps the (32, 42)
    // of the last move.
    touch({{33, 43, 7, Up}});
    EXPECT_TRUE(MouseL.up());
    EXPECT_TRUE(area.leftReleased());
    EXPECT_EQ(Cursor::PosRaw(), (Point{32, 42})) << "the cursor stays where the finger left it";
    touch({{60, 61, 9, Down}}); // the next first finger is tracked
    EXPECT_TRUE(MouseL.down());
    EXPECT_EQ(Cursor::PosRaw(), (Point{60, 61}));
}

TEST_F(ShapeMouse, EveryShapeTestsTheCursorWithItsOwnGeometry) {
    // Circle: 7² + 7² = 98 is within 10² = 100, 8² + 8² = 128 is not. Ellipse: (25/30)² + (5/10)²
    // = 0.94 is inside, (28/30)² + (5/10)² = 1.12 is outside.
    checkShape("Circle", Circle{20, 20, 10}, {27, 27}, {28, 28});
    checkShape("Ellipse", Ellipse{50, 50, 30, 10}, {75, 55}, {78, 55});
    // The slanted side is x + y = 40: the sums 20 and 50 fall on either side of it.
    checkShape("Triangle", Triangle{0, 0, 40, 0, 0, 40}, {10, 10}, {25, 25});
    // The lower edge runs from (0, 20) to (40, 40), so at x = 5 it lies at y = 22.5, between 15
    // and 30.
    checkShape("Quad", Quad{0, 0, 40, 0, 40, 40, 0, 20}, {5, 15}, {5, 30});
    // (1, 1) is 9 and 9 away from the corner's centre (10, 10); 162 exceeds 100, so the rounding
    // cuts it off. (20, 1) lies on the straight part of the top.
    checkShape("RoundRect", RoundRect{0, 0, 40, 40, 10}, {20, 1}, {1, 1});
    checkShape("Point", Point{10, 10}, {10, 10}, {11, 10}); // closer than one pixel
    checkShape("Rect", Rect{10, 10, 20, 20}, {29, 29}, {30, 29});
}

TEST_F(ShapeMouse, RectEdgesAreHalfOpen) {
    const Rect rect{10, 10, 20, 20};
    const struct {
        Point pos;
        bool over;
    } cases[] = {{{10, 10}, true}, {{29, 29}, true}, {{30, 10}, false}, {{10, 30}, false}, {{9, 15}, false}};
    // Position plus size is the first coordinate outside: 10 + 20 = 30 misses while 29 hits, for
    // the integer and the floating-point rectangle alike.
    for (const auto& c : cases) {
        frame(c.pos.x, c.pos.y, false, false);
        EXPECT_EQ(rect.mouseOver(), c.over) << c.pos.x << "," << c.pos.y;
        EXPECT_EQ(RectF{rect}.mouseOver(), c.over) << c.pos.x << "," << c.pos.y;
    }
    const Circle circle{20, 20, 5};
    // A circle includes its edge, unlike the rectangle's far sides: 4² + 3² = 25 equals 5² and
    // hits, 5² + 1² = 26 misses.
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

    // The cursor leaves in the very frame the right button goes up. The release belongs to the
    // shape now under the cursor, although the press began over the other one.
    frame(200, 200, false, false);
    EXPECT_FALSE(inside.rightReleased());
    EXPECT_TRUE(elsewhere.rightReleased());
    EXPECT_TRUE((Rect{195, 195, 10, 10}.mouseOver()));
}

} // namespace shape_mouse_test
} // namespace hvn
