// The text-editing core driven frame by frame with scripted keys, mouse and IME on a hand-driven
// clock, with a real font.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "framework/font/font.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "ruk/texteditor.hpp"
#include "ruk/virtual_keys.hpp"
#include "tests/framework/font/scripted_text_input.hpp"
#include "tests/ruk/draw_records.hpp"
#include "tests/ruk/edit_fixture.hpp"

namespace texteditor_test {

using namespace ruk;

class TextEditorTest : public test::EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        if (HasFatalFailure()) return;
        font = std::make_unique<hvn::Font>(11, hvn::Typeface::Medium);
        editor = std::make_unique<TEXTEDITOR>(font.get());
        editor->ViewRect = view;
        // Past the double-click window that starts with the editor.
        AdvanceMs(1000);
    }
    void TearDown() override {
        editor.reset();
        font.reset();
        EditFixture::TearDown();
    }
    // One frame of the focused editor: the desktop gathers the input, then the core reads it.
    bool Step() {
        desktop->Update();
        const bool changed = editor->Update(true, false);
        input.down.clear();
        input.up.clear();
        input.keysDown.clear();
        input.keysUp.clear();
        input.typed.clear();
        input.wheel = input.wheelH = 0;
        return changed;
    }
    void StepKey(hvn::uint8 code) {
        KeyPress(code);
        Step();
        KeyRelease(code);
    }
    void StepControl(hvn::uint8 code) {
        input.keysHeld.insert(vk::Control);
        StepKey(code);
        input.keysHeld.erase(vk::Control);
    }
    bool StepType(const hvn::String& text) {
        input.typed = text;
        return Step();
    }
    void Place(const hvn::String& text, hvn::int32 caret) {
        editor->SetText(text);
        editor->Caret = caret;
        Step();
    }
    hvn::Point ScreenOf(hvn::int32 index, hvn::int32 line = 0) {
        hvn::int32 x = 0;
        const hvn::DrawableText t = (*font)(editor->Text);
        const auto advances = t.getXAdvances();
        for (hvn::int32 i = 0; i < index; ++i) x += advances[static_cast<size_t>(i)];
        return {view.x + x + 1, view.y + line * editor->FontHeight() + 2};
    }

    const hvn::Rect view{100, 100, 300, 120};
    std::unique_ptr<hvn::Font> font;
    std::unique_ptr<TEXTEDITOR> editor;
};

TEST_F(TextEditorTest, HeldArrowMovesAtOnceThenEvery40MsAfterTheDelay) {
    Place(U"abcdefghijklmnopqrstuvwxyz", 0);
    KeyPress(vk::Right);
    std::vector<hvn::int64> movedAt;
    hvn::int32 last = editor->Caret;
    for (hvn::int64 t = 0; t <= 320; t += 10) {
        Step();
        if (editor->Caret != last) movedAt.push_back(t);
        last = editor->Caret;
        AdvanceMs(10);
    }
    // At once; then the first frame past 0.15 s; then each frame more than 40 ms after a move.
    EXPECT_EQ(movedAt, (std::vector<hvn::int64>{0, 160, 210, 260, 310}));

    KeyRelease(vk::Right);
    Step();
    AdvanceMs(100);
    const hvn::int32 released = editor->Caret;
    Step();
    EXPECT_EQ(editor->Caret, released);
}

TEST_F(TextEditorTest, DoubleClickSelectsAllAndIgnoresDragsFor200Ms) {
    Place(U"hello world", 0);
    MoveTo(ScreenOf(2));
    Press();
    Step();
    EXPECT_EQ(editor->Caret, 2);
    Release();
    Step();
    AdvanceMs(100);
    Press();
    Step();
    EXPECT_EQ(editor->SelStart, 0);
    EXPECT_EQ(editor->SelLength, 11);
    EXPECT_EQ(editor->Caret, 11);

    // Still held and moved: within 200 ms the drag is ignored.
    AdvanceMs(150);
    MoveTo(ScreenOf(5));
    Step();
    EXPECT_EQ(editor->SelLength, 11);
    // Afterwards the held button starts a new drag where the cursor is.
    AdvanceMs(100);
    Step();
    EXPECT_EQ(editor->Caret, 5);
    EXPECT_EQ(editor->SelLength, 0);
    MoveTo(ScreenOf(8));
    Step();
    EXPECT_EQ(editor->SelStart, 5);
    EXPECT_EQ(editor->SelLength, 3);
}

TEST_F(TextEditorTest, ShiftArrowsGrowAndShrinkTheSelection) {
    Place(U"abcdefgh", 3);
    input.keysHeld.insert(vk::Shift);
    struct Move {
        hvn::uint8 key;
        hvn::int32 start, length, caret;
    };
    const Move moves[] = {
        {vk::Right, 3, 1, 4}, {vk::Right, 3, 2, 5}, {vk::Left, 3, 1, 4}, {vk::Left, 3, 0, 3},
        {vk::Left, 2, 1, 2},  {vk::Home, 0, 3, 0},  {vk::End, 0, 8, 8},
    };
    for (const Move& m : moves) {
        StepKey(m.key);
        AdvanceMs(200);
        EXPECT_EQ(editor->SelStart, m.start) << "key " << int(m.key) << " to caret " << m.caret;
        EXPECT_EQ(editor->SelLength, m.length) << "key " << int(m.key) << " to caret " << m.caret;
        EXPECT_EQ(editor->Caret, m.caret);
    }
    // Without Shift an arrow drops the selection.
    input.keysHeld.erase(vk::Shift);
    StepKey(vk::Left);
    EXPECT_EQ(editor->SelLength, 0);
    EXPECT_EQ(editor->Caret, 7);
}

TEST_F(TextEditorTest, TypingReplacesTheSelection) {
    const struct {
        hvn::int32 caret;  // where the caret stands at the selection's end or start
    } cases[] = {{4}, {2}};
    for (const auto& c : cases) {
        Place(U"abcdef", c.caret);
        editor->SelStart = 2;
        editor->SelLength = 2;
        EXPECT_TRUE(StepType(U"X"));
        EXPECT_EQ(editor->Text, U"abXef") << "caret " << c.caret;
        EXPECT_EQ(editor->Caret, 3) << "caret " << c.caret;
        EXPECT_EQ(editor->SelLength, 0);
    }
}

TEST_F(TextEditorTest, DeleteAndBackspace) {
    Place(U"abcdef", 2);
    StepKey(vk::Delete);
    EXPECT_EQ(editor->Text, U"abdef");
    StepKey(vk::Backspace);
    EXPECT_EQ(editor->Text, U"adef");
    EXPECT_EQ(editor->Caret, 1);
    editor->SelStart = 1;
    editor->SelLength = 2;
    StepKey(vk::Backspace);
    EXPECT_EQ(editor->Text, U"af");
    EXPECT_EQ(editor->Caret, 1);
    // Read-only: nothing is removed or typed.
    editor->Editable = false;
    StepKey(vk::Delete);
    StepType(U"zz");
    EXPECT_EQ(editor->Text, U"af");
}

TEST_F(TextEditorTest, UndoSwapsWithTheTextBeforeTheLastSetCutOrPaste) {
    Place(U"hello", 5);
    StepType(U" world");
    StepType(U"!");
    EXPECT_EQ(editor->Text, U"hello world!");
    StepControl(vk::KeyZ);
    EXPECT_EQ(editor->Text, U"hello");
    StepControl(vk::KeyZ);
    EXPECT_EQ(editor->Text, U"hello world!");

    // Cut puts the selection on the clipboard; paste inserts it at the caret, line feeds and all.
    editor->SelStart = 5;
    editor->SelLength = 6;
    StepControl(vk::KeyX);
    EXPECT_EQ(input.clipboard, U" world");
    EXPECT_EQ(editor->Text, U"hello!");
    StepControl(vk::KeyZ);
    EXPECT_EQ(editor->Text, U"hello world!");
    StepControl(vk::KeyZ);
    EXPECT_EQ(editor->Text, U"hello!");

    input.clipboard = U"a\nb";
    editor->MultiLine = false;
    editor->Caret = 0;
    StepControl(vk::KeyV);
    EXPECT_EQ(editor->Text, U"a\nbhello!");
    EXPECT_EQ(editor->Caret, 3);
    StepControl(vk::KeyA);
    StepControl(vk::KeyC);
    EXPECT_EQ(input.clipboard, U"a\nbhello!");
}

TEST_F(TextEditorTest, CompositionBlocksArrowsDeleteAndShortcuts) {
    Place(U"abcdef", 3);
    input.composition = U"\u304B\n";
    Step();
    EXPECT_TRUE(editor->Composing);
    EXPECT_EQ(editor->EditingText, U"\u304B");
    // The text input's candidate window (and the input method's own windows) go below the
    // composition, which starts at the caret, with the editor's font and colours.
    editor->Draw();
    ASSERT_EQ(input.candidateWindows.size(), 1u);
    const auto& window = input.candidateWindows.back();
    EXPECT_EQ(window.font, editor->Font);
    EXPECT_GT(window.basePos.x, editor->ViewRect.x);
    EXPECT_EQ(window.basePos.y, editor->ViewRect.y - editor->Scroll.y + editor->FontHeight() + 1);
    EXPECT_EQ(window.box, hvn::ColorF(220 / 255.0, 220 / 255.0, 220 / 255.0, 1.0));
    EXPECT_EQ(window.selected, hvn::ColorF(1.0, 1.0, 0.0, 1.0));
    EXPECT_EQ(window.frame, hvn::ColorF(105 / 255.0, 105 / 255.0, 105 / 255.0, 1.0));
    EXPECT_EQ(window.text, hvn::ColorF(5 / 255.0, 5 / 255.0, 5 / 255.0, 1.0));
    for (const hvn::uint8 key : {vk::Left, vk::Right, vk::Delete, vk::Backspace, vk::Home}) {
        StepKey(key);
        AdvanceMs(200);
    }
    input.clipboard = U"zz";
    StepControl(vk::KeyV);
    EXPECT_EQ(editor->Text, U"abcdef");
    EXPECT_EQ(editor->Caret, 3);

    // The composition committed: the characters arrive as typed text and the keys act again.
    input.composition.clear();
    StepType(U"\u304B");
    EXPECT_EQ(editor->Text, U"abc\u304Bdef");
    StepKey(vk::Left);
    EXPECT_EQ(editor->Caret, 3);
}

TEST_F(TextEditorTest, VerticalMovesKeepTheColumn) {
    const hvn::String text = U"abcdefg\nab\nxyzuvw";
    const struct {
        hvn::int32 from;
        hvn::uint8 key;
        hvn::int32 to;
    } cases[] = {
        {5, vk::Down, 10},   // column 5 into a 2-character line: its end
        {9, vk::Down, 12},   // column 1 below
        {13, vk::Up, 10},    // column 2 above: the line's end
        {3, vk::Up, 3},      // no line above
        {14, vk::Down, 14},  // no line below
        {12, vk::Up, 9},
    };
    for (const auto& c : cases) {
        Place(text, c.from);
        AdvanceMs(200);
        StepKey(c.key);
        EXPECT_EQ(editor->Caret, c.to) << "from " << c.from;
    }
}

TEST_F(TextEditorTest, HomeAndEndStayOnTheCaretsLine) {
    const hvn::String text = U"abc\ndefg\nhi";
    const struct {
        hvn::int32 from;
        hvn::uint8 key;
        bool control;
        hvn::int32 to;
    } cases[] = {
        {6, vk::Home, false, 4},  // inside line 2: its start, not line 1's end
        {4, vk::Home, false, 4},  // already there
        {8, vk::Home, false, 4},  // from line 2's end
        {5, vk::End, false, 8},   // line 2's end, before its line feed
        {4, vk::End, false, 8},   // from line 2's start
        {9, vk::End, false, 11},  // the last line's end is the text's end
        {10, vk::Home, false, 9}, // the last line's start
        {1, vk::End, false, 3},
        {6, vk::Home, true, 0},   // Control: the whole text
        {6, vk::End, true, 11},
    };
    for (const auto& c : cases) {
        Place(text, c.from);
        AdvanceMs(200);
        if (c.control) StepControl(c.key);
        else StepKey(c.key);
        EXPECT_EQ(editor->Caret, c.to) << "key " << int(c.key) << " from " << c.from << (c.control ? " with Control" : "");
    }
}

TEST_F(TextEditorTest, ClicksPastALineEndOrBelowTheText) {
    Place(U"abc\nde", 0);
    const hvn::int32 h = editor->FontHeight();
    ASSERT_GT(h, 0);
    const struct {
        hvn::Point at;
        hvn::int32 caret;
    } cases[] = {
        {{view.x + 250, view.y + 2}, 3},          // right of the first line: before its line feed
        {{view.x + 250, view.y + h + 2}, 6},      // right of the last line: the end
        {{view.x + 5, view.y + 3 * h + 2}, 6},    // below the text: the end
    };
    for (const auto& c : cases) {
        AdvanceMs(1000);
        MoveTo(c.at);
        Press();
        Step();
        Release();
        Step();
        EXPECT_EQ(editor->Caret, c.caret) << c.at.x << "," << c.at.y;
    }
}

TEST_F(TextEditorTest, TheViewFollowsTheCaret) {
    hvn::String lines;
    for (int i = 0; i < 20; ++i) lines += U"line\n";
    Place(lines, 0);
    editor->Caret = editor->Length();
    Step();
    const hvn::int32 h = editor->FontHeight();
    // The caret's line just fits at the bottom, one pixel from the edge.
    EXPECT_EQ(editor->Scroll.y, 20 * h + h + 1 - view.h);
    editor->Caret = 0;
    Step();
    EXPECT_EQ(editor->Scroll.y, -1);

    // A view lower than a line plus two pixels never scrolls vertically.
    editor->ViewRect.h = h + 1;
    editor->Caret = editor->Length();
    Step();
    EXPECT_EQ(editor->Scroll.y, 0);
}

TEST_F(TextEditorTest, DrawsSelectionTextAndCaretInsideTheView) {
    Place(U"ab\ncd", 1);
    editor->Focused = true;
    editor->SelStart = 1;
    editor->SelLength = 3;
    Step();
    renderer().clearRecords();
    const hvn::Rect scissor{50, 60, 700, 500};
    hvn::Graphics2D::SetScissorRect(scissor);
    editor->Draw();
    // Two selection lines and the caret; the scissor is restored afterwards.
    EXPECT_EQ(test::CountKind(renderer().pending(), hvn::DrawKind::Rect), 3u);
    EXPECT_EQ(hvn::Graphics2D::GetScissorRect(), scissor);
}

} // namespace texteditor_test

namespace texteditor_test {

using namespace ruk;

class TextEditorDrawTest : public TextEditorTest {};

TEST_F(TextEditorDrawTest, TextSitsInTheViewAndOnlyVisibleLinesAreDrawn) {
    Place(U"Hello", 0);
    renderer().clearRecords();
    editor->Draw();
    const test::InkBox ink = test::TextInk(renderer().pending());
    ASSERT_TRUE(ink.any);
    EXPECT_GE(ink.left, view.x);
    EXPECT_LE(ink.left, view.x + 4);
    EXPECT_GE(ink.top, view.y);
    EXPECT_LE(ink.bottom, view.y + editor->FontHeight() + 1);

    // Scrolled to the last of 40 lines: nothing far above or below the view is drawn.
    hvn::String lines;
    for (int i = 0; i < 40; ++i) lines += U"Wide line\n";
    Place(lines, 0);
    editor->Caret = editor->Length();
    Step();
    ASSERT_GT(editor->Scroll.y, 0);
    renderer().clearRecords();
    editor->Draw();
    const test::InkBox scrolled = test::TextInk(renderer().pending());
    ASSERT_TRUE(scrolled.any);
    EXPECT_GE(scrolled.top, view.y - 8 - editor->FontHeight());
    EXPECT_LE(scrolled.bottom, view.y + view.h + editor->FontHeight());
}

// The editor's composition, with an input method that offers candidates: the text input draws
// them in a box just below the composed line, the target clause's row highlighted.
class TextEditorCandidates : public TextEditorTest {
protected:
    void addFactories(hvn::HalvernEngine::Factories& factories) override {
        factories.createTextInput = []() -> hvn::IHalvernTextInput* { return new hvn::test::ScriptedTextInput; };
    }
    hvn::test::ScriptedTextInput& method() { return static_cast<hvn::test::ScriptedTextInput&>(*m_engine->getTextInput()); }
};

TEST_F(TextEditorCandidates, TheOfferedCandidatesAreListedBelowTheComposition) {
    input.realCandidateWindow = true;
    method().m_editing = input.composition = U"kana";
    method().m_target = input.target = {0, 4};
    method().m_candidates = {U"KANA", U"kana", U"Kana"};
    Place(U"abc", 3);
    Step();
    ASSERT_TRUE(editor->Composing);
    renderer().clearRecords();
    editor->Draw();

    const double top = view.y - editor->Scroll.y + editor->FontHeight() + 1;
    const double line = font->height() + 4;
    const hvn::ColorF box(220 / 255.0, 220 / 255.0, 220 / 255.0, 1.0), highlight(1.0, 1.0, 0.0, 1.0);
    std::vector<std::pair<double, double>> boxes, highlights;  // top and height of each fill
    for (const hvn::DrawCall& call : renderer().pending()) {
        if (call.kind != hvn::DrawKind::Rect) continue;
        const auto& a = call.args;
        const auto is = [&](const hvn::ColorF& c) {
            return std::abs(a[4] - c.r) < 1e-6 && std::abs(a[5] - c.g) < 1e-6 && std::abs(a[6] - c.b) < 1e-6;
        };
        if (is(box)) boxes.emplace_back(a[1], a[3] - a[1]);
        if (is(highlight) && a[1] >= top) highlights.emplace_back(a[1], a[3] - a[1]);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].first, top, 1e-3);
    EXPECT_NEAR(boxes[0].second, 3 * line, 1e-3);
    // The second candidate is the target clause.
    ASSERT_EQ(highlights.size(), 1u);
    EXPECT_NEAR(highlights[0].first, top + line, 1e-3);
    EXPECT_NEAR(highlights[0].second, line, 1e-3);
}

} // namespace texteditor_test
