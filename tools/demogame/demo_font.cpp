// The font sheet: 16-segment glyphs drawn as 1.5-pixel strokes in a 6 x 12 box of each 8 x 16 cell.
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "tools/demogame/demo_media.hpp"

namespace demogame {

namespace {

// The box: columns 1, 4 and 7, rows 2, 8 and 14 of the cell (cell origin at the top-left).
constexpr double kX0 = 1.0, kX1 = 4.0, kX2 = 7.0;
constexpr double kY0 = 2.0, kY1 = 8.0, kY2 = 14.0;
constexpr double kHalfStroke = 0.75;

struct Segment {
    const char* name;
    Vec a, b;
};

// The sixteen segments, plus two dots for punctuation.
constexpr Segment kSegments[] = {
    {"a1", {kX0, kY0}, {kX1, kY0}}, {"a2", {kX1, kY0}, {kX2, kY0}}, {"b", {kX2, kY0}, {kX2, kY1}},
    {"c", {kX2, kY1}, {kX2, kY2}},  {"d2", {kX1, kY2}, {kX2, kY2}}, {"d1", {kX0, kY2}, {kX1, kY2}},
    {"e", {kX0, kY1}, {kX0, kY2}},  {"f", {kX0, kY0}, {kX0, kY1}},  {"g1", {kX0, kY1}, {kX1, kY1}},
    {"g2", {kX1, kY1}, {kX2, kY1}}, {"h", {kX0, kY0}, {kX1, kY1}},  {"i", {kX1, kY0}, {kX1, kY1}},
    {"j", {kX2, kY0}, {kX1, kY1}},  {"k", {kX0, kY2}, {kX1, kY1}},  {"l", {kX1, kY1}, {kX1, kY2}},
    {"m", {kX2, kY2}, {kX1, kY1}},  {"dot", {kX1, kY2}, {kX1, kY2}}, {"dot2", {kX1, 5.0}, {kX1, 5.0}},
};

// Our own masks, by segment names; lower-case letters use the capitals.
const std::pair<char, const char*> kGlyphs[] = {
    {'0', "a1 a2 b c d1 d2 e f j k"}, {'1', "b c j"},
    {'2', "a1 a2 b g1 g2 e d1 d2"},   {'3', "a1 a2 b c d1 d2 g2"},
    {'4', "f g1 g2 b c"},             {'5', "a1 a2 f g1 g2 c d1 d2"},
    {'6', "a1 a2 f e d1 d2 c g1 g2"}, {'7', "a1 a2 b c"},
    {'8', "a1 a2 b c d1 d2 e f g1 g2"}, {'9', "a1 a2 b c d1 d2 f g1 g2"},
    {'A', "a1 a2 b c e f g1 g2"},     {'B', "a1 a2 b c d1 d2 i l g2"},
    {'C', "a1 a2 f e d1 d2"},         {'D', "a1 a2 b c d1 d2 i l"},
    {'E', "a1 a2 f e d1 d2 g1"},      {'F', "a1 a2 f e g1"},
    {'G', "a1 a2 f e d1 d2 c g2"},    {'H', "f e b c g1 g2"},
    {'I', "a1 a2 i l d1 d2"},         {'J', "b c d1 d2 e"},
    {'K', "f e g1 j m"},              {'L', "f e d1 d2"},
    {'M', "f e b c h j"},             {'N', "f e b c h m"},
    {'O', "a1 a2 b c d1 d2 e f"},     {'P', "a1 a2 b f e g1 g2"},
    {'Q', "a1 a2 b c d1 d2 e f m"},   {'R', "a1 a2 b f e g1 g2 m"},
    {'S', "a1 a2 f g1 g2 c d1 d2"},   {'T', "a1 a2 i l"},
    {'U', "f e d1 d2 c b"},           {'V', "f e k j"},
    {'W', "f e b c k m"},             {'X', "h j k m"},
    {'Y', "h j l"},                   {'Z', "a1 a2 j k d1 d2"},
    {'.', "dot"},                     {',', "k"},
    {':', "dot dot2"},                {';', "dot2 k"},
    {'!', "i dot"},                   {'?', "a1 a2 b g2 dot"},
    {'-', "g1 g2"},                   {'+', "g1 g2 i l"},
    {'*', "g1 g2 h i j k l m"},       {'/', "j k"},
    {'=', "g1 g2 d1 d2"},             {'%', "j k a1 f d2 c"},
    {'(', "a2 i l d2"},               {')', "a1 i l d1"},
    {'<', "j m"},                     {'>', "h k"},
    {'\'', "i"},                      {'"', "f b"},
    {'_', "d1 d2"},                   {'#', "b c e f g1 g2 i l"},
};

const char* MaskOf(char code) {
    if (code >= 'a' && code <= 'z') {
        code = static_cast<char>(code - 'a' + 'A');
    }
    for (const auto& [c, mask] : kGlyphs) {
        if (c == code) {
            return mask;
        }
    }
    return "";
}

std::vector<Layer> GlyphLayers(char code) {
    std::vector<Layer> layers;
    std::istringstream names(MaskOf(code));
    for (std::string name; names >> name;) {
        for (const Segment& s : kSegments) {
            if (name == s.name) {
                const double radius = s.a.x == s.b.x && s.a.y == s.b.y ? 1.0 : kHalfStroke;
                // Layer points are relative to the cell centre (4, 8).
                const Vec a{s.a.x - 4.0, s.a.y - 8.0}, b{s.b.x - 4.0, s.b.y - 8.0};
                layers.push_back({[=](Vec p) { return SdSegment(p, a, b) - radius; },
                                  [](Vec) { return Rgba{1.0, 1.0, 1.0, 1.0}; }});
            }
        }
    }
    return layers;
}

} // namespace

hvn::Image DrawFontSheet() {
    hvn::Image image(kFontSheetWidth, kFontSheetHeight, hvn::Color(0, 0, 0, 0));
    constexpr std::int32_t perRow = kFontSheetWidth / kGlyphWidth;
    for (std::int32_t i = 0; i < kGlyphCount; ++i) {
        const auto code = static_cast<char>(32 + i);
        const std::int32_t x = (i % perRow) * kGlyphWidth, y = (i / perRow) * kGlyphHeight;
        if (code == 127) {
            // The solid block.
            PaintCell(image, x, y, kGlyphWidth, kGlyphHeight, [](Vec p) {
                return SdBox(p, 3.0, 6.0) <= 0.0 ? Rgba{1.0, 1.0, 1.0, 1.0} : Rgba{};
            });
            continue;
        }
        const std::vector<Layer> layers = GlyphLayers(code);
        PaintCell(image, x, y, kGlyphWidth, kGlyphHeight, [&](Vec p) { return Composite(layers, p); });
    }
    return image;
}

} // namespace demogame
