// The cursor through its per-frame update, fed with mouse moves through the window procedure.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "framework/core/api/cursor.hpp"
#include "framework/core/api/scene.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/graphics/renderer2d_recording.hpp"
#include "framework/platform/cursor.hpp"
#include "framework/platform/window.hpp"
#include "sys/win/cursor.hpp"
#include "sys/win/messages.hpp"
#include "tests/framework/core/stub_window.hpp"
#include "tests/framework/platform/fake_clock.hpp"

namespace hvn {
namespace cursor_test {

namespace win = sys::win;

// The clock of the cursor's history: moved on by the tests alone.
using test::FakeClock;
using test::g_now;

// Feeds mouse moves through the window procedure and reads the results back through the static
// Cursor calls. Tests send a move, run a frame so that update() takes it in, and then compare
// positions, deltas, styles, clipping or history. The engine runs on a stub window and on a cursor
// whose clock is g_now, which stands still until a test moves it on. Two tests at the end of their
// groups build their own engine or use none.
class CursorTest : public testing::Test {
protected:
    CursorTest() {
        // Members are built before this body runs, so the engine already exists when the clock is
        // set. The clock counts microseconds: the history test reads this start as 5000 ms.
        g_now = 5'000'000;
        // The clip and the shape are set through free functions and not held by the fixture, so
        // both are put to a known start: the clipping test expects no clip before it asks for one.
        win::ClipCursor(nullptr, nullptr);
        win::SetCursor(win::SystemCursor::Arrow);
    }

    // Static, as it is called to initialize m_engine while the fixture is still being built. Only
    // the window and the cursor are set here.
    static HalvernEngine::Factories Factories() {
        HalvernEngine::Factories factories;
        factories.createWindow = []() -> IHalvernWindow* { return new test::StubWindow; };
        factories.createCursor = []() -> IHalvernCursor* { return new CCursor(&FakeClock); };
        return factories;
    }

    static void move(int32 x, int32 y) {
        // Negative coordinates must survive the packing into one parameter: tests send (-1, 5) and
        // (-5, 1) for a pointer outside the window.
        MainWindowProcedure(win::Message{nullptr, win::WM_MOUSEMOVE, 0, win::MakeLParam(x, y)});
    }
    void frame() { m_engine.getCursor()->update(); }
    // The cast holds because Factories() creates a CCursor. Tests need the concrete class for
    // getAppliedStyle().
    CCursor& cursor() { return static_cast<CCursor&>(*m_engine.getCursor()); }

    HalvernEngine m_engine{Factories()};
};

// Two frames give the previous position a known value: the second makes (10, 20) the previous one,
// so the delta is (15 - 10, 18 - 20) = (5, -2).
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
    // A second frame without a move brings the delta to 0, so a delta seen after the transform is
    // set could come only from the transform.
    frame();
    Cursor::SetCameraTransform(Mat3x2::Scale(2.0));
    // Reading a position undoes the camera's scale: 100 / 2 = 50 and 50 / 2 = 25. The previous
    // position must be mapped anew as well, or the delta would be (50 - 100, 25 - 50) = (-50,
    // -25).
    EXPECT_EQ(Cursor::PosF(), (Vec2{50, 25}));
    EXPECT_EQ(Cursor::DeltaF(), (Vec2{0, 0}));
    // The same matrix again changes nothing.
    move(110, 50);
    frame();
    Cursor::SetCameraTransform(Mat3x2::Scale(2.0));
    EXPECT_EQ(Cursor::PosF(), (Vec2{55, 25}));
    // The move of 10 client pixels is 10 / 2 = 5 here; setting an equal matrix must not wipe out
    // this real movement.
    EXPECT_EQ(Cursor::DeltaF(), (Vec2{5, 0}));
    EXPECT_EQ(Cursor::GetCameraTransform(), Mat3x2::Scale(2.0));
    EXPECT_EQ(Cursor::GetLocalTransform(), Mat3x2::Identity());
}

// A scene of 32 x 32 fitted into a 64 x 48 back buffer: scale 1.5, 8 pixels of letterbox left.
TEST(FittedCursor, PositionsPassTheLetterboxBeforeTheTransforms) {
    HalvernEngine::Factories factories;
    factories.createWindow = []() -> IHalvernWindow* { return new test::StubWindow; };
    factories.createCursor = []() -> IHalvernCursor* { return new CCursor(&FakeClock); };
    factories.createRenderer2D = []() -> IHalvernRenderer2D* {
        auto* renderer = new RecordingRenderer2D;
        // The fit takes the smaller of 64 / 32 = 2 and 48 / 32 = 1.5. The scene is then 48 wide,
        // and the 16 pixels left over are split between the two sides.
        renderer->setLetterboxSizes({32, 32}, {64, 48});
        return renderer;
    };
    HalvernEngine engine{factories};
    const auto move = [](int32 x, int32 y) {
        MainWindowProcedure(win::Message{nullptr, win::WM_MOUSEMOVE, 0, win::MakeLParam(x, y)});
    };
    Scene::SetScaleMode(ScaleMode::AspectFit);
    move(20, 12);
    engine.getCursor()->update();
    move(32, 12);
    engine.getCursor()->update();
    // (32 - 8) / 1.5 = 16 and 12 / 1.5 = 8. The previous x was (20 - 8) / 1.5 = 8, hence the delta
    // of 8 below.
    EXPECT_EQ(Cursor::PosF(), (Vec2{16, 8}));
    EXPECT_EQ(Cursor::PosRaw(), (Point{32, 12}));
    EXPECT_EQ(Cursor::DeltaF(), (Vec2{8, 0}));
    Cursor::SetCameraTransform(Mat3x2::Scale(2.0));
    // The camera is undone after the letterbox: 16 / 2 = 8 and 8 / 2 = 4. In the other order x
    // would be (32 / 2 - 8) / 1.5, about 5.3.
    EXPECT_EQ(Cursor::PosF(), (Vec2{8, 4}));
    // With the camera back at identity, only the scale mode can still change the position; without
    // the letterbox it equals the raw one.
    Cursor::SetCameraTransform(Mat3x2::Identity());
    Scene::SetScaleMode(ScaleMode::ResizeFill);
    engine.getCursor()->update();
    EXPECT_EQ(Cursor::PosF(), (Vec2{32, 12}));
}

TEST_F(CursorTest, RequestedStyleLastsOneFrame) {
    move(1, 1);
    Cursor::RequestStyle(CursorStyle::Hand);
    frame();
    EXPECT_EQ(cursor().getAppliedStyle(), CursorStyle::Hand);
    // The frame that applies a request also puts the default back in its place, so a style has to
    // be requested anew for each frame.
    EXPECT_EQ(Cursor::GetRequestedStyle(), CursorStyle::Arrow);
    frame();
    EXPECT_EQ(cursor().getAppliedStyle(), CursorStyle::Arrow);

    // Leaving the window drops to the arrow; coming back sets the requested style again.
    Cursor::RequestStyle(CursorStyle::IBeam);
    // A frame outside the window does not use up the request: IBeam is still pending when the
    // pointer returns.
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

TEST_F(CursorTest, ScreenRecordFollowsTheClientPosition) {
    // The stand-in window has no native window: its client area starts at the screen origin.
    move(10, 20);
    frame();
    move(13, 16);
    frame();
    EXPECT_EQ(Cursor::ScreenPos(), (Point{13, 16}));
    EXPECT_EQ(Cursor::PreviousScreenPos(), (Point{10, 20}));
    EXPECT_EQ(Cursor::ScreenDelta(), (Point{3, -4}));
}

TEST_F(CursorTest, SetPosMovesEveryRecordAtOnce) {
    move(10, 20);
    frame();
    Cursor::SetCameraTransform(Mat3x2::Scale(2.0));
    Cursor::SetPos(30, 40);
    EXPECT_EQ(Cursor::PosRaw(), (Point{30, 40}));
    EXPECT_EQ(Cursor::PreviousPosRaw(), (Point{10, 20}));
    EXPECT_EQ(Cursor::ScreenPos(), (Point{30, 40}));
    // The new position and the previous one both pass the camera: (30, 40) becomes (15, 20) and
    // (10, 20) becomes (5, 10), which gives the delta (10, 10) without a frame in between.
    EXPECT_EQ(Cursor::PosF(), (Vec2{15, 20}));
    EXPECT_EQ(Cursor::DeltaF(), (Vec2{10, 10}));
    frame(); // no move arrived: the cursor stays where it was put
    EXPECT_EQ(Cursor::PosRaw(), (Point{30, 40}));
    EXPECT_EQ(Cursor::DeltaRaw(), (Point{0, 0}));
}

TEST_F(CursorTest, ClipToWindowConfinesToTheClientArea) {
    m_engine.getWindow()->resize({640, 480}, WindowResizeOption::KeepSceneSize, false);
    EXPECT_FALSE(win::GetClipCursor());
    Cursor::ClipToWindow(true);
    ASSERT_TRUE(win::GetClipCursor());
    // The clip ends at the last client pixel: 640 - 1 = 639 and 480 - 1 = 479.
    EXPECT_EQ(win::GetClipCursor()->right, 639);
    EXPECT_EQ(win::GetClipCursor()->bottom, 479);

    // Applied again every frame, so a changed client area is followed.
    m_engine.getWindow()->resize({0, 0}, WindowResizeOption::KeepSceneSize, false);
    frame();
    ASSERT_TRUE(win::GetClipCursor());
    const win::RECT point = *win::GetClipCursor();
    // Taking 1 from a size of 0 would put the right edge left of the left one, so the empty area
    // has to be handled apart.
    EXPECT_EQ(point.left, point.right) << "an empty area holds the cursor on one point";
    EXPECT_EQ(point.top, point.bottom);

    Cursor::ClipToWindow(false);
    EXPECT_FALSE(win::GetClipCursor());
}

TEST_F(CursorTest, StylesReachTheSystemCursor) {
    const struct {
        CursorStyle style;
        // Empty when no system cursor is shown, as for Hidden.
        std::optional<win::SystemCursor> shown;
    } cases[] = {{CursorStyle::Hand, win::SystemCursor::Hand},      {CursorStyle::IBeam, win::SystemCursor::IBeam},
                 {CursorStyle::Cross, win::SystemCursor::Cross},    {CursorStyle::NotAllowed, win::SystemCursor::No},
                 {CursorStyle::ResizeUpDown, win::SystemCursor::SizeNS},
                 {CursorStyle::ResizeLeftRight, win::SystemCursor::SizeWE}, {CursorStyle::Hidden, std::nullopt}};
    // The pointer must be inside the window, since outside it the arrow is applied whatever was
    // requested.
    move(1, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        Cursor::RequestStyle(c.style);
        frame();
        EXPECT_EQ(win::GetCursor(), c.shown);
        frame(); // not requested again: back to the default
        EXPECT_EQ(win::GetCursor(), win::SystemCursor::Arrow);
    }
}

TEST_F(CursorTest, HistoryKeepsTheLastSecond) {
    const auto advance = [](uint64 millisec) { g_now += millisec * 1000; };
    move(1, 1);
    frame(); // t = 5000 ms: the move
    advance(400);
    frame(); // still: one record for the frame
    advance(300);
    move(2, 2);
    advance(100);
    move(3, 3);
    frame(); // both moves, in their order, with their own times
    using Timed = TimedCursorPos<Point>;
    const auto history = [&] {
        const Array<Timed>& h = m_engine.getCursor()->getTransformedHistory();
        std::vector<std::pair<Point, uint64>> out;
        for (const Timed& t : h) out.emplace_back(t.pos, t.time);
        return out;
    };
    // The times are those of the moves, not of the frame that took them in: 5000 + 400 + 300 =
    // 5700 and 5700 + 100 = 5800.
    EXPECT_EQ(history(), (std::vector<std::pair<Point, uint64>>{{{1, 1}, 5000}, {{1, 1}, 5400}, {{2, 2}, 5700}, {{3, 3}, 5800}}));

    advance(200); // the first record is now 1000 ms old
    Cursor::SetCameraTransform(Mat3x2::Scale(2.0));
    frame();
    // At 6000 ms the record from 5000 is dropped, while the one from 5400 is 600 ms old and stays.
    // The kept records are mapped anew and cut to whole numbers: 1 / 2 gives 0, 2 / 2 gives 1 and
    // 3 / 2 gives 1. The still frame adds the last record.
    EXPECT_EQ(history(), (std::vector<std::pair<Point, uint64>>{{{0, 0}, 5400}, {{1, 1}, 5700}, {{1, 1}, 5800}, {{1, 1}, 6000}}));
}

// The other tests destroy their engine when they end, so none exists here and the static calls
// must answer without one. OnClientRect() is false even though the position reads (0, 0).
TEST(CursorWithoutEngine, AnswersZero) {
    EXPECT_EQ(Cursor::Pos(), (Point{0, 0}));
    EXPECT_FALSE(Cursor::OnClientRect());
    EXPECT_EQ(Cursor::GetCameraTransform(), Mat3x2::Identity());
}

} // namespace cursor_test
} // namespace hvn
