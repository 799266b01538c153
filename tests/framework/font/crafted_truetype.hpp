#pragma once
// A TrueType face made from nothing, for tests of what a face's tables make FreeType spend: each
// glyph one rectangle of a chosen box in font units, mapped from a chosen code point (cmap format
// 12), at a chosen units-per-em; optionally variation axes and named instances of chosen counts
// (an 'fvar', with an empty 'gvar' beside it, as FreeType wants both); optionally an 'sbix' strike
// of PNGs of chosen sides (tests/support/black_png.hpp: black, 1-bit grey, which FreeType decodes
// to opaque black BGRA). No hinting programs, no names: FreeType's auto-hinter takes the glyphs, as
// it takes any face without instructions.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/black_png.hpp"

namespace hvn::test {

struct CraftedGlyph {
    char32_t codePoint = 0;
    std::int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0; // yMax - yMin and xMax - xMin fit int16
    std::uint16_t advance = 0;
    std::uint32_t pngWidth = 0, pngHeight = 0; // its PNG in the 'sbix' strike; none when 0
};

struct CraftedFace {
    std::uint16_t unitsPerEm = 1000;
    std::int16_t ascender = 800, descender = -200;
    std::vector<CraftedGlyph> glyphs; // glyph 1 on, in code point order; glyph 0 an empty .notdef
    std::uint16_t axes = 0;           // none: no 'fvar' nor 'gvar'
    std::uint16_t namedInstances = 0;
    std::uint16_t sbixPixelsPerEm = 0; // none: no 'sbix' strike
    // A 'CBDT' table of its header alone, without the 'CBLC' that would index it: FreeType reads
    // the 'sbix' strike, and the font engine takes the face for its colour emoji.
    bool cbdtTag = false;
};

namespace crafted_truetype {

inline void U16(std::string& out, std::uint32_t v) {
    out += char(v >> 8);
    out += char(v);
}
inline void U32(std::string& out, std::uint32_t v) {
    U16(out, v >> 16);
    U16(out, v & 0xFFFF);
}

inline std::uint32_t Checksum(const std::string& table) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(table.data());
    const std::size_t words = table.size() / 4;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < words; ++i, p += 4) sum += std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    for (std::size_t k = 0; k < table.size() % 4; ++k) sum += std::uint32_t(p[k]) << (24 - 8 * k);
    return sum;
}

} // namespace crafted_truetype

inline std::string CraftTrueType(const CraftedFace& face) {
    using crafted_truetype::U16;
    using crafted_truetype::U32;
    const std::uint32_t glyphCount = std::uint32_t(face.glyphs.size()) + 1;
    std::int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::uint16_t widest = 0;
    std::string glyf, loca, hmtx;
    U32(loca, 0);
    U32(loca, 0);
    U16(hmtx, face.unitsPerEm / 2); // .notdef: empty, half an em
    U16(hmtx, 0);
    for (const CraftedGlyph& g : face.glyphs) {
        xMin = std::min(xMin, g.xMin);
        yMin = std::min(yMin, g.yMin);
        xMax = std::max(xMax, g.xMax);
        yMax = std::max(yMax, g.yMax);
        widest = std::max(widest, g.advance);
        // One contour of four on-curve points, clockwise, coordinates as 16-bit deltas.
        U16(glyf, 1);
        for (const std::int16_t v : {g.xMin, g.yMin, g.xMax, g.yMax}) U16(glyf, std::uint16_t(v));
        U16(glyf, 3); // the contour's last point
        U16(glyf, 0); // no instructions
        for (int i = 0; i < 4; ++i) glyf += char(0x01);
        for (const int v : {int(g.xMin), 0, g.xMax - g.xMin, 0}) U16(glyf, std::uint16_t(v));
        for (const int v : {int(g.yMin), g.yMax - g.yMin, 0, g.yMin - g.yMax}) U16(glyf, std::uint16_t(v));
        glyf.resize((glyf.size() + 3) & ~std::size_t{3});
        U32(loca, std::uint32_t(glyf.size()));
        U16(hmtx, g.advance);
        U16(hmtx, std::uint16_t(g.xMin));
    }

    std::map<std::string, std::string> tables;
    std::string& head = tables["head"];
    U32(head, 0x00010000);
    U32(head, 0x00010000); // revision
    U32(head, 0);          // checksum adjustment
    U32(head, 0x5F0F3CF5);
    U16(head, 0x000B);
    U16(head, face.unitsPerEm);
    for (int i = 0; i < 4; ++i) U32(head, 0); // created, modified
    for (const std::int16_t v : {xMin, yMin, xMax, yMax}) U16(head, std::uint16_t(v));
    U16(head, 0); // style
    U16(head, 8); // smallest readable size
    U16(head, 2); // direction hint
    U16(head, 1); // long offsets in 'loca'
    U16(head, 0);

    std::string& hhea = tables["hhea"];
    U32(hhea, 0x00010000);
    U16(hhea, std::uint16_t(face.ascender));
    U16(hhea, std::uint16_t(face.descender));
    U16(hhea, 0); // line gap
    U16(hhea, widest);
    U16(hhea, std::uint16_t(xMin));
    U16(hhea, 0);
    U16(hhea, std::uint16_t(xMax));
    U16(hhea, 1); // caret upright
    U16(hhea, 0);
    U16(hhea, 0);
    for (int i = 0; i < 4; ++i) U16(hhea, 0);
    U16(hhea, 0);
    U16(hhea, std::uint16_t(glyphCount)); // a metric for every glyph

    std::string& maxp = tables["maxp"];
    U32(maxp, 0x00010000);
    U16(maxp, std::uint16_t(glyphCount));
    U16(maxp, 4); // points
    U16(maxp, 1); // contours
    U16(maxp, 0);
    U16(maxp, 0);
    U16(maxp, 2); // zones
    for (int i = 0; i < 8; ++i) U16(maxp, 0);

    std::string& cmap = tables["cmap"];
    U16(cmap, 0);
    U16(cmap, 1);
    U16(cmap, 3);  // Windows
    U16(cmap, 10); // full Unicode
    U32(cmap, 12);
    U16(cmap, 12);
    U16(cmap, 0);
    U32(cmap, 16 + 12 * std::uint32_t(face.glyphs.size()));
    U32(cmap, 0);
    U32(cmap, std::uint32_t(face.glyphs.size()));
    for (std::uint32_t i = 0; i < face.glyphs.size(); ++i) {
        U32(cmap, face.glyphs[i].codePoint);
        U32(cmap, face.glyphs[i].codePoint);
        U32(cmap, i + 1);
    }
    tables["glyf"] = glyf;
    tables["loca"] = loca;
    tables["hmtx"] = hmtx;

    if (face.axes > 0) {
        std::string& fvar = tables["fvar"];
        U32(fvar, 0x00010000);
        U16(fvar, 16); // axes from here
        U16(fvar, 2);
        U16(fvar, face.axes);
        U16(fvar, 20);
        U16(fvar, face.namedInstances);
        U16(fvar, 4 + 4 * std::uint32_t(face.axes));
        for (std::uint32_t a = 0; a < face.axes; ++a) {
            U32(fvar, 0x41000000 + a); // tag "A" + three bytes
            U32(fvar, 0xFFFF0000);     // -1.0
            U32(fvar, 0);              // default 0
            U32(fvar, 0x00010000);     // 1.0
            U16(fvar, 0);
            U16(fvar, 256);
        }
        // Every instance at 1.0 on every axis, none the default.
        std::string instance;
        U16(instance, 257);
        U16(instance, 0);
        for (std::uint32_t a = 0; a < face.axes; ++a) U32(instance, 0x00010000);
        fvar.reserve(fvar.size() + instance.size() * face.namedInstances);
        for (std::uint32_t i = 0; i < face.namedInstances; ++i) fvar += instance;

        std::string& gvar = tables["gvar"];
        U16(gvar, 1);
        U16(gvar, 0);
        U16(gvar, face.axes);
        U16(gvar, 0); // no shared tuples
        U32(gvar, 20 + 2 * (glyphCount + 1));
        U16(gvar, std::uint16_t(glyphCount));
        U16(gvar, 0); // 16-bit offsets
        U32(gvar, 20 + 2 * (glyphCount + 1));
        for (std::uint32_t i = 0; i <= glyphCount; ++i) U16(gvar, 0); // no glyph varies
    }

    if (face.sbixPixelsPerEm > 0) {
        std::string& sbix = tables["sbix"];
        U16(sbix, 1);
        U16(sbix, 1); // bit 0 set, as the format asks
        U32(sbix, 1); // one strike
        U32(sbix, 12);
        std::string strike;
        U16(strike, face.sbixPixelsPerEm);
        U16(strike, 72); // pixels per inch
        std::string images;
        const std::uint32_t first = 4 + 4 * (glyphCount + 1);
        U32(strike, first);
        U32(strike, first); // .notdef has none
        for (const CraftedGlyph& g : face.glyphs) {
            if (g.pngWidth > 0 && g.pngHeight > 0) {
                U32(images, 0); // origin offsets
                images += "png ";
                const std::vector<std::uint8_t> png = BlackBitmapPng(g.pngWidth, g.pngHeight);
                images.append(png.begin(), png.end());
            }
            U32(strike, first + std::uint32_t(images.size()));
        }
        sbix += strike + images;
    }
    if (face.cbdtTag) U32(tables["CBDT"], 0x00030000);

    std::string sfnt;
    const auto count = std::uint16_t(tables.size());
    std::uint16_t power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    U32(sfnt, 0x00010000);
    U16(sfnt, count);
    U16(sfnt, power * 16);
    U16(sfnt, log2);
    U16(sfnt, count * 16 - power * 16);
    std::uint32_t offset = 12 + 16 * std::uint32_t(count);
    for (const auto& [tag, table] : tables) { // std::map: tags in order
        sfnt += tag;
        U32(sfnt, crafted_truetype::Checksum(table));
        U32(sfnt, offset);
        U32(sfnt, std::uint32_t(table.size()));
        offset += (std::uint32_t(table.size()) + 3) & ~3u;
    }
    sfnt.reserve(offset);
    for (const auto& [tag, table] : tables) {
        sfnt += table;
        sfnt.resize((sfnt.size() + 3) & ~std::size_t{3});
    }
    return sfnt;
}

} // namespace hvn::test
