// The 2D renderer on a headless device: what the shape draws put into the scene, compared with
// pictures computed from the shapes' formulas (pixels near an edge are not compared), the
// letterboxed presentation, and the commands a frame records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "framework/core/api/scene.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "framework/graphics/scoped_viewport2d.hpp"
#include "framework/math/circle.hpp"
#include "framework/math/line.hpp"
#include "framework/math/triangle.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"
#include "tests/framework/graphics/renderer2d_engine.hpp"

namespace hvn {
namespace renderer2d_test {

using sys::d3d11::test::Near;
using test::Rgba;
using Type = Renderer2DCommandType;

// Also the row stride of every pixel index below: pixel (x, y) is at y * 64 + x.
constexpr Point kScene = test::Renderer2DEngine::kWindowSize;
constexpr Rgba kBlack{0, 0, 0, 255};

// The expected colour at a pixel centre; none where the pixel is too near an edge to say.
using Picture = std::function<std::optional<Rgba>(double x, double y)>;

// Inside colour where the signed distance (positive inside) exceeds one pixel, black below minus one.
Picture Shape(std::function<double(double, double)> signedDistance, Rgba inside) {
    // Captures by value, because the returned picture outlives the arguments. For a left side at x
    // = 10, the centres 9.5 and 10.5 lie half a pixel from it and are skipped, while 8.5 must be
    // black and 11.5 must have the inside colour.
    return [=](double x, double y) -> std::optional<Rgba> {
        const double d = signedDistance(x, y);
        if (d > 1.0) return inside;
        if (d < -1.0) return kBlack;
        return std::nullopt;
    };
}

// Distance to the nearest point of the segment a-b. Clamping t to 0..1 makes the ends count as
// points, which gives the half circles of a round cap. The ends must differ, or the division is by
// zero.
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Compares a whole 64 x 48 read-back with the picture. The ASSERT on the size leaves only this
// helper; the calling test goes on.
void ExpectPicture(const std::vector<Rgba>& pixels, const Picture& picture, int tolerance = 3) {
    ASSERT_EQ(pixels.size(), size_t(kScene.x) * kScene.y);
    int wrong = 0;
    int compared = 0;
    for (int y = 0; y < kScene.y; ++y) {
        for (int x = 0; x < kScene.x; ++x) {
            // Pictures are asked at pixel centres, hence the added halves.
            const std::optional<Rgba> expected = picture(x + 0.5, y + 0.5);
            if (!expected) continue;
            ++compared;
            const auto near = Near(pixels[size_t(y) * kScene.x + x], *expected, tolerance);
            // Every mismatch is counted, but only the first five are printed, so a wholly wrong
            // picture does not flood the log.
            if (!near && ++wrong <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << near.message();
        }
    }
    EXPECT_EQ(wrong, 0);
    // A picture that answers none almost everywhere would pass without comparing anything; more
    // than 1536 of the 3072 pixels must have been compared.
    EXPECT_GT(compared, kScene.x * kScene.y / 2);  // the edges are a small part of the picture
}

class Renderer2DTest : public test::Renderer2DEngine {
protected:
    // The commands recorded after the frame-start ones.
    std::vector<Renderer2DCommand> frameCommands() {
        // The result is a copy, so it stays usable while later calls record more. The tests take
        // it before they flush.
        const auto& list = renderer().commands().getList();
        return {list.begin() + Renderer2DCommands::FrameStartCommandCount, list.end()};
    }
};

TEST_F(Renderer2DTest, FilledRectAndCircle) {
    // Position and size, so the far sides are at 10 + 30 = 40 and 8 + 20 = 28. The formula takes
    // the smallest of the four side distances, which is negative as soon as the point is beyond
    // one side.
    Rect(10, 8, 30, 20).draw(ColorF(1, 0, 0));
    ExpectPicture(drawnScene(), Shape([](double x, double y) { return std::min({x - 10, 40 - x, y - 8, 28 - y}); }, {255, 0, 0, 255}));

    // The circle's picture expects black everywhere outside it, so the red rect has to go first.
    graphics().clear();
    Circle(32, 24, 14).draw(ColorF(0, 1, 0));
    ExpectPicture(drawnScene(), Shape([](double x, double y) { return 14 - std::hypot(x - 32, y - 24); }, {0, 255, 0, 255}));
}

TEST_F(Renderer2DTest, ScissorRectKeepsTheDrawingInsideIt) {
    Graphics2D::SetRasterizerState(RasterizerState(9)); // solid, no culling, scissor on
    // Away from the origin and smaller than its offset, so that a rectangle read as corners
    // rather than as position and size shows.
    Graphics2D::SetScissorRect(hvn::Rect(20, 12, 16, 10));
    // Fills the whole scene, so that only the scissor can bound the red area.
    hvn::Rect(0, 0, kScene.x, kScene.y).draw(ColorF(1, 0, 0));
    // The far sides are 20 + 16 = 36 and 12 + 10 = 22. Read as corners, (20, 12) to (16, 10) would
    // enclose nothing and no red would appear.
    const auto inside = [](double x, double y) { return std::min({x - 20, 36 - x, y - 12, 22 - y}); };
    ExpectPicture(drawnScene(), Shape(inside, {255, 0, 0, 255}));
}

TEST_F(Renderer2DTest, VertexColouredTriangleInterpolatesItsCorners) {
    const double px[3] = {8, 56, 32}, py[3] = {40, 40, 8};
    Triangle(px[0], py[0], px[1], py[1], px[2], py[2]).draw(ColorF(1, 0, 0), ColorF(0, 1, 0), ColorF(0, 0, 1));
    // Twice the signed area, here 48 * -32 = -1536. The sign depends on the order of the corners,
    // and dividing by it below makes the weights positive inside for either order.
    const double area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
    ExpectPicture(drawnScene(), [&](double x, double y) -> std::optional<Rgba> {
        double w[3];
        double edge = 1e9;
        for (int i = 0; i < 3; ++i) {
            const int a = (i + 1) % 3, b = (i + 2) % 3;
            // The weight of corner i is 1 at that corner and 0 on the edge a-b opposite it; the
            // three weights sum to 1.
            w[i] = ((px[b] - px[a]) * (y - py[a]) - (py[b] - py[a]) * (x - px[a])) / area;
            // Turns a weight into a distance in pixels from its edge. For corner 2 the opposite
            // edge is 48 long, so weight 1 gives 1536 / 48 = 32, the triangle's height.
            edge = std::min(edge, w[i] * std::abs(area) / std::hypot(px[b] - px[a], py[b] - py[a]));
        }
        // Has to come before the colour is built: outside the triangle a weight is negative, and
        // its product would not fit a uint8.
        if (edge < -1.0) return kBlack;
        if (edge < 1.0) return std::nullopt;
        return Rgba{uint8(w[0] * 255 + 0.5), uint8(w[1] * 255 + 0.5), uint8(w[2] * 255 + 0.5), 255};
    });
}

TEST_F(Renderer2DTest, TexturedRectShowsTheTexelsOneToOne) {
    Image image(16, 16);
    // Index = row half * 2 + column half, so the order is top left, top right, bottom left, bottom
    // right. Four different colours make a flipped or transposed image visible.
    const Color quadrants[4] = {Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255), Color(255, 255, 255)};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image[y][x] = quadrants[(y / 8) * 2 + x / 8];
    const Texture texture(image);
    texture.draw(8, 8);
    ExpectPicture(drawnScene(), [&](double x, double y) -> std::optional<Rgba> {
        const double lx = x - 8, ly = y - 8;
        // The lines at 0 and 16 are the texture's outline, the one at 8 is the seam between
        // quadrants, where filtering could mix two colours.
        const auto nearLine = [](double v) { return std::abs(v) < 1.0 || std::abs(v - 8) < 1.0 || std::abs(v - 16) < 1.0; };
        if (nearLine(lx) || nearLine(ly)) return std::nullopt;
        if (lx < 0 || ly < 0 || lx > 16 || ly > 16) return kBlack;
        // For the pixel centre (19.5, 10.5), lx is 11.5 and ly is 2.5, which gives index 0 * 2 +
        // 1: green.
        const Color c = quadrants[(int(ly) / 8) * 2 + int(lx) / 8];
        return Rgba{c.r, c.g, c.b, 255};
    });
}

// Texels of alpha 0 are never drawn, whatever they hold in colour, under every blend preset and
// with an additive alpha too; the renderer may leave the discard out only where it changes nothing.
TEST_F(Renderer2DTest, TexelsOfAlphaZeroLeaveTheTargetUnderEveryBlendState) {
    // The left half has alpha 0 but a strong orange, so a preset that does not weight colour by
    // source alpha would show it if the texels were drawn.
    Image image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image[y][x] = x < 8 ? Color(255, 128, 0, 0) : Color(0, 0, 255, 255);
    const Texture texture(image);
    const Rgba background{128, 128, 128, 255};
    for (uint32 preset = 0; preset < BlendState::PresetCount; ++preset) {
        // With 0.25 added, the final alpha of a clear texel is no longer 0, so a discard decided
        // on the sum instead of on the texel would let it through.
        for (const float addAlpha : {0.0f, 0.25f}) {
            SCOPED_TRACE(testing::Message() << "blend preset " << preset << ", colour add alpha " << addAlpha);
            // A mid grey shows changes both ways, darker and brighter; on a black target, a draw
            // that darkens would go unnoticed.
            graphics().setBackgroundColor(ColorF(128 / 255.0, 128 / 255.0, 128 / 255.0, 1));
            graphics().clear();
            // Blend and add colour are both set anew in every round, so no round depends on what
            // the one before left behind.
            Graphics2D::SetBlendState(BlendState(preset));
            Graphics2D::SetColorAdd(ColorF(0.1, 0.1, 0.1, addAlpha));
            texture.draw(8, 8);
            const std::vector<Rgba> pixels = drawnScene();
            ExpectPicture(pixels, [&](double x, double y) -> std::optional<Rgba> {
                const double lx = x - 8, ly = y - 8;
                if (lx < 0 || ly < 0 || lx > 16 || ly > 16) return background;
                // The clear texels span lx 0 to 8. Stopping at 6 keeps clear of the seam, where
                // filtering may bring in the opaque blue.
                if (lx > 1 && lx < 6 && ly > 1 && ly < 15) return background;  // the alpha-0 half, off its edges
                return std::nullopt;
            });
            // The opaque half was drawn.
            EXPECT_FALSE(Near(pixels[size_t(16) * kScene.x + 20], background, 20));
        }
    }
}

TEST_F(Renderer2DTest, DistanceFieldTexturesCoverByTheirMedianDistance) {
    // A field of one distance everywhere: below the edge (0.5) nothing, at it half cover, above full.
    struct Case {
        uint8 distance;
        uint8 grey;
    };
    // 128 / 255 is about 0.502, just above the edge value, so the expected grey of 130 is slightly
    // above half as well.
    for (const Case c : {Case{0, 0}, Case{128, 130}, Case{255, 255}}) {
        SCOPED_TRACE(int(c.distance));
        graphics().clear();
        const Texture field(Image(16, 16, Color(c.distance, c.distance, c.distance, 255)), TextureDesc::SDF);
        ASSERT_TRUE(field.isSDF());
        renderer().setSDFParameters(Float4{4, 0, 0, 0});
        // Both rectangles are given as corners: the target covers 8 to 24 on each axis. Pixel (16,
        // 16) is therefore its middle, and (40, 40) lies well outside.
        renderer().addTextureRegion(field, FloatRect{8, 8, 24, 24}, FloatRect{0, 0, 1, 1}, Float4{1, 1, 1, 1});
        const auto pixels = drawnScene();
        EXPECT_TRUE(Near(pixels[size_t(16) * kScene.x + 16], {c.grey, c.grey, c.grey, 255}, 3));
        EXPECT_TRUE(Near(pixels[size_t(40) * kScene.x + 40], kBlack));
    }
}

TEST_F(Renderer2DTest, PlainAndDistanceFieldTexturesInOneFrameEachTakeTheirShader) {
    // Over white: a field of distance 0 covers nothing, the same black texels drawn plain cover all.
    const Texture field(Image(16, 16, Color(0, 0, 0, 255)), TextureDesc::SDF);
    const Texture plain(Image(16, 16, Color(0, 0, 0, 255)));
    const FloatRect uv{0, 0, 1, 1};
    const Float4 white{1, 1, 1, 1};
    graphics().clear();
    renderer().setSDFParameters(Float4{4, 0, 0, 0});
    renderer().addRect(FloatRect{0, 0, 96, 32}, white);
    renderer().addTextureRegion(plain, FloatRect{8, 8, 24, 24}, uv, white);
    renderer().addTextureRegion(field, FloatRect{40, 8, 56, 24}, uv, white);
    renderer().addTextureRegion(plain, FloatRect{72, 8, 88, 24}, uv, white);
    const auto pixels = drawnScene();
    const Rgba kWhite{255, 255, 255, 255};
    EXPECT_TRUE(Near(pixels[size_t(16) * kScene.x + 16], kBlack)) << "plain first";
    // The middle of the field's region, x 40 to 56. If the shader of the plain draw before it were
    // still in use, the field's black texels would show here instead of the white below.
    EXPECT_TRUE(Near(pixels[size_t(16) * kScene.x + 48], kWhite)) << "the field after a plain texture";
    EXPECT_TRUE(Near(pixels[size_t(16) * kScene.x + 80], kBlack)) << "plain after the field";
}

TEST_F(Renderer2DTest, ThickLinesWithEachCap) {
    struct Case {
        const char* name;
        LineStyle style;
        std::function<double(double, double)> signedDistance;
    };
    // Thickness 10 gives a half width of 5. Without a cap the line ends at x = 16 and 48; the
    // square cap adds the half width to each end, 11 and 53; the round cap is every point within 5
    // of the segment.
    const Case cases[] = {
        {"no cap", LineStyle::NoCap, [](double x, double y) { return std::min({5 - std::abs(y - 24), x - 16, 48 - x}); }},
        {"square cap", LineStyle::SquareCap, [](double x, double y) { return std::min({5 - std::abs(y - 24), x - 11, 53 - x}); }},
        {"round cap", LineStyle::RoundCap, [](double x, double y) { return 5 - SegmentDistance(x, y, 16, 24, 48, 24); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphics().clear();
        Line(16, 24, 48, 24).draw(c.style, 10, ColorF(1, 1, 1));
        ExpectPicture(drawnScene(), Shape(c.signedDistance, {255, 255, 255, 255}));
    }
}

TEST_F(Renderer2DTest, DottedLinesAlternateDotsAndGaps) {
    struct Case {
        const char* name;
        LineStyle style;
        double thickness;
        int dash;  // covered pixels per period along the middle
        int gap;
    };
    // Both styles repeat every 12 pixels here, 8 + 4 and 6 + 6, so the 56-pixel line holds more
    // than four periods.
    for (const Case& c : {Case{"square dots", LineStyle::SquareDot, 4, 8, 4}, Case{"round dots", LineStyle::RoundDot, 6, 6, 6}}) {
        SCOPED_TRACE(c.name);
        graphics().clear();
        Line(4, 24, 60, 24).draw(c.style, c.thickness, ColorF(1, 1, 1));
        const auto pixels = drawnScene();
        // Runs of covered and uncovered pixels along the middle row, inside the line's length.
        std::vector<std::pair<bool, int>> runs;
        for (int x = 4; x < 60; ++x) {
            const bool covered = pixels[size_t(24) * kScene.x + x][0] > 128;
            // Opens a new run when coverage changes; the empty test must come first, since back()
            // needs an element.
            if (runs.empty() || runs.back().first != covered) runs.push_back({covered, 0});
            ++runs.back().second;
        }
        // Guarantees at least three runs between the first and the last, so the loop below cannot
        // pass without checking something.
        ASSERT_GE(runs.size(), 5u);
        // Whole runs only: the first and the last may be cut by the line's ends.
        for (size_t i = 1; i + 1 < runs.size(); ++i) {
            // Dash and gap lengths are checked within 2 pixels, because soft dot edges can fall on
            // either side of the half-bright threshold.
            const int expected = runs[i].first ? c.dash : c.gap;
            EXPECT_NEAR(runs[i].second, expected, 2) << "run " << i << (runs[i].first ? " (dash)" : " (gap)");
        }
        // Nothing beside the line.
        EXPECT_TRUE(Near(pixels[size_t(10) * kScene.x + 30], kBlack));
    }
}

TEST_F(Renderer2DTest, BoxShadowTextureFallsOffFromItsCentre) {
    const Texture& shadow = renderer().getBoxShadowTexture();
    ASSERT_FALSE(shadow.isEmpty());
    EXPECT_EQ(shadow.size(), Point(256, 256));
    // Alpha every 1/16 of the radius outward from the centre.
    const int falloff[17] = {255, 228, 202, 176, 152, 129, 108, 89, 72, 56, 43, 32, 23, 15, 9, 4, 0};
    // Linear between the table's entries: t = 2.5 lies between 202 and 176 and gives 189. The
    // early return for 16 and above keeps i + 1 inside the 17 entries.
    const auto alpha = [&](double t) {
        if (t >= 16) return uint8(0);
        const int i = int(t);
        return uint8(falloff[i] + (falloff[i + 1] - falloff[i]) * (t - i) + 0.5);
    };
    // The middle 48 x 48 texels one to one: grey = the spot's alpha over black, texel (i, j) at
    // |(i, j) - (128, 128)| / 8 sixteenths of the radius.
    const float lo = 104.0f / 256, hi = 152.0f / 256;
    renderer().addTextureRegion(shadow, FloatRect{8, 0, 56, 48}, FloatRect{lo, lo, hi, hi}, Float4{1, 1, 1, 1});
    ExpectPicture(drawnScene(), [&](double x, double y) -> std::optional<Rgba> {
        if (x < 8 || x > 56) return kBlack;
        // Pixel column 8 shows texel 104, hence + 96; pixel row 0 shows texel 104, hence + 104.
        const uint8 v = alpha(std::hypot(std::floor(x) + 96 - 128, std::floor(y) + 104 - 128) / 8);
        return Rgba{v, v, v, 255};
    });

    // The whole spot scaled down to 48 x 48 (read from the smaller mip levels, a little softer).
    graphics().clear();
    renderer().addTextureRegion(shadow, FloatRect{8, 0, 56, 48}, FloatRect{0, 0, 1, 1}, Float4{1, 1, 1, 1});
    ExpectPicture(drawnScene(), [&](double x, double y) -> std::optional<Rgba> {
        if (x < 8 || x > 56) return kBlack;
        // The radius of 128 texels is now 24 pixels, so a pixel distance of 12 gives t = 8, alpha
        // 72.
        const uint8 v = alpha(std::hypot(x - 32, y - 24) / 24 * 16);
        return Rgba{v, v, v, 255};
    }, 16);

    graphics().clear();
    // The box spans 20 to 44 by 16 to 32, with its middle at (32, 24), where the cover is probed
    // first.
    RectF(20, 16, 24, 16).drawShadow({0, 0}, 8, 0, ColorF(1, 1, 1));
    const auto pixels = drawnScene();
    const auto grey = [&](int x, int y) { return int(pixels[size_t(y) * kScene.x + x][0]); };
    EXPECT_GT(grey(32, 24), 240);  // inside the box: full cover
    EXPECT_EQ(grey(2, 2), 0);      // far outside: nothing
    // Walks right from the middle along row 24; the + 1 leaves room for rounding between
    // neighbours.
    for (int x = 33; x < 60; ++x) EXPECT_LE(grey(x, 24), grey(x - 1, 24) + 1) << x;  // falls off outward
}

TEST_F(Renderer2DTest, AViewportMapsItsOwnSizeOntoItsRectangle) {
    {
        // The inner block ends the viewport's life before the read-back; the check after it
        // depends on the destructor having run.
        const ScopedViewport2D viewport(16, 8, 32, 16);
        ASSERT_TRUE(renderer().getViewport().has_value());
        EXPECT_EQ(*renderer().getViewport(), Rect(16, 8, 32, 16));
        // Coordinates are the viewport's own: (0, 0) lands at (16, 8), and the size 32 x 16 fills
        // the rectangle exactly, up to (48, 24).
        Rect(0, 0, 32, 16).draw(ColorF(1, 1, 1));
    }
    EXPECT_FALSE(renderer().getViewport().has_value());  // the scope put back the whole scene
    ExpectPicture(drawnScene(), Shape([](double x, double y) { return std::min({x - 16, 48 - x, y - 8, 24 - y}); }, {255, 255, 255, 255}));
}

TEST(LetterboxComposition, FitsTheSceneAtTheSmallerRatio) {
    struct Case {
        Point scene, backBuffer;
        LetterboxComposition expected;
    };
    // First row: the ratios are 1280 / 640 = 2 and 720 / 480 = 1.5. The smaller gives 960 x 720,
    // and half of the 320 left over puts x at 160. The third row is limited by width, so its bars
    // are above and below.
    const Case cases[] = {
        {{640, 480}, {1280, 720}, {1.5f, 160, 0, 960, 720}},
        {{640, 480}, {1280, 960}, {2.0f, 0, 0, 1280, 960}},
        {{100, 50}, {100, 100}, {1.0f, 0, 25, 100, 50}},
        {{32, 32}, {64, 48}, {1.5f, 8, 0, 48, 48}},
    };
    for (const Case& c : cases) {
        const LetterboxComposition lc = ComputeLetterboxComposition(c.scene, c.backBuffer);
        EXPECT_FLOAT_EQ(lc.scale, c.expected.scale);
        EXPECT_FLOAT_EQ(lc.x, c.expected.x);
        EXPECT_FLOAT_EQ(lc.y, c.expected.y);
        EXPECT_FLOAT_EQ(lc.width, c.expected.width);
        EXPECT_FLOAT_EQ(lc.height, c.expected.height);
    }
}

TEST_F(Renderer2DTest, ASmallerSceneIsPresentedCentredOverTheLetterbox) {
    Scene::Resize(32, 32);  // into 64 x 48: scale 1.5, 48 x 48 at x = 8
    Scene::SetBackground(ColorF(0, 0, 1));
    Scene::SetLetterbox(ColorF(0, 1, 0));
    const LetterboxComposition lc = renderer().getLetterboxComposition();
    EXPECT_FLOAT_EQ(lc.scale, 1.5f);
    EXPECT_FLOAT_EQ(lc.x, 8.0f);
    // The same picture is required with resolved drawing on and off.
    for (bool resolved : {true, false}) {
        SCOPED_TRACE(resolved);
        Scene::SetResolvedDrawing(resolved);
        graphics().clear();
        Rect(0, 0, 16, 32).draw(ColorF(1, 0, 0));  // the scene's left half
        // The letterbox is looked for in the back buffer, not in the scene. That buffer keeps the
        // window's 64 x 48, so kScene.x is still the right stride although the scene is now 32
        // wide.
        const auto px = presentedBackBuffer();
        const auto at = [&](int x, int y) { return px[size_t(y) * kScene.x + x]; };
        // From left to right: bar to x = 8, red half to 32, blue background to 56, bar to 64. The
        // fitted scene is as high as the window, so the top and bottom rows show the same four
        // colours.
        for (int y : {1, 24, 46}) {
            EXPECT_TRUE(Near(at(4, y), {0, 255, 0, 255}));
            EXPECT_TRUE(Near(at(20, y), {255, 0, 0, 255}));
            EXPECT_TRUE(Near(at(44, y), {0, 0, 255, 255}));
            EXPECT_TRUE(Near(at(60, y), {0, 255, 0, 255}));
        }
    }
}

TEST_F(Renderer2DTest, ClientPositionsMapIntoTheFittedScene) {
    Scene::Resize(32, 32);
    Scene::SetScaleMode(ScaleMode::AspectFit);
    // Undoes the fit: (32 - 8) / 1.5 = 16 and 12 / 1.5 = 8.
    EXPECT_EQ(Scene::ClientToScene({32, 12}), Vec2(16, 8));
    EXPECT_EQ(Scene::ClientToScene({8, 0}), Vec2(0, 0));
    Scene::SetScaleMode(ScaleMode::ResizeFill);
    // In this mode there is no bar or scale to undo, so the position comes back unchanged.
    EXPECT_EQ(Scene::ClientToScene({32, 12}), Vec2(32, 12));
}

// -- Commands ---------------------------------------------------------------------------------

TEST_F(Renderer2DTest, ACustomPixelShaderSuppressesTheEngineShadersUntilFlush) {
    const PixelShader custom(U"/engine/shader/copy.ps", {});
    ASSERT_FALSE(custom.isEmpty());
    // Rect and circle would each ask for an engine shader; while the custom one is set, neither
    // request may reach the command list.
    renderer().setCustomPixelShader(custom);
    Rect(0, 0, 4, 4).draw();
    Circle(8, 8, 2).draw();
    renderer().setCustomPixelShader(none);
    Rect(0, 0, 4, 4).draw();
    renderer().setCustomPixelShader(PixelShader());  // a null shader counts as none
    std::vector<uint32> shaders;
    for (const Renderer2DCommand& c : frameCommands())
        if (c.type == Type::SetPS) shaders.push_back(renderer().commands().getPS(c.index));
    // The custom id is there once although two draws used it, and the shape shader follows only
    // for the rect drawn after the custom one was taken away.
    EXPECT_EQ(shaders, (std::vector<uint32>{custom.id(), renderer().enginePSID(CRenderer2D_D3D11::PSShape)}));
    EXPECT_FALSE(renderer().getCustomPixelShader().has_value());

    // Set again without a draw, to show that flush() itself ends the custom shader.
    renderer().setCustomPixelShader(custom);
    EXPECT_TRUE(renderer().getCustomPixelShader().has_value());
    renderer().flush();
    EXPECT_FALSE(renderer().getCustomPixelShader().has_value());
}

TEST_F(Renderer2DTest, ANewTargetIsFirstUnboundFromEveryTextureSlot) {
    const RenderTexture target(Point(8, 8));
    // Puts the target into slot 0, and the next call into slot 3. Direct3D 11 does not allow a
    // texture to be shader input and render target at once, so both must be cleared before it is
    // bound for output.
    renderer().addTextureRegion(target, FloatRect{0, 0, 8, 8}, FloatRect{0, 0, 1, 1}, Float4{1, 1, 1, 1});
    renderer().setPSTexture(3, target);
    renderer().setRenderTarget(target);
    Rect(0, 0, 4, 4).draw();
    const std::vector<Renderer2DCommand> commands = frameCommands();
    // Gives commands.size() when nothing is found, so a missing unbind also fails the comparison
    // with rt.
    const auto find = [&](Type type, size_t from) {
        for (size_t i = from; i < commands.size(); ++i)
            if (commands[i].type == type) return i;
        return commands.size();
    };
    // The searches start at the first draw, because the commands that bound the target as a
    // texture come before it and have the same types.
    const size_t firstDraw = find(Type::Draw, 0);
    ASSERT_LT(firstDraw, commands.size());
    const size_t slot0 = find(Type::PSTexture0, firstDraw);
    const size_t slot3 = find(Type::PSTexture3, firstDraw);
    const size_t rt = find(Type::SetRT, firstDraw);
    ASSERT_LT(rt, commands.size());
    EXPECT_LT(slot0, rt);
    EXPECT_LT(slot3, rt);
    // Id 0 stands for an empty slot.
    EXPECT_EQ(renderer().commands().getPSTexture(0, commands[slot0].index), 0u);
    EXPECT_EQ(renderer().commands().getPSTexture(3, commands[slot3].index), 0u);
    EXPECT_EQ(renderer().commands().getRT(commands[rt].index)->id(), target.id());
    // The scene becomes the target again and the frame is run while target, a local, still exists.
    renderer().setRenderTarget(none);
    renderer().flush();
}

TEST_F(Renderer2DTest, DrawsUnderTheSameStatesMergeIntoOneDrawCall) {
    struct Case {
        const char* name;
        std::function<void(CRenderer2D_D3D11&)> draw;
        // Expected figures for one flush; 0 triangles means that the triangle count is not
        // compared.
        uint32 drawCalls;
        uint32 triangles;
    };
    const Case cases[] = {
        {"nothing", [](CRenderer2D_D3D11&) {}, 0, 0},
        {"a hundred rects", [](CRenderer2D_D3D11&) { for (int i = 0; i < 100; ++i) Rect(i % 60, 4, 2, 2).draw(); }, 1, 200},
        {"a round-capped line: body and two caps",
         [](CRenderer2D_D3D11&) { Line(10, 10, 40, 10).draw(LineStyle::RoundCap, 6); }, 1, 0},
        {"a blend change between two rects",
         [](CRenderer2D_D3D11& r) {
             Rect(0, 0, 4, 4).draw();
             r.setBlendState(BlendState(2));
             Rect(0, 0, 4, 4).draw();
             // All rows share one renderer, so the blend state goes back to the default for the
             // next one.
             r.setBlendState(BlendState(BlendState::Default));
         }, 2, 4},
        {"a state changed and changed back",
         [](CRenderer2D_D3D11& r) {
             Rect(0, 0, 4, 4).draw();
             // No draw falls between the two changes, so the second rect meets the same state as
             // the first and both fit one call: 2 * 2 = 4 triangles.
             r.setColorMul(Float4{1, 0, 0, 1});
             r.setColorMul(Float4{1, 1, 1, 1});
             Rect(0, 0, 4, 4).draw();
         }, 1, 4},
        {"a dotted line without cap", [](CRenderer2D_D3D11&) { Line(0, 0, 9, 9).draw(LineStyle{LineStyleParameters{0, false, false, true, false}}, 2); }, 0, 0},
        {"pixel constants for the vertex stage",
         [](CRenderer2D_D3D11& r) {
             Rect(0, 0, 4, 4).draw();
             r.setInternalPSConstants(ShaderStage::Vertex, Float4{1, 2, 3, 4});
             Rect(0, 0, 4, 4).draw();
         }, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw(renderer());
        renderer().flush();
        EXPECT_EQ(renderer().lastFlushStatistics().drawCalls, c.drawCalls);
        if (c.triangles) {
            EXPECT_EQ(renderer().lastFlushStatistics().triangles, c.triangles);
        }
    }
    // The vertex-stage call in the last row must have left the pixel-stage value at zero.
    EXPECT_EQ(renderer().commands().getCurrentInternalPSConstants(), Float4{});
}

TEST_F(Renderer2DTest, ConstantsNeverOverrunTheBuffer) {
    const detail::ConstantBufferBase small(16);
    const Float4 data[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    // Four vectors are 64 bytes against a buffer of 16, so only the first vector may be recorded.
    renderer().setConstants(ShaderStage::Pixel, 1, small, data, 4);
    renderer().setConstants(ShaderStage::Pixel, 2, small, nullptr, 4);  // no data: nothing
    Rect(0, 0, 4, 4).draw();
    std::vector<uint32> recorded;
    for (const Renderer2DCommand& c : frameCommands())
        if (c.type == Type::SetConstantBuffer) recorded.push_back(renderer().commands().getConstantBuffer(c.index).num_vectors);
    // One entry in all: the first call cut to one vector, and nothing from the call without data.
    EXPECT_EQ(recorded, std::vector<uint32>{1});
    renderer().flush();  // uploads 16 bytes into the 16-byte buffer
    EXPECT_TRUE(small.isCreated());
    EXPECT_FALSE(small.update(data, sizeof data));  // a larger write is cut to the buffer and reported
}

TEST_F(Renderer2DTest, StartUpMadeEveryEngineShader) {
    for (uint32 i = 0; i < CRenderer2D_D3D11::EnginePSCount; ++i) EXPECT_NE(renderer().enginePSID(CRenderer2D_D3D11::EnginePS(i)), 0u);
    bool initialized = false;
    // The message comes from the fixture's set-up, before this body runs. The log may hold others,
    // so one exact match of kind and text is enough.
    for (const auto& [kind, text] : logger().take()) initialized |= kind == LogKind::Info && text == U"ℹ️ CRenderer2D_D3D11 initialized";
    EXPECT_TRUE(initialized);
}

} // namespace renderer2d_test
} // namespace hvn
