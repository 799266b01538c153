// Glyph files of a distance-field font: the atlas image and a JSON glyph-info file
// ("OpenHalvern MSDF Font", version 1) with the properties, the glyph table and the records.
#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/image_format.hpp"
#include "framework/core/io/atomic_write.hpp"
#include "framework/core/io/binary_writer.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/json_reader.hpp"
#include "framework/core/io/json_writer.hpp"
#include "framework/core/text/formatter.hpp"
#include "framework/font/sdf_font_data.hpp"
#include "framework/media/image_format_types.hpp"

namespace hvn {
namespace {

// A double with up to decimalPlaces decimals, trailing zeros dropped (the Formatter's form).
template <class T>
String FormatWithPlaces(const T& value, int32 decimalPlaces) {
    // Callers pass points, vectors and rectangles, whose text is read back by ReadPointText,
    // ReadVec2Text and ReadRectFText.
    FormatData data;
    data.decimalPlaces = decimalPlaces;
    Formatter(data, value);
    return std::move(data.text);
}

bool SaveAtlas(const Image& atlas, FilePathView path) {
    // Refused by the image saver with its own message.
    if (atlas.isEmpty()) return atlas.save(FilePath(path));
    // Without an engine or its format registry, Image's own save does the work instead.
    const HalvernEngine* engine = HalvernEngine::instance;
    IHalvernImageFormat* registry = engine ? engine->getImageFormat() : nullptr;
    if (!registry) return atlas.save(FilePath(path));
    const ImageFormat format = registry->getFormatFromFilePath(path);
    const ByteArray bytes = registry->encode(atlas, format);
    // An empty encoding counts as failure and returns before the destination is touched.
    if (bytes.size() == 0) return false;
    return FileSystem::WriteAtomically(path, [&bytes](const FilePath& temporary) {
        BinaryWriter writer;
        if (!writer.open(temporary, OpenMode::Trunc)) return false;
        const bool written = writer.write(bytes.data(), bytes.size()) == bytes.size();
        // close comes first in the expression so that it runs even after a short write; a failed
        // close also fails the save.
        return writer.close() && written;
    });
}

} // namespace

bool SDFFontData::saveGlyphs(FilePathView imagePath, FilePathView jsonPath) const {
    // The image goes first, so when it cannot be saved the JSON file is left as it was.
    if (!SaveAtlas(m_atlas, imagePath)) return false;

    JSONWriter json;
    json.startObject();
    json.key(U"format").writeString(detail::SDFGlyphInfoFormat);
    json.key(U"version").writeInt32(detail::SDFGlyphInfoVersion);
    // The key names here and below must match the paths ReadSDFGlyphInfo looks up, such as
    // "Property.baseSize".
    json.key(U"Property").startObject();
    {
        json.key(U"familyName").writeString(m_familyName);
        json.key(U"styleName").writeString(m_styleName);
        json.key(U"baseSize").writeInt32(m_baseSize);
        // Saved so that a font loaded from these files continues packing from the same position.
        json.key(U"penPos").writeString(FormatWithPlaces(m_penPos, 5));
        json.key(U"nullCharacterIndex");
        // An explicit null stands for "no such record", since 0 is a valid record index.
        if (m_nullCharacterIndex) {
            json.writeUint32(*m_nullCharacterIndex);
        } else {
            json.writeNull();
        }
    }
    json.endObject();
    json.key(U"CodePoints").startObject();
    // The key is the code point in decimal: 'A' is written as "65", with its position in m_glyphs
    // as the value.
    for (const auto& [codePoint, index] : m_glyphTable) json.key(ToString(uint64(codePoint))).writeUint32(index);
    json.endObject();
    json.key(U"Glyphs").startArray();
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        const SDFGlyphInfo& g = m_glyphs[i];
        json.startObject();
        // For information only: the reader numbers records by their place in the array, so the
        // array must keep the order of m_glyphs.
        json.key(U"index").writeUint32(static_cast<uint32>(i));
        json.key(U"bitmapRect").writeString(FormatWithPlaces(g.bitmapRect, 10));
        // Five decimals are kept here against ten for the rectangle, so finer parts of an offset
        // do not survive a save and load.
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

// Everything is read and checked in locals first; the members change only after the last check, so
// a false return or a ParseError leaves the font as it was.
bool SDFFontData::loadGlyphs(FilePathView imagePath, FilePathView jsonPath) {
    if (imagePath.empty() || jsonPath.empty() || !m_glyphs.empty()) return false;
    Image image{FilePath(imagePath)};
    if (image.isEmpty()) return false;
    const JSONReader reader{jsonPath};
    if (!reader.isOpen()) return false;
    // Needs the image size, so it has to come before the image is moved into m_atlas.
    Optional<detail::SDFGlyphInfoContents> contents =
        detail::ReadSDFGlyphInfo(reader.root(), m_familyName, m_styleName, m_baseSize, image.size());
    if (!contents) return false;

    m_atlas = std::move(image);
    // Made from m_atlas, hence after the move above.
    m_texture = DynamicTexture(m_atlas, TextureDesc::SDF);
    m_penPos = contents->penPos;
    m_nullCharacterIndex = contents->nullCharacterIndex;
    // Table and records are replaced together, because the table's values are positions in
    // m_glyphs.
    m_glyphTable = std::move(contents->glyphTable);
    m_glyphs = std::move(contents->glyphs);
    return true;
}

} // namespace hvn
