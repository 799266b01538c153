#pragma once
// Writes PNG files of any colour type and bit depth straight through libpng, so the decoder
// can be tested on layouts its own encoder never produces.
#include <png.h>

#include <csetjmp>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/base/types.hpp"

namespace hvn::test {

struct PngSpec {
    uint32 width = 1;
    uint32 height = 1;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGBA;
    // Packed rows as libpng takes them: samples big-endian, sub-byte samples packed from the
    // most significant bit.
    std::vector<std::vector<uint8>> rows;
    std::vector<png_color> palette;
    std::vector<uint8> transparency;  // tRNS for palette images
    png_color_16 transparentColor{};  // tRNS for grey and RGB images
    bool hasTransparentColor = false;
    double gamma = 0.0;               // gAMA when not 0
    bool interlaced = false;
    // Written before the image: PNG_TEXT_COMPRESSION_NONE makes a tEXt, _zTXt a zTXt, and
    // PNG_ITXT_COMPRESSION_NONE or _zTXt an iTXt.
    struct Text {
        int compression;
        std::string key;
        std::string text;
    };
    std::vector<Text> texts;
};

inline PngSpec Spec(uint32 width, uint32 height, int bitDepth, int colorType, std::vector<std::vector<uint8>> rows) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitDepth = bitDepth;
    spec.colorType = colorType;
    spec.rows = std::move(rows);
    return spec;
}

inline std::vector<uint8> WritePng(const PngSpec& spec) {
    struct Sink {
        static void write(png_structp png, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<uint8>*>(png_get_io_ptr(png));
            out->insert(out->end(), data, data + length);
        }
        static void flush(png_structp) {}
    };
    std::vector<uint8> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    for (const auto& row : spec.rows) rows.push_back(const_cast<png_bytep>(row.data()));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Sink::write, Sink::flush);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) {
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    }
    if (!spec.transparency.empty()) {
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    }
    if (spec.hasTransparentColor) png_set_tRNS(png, info, nullptr, 0, &spec.transparentColor);
    if (spec.gamma != 0.0) png_set_gAMA(png, info, spec.gamma);
    std::vector<png_text> texts;
    for (const PngSpec::Text& t : spec.texts) {
        png_text text{};
        text.compression = t.compression;
        text.key = const_cast<png_charp>(t.key.c_str());
        text.text = const_cast<png_charp>(t.text.c_str());
        text.text_length = t.text.size();
        texts.push_back(text);
    }
    if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace hvn::test
