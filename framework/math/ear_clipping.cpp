#include "framework/math/ear_clipping.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace hvn::detail {
namespace {

// One vertex of the ring being clipped. Bridges add a second node for each of their end points,
// so a vertex-buffer index may appear twice.
struct Node {
    Vec2 p;
    uint32 index = 0;
    uint32 prev = 0;
    uint32 next = 0;
    bool removed = false;
    // The cached ear test; recomputed when a neighbour was clipped.
    bool dirty = true;
    bool ear = false;
};

double Orient(const Vec2& a, const Vec2& b, const Vec2& c) noexcept {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double SignedArea(const Vec2* points, std::size_t count) noexcept {
    double sum = 0;
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) sum += points[j].x * points[i].y - points[i].x * points[j].y;
    return sum;
}

class Clipper {
public:
    Clipper(const Array<Vec2>& outer, const Array<Array<Vec2>>& holes) {
        const double area = SignedArea(outer.data(), outer.size());
        // A ring whose area is NaN is taken as positive; its triangles are whatever comes out.
        m_sign = area < 0 ? -1.0 : 1.0;
        m_nodes.reserve(outer.size() + 3 * holes.size() + std::accumulate(holes.begin(), holes.end(), std::size_t{0},
                                                                           [](std::size_t n, const auto& h) {
                                                                               return n + h.size();
                                                                           }));
        m_start = appendRing(outer.data(), outer.size(), 0, false);
        uint32 base = static_cast<uint32>(outer.size());
        struct HoleRef {
            uint32 start;
            double maxX;
        };
        Array<HoleRef> order;
        for (const Array<Vec2>& hole : holes) {
            if (hole.size() < 3) {
                base += static_cast<uint32>(hole.size());
                continue;
            }
            // Holes run against the outer ring, so that the bridged ring keeps one winding.
            const bool reverse = SignedArea(hole.data(), hole.size()) * m_sign > 0;
            const uint32 start = appendRing(hole.data(), hole.size(), base, reverse);
            order.push_back({rightmost(start), m_nodes[rightmost(start)].p.x});
            base += static_cast<uint32>(hole.size());
        }
        // Rightmost holes first, so that each bridge only has to cross the ring built so far. NaN
        // sorts last instead of breaking the ordering.
        for (HoleRef& h : order) {
            if (std::isnan(h.maxX)) h.maxX = -std::numeric_limits<double>::infinity();
        }
        std::stable_sort(order.begin(), order.end(), [](const HoleRef& a, const HoleRef& b) { return a.maxX > b.maxX; });
        for (const HoleRef& h : order) bridge(h.start);
        m_remaining = static_cast<uint32>(m_nodes.size());
    }

    Array<uint16> run() {
        Array<uint16> out;
        out.reserve(3 * m_nodes.size());
        uint32 cur = m_start;
        while (m_remaining > 3) {
            uint32 node = cur;
            bool clipped = false;
            for (uint32 k = 0; k < m_remaining; ++k) {
                const Node& n = m_nodes[node];
                if (Orient(m_nodes[n.prev].p, n.p, m_nodes[n.next].p) == 0) {
                    // No area: the vertex leaves the ring without a triangle.
                    cur = n.prev;
                    remove(node);
                    clipped = true;
                    break;
                }
                if (isEar(node)) {
                    emit(out, node);
                    cur = m_nodes[node].next;
                    remove(node);
                    clipped = true;
                    break;
                }
                node = m_nodes[node].next;
            }
            if (!clipped) {
                // No ear: only a self-intersecting or numerically degenerate ring gets here. Cut a
                // convex corner, or any corner, so the loop still ends.
                node = cur;
                for (uint32 k = 0; k < m_remaining && !convex(node); ++k) node = m_nodes[node].next;
                if (!convex(node)) node = cur;
                emit(out, node);
                cur = m_nodes[node].next;
                remove(node);
            }
        }
        if (m_remaining == 3) {
            const Node& n = m_nodes[cur];
            if (Orient(m_nodes[n.prev].p, n.p, m_nodes[n.next].p) != 0) emit(out, cur);
        }
        return out;
    }

private:
    uint32 appendRing(const Vec2* points, std::size_t count, uint32 base, bool reverse) {
        const uint32 first = static_cast<uint32>(m_nodes.size());
        const uint32 n = static_cast<uint32>(count);
        for (uint32 i = 0; i < n; ++i) {
            const uint32 k = reverse ? n - 1 - i : i;
            Node node;
            node.p = points[k];
            node.index = base + k;
            node.prev = first + (i + n - 1) % n;
            node.next = first + (i + 1) % n;
            m_nodes.push_back(node);
        }
        return first;
    }

    uint32 rightmost(uint32 start) const {
        uint32 best = start;
        uint32 node = start;
        do {
            const Vec2& p = m_nodes[node].p;
            const Vec2& b = m_nodes[best].p;
            if (p.x > b.x || (p.x == b.x && p.y < b.y) || std::isnan(b.x)) best = node;
            node = m_nodes[node].next;
        } while (node != start);
        return best;
    }

    bool convex(uint32 node) const {
        const Node& n = m_nodes[node];
        return Orient(m_nodes[n.prev].p, n.p, m_nodes[n.next].p) * m_sign > 0;
    }

    // Whether `q` lies in the interior angle at `node`, as seen locally.
    bool inCone(uint32 node, const Vec2& q) const {
        const Node& n = m_nodes[node];
        const Vec2& a = m_nodes[n.prev].p;
        const Vec2& c = m_nodes[n.next].p;
        const bool left1 = Orient(a, n.p, q) * m_sign >= 0;
        const bool left2 = Orient(n.p, c, q) * m_sign >= 0;
        return convex(node) ? (left1 && left2) : (left1 || left2);
    }

    // Joins the hole ring whose rightmost node is `m` to the ring through m_start: a ray from m
    // towards +x meets the nearest edge; its visible end (or the reflex vertex inside the triangle
    // m, hit, end with the smallest angle to the ray) is the bridge's other end.
    void bridge(uint32 m) {
        const Vec2 mp = m_nodes[m].p;
        double bestX = std::numeric_limits<double>::infinity();
        uint32 bestEdge = UINT32_MAX;
        uint32 node = m_start;
        do {
            const Node& a = m_nodes[node];
            const Node& b = m_nodes[a.next];
            if ((a.p.y <= mp.y && mp.y <= b.p.y) || (b.p.y <= mp.y && mp.y <= a.p.y)) {
                double x = a.p.y == b.p.y ? std::min(a.p.x, b.p.x)
                                          : a.p.x + (mp.y - a.p.y) * (b.p.x - a.p.x) / (b.p.y - a.p.y);
                if (a.p.y == b.p.y && x < mp.x) x = std::max(a.p.x, b.p.x);
                if (x >= mp.x && x < bestX) {
                    bestX = x;
                    bestEdge = node;
                }
            }
            node = a.next;
        } while (node != m_start);

        uint32 target = UINT32_MAX;
        if (bestEdge != UINT32_MAX) {
            const Node& a = m_nodes[bestEdge];
            const Node& b = m_nodes[a.next];
            const Vec2 hit(bestX, mp.y);
            if (a.p == hit) {
                target = bestEdge;
            } else if (b.p == hit) {
                target = a.next;
            } else {
                target = (a.p.x >= b.p.x) ? bestEdge : a.next;
                // A reflex vertex inside (m, hit, target) would hide target; take the one nearest
                // in angle to the ray, then the nearest.
                const Vec2 tp = m_nodes[target].p;
                const double s = Orient(mp, hit, tp) < 0 ? -1.0 : 1.0;
                double bestCos = -2;
                double bestDist = std::numeric_limits<double>::infinity();
                uint32 candidate = target;
                node = m_start;
                do {
                    const Node& r = m_nodes[node];
                    if (node != target && !convex(node) && Orient(mp, hit, r.p) * s >= 0 &&
                        Orient(hit, tp, r.p) * s >= 0 && Orient(tp, mp, r.p) * s >= 0 && r.p.x >= mp.x) {
                        const Vec2 d = r.p - mp;
                        const double len = d.length();
                        const double cosine = len > 0 ? d.x / len : -2;
                        if (cosine > bestCos || (cosine == bestCos && len < bestDist)) {
                            bestCos = cosine;
                            bestDist = len;
                            candidate = node;
                        }
                    }
                    node = r.next;
                } while (node != m_start);
                target = candidate;
            }
            // Earlier bridges leave two nodes on one point: take the one whose corner opens
            // towards m.
            const Vec2 tp = m_nodes[target].p;
            node = m_start;
            do {
                if (m_nodes[node].p == tp && inCone(node, mp)) {
                    target = node;
                    break;
                }
                node = m_nodes[node].next;
            } while (node != m_start);
        } else {
            // No edge right of the hole (NaN or a hole outside the ring): bridge to the nearest
            // vertex, so the hole's vertices are still cut into triangles.
            double best = std::numeric_limits<double>::infinity();
            target = m_start;
            node = m_start;
            do {
                const double d = (m_nodes[node].p - mp).lengthSq();
                if (d < best) {
                    best = d;
                    target = node;
                }
                node = m_nodes[node].next;
            } while (node != m_start);
        }

        // target -> m -> (hole) -> m' -> target' -> target's old next.
        const uint32 m2 = static_cast<uint32>(m_nodes.size());
        const uint32 t2 = m2 + 1;
        Node mCopy = m_nodes[m];
        Node tCopy = m_nodes[target];
        const uint32 targetNext = m_nodes[target].next;
        const uint32 mPrev = m_nodes[m].prev;
        mCopy.prev = mPrev;
        mCopy.next = t2;
        tCopy.prev = m2;
        tCopy.next = targetNext;
        m_nodes.push_back(mCopy);
        m_nodes.push_back(tCopy);
        m_nodes[mPrev].next = m2;
        m_nodes[targetNext].prev = t2;
        m_nodes[target].next = m;
        m_nodes[m].prev = target;
    }

    bool isEar(uint32 node) {
        Node& n = m_nodes[node];
        if (!n.dirty) return n.ear;
        n.dirty = false;
        n.ear = false;
        if (!convex(node)) return false;
        const Vec2 a = m_nodes[n.prev].p;
        const Vec2 b = n.p;
        const Vec2 c = m_nodes[n.next].p;
        // A reflex vertex inside the triangle or on its border (other than at a corner) would be
        // cut off or crossed by the diagonal a-c.
        for (uint32 q = m_nodes[n.next].next; q != n.prev; q = m_nodes[q].next) {
            const Vec2& p = m_nodes[q].p;
            if (p == a || p == b || p == c || convex(q)) continue;
            if (Orient(a, b, p) * m_sign >= 0 && Orient(b, c, p) * m_sign >= 0 && Orient(c, a, p) * m_sign >= 0) {
                return false;
            }
        }
        n.ear = true;
        return true;
    }

    void emit(Array<uint16>& out, uint32 node) const {
        const Node& n = m_nodes[node];
        out.push_back(static_cast<uint16>(m_nodes[n.prev].index));
        out.push_back(static_cast<uint16>(n.index));
        out.push_back(static_cast<uint16>(m_nodes[n.next].index));
    }

    void remove(uint32 node) {
        Node& n = m_nodes[node];
        n.removed = true;
        m_nodes[n.prev].next = n.next;
        m_nodes[n.next].prev = n.prev;
        m_nodes[n.prev].dirty = true;
        m_nodes[n.next].dirty = true;
        if (m_start == node) m_start = n.next;
        --m_remaining;
    }

    Array<Node> m_nodes;
    uint32 m_start = 0;
    uint32 m_remaining = 0;
    double m_sign = 1;
};

} // namespace

Array<uint16> EarClip(const Array<Vec2>& outer, const Array<Array<Vec2>>& holes) {
    std::size_t total = outer.size();
    for (const Array<Vec2>& hole : holes) total += hole.size();
    if (outer.size() < 3 || total > MaxTriangulatedVertices) return {};
    return Clipper(outer, holes).run();
}

} // namespace hvn::detail
