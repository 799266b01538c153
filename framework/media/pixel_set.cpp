/*
 * Turns lines, polylines, triangles, quads and polygons with holes into sorted, duplicate-free
 * pixel indices, y * width + x. Each entry function fills one PixelSet, whose shapes may overlap
 * freely because take() sorts and removes repeats at the end. A thick line becomes a convex quad
 * plus round caps, and triangles and quads use the same convex filler. Polygon rings first go
 * through edges(), which draws their outline and gathers scan edges; edgeFill() then fills all
 * rings together. Slanted edges are stepped in 16.16 fixed point, and the outlines supply border
 * pixels that the fills may leave out.
 */
#include "framework/media/pixel_set.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hvn::detail {
namespace {

constexpr int32 Shift = 16;
// Adding Half before shifting right rounds to the nearest pixel: 2.5 is 163840, plus 32768 gives
// 196608, which shifts down to 3.
constexpr int64 One = int64(1) << Shift;
constexpr int64 Half = One / 2;

// Positions are 64-bit so that fixed-point corners, offsets and clipping products never wrap.
struct P64 {
    int64 x, y;
};

// Collects the indices of one shape; pixels outside the image are never recorded.
class PixelSet {
public:
    PixelSet(int32 width, int32 height) : m_width(width), m_height(height) {}

    void pixel(int64 x, int64 y) {
        // Both coordinates are tested before they are combined; x equal to the width would
        // otherwise name the first pixel of the next row.
        if (x >= 0 && y >= 0 && x < m_width && y < m_height) m_out.push_back(static_cast<uint32>(y * m_width + x));
    }

    // x1..x2 inclusive on the row, already clipped by the caller; clipped again for safety.
    void span(int64 row, int64 x1, int64 x2) {
        if (row < 0 || row >= m_height) return;
        x1 = std::max<int64>(x1, 0);
        x2 = std::min<int64>(x2, m_width - 1);
        for (int64 x = x1; x <= x2; ++x) m_out.push_back(static_cast<uint32>(row * m_width + x));
    }

    void segment(P64 p1, P64 p2);
    void fixedSegment(P64 p1, P64 p2);
    void disc(P64 centre, int64 radius);
    void convexPolygon(const P64* corners, int32 n, int32 shift);
    void thickSegment(P64 p0, P64 p1, int32 thickness, int32 caps);
    void edges(const Array<P64>& ring, Array<ScanEdge>& edges);
    void edgeFill(Array<ScanEdge>& edges);

    // Call it last: it moves the indices out. The sort has to come first, as unique() removes only
    // neighbouring repeats.
    Array<uint32> take() {
        std::sort(m_out.begin(), m_out.end());
        m_out.erase(std::unique(m_out.begin(), m_out.end()), m_out.end());
        return std::move(m_out);
    }

    int64 width() const { return m_width; }
    int64 height() const { return m_height; }

private:
    int64 m_width;
    int64 m_height;
    Array<uint32> m_out;
};

// Cohen-Sutherland on [0, w - 1] x [0, h - 1]: rows first, then columns; the second end uses the
// first end's moved values. True when something is left.
bool ClipSegment(int64 w, int64 h, P64& a, P64& b) {
    if (w <= 0 || h <= 0) return false;
    const int64 right = w - 1, bottom = h - 1;
    const auto code = [&](const P64& p) {
        return (p.x < 0 ? 1 : 0) | (p.x > right ? 2 : 0) | (p.y < 0 ? 4 : 0) | (p.y > bottom ? 8 : 0);
    };
    const auto xcode = [&](const P64& p) { return (p.x < 0 ? 1 : 0) | (p.x > right ? 2 : 0); };
    int c1 = code(a), c2 = code(b);
    // Both ends lie beyond the same side, so no part can be visible.
    if ((c1 & c2) != 0) return false;
    if ((c1 | c2) == 0) return true;
    if (c1 & 12) {
        const int64 row = c1 < 8 ? 0 : bottom;
        // The division cannot be by zero: b is not beyond the same row limit, so the two y values
        // differ. In a 10 x 10 area, (0, -4) to (8, 4) moves a to x = 0 + 4 * 8 / 8 = 4 on row 0.
        a.x += (row - a.y) * (b.x - a.x) / (b.y - a.y);
        a.y = row;
        // The row bits are settled now, but sliding along the line may have changed the column
        // side, so only that is worked out again.
        c1 = xcode(a);
    }
    if (c2 & 12) {
        const int64 row = c2 < 8 ? 0 : bottom;
        b.x += (row - b.y) * (b.x - a.x) / (b.y - a.y);
        b.y = row;
        c2 = xcode(b);
    }
    // If both ends now share a column side, the line passes by a corner of the area and the final
    // test returns false.
    if ((c1 & c2) == 0 && (c1 | c2) != 0) {
        if (c1) {
            const int64 column = c1 == 1 ? 0 : right;
            a.y += (column - a.x) * (b.y - a.y) / (b.x - a.x);
            a.x = column;
            c1 = 0;
        }
        if (c2) {
            const int64 column = c2 == 1 ? 0 : right;
            b.y += (column - b.x) * (b.y - a.y) / (b.x - a.x);
            b.x = column;
            c2 = 0;
        }
    }
    return (c1 | c2) == 0;
}

void PixelSet::segment(P64 p1, P64 p2) {
    const auto outside = [&](const P64& p) { return p.x < 0 || p.y < 0 || p.x >= m_width || p.y >= m_height; };
    if ((outside(p1) || outside(p2)) && !ClipSegment(m_width, m_height, p1, p2)) return;
    // Going left to right leaves only the sign of y to handle.
    if (p2.x < p1.x) std::swap(p1, p2);
    const int64 dx = p2.x - p1.x, dy = p2.y - p1.y;
    const int64 adx = dx, ady = std::abs(dy);
    const bool xMajor = adx >= ady;
    const int64 dmaj = std::max(adx, ady), dmin = std::min(adx, ady);
    const int64 sy = dy < 0 ? -1 : 1;
    int64 x = p1.x, y = p1.y;
    // Bresenham's error term; the minor axis steps when it is negative. For (0, 0) to (4, 1), e
    // starts at 2 and runs 0, -2, 4, 2, giving (0,0), (1,0), (2,0), (3,1), (4,1).
    int64 e = dmaj - 2 * dmin;
    for (int64 i = 0; i <= dmaj; ++i) {
        pixel(x, y);
        if (xMajor) ++x;
        else y += sy;
        if (e < 0) {
            if (xMajor) y += sy;
            else ++x;
            e += 2 * dmaj - 2 * dmin;
        } else {
            e -= 2 * dmin;
        }
    }
}

void PixelSet::fixedSegment(P64 p1, P64 p2) {
    // Clipping allows positions up to just under width * One, so rounding can still reach column
    // `width`; pixel() drops that one.
    if (!ClipSegment(m_width * One, m_height * One, p1, p2)) return;
    int64 dx = p2.x - p1.x, dy = p2.y - p1.y;
    const bool xMajor = std::abs(dx) > std::abs(dy);
    if (xMajor ? dx < 0 : dy < 0) {
        std::swap(p1, p2);
        dx = -dx;
        dy = -dy;
    }
    // The end is plotted on its own, because the truncated slope and whole-pixel count below may
    // stop short of it. From x = 0 to 2.5 the loop covers columns 0 to 2 and this adds 3.
    pixel((p2.x + Half) >> Shift, (p2.y + Half) >> Shift);
    p1.x += Half;
    p1.y += Half;
    if (xMajor) {
        const int64 ystep = dy * One / (dx | 1);
        // Subtracting Half undoes the rounding offset, so the count comes from the true length.
        const int64 count = (p2.x - (p1.x - Half)) >> Shift;
        int64 x = p1.x >> Shift, y = p1.y;
        for (int64 i = 0; i <= count; ++i, ++x, y += ystep) pixel(x, y >> Shift);
    } else {
        // A segment of zero length lands in this branch; `| 1` keeps the divisor from being 0, and
        // the loop plots a single pixel.
        const int64 xstep = dx * One / (std::abs(dy) | 1);
        const int64 count = (p2.y - (p1.y - Half)) >> Shift;
        int64 y = p1.y >> Shift, x = p1.x;
        for (int64 i = 0; i <= count; ++i, ++y, x += xstep) pixel(x >> Shift, y);
    }
}

// The midpoint circle, filled row by row.
void PixelSet::disc(P64 c, int64 r) {
    if (r < 0) return;
    const bool inside = c.x >= r && c.x < m_width - r && c.y >= r && c.y < m_height - r;
    // err holds dx * dx + dy * dy - r * r, while plus and minus are its changes for the next step
    // in dy and dx. Radius 2 gives half-widths 2, 1 and 0 for rows 0, 1 and 2 away from the
    // centre, 13 pixels in all. Radius 0 gives one pixel.
    int64 err = 0, dx = r, dy = 0, plus = 1, minus = 2 * r - 1;
    while (dx >= dy) {
        if (inside) {
            span(c.y - dy, c.x - dx, c.x + dx);
            span(c.y + dy, c.x - dx, c.x + dx);
            span(c.y - dx, c.x - dy, c.x + dy);
            span(c.y + dx, c.x - dy, c.x + dy);
        } else if (c.x - dx < m_width && c.x + dx >= 0 && c.y - dx < m_height && c.y + dx >= 0) {
            span(c.y - dy, c.x - dx, c.x + dx);
            span(c.y + dy, c.x - dx, c.x + dx);
            if (c.x - dy < m_width && c.x + dy >= 0) {
                span(c.y - dx, c.x - dy, c.x + dy);
                span(c.y + dx, c.x - dy, c.x + dy);
            }
        }
        ++dy;
        err += plus;
        plus += 2;
        if (err > 0) {
            err -= minus;
            --dx;
            minus -= 2;
        }
    }
}

// `shift` is the number of fraction bits in the corners: 0 for whole pixels or Shift for 16.16,
// and only the latter needs rounding. The outline is drawn before any early return, so it appears
// even where the fill is skipped.
void PixelSet::convexPolygon(const P64* v, int32 n, int32 shift) {
    const int64 delta = shift == 0 ? 0 : Half;
    const int32 up = Shift - shift;
    for (int32 i = 0; i < n; ++i) {
        const P64& prev = v[i == 0 ? n - 1 : i - 1];
        fixedSegment({prev.x << up, prev.y << up}, {v[i].x << up, v[i].y << up});
    }
    if (n < 3) return;
    int64 xmin = std::numeric_limits<int64>::max(), xmax = std::numeric_limits<int64>::min();
    int64 ymin = xmin, ymax = xmax;
    int32 imin = 0;
    for (int32 i = 0; i < n; ++i) {
        const int64 x = (v[i].x + delta) >> shift, y = (v[i].y + delta) >> shift;
        if (v[i].y < v[imin].y) imin = i;
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    if (xmax < 0 || ymax < 0 || xmin >= m_width || ymin >= m_height) return;
    ymax = std::min(ymax, m_height - 1);

    struct Edge {
        int32 idx, di;
        int64 ye, x, dx;
    };
    // Two chains leave the top corner in opposite directions, n - 1 being a step back modulo n.
    // Setting ye to ymin makes both load their first real edge on the first row, so the x of -One
    // is never drawn.
    Edge edge[2] = {{imin, 1, ymin, -One, 0}, {imin, n - 1, ymin, -One, 0}};
    int32 budget = n;  // corners left to walk over, shared by both edges
    for (int64 y = ymin; y <= ymax; ++y) {
        for (Edge& e : edge) {
            if (y < e.ye) continue;
            int32 idx0 = e.idx;
            int32 idx = (idx0 + e.di) % n;
            while (budget-- > 0) {
                const int64 ty = (v[idx].y + delta) >> shift;
                // Corners on or above the current row are passed over, which skips horizontal
                // edges.
                if (ty > y) {
                    const int64 xs = v[idx0].x << up, xe = v[idx].x << up;
                    e.ye = ty;
                    // For a positive difference this rounds to nearest: 5 over 3 rows gives (10 +
                    // 3) / 6 = 2, not 1.
                    e.dx = ((xe - xs) * 2 + (ty - y)) / (2 * (ty - y));
                    e.x = xs;
                    e.idx = idx;
                    break;
                }
                idx0 = idx;
                idx = (idx + e.di) % n;
            }
        }
        // A chain looked for a lower corner and none was left. This is normal on the bottom row,
        // whose pixels come from the outline.
        if (budget < 0) break;
        // Rows above the image are not drawn, yet they are still stepped through so that both x
        // values are right on row 0.
        if (y >= 0) {
            // Which chain is on the left depends on the corners' winding, so it is decided on each
            // row.
            const bool swap = edge[0].x > edge[1].x;
            const int64 x1 = (edge[swap ? 1 : 0].x + Half) >> Shift;
            const int64 x2 = (edge[swap ? 0 : 1].x + Half) >> Shift;
            if (x2 >= 0 && x1 < m_width) span(y, x1, x2);
        }
        edge[0].x += edge[0].dx;
        edge[1].x += edge[1].dx;
    }
}

// Bit 1 of `caps` rounds the end at p0 and bit 2 the one at p1; a line of thickness 1 or less
// ignores them.
void PixelSet::thickSegment(P64 p0, P64 p1, int32 thickness, int32 caps) {
    if (thickness <= 1) {
        segment(p0, p1);
        return;
    }
    // The two differences are taken in opposite senses on purpose: that makes (dy, dx)
    // perpendicular to the line, ready to be scaled into the quad's side offset.
    const double dx = static_cast<double>(p0.x - p1.x), dy = static_cast<double>(p1.y - p0.y);
    const double r2 = dx * dx + dy * dy;
    // Equal ends have no direction, so no quad is made and the caps alone draw a dot.
    if (r2 > std::numeric_limits<double>::epsilon()) {
        // Half the thickness, plus half a pixel when it is odd, per unit of length, in 16.16.
        const double half = (static_cast<double>(thickness) * Half + ((thickness & 1) ? Half : 0)) / std::sqrt(r2);
        const int64 ox = static_cast<int64>(std::nearbyint(dy * half));
        const int64 oy = static_cast<int64>(std::nearbyint(dx * half));
        const P64 a{p0.x << Shift, p0.y << Shift}, b{p1.x << Shift, p1.y << Shift};
        const P64 quad[4] = {{a.x + ox, a.y + oy}, {a.x - ox, a.y - oy}, {b.x - ox, b.y - oy}, {b.x + ox, b.y + oy}};
        convexPolygon(quad, 4, Shift);
    }
    // Matches the quad's side offset: thickness 3 and 4 both give 2.
    const int64 radius = (static_cast<int64>(thickness) + 1) / 2;
    if (caps & 1) disc(p0, radius);
    if (caps & 2) disc(p1, radius);
}

void PixelSet::edges(const Array<P64>& ring, Array<ScanEdge>& out) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const P64& p = ring[i == 0 ? n - 1 : i - 1];
        const P64& q = ring[i];
        segment(p, q);
        // A horizontal edge has no height to step over and would divide by zero below; the outline
        // has already drawn it.
        if (p.y == q.y) continue;
        const P64& upper = p.y < q.y ? p : q;
        ScanEdge e;
        e.y0 = static_cast<int32>(std::min(p.y, q.y));
        e.y1 = static_cast<int32>(std::max(p.y, q.y));
        // The sweep goes downwards, so x starts at the upper end. The slope is the same whichever
        // way the ring runs.
        e.x = upper.x << Shift;
        e.dx = ((q.x - p.x) << Shift) / (q.y - p.y);
        out.push_back(e);
    }
}

// The even-odd scan line over all edges together, so holes stay out.
void PixelSet::edgeFill(Array<ScanEdge>& edges) {
    if (edges.size() < 2) return;
    int64 ymin = std::numeric_limits<int64>::max(), ymax = std::numeric_limits<int64>::min();
    int64 xmin = ymin, xmax = ymax;
    for (const ScanEdge& e : edges) {
        ymin = std::min<int64>(ymin, e.y0);
        ymax = std::max<int64>(ymax, e.y1);
        xmin = std::min(xmin, e.x);
        xmax = std::max(xmax, e.x);
    }
    if (ymax < 0 || ymin >= m_height || xmax < 0 || xmin >= m_width * One) return;
    // The sweep needs edges by starting row. Among those starting at one corner, slope puts the
    // one that will be further left first.
    std::sort(edges.begin(), edges.end(), [](const ScanEdge& a, const ScanEdge& b) {
        if (a.y0 != b.y0) return a.y0 < b.y0;
        if (a.x != b.x) return a.x < b.x;
        return a.dx < b.dx;
    });
    ScanEdge sentinel;
    sentinel.y0 = std::numeric_limits<int32>::max();
    // The sentinel's row is never reached, so reading edges[waiting] stays in range once all real
    // edges are in use. It must be added before `active` takes pointers, since growing the array
    // could move the edges.
    edges.push_back(sentinel);
    ymax = std::min(ymax, m_height);

    Array<ScanEdge*> active;
    active.reserve(edges.size());
    std::size_t waiting = 0;
    for (int64 y = edges[0].y0; y < ymax; ++y) {
        // An edge covers rows y0 up to but not including y1. Where one edge ends and the next
        // begins, the corner therefore counts once and the crossings stay even.
        std::erase_if(active, [y](const ScanEdge* e) { return e->y1 == y; });
        for (; edges[waiting].y0 == y; ++waiting) {
            ScanEdge* e = &edges[waiting];
            const auto at = std::find_if(active.begin(), active.end(), [e](const ScanEdge* a) { return a->x > e->x; });
            active.insert(at, e);
        }
        for (std::size_t k = 0; k + 1 < active.size(); k += 2) {
            ScanEdge& a = *active[k];
            ScanEdge& b = *active[k + 1];
            if (y >= 0) {
                // The left side rounds up and the right side down, so only pixels within the edges
                // are filled: 2.25 to 5.75 gives 3 to 5.
                const int64 x1 = (std::min(a.x, b.x) + One - 1) >> Shift;
                const int64 x2 = std::max(a.x, b.x) >> Shift;
                if (x1 < m_width && x2 >= 0) span(y, x1, x2);
            }
            a.x += a.dx;
            b.x += b.dx;
        }
        // Edges may have crossed while stepping. Order by x must be restored before the next row,
        // as both the insertion search and the pairing depend on it.
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (std::size_t k = 1; k < active.size(); ++k) {
                if (active[k - 1]->x > active[k]->x) {
                    std::swap(active[k - 1], active[k]);
                    swapped = true;
                }
            }
        }
    }
}

P64 Wide(const Point& p) { return {p.x, p.y}; }

int32 Thickness(int32 thickness) { return std::min(thickness, MaxPaintThickness); }

} // namespace

Array<uint32> LineIndices(const Point& p0, const Point& p1, int32 width, int32 height, int32 thickness) {
    PixelSet set(width, height);
    set.thickSegment(Wide(p0), Wide(p1), Thickness(thickness), 3);
    return set.take();
}

Array<uint32> LineStringIndices(const Array<Point>& points, bool closed, int32 width, int32 height, int32 thickness) {
    PixelSet set(width, height);
    if (points.empty()) return {};
    Array<P64> path;
    path.reserve(points.size() + 1);
    for (const Point& p : points) path.push_back(Wide(p));
    if (closed) path.push_back(path.front());
    // The first segment rounds both ends and later ones just their far end, since the shared joint
    // already has its disc. A single open point has no segment and yields nothing; closed, it
    // becomes a dot.
    for (std::size_t i = 1; i < path.size(); ++i) set.thickSegment(path[i - 1], path[i], Thickness(thickness), i == 1 ? 3 : 2);
    return set.take();
}

Array<uint32> TriangleIndices(const Point (&corners)[3], int32 width, int32 height) {
    PixelSet set(width, height);
    const P64 v[3] = {Wide(corners[0]), Wide(corners[1]), Wide(corners[2])};
    set.convexPolygon(v, 3, 0);
    return set.take();
}

Array<uint32> QuadIndices(const Point (&corners)[4], int32 width, int32 height) {
    PixelSet set(width, height);
    const P64 v[4] = {Wide(corners[0]), Wide(corners[1]), Wide(corners[2]), Wide(corners[3])};
    // Corners must go round a convex outline in order, because the filler follows just two edges
    // per row.
    set.convexPolygon(v, 4, 0);
    return set.take();
}

Array<uint32> PolygonIndices(const Array<Array<Point>>& rings, int32 width, int32 height) {
    PixelSet set(width, height);
    std::size_t corners = 0;
    for (const auto& ring : rings) corners += ring.size();
    Array<ScanEdge> edges;
    // Room for one edge per corner plus the sentinel that edgeFill() appends.
    edges.reserve(corners + 1);
    Array<P64> wide;
    for (const auto& ring : rings) {
        wide.clear();
        for (const Point& p : ring) wide.push_back(Wide(p));
        set.edges(wide, edges);
    }
    // Runs once, after the edges of all rings are gathered; filling ring by ring would paint over
    // the holes.
    set.edgeFill(edges);
    return set.take();
}

} // namespace hvn::detail
