/*
 * Exercises ruk::IMAGE from colour keying through loading to drawing one cell of a sheet. The
 * fixture's tests write a picture to disk, point an IMAGE at the file or at its bytes, call Load
 * and then check the texture, the size and what was logged. The drawing test reads the renderer's
 * pending calls instead. The log and the renderer's records outlive a single step, so both are
 * emptied before the action under test.
 */
#include "ruk/image.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "framework/graphics/graphics2d.hpp"
#include "tests/framework/graphics/texture_engine.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/support/black_png.hpp"
#include "tests/support/largest_allocation.hpp"

namespace image_test {

using ruk::IMAGE;

TEST(ImageColorKey, ClearsExactlyThePixelsOfTheKey) {
    const hvn::Color opaqueBlack(0, 0, 0, 255), clear(0, 0, 0, 0), red(255, 0, 0, 255), halfBlack(0, 0, 0, 128);
    // Key 0 means no keying, so opaque black must survive it. With 0xFF000000 only the opaque
    // black pixel turns clear: the match includes alpha, which is why black at alpha 128 stays as
    // it is.
    for (const hvn::uint32 key : {0xFF000000u, 0u}) {
        hvn::Image image(2, 2);
        image[0][0] = opaqueBlack;
        image[0][1] = clear;
        image[1][0] = red;
        image[1][1] = halfBlack;
        IMAGE::ExecColorKey(image, key);
        EXPECT_EQ(image[0][0], key ? clear : opaqueBlack);
        EXPECT_EQ(image[0][1], clear);
        EXPECT_EQ(image[1][0], red);
        EXPECT_EQ(image[1][1], halfBlack);
    }
}

class Image : public hvn::test::TextureEngine {
protected:
    void addFactories(hvn::HalvernEngine::Factories& factories) override {
        // LoggedKinds casts the engine's logger to RecordingLogger without a check, so this
        // factory has to keep returning that type.
        factories.createLogger = []() -> hvn::IHalvernLogger* { return new hvn::test::RecordingLogger; };
    }
    // The kinds logged since the last call.
    std::vector<hvn::LogKind> LoggedKinds() {
        std::vector<hvn::LogKind> kinds;
        for (const auto& [kind, text] : static_cast<hvn::test::RecordingLogger&>(*m_engine->getLogger()).take()) {
            // Keeps Warning and the kinds ordered before it, so chattier messages can't upset a
            // check for an empty log.
            if (kind <= hvn::LogKind::Warning) kinds.push_back(kind);
        }
        return kinds;
    }
    // A 64 x 32 picture in the scratch folder: its left half opaque black, its right half red.
    hvn::String WritePicture() {
        // The colour is given without alpha and comes out opaque; the reload test relies on this
        // when it expects alpha 255 at column 40.
        hvn::Image picture(64, 32, hvn::Color(255, 0, 0));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) picture[y][x] = hvn::Color(0, 0, 0, 255);
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and can't be
        // used in a function that returns one.
        EXPECT_TRUE(picture.savePNG(U"sheet.png", hvn::PNGFilter::None));
        return U"sheet.png";
    }
};

TEST_F(Image, LoadsAFileWithItsColourKeyAndRebuildsOnReload) {
    IMAGE image;
    image.SetFile(WritePicture());
    // The key and KeepImage are set before Load, which applies them while it builds the texture
    // and decides whether the pixels stay available.
    image.ColorKey = 0xFF000000u;
    image.KeepImage = true;
    image.Load();
    ASSERT_NE(image.GetTexture(), nullptr);
    EXPECT_FALSE(image.GetTexture()->isEmpty());
    EXPECT_EQ(image.Width, 64);
    EXPECT_EQ(image.Height, 32);
    ASSERT_NE(image.GetImage(), nullptr);
    // Row 0, column 0 lies in the black half and was keyed out; column 40 lies in the red half and
    // is untouched.
    EXPECT_EQ((*image.GetImage())[0][0], hvn::Color(0, 0, 0, 0));
    EXPECT_EQ((*image.GetImage())[0][40], hvn::Color(255, 0, 0, 255));

    // The id is taken before the second Load, since a different id is the proof that the texture
    // was built anew and not reused. The same Load drops the kept pixels.
    const hvn::AssetID first = image.GetTexture()->id();
    image.KeepImage = false;
    image.Load();
    EXPECT_NE(image.GetTexture()->id(), first);
    EXPECT_EQ(image.GetImage(), nullptr);
}

TEST_F(Image, MissingFileLeavesAnEmptyTextureOfSizeZeroAndReportsNothing) {
    // Empties the log of whatever engine start-up wrote, so the last check sees only what Load
    // reports.
    LoggedKinds();
    IMAGE image;
    image.SetFile(U"missing.png");
    image.Load();
    // A failed load still leaves a texture object, so code that draws can ask isEmpty without
    // testing for null first.
    ASSERT_NE(image.GetTexture(), nullptr);
    EXPECT_TRUE(image.GetTexture()->isEmpty());
    EXPECT_EQ(image.Width, 0);
    EXPECT_EQ(image.Height, 0);
    EXPECT_TRUE(LoggedKinds().empty());
}

TEST_F(Image, LoadsFromMemory) {
    const hvn::String path = WritePicture();
    std::vector<hvn::Byte> bytes;
    {
        std::FILE* f = std::fopen("sheet.png", "rb");
        ASSERT_NE(f, nullptr);
        // An int, not a byte: fgetc returns EOF outside the range of bytes, and a narrower type
        // could confuse it with the byte 0xFF and stop early.
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<hvn::Byte>(c));
        std::fclose(f);
    }
    IMAGE image;
    // IMAGE gets a bare pointer and a length here, so the vector must stay alive and unchanged
    // until Load is done.
    image.Memory = bytes.data();
    image.MemorySize = static_cast<hvn::uint32>(bytes.size());
    image.SourceKind = 2;
    image.Load();
    EXPECT_EQ(image.Width, 64);
    EXPECT_FALSE(image.GetTexture()->isEmpty());
}

// The toolkit's icon sheets come from the game's folder: 8 KB of PNG stating 8192 x 8192 took
// 676 MB as icon.png. A picture past the toolkit's bound is refused from its header, from a file
// or from memory, each side alone and both, and named; one at the bound loads.
TEST_F(Image, APictureBeyondTheToolkitsBoundIsRefusedFromItsHeader) {
    constexpr hvn::int32 side = 1024; // 4 MiB of pixels, the bound
    const struct {
        // The two middle sizes exceed the bound by one row or one column only, which shows that
        // each side counts on its own.
        hvn::int32 width, height;
        bool refused;
    } sizes[] = {{8192, 8192, true}, {side + 1, side, true}, {side, side + 1, true}, {side, side, false}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const std::vector<hvn::uint8> png = hvn::test::BlackBitmapPng(size.width, size.height);
        // Keeps the input small, so that a refusal can only come from the stated dimensions and
        // not from the amount of data.
        ASSERT_LT(png.size(), 16u * 1024);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // Load opens the file.
        std::ofstream("icon.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // 1 is the file case and leaves SourceKind at its default; 2 is set explicitly for memory.
        for (const hvn::int32 source : {1, 2}) {
            LoggedKinds();
            IMAGE image;
            if (source == 1) {
                image.SetFile(U"icon.png");
            } else {
                image.Memory = png.data();
                image.MemorySize = static_cast<hvn::uint32>(png.size());
                image.SourceKind = 2;
            }
            const hvn::test::LargestAllocation largest;
            image.Load();
            ASSERT_NE(image.GetTexture(), nullptr);
            EXPECT_EQ(image.GetTexture()->isEmpty(), size.refused);
            EXPECT_EQ(image.Width, size.refused ? 0 : side);
            EXPECT_EQ(LoggedKinds(), size.refused ? std::vector{hvn::LogKind::Warning} : std::vector<hvn::LogKind>{});
            if (size.refused) {
                // Pixels of even the smallest refused size, 1025 x 1024 at 4 bytes, take 4,198,400
                // bytes. Staying under 1 MiB therefore shows that no full pixel buffer was
                // allocated before the refusal.
                EXPECT_LT(largest.bytes(), std::size_t{1} << 20);
            }
        }
    }
    std::remove("icon.png");
}

TEST_F(Image, DrawPatternCentresTheCellAtTheAskedSize) {
    IMAGE image;
    image.SetFile(WritePicture());
    // Two cells side by side, so valid indices are 0 and 1; the cases with 2 and -1 must draw
    // nothing.
    image.Patterns = {{0, 0, 32, 32}, {32, 0, 32, 32}};
    image.Load();
    renderer().clearRecords();

    const struct {
        hvn::int32 index, size;
        bool drawn;
        float scale;
    } cases[] = {{1, 0, true, 1.0f}, {1, 16, true, 0.5f}, {0, 64, true, 2.0f}, {2, 0, false, 0}, {-1, 0, false, 0}};
    for (const auto& c : cases) {
        renderer().clearRecords();
        image.DrawPattern({100, 50}, c.index, c.size);
        ASSERT_EQ(renderer().pending().size(), c.drawn ? 1u : 0u) << c.index;
        if (!c.drawn) continue;
        const hvn::DrawCall& call = renderer().pending()[0];
        EXPECT_EQ(call.kind, hvn::DrawKind::TextureRegion);
        // The cell's own 32 x 32 centred at the point, under a scale about it.
        EXPECT_EQ(std::vector<float>(call.args.begin(), call.args.begin() + 4), (std::vector<float>{84, 34, 116, 66}));
        // Texture coordinates are fractions of the 64-pixel width: cell 1 starts at 32 / 64 = 0.5
        // and spans another 0.5.
        const float u0 = c.index * 0.5f;
        EXPECT_EQ(std::vector<float>(call.args.begin() + 4, call.args.begin() + 8), (std::vector<float>{u0, 0, u0 + 0.5f, 1}));
        EXPECT_FLOAT_EQ(call.state.localTransform._11, c.scale);
        // This shift keeps the centre in place: at scale 0.5, x = 100 maps to 100 * 0.5 + 50 =
        // 100.
        EXPECT_FLOAT_EQ(call.state.localTransform._31, 100 * (1 - c.scale));
    }
    // DrawPattern must put the transform back, or later drawing would inherit its scale.
    EXPECT_EQ(hvn::Graphics2D::GetLocalTransform(), hvn::Mat3x2::Identity());
}

} // namespace image_test
