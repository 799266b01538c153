/*
 * Cuts collision boxes into grids of small cells. QD_CountCells and Split both take their numbers
 * from CellCount, so a count checked against a budget beforehand matches the cells QD_DivideBoxes
 * then appends.
 */
#include "QD/qd_sprite_pattern.hpp"

#include "QD/qd_game_arith.hpp"

namespace {

constexpr float kLongSide = 1024.0f;

// Number of cells along one side.
std::int32_t CellCount(float side) noexcept {
    const std::int32_t whole = QD_FloatToInt(side);
    // A side of 20 gives 27 / 8 = 3 cells, sized 8, 8 and 4. A side of 1024 gives 1023 / 16 + 2 =
    // 65.
    return side >= kLongSide ? (whole - 1) / 16 + 2 : (whole + 7) / 8;
}

// Size of cell i of n along one side.
float CellSize(float side, std::int32_t i, std::int32_t n) noexcept {
    if (side < kLongSide) {
        return i == n - 1 ? side - 8.0f * static_cast<float>(n - 1) : 8.0f;
    }
    if (i == 0 || i == n - 1) {
        return 8.0f;
    }
    // A side of 1030 has 66 cells, so this one gets 1030 - 16 - 1008 = 6.
    return i == n - 2 ? side - 16.0f - 16.0f * static_cast<float>(n - 3) : 16.0f;
}

struct Span {
    float offset; // from the box's edge
    float size;
};

std::vector<Span> Split(float side) {
    const std::int32_t n = CellCount(side);
    std::vector<Span> spans;
    spans.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    float offset = 0.0f;
    for (std::int32_t i = 0; i < n; ++i) {
        const float size = CellSize(side, i, n);
        spans.push_back({offset, size});
        offset += size;
    }
    return spans;
}

} // namespace

float QD_ClampBoxSide(float side) noexcept {
    // Written as a negation so that NaN, which fails the comparison, also ends here.
    if (!(side > 0.0f)) {
        return 0.0f;
    }
    return side > kMaxBoxSide ? kMaxBoxSide : side;
}

std::int64_t QD_CountCells(const QD_SPRITE_BOX& box) noexcept {
    return std::int64_t{CellCount(box.w)} * CellCount(box.h);
}

void QD_DivideBoxes(const QD_SPRITE_BOXES& boxes, QD_SPRITE_BOXES& cells) {
    for (const QD_SPRITE_BOX& box : boxes) {
        const std::vector<Span> columns = Split(box.w);
        for (const Span& row : Split(box.h)) {
            for (const Span& column : columns) {
                cells.push_back({box.x + column.offset, box.y + row.offset, column.size, row.size});
            }
        }
    }
}
