// The 2D renderer's add operations: one builder call each, then the engine shader, the texture
// and the index count noted in the command buffer.
#include "framework/graphics/renderer2d_d3d11.hpp"

#include "framework/math/circle.hpp"
#include "framework/math/mesh2d.hpp"

namespace hvn {

namespace B = Vertex2DBuilder;

namespace {

// Half a turn in radians, the sweep of one round cap. Two caps of kPi each make a full circle
// between them.
constexpr float kPi = 3.1415927f;

// The interface passes C arrays as pointers; the builders take references to arrays.
template <size_t N, class T>
const T (&AsArray(const T* p))[N] {
    // The result refers to the caller's own memory and copies nothing. N is given at the call and
    // T is deduced, so the compiler cannot check the length: p must point at no fewer than N
    // elements, or the builder reads past the end.
    return *reinterpret_cast<const T(*)[N]>(p);
}

} // namespace

// Sorts the style into one builder: capless first, then dotted, then square cap, and round cap
// last. A capless style that is also round or dotted draws nothing. The order matters, because
// isRound picks the dot shape when isDotted is set and the cap shape when it is not.
void CRenderer2D_D3D11::addLine(const LineStyle& style, const Float2& begin, const Float2& end, float thickness,
                                const Float4 colors[2]) {
    const auto& c = AsArray<2>(colors);
    if (!style.hasCap) {
        if (!style.isRound && !style.isDotted) recordShape(B::BuildLine(bufferCreator(), begin, end, thickness, c), PSShape);
        return;
    }
    if (style.isDotted) {
        if (style.isRound) {
            // Round dots take the hasAlignedDot flag, while the square dots below take the current
            // scale instead. Each has its own engine shader, so a switch between dotted and plain
            // lines also switches shaders, unless a custom one is in force.
            recordShape(B::BuildRoundDotLine(bufferCreator(), begin, end, thickness, c, float(style.dotOffset), style.hasAlignedDot),
                        PSRoundDot);
        } else {
            recordShape(B::BuildSquareDotLine(bufferCreator(), begin, end, thickness, c, float(style.dotOffset), getMaxScaling()),
                        PSSquareDot);
        }
        return;
    }
    if (!style.isRound) {
        recordShape(B::BuildSquareCapLine(bufferCreator(), begin, end, thickness, c), PSShape);
        return;
    }
    // The body builder fills capAngle through a reference, so the body has to be built before the
    // caps can be placed.
    float capAngle = 0.0f;
    const uint16 n = B::BuildRoundCapLineBody(bufferCreator(), begin, end, thickness, c, capAngle);
    // A body without indices ends the whole line. Going on would leave two loose half discs,
    // turned by an angle the builder may not have set.
    if (n == 0) return;
    recordShape(n, PSShape);
    // The begin cap starts at capAngle and the end cap half a turn later, so they face away from
    // each other. With thickness 10 and capAngle 0, both have radius 5; the first covers 0 to kPi
    // and the second kPi to 2 kPi. Each takes the colour of its own end and is recorded as a
    // further shape.
    addCirclePie(begin, thickness * 0.5f, capAngle, kPi, colors[0]);
    addCirclePie(end, thickness * 0.5f, capAngle + kPi, kPi, colors[1]);
}

void CRenderer2D_D3D11::addTriangle(const Float2 points[3], const Float4 colors[3]) {
    // The builder runs first, as an argument, so the vertices and indices are already in the batch
    // when recordShape notes the count. A builder that returns 0 leaves no command behind.
    recordShape(B::BuildTriangle(bufferCreator(), AsArray<3>(points), AsArray<3>(colors)), PSShape);
}

void CRenderer2D_D3D11::addTriangle(const Float2 points[3], const Float4& color) {
    recordShape(B::BuildTriangle(bufferCreator(), AsArray<3>(points), color), PSShape);
}

void CRenderer2D_D3D11::addRect(const FloatRect& edges, const Float4 colors[4]) {
    recordShape(B::BuildRect(bufferCreator(), edges, AsArray<4>(colors)), PSShape);
}

void CRenderer2D_D3D11::addRect(const FloatRect& edges, const Float4& color) {
    recordShape(B::BuildRect(bufferCreator(), edges, color), PSShape);
}

void CRenderer2D_D3D11::addRectFrame(const FloatRect& inner, float thickness, const Float4& innerColor,
                                     const Float4& outerColor) {
    recordShape(B::BuildRectFrame(bufferCreator(), inner, thickness, innerColor, outerColor), PSShape);
}

void CRenderer2D_D3D11::addRectFrame(const FloatRect& inner, float thickness, const Float4& color) {
    recordShape(B::BuildRectFrame(bufferCreator(), inner, thickness, color, color), PSShape);
}

void CRenderer2D_D3D11::addCircle(const Float2& center, float r, const Float4& innerColor, const Float4& outerColor) {
    // The scale is read from the command buffer at the moment of the call and goes into the
    // geometry at once. State that affects it must therefore be set before the shape is added; a
    // later change does not rebuild the shape.
    const float scale = getMaxScaling();
    recordShape(B::BuildCircle(bufferCreator(), center, r, innerColor, outerColor, scale), PSShape);
}

void CRenderer2D_D3D11::addCircleFrame(const Float2& center, float rInner, float thickness, const Float4& innerColor,
                                       const Float4& outerColor) {
    const float scale = getMaxScaling();
    recordShape(B::BuildCircleFrame(bufferCreator(), center, rInner, thickness, innerColor, outerColor, scale), PSShape);
}

void CRenderer2D_D3D11::addCirclePie(const Float2& center, float r, float startAngle, float angle, const Float4& innerColor,
                                     const Float4& outerColor) {
    const float scale = getMaxScaling();
    recordShape(B::BuildCirclePie(bufferCreator(), center, r, startAngle, angle, innerColor, outerColor, scale), PSShape);
}

void CRenderer2D_D3D11::addCirclePie(const Float2& center, float r, float startAngle, float angle, const Float4& color) {
    addCirclePie(center, r, startAngle, angle, color, color);
}

void CRenderer2D_D3D11::addCircleArc(const Float2& center, float rInner, float startAngle, float angle, float thickness,
                                     const Float4& innerColor, const Float4& outerColor) {
    const float scale = getMaxScaling();
    recordShape(B::BuildCircleArc(bufferCreator(), center, rInner, startAngle, angle, thickness, innerColor, outerColor, scale),
                PSShape);
}

void CRenderer2D_D3D11::addCircleArc(const Float2& center, float rInner, float startAngle, float angle, float thickness,
                                     const Float4& color) {
    const float scale = getMaxScaling();
    recordShape(B::BuildCircleArc(bufferCreator(), center, rInner, startAngle, angle, thickness, color, scale), PSShape);
}

void CRenderer2D_D3D11::addEllipse(const Float2& center, float a, float b, const Float4& innerColor, const Float4& outerColor) {
    const float scale = getMaxScaling();
    recordShape(B::BuildEllipse(bufferCreator(), center, a, b, innerColor, outerColor, scale), PSShape);
}

void CRenderer2D_D3D11::addEllipseFrame(const Float2& center, float aInner, float bInner, float thickness,
                                        const Float4& innerColor, const Float4& outerColor) {
    const float scale = getMaxScaling();
    recordShape(B::BuildEllipseFrame(bufferCreator(), center, aInner, bInner, thickness, innerColor, outerColor, scale), PSShape);
}

void CRenderer2D_D3D11::addQuad(const Float2 corners[4], const Float4 colors[4]) {
    recordShape(B::BuildQuad(bufferCreator(), AsArray<4>(corners), AsArray<4>(colors)), PSShape);
}

void CRenderer2D_D3D11::addQuad(const Float2 corners[4], const Float4& color) {
    recordShape(B::BuildQuad(bufferCreator(), AsArray<4>(corners), color), PSShape);
}

void CRenderer2D_D3D11::addRoundRect(const FloatRect& edges, float w, float h, float r, const Float4& color) {
    const float scale = getMaxScaling();
    recordShape(B::BuildRoundRect(bufferCreator(), edges, w, h, r, color, scale), PSShape);
}

// Follows the same style order as addLine, but a closed string has no ends and so needs no round
// caps. The builders that use m_lineScratch share it, so one must finish before the next starts.
void CRenderer2D_D3D11::addLineString(const LineStyle& style, const Vec2* points, uint16 count,
                                      const Optional<Float2>& offset, float thickness, bool inner, const Float4& color,
                                      bool isClosed) {
    const float scale = getMaxScaling();
    if (!style.hasCap) {
        if (style.isRound || style.isDotted) return;
        // BuildLineString reports the angles at both ends, but a capless string has no use for
        // them.
        float startAngle = 0.0f;
        float endAngle = 0.0f;
        recordShape(B::BuildLineString(bufferCreator(), m_lineScratch, points, count, offset, thickness, inner, color, scale,
                                       startAngle, endAngle),
                    PSShape);
        return;
    }
    if (style.isDotted) {
        const bool square = !style.isRound;
        // The dotted builder handles open and closed strings itself, so this case comes before the
        // test of isClosed. One flag picks both the geometry and the matching shader, which must
        // agree.
        recordShape(B::BuildDottedLineString(bufferCreator(), m_lineScratch, points, count, offset, thickness, color, isClosed,
                                             square, float(style.dotOffset), style.hasAlignedDot, scale),
                    square ? PSSquareDot : PSRoundDot);
        return;
    }
    // Square caps, and closed strings of either cap style, are left to one builder. Only an open
    // string with round caps goes on to the code below.
    if (!style.isRound || isClosed) {
        recordShape(B::BuildCappedLineString(bufferCreator(), m_lineScratch, points, count, offset, thickness, inner, color,
                                             isClosed, scale),
                    PSShape);
        return;
    }
    float startAngle = 0.0f;
    float endAngle = 0.0f;
    const uint16 n = B::BuildLineString(bufferCreator(), m_lineScratch, points, count, offset, thickness, inner, color, scale,
                                        startAngle, endAngle);
    // Nothing may reach the caps without a body. They also need count to be at least 1, since a
    // count of 0 would make the last index -1.
    if (n == 0) return;
    recordShape(n, PSShape);
    addCirclePie(Float2(points[0]), thickness * 0.5f, startAngle, kPi, color);
    // Each end has an angle of its own, as the string may bend in between, so endAngle is used as
    // it comes, without the half turn that addLine adds.
    addCirclePie(Float2(points[count - 1]), thickness * 0.5f, endAngle, kPi, color);
}

void CRenderer2D_D3D11::addPolygon(const Array<Float2>& vertices, const Array<uint16>& indices,
                                   const Optional<Float2>& offset, const Float4& color) {
    recordShape(B::BuildPolygon(bufferCreator(), vertices, indices, offset, color), PSShape);
}

void CRenderer2D_D3D11::addPolygonTransformed(const Array<Float2>& vertices, const Array<uint16>& indices, float s, float c,
                                              const Float2& offset, const Float4& color) {
    // The placement goes to the builder and into the vertices, not through setLocalTransform, so
    // polygons placed differently need no change of transform state between them.
    recordShape(B::BuildPolygonTransformed(bufferCreator(), vertices, indices, s, c, offset, color), PSShape);
}

void CRenderer2D_D3D11::addPolygonFrame(const Float2* points, size_t count, float thickness, const Float4& color) {
    const float scale = getMaxScaling();
    recordShape(B::BuildPolygonFrame(bufferCreator(), m_lineScratch, points, count, thickness, color, scale), PSShape);
}

void CRenderer2D_D3D11::addTextureRegion(const Texture& texture, const FloatRect& rect, const FloatRect& uv,
                                         const Float4& color) {
    // The texture goes into slot 0 even when a custom shader is in force, replacing what
    // setPSTexture put there. An index count of 0 leaves the slot as it was.
    recordTextured(B::BuildTextureRegion(bufferCreator(), rect, uv, color), texture);
}

void CRenderer2D_D3D11::addTextureRegion(const Texture& texture, const FloatRect& rect, const FloatRect& uv,
                                         const Float4 colors[4]) {
    recordTextured(B::BuildTextureRegion(bufferCreator(), rect, uv, AsArray<4>(colors)), texture);
}

void CRenderer2D_D3D11::addTexturedQuad(const Texture& texture, const Float2 corners[4], const FloatRect& uv,
                                        const Float4& color) {
    recordTextured(B::BuildTexturedQuad(bufferCreator(), AsArray<4>(corners), uv, color), texture);
}

void CRenderer2D_D3D11::addTexturedCircle(const Texture& texture, const Circle& circle, const FloatRect& uv,
                                          const Float4& color) {
    const float scale = getMaxScaling();
    recordTextured(B::BuildTexturedCircle(bufferCreator(), circle, uv, color, scale), texture);
}

void CRenderer2D_D3D11::addTexturedMesh(const Texture& texture, const Mesh2D& mesh) {
    addSprite(texture, mesh, 0, uint32(mesh.indices.size()));
}

void CRenderer2D_D3D11::addSprite(const Texture& texture, const Mesh2D& mesh, uint32 startIndex, uint32 indexCount) {
    // Without this test the cast to uint16 would wrap: 65,536 would become 0 and 65,539 would
    // become 3. A range that is too large is dropped whole, not split.
    if (indexCount > 0xFFFF) return;  // a builder call writes fewer than 65,536 indices
    recordTextured(B::BuildMesh2D(bufferCreator(), mesh, startIndex, uint16(indexCount)), texture);
}

void CRenderer2D_D3D11::addSprite(const Mesh2D& mesh, uint32 startIndex, uint32 indexCount) {
    if (indexCount > 0xFFFF) return;
    recordShape(B::BuildMesh2D(bufferCreator(), mesh, startIndex, uint16(indexCount)), PSShape);
}

void CRenderer2D_D3D11::addIndexedVertices(const Vertex2D* vertices, size_t vertexCount, const uint16* indices,
                                           size_t indexCount) {
    // The caller's vertices are drawn with the plain shape shader, and slot 0 is not touched.
    recordShape(B::BuildIndexedVertices(bufferCreator(), vertices, vertexCount, indices, indexCount), PSShape);
}

void CRenderer2D_D3D11::addTexturedParticles(const Texture& texture, const Array<Particle2D>& particles,
                                             ParticleSizeFunction sizeFunction, ParticleColorFunction colorFunction) {
    // One builder call writes the whole array, so the particles share a texture and a single
    // recorded draw. The size and colour functions are handed to the builder and not kept in the
    // renderer.
    recordTextured(B::BuildTexturedParticles(bufferCreator(), particles, sizeFunction, colorFunction), texture);
}

} // namespace hvn
