// Font handles and the placement members of DrawableText.
#include <gtest/gtest.h>

#include "framework/font/font.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"

namespace hvn {
namespace font_handle_test {

// Checks that copies of a font share one asset that lives until its last holder goes, and that
// each placement form of a text puts its top-left corner where the anchor says. The expected
// corners are worked out from the measured box and the ascent, so they hold whatever size the
// glyphs have.
class FontHandle : public test::FontEngine {};

TEST_F(FontHandle, CopiesShareOneIDAndReleaseLeavesTheOthers) {
    Font a(20);
    // Declared outside the block so that the asset can still be looked up by its ID after b is
    // destroyed.
    AssetID id = 0;
    {
        const Font b = a;
        id = b.id();
        EXPECT_EQ(a.id(), b.id());
        EXPECT_TRUE(a == b);
        a.release();
        EXPECT_TRUE(a.isEmpty());
        EXPECT_FALSE(b.isEmpty());
        EXPECT_GT(b.height(), 0);
        EXPECT_EQ(fonts().data(id).fontSize(), 20);
    }
    EXPECT_EQ(fonts().data(id).fontSize(), 0) << "released with the last holder";
}

TEST_F(FontHandle, PlacementFormsMoveTheLineTopLeft) {
    const Font font(20);
    const DrawableText text = font(U"Wq");
    const RectF box = text.region(Vec2(0, 0));
    // An odd size still gives a half pixel here: a box 35 wide centred on x 100 starts at 82.5.
    const int32 w = int32(box.w), h = int32(box.h);
    const Vec2 at(100, 50);
    struct Case {
        const char* name;
        RectF drawn;
        Vec2 expectedTopLeft;
    };
    const Case cases[] = {
        {"drawAt", text.drawAt(at), Vec2(100 - w * 0.5, 50 - h * 0.5)},
        {"drawBase", text.drawBase(at), Vec2(100, 50 - font.ascent())},
        {"drawBaseAt", text.drawBaseAt(at), Vec2(100 - w * 0.5, 50 - h * 0.5 - font.ascent())},
        {"drawTopRight", text.drawTopRight(at), Vec2(100 - w, 50)},
        {"drawBottomCenter", text.drawBottomCenter(at), Vec2(100 - w * 0.5, 50 - h)},
        {"drawRightCenter", text.drawRightCenter(at), Vec2(100 - w, 50 - h * 0.5)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.drawn.pos(), c.expectedTopLeft) << c.name;
    EXPECT_EQ(text.regionAt(at), RectF(100 - w * 0.5, 50 - h * 0.5, w, h));
    EXPECT_EQ(text.region(Point(3, 4)), Rect(3, 4, w, h));
    const RectF ink = text.boundingRect();
    EXPECT_EQ(text.boundingRectAt(at), RectF(100 - ink.w / 2, 50 - ink.h / 2, ink.w, ink.h));

    Image image(200, 100, Color(0, 0, 0, 0));
    const RectF painted = text.paintAt(image, Point(10, 10));
    // Painting into an image lands on whole pixels, and the cast cuts toward zero: a text 35 wide
    // centred on x 10 starts at -7, not -8.
    EXPECT_EQ(painted.pos(), Vec2(int32(10 - w * 0.5), int32(10 - h * 0.5)));
    EXPECT_EQ(text.overwriteAt(image, Point(60, 60)).pos(), Vec2(int32(60 - w * 0.5), int32(60 - h * 0.5)));
}

} // namespace font_handle_test
} // namespace hvn
