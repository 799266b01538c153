/*
 * Places a sprite pattern's boxes in the play field and tests two such sets for a hit. Build and
 * BuildSquare refill Boxes and set Bounds to enclose them. Overlaps compares the Bounds first and
 * looks at pairs of boxes only when these overlap, so Bounds that do not cover a box would hide
 * its hits. The sets are not updated when an object moves; they must be built again.
 */
#include "QD/runtime/zt_hitset.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "QD/runtime/zt_device.hpp"
#include "QD/runtime/zt_units.hpp"

namespace {

// The minimum starts high and the maximum low, so the first box replaces both. This holds only for
// boxes within 1e5 of the origin.
constexpr float kEmptyMin = 1e5f;
constexpr float kEmptyMax = -1e5f;

// The extent of the boxes added so far.
struct HitExtent {
    float minX = kEmptyMin, minY = kEmptyMin, maxX = kEmptyMax, maxY = kEmptyMax;

    void Add(const QD_SPRITE_BOX& b) noexcept {
        minX = std::min(minX, b.x);
        minY = std::min(minY, b.y);
        maxX = std::max(maxX, b.x + b.w);
        maxY = std::max(maxY, b.y + b.h);
    }
    QD_SPRITE_BOX Box() const noexcept { return {minX, minY, maxX - minX, maxY - minY}; }
};

bool Touches(const QD_SPRITE_BOX& a, const QD_SPRITE_BOX& b) noexcept {
    // The first test is a.x + a.w > b.x rearranged. A box at x = 0 with width 10 and one at x = 10
    // give 0 > 0, so a shared edge is no hit.
    return a.x > b.x - a.w && a.x < b.x + b.w && a.y > b.y - a.h && a.y < b.y + b.h;
}

} // namespace

void ZT_HITSET::Build(const QD_SPRITE_BOXES& boxes, float x, float y, const std::int32_t& zoom,
                      const std::int32_t& angle) {
    Boxes.Clear();
    HitExtent extent;
    // Unscaled and unturned boxes are only moved, which spares them the trigonometry and its
    // rounding.
    if (zoom == ZT_kZoomOne && angle == 0) {
        for (const QD_SPRITE_BOX& box : boxes) {
            const QD_SPRITE_BOX moved{box.x + x, box.y + y, box.w, box.h};
            Boxes.Add(moved);
            extent.Add(moved);
        }
    } else {
        const float z = static_cast<float>(zoom) / 65536.0f;
        const float rad = ZT_AngleToRadians(angle);
        const float c = std::cos(rad) * z;
        const float s = std::sin(rad) * z;
        for (const QD_SPRITE_BOX& box : boxes) {
            const float w = box.w * z;
            const float h = box.h * z;
            // The centre is left unscaled here because c and s already contain the zoom. At zoom 2
            // and +90 degrees, a centre of (10, 0) lands at (0, 20) from the position.
            const float cx = box.x + box.w / 2.0f;
            const float cy = box.y + box.h / 2.0f;
            const float tx = c * cx - s * cy + x;
            const float ty = s * cx + c * cy + y;
            const QD_SPRITE_BOX turned{tx - w / 2.0f, ty - h / 2.0f, w, h};
            Boxes.Add(turned);
            extent.Add(turned);
        }
    }
    Bounds = extent.Box();
}

void ZT_HITSET::BuildSquare(float r, float x, float y, std::int32_t /*zoom*/, std::int32_t /*angle*/) {
    Boxes.Clear();
    Bounds = {x - r, y - r, 2.0f * r, 2.0f * r};
    Boxes.Add(Bounds);
}

bool ZT_HITSET::Overlaps(const ZT_HITSET& a, const ZT_HITSET& b) noexcept {
    std::int64_t tests = 0;
    return Overlaps(a, b, tests, std::numeric_limits<std::int64_t>::max());
}

bool ZT_HITSET::Touch(const QD_SPRITE_BOX& a, const QD_SPRITE_BOX& b) noexcept { return Touches(a, b); }

bool ZT_HITSET::Overlaps(const ZT_HITSET& a, const ZT_HITSET& b, std::int64_t& tests, std::int64_t limit) noexcept {
    // The counts are tested as well because Clear empties Boxes but leaves Bounds as they were.
    if (!Touches(a.Bounds, b.Bounds) || a.Boxes.Count() == 0 || b.Boxes.Count() == 0) {
        return false;
    }
    for (const QD_SPRITE_BOX& boxA : a.Boxes) {
        for (const QD_SPRITE_BOX& boxB : b.Boxes) {
            // tests is not reset here, so a caller that passes the same counter to many calls
            // spends one budget over all of them. Past the limit, false means untested and not
            // apart.
            if (tests >= limit) {
                return false;
            }
            ++tests;
            if (Touches(boxA, boxB)) {
                return true;
            }
        }
    }
    return false;
}

void ZT_HITSET::DrawDebug(ZT_DEVICE& device, float dx, float dy, std::uint32_t colour) const {
    if (Boxes.Count() == 0) {
        return;
    }
    device.SetBlendMode(ZT_BLEND_TRANSLUCENT);
    device.texture = nullptr;
    // Segments go out in pairs of vertices, 4096 vertices per call.
    constexpr std::int32_t kVertices = 4096;
    ZT_VERTEX vertices[kVertices];
    std::int32_t n = 0;
    auto put = [&](float x0, float y0, float x1, float y1) {
        vertices[n] = ZT_VERTEX{x0 + dx, y0 + dy, 0.0f, 1.0f, colour, 0, 0.0f, 0.0f};
        vertices[n + 1] = ZT_VERTEX{x1 + dx, y1 + dy, 0.0f, 1.0f, colour, 0, 0.0f, 0.0f};
        n += 2;
        // n grows by 2 and kVertices is even, so the equality is always met before the array
        // overflows. A box takes 8 vertices, so a full batch is 512 boxes.
        if (n == kVertices) {
            device.DrawSegments(n / 2, vertices);
            n = 0;
        }
    };
    for (const QD_SPRITE_BOX& b : Boxes) {
        const float r = b.x + b.w;
        const float bottom = b.y + b.h;
        put(b.x, b.y, b.x, bottom);
        put(b.x, bottom, r, bottom);
        put(r, bottom, r, b.y);
        put(r, b.y, b.x, b.y);
    }
    if (n > 0) {
        device.DrawSegments(n / 2, vertices);
    }
}
