#pragma once
// The records of a sprite sheet: patterns (a rectangle of one bank with its centre and its
// collision boxes) and animations (pattern numbers with display counts), and the division of a
// collision box into the small cells the runtime's collision tests walk.
#include <cstdint>
#include <vector>

// A collision box or one of its cells, in pixels.
struct QD_SPRITE_BOX {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    friend bool operator==(const QD_SPRITE_BOX&, const QD_SPRITE_BOX&) = default;
};
using QD_SPRITE_BOXES = std::vector<QD_SPRITE_BOX>;

struct QD_SPRITE_PATTERN {
    float RX = 0.0f, RY = 0.0f, RW = 0.0f, RH = 0.0f; // the rectangle in the bank's image, pixels
    float CX = 0.0f, CY = 0.0f;                       // the centre point, pixels
    // Texture coordinates of the rectangle, set by the sheet's Finish.
    float u = 0.0f, v = 0.0f, uw = 0.0f, vh = 0.0f;
    QD_SPRITE_BOXES att; // hit boxes as stored (ATT...)
    QD_SPRITE_BOXES def; // defence boxes as stored (DEF...)
    QD_SPRITE_BOXES attDivided;
    QD_SPRITE_BOXES defDivided;
    // Which lists the collision tests use; set at load from the sheet's AutoDivide.
    bool useDivided = false;
    std::int32_t BANK = 0; // 0-7
    bool SELECT = false;

    const QD_SPRITE_BOXES& HitBoxes() const noexcept { return useDivided ? attDivided : att; }
    const QD_SPRITE_BOXES& DefenceBoxes() const noexcept { return useDivided ? defDivided : def; }
};

struct QD_SPRITE_FRAME {
    std::int32_t PTNNO = 0; // pattern number
    std::int32_t COUNT = 0; // display time, game frames

    friend bool operator==(const QD_SPRITE_FRAME&, const QD_SPRITE_FRAME&) = default;
};

struct QD_SPRITE_ANIM {
    // 0 starts again after the last frame, 1 keeps showing it. A stored animation without the
    // key reads 0.
    std::int32_t LOOP = 1;
    std::vector<QD_SPRITE_FRAME> frames;
};

// Box sides are kept within [0, kMaxBoxSide] pixels.
inline constexpr float kMaxBoxSide = 4096.0f;

// The side clamped to [0, kMaxBoxSide]; NaN becomes 0.
float QD_ClampBoxSide(float side) noexcept;

// Cells QD_DivideBoxes makes of the box.
std::int64_t QD_CountCells(const QD_SPRITE_BOX& box) noexcept;

// Appends the cells of every box, box by box, rows outer and columns inner. Sides below 1024
// pixels are cut into 8-pixel cells, the last one taking the rest; longer sides into an 8-pixel
// cell at each end and 16-pixel cells between, the last but one taking the rest. A box narrower
// or lower than one pixel gives no cell. The cells of a box tile it exactly. Sides must be
// clamped (QD_ClampBoxSide).
void QD_DivideBoxes(const QD_SPRITE_BOXES& boxes, QD_SPRITE_BOXES& cells);
