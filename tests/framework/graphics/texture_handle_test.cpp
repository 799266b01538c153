// Texture, DynamicTexture and RenderTexture handles over the texture subsystem, their drawing on
// the recording renderer, and the CPU mipmap chain.
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/text/unicode.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"
#include "tests/framework/graphics/texture_engine.hpp"

namespace hvn {
namespace texture_handle_test {

using Args = std::vector<float>;

class TextureHandle : public test::TextureEngine {};

TEST_F(TextureHandle, EmptyImageGivesTheNullTextureWhichStillDraws) {
    const Texture texture{Image()};
    EXPECT_TRUE(texture.isEmpty());
    EXPECT_FALSE(texture);
    EXPECT_EQ(texture.size(), Point(16, 16));
    EXPECT_TRUE(texture.isMipped());
    EXPECT_EQ(texture.draw(), RectF(0, 0, 16, 16));
    const DrawCall call = takeCall();
    EXPECT_EQ(call.kind, DrawKind::TextureRegion);
    EXPECT_EQ(call.state.texture, 0u);
    // The order is left, top, right, bottom, then the UV rectangle as edges, then one RGBA colour.
    // The null texture is drawn as 16 x 16 with its full UV range, in white.
    EXPECT_EQ(call.args, (Args{0, 0, 16, 16, 0, 0, 1, 1, 1, 1, 1, 1}));
}

TEST_F(TextureHandle, CopiesShareTheTextureAndTheLastReleasesIt) {
    // Kept outside the block so that the subsystem can still be asked about the id once both
    // handles are gone.
    AssetID id = 0;
    {
        const Texture texture{Image(4, 2, Color(1, 2, 3, 4))};
        id = texture.id();
        ASSERT_NE(id, 0u);
        Texture copy = texture;
        EXPECT_EQ(copy, texture);
        // Empties this handle only. The object stays in the subsystem because the first handle
        // still holds it.
        copy.release();
        EXPECT_TRUE(copy.isEmpty());
        EXPECT_NE(textures().getObject(id), nullptr);
    }
    EXPECT_EQ(textures().getObject(id), nullptr);
}

TEST_F(TextureHandle, TexturesComeFromEveryImageCodec) {
    // The colours are opaque because formats such as JPEG and PPM store no alpha, and there are
    // only two of them, which fits a GIF palette without loss.
    Image source(6, 4, Color(200, 40, 80, 255));
    source[1][2] = Color(10, 220, 30, 255);
    for (const char* file : {"t.png", "t.bmp", "t.jpg", "t.gif", "t.ppm", "t.tga", "t.webp"}) {
        SCOPED_TRACE(file);
        const FilePath path = Unicode::FromUTF8(file);
        ASSERT_TRUE(source.save(path));
        const Texture texture(path);
        ASSERT_FALSE(texture.isEmpty());
        EXPECT_EQ(texture.size(), Point(6, 4));
        const auto pixels = readBack(textures().getObject(texture.id())->getTexture());
        // JPEG and WebP may change colours, so they get a tolerance of 40; the other formats must
        // match exactly.
        const bool lossy = std::string(file) == "t.jpg" || std::string(file) == "t.webp";
        EXPECT_TRUE(sys::d3d11::test::Near(pixels[0], {200, 40, 80, 255}, lossy ? 40 : 0));
    }
    EXPECT_TRUE(Texture(FilePath(U"missing.png")).isEmpty());
}

TEST_F(TextureHandle, MippedDescriptionsGetTheCPUChain) {
    const Texture texture(Image(256, 64, Color(9, 9, 9, 255)), TextureDesc::Mipped);
    // The full-size level plus six reductions: 128 x 32, 64 x 16, 32 x 8, 16 x 4, 8 x 2 and 4 x 1.
    EXPECT_EQ(textures().getObject(texture.id())->getTexture()->GetDesc().mipLevels, 7u);
    EXPECT_TRUE(texture.isMipped());
    EXPECT_FALSE(texture.isSDF());
    EXPECT_TRUE(Texture(Image(4, 4), TextureDesc::SDF).isSDF());
}

TEST(TextureMipmaps, ChainLengthsAndEdgeSampling) {
    // The chain ends once the shorter side is 1, so an image of 100 x 1 has nothing to add, and
    // neither has an empty one. The list leaves out the source: 4 x 4 gives just 2 x 2 and 1 x 1.
    EXPECT_TRUE(detail::GenerateMipmaps(Image(100, 1)).empty());
    EXPECT_TRUE(detail::GenerateMipmaps(Image()).empty());
    const auto four = detail::GenerateMipmaps(Image(4, 4));
    ASSERT_EQ(four.size(), 2u);
    EXPECT_EQ(four[0].size(), Point(2, 2));
    EXPECT_EQ(four[1].size(), Point(1, 1));
    const auto wide = detail::GenerateMipmaps(Image(256, 64));
    ASSERT_EQ(wide.size(), 6u);
    EXPECT_EQ(wide.back().size(), Point(4, 1));

    Image three(3, 3, Color(0, 0, 0, 0));
    three[0][0] = Color(10, 20, 30, 40);
    // The result is exactly the top left source pixel; an average with its zero neighbours would
    // be darker.
    EXPECT_EQ(detail::ReduceByHalf(three)[0][0], Color(10, 20, 30, 40));
    // 4 -> 2: sx = 3, so the result's columns are the source's first and last exactly.
    Image row(4, 2, Color(0, 0, 0, 0));
    // The second row stays zero, so any mixing of rows would bring the result below 100.
    row[0][3] = Color(100, 100, 100, 100);
    const Image half = detail::ReduceByHalf(row);
    EXPECT_EQ(half[0][1], Color(100, 100, 100, 100));
    EXPECT_EQ(half[0][0], Color(0, 0, 0, 0));
}

TEST_F(TextureHandle, DrawAtAndClippedDrawing) {
    const Texture texture{Image(40, 20, Color(255))};
    // The point is the centre: 100 - 40 / 2 = 80 and 100 - 20 / 2 = 90.
    EXPECT_EQ(texture.drawAt(100, 100), RectF(80, 90, 40, 20));
    EXPECT_EQ(takeCall().args, (Args{80, 90, 120, 110, 0, 0, 1, 1, 1, 1, 1, 1}));

    // The clip cuts 10 of the 40 columns, so 30 remain and the left UV edge moves to 10 / 40 =
    // 0.25.
    EXPECT_EQ(texture.drawClipped(0, 0, RectF(10, 0, 100, 100)), RectF(10, 0, 30, 20));
    EXPECT_EQ(takeCall().args, (Args{10, 0, 40, 20, 0.25f, 0, 1, 1, 1, 1, 1, 1}));
    // Without overlap the result keeps the clip's position with zero size, and no draw call
    // reaches the renderer.
    EXPECT_EQ(texture.drawClipped(0, 0, RectF(50, 50, 10, 10)), RectF(50, 50, 0, 0));
    EXPECT_TRUE(renderer().pending().empty());

    texture.draw(Vec2(1, 2), ColorF(1, 0, 0, 1), ColorF(0, 1, 0, 1), ColorF(0, 0, 1, 1), ColorF(0, 0, 0, 1));
    // Four floats for the rectangle, four for the UV edges, and an RGBA colour for each of the
    // four corners.
    EXPECT_EQ(takeCall().args.size(), 4u + 4 + 16);
}

TEST_F(TextureHandle, DynamicTextureFills) {
    DynamicTexture texture;
    // An empty texture has no size for a plain colour to fill. The first image creates it and
    // fixes its size, so later images of another size are refused.
    EXPECT_FALSE(texture.fill(ColorF(1, 1, 1, 1)));
    EXPECT_TRUE(texture.fill(Image(16, 16, Color(1, 2, 3, 4))));
    ASSERT_FALSE(texture.isEmpty());
    EXPECT_EQ(texture.size(), Point(16, 16));
    EXPECT_FALSE(texture.fill(Image(8, 8)));
    // The image must match the whole texture, not the region: 8 x 8 fails although the region is
    // only 4 x 4.
    EXPECT_FALSE(texture.fillRegion(Image(8, 8), Rect(0, 0, 4, 4)));
    EXPECT_TRUE(texture.fillRegion(Image(16, 16, Color(9, 9, 9, 9)), Rect(0, 0, 4, 4)));
    EXPECT_TRUE(texture.fillIfNotBusy(Image(16, 16, Color(5, 5, 5, 5))));
    // The region hangs over the edge and is cut to the single pixel (15, 15), which is index 15 *
    // 16 + 15 = 255 in the read-back.
    EXPECT_TRUE(texture.fillRegion(ColorF(1, 0, 0, 1), Rect(15, 15, 4, 4)));
    const auto pixels = readBack(textures().getObject(texture.id())->getTexture());
    // The full fill with 5 came after the region of 9, so no 9 is left here.
    EXPECT_EQ(pixels[0], (sys::d3d11::test::Rgba{5, 5, 5, 5}));
    EXPECT_EQ(pixels[255], (sys::d3d11::test::Rgba{255, 0, 0, 255}));
}

TEST_F(TextureHandle, RenderTexturesClearAndReadBack) {
    const RenderTexture target(Point(8, 4), ColorF(0, 1, 0, 1));
    ASSERT_FALSE(target.isEmpty());
    Image image;
    target.readAsImage(image);
    ASSERT_EQ(image.size(), Point(8, 4));
    // The last pixel, row 3 and column 7, shows that the clear covered the whole target.
    EXPECT_EQ(image[3][7], Color(0, 255, 0, 255));

    Grid<float> values(2, 2, 0.75f);
    Grid<float> back;
    RenderTexture(values).read(back);
    // 0.75 comes back exactly, which 8-bit storage could not give, as 0.75 * 255 is not a whole
    // number.
    EXPECT_EQ(back[1][1], 0.75f);

    // Multisampling depends on the device; without it the test ends here and passes on the checks
    // above.
    if (!textures().supportsMSAA(TextureFormat::R8G8B8A8_Unorm)) return;
    const MSRenderTexture ms(Point(4, 4), ColorF(0, 0, 1, 1));
    // Resolved before the read, so that the image is taken from single-sampled pixels.
    ms.resolve();
    ms.readAsImage(image);
    EXPECT_EQ(image[0][0], Color(0, 0, 255, 255));
}

} // namespace texture_handle_test
}  // namespace hvn
