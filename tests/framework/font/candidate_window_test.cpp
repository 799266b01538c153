// TextInput::DrawCandidateWindow: the list's box, rows, numbers and placement, drawn through the
// recording renderer with a real font; and where it sends the input method's own list.
#include <gtest/gtest.h>

#include <optional>

#include "framework/core/api/text_input.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/font/font.hpp"
#include "sys/win/input_method.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"
#include "tests/framework/font/scripted_text_input.hpp"

namespace hvn {
namespace candidate_window_test {

using test::ScriptedTextInput;

// Each test scripts the text input's state, calls DrawCandidateWindow once per case, then reads
// the renderer's pending draw calls back as rectangle fills and counts by kind. Expected geometry
// comes from the same font's height and measured widths, so it holds no fixed glyph sizes. The
// four colours differ in red, green and blue, so a mix-up of box and selected row shows.
const ColorF Box(0.1, 0.2, 0.3, 1.0);
const ColorF Selected(0.4, 0.5, 0.6, 1.0);
const ColorF Frame(0.7, 0.8, 0.9, 1.0);
const ColorF Ink(1.0, 0.0, 0.5, 1.0);

class CandidateWindow : public test::FontEngine {
protected:
    void addFactories(HalvernEngine::Factories& factories) override {
        // This factory is what makes the unchecked cast in input() valid.
        factories.createTextInput = []() -> IHalvernTextInput* { return new ScriptedTextInput; };
    }
    void SetUp() override {
        FontEngine::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // font would be made on a half-built fixture.
        if (HasFatalFailure()) return;
        m_font.emplace(20);
        ASSERT_TRUE(*m_font);
        renderer().clearRecords();
    }
    void TearDown() override {
        m_font.reset(); // before the engine goes
        FontEngine::TearDown();
    }

    ScriptedTextInput& input() { return static_cast<ScriptedTextInput&>(*m_engine->getTextInput()); }
    double width(const String& text) const { return (*m_font)(text).region(Vec2(0, 0)).w; }

    // The rectangle fills drawn (left, top, right, bottom) with their colours.
    struct Fill {
        RectF rect;
        ColorF color;
    };
    std::vector<Fill> fills() {
        std::vector<Fill> out;
        for (const DrawCall& call : renderer().pending()) {
            if (call.kind != DrawKind::Rect) continue;
            const auto& a = call.args;
            // The call stores two corners while RectF takes a size: left 95 and right 160 give a
            // width of 65.
            out.push_back({RectF(a[0], a[1], a[2] - a[0], a[3] - a[1]), ColorF(a[4], a[5], a[6], a[7])});
        }
        return out;
    }
    size_t count(DrawKind kind) {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const DrawCall& call : renderer().pending()) n += call.kind == kind;
        return n;
    }

    // Made once the engine runs (a null font needs the engine too).
    std::optional<Font> m_font;
};

void ExpectRect(const RectF& got, const RectF& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.w, want.w, 1e-3) << what;
    EXPECT_NEAR(got.h, want.h, 1e-3) << what;
}

void ExpectColor(const ColorF& got, const ColorF& want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-6) << what;
    EXPECT_NEAR(got.g, want.g, 1e-6) << what;
    EXPECT_NEAR(got.b, want.b, 1e-6) << what;
}

TEST_F(CandidateWindow, NothingIsDrawnWithoutCandidatesButTheInputMethodIsPlaced) {
    input().m_editing = U"abc";
    input().m_target = {0, 3};
    TextInput::DrawCandidateWindow(*m_font, Vec2(100, 60), Box, Selected, Frame, Ink);
    EXPECT_TRUE(renderer().pending().empty());
    // The input method's own list opens below the line that ends at basePos.
    const sys::win::RECT area = sys::win::GetInputMethodArea();
    EXPECT_EQ(area.left, 100);
    EXPECT_EQ(area.bottom, 60);
    EXPECT_EQ(area.top, 60 - m_font->height());
}

TEST_F(CandidateWindow, NumberedRowsWithTheTargetHighlighted) {
    input().m_editing = U"abcd";
    // Start and length within the editing text.
    input().m_target = {1, 2}; // "bc"
    input().m_candidates = {U"ab", U"bc", U"", U"cdefg"};
    TextInput::DrawCandidateWindow(*m_font, Vec2(100, 60), Box, Selected, Frame, Ink);

    const double line = m_font->height() + 4;
    const double numbers = width(U"1  ");
    const double widest = width(U"cdefg");
    const double x = 100 - numbers;
    // The box starts 5 left of the numbers and ends 10 past the widest candidate. With numbers 30
    // wide and the widest candidate 50, x is 70, the box runs from 65 to 160, and the candidates'
    // text starts at 100, the base position.
    const double boxWidth = numbers + 5 + widest + 10;
    const std::vector<Fill> drawn = fills();
    ASSERT_EQ(drawn.size(), 2u);
    // Four rows high: the empty candidate still takes up its row.
    ExpectRect(drawn[0].rect, RectF(x - 5, 60, boxWidth, 4 * line), "box");
    ExpectColor(drawn[0].color, Box, "box");
    // "bc" equals the target and is the second candidate, hence one line down.
    ExpectRect(drawn[1].rect, RectF(x - 5, 60 + line, boxWidth, line), "selected row");
    ExpectColor(drawn[1].color, Selected, "selected row");
    EXPECT_EQ(count(DrawKind::RectFrame), 1u);
    // Three numbered candidates (the empty one draws nothing): numbers 1, 2 and 4 and 9 letters.
    EXPECT_EQ(count(DrawKind::TextureRegion), 3u + 9u);
}

TEST_F(CandidateWindow, UnnumberedWithoutATargetAndKeptInsideTheScene) {
    const struct {
        const char* what;
        double baseX;
        double expectedX; // of the candidates' text
    } cases[] = {
        {"left edge", 2, 7},
        {"inside", 100, 100},
        {"right edge", 630, 640 - 12 - 0}, // minus the widest candidate, below
    };
    input().m_editing = U"ab";
    input().m_target = {0, 0};
    input().m_candidates = {U"ab", U"xyz"};
    const double widest = width(U"xyz");
    for (const auto& c : cases) {
        // Pending calls add up, so without this the second case would find two boxes.
        renderer().clearRecords();
        TextInput::DrawCandidateWindow(*m_font, Vec2(c.baseX, 40), Box, Selected, Frame, Ink);
        // The table can't hold the widest candidate's width, which is measured at run time, so it
        // is taken off here.
        const double x = c.baseX == 630 ? c.expectedX - widest : c.expectedX;
        const std::vector<Fill> drawn = fills();
        ASSERT_EQ(drawn.size(), 1u) << c.what << ": no row equals the empty target";
        ExpectRect(drawn[0].rect, RectF(x - 5, 40, 5 + widest + 10, 2 * (m_font->height() + 4)), c.what);
        // Two letters and three, with no number glyphs added.
        EXPECT_EQ(count(DrawKind::TextureRegion), 5u) << c.what << ": letters only";
    }
}

} // namespace candidate_window_test
} // namespace hvn
