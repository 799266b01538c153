#pragma once
// 2D renderer: engine holder slot 8. Records primitives into the frame's command buffer and
// draws them at the next flush (the next System::Update). Application thread only.
//
// Every add operation queues one primitive and returns nothing; colours arrive as Float4,
// rectangles as FloatRect edges, angles in radians. Operations that build rounded outlines use
// getMaxScaling to choose their point counts.
#include <cstddef>

#include "framework/core/base/array.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/base/function_ref.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/float_rect.hpp"
#include "framework/core/values/line_style.hpp"
#include "framework/core/values/mat3x2.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/core/values/vector4d.hpp"
#include "framework/core/interfaces/render_state.hpp"

namespace hvn {

class Texture;
class RenderTexture;
class PixelShader;
struct Circle;
struct Mesh2D;
struct Vertex2D;
struct Particle2D;
enum class ShaderStage : uint32;
namespace detail {
class ConstantBufferBase;
}

// Where the scene sits in the back buffer: the factor it is scaled by and the rectangle it then
// covers, in back-buffer pixels.
struct LetterboxComposition {
    float scale = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};
// Fits the scene into the back buffer at the smaller of the two ratios, centred; the limiting
// side is covered whole.
inline LetterboxComposition ComputeLetterboxComposition(const Point& sceneSize, const Point& backBufferSize) {
    const float sw = float(sceneSize.x), sh = float(sceneSize.y);
    const float bw = float(backBufferSize.x), bh = float(backBufferSize.y);
    if (sw <= 0.0f || sh <= 0.0f) return {1.0f, 0.0f, 0.0f, bw, bh};
    const float ry = bh / sh;
    const float rx = bw / sw;
    const float scale = ry < rx ? ry : rx;
    if (ry >= rx) {
        const float y = (bh - sh * scale) * 0.5f;
        return {scale, 0.0f, y, bw, bh - 2.0f * y};
    }
    const float x = (bw - sw * scale) * 0.5f;
    return {scale, x, 0.0f, bw - 2.0f * x, bh};
}

class IHalvernRenderer2D {
public:
    virtual ~IHalvernRenderer2D() = default;
    // Called by the graphics subsystem's init, not by CSystem::init.
    virtual void init() = 0;
    // Draws every queued command.
    virtual void flush() = 0;
    // The largest scale factor of the 2D transform in force.
    virtual float getMaxScaling() const = 0;

    // A segment in the style; colors are those of begin and end.
    virtual void addLine(const LineStyle& style, const Float2& begin, const Float2& end, float thickness,
                         const Float4 colors[2]) = 0;
    // One colour per corner.
    virtual void addTriangle(const Float2 points[3], const Float4 colors[3]) = 0;
    virtual void addTriangle(const Float2 points[3], const Float4& color) = 0;
    // Corner colours top-left, top-right, bottom-right, bottom-left.
    virtual void addRect(const FloatRect& edges, const Float4 colors[4]) = 0;
    virtual void addRect(const FloatRect& edges, const Float4& color) = 0;
    // Extends outward from the edges by thickness.
    virtual void addRectFrame(const FloatRect& inner, float thickness, const Float4& innerColor,
                              const Float4& outerColor) = 0;
    virtual void addRectFrame(const FloatRect& inner, float thickness, const Float4& color) = 0;
    virtual void addCircle(const Float2& center, float r, const Float4& innerColor, const Float4& outerColor) = 0;
    // A ring from rInner to rInner + thickness.
    virtual void addCircleFrame(const Float2& center, float rInner, float thickness, const Float4& innerColor,
                                const Float4& outerColor) = 0;
    virtual void addCirclePie(const Float2& center, float r, float startAngle, float angle, const Float4& innerColor,
                              const Float4& outerColor) = 0;
    virtual void addCirclePie(const Float2& center, float r, float startAngle, float angle, const Float4& color) = 0;
    virtual void addCircleArc(const Float2& center, float rInner, float startAngle, float angle, float thickness,
                              const Float4& innerColor, const Float4& outerColor) = 0;
    virtual void addCircleArc(const Float2& center, float rInner, float startAngle, float angle, float thickness,
                              const Float4& color) = 0;
    virtual void addEllipse(const Float2& center, float a, float b, const Float4& innerColor,
                            const Float4& outerColor) = 0;
    virtual void addEllipseFrame(const Float2& center, float aInner, float bInner, float thickness,
                                 const Float4& innerColor, const Float4& outerColor) = 0;
    // Colour i at corner i.
    virtual void addQuad(const Float2 corners[4], const Float4 colors[4]) = 0;
    virtual void addQuad(const Float2 corners[4], const Float4& color) = 0;
    // r is limited to the rectangle by the renderer.
    virtual void addRoundRect(const FloatRect& edges, float w, float h, float r, const Float4& color) = 0;
    // A polyline through count points, centred on them (offset added to every point when given).
    // inner marks a frame drawn wholly inside a shape's edges; isClosed joins the last point back
    // to the first.
    virtual void addLineString(const LineStyle& style, const Vec2* points, uint16 count,
                               const Optional<Float2>& offset, float thickness, bool inner, const Float4& color,
                               bool isClosed) = 0;
    // Triangles of the vertices (indices in triples); offset is added to every vertex.
    virtual void addPolygon(const Array<Float2>& vertices, const Array<uint16>& indices,
                            const Optional<Float2>& offset, const Float4& color) = 0;
    // Every vertex v drawn at (v.x c - v.y s + offset.x, v.x s + v.y c + offset.y).
    virtual void addPolygonTransformed(const Array<Float2>& vertices, const Array<uint16>& indices, float s, float c,
                                       const Float2& offset, const Float4& color) = 0;
    // A closed frame through the points, the last joined back to the first.
    virtual void addPolygonFrame(const Float2* points, size_t count, float thickness, const Float4& color) = 0;

    // The texture's uv rectangle stretched over rect (edges); one colour or one per corner (top-left,
    // top-right, bottom-right, bottom-left).
    virtual void addTextureRegion(const Texture& texture, const FloatRect& rect, const FloatRect& uv, const Float4& color) = 0;
    virtual void addTextureRegion(const Texture& texture, const FloatRect& rect, const FloatRect& uv, const Float4 colors[4]) = 0;
    // Corners top-left, top-right, bottom-right, bottom-left of the uv rectangle.
    virtual void addTexturedQuad(const Texture& texture, const Float2 corners[4], const FloatRect& uv, const Float4& color) = 0;
    virtual void addTexturedCircle(const Texture& texture, const Circle& circle, const FloatRect& uv, const Float4& color) = 0;
    // Every index of the mesh, with the vertices' own texture coordinates and colours.
    virtual void addTexturedMesh(const Texture& texture, const Mesh2D& mesh) = 0;

    // States in force for the following commands.
    virtual BlendState getBlendState() const = 0;
    virtual void setBlendState(const BlendState& state) = 0;
    virtual RasterizerState getRasterizerState() const = 0;
    virtual void setRasterizerState(const RasterizerState& state) = 0;
    // Pixel-shader sampler slots 0 to 7.
    virtual SamplerState getSamplerState(uint32 slot) const = 0;
    virtual void setSamplerState(uint32 slot, const SamplerState& state) = 0;
    // none: the scene.
    virtual Optional<RenderTexture> getRenderTarget() const = 0;
    virtual void setRenderTarget(const Optional<RenderTexture>& target) = 0;
    // none: the whole target.
    virtual Optional<Rect> getViewport() const = 0;
    virtual void setViewport(const Optional<Rect>& viewport) = 0;
    // none: the renderer's own shaders.
    virtual Optional<PixelShader> getCustomPixelShader() const = 0;
    virtual void setCustomPixelShader(const Optional<PixelShader>& shader) = 0;
    // The pixel stage's internal constants (the engine blur reads its step and direction there).
    virtual void setInternalPSConstants(const Float4& constants) = 0;
    // indexCount indices of the mesh from startIndex, as triangles, textured or not.
    virtual void addSprite(const Texture& texture, const Mesh2D& mesh, uint32 startIndex, uint32 indexCount) = 0;
    virtual void addSprite(const Mesh2D& mesh, uint32 startIndex, uint32 indexCount) = 0;
    // Full cover at texture coordinate (0.5, 0.5), falling off to nothing towards u or v of 0 or 1;
    // made when the renderer initialises. The soft shadows sample it.
    virtual const Texture& getBoxShadowTexture() const = 0;

    // Where the scene is drawn in the back buffer (see LetterboxComposition).
    virtual LetterboxComposition getLetterboxComposition() const = 0;
    // Draws the scene texture bound at pixel-shader slot 0 into the letterbox rectangle of the
    // bound back buffer; multisample: the 4-sample scene, resolved in the same pass.
    virtual void drawFullscreen(bool multisample) = 0;
    // Multiplied with (mul) and added to (add) every colour drawn from now on.
    virtual void setColorMul(const Float4& color) = 0;
    virtual ColorF getColorMul() const = 0;
    virtual void setColorAdd(const Float4& color) = 0;
    virtual ColorF getColorAdd() const = 0;
    // The two transforms, combined (local then camera) for drawing.
    virtual void setLocalTransform(const Mat3x2& transform) = 0;
    virtual const Mat3x2& getLocalTransform() const = 0;
    virtual void setCameraTransform(const Mat3x2& transform) = 0;
    virtual const Mat3x2& getCameraTransform() const = 0;
    // Clips under a rasterizer state with scissor enabled.
    virtual void setScissorRect(const Rect& rect) = 0;
    virtual Rect getScissorRect() const = 0;
    // x: the distance range in texels of the signed-distance fields drawn from now on.
    virtual void setSDFParameters(const Float4& parameters) = 0;
    virtual Float4 getSDFParameters() const = 0;
    // Pixel-shader texture slots 0 to 7; none unbinds the slot.
    virtual void setPSTexture(uint32 slot, const Optional<Texture>& texture) = 0;
    // Copies num_vectors Float4 (at most what the buffer holds) for upload at their place in the
    // frame and binds the buffer to the stage's slot.
    virtual void setConstants(ShaderStage stage, uint32 slot, const detail::ConstantBufferBase& buffer, const Float4* data,
                              uint32 num_vectors) = 0;
    // Untextured triangles of the given vertices (indices local to them).
    virtual void addIndexedVertices(const Vertex2D* vertices, size_t vertexCount, const uint16* indices,
                                    size_t indexCount) = 0;
    // One textured square per particle, sized and coloured by the two functions.
    using ParticleSizeFunction = FunctionRef<float(float sizeParameter, float a, float b)>;
    using ParticleColorFunction = FunctionRef<Float4(const Float4& colorParameters, float a, float b)>;
    virtual void addTexturedParticles(const Texture& texture, const Array<Particle2D>& particles,
                                      ParticleSizeFunction sizeFunction, ParticleColorFunction colorFunction) = 0;
};

} // namespace hvn
