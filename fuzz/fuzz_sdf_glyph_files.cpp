// Arbitrary bytes as a distance-field font's two glyph files: the first four bytes (little-endian)
// give the length of the atlas picture that follows, the rest is the glyph-info file. Both are
// loaded into the null font (whose family and style are empty and base size 0, as the seeds
// name them) and the glyphs they hold are then laid out: every character maps to a record.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/error.hpp"
#include "framework/core/unicode.hpp"
#include "framework/font/sdf_font_data.hpp"
#include "fuzz_engine.hpp"
#include "fuzz_scratch.hpp"

namespace {

struct Setup {
    hvn::FilePath image, info;
};

Setup* g_setup = nullptr;

volatile double g_sink;

void Store(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    g_setup = new Setup;
    g_setup->image = hvn::Unicode::FromUTF8((FuzzScratchFolder() / "atlas.png").string());
    g_setup->info = hvn::Unicode::FromUTF8((FuzzScratchFolder() / "atlas.json").string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzEngine engine;
    if (size < 4) {
        return 0;
    }
    const std::size_t imageSize = std::min<std::size_t>(
        size - 4, data[0] | (std::size_t{data[1]} << 8) | (std::size_t{data[2]} << 16) | (std::size_t{data[3]} << 24));
    Store(FuzzScratchFolder() / "atlas.png", data + 4, imageSize);
    Store(FuzzScratchFolder() / "atlas.json", data + 4 + imageSize, size - 4 - imageSize);

    hvn::SDFFontData font;
    try {
        if (!font.loadGlyphs(g_setup->image, g_setup->info)) {
            return 0;
        }
    } catch (const hvn::ParseError&) {
        return 0;
    }
    hvn::String text = U"A\tz \n\U0000E000?";
    for (const auto& [codePoint, index] : font.glyphTable()) {
        const hvn::SDFGlyphInfo* glyph = font.findGlyph(codePoint);
        if (glyph == nullptr || index >= font.glyphInfos().size()) {
            std::abort();
        }
        text.push_back(codePoint);
    }
    double sum = 0;
    for (const hvn::SDFGlyph& glyph : font.getGlyphs(text)) {
        sum += glyph.xAdvance + glyph.offset.x;
    }
    for (const double advance : font.getXAdvances(24.0, text)) {
        sum += advance;
    }
    sum += font.region(24.0, text, 1.2).w + font.boundingRect(12.0, text, 1.0).h;
    g_sink = sum;
    return 0;
}
