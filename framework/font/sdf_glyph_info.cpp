/*
 * Turns a parsed glyph-info document into glyph records, a character table and a packing position,
 * or refuses it as a whole. ReadSDFGlyphInfo first checks that the document belongs to the font,
 * then reads the records, and only then the indexes, which are checked against the record count.
 * Unreadable record fields become zeros, while an index or packing position out of range rejects
 * the document.
 */
#include "framework/font/sdf_glyph_info.hpp"

#include <sstream>

#include "framework/core/io/json_reader.hpp"
#include "framework/core/text/parse.hpp"

namespace hvn::detail {
namespace {

// Reads "c n c n c" (a point) or "c n c n c n c n c" (a rectangle) from a wide stream in the
// classic locale: white space skipped, anything after the last character ignored.
template <class Number, size_t Count>
bool ReadNumbers(const String& text, Number (&numbers)[Count]) {
    std::wistringstream in(std::wstring(text.begin(), text.end()));
    // Keeps '.' as the decimal point whatever the global locale is.
    in.imbue(std::locale::classic());
    wchar_t separator = 0;
    for (size_t i = 0; i < Count; ++i) {
        // For "(3, 40)" the first pass takes '(' and 3, the second ',' and 40; the read after the
        // loop needs the ')', so "(3, 40" fails.
        if (!(in >> separator >> numbers[i])) return false;
    }
    return static_cast<bool>(in >> separator);
}

} // namespace

Optional<Point> ReadPointText(const String& text) {
    int32 v[2];
    if (!ReadNumbers(text, v)) return none;
    return Point(v[0], v[1]);
}

Optional<Vec2> ReadVec2Text(const String& text) {
    double v[2];
    if (!ReadNumbers(text, v)) return none;
    return Vec2(v[0], v[1]);
}

Optional<RectF> ReadRectFText(const String& text) {
    double v[4];
    if (!ReadNumbers(text, v)) return none;
    return RectF(v[0], v[1], v[2], v[3]);
}

Optional<SDFGlyphInfoContents> ReadSDFGlyphInfo(const JSONValue& root, StringView family, StringView style,
                                                int32 baseSize, Point atlasSize) {
    if (root[U"format"].getString() != SDFGlyphInfoFormat) return none;
    // An unreadable version counts as 0 and passes; 2 would be refused.
    if (root[U"version"].getInt32().value_or(0) > SDFGlyphInfoVersion) return none;
    // The base size must match because the records are in pixels at that size.
    if (root[U"Property.familyName"].getString() != String(family) || root[U"Property.styleName"].getString() != String(style) ||
        root[U"Property.baseSize"].getInt32().value_or(0) != baseSize) {
        return none;
    }

    SDFGlyphInfoContents contents;
    contents.glyphTable.max_load_factor(0.9f);
    // A record's index is its place in this array; its "index" member is not read.
    for (const JSONValue element : root[U"Glyphs"].arrayView()) {
        SDFGlyphInfo& g = contents.glyphs.emplace_back();
        g.bitmapRect = ReadRectFText(element[U"bitmapRect"].getString()).value_or(RectF(0, 0, 0, 0));
        g.offset = ReadVec2Text(element[U"offset"].getString()).value_or(Vec2(0, 0));
        g.bearingY = element[U"bearingY"].getDouble().value_or(0.0);
        g.xAdvance = element[U"xAdvance"].getDouble().value_or(0.0);
        g.yAdvance = element[U"yAdvance"].getDouble().value_or(0.0);
    }
    const size_t count = contents.glyphs.size();
    for (const JSONMember member : root[U"CodePoints"].objectView()) {
        const uint32 codePoint = ParseInt<uint32>(member.name);
        const uint32 index = member.value.getUint32().value_or(0);
        // With 3 records, index 2 passes and 3 rejects the document. An unreadable index counts as
        // 0, which fails too when there are no records.
        if (index >= count) return none;
        // emplace keeps the first entry if a code point occurs twice.
        contents.glyphTable.emplace(static_cast<char32_t>(codePoint), index);
    }
    if (const JSONValue value = root[U"Property.nullCharacterIndex"]; !value.isNull()) {
        contents.nullCharacterIndex.emplace(value.getUint32().value_or(0));
        if (*contents.nullCharacterIndex >= count) return none;
    }
    contents.penPos = ReadPointText(root[U"Property.penPos"].getString()).value_or(Point(0, 0));
    const Point& pen = contents.penPos;
    // The far edges are allowed: in an atlas 1024 wide, x may be 1024 but not 1025.
    if (pen.x < 0 || pen.y < 0 || pen.x > atlasSize.x || pen.y > atlasSize.y) return none;
    return contents;
}

} // namespace hvn::detail
