// The box blur in bounded memory. A line of n pixels mirrored without repeating its ends repeats
// every 2 (n - 1) pixels, in which each end pixel comes once and every other pixel twice; a
// window of 2 r + 1 is whole periods on both sides of a window of 2 (r mod period) + 1. So the
// first window's sum is a weight per pixel, and each further one adds the pixel entering and
// drops the one leaving. Columns are summed that way down, and the column sums across each row.
#include "framework/media/box_blur.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace hvn::detail {
namespace {

// A kernel's sum over the mirrored window needs up to 72 bits (2^32 x 2^32 x 255).
__extension__ typedef __int128 int128;

int64 Reflect101(int64 i, int64 n) {
    if (n == 1) return 0;
    const int64 period = 2 * (n - 1);
    int64 m = i % period;
    if (m < 0) m += period;
    return m < n ? m : period - m;
}

// A window of 2 r + 1 sliding along a mirrored line of n pixels.
struct WindowWalk {
    std::vector<int64> firstWeights; // how often each pixel is in the window at position 0
    std::vector<int32> entering;     // the step from x to x + 1 adds entering[x]
    std::vector<int32> leaving;      // and drops leaving[x]
};

WindowWalk Walk(int32 n, int64 r) {
    WindowWalk walk;
    walk.firstWeights.assign(static_cast<std::size_t>(n), 0);
    if (n == 1) {
        walk.firstWeights[0] = 2 * r + 1;
        return walk;
    }
    const int64 period = 2 * (int64(n) - 1);
    const int64 periods = r / period, rest = r % period;
    for (int32 j = 0; j < n; ++j) walk.firstWeights[j] = 2 * periods * (j == 0 || j == n - 1 ? 1 : 2);
    for (int64 k = -rest; k <= rest; ++k) ++walk.firstWeights[static_cast<std::size_t>(Reflect101(k, n))];
    walk.entering.resize(static_cast<std::size_t>(n - 1));
    walk.leaving.resize(static_cast<std::size_t>(n - 1));
    for (int32 x = 0; x + 1 < n; ++x) {
        walk.entering[x] = static_cast<int32>(Reflect101(x + 1 + r, n));
        walk.leaving[x] = static_cast<int32>(Reflect101(x - r, n));
    }
    return walk;
}

uint8 Rounded(int128 sum, double scale) {
    const double v = std::nearbyint(static_cast<double>(sum) * scale);
    return static_cast<uint8>(std::clamp(v, 0.0, 255.0));
}

// The window means across a row of column sums (four channels a pixel) into out.
void MeansAcross(const std::vector<int64>& columns, const WindowWalk& walk, double scale, Color* out) {
    const std::size_t width = walk.firstWeights.size();
    int128 s[4] = {};
    for (std::size_t j = 0; j < width; ++j) {
        const int64* c = &columns[4 * j];
        for (int k = 0; k < 4; ++k) s[k] += int128(walk.firstWeights[j]) * c[k];
    }
    for (std::size_t x = 0; x < width; ++x) {
        out[x] = Color(Rounded(s[0], scale), Rounded(s[1], scale), Rounded(s[2], scale), Rounded(s[3], scale));
        if (x + 1 == width) break;
        const int64* in = &columns[4 * std::size_t(walk.entering[x])];
        const int64* leaving = &columns[4 * std::size_t(walk.leaving[x])];
        for (int k = 0; k < 4; ++k) s[k] += in[k] - leaving[k];
    }
}

} // namespace

bool BoxBlurNeedsOwnPass(int64 imageWidth, int64 width, int64 height) {
    if (width > MaxOpenCVBoxKernelPixels / height) return true;
    const int64 rows = height + 3;
    if (rows > MaxOpenCVBoxFilterBytes / 32 / std::max<int64>(imageWidth, 1)) return true;
    return 32 * (rows * imageWidth + imageWidth + width) > MaxOpenCVBoxFilterBytes;
}

void BoxBlurOwnPass(const Image& source, Image& destination, int32 horizontal, int32 vertical) {
    const int32 width = source.width(), height = source.height();
    const WindowWalk across = Walk(width, horizontal);
    const WindowWalk down = Walk(height, vertical);
    const double scale = 1.0 / (double(2 * int64(horizontal) + 1) * double(2 * int64(vertical) + 1));
    // Sums down the columns fit 64 bits (2^32 x 255); across them, 128.
    std::vector<int64> columns(4 * static_cast<std::size_t>(width), 0);
    const auto add = [&](int32 row, int64 weight) {
        const Color* p = source[static_cast<std::size_t>(row)];
        for (int32 x = 0; x < width; ++x) {
            int64* c = &columns[4 * std::size_t(x)];
            c[0] += weight * p[x].r;
            c[1] += weight * p[x].g;
            c[2] += weight * p[x].b;
            c[3] += weight * p[x].a;
        }
    };
    for (int32 j = 0; j < height; ++j) {
        if (down.firstWeights[j] != 0) add(j, down.firstWeights[j]);
    }
    for (int32 y = 0; y < height; ++y) {
        MeansAcross(columns, across, scale, destination[static_cast<std::size_t>(y)]);
        if (y + 1 == height || down.entering[y] == down.leaving[y]) continue;
        add(down.entering[y], 1);
        add(down.leaving[y], -1);
    }
}

} // namespace hvn::detail
