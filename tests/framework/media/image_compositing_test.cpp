// Image::overwrite and Image::paint: clipping, and every loop against the formulas on random
// pixels (the portable loop exactly, the vectorised loops within one per channel).
#include "framework/media/image_compositing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "framework/media/image.hpp"

namespace hvn {
namespace image_compositing_test {

using detail::CompositePath;

// The tint that changes nothing. Overwrite under it is expected to copy pixels unaltered, so the
// formula check treats it apart.
constexpr Color White{255, 255, 255, 255};

// One 32-bit draw fills a pixel, red in the lowest byte and alpha in the highest, so transparent
// and partly transparent pixels occur too.
Image Random(std::mt19937& rng, size_t w, size_t h) {
    Image image(w, h);
    for (Color& c : image) {
        const uint32 v = rng();
        c = Color(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    }
    return image;
}

// Marks pixel (x, y) by its position, so a clipping mistake shows as a wrong number.
Image Numbered(size_t w, size_t h) {
    // Coordinates are stored in 8-bit channels, so neither side may pass 256 or the numbers
    // repeat.
    Image image(w, h);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) image[y][x] = Color(uint8(x), uint8(y), 7, 255);
    return image;
}

// A loop to test and the name that failure messages give it.
struct PathCase {
    CompositePath path;
    const char* name;
};
const PathCase kPaths[] = {
    {CompositePath::Portable, "portable"}, {CompositePath::SSSE3, "ssse3"}, {CompositePath::SSE41, "sse4.1"}};

TEST(ImageCompositing, ClipsAtEverySide) {
    // firstSrc is the source pixel expected to land on firstDst, the first destination pixel
    // written; columns and rows are the size of the part left after clipping.
    struct Case {
        Point pos;
        Point firstSrc, firstDst;
        int32 columns, rows;
    };
    // The source is 4 x 4 and the destination 10 x 10. At (-2, -3) two columns and three rows fall
    // outside, leaving 2 x 1 starting from source pixel (2, 3).
    const Case cases[] = {
        {{-2, -3}, {2, 3}, {0, 0}, 2, 1},  // off the top-left corner
        {{8, 1}, {0, 0}, {8, 1}, 2, 4},    // off the right edge
        {{3, 8}, {0, 0}, {3, 8}, 4, 2},    // off the bottom edge
        {{10, 0}, {}, {}, 0, 0},           // x at the width
        {{0, 10}, {}, {}, 0, 0},           // y at the height
        {{-4, 0}, {}, {}, 0, 0},           // x + width at 0
        {{0, -4}, {}, {}, 0, 0},           // y + height at 0
    };
    const Image src = Numbered(4, 4);
    for (const PathCase& p : kPaths) {
        // A loop this machine cannot run is passed over, so a run covers only the paths available
        // to it.
        if (!detail::CompositePathAvailable(p.path)) continue;
        for (const Case& c : cases) {
            for (int op = 0; op < 2; ++op) {
                // The background's blue is 3 and the source's is 7, so any pixel written differs
                // from it, even when Paint keeps the alpha of 4.
                Image dst(10, 10, Color(1, 2, 3, 4));
                const Color tint(255, 255, 255, 254);  // not opaque white: no plain copy
                if (op == 0) detail::Overwrite(src, dst, c.pos, tint, p.path);
                else detail::Paint(src, dst, c.pos, White, p.path);
                int32 changed = 0;
                for (int32 y = 0; y < 10; ++y) {
                    for (int32 x = 0; x < 10; ++x) {
                        if (dst[y][x] == Color(1, 2, 3, 4)) continue;
                        ++changed;
                        // Maps a destination pixel back to its source: in the first case (1, 0)
                        // comes from (3, 3), which the red and green values must show.
                        const int32 sx = x - c.firstDst.x + c.firstSrc.x, sy = y - c.firstDst.y + c.firstSrc.y;
                        EXPECT_EQ(dst[y][x].r, sx) << p.name << " op " << op << " at " << x << "," << y;
                        EXPECT_EQ(dst[y][x].g, sy) << p.name << " op " << op << " at " << x << "," << y;
                    }
                }
                // The loop skips untouched pixels, so only this count reveals one that should have
                // been written and was not.
                EXPECT_EQ(changed, c.columns * c.rows) << p.name << " op " << op << " pos " << c.pos.x << "," << c.pos.y;
            }
        }
    }
}

// The tinted value s * k / 255 for one channel. For s = 1 and k = 128 it is about 0.502: truncated
// 0, rounded 1.
int OverwriteOracle(int s, int k, bool rounded) {
    return rounded ? int(std::nearbyint(double(s) * k / 255.0)) : s * k / 255;
}

// Blends the tinted source over d with weight w / 65025, where w is source alpha times tint alpha.
// All terms are brought over 255^3 = 16581375 so that only one rounding happens. The numerator can
// reach about 4.2 billion, beyond an int, hence double and int64.
int PaintOracle(int s, int k, int d, int w, bool rounded) {
    const double n = double(s) * k * w + double(d) * (65025 - w) * 255.0;
    return rounded ? int(std::nearbyint(n / 16581375.0)) : int(int64(n) / 16581375);
}

TEST(ImageCompositing, RandomPixelsFollowTheFormulas) {
    // The fixed seed gives the same pixels on every run, so a failure can be repeated. The
    // generator runs on from path to path, so each path sees different pixels.
    std::mt19937 rng(1234);
    // Covers the plain copy, alpha at 0 and at 1, a neutral grey, a tint with four unequal
    // channels, and black.
    const Color tints[] = {White, Color(255, 255, 255, 0), Color(128, 128, 128, 255), Color(200, 17, 99, 180),
                           Color(0, 0, 0, 255), Color(255, 255, 255, 1)};
    for (const PathCase& p : kPaths) {
        if (!detail::CompositePathAvailable(p.path)) continue;
        const bool vector = p.path != CompositePath::Portable;
        for (const Color& k : tints) {
            // 37 is not a multiple of 4, 8 or 16, so a loop working on groups of that many pixels
            // has some left over in each row.
            const Image src = Random(rng, 37, 23);
            const Image before = Random(rng, 37, 23);
            Image over = before, painted = before;
            detail::Overwrite(src, over, Point(0, 0), k, p.path);
            detail::Paint(src, painted, Point(0, 0), k, p.path);
            int worst = 0;
            for (uint32 i = 0; i < src.num_pixels(); ++i) {
                const Color s = src.data()[i], d = before.data()[i], o = over.data()[i], q = painted.data()[i];
                const uint8 sc[4] = {s.r, s.g, s.b, s.a}, kc[4] = {k.r, k.g, k.b, k.a}, dc[4] = {d.r, d.g, d.b, d.a};
                const uint8 oc[4] = {o.r, o.g, o.b, o.a}, qc[4] = {q.r, q.g, q.b, q.a};
                // The combined alpha, from 0 for untouched to 255 * 255 = 65025 for fully
                // replaced.
                const int w = s.a * k.a;
                for (int ch = 0; ch < 4; ++ch) {
                    // Overwrite tints alpha like any other channel, whereas Paint leaves the
                    // destination's alpha alone.
                    const int wantO = k == White ? sc[ch] : OverwriteOracle(sc[ch], kc[ch], vector);
                    const int wantP = ch == 3 ? dc[3] : PaintOracle(sc[ch], kc[ch], dc[ch], w, vector);
                    if (!vector) {
                        // The portable loop must match exactly; the vectorised ones are held only
                        // to the bound checked after the loop.
                        ASSERT_EQ(oc[ch], wantO) << p.name << " overwrite pixel " << i << " channel " << ch;
                        ASSERT_EQ(qc[ch], wantP) << p.name << " paint pixel " << i << " channel " << ch;
                    }
                    // Truncated and rounded answers are both within one of the exact value.
                    worst = std::max({worst, std::abs(oc[ch] - wantO), std::abs(qc[ch] - wantP)});
                }
                EXPECT_EQ(q.a, d.a) << p.name << " paint keeps alpha";
            }
            EXPECT_LE(worst, 1) << p.name;
        }
    }
}

TEST(ImageCompositing, EdgeCasesOfEachPath) {
    for (const PathCase& p : kPaths) {
        if (!detail::CompositePathAvailable(p.path)) continue;
        const bool vector = p.path != CompositePath::Portable;
        const Image src(1, 1, Color(1, 200, 30, 77));
        Image dst(1, 1, Color(9, 9, 9, 9));
        detail::Overwrite(src, dst, Point(0, 0), White, p.path);
        EXPECT_EQ(dst[0][0], Color(1, 200, 30, 77)) << p.name << ": opaque white copies";
        detail::Overwrite(src, dst, Point(0, 0), Color(255, 255, 255, 0), p.path);
        // Alpha 0 is no reason to skip the pixel: the colour is still written and alpha becomes 77
        // * 0 / 255 = 0.
        EXPECT_EQ(dst[0][0], Color(1, 200, 30, 0)) << p.name << ": alpha 0 written";

        Image under(1, 1, Color(5, 6, 7, 100));
        detail::Paint(Image(1, 1, Color(250, 250, 250, 0)), under, Point(0, 0), White, p.path);
        // The weight is 0, so the source's 250 must not leak into the destination.
        EXPECT_EQ(under[0][0], Color(5, 6, 7, 100)) << p.name << ": transparent source";
        detail::Paint(Image(1, 1, Color(250, 1, 128, 255)), under, Point(0, 0), White, p.path);
        // The weight is full, so the colour is replaced exactly even by the rounding loops, and
        // the alpha of 100 stays.
        EXPECT_EQ(under[0][0], Color(250, 1, 128, 100)) << p.name << ": opaque source under white";

        Image dark(1, 1, Color(0, 0, 0, 255));
        detail::Paint(Image(1, 1, Color(1, 1, 1, 255)), dark, Point(0, 0), Color(128, 128, 128, 255), p.path);
        // An opaque source reduces the blend to 1 * 128 / 255, about 0.502, the value where the
        // two ways of rounding part.
        EXPECT_EQ(dark[0][0].r, vector ? 1 : 0) << p.name << ": 128/255 truncates or rounds";

        // Random takes a non-const reference, which a bare temporary generator could not bind to;
        // the dereferenced pointer stays valid until the call is over.
        Image self = Random(*std::make_unique<std::mt19937>(5), 4, 4);
        const Image copy = self;
        // With the same image as source and destination, both calls must leave it alone. The dark
        // tint and the offset would show if anything were written.
        detail::Paint(self, self, Point(1, 1), Color(3, 4, 5, 6), p.path);
        detail::Overwrite(self, self, Point(1, 1), Color(3, 4, 5, 6), p.path);
        EXPECT_EQ(self.asArray(), copy.asArray()) << p.name << ": onto itself";
    }
}

TEST(ImageCompositing, MembersUseAPathWithoutAnEngine) {
    const Image src(2, 2, Color(10, 20, 30, 255));
    Image dst(3, 3, Color(0, 0, 0, 0));
    // No path is passed and no engine is running, so the member has to pick a loop by itself.
    src.overwrite(dst, Point(1, 1), White);
    EXPECT_EQ(dst[2][2], Color(10, 20, 30, 255));
    EXPECT_EQ(dst[0][0], Color(0, 0, 0, 0));
    src.paint(dst, Point(-1, -1), White);
    // At (-1, -1) only source pixel (1, 1) lands inside, on (0, 0). Its colour replaces the old
    // one, and the destination's alpha of 0 is kept.
    EXPECT_EQ(dst[0][0], Color(10, 20, 30, 0));
}

} // namespace image_compositing_test
} // namespace hvn
