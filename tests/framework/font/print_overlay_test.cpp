// The print overlay's line store and drawing, and the GUI subsystem's font and colour wheel.
#include <gtest/gtest.h>

#include "framework/font/gui.hpp"
#include "framework/font/print.hpp"
#include "framework/math/hsv.hpp"
#include "framework/media/image.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"

namespace hvn {
namespace print_overlay_test {

// Drives the print overlay through its cycle: text written is wrapped to the scene's width, kept
// up to a line limit, and turned into draw calls, which the tests read back from the renderer's
// pending records instead of from pixels. The fixture gives each of its tests a fresh printer on a
// running engine. The limits and the colour wheel's image are computed without an engine, so their
// tests do not use the fixture.
class PrintOverlay : public test::FontEngine {
protected:
    void SetUp() override {
        FontEngine::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the printer would be made on an engine that failed to start.
        if (HasFatalFailure()) return;
        m_printer = std::make_unique<CPrint>();
        m_printer->init();
        // Drops whatever the set-up recorded, so that calls[0] in a test is the overlay's own
        // first draw.
        renderer().clearRecords();
    }
    void TearDown() override {
        m_printer.reset();  // its font goes while the engine runs
        FontEngine::TearDown();
    }
    std::unique_ptr<CPrint> m_printer;
};

TEST(PrintLimits, FollowTheSceneAndTheFontHeight) {
    struct Case {
        Point scene;
        int32 fontHeight;
        int32 maxWidth;
        size_t maxLines;
    };
    // The values fit a width of max(40, scene width - 20) and a line count of max(2, 1 + (scene
    // height - 20) / font height), with a font height of 0 taken as 1. For 640x480 and height 23
    // that is 620 and 1 + 460 / 23 = 21; for 50x30 both floors apply.
    const Case cases[] = {
        {{640, 480}, 23, 620, 21}, {{800, 600}, 23, 780, 26}, {{50, 30}, 23, 40, 2},
        {{640, 10}, 23, 620, 2},   {{640, 480}, 0, 620, 461},
    };
    for (const Case& c : cases) {
        const detail::PrintLimits limits = detail::ComputePrintLimits(c.scene, c.fontHeight);
        EXPECT_EQ(limits.maxWidth, c.maxWidth) << c.scene.x << "x" << c.scene.y;
        EXPECT_EQ(limits.maxLines, c.maxLines) << c.scene.x << "x" << c.scene.y;
    }
}

TEST_F(PrintOverlay, KeepsTheNewestLinesAndShiftsWhenFull) {
    m_printer->write(U"A");
    m_printer->write(U"B");
    EXPECT_EQ(m_printer->lineTexts(), (Array<String>{U"A", U"B"}));
    const size_t limit = m_printer->maxLines();
    EXPECT_EQ(m_printer->maxWidth(), 620);
    // Together with A and B this makes 42 lines, more than the limit, so the oldest are dropped.
    // The last has k = 39, and 39 % 26 = 13 gives 'n'.
    for (int32 k = 0; k < 40; ++k) m_printer->write(String(1, char32_t(U'a' + k % 26)));
    const Array<String> lines = m_printer->lineTexts();
    ASSERT_EQ(lines.size(), limit);
    EXPECT_EQ(lines.back(), String(1, char32_t(U'a' + 39 % 26)));

    m_printer->draw();
    // Two draws a line (shadow, then text); the first shadow at y 8.85 - 20 plus the offset.
    const auto& calls = renderer().pending();
    ASSERT_FALSE(calls.empty());
    const Font font(16, Typeface::Medium);
    FontData& data = fonts().data(font.id());
    // The glyph's offset is known only once it has been rendered, so this comes before findGlyph.
    data.renderGlyphs(lines.front());
    const GlyphInfo* first = data.findGlyph(lines.front()[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(calls[0].args[1], float(8.85 - 20 + first->offsetY));
    EXPECT_FLOAT_EQ(calls[0].args[8], 0.0f);  // black shadow
    EXPECT_FLOAT_EQ(calls[1].args[1], float(8 - 20 + first->offsetY));
    EXPECT_FLOAT_EQ(calls[1].args[8], 1.0f);  // white text
    EXPECT_EQ(calls[0].state.blend, BlendState(0));
    EXPECT_EQ(calls[0].state.rasterizer, RasterizerState(2));
    EXPECT_EQ(calls[0].state.sampler0, SamplerState(7));
    EXPECT_TRUE(calls[0].state.hasViewport);
    EXPECT_EQ(calls[0].state.viewport, Rect(0, 0, 640, 480));
}

TEST_F(PrintOverlay, WrapsBetweenCharacters) {
    graphics().setSceneSize(Point(60, 480));  // maxWidth 40
    const Font font(16, Typeface::Medium);
    const int32 w = fonts().data(font.id()).getXAdvances(U"W")[0];
    ASSERT_GT(w, 0);
    // As many W as fit in 40: with an advance of 15 that is two, and a third would reach 45. The
    // text has no spaces, so the break must fall between letters.
    const String row(size_t(40 / w), U'W');
    m_printer->write(row + U"WW");
    const Array<String> lines = m_printer->lineTexts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], row);
    EXPECT_EQ(lines[1], U"WW");

    m_printer->clear();
    graphics().setSceneSize(Point(20, 480));  // maxWidth 40 still: the floor
    // A newline at the end opens a new, empty line.
    m_printer->write(U"x\n");
    EXPECT_EQ(m_printer->lineTexts(), (Array<String>{U"x", U""}));
}

TEST_F(PrintOverlay, ClearLeavesOnlyTheEditingBox) {
    m_printer->write(U"hello");
    m_printer->clear();
    m_printer->draw();
    EXPECT_TRUE(renderer().pending().empty());
    m_printer->showUnhandledEditingText(U"かな");
    m_printer->draw();
    const auto& calls = renderer().pending();
    // One rectangle for the box, then the text's two characters; the box comes first so that the
    // text lies over it.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, DrawKind::Rect);
    EXPECT_FLOAT_EQ(calls[0].args[0], 1.0f);
    EXPECT_FLOAT_EQ(calls[0].args[1], 1.0f);
    EXPECT_EQ(calls[1].kind, DrawKind::TextureRegion);
}

TEST(ColorWheel, HueFromStraightUpAndSaturationFromTheCentre) {
    const Image wheel = detail::MakeColorWheelImage();
    ASSERT_EQ(wheel.size(), Point(49, 49));
    struct Case {
        Point pixel;
        double hue, saturation;
    };
    // The expected hues put the centre at (23.5, 23.5), between pixels. Pixel (24, 0) is 0.5 right
    // and 23.5 up, so its hue is atan(0.5 / 23.5), about 1.219 degrees; its neighbour on the left
    // mirrors that. Saturation is the distance over 24, capped at 1: (24, 24) gives 0.7071 / 24 =
    // 0.02946, and (48, 23), about 24.5 away, reaches the cap.
    const Case cases[] = {
        {{24, 0}, 1.2188752351312977, 0.97916},
        {{23, 0}, -1.2188752351312977, 0.97916},
        {{24, 24}, 135.0, 0.0294628},
        {{48, 23}, 88.8311, 1.0},
    };
    for (const Case& c : cases) {
        const Color want(HSV(c.hue, c.saturation, 1.0, 1.0));
        const Color got = wheel[c.pixel];
        // One step of tolerance a channel absorbs the rounding to 8 bits and the shortened
        // expected values.
        EXPECT_NEAR(got.r, want.r, 1) << c.pixel.x << "," << c.pixel.y;
        EXPECT_NEAR(got.g, want.g, 1) << c.pixel.x << "," << c.pixel.y;
        EXPECT_NEAR(got.b, want.b, 1) << c.pixel.x << "," << c.pixel.y;
        EXPECT_EQ(got.a, 255);
    }
}

TEST_F(PrintOverlay, GuiFontAndColourPicker) {
    // A local, so it is destroyed before TearDown stops the engine.
    CGUI gui;
    gui.init();
    EXPECT_EQ(gui.getFont().fontSize(), 20);
    const Texture wheel = gui.getColorPickerTexture();
    EXPECT_EQ(wheel.size(), Point(49, 49));
    EXPECT_TRUE(wheel.isMipped());
    // The same ID on a second call shows that the wheel's texture is kept, not made anew for each
    // caller.
    EXPECT_EQ(gui.getColorPickerTexture().id(), wheel.id());
}

} // namespace print_overlay_test
} // namespace hvn
