#pragma once
// CRenderer2D_D3D11: the 2D renderer on the device.
//
// Drawing is deferred: a shape's builder writes straight into the sprite batch's CPU arrays, and
// the command buffer notes the engine pixel shader, the texture and the index count; state
// changes become commands only when a draw needs them. flush replays the frame's commands on the
// immediate context (one indexed draw per merged draw command) and starts a clean frame.
// Application thread only.
#include <memory>

#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/renderer2d.hpp"
#include "framework/graphics/constant_buffer_base.hpp"
#include "framework/graphics/d3d11_sprite_batch.hpp"
#include "framework/graphics/renderer2d_commands.hpp"
#include "framework/graphics/shader_handles.hpp"
#include "framework/graphics/vertex2d_builder.hpp"
#include "framework/media/texture.hpp"

namespace hvn {

// The constant buffers of the engine shaders (whole float4 registers).
struct VSConstants2D {
    Float4 transform[2];
    Float4 colorMul;
};
struct PSConstants2D {
    Float4 colorAdd;
    Float4 sdfParam;
    Float4 internal;
};
struct VSConstantsFullscreenTriangle {
    Float4 texScale;
};
static_assert(sizeof(VSConstants2D) == 48 && sizeof(PSConstants2D) == 48 && sizeof(VSConstantsFullscreenTriangle) == 16);

// A device constant buffer with a 16-byte-aligned CPU copy of T and a dirty flag: members are
// written into the copy, which is uploaded before the next draw when dirty.
template <class T>
class ConstantBuffer {
public:
    ConstantBuffer() : m_base(sizeof(T)) {}
    T& data() noexcept { return *m_copy; }
    const T& data() const noexcept { return *m_copy; }
    void markDirty() noexcept { m_dirty = true; }
    bool isDirty() const noexcept { return m_dirty; }
    // Uploads the copy when dirty; the flag is cleared whether or not the map worked.
    void uploadIfDirty() {
        if (!m_dirty) return;
        m_base.update(m_copy.get(), sizeof(T));
        m_dirty = false;
    }
    const detail::ConstantBufferBase& base() const noexcept { return m_base; }

private:
    detail::ConstantBufferBase m_base;
    std::unique_ptr<T> m_copy = std::make_unique<T>();  // new aligns to 16 here
    bool m_dirty = false;
};

// What the last flush drew.
struct Renderer2DStatistics {
    uint32 drawCalls = 0;
    uint32 triangles = 0;
};

class CGraphics_D3D11;
class CTexture_D3D11;

class CRenderer2D_D3D11 final : public IHalvernRenderer2D {
public:
    // Engine shader IDs by role (index into the pixel-shader record).
    // PSTexturePlain is texture.ps without its discard; the replay binds it in texture.ps's place
    // where the discard cannot change the picture. Nothing records it.
    enum EnginePS : uint32 {
        PSShape, PSTexture, PSSquareDot, PSRoundDot, PSSDF, PSFullscreenResolve, PSFullscreenDraw, PSTexturePlain, EnginePSCount
    };
    enum EngineVS : uint32 { VSSprite, VSFullscreenResolve, VSFullscreenDraw, EngineVSCount };

    CRenderer2D_D3D11();
    ~CRenderer2D_D3D11() override;

    // Takes the device from the graphics subsystem.
    void init() override;
    // Throws EngineError when an engine shader, the input layout, the sprite batch or the
    // box-shadow texture cannot be made.
    void init(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context);

    void flush() override;
    LetterboxComposition getLetterboxComposition() const override;
    void drawFullscreen(bool multisample) override;
    float getMaxScaling() const override { return m_commands.getMaxScaling(); }

    void setColorMul(const Float4& color) override { m_commands.pushColorMul(color); }
    ColorF getColorMul() const override;
    void setColorAdd(const Float4& color) override { m_commands.pushColorAdd(color); }
    ColorF getColorAdd() const override;
    BlendState getBlendState() const override { return m_commands.getCurrentBlendState(); }
    void setBlendState(const BlendState& state) override { m_commands.pushBlendState(state); }
    RasterizerState getRasterizerState() const override { return m_commands.getCurrentRasterizerState(); }
    void setRasterizerState(const RasterizerState& state) override { m_commands.pushRasterizerState(state); }
    SamplerState getSamplerState(uint32 slot) const override;
    void setSamplerState(uint32 slot, const SamplerState& state) override;
    void setLocalTransform(const Mat3x2& transform) override { m_commands.pushLocalTransform(transform); }
    const Mat3x2& getLocalTransform() const override { return m_commands.getCurrentLocalTransform(); }
    void setCameraTransform(const Mat3x2& transform) override { m_commands.pushCameraTransform(transform); }
    const Mat3x2& getCameraTransform() const override { return m_commands.getCurrentCameraTransform(); }
    void setScissorRect(const Rect& rect) override { m_commands.pushScissorRect(rect); }
    Rect getScissorRect() const override { return m_commands.getCurrentScissorRect(); }
    void setViewport(const Optional<Rect>& viewport) override { m_commands.pushViewport(viewport); }
    Optional<Rect> getViewport() const override { return m_commands.getCurrentViewport(); }
    void setSDFParameters(const Float4& parameters) override { m_commands.pushSDFParameters(parameters); }
    Float4 getSDFParameters() const override { return m_commands.getCurrentSDFParameters(); }
    void setPSTexture(uint32 slot, const Optional<Texture>& texture) override;
    void setCustomPixelShader(const Optional<PixelShader>& shader) override;
    Optional<PixelShader> getCustomPixelShader() const override { return m_currentCustomPS; }
    void setConstants(ShaderStage stage, uint32 slot, const detail::ConstantBufferBase& buffer, const Float4* data,
                      uint32 num_vectors) override;
    void setInternalPSConstants(const Float4& constants) override { m_commands.pushInternalPSConstants(constants); }
    void setInternalPSConstants(ShaderStage stage, const Float4& constants);
    void setRenderTarget(const Optional<RenderTexture>& target) override;
    Optional<RenderTexture> getRenderTarget() const override { return m_commands.getCurrentRT(); }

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
    void addSprite(const Texture& texture, const Mesh2D& mesh, uint32 startIndex, uint32 indexCount) override;
    void addSprite(const Mesh2D& mesh, uint32 startIndex, uint32 indexCount) override;
    void addIndexedVertices(const Vertex2D* vertices, size_t vertexCount, const uint16* indices,
                            size_t indexCount) override;
    void addTexturedParticles(const Texture& texture, const Array<Particle2D>& particles,
                              ParticleSizeFunction sizeFunction, ParticleColorFunction colorFunction) override;
    const Texture& getBoxShadowTexture() const override;

    // Inspection (tests, statistics).
    const Renderer2DCommands& commands() const noexcept { return m_commands; }
    const D3D11SpriteBatch& spriteBatch() const noexcept { return m_spriteBatch; }
    const Renderer2DStatistics& lastFlushStatistics() const noexcept { return m_statistics; }
    uint32 enginePSID(EnginePS which) const noexcept { return m_standardPSIDs[which]; }

private:
    // Records a shape of n indices drawn with the engine shader (unless a custom one is in
    // force); nothing when n is 0.
    void recordShape(uint16 indexCount, EnginePS shader) {
        if (indexCount == 0) return;
        if (!m_currentCustomPS) m_commands.pushStandardPS(m_standardPSIDs[shader]);
        m_commands.pushDraw(indexCount);
    }
    // The same with the texture in slot 0 (the SDF shader for SDF textures).
    void recordTextured(uint16 indexCount, const Texture& texture) {
        if (indexCount == 0) return;
        if (!m_currentCustomPS) m_commands.pushStandardPS(m_standardPSIDs[texturedShader(texture)]);
        m_commands.pushPSTexture(0, texture);
        m_commands.pushDraw(indexCount);
    }
    // The engine shader of a texture. The answer for the last texture is kept until the frame
    // ends: asking the texture table takes its lock, once per sprite otherwise. No ID comes back
    // within a frame.
    EnginePS texturedShader(const Texture& texture) {
        if (!m_lastTextureKnown || m_lastTexture != texture.id()) {
            m_lastTextureKnown = true;
            m_lastTexture = texture.id();
            m_lastTextureShader = texture.isSDF() ? PSSDF : PSTexture;
        }
        return m_lastTextureShader;
    }
    void endFrame() {
        m_currentCustomPS.reset();
        m_spriteBatch.reset();
        m_commands.reset();
        m_lastTextureKnown = false;
    }
    Vertex2DBuilder::BufferCreatorFunc bufferCreator() noexcept { return Vertex2DBuilder::BufferCreatorFunc(m_bufferCreator); }
    void replay(CGraphics_D3D11& graphics, CTexture_D3D11& textures);
    void writeTransform(const Mat3x2& m, float sx, float sy);

    sys::d3d11::Device* m_device = nullptr;
    sys::d3d11::DeviceContext* m_context = nullptr;
    // Empty until init (handles need the engine).
    Array<VertexShader> m_standardVS;
    Array<PixelShader> m_standardPS;
    uint32 m_standardPSIDs[EnginePSCount] = {};
    ConstantBuffer<VSConstants2D> m_vsConstants2D;
    ConstantBuffer<PSConstants2D> m_psConstants2D;
    ConstantBuffer<VSConstantsFullscreenTriangle> m_vsConstantsFullscreen;
    std::shared_ptr<sys::d3d11::InputLayout> m_inputLayout;
    D3D11SpriteBatch m_spriteBatch;
    Renderer2DCommands m_commands;
    // Reserves room in the sprite batch for a builder.
    struct BufferCreator {
        D3D11SpriteBatch* batch;
        Renderer2DCommands* commands;
        Vertex2DReservation operator()(uint16 vertexCount, uint16 indexCount) const {
            return batch->reserve(vertexCount, indexCount, *commands);
        }
    } m_bufferCreator{&m_spriteBatch, &m_commands};
    Vertex2DBuilder::LineStringScratch m_lineScratch;
    mutable std::unique_ptr<Texture> m_boxShadowTexture;
    Optional<PixelShader> m_currentCustomPS;
    bool m_lastTextureKnown = false;  // texturedShader answered for m_lastTexture in this frame
    AssetID m_lastTexture = 0;
    EnginePS m_lastTextureShader = PSTexture;
    Renderer2DStatistics m_statistics;
    detail::SubsystemLog m_log{U"CRenderer2D_D3D11"};
};

} // namespace hvn
