// Drag and drop with another X client (run under xvfb-run with SDL_VIDEODRIVER=x11; skipped
// elsewhere): the client, written here with Xlib, drags onto our window while the drag's position
// is followed, and takes the files we drag out of the program, the pointer and buttons moved
// through XTest as a user would.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "framework/core/io/file_system.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/platform/drag_drop.hpp"
#include "framework/core/api/window.hpp"
#include "sys/win/key_state.hpp"
#include "sys/win/sdl_window.hpp"
#include "tests/framework/platform/run_command.hpp"
#include "tests/framework/platform/window_fixture.hpp"
#include "tests/framework/platform/x11_peer.hpp"

namespace hvn {
namespace drag_drop_x11_test {

class DragDropX11 : public test::WindowTest {
protected:
    void SetUp() override {
        if (!test::OnX11()) GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        WindowTest::SetUp();
        ASSERT_TRUE(m_peer.ok());
        dragDrop().init();
        m_window = test::X11WindowOf(sys::win::GetSDLWindow(window().getHandle()));
        ASSERT_NE(m_window, 0u);
        m_origin = m_peer.rootOf(m_window, 0, 0);
    }

    IHalvernDragDrop& dragDrop() { return *m_engine->getDragDrop(); }

    // Pumps our side and the other client's until the condition holds (about five seconds at most).
    template <class Condition>
    bool until(Condition condition) {
        for (int i = 0; i < 500; ++i) {
            pump();
            m_peer.serve();
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The other client moves its drag to the client point of our window; our answer.
    std::array<long, 5> moveTo(int x, int y) {
        m_peer.position(m_window, m_origin.first + x, m_origin.second + y);
        std::optional<std::array<long, 5>> status;
        EXPECT_TRUE(until([&] { return (status = m_peer.takeMessage("XdndStatus")).has_value(); })) << "no status";
        dragDrop().update();
        return status.value_or(std::array<long, 5>{});
    }

    Optional<DragOverStatus> overAfterUpdate() {
        dragDrop().update();
        return dragDrop().dragOver();
    }

    static std::string Cwd() { return Unicode::ToUTF8(FileSystem::FullPath(U".")); }

    test::X11Peer m_peer;
    unsigned long m_window = 0;
    std::pair<int, int> m_origin;
};

bool IsOver(const Optional<DragOverStatus>& over, DropKind kind, Point pos) {
    return over.has_value() && over->kind == kind && over->pos == pos;
}

TEST_F(DragDropX11, TheDragPositionFollowsTheDragUntilItLeaves) {
    EXPECT_FALSE(overAfterUpdate().has_value());
    m_peer.enter(m_window, "text/uri-list", "file:///tmp/x\r\n");
    EXPECT_EQ(moveTo(40, 30)[1] & 1, 1) << "SDL accepts the file list";
    EXPECT_TRUE(IsOver(dragDrop().dragOver(), DropKind::FilePaths, Point{40, 30}));
    moveTo(55, 66);
    EXPECT_TRUE(IsOver(dragDrop().dragOver(), DropKind::FilePaths, Point{55, 66}));

    m_peer.leave(m_window);
    EXPECT_TRUE(until([&] { return !overAfterUpdate().has_value(); }));
    EXPECT_TRUE(dragDrop().getDroppedFilePaths().empty());

    // Text is not taken until accepted: no drag shows over the window.
    m_peer.enter(m_window, "text/plain", "words");
    moveTo(10, 10);
    EXPECT_FALSE(dragDrop().dragOver().has_value());
    m_peer.leave(m_window);
    dragDrop().acceptText(true);
    m_peer.enter(m_window, "text/plain", "words");
    moveTo(12, 14);
    EXPECT_TRUE(IsOver(dragDrop().dragOver(), DropKind::Text, Point{12, 14}));
    m_peer.leave(m_window);
    EXPECT_TRUE(until([&] { return !overAfterUpdate().has_value(); }));
}

// A file list is found among the three types the drag's first message can name, also the last.
TEST_F(DragDropX11, AFileListOfferedAfterOtherTypesIsTaken) {
    m_peer.enter(m_window, "text/uri-list", "file:///tmp/x\r\n", {"image/png", "text/html"});
    EXPECT_EQ(moveTo(30, 20)[1] & 1, 1) << "SDL accepts the file list";
    EXPECT_TRUE(IsOver(dragDrop().dragOver(), DropKind::FilePaths, Point{30, 20}));
    m_peer.leave(m_window);
    EXPECT_TRUE(until([&] { return !overAfterUpdate().has_value(); }));
}

TEST_F(DragDropX11, ADropArrivesWhereTheDragWas) {
    std::filesystem::create_directory("a folder");
    std::ofstream("b c.txt") << "x";
    m_peer.enter(m_window, "text/uri-list", "file://" + Cwd() + "b%20c.txt\r\nfile://" + Cwd() + "a%20folder\r\n");
    moveTo(70, 20);
    moveTo(21, 11);
    m_peer.drop(m_window);
    ASSERT_TRUE(until([&] { return m_peer.takeMessage("XdndFinished").has_value(); }));
    ASSERT_TRUE(until([&] {
        dragDrop().update();
        return dragDrop().hasNewFilePaths();
    }));
    EXPECT_FALSE(dragDrop().dragOver().has_value());
    const Array<DroppedItem> items = dragDrop().getDroppedFilePaths();
    ASSERT_EQ(items.size(), 2u);
    const String cwd = Unicode::FromUTF8(Cwd());
    EXPECT_EQ(items[0].item, cwd + U"b c.txt");
    EXPECT_EQ(items[1].item, cwd + U"a folder/");
    for (const DroppedItem& item : items) EXPECT_EQ(item.pos, (Point{21, 11}));
}

// A drop whose data never comes (the other program does not answer for it) still ends the drag.
TEST_F(DragDropX11, ADropWhoseDataNeverComesEndsTheDrag) {
    m_peer.enter(m_window, "text/uri-list", "file:///tmp/x\r\n");
    moveTo(30, 40);
    ASSERT_TRUE(dragDrop().dragOver().has_value());
    m_peer.drop(m_window);
    // Our side only: the other program never serves the data.
    for (int i = 0; i < 50; ++i) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(overAfterUpdate().has_value());
    EXPECT_TRUE(dragDrop().getDroppedFilePaths().empty());
}

// Dragging out: makeDragDrop blocks its thread while this one pumps and plays the user and the
// other program. A drag that does not end is ended (Escape, buttons up); one that still does not
// end stops the run rather than hang it.
class DragOut : public DragDropX11 {
protected:
    // Starts dragging the path out with the left button down at the screen point.
    void start(const FilePath& path, int x, int y) {
        m_peer.movePointer(x, y);
        m_peer.button(1, true);
        m_thread = std::thread([this, path] {
            m_result = dragDrop().makeDragDrop(path);
            m_ended = true;
        });
    }

    Optional<uint32> end() {
        if (!until([&] { return m_ended.load(); })) {
            m_peer.key("Escape", true);
            m_peer.key("Escape", false);
            m_peer.button(1, false);
            m_peer.button(3, false);
            if (!until([&] { return m_ended.load(); })) {
                ADD_FAILURE() << "the drag never ended";
                std::abort();
            }
            ADD_FAILURE() << "the drag ended only when cancelled";
        }
        m_thread.join();
        return m_result;
    }

    void TearDown() override {
        if (m_thread.joinable()) end();
        if (test::OnX11() && m_peer.ok()) {
            m_peer.button(1, false);
            m_peer.button(3, false);
        }
        DragDropX11::TearDown();
    }

    std::thread m_thread;
    std::atomic<bool> m_ended{false};
    Optional<uint32> m_result;
};

TEST_F(DragOut, AFileDraggedOutReachesTheOtherProgram) {
    std::filesystem::create_directory("dragged 100%");
    ASSERT_TRUE(m_peer.showTarget(900, 400, 200, 150, true));
    start(U"dragged 100%", 950, 450);
    const auto& log = m_peer.targetLog();
    ASSERT_TRUE(until([&] { return log.entered && !log.positions.empty(); }));
    EXPECT_EQ(log.positions.front(), std::make_pair(950, 450));
    m_peer.movePointer(1010, 480);
    ASSERT_TRUE(until([&] { return log.positions.back() == std::make_pair(1010, 480); }));
    m_peer.button(1, false);
    ASSERT_TRUE(until([&] { return log.finished; }));
    const Optional<uint32> effect = end();
    ASSERT_TRUE(effect.has_value());
    EXPECT_EQ(*effect, 1u) << "a copy";
    EXPECT_EQ(log.dropped, "file://" + Cwd() + "dragged%20100%25/\r\n");
    EXPECT_FALSE(log.left);
}

// As the next frame reads it.
bool LeftButtonHeld() {
    sys::win::LatchKeyboardState();
    sys::win::KeyboardState keys{};
    sys::win::GetKeyboardState(keys);
    return (keys[sys::win::VK_LBUTTON] & 0x80) != 0;
}

TEST_F(DragOut, ADragStartedOnOurWindowLeavesNoButtonHeld) {
    // The button goes down on our own window, which then holds the pointer (X's implicit grab).
    const std::string title = "hvn-drag-out-test-" + std::to_string(::getpid());
    Window::SetTitle(Unicode::FromUTF8(title));
    window().show(true);
    pump();
    ASSERT_FALSE(test::AwaitVisibleWindow(title, std::chrono::seconds(20), [this] { pump(); }).empty());
    // Focused first: a focus change that came after the press would release every key.
    ASSERT_FALSE(test::FocusWindow(title).empty());
    pump();
    const auto [x, y] = m_peer.rootOf(m_window, 10, 10);
    ASSERT_TRUE(m_peer.showTarget(x + 100, y + 50, 100, 80, true));
    m_peer.movePointer(x, y);
    m_peer.button(1, true);
    ASSERT_TRUE(until([] { return LeftButtonHeld(); })) << "our window saw the press";

    std::ofstream("file.txt") << "x";
    m_thread = std::thread([this] {
        m_result = dragDrop().makeDragDrop(U"file.txt");
        m_ended = true;
    });
    // The drag took the pointer from our window: it follows it onto the other program's window.
    m_peer.movePointer(x + 120, y + 60);
    const auto& log = m_peer.targetLog();
    ASSERT_TRUE(until([&] { return !log.positions.empty(); }));
    m_peer.button(1, false);
    ASSERT_TRUE(end().has_value());
    EXPECT_EQ(log.dropped, "file://" + Cwd() + "file.txt\r\n");
    EXPECT_FALSE(LeftButtonHeld()) << "released to the drag, unseen by SDL";
}

TEST_F(DragOut, RefusedAndCancelledDragsGiveNone) {
    const struct {
        const char* what;
        bool accept;
        const char* key;  // pressed during the drag
        bool rightButton; // pressed during the drag
    } cases[] = {
        {"refused by the target", false, nullptr, false},
        {"Escape", true, "Escape", false},
        {"both buttons", true, nullptr, true},
    };
    std::ofstream("file.txt") << "x";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::X11Peer peer;
        ASSERT_TRUE(peer.showTarget(900, 400, 200, 150, c.accept)) << c.what;
        m_ended = false;
        start(U"file.txt", 950, 450);
        const auto& log = peer.targetLog();
        const auto served = [&] {
            peer.serve();
            return log.entered && !log.positions.empty();
        };
        ASSERT_TRUE(until(served)) << c.what;
        // Escape and the second button end the drag while the left button is still down.
        if (c.key) peer.key(c.key, true);
        if (c.rightButton) peer.button(3, true);
        if (!c.key && !c.rightButton) peer.button(1, false);
        EXPECT_FALSE(end().has_value()) << c.what;
        if (c.key) peer.key(c.key, false);
        peer.button(1, false);
        peer.button(3, false);
        EXPECT_TRUE(until([&] {
            peer.serve();
            return log.left;
        })) << c.what;
        EXPECT_TRUE(log.dropped.empty()) << c.what;
    }

    SCOPED_TRACE("over nothing");
    // Released over no window that takes drops.
    m_ended = false;
    start(U"file.txt", 1275, 715);
    m_peer.button(1, false);
    EXPECT_FALSE(end().has_value());
}

} // namespace drag_drop_x11_test
} // namespace hvn
