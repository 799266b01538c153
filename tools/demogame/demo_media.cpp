/*
 * Draws the demo's sprite and tile banks from formulas and returns them as PNG bytes. For sprites,
 * small helpers pair a distance function with a colour to make a layer, Shade turns a list of
 * layers into one shader, and Paint runs it over the pattern's cell from the table. Tiles need no
 * layers: TileBank asks one function for the colour at each point of each tile. Noise seeds are
 * fixed and no state is kept between calls, so the drawing functions can be called in any order.
 */
#include "tools/demogame/demo_media.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace demogame {

// Pattern n is at index n - 1. Paint and AddMainSprite both read this table, so a moved cell moves
// in the picture and in the asset together. Cells of one bank must not overlap and must stay
// within its 256 pixels; the top row of bank 0 ends at 232 + 16 = 248.
const std::array<PatternCell, kMainPatterns> kMainPatternCells = {{
    {0, 0, 0, 32, 32},     // 1 ship
    {0, 32, 0, 32, 32},    // 2 ship banked left
    {0, 64, 0, 32, 32},    // 3 ship banked right
    {0, 96, 0, 8, 16},     // 4 shot
    {0, 104, 0, 24, 24},   // 5 popcorn
    {0, 128, 0, 32, 32},   // 6 fighter
    {0, 160, 0, 32, 32},   // 7 turret
    {0, 192, 0, 8, 8},     // 8 small bullet
    {0, 200, 0, 16, 16},   // 9 large bullet
    {0, 216, 0, 16, 16},   // 10 item P
    {0, 232, 0, 16, 16},   // 11 item B
    {0, 0, 32, 32, 32},    // 12-15 explosion
    {0, 32, 32, 32, 32},
    {0, 64, 32, 32, 32},
    {0, 96, 32, 32, 32},
    {1, 0, 0, 160, 160},   // 16 bomb
    {1, 0, 160, 128, 96},  // 17 boss
}};

namespace {

using Layers = std::vector<Layer>;

// Converts the colour once and ignores the point, for layers of one flat colour.
std::function<Rgba(Vec)> Solid(std::uint32_t argb) {
    const Rgba c = RgbaOf(argb);
    return [c](Vec) { return c; };
}

// Subtracting the centre moves the sample point, so the distance function can work around the
// origin. The distance is negative inside the shape.
Layer Disc(Vec centre, double radius, std::uint32_t argb) {
    return {[=](Vec p) { return SdCircle({p.x - centre.x, p.y - centre.y}, radius); }, Solid(argb)};
}

// `hw` and `hh` are half sizes: the shot's 2.0 by 6.5 is a bar of 4 x 13 pixels.
Layer Box(Vec centre, double hw, double hh, std::uint32_t argb) {
    return {[=](Vec p) { return SdBox({p.x - centre.x, p.y - centre.y}, hw, hh); }, Solid(argb)};
}

Layer Tri(Vec a, Vec b, Vec c, std::uint32_t argb) {
    return {[=](Vec p) { return SdTriangle(p, a, b, c); }, Solid(argb)};
}

// Taking the half width off the distance to a line segment gives a bar with round ends, twice
// `halfWidth` thick.
Layer Stroke(Vec a, Vec b, double halfWidth, std::uint32_t argb) {
    return {[=](Vec p) { return SdSegment(p, a, b) - halfWidth; }, Solid(argb)};
}

// The absolute value turns the distance to a disc into the distance to its outline, which leaves a
// band on both sides of it. Radius 10 with half width 1.2 covers 8.8 to 11.2 from the centre.
Layer Ring(Vec centre, double radius, double halfWidth, std::uint32_t argb) {
    return {[=](Vec p) { return std::abs(SdCircle({p.x - centre.x, p.y - centre.y}, radius)) - halfWidth; }, Solid(argb)};
}

// A disc whose alpha falls from the centre outwards.
Layer Glow(double radius, std::uint32_t core, std::uint32_t rim) {
    const Rgba a = RgbaOf(core), b = RgbaOf(rim);
    return {[=](Vec p) { return SdCircle(p, radius); },
            [=](Vec p) {
                // Goes from 0 at the centre to 1 at the rim. The clamp keeps a sample just beyond
                // the rim at the rim colour instead of running past it. Colour and alpha both
                // follow t, so from 0xFF to 0x60 the alpha is about 0xB0 halfway out.
                const double t = std::clamp(std::hypot(p.x, p.y) / radius, 0.0, 1.0);
                return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
            }};
}

// The layers are moved into the closure, so the shader owns them and can outlive the call. Lists
// run from back to front, as with the ship's cockpit, which comes after its hull.
Shader Shade(Layers layers) {
    return [layers = std::move(layers)](Vec p) { return Composite(layers, p); };
}

// The ship: an arrow triangle with a cockpit disc; `lean` narrows one wing for the banked frames.
Layers Ship(double lean) {
    // The signs keep the wings apart: a lean of 5 moves the left wing tip from -13 to -8 and
    // leaves the right at 13, while -5 moves the right tip to 8. The nose is at y -14, as y grows
    // downwards.
    return {Tri({0, -14}, {-13 + std::max(lean, 0.0), 13}, {13 + std::min(lean, 0.0), 13}, 0xFF3070E0),
            Tri({0, -10}, {-6, 10}, {6, 10}, 0xFF80B0FF), Disc({0, -1}, 3.5, 0xFFFFF060)};
}

// A letter made of strokes on a rounded square (the items).
Layers Item(std::uint32_t colour, bool bomb) {
    // Half size 5 plus a rounding of 2.5 reaches 7.5 from the centre, which just fits the 16-pixel
    // cell.
    Layers layers = {{[](Vec p) { return SdBox(p, 5.0, 5.0) - 2.5; }, Solid(colour)}};
    const std::uint32_t ink = 0xFFFFFFFF;
    const double w = 0.8;
    // These four strokes make a P; the two added for the bomb close the lower bowl and turn it
    // into a B.
    layers.push_back(Stroke({-2.5, -4.5}, {-2.5, 4.5}, w, ink));
    layers.push_back(Stroke({-2.5, -4.5}, {2.0, -4.5}, w, ink));
    layers.push_back(Stroke({2.5, -4.0}, {2.5, -0.5}, w, ink));
    layers.push_back(Stroke({-2.5, 0.0}, {2.0, 0.0}, w, ink));
    if (bomb) {
        layers.push_back(Stroke({2.5, 0.5}, {2.5, 4.0}, w, ink));
        layers.push_back(Stroke({-2.5, 4.5}, {2.0, 4.5}, w, ink));
    }
    return layers;
}

// Frame k (0 to 3) of the explosion: rings of growing radius and falling alpha.
Layers Explosion(std::int32_t k) {
    // At k = 3 the radius is 13.1 and the half width 2.4, so the ring ends at 15.5, just inside
    // the 32-pixel cell. One more step would cross its edge.
    const double r = 3.5 + 3.2 * k;
    // Gives 255, 200, 145 and 90 for the four frames. From k = 5 the value would be negative and
    // wrap round in the unsigned alpha.
    const auto alpha = static_cast<std::uint32_t>(255 - 55 * k);
    return {Disc({0, 0}, r * 0.6, (alpha / 2) << 24 | 0xFFE080), Ring({0, 0}, r, 1.2 + 0.4 * k, alpha << 24 | 0xFF8020),
            Ring({0, 0}, r * 0.55, 1.0, alpha << 24 | 0xFFFF80)};
}

// Starts fully transparent, so whatever no shape covers stays see-through.
hvn::Image NewBank() { return hvn::Image(kBankSide, kBankSide, hvn::Color(0, 0, 0, 0)); }

// `pattern` counts from 1. The cell's bank number is not looked at, so the caller must pass the
// image of the right bank.
void Paint(hvn::Image& image, std::int32_t pattern, const Shader& shader) {
    const PatternCell& c = kMainPatternCells[static_cast<std::size_t>(pattern - 1)];
    PaintCell(image, c.x, c.y, c.w, c.h, shader);
}

// A 8 x 2 bank of 32-pixel tiles, each from its own shader with pixel coordinates inside the tile.
Bytes TileBank(const std::function<Rgba(std::int32_t tile, double x, double y)>& tile) {
    hvn::Image image(kTileColumns * kTileSide, kTileRows * kTileSide, hvn::Color(0, 0, 0, 255));
    for (std::int32_t t = 0; t < kTileColumns * kTileRows; ++t) {
        // Tile 10 goes to column 2, row 1, at pixel (64, 32). The shader's points are measured
        // from the cell's centre; adding half a side makes them run from 0 to 32 from its top-left
        // corner.
        PaintCell(image, (t % kTileColumns) * kTileSide, (t / kTileColumns) * kTileSide, kTileSide, kTileSide,
                  [&](Vec p) { return tile(t, p.x + kTileSide / 2.0, p.y + kTileSide / 2.0); });
    }
    return EncodePng(image);
}

// The clamp matters to callers whose weight can leave the range, such as the sea's, where a sine
// is added to the noise. The result is opaque whatever the alpha of `a` and `b`.
Rgba Mix(Rgba a, Rgba b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0};
}

Rgba Scale(Rgba c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

} // namespace

Bytes DrawMainBank0() {
    hvn::Image image = NewBank();
    Paint(image, 1, Shade(Ship(0.0)));
    Paint(image, 2, Shade(Ship(5.0)));
    Paint(image, 3, Shade(Ship(-5.0)));
    Paint(image, 4, Shade({Box({0, 0}, 2.0, 6.5, 0xFFFFFFA0), Box({0, 1}, 1.0, 5.0, 0xFFFFFFFF)}));
    // Two mirrored triangles share the vertical axis and make a diamond 22 pixels across.
    Paint(image, 5, Shade({Tri({0, -11}, {-11, 0}, {0, 11}, 0xFFE04080), Tri({0, -11}, {11, 0}, {0, 11}, 0xFFE04080),
                           Disc({0, 0}, 3.5, 0xFFFFC0E0)}));
    Paint(image, 6, Shade({Tri({0, 14}, {-15, -12}, {15, -12}, 0xFF40A040), Tri({0, 6}, {-5, -10}, {5, -10}, 0xFF90E090),
                           Disc({0, -2}, 3.0, 0xFFFF4040)}));
    // Order counts here: the barrel, from y 1 to 15 and so pointing down, covers the ring, and the
    // hub covers the barrel's upper end.
    Paint(image, 7, Shade({Disc({0, 0}, 13.0, 0xFF707880), Ring({0, 0}, 10.0, 1.2, 0xFFB0B8C0),
                           Box({0, 8}, 2.5, 7.0, 0xFF404850), Disc({0, 0}, 5.0, 0xFFC04030)}));
    Paint(image, 8, Shade({Glow(3.8, 0xFFFFFFFF, 0x60FF4080)}));
    Paint(image, 9, Shade({Glow(7.5, 0xFFFFFFFF, 0x604080FF)}));
    Paint(image, 10, Shade(Item(0xFFD03030, false)));
    Paint(image, 11, Shade(Item(0xFF3050D0, true)));
    // Pattern 12 + k is explosion frame k, the order in which the sprite's animation lists them.
    for (std::int32_t k = 0; k < 4; ++k) {
        Paint(image, 12 + k, Shade(Explosion(k)));
    }
    return EncodePng(image);
}

Bytes DrawMainBank1() {
    hvn::Image image = NewBank();
    // A radius of 79.5 leaves half a pixel to the edge of the 160-pixel cell.
    Paint(image, 16, Shade({Glow(79.5, 0xC0FFFFFF, 0x103060FF)}));
    Paint(image, 17, Shade({Box({0, -4}, 46, 26, 0xFF586070), Box({0, -4}, 40, 20, 0xFF7880A0),
                            Disc({-26, 8}, 14, 0xFF404858), Disc({26, 8}, 14, 0xFF404858),
                            Disc({-26, 8}, 6, 0xFFFF6040), Disc({26, 8}, 6, 0xFFFF6040), Disc({0, -6}, 9, 0xFFFFD040)}));
    return EncodePng(image);
}

Bytes DrawSeaTiles() {
    const Rgba deep = RgbaOf(0xFF0C3A78), light = RgbaOf(0xFF2C6CB8), sand = RgbaOf(0xFFD8C890),
               grass = RgbaOf(0xFF3C8C3C), forest = RgbaOf(0xFF1E5A28);
    return TileBank([&](std::int32_t t, double x, double y) {
        // Adding 32 per tile places the tiles side by side on the noise plane, so each gets its
        // own patch of it.
        const double ripple = ValueNoise(x + t * 32.0, y, 8.0, 32, 11u);
        const Rgba water = Mix(deep, light, ripple * 0.7 + 0.15 * std::sin((x + y + t * 7) * 0.4));
        if (t < kShore) {
            return water;
        }
        const double land = ValueNoise(x + t * 32.0, y, 11.0, 32, 23u);
        if (t < kIsland) {
            // Shore: sand cut by a wavy edge that differs per tile.
            const double edge = 16.0 + 10.0 * std::sin(x * 0.2 + t) + (land - 0.5) * 8.0;
            // With noise from 0 to 1 the edge stays between y 2 and 30, so a shore tile has both
            // water and sand in it. The sand is the lower part, since y grows downwards.
            return y > edge ? Mix(sand, Scale(sand, 0.85), land) : water;
        }
        return Mix(grass, forest, land);
    });
}

Bytes DrawFortTiles() {
    const Rgba metal = RgbaOf(0xFF707884), dark = RgbaOf(0xFF3A4048), rivet = RgbaOf(0xFFB8C0C8),
               pipe = RgbaOf(0xFF8C6A40);
    return TileBank([&](std::int32_t t, double x, double y) {
        const double grain = ValueNoise(x + t * 32.0, y, 4.0, 64, 37u);
        // The noise varies the plate between 85 % and full brightness; the panels, the pipes'
        // background and the vents all start from it.
        const Rgba base = Mix(Scale(metal, 0.85), metal, grain);
        if (t < kPipe) {
            // Panels: rivets in the corners and a seam around the edge.
            if (x < 1.0 || y < 1.0 || x > 31.0 || y > 31.0) {
                return dark;
            }
            for (const double cx : {4.0, 28.0}) {
                for (const double cy : {4.0, 28.0}) {
                    // Rivets sit 4 pixels in from each side, and their radius goes through 1.8,
                    // 2.1 and 2.4 with the tile number, so neighbouring panels differ.
                    if (std::hypot(x - cx, y - cy) < 1.8 + (t % 3) * 0.3) {
                        return rivet;
                    }
                }
            }
            return base;
        }
        if (t < kVent) {
            // Pipes: a shaded cylinder across the tile, horizontal or vertical.
            const double across = (t % 2 == 0 ? y : x) - 16.0;
            // Even tile numbers measure across y and give a horizontal pipe, odd ones a vertical
            // pipe; either is 18 pixels thick.
            if (std::abs(across) < 9.0) {
                // The cosine is 1 on the axis and 0 at the rim, so the brightness falls from 1.0
                // to 0.6; at 4.5 pixels out it is about 0.88.
                return Scale(pipe, 0.6 + 0.4 * std::cos(across / 9.0 * std::numbers::pi / 2.0));
            }
            return Scale(base, 0.8);
        }
        // Vents: dark slots.
        const double slot = std::fmod(y + (t - kVent) * 2.0, 6.0);
        return (x > 4.0 && x < 28.0 && slot < 3.0) ? dark : base;
    });
}

} // namespace demogame
