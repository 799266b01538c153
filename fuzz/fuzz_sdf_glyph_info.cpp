// Arbitrary bytes as a distance-field font's glyph-info file: parsed as JSON, then read for the
// font that the document itself names (so that most inputs pass the font checks) and a small
// atlas; every record, table entry and index must stay within bounds.
#include <cstdint>
#include <memory>

#include "framework/core/base/error.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/json_reader.hpp"
#include "framework/core/io/text_reader.hpp"
#include "framework/font/sdf_glyph_info.hpp"

namespace {

volatile std::uint64_t g_sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bytes = std::make_shared<hvn::ByteArray>();
    bytes->create(data, size);
    hvn::TextReader text(bytes, hvn::TextEncoding::UTF8);
    hvn::JSONReader reader;
    if (!reader.parse(text.readAll())) return 0;
    const hvn::JSONValue root = reader.root();
    try {
        const auto contents = hvn::detail::ReadSDFGlyphInfo(
            root, root[U"Property.familyName"].getString(), root[U"Property.styleName"].getString(),
            root[U"Property.baseSize"].getInt32().value_or(0), hvn::Point(256, 256));
        if (!contents) return 0;
        std::uint64_t sum = static_cast<std::uint64_t>(contents->penPos.x) + contents->glyphs.size();
        for (const auto& [codePoint, index] : contents->glyphTable) {
            sum += static_cast<std::uint64_t>(contents->glyphs.at(index).xAdvance != 0) + codePoint;
        }
        if (contents->nullCharacterIndex) sum += contents->glyphs.at(*contents->nullCharacterIndex).bitmapRect.w != 0;
        g_sink = sum;
    } catch (const hvn::ParseError&) {
    }
    return 0;
}
