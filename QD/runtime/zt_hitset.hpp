#pragma once
// ZT_HITSET: a set of axis-aligned collision boxes in play-field coordinates with the box that
// encloses them. Every update a runtime object turns the boxes of its current sprite pattern into
// its attack and defence sets; the collision pass compares attack sets with defence sets.
#include <cstdint>

#include "QD/qd_array.hpp"
#include "QD/qd_sprite_pattern.hpp"

class ZT_DEVICE;

class ZT_HITSET {
public:
    static constexpr std::int32_t kInlineBoxes = 8;
    // Half-size of the square a player ship picks items up with.
    static constexpr float kPickupHalfSize = 24.0f;

    // Empties the set and builds it from a pattern's box list (x, y relative to the pivot) placed
    // at (x, y), scaled by zoom (16.16) and with each box's centre turned by angle (65536 per
    // turn); the boxes stay upright. An empty list leaves Bounds at (1e5, 1e5, -2e5, -2e5).
    void Build(const QD_SPRITE_BOXES& boxes, float x, float y, const std::int32_t& zoom, const std::int32_t& angle);
    // One 2r x 2r box centred on (x, y), whatever the zoom and angle.
    void BuildSquare(float r, float x, float y, std::int32_t zoom, std::int32_t angle);
    // True when some box of a strictly overlaps some box of b (touching edges do not).
    static bool Overlaps(const ZT_HITSET& a, const ZT_HITSET& b) noexcept;
    // The same, counting each box-against-box test in `tests`: once `tests` reaches `limit`
    // nothing more is tested and the answer is false (the boxes of a set can be thousands of
    // cells, and a step's tests are bounded).
    static bool Overlaps(const ZT_HITSET& a, const ZT_HITSET& b, std::int64_t& tests, std::int64_t limit) noexcept;
    // True when two boxes strictly overlap, as Overlaps tests boxes (enclosing boxes first).
    static bool Touch(const QD_SPRITE_BOX& a, const QD_SPRITE_BOX& b) noexcept;
    // Outlines every box (left, bottom, right, top edges), moved by (dx, dy), as translucent
    // untextured lines of the colour (ARGB).
    void DrawDebug(ZT_DEVICE& device, float dx, float dy, std::uint32_t colour) const;
    // Empties the set, keeping its storage.
    void Empty() noexcept {
        Boxes.RemoveAll();
        Bounds = {1e5f, 1e5f, -2e5f, -2e5f};
    }
    // Empties the set and returns it to its inline storage.
    void Clear() noexcept { Boxes.Clear(); }

    QD_SPRITE_BOX Bounds{};
    QD_ARRAY<QD_SPRITE_BOX, kInlineBoxes> Boxes;
};
