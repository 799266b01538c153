// The font engine's start-up: unpacking the built-in faces into the engine cache (again when a
// cached copy is damaged), the faces it logs as missing or refuses, typefaces, and sizes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/text/unicode.hpp"
#include "framework/font/font.hpp"
#include "tests/framework/font/crafted_truetype.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"
#include "tests/framework/core/log_capture.hpp"
#include "tests/support/cache_faults.hpp"
#include "tests/support/fifo_open.hpp"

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

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

ino_t Inode(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A start of the engine with its font made from a typeface, on a thread of its own; the font's
// ID, 0 when none was made.
uint32 StartAndMake(Typeface typeface) {
    CFont fonts;
    fonts.init();
    return fonts.createFromTypeface(typeface, 20, FontStyle::Default);
}

// A cached built-in face that is not what the program carries is unpacked again, once named in
// the log, and the start goes on with the font: it is never waited on (a FIFO) nor written
// through (a link). A copy that matches stays as it is.
TEST_F(FontEngineStart, ADamagedCachedFontIsUnpackedAgain) {
    const fs::path cached = fontFolder() / "mplus/mplus-1p-regular.ttf";
    ASSERT_NE(StartAndMake(Typeface::Regular), 0u);
    const std::string good = ReadFile(cached);
    ASSERT_GT(good.size(), 100'000u);
    const ino_t unpacked = Inode(cached);
    StartAndMake(Typeface::Regular);
    EXPECT_EQ(Inode(cached), unpacked) << "a copy that matches is not unpacked again";

    const fs::path elsewhere = m_xdg / "elsewhere.ttf";
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"empty", [&] { WriteFile(cached, ""); }},
        {"cut short", [&] { WriteFile(cached, good.substr(0, good.size() / 2)); }},
        {"one byte changed", [&] {
             std::string changed = good;
             changed[changed.size() / 2] ^= 1;
             WriteFile(cached, changed);
         }},
        {"a FIFO", [&] { ASSERT_TRUE(test::MakeFifo(cached)); }},
        {"a link to a good copy", [&] {
             WriteFile(elsewhere, good);
             fs::create_symlink(elsewhere, cached);
         }},
    };
    const String named = U"⚠️ Cached font \"" + detail::EngineFontPath(int32(Typeface::Regular)) +
                         U"\" differs from the built-in one: unpacked again";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(cached);
        c.damage();
        logger().take();
        uint32 made = 0;
        EXPECT_TRUE(test::ReturnsWithoutAWriter(cached, [] { return StartAndMake(Typeface::Regular); }, made))
            << "the start waited on the cached font";
        EXPECT_NE(made, 0u);
        // Only a regular file is read: a FIFO left in place would hold the test.
        const bool regular = fs::is_regular_file(fs::symlink_status(cached));
        EXPECT_TRUE(regular);
        EXPECT_TRUE(regular && ReadFile(cached) == good);
        m_log = logger().take();
        EXPECT_EQ(std::count(m_log.begin(), m_log.end(), std::pair(LogKind::Warning, named)), 1);
    }
    EXPECT_TRUE(ReadFile(elsewhere) == good) << "the link's target is left as it was";
}

// A built-in face is checked, or unpacked, once, at the start; every later font of it opens the
// bytes of that start, not whatever has the cached copy's name by then: another face renamed over
// it (one whose glyphs span 32,767 units at 16 units per em, here) took the player to 1.59 GB.
TEST_F(FontEngineStart, LaterFontsOfABuiltInFaceOpenTheBytesOfTheStart) {
    const fs::path cached = fontFolder() / "mplus/mplus-1p-regular.ttf";
    ASSERT_NE(StartAndMake(Typeface::Regular), 0u);
    const std::string good = ReadFile(cached);
    test::CraftedFace crafted;
    crafted.unitsPerEm = 16;
    crafted.glyphs = {{U'A', 0, 0, 32767, 32767, 16}, {U'B', 0, 0, 32767, 32767, 16}};
    const std::string other = test::CraftTrueType(crafted);
    for (const bool unpacked : {false, true}) {
        SCOPED_TRACE(unpacked ? "unpacked at the start" : "checked at the start");
        if (unpacked) {
            fs::remove(cached);
        } else {
            WriteFile(cached, good);
        }
        CFont engine;
        engine.init();
        const uint32 first = engine.createFromTypeface(Typeface::Regular, 20, FontStyle::Default);
        ASSERT_NE(first, 0u);
        const String family = engine.familyName(first);
        ASSERT_FALSE(family.empty());
        ASSERT_TRUE(engine.data(first).renderGlyphs(U"A"));
        const int32 width = engine.data(first).findGlyph(U'A')->width;
        WriteFile(m_xdg / "other.ttf", other);
        fs::rename(m_xdg / "other.ttf", cached);
        const uint32 later[] = {engine.createFromTypeface(Typeface::Regular, 20, FontStyle::Default),
                                engine.create(detail::EngineFontPath(int32(Typeface::Regular)), 20, FontStyle::Default)};
        for (const uint32 id : later) {
            ASSERT_NE(id, 0u);
            EXPECT_EQ(engine.familyName(id), family);
            FontData& data = engine.data(id);
            ASSERT_TRUE(data.renderGlyphs(U"AB"));
            const GlyphInfo* a = data.findGlyph(U'A');
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->width, width);
        }
    }
}

// A face the engine opens from a file that is no regular file (a FIFO at an optional face's place
// or at a typeface the program does not carry, a font path naming a FIFO or a device) is refused
// at once, never waited on, and named once in the log; the start goes on without it.
TEST_F(FontEngineStart, AFontFileThatIsNoRegularFileIsRefusedAtOnce) {
    const fs::path fifo = m_xdg / "fifo";
    fs::create_directories(m_xdg);
    ASSERT_TRUE(test::MakeFifo(fifo));
    // Each place is the FIFO itself (a hard link): a reader that waits at any of them is let go.
    const int32 rows[] = {int32(Typeface::Bold), detail::MonochromeEmojiRow, detail::ColorEmojiRow,
                          detail::IconSolidRow, detail::IconBrandsRow};
    for (const int32 row : rows) {
        const fs::path place = detail::EngineFontPath(row).narrow();
        fs::create_directories(place.parent_path());
        fs::create_hard_link(fifo, place);
    }
    struct Made {
        uint32 bold = 0, regular = 0, medium = 0, fromFifo = 0, fromDevice = 0;
    };
    Made made;
    logger().take();
    EXPECT_TRUE(test::ReturnsWithoutAWriter(
        fifo,
        [&fifo] {
            CFont fonts;
            fonts.init();
            return Made{fonts.createFromTypeface(Typeface::Bold, 20, FontStyle::Default),
                        fonts.createFromTypeface(Typeface::Regular, 20, FontStyle::Default),
                        fonts.createFromTypeface(Typeface::Medium, 20, FontStyle::Default),
                        fonts.create(FilePath(Unicode::FromUTF8(fifo.string())), 20, FontStyle::Default),
                        fonts.create(FilePath(U"/dev/zero"), 20, FontStyle::Default)};
        },
        made))
        << "a font file was waited on";
    EXPECT_EQ(made.bold, 0u);
    EXPECT_NE(made.regular, 0u);
    EXPECT_NE(made.medium, 0u);
    EXPECT_EQ(made.fromFifo, 0u);
    EXPECT_EQ(made.fromDevice, 0u);
    m_log = logger().take();
    EXPECT_TRUE(logged(LogKind::Info, U"ℹ️ ColorEmoji not included"));
    EXPECT_TRUE(logged(LogKind::Info, U"ℹ️ Icon font not included"));
    // The emoji fallback too is named once, not again by each font that would use it.
    for (const int32 row : rows) {
        const String refused = U"⚠️ Font file \"" + detail::EngineFontPath(row) + U"\" refused: not a regular file";
        EXPECT_EQ(std::count(m_log.begin(), m_log.end(), std::pair(LogKind::Warning, refused)), 1) << row;
    }
    EXPECT_TRUE(logged(LogKind::Warning, U"⚠️ Font file \"/dev/zero\" refused: not a regular file"));
}

// What stands where a built-in face's copy goes is cleared before it is unpacked, so the start
// goes on: a folder (with all it holds), and a file or a link in place of the folder the copy goes
// into. Nothing is followed through a link: what a link inside the cache names stays as it was.
TEST_F(FontEngineStart, WhatStandsInTheWayOfACachedFontIsReplaced) {
    const fs::path cached = fontFolder() / "mplus/mplus-1p-regular.ttf";
    ASSERT_NE(StartAndMake(Typeface::Regular), 0u);
    const std::string good = ReadFile(cached);
    const fs::path outside = m_xdg / "outside";
    struct Case {
        const char* name;
        std::function<void()> place;
    };
    const Case cases[] = {
        {"a folder", [&] { fs::create_directory(cached); }},
        {"a folder holding files, folders and links", [&] {
             fs::create_directories(cached / "a/b/c");
             WriteFile(cached / "file", "x");
             WriteFile(cached / "a/b/c/deep", "y");
             fs::create_directory_symlink(outside, cached / "a/to-folder");
             fs::create_symlink(outside / "kept", cached / "a/b/to-file");
         }},
        {"a file in place of its folder", [&] {
             fs::remove_all(cached.parent_path());
             WriteFile(cached.parent_path(), "not a folder");
         }},
        {"a link to a folder outside in place of its folder", [&] {
             fs::remove_all(cached.parent_path());
             fs::create_directory_symlink(outside, cached.parent_path());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(outside);
        fs::create_directories(outside);
        WriteFile(outside / "kept", "kept");
        std::error_code ignored;
        fs::remove(cached, ignored);
        c.place();
        uint32 made = 0;
        EXPECT_NO_THROW(made = StartAndMake(Typeface::Regular));
        EXPECT_NE(made, 0u);
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(cached.parent_path())));
        const bool regular = fs::is_regular_file(fs::symlink_status(cached));
        EXPECT_TRUE(regular);
        EXPECT_TRUE(regular && ReadFile(cached) == good);
        EXPECT_EQ(ReadFile(outside / "kept"), "kept");
        EXPECT_FALSE(fs::exists(outside / "mplus-1p-regular.ttf")) << "unpacked through the link";
    }
}

// A built-in face whose copy cannot be made in the cache (a folder in its place deeper than the
// cache is cleared) is read from the program's own packed copy, in memory, and said so once; the
// start goes on (it failed every start), and the folder is left.
TEST_F(FontEngineStart, ACopyThatCannotBeMadeIsReadFromThePackedOne) {
    const fs::path cached = fontFolder() / "mplus/mplus-1p-regular.ttf";
    fs::path deep = cached;
    for (int level = 0; level < 40; ++level) deep /= "d";
    fs::create_directories(deep);
    logger().take();
    uint32 made = 0;
    EXPECT_NO_THROW(made = StartAndMake(Typeface::Regular));
    EXPECT_NE(made, 0u);
    m_log = logger().take();
    EXPECT_TRUE(logged(LogKind::Warning, U"⚠️ Font \"" + detail::EngineFontPath(int32(Typeface::Regular)) +
                                             U"\" could not be unpacked into the engine cache: it is read from "
                                             U"the player's own copy, in memory"));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_EQ(detail::EngineFontSource(int32(Typeface::Regular)), detail::PackedFontPath(int32(Typeface::Regular)));
    EXPECT_EQ(detail::EngineFontSource(int32(Typeface::Medium)), detail::EngineFontPath(int32(Typeface::Medium)));
}

// Without an engine cache it can look into, the font engine starts with its built-in faces read
// from the program's packed copies, in memory, and names the fault once; nothing is written.
TEST(FontEngineCache, ACacheThatCannotBeLookedIntoLeavesTheBuiltInFacesInMemory) {
    test::ForEachCacheFault([](const std::string& said) {
        test::LogCapture log;
        CFont fonts;
        EXPECT_NO_THROW(fonts.init());
        const std::vector<std::string> lines = log.take();
        const std::string without = "the built-in fonts are read from the player's own copies, in memory";
        EXPECT_EQ(test::CacheWarnings(lines, said, without), 1) << ::testing::PrintToString(lines);
        const uint32 regular = fonts.createFromTypeface(Typeface::Regular, 20, FontStyle::Default);
        const uint32 medium = fonts.createFromTypeface(Typeface::Medium, 20, FontStyle::Default);
        ASSERT_NE(regular, 0u);
        ASSERT_NE(medium, 0u);
        EXPECT_EQ(fonts.styleName(regular), U"Regular");
        EXPECT_EQ(fonts.styleName(medium), U"Medium");
        EXPECT_GT(fonts.ascent(regular), 0);
    });
}

// The sfnt bytes with their 'cmap' table moved to the end and stated as `length` bytes long, the
// file made that long with a hole: a face whose table takes what its file holds.
std::string WithCmapOf(const std::string& sfnt, std::size_t length) {
    const auto read32 = [&sfnt](std::size_t at) {
        return (uint32(uint8(sfnt[at])) << 24) | (uint32(uint8(sfnt[at + 1])) << 16) |
               (uint32(uint8(sfnt[at + 2])) << 8) | uint32(uint8(sfnt[at + 3]));
    };
    std::string bytes = sfnt;
    const std::size_t tables = (std::size_t(uint8(sfnt[4])) << 8) | uint8(sfnt[5]);
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * i;
        if (sfnt.compare(record, 4, "cmap") != 0) continue;
        const std::string cmap = sfnt.substr(read32(record + 8), read32(record + 12));
        bytes.resize((bytes.size() + 3) & ~std::size_t{3});
        const uint32 at = uint32(bytes.size());
        for (int k = 0; k < 4; ++k) {
            bytes[record + 8 + k] = char(at >> (24 - 8 * k));
            bytes[record + 12 + k] = char(uint32(length) >> (24 - 8 * k));
        }
        bytes += cmap;
        return bytes;
    }
    ADD_FAILURE() << "no cmap";
    return bytes;
}

// An optional face (the icon faces, the emoji fallback), which the program does not carry and so
// cannot check, is read only within the bound of a font file: one whose 'cmap' states 40 MiB, its
// file that long, is refused and named once (it was mapped and its table read at each open), and
// the start goes on without it.
TEST_F(FontEngineStart, AnOptionalFaceIsReadOnlyWithinTheBound) {
    ASSERT_NE(StartAndMake(Typeface::Regular), 0u);
    const std::size_t length = std::size_t{40} << 20;
    const std::string face = WithCmapOf(ReadFile(fontFolder() / "mplus/mplus-1p-regular.ttf"), length);
    const int32 rows[] = {detail::MonochromeEmojiRow, detail::IconSolidRow, detail::IconBrandsRow};
    for (const int32 row : rows) {
        const fs::path place = detail::EngineFontPath(row).narrow();
        fs::create_directories(place.parent_path());
        WriteFile(place, face);
        fs::resize_file(place, face.size() + length);
    }
    logger().take();
    fonts().init();
    m_log = logger().take();
    EXPECT_TRUE(logged(LogKind::Info, U"ℹ️ Icon font not included"));
    EXPECT_EQ(fonts().getIconFace(U'A'), nullptr);
    const uint32 id = fonts().createFromTypeface(Typeface::Regular, 20, FontStyle::Default);
    EXPECT_NE(id, 0u);
    for (const int32 row : rows) {
        const String refused = U"⚠️ Font file \"" + detail::EngineFontPath(row) + U"\" refused: larger than 32 MiB";
        EXPECT_EQ(std::count(m_log.begin(), m_log.end(), std::pair(LogKind::Warning, refused)), 1) << row;
    }
}

// A face reads its own copy of its file: one cut short or emptied while its font is open (by
// another program, say) changes none of its glyphs, where a mapping of it ended the process with
// SIGBUS at the next glyph looked up.
TEST_F(FontEngineStart, AFaceFileCutShortWhileOpenLeavesItsFontWhole) {
    fonts().init();
    const fs::path file = m_xdg / "face.ttf";
    fs::copy_file(fontFolder() / "mplus/mplus-1p-regular.ttf", file);
    const uint32 id = fonts().create(FilePath(Unicode::FromUTF8(file.string())), 24, FontStyle::Default);
    ASSERT_NE(id, 0u);
    FontData& data = fonts().data(id);
    ASSERT_TRUE(data.renderGlyphs(U"\uE000"));
    const GlyphInfo* notdef = data.findGlyph(0xE000); // private use: in no face
    ASSERT_NE(notdef, nullptr);
    const struct {
        uintmax_t size;
        const char32_t* text;
    } cuts[] = {{4096, U"Ag漢"}, {0, U"字テスト"}};
    for (const auto& cut : cuts) {
        fs::resize_file(file, cut.size);
        ASSERT_TRUE(data.renderGlyphs(cut.text));
        for (const char32_t* ch = cut.text; *ch; ++ch) {
            const GlyphInfo* glyph = data.findGlyph(*ch);
            ASSERT_NE(glyph, nullptr);
            EXPECT_NE(glyph, notdef) << uint32(*ch);
            EXPECT_GT(glyph->width, 0) << uint32(*ch);
        }
    }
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
    // A packed embedded face opens as the face it packs, unpacked into memory.
    const Font embedded(18, FilePath(U"/engine/font/mplus/mplus-1p-regular.ttf.zstdcmp"));
    EXPECT_NE(embedded.id(), 0u);
    EXPECT_EQ(embedded.familyName(), Font(18, Typeface::Regular).familyName());
    const Font file(18, FilePath(String(U"/no/such/font.ttf")));
    EXPECT_EQ(file.id(), 0u);
    const Font cached(18, detail::EngineFontPath(int32(Typeface::Medium)));
    EXPECT_NE(cached.id(), 0u);
    EXPECT_EQ(cached.familyName(), Font(18, Typeface::Medium).familyName());
}

} // namespace font_engine_test
} // namespace hvn
