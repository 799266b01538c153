#pragma once
// Multi-channel signed distance fields of glyph outlines. An outline is a shape of closed
// contours of linear, quadratic and cubic edges (y up, TrueType winding: outer contours clockwise).
// Edges are coloured so that each corner is shared by two edges with only one channel in common;
// each channel then holds the pseudo-distance to the nearest edge of its colour, and the median
// of the three channels rebuilds the outline with sharp corners. Values are distance / range +
// 0.5, inside above 0.5.
#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn::msdf {

// Channel bits: red 1, green 2, blue 4.
enum EdgeColor : uint8 { Black = 0, Red = 1, Green = 2, Yellow = 3, Blue = 4, Magenta = 5, Cyan = 6, White = 7 };

// A distance with the tie-break for equal distances (shared end points): the edge that the way to
// the point leaves more squarely wins (smaller |cos|).
struct SignedDistance {
    double distance = -1e240;
    double dot = 1.0;
    bool operator<(const SignedDistance& other) const noexcept;
};

struct EdgeSegment {
    int32 degree = 1;  // 1 linear, 2 quadratic, 3 cubic
    Vec2 p[4]{};       // p[0] start, p[degree] end
    EdgeColor color = White;

    static EdgeSegment Linear(Vec2 a, Vec2 b) { return {1, {a, b, {}, {}}}; }
    static EdgeSegment Quadratic(Vec2 a, Vec2 c, Vec2 b) { return {2, {a, c, b, {}}}; }
    static EdgeSegment Cubic(Vec2 a, Vec2 c1, Vec2 c2, Vec2 b) { return {3, {a, c1, c2, b}}; }

    Vec2 start() const noexcept { return p[0]; }
    Vec2 end() const noexcept { return p[degree]; }
    Vec2 point(double t) const noexcept;
    // Tangent at t; never zero unless the whole edge is one point.
    Vec2 direction(double t) const noexcept;
    // Signed distance to the nearest point of the edge (positive on the right of the direction)
    // and that point's parameter, 0 to 1.
    SignedDistance signedDistance(Vec2 origin, double& param) const noexcept;
    // Beyond an end point (along its tangent) the distance to the tangent line replaces the
    // distance to the point when it is not larger.
    void toPseudoDistance(SignedDistance& distance, Vec2 origin, double param) const noexcept;
    // The two halves at t.
    void split(double t, EdgeSegment& first, EdgeSegment& second) const noexcept;
    void reverse() noexcept;
};

struct Contour {
    Array<EdgeSegment> edges;
};

struct Shape {
    Array<Contour> contours;

    // Drops empty contours and splits single-edge contours into three edges, so that every
    // contour can carry three colours.
    void normalize();
    void reverseContours();
    // The smallest box holding every edge (curves at their extremes, not their control points).
    // False for a shape without edges.
    bool bounds(double& left, double& bottom, double& right, double& top) const noexcept;
};

// Colours each contour: smooth contours white; a contour with one corner magenta, white and
// yellow along its length; otherwise each run between corners takes a two-channel colour
// different from its neighbours. A joint is a corner when the directions turn by more than the
// angle whose sine is sin(angleThreshold), or by 90 degrees or more.
void EdgeColoringSimple(Shape& shape, double angleThreshold, uint64 seed);

// A width x height field of three floats per pixel, row 0 at the bottom.
struct Bitmap3 {
    int32 width = 0, height = 0;
    Array<float> pixels;  // (y * width + x) * 3 + channel

    Bitmap3(int32 w, int32 h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 3, 0.0f) {}
    float* operator()(int32 x, int32 y) noexcept { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    const float* operator()(int32 x, int32 y) const noexcept {
        return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
    }
};

// Pixel (x, y) samples the shape at ((x + 0.5, y + 0.5) / scale - translate). range: the
// distance, in shape units, between the values 0 and 1. Pixels whose neighbours differ in two
// channels by more than edgeThreshold pixels' worth of distance are flattened to their median.
void GenerateMSDF(Bitmap3& output, const Shape& shape, double range, Vec2 scale, Vec2 translate, double edgeThreshold);

// The median of three channel values.
float Median(float a, float b, float c) noexcept;

} // namespace hvn::msdf
