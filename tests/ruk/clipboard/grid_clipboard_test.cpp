// Copying and pasting grid cells through the real clipboard: SDL's own on the offscreen driver,
// the X clipboard shared with other programs under xvfb-run.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "framework/core/api/clipboard.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/graphics/renderer2d_recording.hpp"
#include "ruk/grid.hpp"
#include "tests/framework/platform/run_command.hpp"
#include "tests/framework/platform/window_fixture.hpp"
#include "tests/ruk/event_recorder.hpp"
#include "tests/ruk/toolkit_fixture.hpp"
#include "ruk/virtual_keys.hpp"

namespace grid_clipboard_test {

using namespace ruk;

class GridClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it has to be set before the
        // window is initialised.
        if (!hvn::test::OnX11()) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        hvn::HalvernEngine::Factories factories;
        factories.createLogger = &hvn::HalvernEngine::createLogger;
        factories.createWindow = &hvn::HalvernEngine::createWindow;
        factories.createClipboard = &hvn::HalvernEngine::createClipboard;
        factories.createSystem = []() -> hvn::IHalvernSystem* { return new hvn::test::RecordingSystem; };
        factories.createRenderer2D = []() -> hvn::IHalvernRenderer2D* { return new hvn::RecordingRenderer2D; };
        m_engine = std::make_unique<hvn::HalvernEngine>(factories);
        m_engine->getWindow()->init();
        m_engine->getClipboard()->init();
        pump();

        input.realClipboard = true;
        desktop = std::make_unique<DESKTOP>(input);
        desktop->SetBounds({0, 0, 800, 600});
        desktop->Align(desktop->Rect);
        desktop->Realign();
        auto* form = new FORM(desktop.get(), desktop.get());
        form->SetBounds({20, 20, 400, 300});
        // Align fixes the form's own rectangle and client area; Realign then lays out the children
        // inside it.
        form->Align(form->Rect);
        form->Realign();
        desktop->ActivateForm(form, false);
        grid = new GRID(form, form->Client);
        grid->SetBounds({0, 0, 300, 200});
        grid->SetColCount(4);
        grid->SetRowCount(4);
        form->Realign();
        grid->ApplySize();
        // ControlTap names no target: the grid gets the keys because it has the focus in the
        // active form.
        form->SetFocus(grid);
        recorder = new test::EventRecorder(form);
        recorder->Listen(grid->PasteEvent, "Paste");
    }
    void TearDown() override {
        // The desktop and its components go while the engine still exists. Left to the destructors
        // the order would be reversed, because m_engine is declared after desktop and members are
        // destroyed last to first.
        desktop.reset();
        m_engine.reset();
    }

    void pump() { m_processThread.pumpMessages(100); }

    // Control and the key, pressed in one frame and released in the next.
    void ControlTap(hvn::uint8 code) {
        input.keysHeld = {vk::Control, code};
        input.keysDown = {code};
        desktop->Update();
        input.keysDown.clear();
        input.keysHeld.clear();
        // The second update sees the key go up, so a later tap of the same key is a new press.
        input.keysUp = {code};
        desktop->Update();
        input.keysUp.clear();
    }
    // Width and height count cells, so 1 by 1 is a single cell and not an empty selection.
    void Select(hvn::int32 col, hvn::int32 row, hvn::int32 w, hvn::int32 h) {
        grid->CurCol = col;
        grid->CurRow = row;
        grid->SelWidth = w;
        grid->SelHeight = h;
    }
    void Fill(std::initializer_list<std::initializer_list<const char32_t*>> rows) {
        hvn::int32 r = 0;
        for (const auto& row : rows) {
            hvn::int32 c = 0;
            // Cell takes the column first, while the nested lists, like Cells, are rows of fields.
            for (const char32_t* text : row) grid->Cell(c++, r) = text;
            ++r;
        }
    }
    std::vector<std::vector<hvn::String>> Cells() const { return grid->Cells; }
    // Another program puts the bytes (printf escapes allowed) on the X clipboard; waits until
    // this side reads `expected` (about ten seconds at most).
    void WriteWithXclip(const std::string& printfBytes, const hvn::String& expected) {
        // The shell prints "ok" only if xclip succeeded, so empty output means the command failed.
        // The assertion leaves just this helper; the calling test goes on.
        ASSERT_FALSE(hvn::test::RunCommand("printf '" + printfBytes + "' | xclip -selection clipboard -i >/dev/null 2>&1 && echo ok").empty());
        hvn::String text;
        for (int i = 0; i < 1000; ++i) {
            pump();
            hvn::Clipboard::GetText(text);
            if (text == expected) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the clipboard never held what xclip wrote";
    }

    test::FakeInput input;
    std::unique_ptr<DESKTOP> desktop;
    GRID* grid = nullptr;
    test::EventRecorder* recorder = nullptr;

private:
    hvn::sys::win::ProcessThread m_processThread;
    std::unique_ptr<hvn::HalvernEngine> m_engine;
};

TEST_F(GridClipboard, CopiedCellsArePastedBackFromTheClipboard) {
    Fill({{U"", U"", U"", U""}, {U"", U"a", U"b", U""}, {U"", U"c", U"d", U""}, {U"", U"", U"", U""}});
    Select(1, 1, 2, 2);
    ControlTap(vk::KeyC);
    hvn::String text;
    ASSERT_TRUE(hvn::Clipboard::GetText(text));
    // A comma follows every field, the last one too, and a newline ends every row.
    EXPECT_EQ(text, U"a,b,\nc,d,\n");
    if (hvn::test::OnX11()) {
        // Another program reads the same text; this thread answers its request meanwhile.
        EXPECT_EQ(hvn::test::RunCommandWhile("xclip -selection clipboard -o", [this] { pump(); }), "a,b,\nc,d,\n");
    }
    EXPECT_TRUE(recorder->log.empty()) << "copying fires nothing";

    // Into a one-cell selection: every line and field, as far as the grid reaches.
    Fill({{U"", U"", U"", U""}, {U"", U"", U"", U""}, {U"", U"", U"", U""}, {U"", U"", U"", U""}});
    Select(1, 1, 1, 1);
    ControlTap(vk::KeyV);
    // Only column 3 is left here, so of the two copied rows just the first fields land: "a" in row
    // 2 and "c" in row 3. "b" and "d" fall outside the grid.
    Select(3, 2, 1, 1);
    ControlTap(vk::KeyV);
    EXPECT_EQ(Cells(), (std::vector<std::vector<hvn::String>>{
                           {U"", U"", U"", U""}, {U"", U"a", U"b", U""}, {U"", U"c", U"d", U"a"}, {U"", U"", U"", U"c"}}));
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"Paste", "Paste"}));
}

TEST_F(GridClipboard, AWiderSelectionTakesOnlyWhatFitsAndEmptyFieldsKeepTheirCells) {
    Fill({{U"", U"", U"", U""}, {U"", U"p", U"q", U"r"}, {U"", U"s", U"t", U"u"}, {U"", U"v", U"w", U"x"}});
    // The first line has an empty middle field, the second line is empty, and the third has one
    // field more than the selection is wide.
    const hvn::String expected = U"1,,3\n\n7,8,9\n";
    // Another program's text, with its carriage returns.
    if (hvn::test::OnX11()) WriteWithXclip("1,,3\\r\\n\\r\\n7,8,9\\r\\n", expected);
    else hvn::Clipboard::SetText(expected);
    // Two columns by three rows. "1" replaces "p", the empty field leaves "q", and "3" is dropped
    // although the grid has a column for it. The empty line leaves "s" and "t", then "7" and "8"
    // replace "v" and "w".
    Select(1, 1, 2, 3);
    ControlTap(vk::KeyV);
    EXPECT_EQ(Cells(), (std::vector<std::vector<hvn::String>>{
                           {U"", U"", U"", U""}, {U"", U"1", U"q", U"r"}, {U"", U"s", U"t", U"u"}, {U"", U"7", U"8", U"x"}}));
}

} // namespace grid_clipboard_test
