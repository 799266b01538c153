#include "tools/demogame/demo_canvas.hpp"

#include <algorithm>
#include <cmath>

#include "framework/core/base/error.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/media/image_format_png.hpp"

namespace demogame {

namespace {

double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 0x9E3779B1u) ^ (static_cast<std::uint32_t>(y) * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

} // namespace

Rgba RgbaOf(std::uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, (argb >> 24) / 255.0};
}

double SdCircle(Vec p, double radius) { return std::hypot(p.x, p.y) - radius; }

double SdBox(Vec p, double halfWidth, double halfHeight) {
    const double dx = std::abs(p.x) - halfWidth;
    const double dy = std::abs(p.y) - halfHeight;
    return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) + std::min(std::max(dx, dy), 0.0);
}

double SdSegment(Vec p, Vec a, Vec b) {
    const Vec pa = Sub(p, a);
    const Vec ba = Sub(b, a);
    const double len = Dot(ba, ba);
    const double h = len > 0.0 ? std::clamp(Dot(pa, ba) / len, 0.0, 1.0) : 0.0;
    return std::hypot(pa.x - ba.x * h, pa.y - ba.y * h);
}

double SdTriangle(Vec p, Vec a, Vec b, Vec c) {
    const double d = std::min({SdSegment(p, a, b), SdSegment(p, b, c), SdSegment(p, c, a)});
    const auto side = [&](Vec u, Vec v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
    const double s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    const bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    return inside ? -d : d;
}

Rgba Composite(const std::vector<Layer>& layers, Vec p) {
    Rgba out;
    for (const Layer& layer : layers) {
        if (layer.distance(p) > 0.0) {
            continue;
        }
        const Rgba c = layer.color(p);
        const double a = c.a + out.a * (1.0 - c.a);
        if (a <= 0.0) {
            continue;
        }
        out.r = (c.r * c.a + out.r * out.a * (1.0 - c.a)) / a;
        out.g = (c.g * c.a + out.g * out.a * (1.0 - c.a)) / a;
        out.b = (c.b * c.a + out.b * out.a * (1.0 - c.a)) / a;
        out.a = a;
    }
    return out;
}

void PaintCell(hvn::Image& image, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
               const Shader& shader) {
    static constexpr double kOffsets[2] = {0.25, 0.75};
    for (std::int32_t py = 0; py < h; ++py) {
        for (std::int32_t px = 0; px < w; ++px) {
            // Premultiplied sums, so that transparent samples carry no colour.
            double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
            for (const double oy : kOffsets) {
                for (const double ox : kOffsets) {
                    const Rgba c = shader({px + ox - w / 2.0, py + oy - h / 2.0});
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            const auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
            hvn::Color& out = image[static_cast<std::size_t>(y + py)][x + px];
            out = a > 0.0 ? hvn::Color(byte(r / a), byte(g / a), byte(b / a), byte(a / 4.0)) : hvn::Color(0, 0, 0, 0);
        }
    }
}

double ValueNoise(double x, double y, double cell, std::int32_t period, std::uint32_t seed) {
    const double fx = x / cell, fy = y / cell;
    const auto ix = static_cast<std::int32_t>(std::floor(fx));
    const auto iy = static_cast<std::int32_t>(std::floor(fy));
    const double tx = fx - ix, ty = fy - iy;
    const auto at = [&](std::int32_t gx, std::int32_t gy) {
        const std::int32_t wx = ((gx % period) + period) % period;
        const std::int32_t wy = ((gy % period) + period) % period;
        return (Hash(wx, wy, seed) >> 8) / 16777216.0;
    };
    const double sx = tx * tx * (3.0 - 2.0 * tx), sy = ty * ty * (3.0 - 2.0 * ty);
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

Bytes EncodePng(const hvn::Image& image) {
    hvn::MemoryWriter writer;
    if (!hvn::ImageFormat_PNG{}.encode(image, writer)) {
        throw hvn::Error(U"demogame: PNG encoding failed");
    }
    const hvn::ByteArray bytes = writer.takeByteArray();
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return Bytes(begin, begin + bytes.size());
}

} // namespace demogame
