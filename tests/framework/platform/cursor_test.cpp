// The cursor through its per-frame update, fed with mouse moves through the window procedure.
#include <gtest/gtest.h>

#include "framework/core/cursor.hpp"
#include "framework/core/engine.hpp"
#include "framework/platform/cursor.hpp"
#include "framework/platform/window.hpp"
#include "sys/win/messages.hpp"
#include "tests/framework/core/stub_window.hpp"

namespace hvn {
namespace {

namespace win = sys::win;

class CursorTest : public testing::Test {
protected:
    static HalvernEngine::Factories Factories() {
        HalvernEngine::Factories factories;
        factories.createWindow = []() -> IHalvernWindow* { return new test::StubWindow; };
        factories.createCursor = []() -> IHalvernCursor* { return new CCursor; };
        return factories;
    }

    static void move(int32 x, int32 y) {
        MainWindowProcedure(win::Message{nullptr, win::WM_MOUSEMOVE, 0, win::MakeLParam(x, y)});
    }
    void frame() { m_engine.getCursor()->update(); }
    CCursor& cursor() { return static_cast<CCursor&>(*m_engine.getCursor()); }

    HalvernEngine m_engine{Factories()};
};

TEST_F(CursorTest, MovesAdvanceTheRecords) {
    move(10, 20);
    frame();
    move(15, 18);
    frame();
    EXPECT_EQ(Cursor::PosRaw(), (Point{15, 18}));
    EXPECT_EQ(Cursor::PreviousPosRaw(), (Point{10, 20}));
    EXPECT_EQ(Cursor::DeltaRaw(), (Point{5, -2}));
    EXPECT_EQ(Cursor::Pos(), (Point{15, 18}));
    EXPECT_EQ(Cursor::DeltaF(), (Vec2{5, -2}));
    // No move: the cursor stays, the delta becomes 0.
    frame();
    EXPECT_EQ(Cursor::Pos(), (Point{15, 18}));
    EXPECT_EQ(Cursor::Delta(), (Point{0, 0}));
}

TEST_F(CursorTest, OnClientRectExcludesRightAndBottomEdges) {
    const Point size = m_engine.getWindow()->getState().clientSize;
    const struct {
        Point pos;
        bool inside;
    } cases[] = {{{0, 0}, true}, {{size.x, 0}, false}, {{0, size.y}, false}, {{size.x - 1, size.y - 1}, true}, {{-1, 5}, false}};
    for (const auto& c : cases) {
        move(c.pos.x, c.pos.y);
        frame();
        EXPECT_EQ(Cursor::OnClientRect(), c.inside) << c.pos.x << "," << c.pos.y;
    }
}

TEST_F(CursorTest, CameraTransformMapsPositionsWithoutFakeMovement) {
    move(100, 50);
    frame();
    frame();
    Cursor::SetCameraTransform(Mat3x2::Scale(2.0));
    EXPECT_EQ(Cursor::PosF(), (Vec2{50, 25}));
    EXPECT_EQ(Cursor::DeltaF(), (Vec2{0, 0}));
    // The same matrix again changes nothing.
    move(110, 50);
    frame();
    Cursor::SetCameraTransform(Mat3x2::Scale(2.0));
    EXPECT_EQ(Cursor::PosF(), (Vec2{55, 25}));
    EXPECT_EQ(Cursor::DeltaF(), (Vec2{5, 0}));
    EXPECT_EQ(Cursor::GetCameraTransform(), Mat3x2::Scale(2.0));
    EXPECT_EQ(Cursor::GetLocalTransform(), Mat3x2::Identity());
}

TEST_F(CursorTest, RequestedStyleLastsOneFrame) {
    move(1, 1);
    Cursor::RequestStyle(CursorStyle::Hand);
    frame();
    EXPECT_EQ(cursor().getAppliedStyle(), CursorStyle::Hand);
    EXPECT_EQ(Cursor::GetRequestedStyle(), CursorStyle::Arrow);
    frame();
    EXPECT_EQ(cursor().getAppliedStyle(), CursorStyle::Arrow);

    // Leaving the window drops to the arrow; coming back sets the requested style again.
    Cursor::RequestStyle(CursorStyle::IBeam);
    move(-5, 1);
    frame();
    EXPECT_EQ(cursor().getAppliedStyle(), CursorStyle::Arrow);
    EXPECT_EQ(Cursor::GetRequestedStyle(), CursorStyle::IBeam);
    move(5, 1);
    frame();
    EXPECT_EQ(cursor().getAppliedStyle(), CursorStyle::IBeam);

    Cursor::SetDefaultStyle(CursorStyle::Cross);
    frame();
    EXPECT_EQ(Cursor::GetDefaultStyle(), CursorStyle::Cross);
    EXPECT_EQ(Cursor::GetRequestedStyle(), CursorStyle::Cross);
}

TEST(CursorWithoutEngine, AnswersZero) {
    EXPECT_EQ(Cursor::Pos(), (Point{0, 0}));
    EXPECT_FALSE(Cursor::OnClientRect());
    EXPECT_EQ(Cursor::GetCameraTransform(), Mat3x2::Identity());
}

} // namespace
} // namespace hvn
