// Lines, line strings and polygon frames.
#include <algorithm>
#include <cmath>

#include "framework/graphics/vertex2d_builder_detail.hpp"

namespace hvn::Vertex2DBuilder {

using namespace detail;

namespace {

// The parts of a single line: n = left normal, e = direction, both of length thickness / 2.
struct LineFrame {
    LineFrame(const Float2& begin, const Float2& end, float thickness) {
        const Float2 d{end.x - begin.x, end.y - begin.y};
        length = LengthOf(d);
        const float h = thickness / 2;
        n = {-d.y / length * h, d.x / length * h};
        e = {d.x / length * h, d.y / length * h};
    }
    float length;
    Float2 n, e;
};

// Nothing for a thin line or one without a direction (coinciding ends).
bool Drawable(const LineFrame& f, float thickness) { return thickness > 0 && f.length > 0; }

// Four vertices (begin side first) with the begin and end colours and the quad pattern.
Vertex2D* BuildFourLine(BufferCreatorFunc& bufferCreator, const Float2 (&pos)[4], const Float4 (&colors)[2]) {
    const Vertex2DReservation room = Reserve(bufferCreator, 4, 6);
    if (!room.vertices) return nullptr;
    for (int i = 0; i < 4; ++i) Put(room.vertices + i, pos[i], colors[i / 2]);
    WriteQuad(room.indices, 0, room.baseIndex);
    return room.vertices;
}

void SquareCapPositions(const Float2& b, const Float2& en, const LineFrame& f, Float2 (&pos)[4]) {
    pos[0] = {b.x + f.n.x - f.e.x, b.y + f.n.y - f.e.y};
    pos[1] = {b.x - f.n.x - f.e.x, b.y - f.n.y - f.e.y};
    pos[2] = {en.x + f.n.x + f.e.x, en.y + f.n.y + f.e.y};
    pos[3] = {en.x - f.n.x + f.e.x, en.y - f.n.y + f.e.y};
}

// The square-capped line's four vertices; null when nothing is drawn.
Vertex2D* BuildSquareCapFour(BufferCreatorFunc& bufferCreator, const Float2& begin, const Float2& end, float thickness,
                             const Float4 (&colors)[2], const LineFrame& f) {
    if (!Drawable(f, thickness)) return nullptr;
    Float2 pos[4];
    SquareCapPositions(begin, end, f, pos);
    return BuildFourLine(bufferCreator, pos, colors);
}

float Fraction(float x) { return x - std::floor(x); }
double Fraction(double x) { return x - std::floor(x); }

// Start of the square dots' u coordinate for a dot offset.
float SquareDotU0(float dotOffset, float thickness) { return (1 - Fraction(dotOffset / 3 / thickness)) * 3; }
// Start of the round dots' u coordinate (computed in double).
float RoundDotU0(float dotOffset, float thickness) {
    return static_cast<float>((1 - Fraction(double(dotOffset) * 0.5 / double(thickness))) * 2);
}
// Rounds a length in thickness units so that a round dot ends it.
float AlignDot(float x) { return x + 2 - std::fmod(x - 1, 2.0f); }

// Keeps the first point and every point at least sqrt(tau) from the input point before it and
// from the last point kept; a closed figure also drops a last point that repeats the first.
// Returns the kept count. Measured against input points alone, a run of short steps that
// returns to a kept point would keep it twice: a segment without direction, NaN vertices.
template <class P>
size_t KeepPoints(Array<Float2>& kept, const P* points, size_t count, float tau, bool closed) {
    kept.clear();
    auto toFloat = [](const P& p) { return Float2{static_cast<float>(p.x), static_cast<float>(p.y)}; };
    Float2 previous = toFloat(points[0]);
    kept.push_back(previous);
    for (size_t i = 1; i < count; ++i) {
        const Float2 p = toFloat(points[i]);
        if (DistanceSq(p, previous) >= tau && DistanceSq(p, kept.back()) >= tau) kept.push_back(p);
        previous = p;
    }
    if (closed && kept.size() >= 2 && DistanceSq(kept.back(), kept.front()) <= tau) kept.pop_back();
    return kept.size();
}

// The extra point that splits a sharp corner at p (from prev through p to next), or false when
// the corner is not sharp. `sign` is +1 for interior corners and -1 for a closed figure's first.
bool SplitPoint(const Float2& prev, const Float2& p, const Float2& next, float tau, float sign, Float2& out) {
    const Float2 a = Unit(prev - p);
    const Float2 b = Unit(next - p);
    if (!(Dot(a, b) > 0.55f)) return false;
    const Float2 t = Unit(Unit(p - prev) + Unit(next - p));
    const Float2 g = next - p;
    const float along = Dot(g, t);
    const float against = Dot(g, -t);
    if (along >= against) {
        out = p + t * (sign * tau);
    } else if (along <= against) {
        out = p - t * (sign * tau);
    } else {  // t is not a number: the path folds straight back
        out = p + Unit(LeftNormal(p - prev)) * (sign * 0.001f);
    }
    return true;
}

// The joint list of the kept points; returns its length.
size_t BuildJoints(Array<Float2>& joints, const Array<Float2>& P, bool closed, bool inner, float tau) {
    joints.clear();
    const size_t N = P.size();
    joints.push_back(P[0]);
    const size_t last = closed ? N - 1 : N - 2;
    for (size_t i = 1; i <= last && i < N; ++i) {
        joints.push_back(P[i]);
        Float2 extra;
        if (!inner && SplitPoint(P[i - 1], P[i], P[(i + 1) % N], tau, 1, extra)) joints.push_back(extra);
    }
    if (!closed) {
        joints.push_back(P[N - 1]);
    } else {
        Float2 extra;
        if (!inner && SplitPoint(P[N - 1], P[0], P[1], tau, -1, extra)) joints.push_back(extra);
    }
    return joints.size();
}

// Mitre pair at j between a and b: j + m L and j - m L.
Vertex2D* PutMitre(Vertex2D* v, const Float2& a, const Float2& j, const Float2& b, float h, const Float2& shift,
                   const Float4& color) {
    const Float2 d1 = Unit(j - a);
    const Float2 d2 = Unit(b - j);
    const Float2 t = Unit(d1 + d2);
    const Float2 m = LeftNormal(t);
    const float L = h / Dot(LeftNormal(d1), m);
    v = Put(v, j + m * L + shift, color);
    return Put(v, j - m * L + shift, color);
}

// Cleans the points and builds the joint list; 0 when fewer than two points are left.
template <class P>
size_t PrepareJoints(LineStringScratch& scratch, const P* points, size_t count, bool closed, bool inner, float scale) {
    const float tau = 0.01f / scale;
    if (KeepPoints(scratch.points, points, count, tau, closed) < 2) return 0;
    return BuildJoints(scratch.joints, scratch.points, closed, inner, tau);
}

// 2K vertices of a joint list: the first and last pairs given, mitres between.
template <class EndPair>
uint16 BuildJointStrip(BufferCreatorFunc& bufferCreator, const Array<Float2>& J, float h, const Float2& shift,
                       const Float4& color, uint32 quads, EndPair endPair) {
    const size_t K = J.size();
    const Vertex2DReservation room = Reserve(bufferCreator, 2 * K, 6 * size_t(quads));
    if (!room.vertices) return 0;
    Vertex2D* v = endPair(room.vertices, true);
    for (size_t j = 1; j + 1 < K; ++j) v = PutMitre(v, J[j - 1], J[j], J[j + 1], h, shift, color);
    endPair(v, false);
    uint16* out = room.indices;
    for (uint32 j = 0; j < quads; ++j) out = WriteStripQuad(out, j, room.baseIndex, uint32(2 * K));
    return static_cast<uint16>(6 * quads);
}

} // namespace

uint16 BuildLine(BufferCreatorFunc bufferCreator, const Float2& begin, const Float2& end, float thickness,
                 const Float4 (&colors)[2]) {
    const LineFrame f(begin, end, thickness);
    if (!Drawable(f, thickness)) return 0;
    const Float2 pos[4] = {begin + f.n, begin - f.n, end + f.n, end - f.n};
    return BuildFourLine(bufferCreator, pos, colors) ? 6 : 0;
}

uint16 BuildRoundCapLineBody(BufferCreatorFunc bufferCreator, const Float2& begin, const Float2& end, float thickness,
                             const Float4 (&colors)[2], float& capAngle) {
    const LineFrame f(begin, end, thickness);
    if (!Drawable(f, thickness)) return 0;
    const Float2 pos[4] = {begin + f.n, begin - f.n, end + f.n, end - f.n};
    if (!BuildFourLine(bufferCreator, pos, colors)) return 0;
    capAngle = std::atan2(f.n.x, -f.n.y);
    return 6;
}

uint16 BuildSquareCapLine(BufferCreatorFunc bufferCreator, const Float2& begin, const Float2& end, float thickness,
                          const Float4 (&colors)[2]) {
    const LineFrame f(begin, end, thickness);
    return BuildSquareCapFour(bufferCreator, begin, end, thickness, colors, f) ? 6 : 0;
}

uint16 BuildSquareDotLine(BufferCreatorFunc bufferCreator, const Float2& begin, const Float2& end, float thickness,
                          const Float4 (&colors)[2], float dotOffset, float scale) {
    const LineFrame f(begin, end, thickness);
    Vertex2D* v = BuildSquareCapFour(bufferCreator, begin, end, thickness, colors, f);
    if (!v) return 0;
    const float u0 = SquareDotU0(dotOffset, thickness);
    const float w = std::min(1.0f, 1 / (thickness * scale));
    const float u1 = u0 + f.length / thickness;
    v[0].tex = v[1].tex = {u0, w};
    v[2].tex = v[3].tex = {u1, w};
    return 6;
}

uint16 BuildRoundDotLine(BufferCreatorFunc bufferCreator, const Float2& begin, const Float2& end, float thickness,
                         const Float4 (&colors)[2], float dotOffset, bool hasAlignedDot) {
    const LineFrame f(begin, end, thickness);
    Vertex2D* v = BuildSquareCapFour(bufferCreator, begin, end, thickness, colors, f);
    if (!v) return 0;
    float u0 = RoundDotU0(dotOffset, thickness);
    float w = f.length / thickness;
    if (hasAlignedDot) {
        u0 = 0.5f;
        w = AlignDot(w);
    }
    v[0].tex = {u0, 1};
    v[1].tex = {u0, -1};
    v[2].tex = {u0 + w, 1};
    v[3].tex = {u0 + w, -1};
    return 6;
}

uint16 BuildLineString(BufferCreatorFunc bufferCreator, LineStringScratch& scratch, const Vec2* points, uint16 count,
                       const Optional<Float2>& offset, float thickness, bool inner, const Float4& color, float scale,
                       float& startAngle, float& endAngle) {
    if (!points || count < 2 || thickness <= 0) return 0;
    const size_t K = PrepareJoints(scratch, points, count, false, inner, scale);
    if (K < 2) return 0;
    const Array<Float2>& J = scratch.joints;
    const float h = thickness / 2;
    const Float2 shift = offset ? *offset : Float2{0, 0};
    const Float2 nFirst = Unit(LeftNormal(J[1] - J[0])) * h;
    const Float2 nLast = Unit(LeftNormal(J[K - 1] - J[K - 2])) * h;
    const uint16 written =
        BuildJointStrip(bufferCreator, J, h, shift, color, uint32(K - 1), [&](Vertex2D* v, bool first) {
            const Float2& p = first ? J[0] : J[K - 1];
            const Float2& n = first ? nFirst : nLast;
            v = Put(v, p + n + shift, color);
            return Put(v, p - n + shift, color);
        });
    if (written) {
        startAngle = std::atan2(nFirst.x, -nFirst.y);
        endAngle = std::atan2(-nLast.x, nLast.y);
    }
    return written;
}

uint16 BuildCappedLineString(BufferCreatorFunc bufferCreator, LineStringScratch& scratch, const Vec2* points,
                             uint16 count, const Optional<Float2>& offset, float thickness, bool inner,
                             const Float4& color, bool isClosed, float scale) {
    if (!points || count < 2 || thickness <= 0) return 0;
    const size_t K = PrepareJoints(scratch, points, count, isClosed, inner, scale);
    if (K < 2) return 0;
    const Array<Float2>& J = scratch.joints;
    const float h = thickness / 2;
    const Float2 shift = offset ? *offset : Float2{0, 0};
    return BuildJointStrip(bufferCreator, J, h, shift, color, uint32(K - 1 + isClosed), [&](Vertex2D* v, bool first) {
        if (isClosed) {
            return first ? PutMitre(v, J[K - 1], J[0], J[1], h, shift, color)
                         : PutMitre(v, J[K - 2], J[K - 1], J[0], h, shift, color);
        }
        const Float2 d = first ? J[1] - J[0] : J[K - 1] - J[K - 2];
        const Float2 e = Unit(d) * h;
        const Float2 n = LeftNormal(e);
        const Float2 p = first ? J[0] - e : J[K - 1] + e;
        v = Put(v, p + n + shift, color);
        return Put(v, p - n + shift, color);
    });
}

uint16 BuildPolygonFrame(BufferCreatorFunc bufferCreator, LineStringScratch& scratch, const Float2* points,
                         size_t count, float thickness, const Float4& color, float scale) {
    if (!points || count < 2) return 0;
    const size_t K = PrepareJoints(scratch, points, count, true, false, scale);
    if (K < 2) return 0;
    const Array<Float2>& J = scratch.joints;
    const float h = thickness / 2;
    const Float2 shift{0, 0};
    return BuildJointStrip(bufferCreator, J, h, shift, color, uint32(K), [&](Vertex2D* v, bool first) {
        return first ? PutMitre(v, J[K - 1], J[0], J[1], h, shift, color)
                     : PutMitre(v, J[K - 2], J[K - 1], J[0], h, shift, color);
    });
}

uint16 BuildDottedLineString(BufferCreatorFunc bufferCreator, LineStringScratch& scratch, const Vec2* points,
                             uint16 count, const Optional<Float2>& offset, float thickness, const Float4& color,
                             bool isClosed, bool isSquare, float dotOffset, bool hasAlignedDot, float scale) {
    if (!points || count < 2 || thickness <= 0) return 0;
    Array<Float2>& Q = scratch.points;
    if (KeepPoints(Q, points, count, 0.01f / scale, isClosed) < 2) return 0;
    if (isClosed) Q.push_back(Q.front());
    const size_t segments = Q.size() - 1;
    const Vertex2DReservation room = Reserve(bufferCreator, 4 * segments, 6 * segments);
    if (!room.vertices) return 0;

    const Float2 shift = offset ? *offset : Float2{0, 0};
    Vertex2D* v = room.vertices;
    uint16* out = room.indices;
    for (size_t s = 0; s < segments; ++s) {
        Float2 pos[4];
        SquareCapPositions(Q[s], Q[s + 1], LineFrame(Q[s], Q[s + 1], thickness), pos);
        for (const Float2& p : pos) v = Put(v, p + shift, color);
        out = WriteQuad(out, uint32(4 * s), room.baseIndex);
    }

    // u runs along the string by vertex pairs, counting the distance between pair starts.
    Vertex2D* pair = room.vertices;
    const size_t pairs = 2 * segments;
    if (isSquare) {
        const float u0 = SquareDotU0(dotOffset, thickness);
        const float w = std::min(1.0f, 1 / (thickness * scale));
        float s = 0;
        for (size_t p = 0; p < pairs; ++p) {
            if (p) s += LengthOf(pair[2 * p].pos - pair[2 * p - 2].pos);
            pair[2 * p].tex = pair[2 * p + 1].tex = {u0 + s / thickness, w};
        }
    } else if (!hasAlignedDot) {
        const float u0 = RoundDotU0(dotOffset, thickness);
        float s = 0;
        for (size_t p = 0; p < pairs; ++p) {
            if (p) s += LengthOf(pair[2 * p].pos - pair[2 * p - 2].pos);
            const float u = s / thickness + 0.5f + u0;
            pair[2 * p].tex = {u, 1};
            pair[2 * p + 1].tex = {u, -1};
        }
    } else {
        float x = AlignDot(0);
        for (size_t p = 0; p < pairs; ++p) {
            float u = 0.5f;
            if (p) {
                x = AlignDot(x + LengthOf(pair[2 * p].pos - pair[2 * p - 2].pos) / thickness);
                u = x + 0.5f;
            }
            pair[2 * p].tex = {u, 1};
            pair[2 * p + 1].tex = {u, -1};
        }
    }
    return static_cast<uint16>(6 * segments);
}

} // namespace hvn::Vertex2DBuilder
