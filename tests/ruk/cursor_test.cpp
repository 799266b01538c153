/*
 * Draws the toolkit's mouse cursor through the recording renderer and checks the calls it leaves:
 * their kinds, colours, outline thickness and transform. The tests share the one object that
 * CURSOR::Instance returns and read the calls back from renderer().pending(). Draws made in a row
 * pile up in that list, so clearRecords comes between those that are checked on their own.
 */
#include "ruk/cursor.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/graphics2d.hpp"

#include "tests/ruk/toolkit_fixture.hpp"

namespace cursor_test {

using namespace ruk;
using hvn::DrawKind;

class Cursor : public ruk::test::ToolkitTest {
protected:
    std::vector<DrawKind> Kinds() const {
        std::vector<DrawKind> kinds;
        for (const hvn::DrawCall& call : renderer().pending()) kinds.push_back(call.kind);
        return kinds;
    }
    // The colour a filled polygon was drawn with (its last four arguments).
    static hvn::ColorF ColorOf(const hvn::DrawCall& call) {
        const auto& a = call.args;
        return hvn::ColorF(a[a.size() - 4], a[a.size() - 3], a[a.size() - 2], a[a.size() - 1]);
    }
    // An outline's thickness: before the inner flag, the colour and the closed flag.
    static float ThicknessOf(const hvn::DrawCall& outline) { return outline.args[outline.args.size() - 7]; }
};

TEST_F(Cursor, ShapesTableHasNineteenPolygons) {
    const CURSOR& cursor = *CURSOR::Instance();
    // Twenty slots for nineteen polygons: shape numbers index the table directly, and slot 0 stays
    // null because shape 0 draws nothing.
    ASSERT_EQ(cursor.Shapes.size(), 20u);
    EXPECT_EQ(cursor.Shapes[0], nullptr);
    for (size_t i = 1; i < 20; ++i) EXPECT_NE(cursor.Shapes[i], nullptr) << i;
    // The vertical double arrow is the horizontal one turned a quarter.
    const hvn::Vec2 tip = cursor.Shapes[4]->outer()[3];
    EXPECT_NEAR(tip.x, 0.0, 1e-4);
    EXPECT_NEAR(tip.y, 10.0, 1e-4);
}

TEST_F(Cursor, GlyphDrawingRulesByShape) {
    using K = DrawKind;
    const struct {
        hvn::int32 shape;
        std::vector<DrawKind> kinds;
    } cases[] = {
        {0, {}},
        {1, {K::LineString, K::Polygon}},
        {2, {K::LineString, K::Polygon, K::LineString, K::Polygon}},
        {5, {K::LineString, K::Polygon}},
        {12, {K::Polygon}},
        {14, {K::LineString}},
        {17, {K::Polygon}},
        {40, {K::LineString, K::Polygon}},
    };
    // Shape 40 lies past the last slot, 19, and must still draw the outline and fill that shape 1
    // gives.
    for (const auto& c : cases) {
        renderer().clearRecords();
        CURSOR::Instance()->DrawGlyph({10, 10}, c.shape, true);
        EXPECT_EQ(Kinds(), c.kinds) << c.shape;
    }
}

TEST_F(Cursor, DisabledGlyphIsGrey) {
    CURSOR::Instance()->DrawGlyph({10, 10}, 12, false);
    ASSERT_EQ(renderer().pending().size(), 1u);
    // Shape 12 is a lone filled polygon, so the single recorded call carries the glyph's colour.
    const hvn::ColorF grey = ColorOf(renderer().pending()[0]);
    EXPECT_NEAR(grey.r, 128 / 255.0, 1e-5);
    EXPECT_NEAR(grey.g, 128 / 255.0, 1e-5);
    renderer().clearRecords();
    CURSOR::Instance()->DrawGlyph({10, 10}, 12, true);
    EXPECT_NEAR(ColorOf(renderer().pending()[0]).r, 5 / 255.0, 1e-5);
}

TEST_F(Cursor, LargerBaseSizeScalesTheShapeButNotTheOutline) {
    CURSOR& cursor = *CURSOR::Instance();
    input.pos = {30, 40};
    Frame();
    for (const hvn::int32 base : {32, 64}) {
        renderer().clearRecords();
        cursor.BaseSize = base;
        cursor.Draw();
        ASSERT_EQ(renderer().pending().size(), 2u);
        const hvn::DrawCall& frame = renderer().pending()[0];
        // At base 64 the scale is 2, so the outline has to be recorded 1 unit thick to cover 1 * 2
        // = 2 pixels; at base 32 it is 2 units at scale 1. The translation stays at the mouse
        // position for both.
        const float s = base / 32.0f;
        EXPECT_FLOAT_EQ(frame.state.localTransform._11, s);
        EXPECT_FLOAT_EQ(frame.state.localTransform._31, 30.0f);
        EXPECT_FLOAT_EQ(frame.state.localTransform._32, 40.0f);
        // Two screen pixels at any size.
        EXPECT_FLOAT_EQ(ThicknessOf(frame) * s, 2.0f);
    }
    EXPECT_EQ(hvn::Graphics2D::GetLocalTransform(), hvn::Mat3x2::Identity()) << "restored";
}

TEST_F(Cursor, HiddenOrEmptyShapeDrawsNothing) {
    CURSOR& cursor = *CURSOR::Instance();
    cursor.Shape = 0;
    cursor.Draw();
    cursor.Shape = 1;
    cursor.ShowCount = 0;
    cursor.Draw();
    // Neither draw cleared the records, so one check covers shape 0 and the zero show count
    // together.
    EXPECT_TRUE(renderer().pending().empty());
}

} // namespace cursor_test
