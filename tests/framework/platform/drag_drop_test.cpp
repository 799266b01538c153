// Drops reach the application through the main window's drop target and the per-frame update.
#include <SDL.h>

#include <filesystem>

#include "framework/core/api/scene.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/graphics/renderer2d_recording.hpp"
#include "framework/platform/drag_drop.hpp"
#include "sys/win/sdl_window.hpp"
#include "tests/framework/platform/window_fixture.hpp"

namespace hvn {
namespace drag_drop_test {

// Pushes SDL drop events to a real main window and checks what the application gets from them.
// pump() delivers the queued events, and the next update() makes the items visible, so tests keep
// to the order drop, update, read. Reading the file paths also takes them out. A derived fixture
// adds a letterboxed scene to check positions, and the last test drives the drop target directly,
// without window or events.
class DragDrop : public test::WindowTest {
protected:
    void SetUp() override {
        // The base comes first: dragDrop() reaches through m_engine, which has to exist by then.
        WindowTest::SetUp();
        dragDrop().init();
    }

    IHalvernDragDrop& dragDrop() { return *m_engine->getDragDrop(); }

    // One drop as SDL reports it: begin, one event per entry, complete.
    void drop(uint32 type, std::initializer_list<std::string> entries) {
        const uint32 id = SDL_GetWindowID(sys::win::GetSDLWindow(window().getHandle()));
        push(SDL_DROPBEGIN, id, nullptr);
        // The receiver of a drop event frees its text with SDL_free, so each entry is a copy from
        // SDL's own allocator.
        for (const std::string& entry : entries) push(type, id, SDL_strdup(entry.c_str()));
        push(SDL_DROPCOMPLETE, id, nullptr);
        pump();
    }

    static void push(uint32 type, uint32 windowId, char* text) {
        SDL_Event event{};
        event.drop.type = type;
        event.drop.windowID = windowId;
        event.drop.file = text;
        // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a
        // negative number on failure. A failed assertion leaves only push(); drop() carries on.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    static std::string Cwd() { return std::filesystem::current_path().string(); }
};

TEST_F(DragDrop, FilesArriveInOrderAtTheNextUpdateAndAreHandedOutOnce) {
    // The folder must really exist to be told from a file and get its trailing slash; the two text
    // files are only named, and arrive all the same.
    std::filesystem::create_directory("folder");
    // The names are out of alphabetical order, so a sorted result would fail the checks below.
    drop(SDL_DROPFILE, {Cwd() + "/b.txt", Cwd() + "/folder", Cwd() + "/a.txt"});
    EXPECT_FALSE(dragDrop().hasNewFilePaths());
    dragDrop().update();
    ASSERT_TRUE(dragDrop().hasNewFilePaths());
    EXPECT_FALSE(dragDrop().hasNewText());
    EXPECT_FALSE(dragDrop().dragOver().has_value());

    const Array<DroppedItem> items = dragDrop().getDroppedFilePaths();
    ASSERT_EQ(items.size(), 3u);
    const String cwd = Unicode::FromUTF8(Cwd());
    EXPECT_EQ(items[0].item, cwd + U"/b.txt");
    EXPECT_EQ(items[1].item, cwd + U"/folder/");
    EXPECT_EQ(items[2].item, cwd + U"/a.txt");
    for (const DroppedItem& item : items) {
        // Entries of one drop share one time and one position.
        EXPECT_EQ(item.time, items[0].time);
        EXPECT_EQ(item.pos, items[0].pos);
    }
    EXPECT_FALSE(dragDrop().hasNewFilePaths());
    EXPECT_TRUE(dragDrop().getDroppedFilePaths().empty());
}

TEST_F(DragDrop, TextIsIgnoredUntilAccepted) {
    drop(SDL_DROPTEXT, {"ignored"});
    // This update runs before text is accepted, so the first drop is gone for good and only the
    // second is counted below.
    dragDrop().update();
    EXPECT_FALSE(dragDrop().hasNewText());

    dragDrop().acceptText(true);
    drop(SDL_DROPTEXT, {"<b>as written</b>"});
    dragDrop().update();
    const Array<DroppedItem> texts = dragDrop().getDroppedText();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].item, U"<b>as written</b>");
    EXPECT_FALSE(dragDrop().hasNewFilePaths());
}

TEST_F(DragDrop, RefusedFilesAndClearedItemsAreGone) {
    dragDrop().acceptFilePaths(false);
    drop(SDL_DROPFILE, {Cwd() + "/refused.txt"});
    dragDrop().update();
    EXPECT_FALSE(dragDrop().hasNewFilePaths());

    dragDrop().acceptFilePaths(true);
    drop(SDL_DROPFILE, {Cwd() + "/kept.txt"});
    dragDrop().update();
    EXPECT_TRUE(dragDrop().hasNewFilePaths());
    dragDrop().clear();
    EXPECT_FALSE(dragDrop().hasNewFilePaths());
    // The file was only named in the drop and not created here, so there is nothing to drag and
    // the result is empty.
    EXPECT_FALSE(dragDrop().makeDragDrop(U"kept.txt").has_value());
}

// The same, with a scene of 32 x 32 fitted into a 64 x 48 back buffer (scale 1.5 at x = 8):
// drop positions come in the scene's coordinates.
class DragDropFitted : public DragDrop {
protected:
    void SetUp() override {
        if (!test::OnX11()) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The engine is built here and not by the base SetUp, because the renderer factory has to
        // be replaced before the engine is constructed.
        HalvernEngine::Factories factories = HalvernEngine::DefaultFactories();
        factories.createSystem = []() -> IHalvernSystem* { return new test::RecordingSystem; };
        factories.createRenderer2D = []() -> IHalvernRenderer2D* { return new RecordingRenderer2D; };
        m_engine = std::make_unique<HalvernEngine>(factories);
        window().init();
        pump();
        system().take();
        dragDrop().init();
        // The cast relies on the renderer factory set above.
        static_cast<RecordingRenderer2D&>(*m_engine->getRenderer2D()).setLetterboxSizes({32, 32}, {64, 48});
        Scene::SetScaleMode(ScaleMode::AspectFit);
    }

    // Where the window layer puts a drop: the pointer when it is over the window, else (0, 0).
    Point rawDropPos() {
        SDL_Window* sdl = sys::win::GetSDLWindow(window().getHandle());
        int x = 0, y = 0;
        if (SDL_GetMouseFocus() == sdl) SDL_GetMouseState(&x, &y);
        return Point{x, y};
    }
};

TEST_F(DragDropFitted, DropPositionIsInSceneCoordinates) {
    const Point raw = rawDropPos();
    const Vec2 fitted = Scene::ClientToScene(Vec2(raw.x, raw.y));
    // The casts cut toward zero. For a raw position of (0, 0), x is (0 - 8) / 1.5, about -5.3, so
    // -5 is expected; y stays 0.
    const Point expected{static_cast<int32>(fitted.x), static_cast<int32>(fitted.y)};
    ASSERT_NE(expected, raw) << "the fit must move the point for the test to tell";
    drop(SDL_DROPFILE, {Cwd() + "/a.txt"});
    dragDrop().update();
    const Array<DroppedItem> items = dragDrop().getDroppedFilePaths();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].pos, expected);
}

// The target refuses a drop whose kind was switched off between entry and drop.
TEST(DropTarget, ADropOfAKindSwitchedOffAfterEntryIsRefused) {
    // Used without a window, so entry, movement and drop can be called one by one and the setting
    // changed between them.
    detail::DropTarget target;
    sys::win::DropData data;
    data.files = {"/tmp/x"};
    ASSERT_EQ(target.dragEnter(sys::win::DropOffer{true, false}), sys::win::DROPEFFECT_COPY);
    target.dragOver(sys::win::POINT{5, 6});
    EXPECT_TRUE(target.take().dragging);
    // The offer was accepted on entry, so the refusal below shows that drop() checks the setting
    // again.
    target.acceptFilePaths(false);
    EXPECT_FALSE(target.drop(data, sys::win::POINT{5, 6}));
    const detail::DropTarget::Snapshot taken = target.take();
    EXPECT_TRUE(taken.filePaths.empty());
    // A refused drop still ends the drag, and the last position is kept.
    EXPECT_FALSE(taken.dragging);
    EXPECT_EQ(taken.pos, (Point{5, 6}));
}

} // namespace drag_drop_test
} // namespace hvn
