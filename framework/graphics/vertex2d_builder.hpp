#pragma once
// Vertex2DBuilder: turns one 2D shape into triangles written straight into the sprite batch.
//
// Every builder takes a BufferCreatorFunc first: it is asked once for (vertex count, index count)
// and returns where to write them. A builder writes its vertices, then its indices (each plus the
// reservation's base index), and returns the index count; 0 when the shape yields nothing, when
// the batch refuses, or when the shape would need 65,536 or more vertices or indices (never
// truncated to 16 bits). Nothing is reserved when the result is 0. No builder throws or logs.
//
// Shapes are placed in the coordinates they are given in; `scale` (the renderer's largest
// transform scale) only picks how many segments a curve gets. Angles are radians measured
// clockwise from straight up: angle phi points to (sin phi, -cos phi).
//
// Line-string builders keep their working points in a LineStringScratch that the caller owns and
// passes to every call, so steady frames allocate nothing.
#include <array>
#include <cstddef>

#include "framework/core/base/array.hpp"
#include "framework/core/base/function_ref.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/values/float_rect.hpp"
#include "framework/graphics/particle2d.hpp"
#include "framework/graphics/vertex2d_reservation.hpp"
#include "framework/math/circle.hpp"
#include "framework/math/mesh2d.hpp"

namespace hvn::Vertex2DBuilder {

// (vertex count, index count) -> room for them; both pointers null when refused.
using BufferCreatorFunc = FunctionRef<Vertex2DReservation(uint16, uint16)>;

// Unit circles of 6 to 40 points: point i of n is (cos(2 pi i / n), -sin(2 pi i / n)), the block
// of n starting at (n - 6)(n + 5) / 2. Filled during static initialisation, read-only after.
inline constexpr uint16 CircleTableMinPoints = 6;
inline constexpr uint16 CircleTableMaxPoints = 40;
inline constexpr size_t CircleTableSize = 805;
extern const std::array<Float2, CircleTableSize> CircleTable;
constexpr size_t CircleTableOffset(uint16 n) noexcept { return size_t(n - 6) * (n + 5) / 2; }

// Working arrays of the line-string builders, reused from call to call.
struct LineStringScratch {
    Array<Float2> points;  // the points kept after dropping near duplicates
    Array<Float2> joints;  // the joint list, sharp corners split in two
};

// Segment counts from a scaled radius (radius times scale); NaN gives the smallest count.
uint16 CalculateCircleQuality(float scaledRadius) noexcept;
uint16 CalculateCircleFrameQuality(float scaledRadius) noexcept;
uint16 CalculateCircleArcQuality(float scaledRadius, float angle) noexcept;
// From the larger semi-axis times scale.
uint16 CalculateEllipseQuality(float scaledAxis) noexcept;
uint16 CalculateTexturedCircleQuality(float scaledRadius) noexcept;
// Points per quarter circle of a rounded rectangle, from its corner radius times scale.
uint16 CalculateRoundRectQuality(float scaledRadius) noexcept;

// ---------------------------------------------------------------------------------------------
// Filled shapes and frames. Corner colours: triangle and quad in point order; rectangle
// top-left, top-right, bottom-right, bottom-left.
uint16 BuildTriangle(BufferCreatorFunc bufferCreator, const Float2 (&points)[3], const Float4 (&colors)[3]);
uint16 BuildTriangle(BufferCreatorFunc bufferCreator, const Float2 (&points)[3], const Float4& color);
uint16 BuildRect(BufferCreatorFunc bufferCreator, const FloatRect& rect, const Float4 (&colors)[4]);
uint16 BuildRect(BufferCreatorFunc bufferCreator, const FloatRect& rect, const Float4& color);
// rect is the inner edge; the frame grows outwards by thickness.
uint16 BuildRectFrame(BufferCreatorFunc bufferCreator, const FloatRect& rect, float thickness, const Float4& innerColor,
                      const Float4& outerColor);
uint16 BuildQuad(BufferCreatorFunc bufferCreator, const Float2 (&points)[4], const Float4 (&colors)[4]);
uint16 BuildQuad(BufferCreatorFunc bufferCreator, const Float2 (&points)[4], const Float4& color);
uint16 BuildCircle(BufferCreatorFunc bufferCreator, const Float2& center, float r, const Float4& innerColor,
                   const Float4& outerColor, float scale);
// A ring from rInner to rInner + thickness.
uint16 BuildCircleFrame(BufferCreatorFunc bufferCreator, const Float2& center, float rInner, float thickness,
                        const Float4& innerColor, const Float4& outerColor, float scale);
// From direction startAngle clockwise by angle (clamped to one turn either way); 0 draws nothing.
uint16 BuildCircleArc(BufferCreatorFunc bufferCreator, const Float2& center, float rInner, float startAngle, float angle,
                      float thickness, const Float4& innerColor, const Float4& outerColor, float scale);
uint16 BuildCircleArc(BufferCreatorFunc bufferCreator, const Float2& center, float rInner, float startAngle, float angle,
                      float thickness, const Float4& color, float scale);
uint16 BuildCirclePie(BufferCreatorFunc bufferCreator, const Float2& center, float r, float startAngle, float angle,
                      const Float4& innerColor, const Float4& outerColor, float scale);
uint16 BuildEllipse(BufferCreatorFunc bufferCreator, const Float2& center, float a, float b, const Float4& innerColor,
                    const Float4& outerColor, float scale);
uint16 BuildEllipseFrame(BufferCreatorFunc bufferCreator, const Float2& center, float aInner, float bInner,
                         float thickness, const Float4& innerColor, const Float4& outerColor, float scale);
// width and height are the rectangle's; r is limited to half of either.
uint16 BuildRoundRect(BufferCreatorFunc bufferCreator, const FloatRect& rect, float width, float height, float r,
                      const Float4& color, float scale);

// ---------------------------------------------------------------------------------------------
// Given triangles. Indices are local to the given vertices.
uint16 BuildPolygon(BufferCreatorFunc bufferCreator, const Array<Float2>& vertices, const Array<uint16>& indices,
                    const Optional<Float2>& offset, const Float4& color);
// Each vertex (x, y) goes to (x c - y s + translation.x, y c + x s + translation.y).
uint16 BuildPolygonTransformed(BufferCreatorFunc bufferCreator, const Array<Float2>& vertices,
                               const Array<uint16>& indices, float s, float c, const Float2& translation,
                               const Float4& color);
// All mesh vertices; the indices from startIndex, at most indexCount, cut to whole triangles.
uint16 BuildMesh2D(BufferCreatorFunc bufferCreator, const Mesh2D& mesh, uint32 startIndex, uint16 indexCount);
uint16 BuildIndexedVertices(BufferCreatorFunc bufferCreator, const Vertex2D* vertices, size_t vertexCount,
                            const uint16* indices, size_t indexCount);

// ---------------------------------------------------------------------------------------------
// Textured shapes: tex runs over the uv rectangle.
uint16 BuildTextureRegion(BufferCreatorFunc bufferCreator, const FloatRect& rect, const FloatRect& uv,
                          const Float4 (&colors)[4]);
// Inline: the sprite path, the hottest of all.
inline uint16 BuildTextureRegion(BufferCreatorFunc bufferCreator, const FloatRect& rect, const FloatRect& uv,
                                 const Float4& color) {
    const Vertex2DReservation room = bufferCreator(4, 6);
    if (!room.vertices) return 0;
    room.vertices[0] = {{rect.left, rect.top}, {uv.left, uv.top}, color};
    room.vertices[1] = {{rect.right, rect.top}, {uv.right, uv.top}, color};
    room.vertices[2] = {{rect.left, rect.bottom}, {uv.left, uv.bottom}, color};
    room.vertices[3] = {{rect.right, rect.bottom}, {uv.right, uv.bottom}, color};
    const uint16 base = room.baseIndex;
    uint16* out = room.indices;
    out[0] = base;
    out[1] = static_cast<uint16>(base + 1);
    out[2] = static_cast<uint16>(base + 2);
    out[3] = static_cast<uint16>(base + 2);
    out[4] = static_cast<uint16>(base + 1);
    out[5] = static_cast<uint16>(base + 3);
    return 6;
}
uint16 BuildTexturedQuad(BufferCreatorFunc bufferCreator, const Float2 (&points)[4], const FloatRect& uv,
                         const Float4& color);
uint16 BuildTexturedCircle(BufferCreatorFunc bufferCreator, const Circle& circle, const FloatRect& uv,
                           const Float4& color, float scale);
using ParticleSizeFunc = FunctionRef<float(float sizeParameter, float a, float b)>;
using ParticleColorFunc = FunctionRef<Float4(const Float4& colorParameters, float a, float b)>;
// One square per record, tex (0, 0)-(1, 1).
uint16 BuildTexturedParticles(BufferCreatorFunc bufferCreator, const Array<Particle2D>& particles,
                              ParticleSizeFunc sizeFunction, ParticleColorFunc colorFunction);

// ---------------------------------------------------------------------------------------------
// Single lines: colors are those of begin and end. Nothing for thickness <= 0 or coinciding ends.
uint16 BuildLine(BufferCreatorFunc bufferCreator, const Float2& begin, const Float2& end, float thickness,
                 const Float4 (&colors)[2]);
// The line without caps; capAngle receives the start angle of the half disc at begin (the one at
// end starts half a turn later). Left alone when the result is 0.
uint16 BuildRoundCapLineBody(BufferCreatorFunc bufferCreator, const Float2& begin, const Float2& end, float thickness,
                             const Float4 (&colors)[2], float& capAngle);
// The ends reach thickness / 2 beyond both points.
uint16 BuildSquareCapLine(BufferCreatorFunc bufferCreator, const Float2& begin, const Float2& end, float thickness,
                          const Float4 (&colors)[2]);
// Square-cap geometry with coordinates for the square-dot pixel shader.
uint16 BuildSquareDotLine(BufferCreatorFunc bufferCreator, const Float2& begin, const Float2& end, float thickness,
                          const Float4 (&colors)[2], float dotOffset, float scale);
// Square-cap geometry with coordinates for the round-dot pixel shader.
uint16 BuildRoundDotLine(BufferCreatorFunc bufferCreator, const Float2& begin, const Float2& end, float thickness,
                         const Float4 (&colors)[2], float dotOffset, bool hasAlignedDot);

// Line strings: points closer than sqrt(0.01 / scale) to their predecessor are dropped; sharp
// corners (turning back by more than about 123 degrees) are split in two unless `inner` is set.
// Always open and without caps; the angles receive the start angles of the half discs a round
// cap puts at the first and the last point. Left alone when the result is 0.
uint16 BuildLineString(BufferCreatorFunc bufferCreator, LineStringScratch& scratch, const Vec2* points, uint16 count,
                       const Optional<Float2>& offset, float thickness, bool inner, const Float4& color, float scale,
                       float& startAngle, float& endAngle);
// Square caps when open; closed joins the last point back to the first with mitres.
uint16 BuildCappedLineString(BufferCreatorFunc bufferCreator, LineStringScratch& scratch, const Vec2* points,
                             uint16 count, const Optional<Float2>& offset, float thickness, bool inner,
                             const Float4& color, bool isClosed, float scale);
// One square-capped quad per segment, with coordinates for the square-dot (isSquare) or the
// round-dot pixel shader.
uint16 BuildDottedLineString(BufferCreatorFunc bufferCreator, LineStringScratch& scratch, const Vec2* points,
                             uint16 count, const Optional<Float2>& offset, float thickness, const Float4& color,
                             bool isClosed, bool isSquare, float dotOffset, bool hasAlignedDot, float scale);
// A closed line string through the points; thickness is not checked.
uint16 BuildPolygonFrame(BufferCreatorFunc bufferCreator, LineStringScratch& scratch, const Float2* points,
                         size_t count, float thickness, const Float4& color, float scale);

} // namespace hvn::Vertex2DBuilder
