// The texture subsystem on llvmpipe: every kind, the null texture, fills, clears, resolves and
// read-backs.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/graphics/texture_d3d11.hpp"
#include "framework/media/image.hpp"
#include "tests/framework/core/log_capture.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn {
namespace texture_subsystem_test {

using sys::d3d11::test::Rgba;

// Matches only the start of a line, so text after the prefix may change freely. The callers pass a
// copy taken from the capture, because take() also empties it and a second take() would not find
// the same lines.
bool Logged(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

class TextureSubsystem : public sys::d3d11::test::D3D11Fixture {
protected:
    // A fatal assertion in the base SetUp() leaves only that function, so the failure flag is
    // checked here before device() and context() are used.
    void SetUp() override {
        D3D11Fixture::SetUp();
        if (HasFatalFailure()) return;
        m_subsystem = std::make_unique<CTexture_D3D11>();
        m_subsystem->init(&device(), &context());
    }
    void TearDown() override {
        m_subsystem.reset();  // its textures go before the device
        D3D11Fixture::TearDown();
    }

    // What a shader would sample: the texture's single-sample GPU texture, row 0 first.
    std::vector<Rgba> gpuPixels(uint32 id) { return readBack(m_subsystem->getObject(id)->getTexture()); }

    // Constructed with the fixture, before SetUp() runs, so it already holds the lines that init()
    // writes. A test that checks later output has to call take() first to drop them.
    test::LogCapture m_log;
    std::unique_ptr<CTexture_D3D11> m_subsystem;
};

TEST_F(TextureSubsystem, NullTextureIsYellowWithFourMipsAndSurvivesRelease) {
    const auto lines = m_log.take();
    EXPECT_TRUE(Logged(lines, "[info] 4x MSAA support:"));
    // Whether a format is supported depends on the device, so either mark is accepted, but each
    // listed format must have its line.
    for (const char* name : {"R8G8B8A8_Unorm", "R8G8B8A8_Unorm_SRGB", "R16G16_Float", "R32_Float", "R10G10B10A2_Unorm",
                             "R11G11B10_UFloat", "R16G16B16A16_Float", "R32G32_Float", "R32G32B32A32_Float"}) {
        EXPECT_TRUE(Logged(lines, std::string("[debug] ") + name + " \u2714") || Logged(lines, std::string("[debug] ") + name + " \u2718"))
            << name;
    }
    EXPECT_TRUE(Logged(lines, "[debug] 💠 Created Texture[0(null)]"));
    EXPECT_TRUE(Logged(lines, "[info] ℹ️ CTexture_D3D11 initialized"));

    // ID 0 has to outlive a release, because the lookups for unknown IDs fall back to it.
    m_subsystem->release(0);
    ASSERT_NE(m_subsystem->getObject(0), nullptr);
    EXPECT_EQ(m_subsystem->getSize(0), Point(16, 16));
    EXPECT_EQ(m_subsystem->getDesc(0), TextureDesc::Mipped);
    // Sides of 16, 8, 4, 2 and 1 make five levels: the base and four mips.
    EXPECT_EQ(m_subsystem->getObject(0)->getTexture()->GetDesc().mipLevels, 5u);
    for (const Rgba& p : gpuPixels(0)) ASSERT_EQ(p, (Rgba{255, 255, 0, 255}));
}

// The getters for size, format and SRV fall back to texture 0, while the render target view is
// null and fill() reports false, so an unknown ID can be drawn with but not written to.
TEST_F(TextureSubsystem, IDsNeverIssuedAnswerAsTheNullTexture) {
    EXPECT_EQ(m_subsystem->getSize(12345), Point(16, 16));
    EXPECT_EQ(m_subsystem->getFormat(12345), TextureFormat::R8G8B8A8_Unorm);
    EXPECT_EQ(m_subsystem->getSRV(12345), m_subsystem->getSRV(0));
    EXPECT_EQ(m_subsystem->getRTV(12345), nullptr);
    EXPECT_FALSE(m_subsystem->fill(12345, ColorF(1, 0, 0, 1), true));
    // The next four calls return nothing. What can be checked is that they come back and that the
    // image stays empty.
    Image image;
    m_subsystem->readRT(12345, image);
    m_subsystem->clearRT(12345, ColorF(1, 0, 0, 1));
    m_subsystem->resolveMSRT(12345);
    m_subsystem->release(12345);
    EXPECT_TRUE(image.isEmpty());
}

TEST_F(TextureSubsystem, ImmutableTexturesKeepTheirPixelsAndDescription) {
    Image image(3, 2, Color(10, 20, 30, 40));
    // Row 1, column 2 of a 3 pixel wide image is index 1 * 3 + 2 = 5, the last pixel, which is
    // compared below.
    image[1][2] = Color(200, 100, 50, 255);
    m_log.take();
    // An empty image yields ID 0 and no log line, so a caller has to look at the returned ID.
    EXPECT_EQ(m_subsystem->create(Image(), TextureDesc::Unmipped), 0u);
    EXPECT_TRUE(m_log.take().empty());

    const uint32 plain = m_subsystem->create(image, TextureDesc::Unmipped);
    ASSERT_NE(plain, 0u);
    // The first texture after the null one gets ID 1. create() logs the size without a space after
    // the colon, createMipped() with one, and the prefix match is exact.
    EXPECT_TRUE(Logged(m_log.take(), "[debug] 💠 Created Texture[1] (type: Normal, size:3x2, format: R8G8B8A8_Unorm)"));
    const auto pixels = gpuPixels(plain);
    EXPECT_EQ(pixels[0], (Rgba{10, 20, 30, 40}));
    EXPECT_EQ(pixels[5], (Rgba{200, 100, 50, 255}));

    // The base image comes first, then the smaller levels in order, each half the side of the one
    // before: 4, 2, 1. That gives the three levels checked below.
    const uint32 srgb = m_subsystem->createMipped(Image(4, 4, Color(1, 2, 3, 4)), {Image(2, 2, Color(5)), Image(1, 1, Color(6))},
                                                TextureDesc::MippedSRGB);
    ASSERT_NE(srgb, 0u);
    EXPECT_TRUE(Logged(m_log.take(), "[debug] 💠 Created Texture[2] (type: Normal, size: 4x4, format: R8G8B8A8_Unorm_SRGB)"));
    EXPECT_EQ(m_subsystem->getDesc(srgb), TextureDesc::MippedSRGB);
    EXPECT_EQ(m_subsystem->getObject(srgb)->getTexture()->GetDesc().mipLevels, 3u);
    // A level of the wrong size would be read past its end: refused.
    EXPECT_EQ(m_subsystem->createMipped(Image(4, 4), {Image(1, 1)}, TextureDesc::Mipped), 0u);

    // Unlike ID 0, an ordinary texture is gone after its release and its ID looks up as null.
    m_subsystem->release(plain);
    EXPECT_TRUE(Logged(m_log.take(), "[debug] ♻️ Released Texture[1]"));
    EXPECT_EQ(m_subsystem->getObject(plain), nullptr);
}

// A side may run from 1 to 8192. Each size here breaks one bound on one side, so width and height
// are both tested at 0 and at 8193, and a negative width must not pass as a huge unsigned one.
TEST_F(TextureSubsystem, SidesOutsideTheRangeGiveIDZeroSilently) {
    m_log.take();
    for (const Point size : {Point(0, 4), Point(4, 0), Point(8193, 1), Point(1, 8193), Point(-1, 5)}) {
        EXPECT_EQ(m_subsystem->createDynamic(size, nullptr, 0, TextureFormat::R8G8B8A8_Unorm, TextureDesc::Unmipped), 0u);
        EXPECT_EQ(m_subsystem->createRT(size, TextureFormat::R8G8B8A8_Unorm), 0u);
        EXPECT_EQ(m_subsystem->createMSRT(size, TextureFormat::R8G8B8A8_Unorm), 0u);
    }
    // The size taken from a grid goes through the same limit: a width of 0 is refused even though
    // the height is valid.
    EXPECT_EQ(m_subsystem->createRT(Grid<float>(0, 3)), 0u);
    EXPECT_TRUE(m_log.take().empty());
}

TEST_F(TextureSubsystem, DynamicFillsAndClippedRegionFills) {
    const uint32 id = m_subsystem->createDynamicFilled({100, 100}, ColorF(0, 0, 1, 1), TextureFormat::R8G8B8A8_Unorm, TextureDesc::Unmipped);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(Logged(m_log.take(), "[debug] 💠 Created Texture[1] (type: Dynamic, size: 100x100, format: R8G8B8A8_Unorm)"));
    // Index 5050 is row 50, column 50.
    EXPECT_EQ(gpuPixels(id)[5050], (Rgba{0, 0, 255, 255}));

    // The rectangle covers -10 to 9 on both axes and is clipped to 0 to 9. Pixel (9, 9) is
    // therefore the last red one, and its neighbours below and to the right stay blue.
    EXPECT_TRUE(m_subsystem->fillRegion(id, ColorF(1, 0, 0, 1), Rect(-10, -10, 20, 20)));
    auto pixels = gpuPixels(id);
    EXPECT_EQ(pixels[9 * 100 + 9], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixels[10 * 100 + 9], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixels[9 * 100 + 10], (Rgba{0, 0, 255, 255}));
    EXPECT_TRUE(m_subsystem->fillRegion(id, ColorF(0, 1, 0, 1), Rect(200, 200, 5, 5)));  // outside: unchanged
    EXPECT_EQ(gpuPixels(id), pixels);

    // Pixels: only the clipped rectangle of the whole-texture source goes up.
    Array<Color> source(100 * 100, Color(7, 8, 9, 10));
    // The stride is in bytes: 100 pixels of 4 bytes are 400. The rectangle is cut to columns 95 to
    // 99 and rows 98 to 99, so row 97 and column 94 must keep their blue.
    EXPECT_TRUE(m_subsystem->fillRegion(id, source.data(), 400, Rect(95, 98, 10, 10), true));
    pixels = gpuPixels(id);
    EXPECT_EQ(pixels[99 * 100 + 99], (Rgba{7, 8, 9, 10}));
    EXPECT_EQ(pixels[97 * 100 + 99], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixels[99 * 100 + 94], (Rgba{0, 0, 255, 255}));
    // An empty rectangle counts as success with nothing to do, like one that lies outside the
    // texture.
    EXPECT_TRUE(m_subsystem->fillRegion(id, source.data(), 400, Rect(0, 0, 0, 5), true));

    // Channels are clamped to 0 to 1 and then rounded: 0.5 * 255 = 127.5 becomes 128, 1.5 becomes
    // 255 and -1 becomes 0.
    EXPECT_TRUE(m_subsystem->fill(id, ColorF(0.5, 1.5, -1, 1), false));
    EXPECT_EQ(gpuPixels(id)[0], (Rgba{128, 255, 0, 255}));
    EXPECT_TRUE(m_subsystem->fill(id, source.data(), 400, true));
    EXPECT_EQ(gpuPixels(id)[1234], (Rgba{7, 8, 9, 10}));

    // Not dynamic: refused.
    const uint32 rt = m_subsystem->createRT({4, 4}, TextureFormat::R8G8B8A8_Unorm);
    EXPECT_FALSE(m_subsystem->fill(rt, ColorF(1, 1, 1, 1), true));
    EXPECT_FALSE(m_subsystem->fillRegion(rt, ColorF(1, 1, 1, 1), Rect(0, 0, 1, 1)));
    // The null texture refuses as well, so a caller left with ID 0 after a failed create cannot
    // repaint the texture that others fall back to.
    EXPECT_FALSE(m_subsystem->fill(0, ColorF(1, 1, 1, 1), true));
}

// What is pinned here are the results: creation gives a valid ID and fill() reports true for a
// float format. The pixels are not compared.
TEST_F(TextureSubsystem, FormatsWithoutFourBytePixelsAreCreatedButNotWritten) {
    const uint32 half = m_subsystem->createDynamicFilled({8, 8}, ColorF(1, 0, 0, 1), TextureFormat::R16G16B16A16_Float, TextureDesc::Unmipped);
    ASSERT_NE(half, 0u);
    EXPECT_TRUE(m_subsystem->fill(half, ColorF(1, 1, 1, 1), true));
    const uint32 rg = m_subsystem->createDynamicFilled({8, 8}, ColorF(1, 0, 0, 1), TextureFormat::R16G16_Float, TextureDesc::Unmipped);
    EXPECT_NE(rg, 0u);
}

TEST_F(TextureSubsystem, SRGBTargetClearsToTheLinearValueAndReadsBackEncoded) {
    const uint32 id = m_subsystem->createRT({8, 8}, TextureFormat::R8G8B8A8_Unorm_SRGB);
    ASSERT_NE(id, 0u);
    // createRT() takes no description; the sRGB one follows from the format.
    EXPECT_EQ(m_subsystem->getDesc(id), TextureDesc::UnmippedSRGB);
    // The clear colour is converted to linear first, and the target encodes it again on writing.
    // Without the conversion, 0.5 would read back as about 188. The tolerance of 2 covers the gap
    // between a plain 2.2 power and the sRGB curve.
    m_subsystem->clearRT(id, ColorF(0.5, 0.5, 0.5, 1));
    Image image;
    m_subsystem->readRT(id, image);
    ASSERT_EQ(image.size(), Point(8, 8));
    // 0.5^2.2 = 0.2176 stored linear is 128 in 8-bit sRGB.
    EXPECT_NEAR(image[3][3].r, 128, 2);
    EXPECT_NEAR(image[3][3].b, 128, 2);
    EXPECT_EQ(image[3][3].a, 255);
}

TEST_F(TextureSubsystem, MultisampledTargetClearsResolvesAndReadsBack) {
    if (!m_subsystem->supportsMSAA(TextureFormat::R8G8B8A8_Unorm)) GTEST_SKIP() << "no 4x MSAA for RGBA8 here";
    const uint32 id = m_subsystem->createMSRT({16, 8}, TextureFormat::R8G8B8A8_Unorm);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(Logged(m_log.take(), "[debug] 💠 Created Texture[1] (type: MSRender, size: 16x8, format: R8G8B8A8_Unorm)"));
    m_subsystem->clearRT(id, ColorF(0.2, 0.4, 0.6, 1.0));
    // A resolve averages the samples of each pixel. After a clear they are all equal, so the
    // result is the clear colour itself: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153.
    m_subsystem->resolveMSRT(id);
    Image image;
    m_subsystem->readRT(id, image);
    ASSERT_EQ(image.size(), Point(16, 8));
    EXPECT_NEAR(image[7][15].r, 51, 1);
    EXPECT_NEAR(image[7][15].g, 102, 1);
    EXPECT_NEAR(image[7][15].b, 153, 1);
}

TEST_F(TextureSubsystem, MSAARefusalNamesTheFormat) {
    // Formats that the device can multisample are skipped, so the number of refusals checked
    // varies with the hardware. The log is emptied before each attempt, so that a match belongs to
    // the current format.
    for (uint32 i = 1; i < TextureFormat::Count; ++i) {
        const TextureFormat format{TextureFormatValue(i)};
        if (m_subsystem->supportsMSAA(format)) continue;
        m_log.take();
        EXPECT_EQ(m_subsystem->createMSRT({4, 4}, format), 0u);
        EXPECT_TRUE(Logged(m_log.take(), std::string("[fail] TextureFormat ") +
                                             String(format.name()).toUTF8() + " does not support 4x MSAA on this hardware"));
    }
}

TEST_F(TextureSubsystem, GridTargetsReadBackTheirValuesAndRefuseOtherDestinations) {
    Grid<Float4> grid4(3, 2, Float4(0.25f, -1.5f, 2.0f, 1.0f));
    // The values lie outside 0 to 1 and must come back exactly. This element is in the second row,
    // so it is right only if the read-back steps by the mapped row pitch, which may be wider than
    // the 48 bytes of a row.
    grid4[1][2] = Float4(9, 8, 7, 6);
    const uint32 id4 = m_subsystem->createRT(grid4);
    ASSERT_NE(id4, 0u);
    // Starts with another size, to show that readRT() resizes the destination to that of the
    // texture.
    Grid<Float4> back4(7, 7, Float4(1, 1, 1, 1));
    m_subsystem->readRT(id4, back4);
    ASSERT_EQ(back4.width(), 3u);
    EXPECT_EQ(back4[0][0], Float4(0.25f, -1.5f, 2.0f, 1.0f));
    EXPECT_EQ(back4[1][2], Float4(9, 8, 7, 6));

    Grid<float> grid1(5, 1, 0.5f);
    const uint32 id1 = m_subsystem->createRT(grid1);
    Grid<float> back1;
    m_subsystem->readRT(id1, back1);
    ASSERT_EQ(back1.width(), 5u);
    EXPECT_EQ(back1[0][4], 0.5f);
    EXPECT_TRUE(m_subsystem->getObject(id1)->hasStagingTexture());
    m_subsystem->readRT(id1, back1);  // the staging copy is reused

    Grid<Float2> grid2(2, 2, Float2(1, 2));
    Grid<Float2> back2;
    m_subsystem->readRT(m_subsystem->createRT(grid2), back2);
    EXPECT_EQ(back2[1][1], Float2(1, 2));

    const uint32 rgba = m_subsystem->createRT(Image(4, 4, Color(1, 2, 3, 4)));
    Image image;
    m_subsystem->readRT(rgba, image);
    EXPECT_EQ(image[3][3], Color(1, 2, 3, 4));
    m_log.take();
    // A destination whose element type does not suit the format keeps its size and contents; the
    // refusal shows only in the log. The grid starts with a known value so that a partial write
    // would be seen.
    Grid<float> untouched(2, 2, 3.0f);
    m_subsystem->readRT(rgba, untouched);
    EXPECT_EQ(untouched.width(), 2u);
    EXPECT_EQ(untouched[1][1], 3.0f);
    Image notRead;
    m_subsystem->readRT(id4, notRead);
    const auto lines = m_log.take();
    EXPECT_TRUE(Logged(lines, "[fail] Texture_D3D11::readRT(): Grid<float> is not supported in this format"));
    EXPECT_TRUE(Logged(lines, "[fail] Texture_D3D11::readRT(): Image is not supported in this format"));
    EXPECT_TRUE(notRead.isEmpty());
}

} // namespace texture_subsystem_test
}  // namespace hvn
