#pragma once
// One fixture shape of a character's physics body (an indexed "B2_SHAPE" child). Pixels; the
// runtime converts at 32 pixels per metre.
#include <cstdint>

class QD_NODE;

struct QD_OBJECT_SHAPE {
    enum : std::int32_t { kRectangle = 0, kCircle = 1, kPolygon = 2 }; // TYPE; others add no fixture
    static constexpr std::int32_t kMaxVertices = 8;

    std::int32_t TYPE = 0;
    std::int32_t X = 0; // centre offset from the character's origin
    std::int32_t Y = 0;
    std::int32_t ANGLE = 0; // degrees (rectangle, polygon)
    std::int32_t NUM = 0;   // polygon vertices, 3..8; stored as is, users clamp to kMaxVertices
    std::int32_t SX[kMaxVertices] = {}; // rectangle: SX0 width; circle: SX0 radius; polygon: vertex X
    std::int32_t SY[kMaxVertices] = {}; // rectangle: SY0 height; polygon: vertex Y

    void Load(const QD_NODE& node);
    void Save(QD_NODE& node) const;
};
