#pragma once
// RecordingRenderer2D: a 2D renderer that draws nothing and records every primitive it is given,
// so drawing code can be tested without a GPU.
//
// Each add operation appends one DrawCall: the operation's kind and its arguments flattened into
// floats in parameter order (a Float2 as x, y; a Float4 as x, y, z, w; a FloatRect as left, top,
// right, bottom; a fixed-size array (three triangle corners) element by element; a vertex array
// or a pointer with a count as the count followed by the elements; an Optional<Float2> as 0 when
// empty, else 1, x, y; a LineStyle as dotOffset and its four flags; a Vec2 narrowed to x, y; a
// bool as 0 or 1; a mesh as its vertex count and each vertex's position, texture coordinate and
// colour; a texture as its ID, -1 for the untextured form). Index arrays go to `indices`. The one-colour forms record their single
// colour, so the argument count tells the forms apart.
//
// Textured calls record the texture's ID in `state`; every call records the states in force
// (custom pixel shader and render target by ID, NoID for none). Constant-buffer bindings go to
// constantPushes() with their copied data and the number of calls recorded before them.
//
// flush() moves the pending calls to lastFlushed(), as the real renderer drains its command
// buffer, so a running program keeps no more than one frame of calls.
#include <vector>

#include "framework/core/interfaces/renderer2d.hpp"
#include "framework/graphics/renderer2d_handles.hpp"

namespace hvn {

enum class DrawKind : int32 {
    Triangle,
    Rect,
    RectFrame,
    Circle,
    CircleFrame,
    CirclePie,
    CircleArc,
    Ellipse,
    EllipseFrame,
    Quad,
    RoundRect,
    Polygon,
    PolygonTransformed,
    PolygonFrame,
    Line,
    LineString,
    TextureRegion,
    TexturedQuad,
    TexturedCircle,
    TexturedMesh,
    Sprite,
    IndexedVertices,
    TexturedParticles,
};

struct DrawState {
    static constexpr uint32 NoID = 0xFFFFFFFF;
    uint32 texture = NoID;
    uint32 customPS = NoID;
    uint32 renderTarget = NoID;
    // The renderer's starting states unless set.
    BlendState blend;
    RasterizerState rasterizer = RasterizerState(RasterizerState::SolidCullNone);
    SamplerState sampler0 = SamplerState(SamplerState::Default2D);
    bool hasViewport = false;
    Rect viewport;
    Float4 internalPSConstants{};
    Float4 colorMul{1, 1, 1, 1};
    Float4 colorAdd{0, 0, 0, 0};
    Mat3x2 localTransform = Mat3x2::Identity();
    Mat3x2 cameraTransform = Mat3x2::Identity();
    Rect scissorRect{};

    friend bool operator==(const DrawState&, const DrawState&) = default;
};

struct ConstantPush {
    ShaderStage stage;
    uint32 slot;
    size_t bufferSize;  // the buffer's byte size
    std::vector<Float4> data;
    size_t callsBefore;  // calls pending when it came
};

struct DrawCall {
    DrawKind kind;
    std::vector<float> args;
    std::vector<uint16> indices;
    DrawState state{};

    friend bool operator==(const DrawCall&, const DrawCall&) = default;
};

class RecordingRenderer2D : public IHalvernRenderer2D {
public:
    RecordingRenderer2D();
    void init() override {}
    void flush() override;
    // 1 unless a test sets another.
    float getMaxScaling() const override { return m_maxScaling; }
    void setMaxScaling(float scaling) noexcept { m_maxScaling = scaling; }

    // Calls recorded since the last flush.
    const std::vector<DrawCall>& pending() const noexcept { return m_pending; }
    // Calls taken by the last flush.
    const std::vector<DrawCall>& lastFlushed() const noexcept { return m_lastFlushed; }
    uint64 flushCount() const noexcept { return m_flushCount; }
    // Since the last flush, like pending().
    const std::vector<ConstantPush>& constantPushes() const noexcept { return m_constantPushes; }
    void clearRecords();

    void addLine(const LineStyle& style, const Float2& begin, const Float2& end, float thickness,
                 const Float4 colors[2]) override;
    void addTriangle(const Float2 points[3], const Float4 colors[3]) override;
    void addTriangle(const Float2 points[3], const Float4& color) override;
    void addRect(const FloatRect& edges, const Float4 colors[4]) override;
    void addRect(const FloatRect& edges, const Float4& color) override;
    void addRectFrame(const FloatRect& inner, float thickness, const Float4& innerColor,
                      const Float4& outerColor) override;
    void addRectFrame(const FloatRect& inner, float thickness, const Float4& color) override;
    void addCircle(const Float2& center, float r, const Float4& innerColor, const Float4& outerColor) override;
    void addCircleFrame(const Float2& center, float rInner, float thickness, const Float4& innerColor,
                        const Float4& outerColor) override;
    void addCirclePie(const Float2& center, float r, float startAngle, float angle, const Float4& innerColor,
                      const Float4& outerColor) override;
    void addCirclePie(const Float2& center, float r, float startAngle, float angle, const Float4& color) override;
    void addCircleArc(const Float2& center, float rInner, float startAngle, float angle, float thickness,
                      const Float4& innerColor, const Float4& outerColor) override;
    void addCircleArc(const Float2& center, float rInner, float startAngle, float angle, float thickness,
                      const Float4& color) override;
    void addEllipse(const Float2& center, float a, float b, const Float4& innerColor,
                    const Float4& outerColor) override;
    void addEllipseFrame(const Float2& center, float aInner, float bInner, float thickness, const Float4& innerColor,
                         const Float4& outerColor) override;
    void addQuad(const Float2 corners[4], const Float4 colors[4]) override;
    void addQuad(const Float2 corners[4], const Float4& color) override;
    void addRoundRect(const FloatRect& edges, float w, float h, float r, const Float4& color) override;
    void addLineString(const LineStyle& style, const Vec2* points, uint16 count, const Optional<Float2>& offset,
                       float thickness, bool inner, const Float4& color, bool isClosed) override;
    void addPolygon(const Array<Float2>& vertices, const Array<uint16>& indices, const Optional<Float2>& offset,
                    const Float4& color) override;
    void addPolygonTransformed(const Array<Float2>& vertices, const Array<uint16>& indices, float s, float c,
                               const Float2& offset, const Float4& color) override;
    void addPolygonFrame(const Float2* points, size_t count, float thickness, const Float4& color) override;
    void addTextureRegion(const Texture& texture, const FloatRect& rect, const FloatRect& uv, const Float4& color) override;
    void addTextureRegion(const Texture& texture, const FloatRect& rect, const FloatRect& uv, const Float4 colors[4]) override;
    void addTexturedQuad(const Texture& texture, const Float2 corners[4], const FloatRect& uv, const Float4& color) override;
    void addTexturedCircle(const Texture& texture, const Circle& circle, const FloatRect& uv, const Float4& color) override;
    void addTexturedMesh(const Texture& texture, const Mesh2D& mesh) override;

    BlendState getBlendState() const override { return m_blend; }
    void setBlendState(const BlendState& state) override { m_blend = state; }
    RasterizerState getRasterizerState() const override { return m_rasterizer; }
    void setRasterizerState(const RasterizerState& state) override { m_rasterizer = state; }
    SamplerState getSamplerState(uint32 slot) const override;
    void setSamplerState(uint32 slot, const SamplerState& state) override;
    Optional<RenderTexture> getRenderTarget() const override { return m_renderTarget; }
    void setRenderTarget(const Optional<RenderTexture>& target) override { m_renderTarget = target; }
    Optional<Rect> getViewport() const override { return m_viewport; }
    void setViewport(const Optional<Rect>& viewport) override { m_viewport = viewport; }
    Optional<PixelShader> getCustomPixelShader() const override { return m_customPS; }
    void setCustomPixelShader(const Optional<PixelShader>& shader) override { m_customPS = shader; }
    void setInternalPSConstants(const Float4& constants) override { m_internalPSConstants = constants; }
    // Records the texture, the mesh, startIndex and indexCount; the mesh's indices go to `indices`.
    void addSprite(const Texture& texture, const Mesh2D& mesh, uint32 startIndex, uint32 indexCount) override;
    void addSprite(const Mesh2D& mesh, uint32 startIndex, uint32 indexCount) override;
    // A null texture (ID 0).
    const Texture& getBoxShadowTexture() const override;

    // A scene of the back buffer's size: scale 1 over the whole back buffer unless a test sets
    // the sizes.
    LetterboxComposition getLetterboxComposition() const override;
    void setLetterboxSizes(const Point& sceneSize, const Point& backBufferSize);
    // Counted, nothing drawn.
    void drawFullscreen(bool multisample) override { multisample ? ++m_fullscreenDraws[1] : ++m_fullscreenDraws[0]; }
    // Full-screen draws so far: [0] single-sample, [1] multisampled.
    const uint64 (&fullscreenDraws() const noexcept)[2] { return m_fullscreenDraws; }
    void setColorMul(const Float4& color) override { m_colorMul = color; }
    ColorF getColorMul() const override { return ColorF(m_colorMul.x, m_colorMul.y, m_colorMul.z, m_colorMul.w); }
    void setColorAdd(const Float4& color) override { m_colorAdd = color; }
    ColorF getColorAdd() const override { return ColorF(m_colorAdd.x, m_colorAdd.y, m_colorAdd.z, m_colorAdd.w); }
    void setLocalTransform(const Mat3x2& transform) override { m_localTransform = transform; }
    const Mat3x2& getLocalTransform() const override { return m_localTransform; }
    void setCameraTransform(const Mat3x2& transform) override { m_cameraTransform = transform; }
    const Mat3x2& getCameraTransform() const override { return m_cameraTransform; }
    void setScissorRect(const Rect& rect) override { m_scissorRect = rect; }
    Rect getScissorRect() const override { return m_scissorRect; }
    void setSDFParameters(const Float4& parameters) override { m_sdfParameters = parameters; }
    Float4 getSDFParameters() const override { return m_sdfParameters; }
    // Kept (by ID) for inspection.
    void setPSTexture(uint32 slot, const Optional<Texture>& texture) override;
    uint32 getPSTextureID(uint32 slot) const { return slot < 8 ? m_psTextures[slot] : DrawState::NoID; }
    // The vertices counted (as a mesh's), the indices in `indices`.
    void addIndexedVertices(const Vertex2D* vertices, size_t vertexCount, const uint16* indices,
                            size_t indexCount) override;
    // The texture, then each particle's position, size and colour as the functions give them.
    void addTexturedParticles(const Texture& texture, const Array<Particle2D>& particles,
                              ParticleSizeFunction sizeFunction, ParticleColorFunction colorFunction) override;
    // Recorded in constantPushes(), nothing uploaded.
    void setConstants(ShaderStage stage, uint32 slot, const detail::ConstantBufferBase& buffer, const Float4* data,
                      uint32 num_vectors) override;

private:
    // Starts a call of `kind`; the add operations append its arguments.
    DrawCall& begin(DrawKind kind);
    DrawCall& begin(DrawKind kind, const Texture& texture);

    std::vector<DrawCall> m_pending;
    std::vector<DrawCall> m_lastFlushed;
    uint64 m_flushCount = 0;
    float m_maxScaling = 1.0f;
    BlendState m_blend;
    RasterizerState m_rasterizer;
    SamplerState m_samplers[8];
    Optional<RenderTexture> m_renderTarget;
    Optional<Rect> m_viewport;
    Optional<PixelShader> m_customPS;
    Float4 m_internalPSConstants{};
    Float4 m_colorMul{1, 1, 1, 1};
    Float4 m_colorAdd{0, 0, 0, 0};
    Mat3x2 m_localTransform = Mat3x2::Identity();
    Mat3x2 m_cameraTransform = Mat3x2::Identity();
    Rect m_scissorRect{0, 0, 0, 0};
    Float4 m_sdfParameters{0, 0, 0, 0};
    uint32 m_psTextures[8] = {DrawState::NoID, DrawState::NoID, DrawState::NoID, DrawState::NoID,
                              DrawState::NoID, DrawState::NoID, DrawState::NoID, DrawState::NoID};
    Point m_letterboxScene{0, 0};
    Point m_letterboxBackBuffer{0, 0};
    uint64 m_fullscreenDraws[2] = {0, 0};
    std::vector<ConstantPush> m_constantPushes;
    // Made on first use: the renderer exists before the engine that handles need.
    mutable Optional<Texture> m_boxShadowTexture;
};

} // namespace hvn
