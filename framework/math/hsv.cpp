#include "framework/math/hsv.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/math/tuple_text.hpp"

namespace hvn {
namespace {

// The four levels of a hue sector, indexed by Level, and which of them feeds r, g and b in each
// of the six sectors.
enum Level { P, Q, U, V };
constexpr Level kSectorChannels[6][3] = {
    {V, U, P}, {Q, V, P}, {P, V, U}, {P, Q, V}, {U, P, V}, {V, P, Q},
};

struct HueLevels {
    double level[4]; // p = (1 - s) v, q = (1 - s f) v, u = (1 - (1 - f) s) v, v
    int sector;
};

HueLevels ComputeLevels(double h, double s, double v) noexcept {
    const double t = h / 360;
    double x = (t - std::floor(t)) * 6;
    // A tiny negative hue can round the fraction of a turn up to a whole turn (x = 6): that is
    // hue 0, so it takes sector 0 at its start rather than the end of sector 5. A non-finite hue
    // gives NaN levels in sector 0.
    if (x >= 6) x = 0;
    const int sector = x > 0 ? static_cast<int>(x) : 0;
    const double f = x - sector;
    return {{(1 - s) * v, (1 - s * f) * v, (1 - (1 - f) * s) * v, v}, sector};
}

ColorF LevelsToColorF(const HueLevels& levels, double alpha) noexcept {
    const Level* ch = kSectorChannels[levels.sector];
    return ColorF(levels.level[ch[0]], levels.level[ch[1]], levels.level[ch[2]], alpha);
}

// Each level becomes the low byte of (level * 255 + 0.5), unclamped.
Color LevelsToColor(const HueLevels& levels, uint8 alpha) noexcept {
    uint8 bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = detail::LowByte(levels.level[i] * 255 + 0.5);
    const Level* ch = kSectorChannels[levels.sector];
    return Color(bytes[ch[0]], bytes[ch[1]], bytes[ch[2]], alpha);
}

} // namespace

HSV::HSV(const ColorF& color) noexcept : a(color.a) {
    double r = color.r;
    double g = color.g;
    double b = color.b;
    double bias = 0;
    if (g < b) {
        std::swap(g, b);
        bias = -360;
    }
    if (r < g) {
        std::swap(r, g);
        bias = -120 - bias;
    }
    const double chroma = r - std::min(g, b);
    h = std::abs((g - b) * 60 / (chroma + 1e-20) + bias);
    s = chroma / (r + 1e-20);
    v = r;
}

Color HSV::toColor() const noexcept { return LevelsToColor(ComputeLevels(h, s, v), detail::ChannelToByte(a)); }

Color HSV::toColor(uint32 alpha) const noexcept {
    return LevelsToColor(ComputeLevels(h, s, v), static_cast<uint8>(alpha));
}

ColorF HSV::toColorF() const noexcept { return LevelsToColorF(ComputeLevels(h, s, v), a); }

ColorF HSV::toColorF(double alpha) const noexcept { return LevelsToColorF(ComputeLevels(h, s, v), alpha); }

Color::Color(const HSV& hsv) noexcept : Color(hsv.toColor()) {}

ColorF::ColorF(const HSV& hsv) noexcept : ColorF(hsv.toColorF()) {}

Color HueToColor(double h) noexcept { return HSV(h, 1, 1).toColor(); }

ColorF HueToColorF(double h) noexcept { return HSV(h, 1, 1).toColorF(); }

void Formatter(FormatData& data, const HSV& value) {
    detail::AppendDoubleTuple(data, {value.h, value.s, value.v, value.a});
}

} // namespace hvn
