/*
 * Builds mipmap levels on the CPU by repeated halving. GenerateMipmaps counts the levels from the
 * dimensions alone, then has ReduceByHalf make each level from the one before it. An empty image
 * gives an empty result in both functions.
 */
#include <algorithm>
#include <cmath>

#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"

namespace hvn::detail {

Image ReduceByHalf(const Image& image) {
    if (image.isEmpty()) return Image();
    const int32 W = image.width(), H = image.height();
    const int32 w = std::max(1, W / 2), h = std::max(1, H / 2);
    // The step puts the first and last target pixels on the source's edge pixels: W = 8 and w = 4
    // give 7/3, sampling 0, 2.33, 4.67 and 7. A one-pixel target would divide by zero, so it uses
    // 1.
    const float sx = float(W - 1) / float(w < 2 ? 1 : w - 1);
    const float sy = float(H - 1) / float(h < 2 ? 1 : h - 1);
    Image result(static_cast<size_t>(w), static_cast<size_t>(h));
    for (int32 y = 0; y < h; ++y) {
        const float fyPos = float(y) * sy;
        const int32 y0 = int32(std::floor(fyPos));
        const float fy = fyPos - float(y0);
        // The last row has no lower neighbour, so it is blended with itself.
        const int32 y1 = std::min(H - 1, y0 + 1);
        for (int32 x = 0; x < w; ++x) {
            const float fxPos = float(x) * sx;
            const int32 x0 = int32(std::floor(fxPos));
            const float fx = fxPos - float(x0);
            const int32 x1 = std::min(W - 1, x0 + 1);
            const Color& s00 = image[y0][x0];
            const Color& s10 = image[y0][x1];
            const Color& s01 = image[y1][x0];
            const Color& s11 = image[y1][x1];
            const auto mix = [&](uint8 a00, uint8 a10, uint8 a01, uint8 a11) {
                return uint8((float(a01) * (1 - fx) + float(a11) * fx) * fy + (float(a00) * (1 - fx) + float(a10) * fx) * (1 - fy));
            };
            result[y][x] = Color(mix(s00.r, s10.r, s01.r, s11.r), mix(s00.g, s10.g, s01.g, s11.g), mix(s00.b, s10.b, s01.b, s11.b),
                                 mix(s00.a, s10.a, s01.a, s11.a));
        }
    }
    return result;
}

Array<Image> GenerateMipmaps(const Image& image) {
    Array<Image> chain;
    if (image.isEmpty()) return chain;
    int32 w = image.width(), h = image.height();
    size_t levels = 0;
    // Stops once either side is 1: 8 x 2 yields only 4 x 1.
    while (w > 1 && h > 1) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        ++levels;
    }
    chain.reserve(levels);
    for (size_t i = 0; i < levels; ++i) chain.push_back(ReduceByHalf(i == 0 ? image : chain.back()));
    return chain;
}

} // namespace hvn::detail
