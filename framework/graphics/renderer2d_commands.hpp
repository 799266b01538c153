#pragma once
// Renderer2DCommands: the 2D renderer's record of one frame.
//
// Draws and state setters push here instead of talking to the device. For each kind of state the
// buffer keeps the value asked for and a change bit; a change is recorded (as a command plus its
// value appended to that kind's array) only when a draw follows, when a command must keep its
// place (constant buffers, buffer uploads), or at commit. A state set back to its recorded value
// before the next draw records nothing, and draws under unchanged states merge into one.
//
// The flush reads the commands in order and the value arrays by index, then calls reset, which
// starts the next frame with commands re-applying every state in force. Textures and custom pixel
// shaders named by a command stay held until then. Arrays keep their capacity across frames.
// Application thread only.
#include <array>

#include <tsl/hopscotch_map.h>

#include "framework/core/base/array.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/interfaces/render_state.hpp"
#include "framework/core/values/mat3x2.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector4d.hpp"
#include "framework/graphics/renderer2d_handles.hpp"
#include "framework/graphics/shader_d3d11.hpp"

namespace hvn {

enum class Renderer2DCommandType : uint32 {
    Draw = 0,
    SetBuffers = 1,
    UpdateBuffers = 2,
    Null = 3,
    ColorMul = 4,
    ColorAdd = 5,
    BlendState = 6,
    RasterizerState = 7,
    PSSampler0 = 8,
    PSSampler1,
    PSSampler2,
    PSSampler3,
    PSSampler4,
    PSSampler5,
    PSSampler6,
    PSSampler7,
    Transform = 16,
    SetPS = 17,
    SetConstantBuffer = 18,
    SetRT = 19,
    ScissorRect = 20,
    Viewport = 21,
    PSTexture0 = 22,
    PSTexture1,
    PSTexture2,
    PSTexture3,
    PSTexture4,
    PSTexture5,
    PSTexture6,
    PSTexture7,
    SDFParams = 30,
    InternalPSConstants = 31,
};

// The type and an index into that type's value array (for UpdateBuffers, the batch number).
struct Renderer2DCommand {
    Renderer2DCommandType type = Renderer2DCommandType::Null;
    uint32 index = 0;

    friend constexpr bool operator==(const Renderer2DCommand&, const Renderer2DCommand&) = default;
};
static_assert(sizeof(Renderer2DCommand) == 8);

struct ConstantBufferCommand {
    ShaderStage stage = ShaderStage::Vertex;
    uint32 slot = 0;        // the register
    uint32 offset = 0;      // first Float4 of its data in the frame's constant data
    uint32 num_vectors = 0; // Float4 count
    detail::ConstantBufferBase buffer;  // kept alive until reset
};

class Renderer2DCommands {
public:
    static constexpr uint32 SlotCount = 8;
    static constexpr uint32 NoID = 0xFFFFFFFF;  // no pixel shader, no texture
    // Commands reset leaves at the start of a frame.
    static constexpr size_t FrameStartCommandCount = 29;

    Renderer2DCommands();

    // -- Recording ------------------------------------------------------------------------------
    void pushDraw(uint16 indexCount);
    // A new sprite-batch batch begins; what was pending before it is recorded first.
    void pushUpdateBuffers(uint32 batchIndex);
    void pushColorMul(const Float4& color);
    void pushColorAdd(const Float4& color);
    void pushBlendState(const BlendState& state);
    void pushRasterizerState(const RasterizerState& state);
    // slot 0-7 (not checked).
    void pushPSSamplerState(uint32 slot, const SamplerState& state);
    void pushScissorRect(const Rect& rect);
    void pushViewport(const Optional<Rect>& viewport);
    void pushSDFParameters(const Float4& parameters);
    void pushInternalPSConstants(const Float4& constants);
    void pushLocalTransform(const Mat3x2& local);
    void pushCameraTransform(const Mat3x2& camera);
    // An engine pixel shader, by ID only (the renderer owns it).
    void pushStandardPS(uint32 id);
    void pushCustomPS(const PixelShader& ps);
    // slot 0-7 (not checked).
    void pushPSTexture(uint32 slot, const Texture& texture);
    void pushPSTextureNone(uint32 slot);
    void pushRT(const Optional<RenderTexture>& rt);
    // Copies num_vectors Float4 from data (the caller may reuse it at once).
    void pushConstantBuffer(ShaderStage stage, uint32 slot, const detail::ConstantBufferBase& buffer, const Float4* data,
                            uint32 num_vectors);
    // Records the pending draw, then every pending change in type order.
    void commit();
    // Starts a new frame (see the file comment).
    void reset();

    // -- Reading, for the flush -----------------------------------------------------------------
    const Array<Renderer2DCommand>& getList() const noexcept { return m_commands; }
    uint32 getDraw(uint32 index) const { return m_draws[index]; }
    const Float4& getColorMul(uint32 index) const { return m_colorMuls[index]; }
    const Float4& getColorAdd(uint32 index) const { return m_colorAdds[index]; }
    const BlendState& getBlendState(uint32 index) const { return m_blendStates[index]; }
    const RasterizerState& getRasterizerState(uint32 index) const { return m_rasterizerStates[index]; }
    const SamplerState& getPSSamplerState(uint32 slot, uint32 index) const { return m_samplerStates[slot][index]; }
    const Mat3x2& getCombinedTransform(uint32 index) const { return m_transforms[index]; }
    uint32 getPS(uint32 index) const { return m_pixelShaders[index]; }
    const ConstantBufferCommand& getConstantBuffer(uint32 index) const { return m_constantBufferCommands[index]; }
    const Float4* getConstantData(uint32 offset) const { return m_constantData.data() + offset; }
    const Optional<RenderTexture>& getRT(uint32 index) const { return m_renderTargets[index]; }
    const Rect& getScissorRect(uint32 index) const { return m_scissorRects[index]; }
    const Optional<Rect>& getViewport(uint32 index) const { return m_viewports[index]; }
    uint32 getPSTexture(uint32 slot, uint32 index) const { return m_textures[slot][index]; }
    const Float4& getSDFParameters(uint32 index) const { return m_sdfParameters[index]; }
    const Float4& getInternalPSConstants(uint32 index) const { return m_internalPSConstants[index]; }

    // -- Values in force, for the renderer's getters ---------------------------------------------
    const Float4& getCurrentColorMul() const noexcept { return m_current.colorMul; }
    const Float4& getCurrentColorAdd() const noexcept { return m_current.colorAdd; }
    const BlendState& getCurrentBlendState() const noexcept { return m_current.blendState; }
    const RasterizerState& getCurrentRasterizerState() const noexcept { return m_current.rasterizerState; }
    const SamplerState& getCurrentPSSamplerState(uint32 slot) const { return m_current.samplerStates[slot]; }
    const Mat3x2& getCurrentLocalTransform() const noexcept { return m_current.localTransform; }
    const Mat3x2& getCurrentCameraTransform() const noexcept { return m_current.cameraTransform; }
    const Mat3x2& getCurrentCombinedTransform() const noexcept { return m_current.combinedTransform; }
    // sqrt((_11 + _21)^2 + (_12 + _22)^2) / sqrt(2) of the combined transform: 1 for any rotation.
    float getMaxScaling() const noexcept { return m_maxScaling; }
    uint32 getCurrentPS() const noexcept { return m_current.pixelShader; }
    const Optional<RenderTexture>& getCurrentRT() const noexcept { return m_current.renderTarget; }
    const Rect& getCurrentScissorRect() const noexcept { return m_current.scissorRect; }
    const Optional<Rect>& getCurrentViewport() const noexcept { return m_current.viewport; }
    uint32 getCurrentPSTexture(uint32 slot) const { return m_current.textures[slot]; }
    const Float4& getCurrentSDFParameters() const noexcept { return m_current.sdfParameters; }
    const Float4& getCurrentInternalPSConstants() const noexcept { return m_current.internalPSConstants; }

private:
    template <class T>
    void pushState(Renderer2DCommandType type, T& current, const Array<T>& recorded, const T& value);
    void pushTransform(const Mat3x2& local, const Mat3x2& camera, bool cameraChanged);
    template <class T>
    void record(Renderer2DCommandType type, Array<T>& values, const T& value);
    void recordChange(uint32 type);
    template <class T>
    void restart(Renderer2DCommandType type, Array<T>& values, T& current);
    template <class T>
    void restartWith(Renderer2DCommandType type, Array<T>& values, T& current, const T& value);
    bool pending(Renderer2DCommandType type) const noexcept { return m_changes & Bit(type); }
    static constexpr uint32 Bit(Renderer2DCommandType type) noexcept { return 1u << uint32(type); }
    static constexpr Renderer2DCommandType Slot(Renderer2DCommandType first, uint32 slot) noexcept {
        return Renderer2DCommandType(uint32(first) + slot);
    }

    Array<Renderer2DCommand> m_commands;
    uint32 m_changes = 0;
    Array<uint32> m_draws;
    Array<Float4> m_constantData;
    Array<ConstantBufferCommand> m_constantBufferCommands;
    Array<Float4> m_colorMuls;
    Array<Float4> m_colorAdds;
    Array<BlendState> m_blendStates;
    Array<RasterizerState> m_rasterizerStates;
    std::array<Array<SamplerState>, SlotCount> m_samplerStates;
    Array<Mat3x2> m_transforms;
    float m_maxScaling = 1.0f;
    Array<uint32> m_pixelShaders;
    Array<Optional<RenderTexture>> m_renderTargets;
    Array<Rect> m_scissorRects;
    Array<Optional<Rect>> m_viewports;
    std::array<Array<uint32>, SlotCount> m_textures;
    Array<Float4> m_sdfParameters;
    Array<Float4> m_internalPSConstants;
    uint32 m_pendingDraw = 0;

    struct Current {
        Float4 colorMul{1, 1, 1, 1};
        Float4 colorAdd{0, 0, 0, 0};
        BlendState blendState{BlendState::Default};
        RasterizerState rasterizerState{2};  // solid, no culling, no scissor
        std::array<SamplerState, SlotCount> samplerStates;
        Mat3x2 localTransform = Mat3x2::Identity();
        Mat3x2 cameraTransform = Mat3x2::Identity();
        Mat3x2 combinedTransform = Mat3x2::Identity();
        uint32 pixelShader = NoID;
        Optional<RenderTexture> renderTarget;
        Rect scissorRect{0, 0, 0, 0};
        Optional<Rect> viewport;
        std::array<uint32, SlotCount> textures;
        Float4 sdfParameters{0, 0, 0, 0};
        Float4 internalPSConstants{0, 0, 0, 0};
    } m_current;

    tsl::hopscotch_map<AssetID, PixelShader> m_heldPixelShaders;
    tsl::hopscotch_map<AssetID, Texture> m_heldTextures;
};

} // namespace hvn
