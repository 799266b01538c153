/*
 * Checks an image class that keeps its pixels in one flat row-major array beside a width and a
 * height. Numbered() stores each pixel's array index in its red channel, so tests can tell where a
 * pixel ended up after copying, resizing, clipping or out-of-range access. The plain tests work in
 * memory. Those on the ImageFiles fixture save and load real files, for which an engine has to
 * exist, and the last test covers the same calls without one.
 */
#include "framework/media/image.hpp"

#include <gtest/gtest.h>

#include <cstddef>

#include "framework/media/image_format_bmp.hpp"
#include "framework/media/image_format_png.hpp"
#include "media_test_support.hpp"

namespace hvn {
namespace image_test {

// The value expected of pixels nobody has set, and of lookups and clips that find no source pixel.
constexpr Color Clear{0, 0, 0, 0};
constexpr Color Red{255, 0, 0, 255};

// Pixel (x, y) of a w x h image made by Numbered(): its own array index in r.
Image Numbered(std::size_t w, std::size_t h) {
    Image image(w, h);
    // The index is cut to 8 bits, so red identifies a pixel uniquely in images of up to 256
    // pixels.
    for (std::size_t i = 0; i < w * h; ++i) image.data()[i] = Color(static_cast<uint8>(i), 1, 2, 3);
    return image;
}

TEST(Image, SizedConstructors) {
    struct Case {
        const char* name;
        Image image;
        int32 width, height;
        bool empty;
    };
    // A side above 8192 or below zero resets both sides to 0, while a side of exactly 0 leaves the
    // other as given. An image can therefore be empty and still report a height of 5.
    const Case cases[] = {
        {"default", Image(), 0, 0, true},
        {"square", Image(std::size_t{3}), 3, 3, false},
        {"w x h", Image(4, 2), 4, 2, false},
        {"largest", Image(8192, 1), 8192, 1, false},
        {"too wide", Image(8193, 1), 0, 0, true},
        {"too tall", Image(1, 8193, Red), 0, 0, true},
        {"zero width keeps height", Image(0, 5), 0, 5, true},
        {"zero height keeps width", Image(5, 0), 5, 0, true},
        {"point", Image(Point(2, 3)), 2, 3, false},
        {"negative point", Image(Point(-1, 5)), 0, 0, true},
        {"negative point with colour", Image(Point(5, -1), Red), 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.image.width(), c.width);
        EXPECT_EQ(c.image.height(), c.height);
        EXPECT_EQ(c.image.isEmpty(), c.empty);
        EXPECT_EQ(static_cast<bool>(c.image), !c.empty);
        // The cast makes the product a size_t, matching the type of the array's size.
        EXPECT_EQ(c.image.asArray().size(), c.empty ? 0u : std::size_t(c.width) * c.height);
    }
    const Image filled(Point(3, 2), Red);
    EXPECT_EQ(filled.size(), Point(3, 2));
    EXPECT_EQ(filled.stride(), 12u);
    EXPECT_EQ(filled.num_pixels(), 6u);
    EXPECT_EQ(filled.size_bytes(), 24u);
    for (const Color& c : filled) EXPECT_EQ(c, Red);
    // Pixels made without a colour have to be zeroed, not left uninitialised.
    for (const Color& c : Image(2, 2)) EXPECT_EQ(c, Clear);
}

TEST(Image, LargestImageHoldsEveryPixel) {
    // The limit applies to each side and not to the area, so 8192 x 8192 is allowed. At 4 bytes a
    // pixel this test needs 256 MiB of memory.
    const Image image(8192, 8192);
    EXPECT_EQ(image.asArray().size(), 67'108'864u);
    EXPECT_EQ(image.size_bytes(), 268'435'456u);
}

TEST(Image, CopyAndMove) {
    Image a = Numbered(3, 2);
    Image copy = a;
    copy[Point(0, 0)] = Red;
    // Writing to the copy must not reach the original, whose first red value is still its index,
    // 0.
    EXPECT_EQ(a[Point(0, 0)].r, 0);
    EXPECT_EQ(a.cloned().asArray(), a.asArray());

    Image moved(std::move(a));
    EXPECT_EQ(moved.size(), Point(3, 2));
    EXPECT_TRUE(a.isEmpty()); // NOLINT(bugprone-use-after-move)
    // The size has to be reset together with the pixels; a moved-from image still claiming 3 x 2
    // would index into an empty array.
    EXPECT_EQ(a.size(), Point(0, 0));

    Image target(1, 1);
    target = std::move(moved);
    EXPECT_EQ(target.size(), Point(3, 2));
    EXPECT_EQ(moved.size(), Point(0, 0));
    EXPECT_TRUE(moved.isEmpty());
}

TEST(Image, PixelAccessIsRowMajor) {
    Image image = Numbered(3, 2);
    // Column 2 of row 1 in a 3-wide image is index 1 * 3 + 2 = 5. Point takes x first, the double
    // brackets take the row first.
    EXPECT_EQ(image[Point(2, 1)].r, 5);
    EXPECT_EQ(image[1][2].r, 5);
    image[1][0] = Red;
    EXPECT_EQ(image.data()[3], Red);
    int count = 0;
    image.forEachPixel([&](Color& c) { c.g = static_cast<uint8>(count++); });
    EXPECT_EQ(count, 6);
    // Visits follow array order, so (1, 1) is the fifth pixel and receives count 4.
    EXPECT_EQ(image[Point(1, 1)].g, 4);
    Image none(2, 2);
    // An empty std::function throws when called, and the exception has to reach the caller.
    EXPECT_THROW(none.forEachPixel(std::function<void(Color&)>()), std::bad_function_call);
}

TEST(Image, ClearReleaseAndShrink) {
    Image image(4, 4);
    const std::size_t capacity = image.asArray().capacity();
    image.clear();
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.size(), Point(0, 0));
    // clear() keeps the allocation for reuse, whereas release() below gives it back.
    EXPECT_EQ(image.asArray().capacity(), capacity);
    image.release();
    EXPECT_EQ(image.asArray().capacity(), 0u);

    Image big(4, 4);
    big.resize(2, 2);
    // Resizing from 16 pixels to 4 need not free memory; this call is what brings the capacity
    // down to 4.
    big.shrink_to_fit();
    EXPECT_EQ(big.asArray().capacity(), 4u);
}

TEST(Image, ResizeKeepsFlatOrder) {
    Image image = Numbered(2, 3);
    // Only the shape changes, so pixels move between rows: index 2 was (0, 1) at width 2 and is
    // (2, 0) at width 3.
    image.resize(3, 2);
    EXPECT_EQ(image.size(), Point(3, 2));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(image.data()[i].r, i);

    // Growing from 6 to 8 pixels appends at the end of the array, so the old six keep their
    // indices and the last two are clear.
    image.resize(4, 2);
    EXPECT_EQ(image.data()[5].r, 5);
    EXPECT_EQ(image.data()[7], Clear);

    // A size that is not allowed empties the image instead of leaving it as it was.
    image.resize(Point(-1, 2));
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.size(), Point(0, 0));
}

TEST(Image, ResizeWithColour) {
    Image same = Numbered(4, 4);
    same.resize(4, 4, Red);
    EXPECT_EQ(same.data()[5].r, 5); // same size changes nothing, not even the colours

    Image grown = Numbered(4, 4);
    // Unlike the resize without a colour, a real change of size repaints the whole image, old
    // pixels included.
    grown.resize(Point(4, 5), Red);
    ASSERT_EQ(grown.asArray().size(), 20u);
    for (const Color& c : grown) EXPECT_EQ(c, Red);

    grown.resize(8193, 1, Red);
    EXPECT_TRUE(grown.isEmpty());
    EXPECT_EQ(grown.size(), Point(0, 0));
}

TEST(Image, ResizeRows) {
    const Color blue(0, 0, 255, 255);
    Image cut = Numbered(3, 4);
    // Whole rows are dropped or added at the bottom. As the width stays the same, the remaining
    // pixels keep both index and position.
    cut.resizeRows(2, blue);
    EXPECT_EQ(cut.size(), Point(3, 2));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cut.data()[i].r, i);

    Image grown = Numbered(3, 4);
    grown.resizeRows(6, blue);
    EXPECT_EQ(grown.size(), Point(3, 6));
    // Index 11 is the last of the old 3 x 4 pixels; the new colour starts in row 4.
    EXPECT_EQ(grown[3][2].r, 11);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(grown[4][x], blue);
        EXPECT_EQ(grown[5][x], blue);
    }

    grown.resizeRows(8193, blue);
    EXPECT_TRUE(grown.isEmpty());
    EXPECT_EQ(grown.size(), Point(0, 0));
}

TEST(Image, CoordinateMappings) {
    const Image image = Numbered(3, 2); // r = y * 3 + x
    struct Case {
        int32 x, y;
        int repeat, clamp, mirror;
    };
    // The last three columns are the red value, and so the index, expected from repeat, clamp and
    // mirror. Mirroring repeats the edge pixel: for width 3, x = -1 gives 0, -2 gives 1, 3 gives 2
    // and 4 gives 1, with a period of 6. For (5, -3) repeat picks (2, 1), clamp (2, 0) and mirror
    // (0, 1), hence 5, 2 and 3. INT32_MIN is included because its negation does not fit in int32.
    const Case cases[] = {
        {0, 0, 0, 0, 0},     {2, 1, 5, 5, 5},     {-1, 0, 2, 0, 0},   {-2, 0, 1, 0, 1},
        {3, 0, 0, 2, 2},     {4, 0, 1, 2, 1},     {6, 0, 0, 2, 0},    {-7, 0, 2, 0, 0},
        {0, -1, 3, 0, 0},    {0, 2, 0, 3, 3},     {0, 3, 3, 3, 0},    {5, -3, 5, 2, 3},
        {INT32_MIN, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(image.getPixel_Repeat(c.x, c.y).r, c.repeat);
        EXPECT_EQ(image.getPixel_Clamp(Point(c.x, c.y)).r, c.clamp);
        EXPECT_EQ(image.getPixel_Mirror(c.x, c.y).r, c.mirror);
    }
    const Image empty;
    EXPECT_EQ(empty.getPixel_Repeat(3, 3), Clear);
    // With a width of 0 there is nothing to wrap around, so the mapping must not divide by it.
    EXPECT_EQ(Image(0, 5).getPixel_Mirror(0, 0), Clear);
}

TEST(Image, BilinearSampling) {
    // Pixel 0 is clear and pixel 1 white, so along x the sampled value equals the blend factor
    // between them.
    Image image(2, 1);
    image[0][1] = Color(255, 255, 255, 255);
    auto expectAll = [](const ColorF& c, double v) {
        EXPECT_DOUBLE_EQ(c.r, v);
        EXPECT_DOUBLE_EQ(c.g, v);
        EXPECT_DOUBLE_EQ(c.b, v);
        EXPECT_DOUBLE_EQ(c.a, v);
    };
    expectAll(image.sample_Clamp(0.5, 0), 0.5);
    // -0.5 truncates to pixel 0 with a fraction of -0.5, and 0 + (-0.5) * (1 - 0) is -0.5.
    expectAll(image.sample_Clamp(-0.5, 0), -0.5); // truncation toward zero extrapolates
    // The right-hand neighbour, pixel 2, clamps to pixel 1, so white blends with white.
    expectAll(image.sample_Clamp(Vec2(1.5, 0)), 1.0);
    expectAll(image.sample_Repeat(1.5, 0), 0.5);  // between pixel 1 and pixel 0 (wrapped)
    expectAll(image.sample_Mirror(1.5, 0), 1.0);  // pixel 2 mirrors to pixel 1
    expectAll(image.sample_Clamp(1e300, 0), 1.0); // far outside int32: still defined

    Image square(2, 2);
    square[0][0] = Color(0, 0, 0, 0);
    square[0][1] = Color(100, 0, 0, 0);
    square[1][0] = Color(0, 200, 0, 0);
    square[1][1] = Color(100, 200, 50, 0);
    // At the centre all four pixels weigh a quarter: red is (100 + 100) / 4 = 50, green (200 +
    // 200) / 4 = 100 and blue 50 / 4 = 12.5. The mean is not rounded before it is scaled by 255.
    const ColorF mid = square.sample_Clamp(0.5, 0.5);
    EXPECT_DOUBLE_EQ(mid.r, 50 / 255.0);
    EXPECT_DOUBLE_EQ(mid.g, 100 / 255.0);
    EXPECT_DOUBLE_EQ(mid.b, 12.5 / 255.0);
    expectAll(Image().sample_Mirror(0.5, 0.5), 0.0);
}

TEST(Image, Clipped) {
    const Image source = Numbered(2, 2);
    // The rectangle starts one pixel above and to the left of the source, so source (0, 0) lands
    // on (1, 1), and the first row and column have no source pixel.
    const Image out = source.clipped(Rect(-1, -1, 3, 3));
    ASSERT_EQ(out.size(), Point(3, 3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[0][i], Clear);
        EXPECT_EQ(out[i][0], Clear);
    }
    EXPECT_EQ(out[1][1], source[0][0]);
    EXPECT_EQ(out[1][2], source[0][1]);
    EXPECT_EQ(out[2][1], source[1][0]);
    EXPECT_EQ(out[2][2], source[1][1]);

    EXPECT_EQ(source.clipped(1, 0, 1, 2).asArray(), (Array<Color>{source[0][1], source[1][1]}));
    EXPECT_EQ(source.clipped(Point(1, 1), Point(1, 1))[0][0], source[1][1]);
    EXPECT_EQ(source.clipped(Point(5, 5), 2, 2).asArray(), Image(2, 2).asArray());
    // Position plus size would overflow int32 here. The result still has the requested size and is
    // clear throughout.
    EXPECT_EQ(source.clipped(INT32_MAX, INT32_MIN, Point(2, 1)).asArray(), Image(2, 1).asArray());

    // A forbidden size gives an empty 0 x 0 image, unlike a permitted rectangle that misses the
    // source, which gives clear pixels.
    const Image negative = source.clipped(Rect(0, 0, -1, 4));
    EXPECT_TRUE(negative.isEmpty());
    EXPECT_EQ(negative.size(), Point(0, 0));
    EXPECT_TRUE(source.clipped(0, 0, 8193, 1).isEmpty());
    EXPECT_EQ(Image(0, 5).clipped(0, 0, 2, 2).asArray(), Image(2, 2).asArray());
}

} // namespace image_test
} // namespace hvn

namespace hvn {
namespace image_test {

// The members that go through the engine's image-format registry.
class ImageFiles : public testing::Test {
protected:
    FilePath path(const std::string& name) const { return test::ToFilePath(m_dir / name); }

    // Google Test builds a new fixture for each test, so each gets its own engine and folder.
    // Members are destroyed in reverse order, the folder before the engine.
    test::TestEngine m_engine;
    test::ScratchSubfolder m_dir;
};

TEST_F(ImageFiles, SaveAndLoad) {
    const Image image = test::Pattern(6, 4);
    ASSERT_TRUE(image.save(path("a.png")));
    EXPECT_EQ(Image(path("a.png")).asArray(), image.asArray());
    ASSERT_TRUE(image.save(path("b.BMP")));
    // The upper-case extension has to be recognised, and the BMP comes back opaque because alpha
    // is not kept.
    EXPECT_EQ(Image(path("b.BMP")).asArray(), test::Opaque(image).asArray());
    // The named format wins over the extension when saving.
    ASSERT_TRUE(image.save(path("c.bmp"), ImageFormat::PNG));
    // Alpha survives, so the file holds PNG data despite its name, and loading went by content
    // rather than extension.
    EXPECT_EQ(Image(path("c.bmp")).asArray(), image.asArray());
    ASSERT_TRUE(image.savePNG(path("d.png"), PNGFilter::Up));
    EXPECT_EQ(Image(path("d.png")).asArray(), image.asArray());

    EXPECT_FALSE(image.save(path("e.tiff")));
    EXPECT_FALSE(image.save(path("noextension")));
    EXPECT_TRUE(Image(path("missing.png")).isEmpty());
}

TEST_F(ImageFiles, DecodeFromReader) {
    const Image image = test::Pattern(3, 3);
    EXPECT_EQ(Image(test::Reader(test::Encode(ImageFormat_PNG(), image))).asArray(), image.asArray());
    EXPECT_EQ(Image(test::Reader(test::Encode(ImageFormat_BMP(), image)), ImageFormat::BMP).size(), Point(3, 3));
    // A format named by the caller is binding: BMP data read as PNG fails, with no fallback to
    // detection.
    EXPECT_TRUE(Image(test::Reader(test::Encode(ImageFormat_BMP(), image)), ImageFormat::PNG).isEmpty());
}

TEST_F(ImageFiles, SavingAnEmptyImageFails) {
    // The lambdas capture nothing, so they convert to plain function pointers and one loop can
    // drive all three ways of saving.
    const struct {
        bool (*save)(const Image&, const FilePath&);
        const char32_t* message;
    } cases[] = {
        {[](const Image& i, const FilePath& p) { return i.save(p); }, U"Image::save(): Image is empty"},
        {[](const Image& i, const FilePath& p) { return i.savePNG(p, PNGFilter::All); },
         U"Image::savePNG(): Image is empty"},
        // Refused before any dialog is shown.
        {[](const Image& i, const FilePath&) { return i.saveWithDialog(); }, U"Image::saveWithDialog(): Image is empty"},
    };
    for (const auto& c : cases) {
        test::LogLines log;
        // A 0 x 5 image shows that emptiness is judged by the pixels, not by both sides being 0.
        EXPECT_FALSE(c.save(Image(0, 5), path("empty.png")));
        EXPECT_EQ(log.lines(), (Array<String>{c.message}));
        EXPECT_FALSE(std::filesystem::exists(m_dir / "empty.png"));
    }
}

TEST_F(ImageFiles, SavePNGReportsAFileThatCannotBeOpened) {
    std::filesystem::create_directory(m_dir / "folder.png");
    EXPECT_FALSE(test::Pattern(2, 2).savePNG(path("folder.png"), PNGFilter::All));
    // On Linux this device can be opened but fails writes as if the disk were full.
    EXPECT_FALSE(test::Pattern(2, 2).savePNG(U"/dev/full", PNGFilter::All));
}

TEST_F(ImageFiles, AlphaFromASecondFile) {
    Image rgb(4, 4, Color(10, 20, 30, 40));
    ASSERT_TRUE(rgb.save(path("rgb.png")));
    Image mask(2, 2);
    // The mask's red channel supplies the alpha. The other channels hold different values, so
    // reading the wrong one would show.
    mask[0][0] = Color(200, 1, 2, 3);
    mask[0][1] = Color(0, 1, 2, 3);
    mask[1][0] = Color(50, 0, 0, 0);
    mask[1][1] = Color(255, 255, 255, 255);
    ASSERT_TRUE(mask.save(path("mask.png")));

    const Image combined(path("rgb.png"), path("mask.png"));
    ASSERT_EQ(combined.size(), Point(4, 4));
    EXPECT_EQ(combined[0][0], Color(10, 20, 30, 200));
    EXPECT_EQ(combined[0][1], Color(10, 20, 30, 0));
    EXPECT_EQ(combined[1][0], Color(10, 20, 30, 50));
    EXPECT_EQ(combined[1][1], Color(10, 20, 30, 255));
    EXPECT_EQ(combined[0][2], Color(10, 20, 30, 40)); // outside the mask: alpha kept
    EXPECT_EQ(combined[3][3], Color(10, 20, 30, 40));

    // A missing mask leaves the picture as loaded, while a missing picture gives an empty image
    // even though the mask exists.
    EXPECT_EQ(Image(path("rgb.png"), path("missing.png")).asArray(), rgb.asArray());
    EXPECT_TRUE(Image(path("missing.png"), path("mask.png")).isEmpty());

    // With a plain colour the mask also sets the size, and the colour's own alpha of 99 is
    // replaced. Without the mask there is no size to use, so the result is empty.
    const Image tinted(Color(1, 2, 3, 99), path("mask.png"));
    EXPECT_EQ(tinted.asArray(), (Array<Color>{{1, 2, 3, 200}, {1, 2, 3, 0}, {1, 2, 3, 50}, {1, 2, 3, 255}}));
    EXPECT_TRUE(Image(Color(1, 2, 3), path("missing.png")).isEmpty());
}

// Uses no fixture on purpose: with no engine running, loading has to yield an empty image and
// saving has to return false.
TEST(ImageWithoutEngine, FileMembersFailCleanly) {
    EXPECT_TRUE(Image(FilePath(U"whatever.png")).isEmpty());
    EXPECT_FALSE(test::Pattern(2, 2).save(U"/tmp/never_written.png"));
}

} // namespace image_test
} // namespace hvn
