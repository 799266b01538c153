// Glyph files of a distance-field font: the atlas image and a JSON glyph-info file
// ("OpenHalvern MSDF Font", version 1) with the properties, the glyph table and the records.
#include <sstream>

#include "framework/core/atomic_write.hpp"
#include "framework/core/binary_writer.hpp"
#include "framework/core/byte_array.hpp"
#include "framework/core/engine.hpp"
#include "framework/core/formatter.hpp"
#include "framework/core/interfaces/image_format.hpp"
#include "framework/core/json_reader.hpp"
#include "framework/core/json_writer.hpp"
#include "framework/core/parse.hpp"
#include "framework/font/sdf_font_data.hpp"
#include "framework/media/image_format_types.hpp"

namespace hvn {
namespace {

constexpr const char32_t* kFormatName = U"OpenHalvern MSDF Font";
constexpr int32 kVersion = 1;

// A double with up to decimalPlaces decimals, trailing zeros dropped (the Formatter's form).
template <class T>
String FormatWithPlaces(const T& value, int32 decimalPlaces) {
    FormatData data;
    data.decimalPlaces = decimalPlaces;
    Formatter(data, value);
    return std::move(data.text);
}

// Reads "c n c n c" (a point) or "c n c n c n c n c" (a rectangle): single non-blank characters
// around numbers, white space skipped, anything after the last character ignored.
template <class Number, size_t Count>
bool ReadNumbers(const String& text, Number (&numbers)[Count]) {
    std::wistringstream in(std::wstring(text.begin(), text.end()));
    in.imbue(std::locale::classic());
    wchar_t separator = 0;
    for (size_t i = 0; i < Count; ++i) {
        if (!(in >> separator >> numbers[i])) return false;
    }
    return static_cast<bool>(in >> separator);
}

Optional<Point> ReadPoint(const String& text) {
    int32 v[2];
    if (!ReadNumbers(text, v)) return none;
    return Point(v[0], v[1]);
}

Optional<Vec2> ReadVec2(const String& text) {
    double v[2];
    if (!ReadNumbers(text, v)) return none;
    return Vec2(v[0], v[1]);
}

Optional<RectF> ReadRectF(const String& text) {
    double v[4];
    if (!ReadNumbers(text, v)) return none;
    return RectF(v[0], v[1], v[2], v[3]);
}

bool SaveAtlas(const Image& atlas, FilePathView path) {
    // Refused by the image saver with its own message.
    if (atlas.isEmpty()) return atlas.save(FilePath(path));
    const HalvernEngine* engine = HalvernEngine::instance;
    IHalvernImageFormat* registry = engine ? engine->getImageFormat() : nullptr;
    if (!registry) return atlas.save(FilePath(path));
    const ImageFormat format = registry->getFormatFromFilePath(path);
    const ByteArray bytes = registry->encode(atlas, format);
    if (bytes.size() == 0) return false;
    return FileSystem::WriteAtomically(path, [&bytes](const FilePath& temporary) {
        BinaryWriter writer;
        if (!writer.open(temporary, OpenMode::Trunc)) return false;
        const bool written = writer.write(bytes.data(), bytes.size()) == bytes.size();
        return writer.close() && written;
    });
}

} // namespace

bool SDFFontData::saveGlyphs(FilePathView imagePath, FilePathView jsonPath) const {
    if (!SaveAtlas(m_atlas, imagePath)) return false;

    JSONWriter json;
    json.startObject();
    json.key(U"format").writeString(kFormatName);
    json.key(U"version").writeInt32(kVersion);
    json.key(U"Property").startObject();
    {
        json.key(U"familyName").writeString(m_familyName);
        json.key(U"styleName").writeString(m_styleName);
        json.key(U"baseSize").writeInt32(m_baseSize);
        json.key(U"penPos").writeString(FormatWithPlaces(m_penPos, 5));
        json.key(U"nullCharacterIndex");
        if (m_nullCharacterIndex) {
            json.writeUint32(*m_nullCharacterIndex);
        } else {
            json.writeNull();
        }
    }
    json.endObject();
    json.key(U"CodePoints").startObject();
    for (const auto& [codePoint, index] : m_glyphTable) json.key(ToString(uint64(codePoint))).writeUint32(index);
    json.endObject();
    json.key(U"Glyphs").startArray();
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        const SDFGlyphInfo& g = m_glyphs[i];
        json.startObject();
        json.key(U"index").writeUint32(static_cast<uint32>(i));
        json.key(U"bitmapRect").writeString(FormatWithPlaces(g.bitmapRect, 10));
        json.key(U"offset").writeString(FormatWithPlaces(g.offset, 5));
        json.key(U"bearingY").writeDouble(g.bearingY);
        json.key(U"xAdvance").writeDouble(g.xAdvance);
        json.key(U"yAdvance").writeDouble(g.yAdvance);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return json.save(jsonPath);
}

bool SDFFontData::loadGlyphs(FilePathView imagePath, FilePathView jsonPath) {
    if (imagePath.empty() || jsonPath.empty() || !m_glyphs.empty()) return false;
    Image image{FilePath(imagePath)};
    if (image.isEmpty()) return false;
    const JSONReader reader{jsonPath};
    if (!reader.isOpen()) return false;
    const JSONValue root = reader.root();
    if (root[U"format"].getString() != kFormatName) return false;
    if (root[U"version"].getInt32().value_or(0) > kVersion) return false;
    if (root[U"Property.familyName"].getString() != m_familyName || root[U"Property.styleName"].getString() != m_styleName ||
        root[U"Property.baseSize"].getInt32().value_or(0) != m_baseSize) {
        return false;
    }

    // Read whole before the font changes: a bad code point name throws, and indexes beyond the
    // records or a packing position outside the atlas would later reach outside them.
    Array<SDFGlyphInfo> glyphs;
    for (const JSONValue element : root[U"Glyphs"].arrayView()) {
        SDFGlyphInfo& g = glyphs.emplace_back();
        g.bitmapRect = ReadRectF(element[U"bitmapRect"].getString()).value_or(RectF(0, 0, 0, 0));
        g.offset = ReadVec2(element[U"offset"].getString()).value_or(Vec2(0, 0));
        g.bearingY = element[U"bearingY"].getDouble().value_or(0.0);
        g.xAdvance = element[U"xAdvance"].getDouble().value_or(0.0);
        g.yAdvance = element[U"yAdvance"].getDouble().value_or(0.0);
    }
    tsl::hopscotch_map<char32_t, uint32> table;
    table.max_load_factor(0.9f);
    for (const JSONMember member : root[U"CodePoints"].objectView()) {
        const uint32 codePoint = ParseInt<uint32>(member.name);
        const uint32 index = member.value.getUint32().value_or(0);
        if (index >= glyphs.size()) return false;
        table.emplace(static_cast<char32_t>(codePoint), index);
    }
    Optional<uint32> nullIndex;
    if (const JSONValue value = root[U"Property.nullCharacterIndex"]; !value.isNull()) {
        nullIndex.emplace(value.getUint32().value_or(0));
        if (*nullIndex >= glyphs.size()) return false;
    }
    const Point penPos = ReadPoint(root[U"Property.penPos"].getString()).value_or(Point(0, 0));
    if (penPos.x < 0 || penPos.y < 0 || penPos.x > image.width() || penPos.y > image.height()) return false;

    m_atlas = std::move(image);
    m_texture = DynamicTexture(m_atlas, TextureDesc::SDF);
    m_penPos = penPos;
    m_nullCharacterIndex = nullIndex;
    m_glyphTable = std::move(table);
    m_glyphs = std::move(glyphs);
    return true;
}

} // namespace hvn
