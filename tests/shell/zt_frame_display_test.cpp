// What the frame pass sets of the display: the system cursor under the toolkit's own and the
// scene's resolved drawing as the graphics subsystem receives it (the v-sync flag: with the host's
// settings).
#include <gtest/gtest.h>

#include <optional>

#include "QD/qd_project.hpp"
#include "framework/core/api/cursor.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/platform/cursor.hpp"
#include "framework/platform/window.hpp"
#include "shell/zt_frame_display.hpp"
#include "shell/zt_player_settings.hpp"
#include "sys/win/cursor.hpp"
#include "sys/win/messages.hpp"
#include "tests/framework/core/stub_window.hpp"
#include "tests/framework/platform/fake_clock.hpp"

namespace zt_frame_display_test {

namespace win = hvn::sys::win;

// The graphics subsystem's resolve switch as last set; unset until then.
class ResolveGraphics final : public hvn::test::StubGraphics {
public:
    void setSceneTextureFilter(bool enabled) override { resolved = enabled; }
    std::optional<bool> resolved;
};

class FrameDisplay : public ::testing::Test {
protected:
    FrameDisplay() { win::SetCursor(win::SystemCursor::Arrow); }
    static hvn::HalvernEngine::Factories Factories() {
        hvn::HalvernEngine::Factories factories;
        factories.createWindow = []() -> hvn::IHalvernWindow* { return new hvn::test::StubWindow; };
        factories.createCursor = []() -> hvn::IHalvernCursor* { return new hvn::CCursor(&hvn::test::FakeClock); };
        factories.createGraphics = []() -> hvn::IHalvernGraphics* { return new ResolveGraphics; };
        return factories;
    }
    // The mouse at a client position, then the engine's cursor update that applies the style the
    // last frame asked for.
    static void MoveTo(hvn::int32 x, hvn::int32 y) {
        hvn::MainWindowProcedure(win::Message{nullptr, win::WM_MOUSEMOVE, 0, win::MakeLParam(x, y)});
    }
    void CursorUpdate() { m_engine.getCursor()->update(); }
    const ResolveGraphics& graphics() { return static_cast<const ResolveGraphics&>(*m_engine.getGraphics()); }

    hvn::HalvernEngine m_engine{Factories()};
};

TEST_F(FrameDisplay, TheSystemCursorIsHiddenWheneverTheToolkitDrawsItsOwn) {
    struct Step {
        hvn::int32 uiScale;
        hvn::Point mouse; // the client area is 800 x 600
        bool soft;        // the toolkit draws its cursor
    };
    // The frames in order: each asks, the next cursor update applies.
    const Step steps[] = {
        {100, {10, 10}, true},  {100, {400, 300}, true}, {100, {800, 20}, false}, {100, {-1, 20}, false},
        {100, {799, 599}, true}, {125, {900, 20}, true},  {125, {30, 40}, true},   {100, {30, 40}, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.uiScale << " % at " << step.mouse.x << ", " << step.mouse.y);
        MoveTo(step.mouse.x, step.mouse.y);
        CursorUpdate();
        const bool inside = step.mouse.x >= 0 && step.mouse.x < 800 && step.mouse.y >= 0 && step.mouse.y < 600;
        if (!inside) {
            win::SetCursor(win::SystemCursor::Arrow); // out of the window: the window system's pointer
        }
        EXPECT_EQ(ZT_UpdateSystemCursor(step.uiScale), step.soft);
        EXPECT_EQ(hvn::Cursor::GetRequestedStyle(), step.soft ? hvn::CursorStyle::Hidden : hvn::CursorStyle::Arrow);
        CursorUpdate();
        if (inside) {
            EXPECT_FALSE(win::GetCursor().has_value());
        }
    }
}

TEST_F(FrameDisplay, TheSceneIsResolvedAtOtherScalesAndForTheFilteredFullScreen) {
    struct Case {
        const char* name;
        hvn::int32 uiScale;
        bool project, monitorRes;
        hvn::int32 filterA, sizeScale, fullScreen;
        bool resolved;
    };
    const Case cases[] = {
        {"100 %, window", 100, true, false, 1, 0, 0, false},
        {"125 %", 125, true, true, 0, 2, 0, true},
        {"125 %, no project", 125, false, false, 0, 0, 0, true},
        {"full screen, filter, default ratio", 100, true, false, 1, 0, 1, true},
        {"the same at the monitor's size", 100, true, true, 1, 0, 1, false},
        {"the same with filter 0", 100, true, false, 0, 0, 1, false},
        {"the same with ratio 2", 100, true, false, 1, 2, 1, false},
        {"the same without a project", 100, false, false, 1, 0, 1, false},
    };
    QD_PROJECT project;
    for (const Case& c : cases) {
        project.MONITORRES = c.monitorRes;
        ZT_PLAYER_SETTINGS settings;
        settings.FilterA = c.filterA;
        settings.SizeScale = c.sizeScale;
        settings.FullScreen = c.fullScreen;
        EXPECT_EQ(ZT_ApplyResolvedDrawing(c.uiScale, c.project ? &project : nullptr, settings), c.resolved) << c.name;
        EXPECT_EQ(graphics().resolved, std::optional<bool>(c.resolved)) << c.name;
    }
}

} // namespace zt_frame_display_test
