#pragma once
// Emoji and icon glyphs as images, rendered by the engine's font subsystem, which owns the
// colour-emoji face and the two icon faces. Every function gives an empty image when no engine
// or font subsystem runs, the face is missing, or the face lacks the glyph.
#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"
#include "framework/media/image.hpp"

namespace hvn {

// The code points of one emoji (a sequence may join several into one glyph).
struct Emoji {
    String codePoints;

    // The size of the colour-emoji face's images.
    static constexpr Point ImageSize{136, 128};

    Emoji() = default;
    explicit Emoji(StringView emoji) : codePoints(emoji) {}

    // The colour glyph, alpha un-premultiplied, in R, G, B, A order.
    static Image CreateImage(StringView codePoints);
    // The glyph's coverage as alpha over white.
    static Image CreateSilhouetteImage(StringView codePoints);
};

// One code point of the icon faces and the pixel size to render it at.
struct Icon {
    uint32 code = 0;
    int32 size = 0;

    Icon() = default;
    constexpr Icon(uint32 code_, int32 size_) noexcept : code(code_), size(size_) {}

    // The glyph rendered at size pixels, white with the coverage as alpha.
    static Image CreateImage(uint32 code, int32 size);
    // A multi-channel distance field of the glyph's outline (one font unit / 64 = scale pixels,
    // a one-unit margin), opaque, empty when no face holds the code.
    static Image CreateMSDFImage(uint32 code, double scale);
};

} // namespace hvn
