// Emoji and icon images through the engine's font subsystem: empty without a face or a glyph,
// the colour emoji from the system's font folders when the engine's own has none, and the icon
// image's frame around the rendered glyph when a face is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "framework/font/emoji_icon.hpp"
#include "framework/font/font_face.hpp"
#include "framework/font/system_font_folders.hpp"
#include "framework/media/texture.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "tests/framework/font/crafted_truetype.hpp"
#include "tests/framework/core/scratch_folder.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"
#include "tests/support/largest_allocation.hpp"

namespace hvn {
namespace emoji_icon_test {

namespace fs = std::filesystem;

TEST(EmojiIcon, EmptyWithoutAnEngine) {
    EXPECT_TRUE(Emoji::CreateImage(U"😀").isEmpty());
    EXPECT_TRUE(Emoji::CreateSilhouetteImage(U"😀").isEmpty());
    EXPECT_TRUE(Icon::CreateImage(0xF015, 32).isEmpty());
    EXPECT_TRUE(Icon::CreateMSDFImage(0xF015, 2).isEmpty());
}

class EmojiIconImages : public test::FontEngine {
protected:
    bool initFontsInSetUp() const override { return false; }
};

TEST_F(EmojiIconImages, EmptyWhenTheFacesAreMissing) {
    fonts().init();
    EXPECT_TRUE(Emoji::CreateImage(U"😀").isEmpty());
    EXPECT_TRUE(Emoji::CreateSilhouetteImage(U"😀").isEmpty());
    EXPECT_TRUE(Icon::CreateImage(0xF015, 32).isEmpty());
    EXPECT_TRUE(Icon::CreateMSDFImage(0xF015, 2).isEmpty());
}

// Debian's fonts-noto-color-emoji, a dependency of the build.
const fs::path SystemColorEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

TEST(SystemFontFolders, DataHomeThenDataDirsAndTheFirstFolderHoldingTheFileWins) {
    test::ScratchFolder scratch; // sets XDG_DATA_HOME
    const fs::path root = Unicode::ToUTF8(scratch.path());
    const auto touch = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    };
    touch(root / "b/fonts/truetype/noto/NotoColorEmoji.ttf");
    touch(root / "c/fonts/NotoColorEmoji.ttf");
    touch(root / "a/fonts/1/2/3/4/NotoColorEmoji.ttf"); // too deep to be looked for
    touch(root / "a/fonts/other/NotoColorEmoji.ttf.bak");
    const std::string saved = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
    const bool wasSet = std::getenv("XDG_DATA_DIRS") != nullptr;
    setenv("XDG_DATA_DIRS", ("relative::" + (root / "a").string() + ":" + (root / "b").string() + ":" + (root / "c").string()).c_str(), 1);
    const Array<FilePath> folders = detail::SystemFontDirectories();
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(folders[0], Unicode::FromUTF8((root / "data").string() + "/fonts/"));
    EXPECT_EQ(folders[1], Unicode::FromUTF8((root / "a").string() + "/fonts/"));
    EXPECT_EQ(folders[3], Unicode::FromUTF8((root / "c").string() + "/fonts/"));
    EXPECT_EQ(detail::FindFontFile(U"NotoColorEmoji.ttf", folders),
              Unicode::FromUTF8((root / "b/fonts/truetype/noto/NotoColorEmoji.ttf").string()));
    EXPECT_EQ(detail::FindFontFile(U"missing.ttf", folders), U"");
    // Unset: the two standard folders.
    unsetenv("XDG_DATA_DIRS");
    const Array<FilePath> standard = detail::SystemFontDirectories();
    EXPECT_EQ(Array<FilePath>(standard.begin() + 1, standard.end()),
              (Array<FilePath>{U"/usr/local/share/fonts/", U"/usr/share/fonts/"}));
    if (wasSet) setenv("XDG_DATA_DIRS", saved.c_str(), 1);
}

// The expected look of U+1F600: a yellow face, its corners transparent.
void ExpectGrinningFace(const Image& image) {
    ASSERT_FALSE(image.isEmpty());
    EXPECT_GE(image.width(), 100);
    EXPECT_GE(image.height(), 100);
    const Color centreLeft = image[Point(image.width() / 4, image.height() / 2)];
    EXPECT_EQ(centreLeft.a, 255);
    EXPECT_GT(centreLeft.r, 200);
    EXPECT_GT(centreLeft.g, 150);
    EXPECT_LT(centreLeft.b, 120);
    EXPECT_EQ(image[Point(0, 0)].a, 0);
}

TEST_F(EmojiIconImages, ColourEmojiComesFromTheSystemFontFolders) {
    ASSERT_TRUE(fs::exists(SystemColorEmoji)) << "fonts-noto-color-emoji is not installed";
    unsetenv("XDG_DATA_DIRS"); // the system's own folders, as on a fresh install
    fonts().init();
    const Image emoji = Emoji::CreateImage(U"😀");
    ExpectGrinningFace(emoji);
    EXPECT_EQ(emoji.size(), Emoji::ImageSize);
    const Image silhouette = Emoji::CreateSilhouetteImage(U"😀");
    ASSERT_EQ(silhouette.size(), emoji.size());
    EXPECT_EQ(silhouette[Point(emoji.width() / 4, emoji.height() / 2)], Color(255, 255, 255, 255));
    EXPECT_TRUE(Emoji::CreateImage(U"😀😀").isEmpty()); // two glyphs
    // Nothing was copied into the engine's font folder.
    EXPECT_FALSE(fs::exists(fontFolder() / "noto"));

    // The texture holds the image's pixels, with the mipmaps of its default description.
    const Texture texture{Emoji(U"😀")};
    ASSERT_FALSE(texture.isEmpty());
    EXPECT_EQ(texture.size(), emoji.size());
    EXPECT_TRUE(texture.isMipped());
    const auto pixels = readBack(textures().getObject(texture.id())->getTexture());
    ASSERT_EQ(pixels.size(), emoji.num_pixels());
    for (const Point p : {Point(0, 0), Point(emoji.width() / 4, emoji.height() / 2), Point(emoji.width() / 2, emoji.height() / 2)}) {
        const Color c = emoji[p];
        EXPECT_TRUE(sys::d3d11::test::Near(pixels[p.y * emoji.width() + p.x], {c.r, c.g, c.b, c.a}, 0)) << p.x << "," << p.y;
    }
    EXPECT_EQ(Texture(Emoji(U"😀"), TextureDesc::Unmipped).getDesc(), TextureDesc::Unmipped);
    EXPECT_TRUE(Texture(Emoji(U"😀😀")).isEmpty());
}

TEST_F(EmojiIconImages, TheEngineFontFolderComesBeforeTheSystemFolders) {
    ASSERT_TRUE(fs::exists(SystemColorEmoji)) << "fonts-noto-color-emoji is not installed";
    const fs::path system = m_xdg / "system";
    fs::create_directories(system / "fonts/noto");
    fs::create_symlink(SystemColorEmoji, system / "fonts/noto/NotoColorEmoji.ttf");
    // A text face in the engine's folder under the colour face's name: taken first, and refused
    // for having no colour bitmaps.
    const fs::path text = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(fs::exists(text)) << "fonts-dejavu-core is not installed";
    fs::create_directories(fontFolder() / "noto");
    fs::copy_file(text, fontFolder() / "noto/NotoColorEmoji.ttf");
    EXPECT_EQ(detail::EngineFontPathOrSystem(detail::ColorEmojiRow, detail::SystemFontDirectories()),
              detail::EngineFontPath(detail::ColorEmojiRow));
    logger().take();
    fonts().init();
    bool missing = false;
    for (const auto& [kind, line] : logger().take()) missing |= kind == LogKind::Info && line == U"ℹ️ ColorEmoji not included";
    EXPECT_TRUE(missing);
    EXPECT_TRUE(Emoji::CreateImage(U"😀").isEmpty());
    EXPECT_TRUE(Texture(Emoji(U"😀")).isEmpty());
}

TEST_F(EmojiIconImages, AFakeSystemFolderServesWhenTheEngineFolderLacksTheFace) {
    ASSERT_TRUE(fs::exists(SystemColorEmoji)) << "fonts-noto-color-emoji is not installed";
    const fs::path system = m_xdg / "system";
    fs::create_directories(system / "fonts/noto");
    fs::create_symlink(SystemColorEmoji, system / "fonts/noto/NotoColorEmoji.ttf");
    EXPECT_EQ(detail::EngineFontPathOrSystem(detail::ColorEmojiRow, detail::SystemFontDirectories()),
              Unicode::FromUTF8((system / "fonts/noto/NotoColorEmoji.ttf").string()));
    fonts().init();
    ExpectGrinningFace(Emoji::CreateImage(U"😀"));
}

// The colour-emoji face is whatever font has its name in the engine's font folder: here one with a
// 'CBDT' tag whose images are an 'sbix' strike's PNGs. A PNG's header stating 16,000 pixels a side
// had FreeType allocate 1 GB before it decoded a pixel (4,096 here: 64 MiB). An image past 16 MiB
// decoded (4 bytes a pixel, each side alone too) is refused from the header before FreeType
// decodes it, and named in the log once; one of 16 MiB is made, and so is an emoji of the usual
// size.
TEST_F(EmojiIconImages, AColourEmojiPastItsBoundIsRefusedBeforeFreeTypeDecodesIt) {
    test::CraftedFace crafted;
    crafted.sbixPixelsPerEm = 128;
    crafted.cbdtTag = true;
    crafted.glyphs = {
        {0x1F600, 0, 0, 900, 900, 1000, 136, 128},
        {0x1F601, 0, 0, 900, 900, 1000, 2048, 2048},
        {0x1F602, 0, 0, 900, 900, 1000, 2049, 2048},
        {0x1F603, 0, 0, 900, 900, 1000, 2048, 2049},
        {0x1F604, 0, 0, 900, 900, 1000, 4096, 4096},
    };
    fs::create_directories(fontFolder() / "noto");
    const fs::path file = fontFolder() / "noto/NotoColorEmoji.ttf";
    std::ofstream(file, std::ios::binary) << test::CraftTrueType(crafted);
    fonts().init();
    takeWarnings();

    const struct {
        char32_t emoji;
        Point size;              // made
        const char32_t* refused; // the image's sides as named
    } cases[] = {{0x1F600, {136, 128}, nullptr},
                 {0x1F601, {2048, 2048}, nullptr},
                 {0x1F602, {}, U"2049 x 2048"},
                 {0x1F603, {}, U"2048 x 2049"},
                 {0x1F604, {}, U"4096 x 4096"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << uint32(c.emoji));
        const String emoji(1, c.emoji);
        if (!c.refused) {
            const Image image = Emoji::CreateImage(emoji);
            ASSERT_EQ(image.size(), c.size);
            EXPECT_EQ(image[Point(c.size.x / 2, c.size.y / 2)], Color(0, 0, 0, 255));
            EXPECT_TRUE(takeWarnings().empty());
            continue;
        }
        for (const bool again : {false, true}) {
            const test::LargestAllocation allocation;
            EXPECT_TRUE(Emoji::CreateImage(emoji).isEmpty());
            EXPECT_TRUE(Emoji::CreateSilhouetteImage(emoji).isEmpty());
            EXPECT_LT(allocation.bytes(), std::size_t{1} << 20);
            if (again) {
                EXPECT_TRUE(takeWarnings().empty()) << "named once";
                continue;
            }
            const String glyph = FormatPlaceholders(U"{0}", 1 + uint32(c.emoji - 0x1F600));
            EXPECT_EQ(takeWarnings(), Array<String>{U"⚠️ Font file \"" + Unicode::FromUTF8(file.string()) + U"\": glyph " +
                                                glyph + U" refused: its bitmap of " + c.refused +
                                                U" pixels is past the 8192 x 8192 pixels and 16 MiB a glyph may take"});
        }
    }
}

// A text face stands in for both icon faces (the engine takes the cached files as they are).
TEST_F(EmojiIconImages, IconImageFramesTheGlyphAndIsEmptyForMissingCodes) {
    const fs::path face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(face)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    fs::create_directories(fontFolder() / "fontawesome");
    fs::copy_file(face, fontFolder() / "fontawesome/fontawesome-solid.otf");
    fs::copy_file(face, fontFolder() / "fontawesome/fontawesome-brands.otf");
    fonts().init();

    const Image icon = Icon::CreateImage(U'H', 32);
    ASSERT_FALSE(icon.isEmpty());
    // Rendered at size - 2 pixels with a transparent one-pixel border.
    EXPECT_LE(icon.height(), 32);
    EXPECT_GT(icon.height(), 10);
    for (int32 x = 0; x < icon.width(); ++x) {
        EXPECT_EQ(icon[Point(x, 0)].a, 0);
        EXPECT_EQ(icon[Point(x, icon.height() - 1)].a, 0);
    }
    const Image fromIcon(Icon(U'H', 32));
    EXPECT_EQ(fromIcon.size(), icon.size());
    EXPECT_TRUE(std::equal(fromIcon.begin(), fromIcon.end(), icon.begin()));
    const Texture iconTexture{Icon(U'H', 32)};
    EXPECT_EQ(iconTexture.size(), icon.size());
    EXPECT_TRUE(iconTexture.isMipped());
    EXPECT_TRUE(Texture(Icon(U'H', 0)).isEmpty());
    EXPECT_TRUE(Icon::CreateImage(0xE000, 32).isEmpty());  // a private-use code the face lacks
    EXPECT_TRUE(Icon::CreateImage(U'H', 0).isEmpty());

    // The distance field: the outline's box in font units / 64 plus a one-unit margin, at scale
    // 2; inside above the middle, outside below, fully opaque. H is all straight lines, so its
    // control box is its outline's box.
    FT_Face ft = fonts().getIconFace(U'H')->face();
    ASSERT_EQ(FT_Load_Glyph(ft, FT_Get_Char_Index(ft, U'H'), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP), 0);
    FT_BBox box;
    FT_Outline_Get_CBox(&ft->glyph->outline, &box);
    const double boxW = (box.xMax - box.xMin) / 64.0, boxH = (box.yMax - box.yMin) / 64.0;
    const Image field = Icon::CreateMSDFImage(U'H', 2);
    ASSERT_EQ(field.width(), int32((std::ceil(boxW) + 2) * 2));
    ASSERT_EQ(field.height(), int32((std::ceil(boxH) + 2) * 2));
    const auto median = [&](int32 x, int32 y) {
        const Color c = field[Point(x, y)];
        EXPECT_EQ(c.a, 255);
        return std::max(std::min(c.r, c.g), std::min(std::max(c.r, c.g), c.b));
    };
    EXPECT_LT(median(0, 0), 128);                                    // the margin's corner
    EXPECT_LT(median(field.width() / 2, 4), 128);                    // above the crossbar, between the stems
    EXPECT_GT(median(field.width() / 2, field.height() / 2), 128);   // on the crossbar
    EXPECT_TRUE(Icon::CreateMSDFImage(0xE000, 2).isEmpty());
    EXPECT_TRUE(Icon::CreateMSDFImage(U'H', 0).isEmpty());
}

} // namespace emoji_icon_test
} // namespace hvn
