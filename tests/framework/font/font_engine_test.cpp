// The font engine's start-up: unpacking the built-in faces into the engine cache, the faces it
// logs as missing, typefaces, and sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "framework/font/font.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"

namespace hvn {
namespace font_engine_test {

namespace fs = std::filesystem;

class FontEngineStart : public test::FontEngine {
protected:
    bool initFontsInSetUp() const override { return false; }

    bool logged(LogKind kind, const String& text) {
        for (const auto& [k, t] : m_log)
            if (k == kind && t == text) return true;
        return false;
    }
    std::vector<std::pair<LogKind, String>> m_log;
};

TEST_F(FontEngineStart, FreshCacheGetsOnlyTheBuiltInFaces) {
    logger().take();
    fonts().init();
    m_log = logger().take();
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(fontFolder()))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), fontFolder()).string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"mplus/mplus-1p-medium.ttf", "mplus/mplus-1p-regular.ttf"}));
    EXPECT_TRUE(logged(LogKind::Trace, U"CFont::init()"));
    EXPECT_TRUE(logged(LogKind::Info, U"ℹ️ ColorEmoji not included"));
    EXPECT_TRUE(logged(LogKind::Info, U"ℹ️ Icon font not included"));
    EXPECT_TRUE(logged(LogKind::Debug, U"💠 Created Font[0(null)]"));
    EXPECT_TRUE(logged(LogKind::Info, U"ℹ️ CFont initialized"));

    // Without those faces the emoji and icon images are empty.
    EXPECT_TRUE(fonts().createColorEmojiImage(U"😀").isEmpty());
    EXPECT_TRUE(fonts().createIconImage(0xF015, 16).isEmpty());
    EXPECT_EQ(fonts().getIconFace(0xF015), nullptr);
}

// The engine packs no monochrome emoji face; Symbola among the system's fonts stands in, so an
// emoji or a symbol in text is its glyph there, not the font's .notdef box.
TEST_F(FontEngineStart, EmojiAndSymbolsComeFromTheFallbackFace) {
    const std::filesystem::path symbola = "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf";
    ASSERT_TRUE(std::filesystem::exists(symbola)) << "fonts-symbola (scripts/packages.txt) is installed";
    const std::filesystem::path folder = m_xdg / "system/fonts/truetype/ancient-scripts";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(symbola, folder / symbola.filename());
    fonts().init();
    const uint32 id = fonts().createFromTypeface(Typeface::Regular, 24, FontStyle::Default);
    ASSERT_NE(id, 0u);
    FontData& data = fonts().data(id);
    ASSERT_TRUE(data.renderGlyphs(U"\U0001F600\u2713\uE000"));
    const GlyphInfo* notdef = data.findGlyph(0xE000); // private use: in no face
    ASSERT_NE(notdef, nullptr);
    EXPECT_NE(data.findGlyph(0x1F600), notdef);
    EXPECT_NE(data.findGlyph(0x2713), notdef);
}

TEST_F(FontEngineStart, AnExistingCacheFileIsNeverUnpackedAgain) {
    fs::create_directories(fontFolder() / "mplus");
    std::ofstream(fontFolder() / "mplus/mplus-1p-regular.ttf").close();
    fonts().init();
    EXPECT_EQ(fs::file_size(fontFolder() / "mplus/mplus-1p-regular.ttf"), 0u);
    EXPECT_EQ(Font(20, Typeface::Regular).id(), 0u);
    EXPECT_NE(Font(20, Typeface::Medium).id(), 0u);
}

TEST_F(FontEngineStart, TypefacesAndSizes) {
    fonts().init();
    struct Case {
        int32 size;
        Typeface typeface;
        bool made;
    };
    const Case cases[] = {
        {20, Typeface::Regular, true},  {20, Typeface::Medium, true}, {20, Typeface::Default, true},
        {20, Typeface::Bold, false},    {20, Typeface::Thin, false},  {20, static_cast<Typeface>(7), false},
        {20, static_cast<Typeface>(-1), false},
        {0, Typeface::Regular, false},  {257, Typeface::Regular, false},
        {1, Typeface::Regular, true},   {256, Typeface::Regular, true},
    };
    for (const Case& c : cases) {
        const Font font(c.size, c.typeface);
        EXPECT_EQ(font.id() != 0, c.made) << "size " << c.size << " typeface " << int(c.typeface);
        if (c.made) {
            EXPECT_EQ(font.fontSize(), c.size);
        }
    }
    const Font regular(20, Typeface::Regular), byDefault(20, Typeface::Default);
    EXPECT_FALSE(regular.familyName().empty());
    EXPECT_EQ(regular.familyName(), byDefault.familyName());
    EXPECT_EQ(regular.styleName(), byDefault.styleName());
    EXPECT_EQ(regular.height(), regular.ascent() + regular.descent());

    // The null font answers with nothing.
    const Font none;
    EXPECT_TRUE(none.familyName().empty());
    EXPECT_EQ(none.height(), 0);
    EXPECT_EQ(none(U"abc").region(Vec2(5, 6)), RectF(5, 6, 0, 0));
    EXPECT_EQ(none(U"abc").draw(Vec2(1, 2)), RectF(1, 2, 0, 0));
    EXPECT_TRUE(renderer().pending().empty());
}

TEST_F(FontEngineStart, FontFromAFileAndFromAnEmbeddedPath) {
    fonts().init();
    const Font embedded(18, FilePath(U"/engine/font/mplus/mplus-1p-regular.ttf.zstdcmp"));
    EXPECT_EQ(embedded.id(), 0u) << "compressed bytes are no font";
    const Font file(18, FilePath(String(U"/no/such/font.ttf")));
    EXPECT_EQ(file.id(), 0u);
    const Font cached(18, detail::EngineFontPath(int32(Typeface::Medium)));
    EXPECT_NE(cached.id(), 0u);
    EXPECT_EQ(cached.familyName(), Font(18, Typeface::Medium).familyName());
}

} // namespace font_engine_test
} // namespace hvn
