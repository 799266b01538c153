#pragma once
// Procedural drawing for the demo game's pictures: signed-distance shapes painted into an
// hvn::Image with 2 x 2 supersampling, a fixed-seed generator and value noise for the tiles, and
// PNG encoding. Everything is deterministic: the same calls give the same bytes.
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/media/image.hpp"

namespace demogame {

using Bytes = std::vector<std::uint8_t>;

struct Vec {
    double x = 0.0;
    double y = 0.0;
};

// Straight (not premultiplied) colour, channels 0 to 1.
struct Rgba {
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
};

Rgba RgbaOf(std::uint32_t argb);

// Signed distances, negative inside.
double SdCircle(Vec p, double radius);
double SdBox(Vec p, double halfWidth, double halfHeight);
double SdTriangle(Vec p, Vec a, Vec b, Vec c);
double SdSegment(Vec p, Vec a, Vec b);

// A shader: the colour at a point relative to the cell's centre, pixels (y grows downwards).
using Shader = std::function<Rgba(Vec)>;

// A shader layer: colour where the distance is inside.
struct Layer {
    std::function<double(Vec)> distance;
    std::function<Rgba(Vec)> color;
};
// Layers composited back to front with "over".
Rgba Composite(const std::vector<Layer>& layers, Vec p);

// Paints the cell (x, y, w, h) of the image: each pixel is the mean of the shader at four
// sub-pixel points, the cell's centre the origin.
void PaintCell(hvn::Image& image, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
               const Shader& shader);

// A linear congruential generator with a fixed seed (numerical recipes constants).
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state;
    }

private:
    std::uint32_t m_state;
};

// Smooth value noise in 0 to 1 over a lattice of `cell` pixels, repeating every `period` cells.
double ValueNoise(double x, double y, double cell, std::int32_t period, std::uint32_t seed);

// The picture encoded as PNG; throws hvn::Error when the encoder fails.
Bytes EncodePng(const hvn::Image& image);

} // namespace demogame
