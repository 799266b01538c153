#pragma once
// LineStyle: how the 2D renderer caps and dots a line or an outline. What the flags mean for the
// drawn geometry is the renderer's business; the shapes only pass the style on.

namespace hvn {

// The named presets (LineStyle::SquareCap, ...) are of this type and convert to LineStyle.
struct LineStyleParameters {
    double dotOffset = 0;
    bool hasCap = true;
    bool isRound = false;
    bool isDotted = false;
    bool hasAlignedDot = false;

    // A copy whose dots start at d; an explicit offset replaces the dot alignment.
    constexpr LineStyleParameters offset(double d) const noexcept {
        LineStyleParameters copy = *this;
        copy.dotOffset = d;
        copy.hasAlignedDot = false;
        return copy;
    }

    friend constexpr bool operator==(const LineStyleParameters&, const LineStyleParameters&) noexcept = default;
};

struct LineStyle {
    double dotOffset = 0;
    bool hasCap = true;
    bool isRound = false;
    bool isDotted = false;
    // Set by default, unlike in every preset.
    bool hasAlignedDot = true;

    constexpr LineStyle() noexcept = default;
    constexpr LineStyle(const LineStyleParameters& p) noexcept
        : dotOffset(p.dotOffset), hasCap(p.hasCap), isRound(p.isRound), isDotted(p.isDotted),
          hasAlignedDot(p.hasAlignedDot) {}

    // These ignore dotOffset and hasAlignedDot.
    constexpr bool isSquareCap() const noexcept { return hasCap && !isRound && !isDotted; }
    constexpr bool isRoundCap() const noexcept { return hasCap && isRound && !isDotted; }
    constexpr bool isNoCap() const noexcept { return !hasCap && !isRound && !isDotted; }
    constexpr bool isSquareDot() const noexcept { return hasCap && !isRound && isDotted; }
    constexpr bool isRoundDot() const noexcept { return hasCap && isRound && isDotted; }

    static constexpr LineStyleParameters SquareCap{0, true, false, false, false};
    static constexpr LineStyleParameters RoundCap{0, true, true, false, false};
    static constexpr LineStyleParameters NoCap{0, false, false, false, false};
    static constexpr LineStyleParameters SquareDot{0, true, false, true, false};
    static constexpr LineStyleParameters RoundDot{0, true, true, true, true};
    static constexpr LineStyleParameters Default{0, true, false, false, false};

    friend constexpr bool operator==(const LineStyle&, const LineStyle&) noexcept = default;
};

} // namespace hvn
