// Glyph files of distance-field fonts: a save/load round trip that draws without rendering, and
// the checks that refuse files made for another font or pointing outside their records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "framework/core/base/error.hpp"
#include "framework/core/values/color.hpp"
#include "tests/framework/core/scratch_folder.hpp"
#include "tests/framework/font/sdf_font_fixture.hpp"

namespace hvn {
namespace sdf_glyph_files_test {

// Holds a reference font made from the face, whose names go into hand-written info files, and the
// two paths in a scratch folder that the tests write to and load from.
class SDFGlyphFilesTest : public test::SDFFontEngine {
protected:
    SDFFontData& data(uint32 id) { return sdf().data(id); }
    // Writes only the info file; the atlas image must already be at m_png. Returns the new font's
    // id, or 0 if the files are refused.
    uint32 load(const String& json, int32 baseSize = 32) {
        test::WriteFileBytes(m_json, json.toUTF8());
        return sdf().createWithGlyphFilesFromTypeface({m_png, m_json}, Typeface::Regular, baseSize, FontStyle::Default);
    }
    // A glyph-info text for the regular face at base size 32 with the given members replaced.
    String info(const String& version, const String& penPos, const String& codePoints, const String& glyphs,
                const String& nullIndex = U"null") {
        // Names taken from the reference font match the face being loaded, so a refusal comes from
        // the member a test has changed and not from the names.
        const SDFFontData& font = data(m_reference);
        // The version text is placed directly after the format's value, so a non-empty one has to
        // bring its own leading comma. An empty one leaves the member out.
        return U"{\"format\": \"OpenHalvern MSDF Font\"" + version + U", \"Property\": {\"familyName\": \"" +
               font.familyName() + U"\", \"styleName\": \"" + font.styleName() +
               U"\", \"baseSize\": 32, \"penPos\": \"" + penPos + U"\", \"nullCharacterIndex\": " + nullIndex +
               U"}, \"CodePoints\": {" + codePoints + U"}, \"Glyphs\": [" + glyphs + U"]}";
    }
    void SetUp() override {
        SDFFontEngine::SetUp();
        if (HasFatalFailure()) return;
        m_png = m_scratch / U"glyphs/atlas.png";
        m_json = m_scratch / U"glyphs/atlas.json";
        // Made after the base SetUp, since it needs the running font component. No glyph is
        // rendered for it here.
        m_reference = regular(32);
        ASSERT_NE(m_reference, 0u);
    }

    test::ScratchFolder m_scratch;
    String m_png, m_json;
    uint32 m_reference = 0;
};

TEST_F(SDFGlyphFilesTest, SavedGlyphsLoadBackAndDrawWithoutRendering) {
    const uint32 saved = m_reference;
    // Covers ordinary letters, two characters that share the record of glyph 0, a space, a tab and
    // a letter outside ASCII.
    const String text = U"Ab\uE000 \uE001\t\u00E9";
    ASSERT_TRUE(sdf().preload(saved, text));
    ASSERT_TRUE(sdf().saveGlyphs(saved, m_png, m_json));
    const std::string json = test::ReadFileBytes(m_json);
    // The info file starts with the UTF-8 byte order mark.
    EXPECT_EQ(json.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(json.find("\"format\": \"OpenHalvern MSDF Font\""), std::string::npos);
    EXPECT_NE(json.find("\"bitmapRect\": \"(1, 1, "), std::string::npos);

    const uint32 loaded =
        sdf().createWithGlyphFilesFromTypeface({m_png, m_json}, Typeface::Regular, 32, FontStyle::Default);
    ASSERT_NE(loaded, 0u);
    const SDFFontData& a = data(saved);
    SDFFontData& b = data(loaded);
    EXPECT_EQ(b.glyphTable(), a.glyphTable());
    EXPECT_EQ(b.penPos(), a.penPos());
    ASSERT_TRUE(a.nullCharacterIndex().has_value());
    // If the loaded font had no index, 99 would stand in and fail the comparison instead of
    // reading an empty optional.
    EXPECT_EQ(b.nullCharacterIndex().value_or(99), *a.nullCharacterIndex());
    // Has to stop the test on a mismatch, because the comparison below reads as many pixels from
    // the loaded atlas as the saved one has.
    ASSERT_EQ(b.atlas().size(), a.atlas().size());
    EXPECT_TRUE(std::equal(a.atlas().data(), a.atlas().data() + a.atlas().num_pixels(), b.atlas().data()));
    ASSERT_EQ(b.glyphInfos().size(), a.glyphInfos().size());
    for (size_t i = 0; i < a.glyphInfos().size(); ++i) {
        const SDFGlyphInfo &x = a.glyphInfos()[i], &y = b.glyphInfos()[i];
        EXPECT_EQ(y.bitmapRect, x.bitmapRect);
        EXPECT_NEAR(y.offset.x, x.offset.x, 1e-5);  // written with five decimals
        EXPECT_NEAR(y.offset.y, x.offset.y, 1e-5);
        EXPECT_EQ(y.bearingY, x.bearingY);
        EXPECT_EQ(y.xAdvance, x.xAdvance);
        EXPECT_EQ(y.yAdvance, x.yAdvance);
    }

    renderer().clearRecords();
    const RectF first = sdf().draw(saved, 40, text, Vec2(7, 9), ColorF(1.0), 1.0);
    // Copied before the records are cleared for the loaded font's draw. Both draws use size 40 on
    // a base size of 32, so the rounding in the file is scaled by 1.25 and still stays within the
    // tolerance.
    const std::vector<DrawCall> expected = renderer().pending();
    renderer().clearRecords();
    logger().take();
    const RectF second = sdf().draw(loaded, 40, text, Vec2(7, 9), ColorF(1.0), 1.0);
    // An unchanged record count shows that the draw found all its characters in the loaded table.
    EXPECT_EQ(b.glyphInfos().size(), a.glyphInfos().size());
    EXPECT_TRUE(logger().take().empty());  // no texture made or resized
    EXPECT_NEAR(second.w, first.w, 1e-4);
    ASSERT_EQ(renderer().pending().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        for (size_t j = 0; j < expected[i].args.size(); ++j)
            EXPECT_NEAR(renderer().pending()[i].args[j], expected[i].args[j], 1e-4);

    // New characters are packed after the loaded ones.
    const Point pen = b.penPos();
    // The pen is read before this call because packing a glyph moves it. The new glyph starts one
    // column after the pen.
    ASSERT_TRUE(sdf().preload(loaded, U"Z"));
    EXPECT_EQ(b.findGlyph(U'Z')->bitmapRect.x, pen.x + 1);
}

TEST_F(SDFGlyphFilesTest, ChecksAndReadingOfTheInfoFile) {
    // The image is 16 by 16, which sets the limit that the packing position in the refused cases
    // goes past.
    ASSERT_TRUE(Image(16, 16, Color(0, 0, 0, 255)).save(m_png));
    const String glyph = U"{\"bitmapRect\": \"(1, 1, 5, 6)\", \"offset\": \"(0.5, -1)\", \"xAdvance\": 7.25}";
    // Accepted as written, without a version.
    const uint32 id = load(info(U"", U"[3;4]", U"\"0x41\": 0, \"0101\": 1, \"66\": 1", glyph + U", {}", U"1"));
    ASSERT_NE(id, 0u);
    const SDFFontData& font = data(id);
    // The position was written as "[3;4]": brackets and a semicolon are read as well as "(3, 4)".
    EXPECT_EQ(font.penPos(), Point(3, 4));
    // "0x41" and "0101" are 65 in hexadecimal and octal, so both name A, with the indices 0 and 1.
    // The first is kept; "66" is plain decimal for B.
    EXPECT_EQ(font.glyphTable().at(U'A'), 0u);  // the first member wins
    EXPECT_EQ(font.glyphTable().at(U'B'), 1u);
    EXPECT_EQ(font.nullCharacterIndex().value_or(99), 1u);
    ASSERT_EQ(font.glyphInfos().size(), 2u);
    EXPECT_EQ(font.glyphInfos()[0].bitmapRect, RectF(1, 1, 5, 6));
    EXPECT_EQ(font.glyphInfos()[0].offset, Vec2(0.5, -1));
    EXPECT_EQ(font.glyphInfos()[0].xAdvance, 7.25);
    // The empty object "{}" is accepted and leaves a record with its default values.
    EXPECT_EQ(font.glyphInfos()[1], SDFGlyphInfo{});
    EXPECT_EQ(font.atlas().size(), Point(16, 16));

    struct Refused {
        const char* why;
        String json;
        int32 baseSize = 32;
    };
    // Each entry departs from an acceptable file in one respect. The first has a version that is
    // read and the right contents, but is loaded at base size 33. With a single record, index 1 is
    // already one too far, and column 17 lies beyond the 16 of the atlas.
    const Refused refused[] = {
        {"other base size", info(U", \"version\": 1", U"(1, 1)", U"", U""), 33},
        {"later version", info(U", \"version\": 2", U"(1, 1)", U"", U"")},
        {"index beyond the records", info(U"", U"(1, 1)", U"\"65\": 1", glyph)},
        {"null index beyond the records", info(U"", U"(1, 1)", U"", glyph, U"3")},
        {"packing position outside the atlas", info(U"", U"(17, 1)", U"", glyph)},
        {"not JSON", U"{"},
        {"another format", U"{\"format\": \"x\"}"},
    };
    for (const Refused& r : refused) EXPECT_EQ(load(r.json, r.baseSize), 0u) << r.why;

    logger().take();
    // Names that are not whole unsigned numbers are not refused with id 0 like the cases above: a
    // minus sign or a trailing letter makes the load throw a ParseError that quotes the name.
    for (const char32_t* name : {U"-1", U"65536x"}) {
        try {
            load(info(U"", U"(1, 1)", U"\"" + String(name) + U"\": 0", glyph));
            // Reached only if load returned without throwing.
            ADD_FAILURE() << "accepted " << String(name).toUTF8();
        } catch (const ParseError& e) {
            EXPECT_EQ(e.message(), U"ParseInt<uint32>(\"" + String(name) + U"\") failed");
        }
    }
    // No font entered the table.
    for (const auto& entry : logger().take()) EXPECT_EQ(entry.second.find(U"💠 Created"), String::npos);
}

TEST_F(SDFGlyphFilesTest, RowsWrapAndTheLastRowsRefuseGlyphs) {
    // One record without pixels, so a loaded font starts with exactly one record and a glyph added
    // later shows up in the count.
    const String empty = U"{\"bitmapRect\": \"(0, 0, 0, 0)\"}";
    // A loaded atlas keeps its own width: at the end of a row the next glyph starts a new one.
    ASSERT_TRUE(Image(300, 256, Color(0, 0, 0, 0)).save(m_png));
    // Leaves 10 columns between the pen and the right edge of the 300-wide atlas, too few for an A
    // with its margins.
    const uint32 wrapping = load(info(U"", U"(290, 1)", U"", empty));
    ASSERT_NE(wrapping, 0u);
    ASSERT_TRUE(sdf().preload(wrapping, U"A"));
    const SDFGlyphInfo& a = *data(wrapping).findGlyph(U'A');
    const double s = data(wrapping).shapeScale();
    // The new row starts at column 1, below the old one by the line height, the margins and a gap
    // of two. From y = 1, with a yAdvance of 40.6 and s = 2.5, that is 1 + 40 + 8 + 2 = 51.
    EXPECT_EQ(a.bitmapRect.pos(), Vec2(1, 1 + std::floor(a.yAdvance) + std::ceil(3 * s) + 2));

    // Near the bottom of a 4096-row atlas nothing fits any more; the call still succeeds.
    ASSERT_TRUE(Image(768, 4096, Color(0, 0, 0, 0)).save(m_png));
    // Starting at row 4080 leaves 16 rows, less than a glyph row at base size 32 takes.
    const uint32 full = load(info(U"", U"(1, 4080)", U"", empty));
    ASSERT_NE(full, 0u);
    EXPECT_TRUE(sdf().preload(full, U"AB"));
    // The one record is the loaded one. A and B get neither a record nor a table entry, so
    // findGlyph returns null for them although preload returned true.
    EXPECT_EQ(data(full).glyphInfos().size(), 1u);
    EXPECT_EQ(data(full).findGlyph(U'A'), nullptr);
    // The atlas was not enlarged to make room.
    EXPECT_EQ(data(full).atlas().height(), 4096);
}

// No character was preloaded into the reference font, so there is nothing to write. The call must
// return false before creating either file, leaving no image without its info.
TEST_F(SDFGlyphFilesTest, FontWithoutGlyphsIsNotSaved) {
    EXPECT_FALSE(sdf().saveGlyphs(m_reference, m_png, m_json));
    EXPECT_FALSE(std::filesystem::exists(Unicode::ToUTF8(m_png)));
    EXPECT_FALSE(std::filesystem::exists(Unicode::ToUTF8(m_json)));
}

} // namespace sdf_glyph_files_test
} // namespace hvn
