/*
 * Replays the recorded 2D commands on a Direct3D 11 context. init loads the engine shaders, input
 * layout, sprite batch and box shadow texture; the setters pass their arguments to m_commands and
 * touch no device state. flush commits what is pending, then replay walks the list once, keeping
 * the index position, the transform and the chosen pixel shader in locals and uploading the 2D
 * constants just before a draw. drawFullscreen bypasses the list and changes the device directly,
 * which is why replay binds its input layout, vertex shader and constant buffers again each time.
 */
#include "framework/graphics/renderer2d_d3d11.hpp"

#include <algorithm>
#include <span>

#include "framework/core/engine/engine.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/interfaces/profiler.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/graphics/d3d11_device.hpp"
#include "framework/graphics/d3d11_render_target.hpp"
#include "framework/graphics/graphics_d3d11.hpp"
#include "framework/graphics/render_state_cache.hpp"
#include "framework/graphics/shader_d3d11.hpp"
#include "framework/graphics/texture_d3d11.hpp"
#include "framework/media/image.hpp"

namespace hvn {

namespace d3d = sys::d3d11;
using Type = Renderer2DCommandType;

namespace {

// Read with the VS constants as indexes, so the order here must match theirs.
constexpr const char32_t* kVertexShaderPaths[CRenderer2D_D3D11::EngineVSCount] = {
    U"engine/shader/sprite.vs", U"engine/shader/fullscreen_triangle_resolve.vs", U"engine/shader/fullscreen_triangle_draw.vs"};
// Read with the PS constants as indexes. init also relies on the order: the shaders up to PSSDF
// are taken to use the 2D constants.
constexpr const char32_t* kPixelShaderPaths[CRenderer2D_D3D11::EnginePSCount] = {
    U"engine/shader/shape.ps",      U"engine/shader/texture.ps", U"engine/shader/square_dot.ps",
    U"engine/shader/round_dot.ps",  U"engine/shader/sdf.ps",     U"engine/shader/fullscreen_triangle_resolve.ps",
    U"engine/shader/fullscreen_triangle_draw.ps", U"engine/shader/texture_plain.ps"};
// The first image becomes the base level of the texture and the others its mip levels, so they
// must stay in order from large to small.
constexpr const char32_t* kBoxShadowPaths[6] = {
    U"engine/texture/box-shadow/256.png", U"engine/texture/box-shadow/128.png", U"engine/texture/box-shadow/64.png",
    U"engine/texture/box-shadow/32.png",  U"engine/texture/box-shadow/16.png",  U"engine/texture/box-shadow/8.png"};

ColorF Widen(const Float4& c) { return ColorF(c.x, c.y, c.z, c.w); }

// Null when there is no engine or when its graphics is not the Direct3D 11 implementation, so
// callers must check. The two functions below work the same way.
CGraphics_D3D11* FindGraphics() {
    return HalvernEngine::instance ? dynamic_cast<CGraphics_D3D11*>(HalvernEngine::instance->getGraphics()) : nullptr;
}

CTexture_D3D11* FindTextures() {
    return HalvernEngine::instance ? dynamic_cast<CTexture_D3D11*>(HalvernEngine::instance->getTexture()) : nullptr;
}

CShader_D3D11* FindShaders() {
    return HalvernEngine::instance ? dynamic_cast<CShader_D3D11*>(HalvernEngine::instance->getShader()) : nullptr;
}

// Does nothing when there is no engine or no profiler, so drawing does not depend on either.
void ReportDrawcalls(uint64 drawCalls, uint64 triangles) {
    if (!HalvernEngine::instance) return;
    if (IHalvernProfiler* profiler = HalvernEngine::instance->getProfiler()) profiler->reportDrawcalls(drawCalls, triangles);
}

// Whether a fragment of alpha 0 leaves the target as it was under this blend state, so that
// texture.ps's discard of such texels changes nothing: the source terms are scaled by the source
// alpha (or by zero) and added to or taken from a destination kept whole.
bool KeepsTargetAtZeroAlpha(const BlendState& blend) {
    constexpr uint32 kZero = uint32(BlendFactor::Zero), kOne = uint32(BlendFactor::One);
    constexpr uint32 kSrcAlpha = uint32(BlendFactor::SrcAlpha), kInvSrcAlpha = uint32(BlendFactor::InvSrcAlpha);
    constexpr uint32 kAdd = uint32(d3d::BlendOp::Add), kRevSubtract = uint32(d3d::BlendOp::RevSubtract);
    // With InvSrcAlpha the destination factor is 1 - 0 = 1, the same as One. RevSubtract is
    // destination minus source and so keeps the target when the source term is 0; Subtract would
    // negate it. For SrcAlpha, InvSrcAlpha and Add, a red fragment of alpha 0 gives 1 * 0 + dest *
    // 1 = dest. A color source factor of One would add the red, so it is not accepted below.
    const auto keptDest = [](uint32 factor, uint32 op) {
        return (factor == kOne || factor == kInvSrcAlpha) && (op == kAdd || op == kRevSubtract);
    };
    // The alpha equation's source term is the source alpha (0) times any factor.
    return blend.enable() && (blend.src() == kSrcAlpha || blend.src() == kZero) && keptDest(blend.dest(), blend.op()) &&
           keptDest(blend.destAlpha(), blend.opAlpha());
}

// Texels of these formats have an alpha of 0 or more, so "alpha <= 0" means "alpha 0".
bool AlphaNeverNegative(TextureFormat format) {
    // Leaving a format out only keeps texture.ps in use, while adding one that can store a
    // negative alpha would change the picture.
    return format == TextureFormatValue::R8G8B8A8_Unorm || format == TextureFormatValue::R8G8B8A8_Unorm_SRGB;
}

void SetViewport(d3d::DeviceContext& context, float x, float y, float w, float h) {
    const d3d::Viewport viewport{x, y, w, h, 0.0f, 1.0f};
    context.RSSetViewports(std::span(&viewport, 1));
}

} // namespace

CRenderer2D_D3D11::CRenderer2D_D3D11() = default;

CRenderer2D_D3D11::~CRenderer2D_D3D11() {
    // The log member goes last-declared-first, so the destructor line comes before the rest.
    m_currentCustomPS.reset();
    m_boxShadowTexture.reset();
    // Drops the textures, pixel shaders and constant buffers held for recorded commands.
    m_commands.reset();
}

void CRenderer2D_D3D11::init() {
    CGraphics_D3D11* graphics = FindGraphics();
    // The engine's graphics must already have its device, as both pointers passed on below come
    // from it.
    if (!graphics || !graphics->getDevice()) throw EngineError(U"CRenderer2D_D3D11::init(): no graphics device");
    init(graphics->getDevice()->getDevice(), graphics->getDevice()->getContext());
}

void CRenderer2D_D3D11::init(d3d::Device* device, d3d::DeviceContext* context) {
    detail::LogInitStarted(U"CRenderer2D_D3D11");
    m_device = device;
    m_context = context;
    CShader_D3D11* shaders = FindShaders();
    if (!shaders) throw EngineError(U"CRenderer2D_D3D11::m_standardVS initialization failed");

    m_standardVS.clear();
    // Pushed in the order of the VS constants, since m_standardVS is read with them as indexes.
    // The sprite shader's constants are declared for slot 0, where replay binds m_vsConstants2D.
    m_standardVS.push_back(VertexShader(Resource(kVertexShaderPaths[VSSprite]), {{U"VSConstants2D", 0}}));
    m_standardVS.push_back(VertexShader(Resource(kVertexShaderPaths[VSFullscreenResolve]), {}));
    m_standardVS.push_back(VertexShader(Resource(kVertexShaderPaths[VSFullscreenDraw]), {}));
    if (std::any_of(m_standardVS.begin(), m_standardVS.end(), [](const VertexShader& vs) { return vs.isEmpty(); }))
        throw EngineError(U"CRenderer2D_D3D11::m_standardVS initialization failed");

    m_standardPS.clear();
    for (uint32 i = 0; i < EnginePSCount; ++i) {
        // The two full-screen shaders lie between PSSDF and PSTexturePlain and take no constants,
        // hence the range plus one extra case.
        const bool usesConstants = i <= PSSDF || i == PSTexturePlain;
        m_standardPS.push_back(usesConstants ? PixelShader(Resource(kPixelShaderPaths[i]), {{U"PSConstants2D", 0}})
                                             : PixelShader(Resource(kPixelShaderPaths[i]), {}));
        // Draws refer to engine shaders by ID, and replay compares these IDs to recognize the
        // texture shader.
        m_standardPSIDs[i] = m_standardPS.back().id();
    }
    // An ID of 0 marks a shader that did not load; setCustomPixelShader treats 0 the same way.
    if (std::any_of(std::begin(m_standardPSIDs), std::end(m_standardPSIDs), [](uint32 id) { return id == 0; }))
        throw EngineError(U"CRenderer2D_D3D11::m_standardPS initialization failed");

    // One vertex takes 32 bytes: two floats of position at 0, two of texture coordinates at 8 and
    // four of color at 16. The offsets must agree with the vertices in the sprite batch and with
    // the inputs of sprite.vs.
    const d3d::InputElementDesc layout[3] = {
        {"POSITION", 0, d3d::Format::R32G32_Float, 0, 0, d3d::InputClassification::PerVertexData},
        {"TEXCOORD", 0, d3d::Format::R32G32_Float, 0, 8, d3d::InputClassification::PerVertexData},
        {"COLOR", 0, d3d::Format::R32G32B32A32_Float, 0, 16, d3d::InputClassification::PerVertexData},
    };
    // Direct3D checks the layout against the input signature in the shader's bytecode, so the
    // sprite shader has to be loaded before this.
    const std::span<const Byte> spriteVS = shaders->getBinaryVS(m_standardVS[VSSprite].id());
    m_inputLayout.reset();
    if (d3d::Failed(m_device->CreateInputLayout(layout, spriteVS.data(), spriteVS.size(), &m_inputLayout)))
        throw EngineError(U"ID3D11Device::CreateInputLayout() failed");

    if (!m_spriteBatch.init(m_device, m_context)) throw EngineError(U"D3D11SpriteBatch::init() failed");

    Array<Image> mips;
    // Starts at 1 because image 0 is the base level, passed separately below.
    for (size_t i = 1; i < std::size(kBoxShadowPaths); ++i) mips.push_back(Image(FilePath(Resource(kBoxShadowPaths[i]))));
    m_boxShadowTexture = std::make_unique<Texture>(Image(FilePath(Resource(kBoxShadowPaths[0]))), mips, TextureDesc::Mipped);
    if (m_boxShadowTexture->isEmpty()) throw EngineError(U"Failed to create CRenderer2D_D3D11::m_boxShadowTexture");

    detail::LogInitialized(U"CRenderer2D_D3D11");
}

// -- State ----------------------------------------------------------------------------------

ColorF CRenderer2D_D3D11::getColorMul() const { return Widen(m_commands.getCurrentColorMul()); }

ColorF CRenderer2D_D3D11::getColorAdd() const { return Widen(m_commands.getCurrentColorAdd()); }

SamplerState CRenderer2D_D3D11::getSamplerState(uint32 slot) const {
    // A slot out of range reads as the default sampler, and the setter below ignores it. The check
    // has to be made here, as m_commands does not check slots.
    return slot < Renderer2DCommands::SlotCount ? m_commands.getCurrentPSSamplerState(slot) : SamplerState(SamplerState::Default2D);
}

void CRenderer2D_D3D11::setSamplerState(uint32 slot, const SamplerState& state) {
    if (slot < Renderer2DCommands::SlotCount) m_commands.pushPSSamplerState(slot, state);
}

void CRenderer2D_D3D11::setPSTexture(uint32 slot, const Optional<Texture>& texture) {
    if (slot >= Renderer2DCommands::SlotCount) return;
    if (texture) m_commands.pushPSTexture(slot, *texture);
    else m_commands.pushPSTextureNone(slot);
}

void CRenderer2D_D3D11::setCustomPixelShader(const Optional<PixelShader>& shader) {
    // An empty shader or one with ID 0 only clears the remembered custom shader. No command is
    // pushed then, so the pixel shader in m_commands stays as it was.
    if (shader && shader->id() != 0) {
        m_currentCustomPS = *shader;
        m_commands.pushCustomPS(*shader);
    } else {
        m_currentCustomPS.reset();
    }
}

void CRenderer2D_D3D11::setConstants(ShaderStage stage, uint32 slot, const detail::ConstantBufferBase& buffer,
                                     const Float4* data, uint32 num_vectors) {
    // Never more than the buffer holds: the upload copies no more than that either.
    const uint32 fits = uint32(std::min<size_t>(buffer.byteSize() / sizeof(Float4), num_vectors));
    if (!data || fits == 0) return;
    m_commands.pushConstantBuffer(stage, slot, buffer, data, fits);
}

void CRenderer2D_D3D11::setInternalPSConstants(ShaderStage stage, const Float4& constants) {
    // The internal constants exist only in the pixel shader's buffer, so a call for another stage
    // has no effect.
    if (stage == ShaderStage::Pixel) m_commands.pushInternalPSConstants(constants);
}

void CRenderer2D_D3D11::setRenderTarget(const Optional<RenderTexture>& target) {
    if (target) {
        bool unbound = false;
        // Direct3D 11 does not let a texture be read by a shader while it is the render target, so
        // each slot that names the new target gets an empty texture first.
        for (uint32 slot = 0; slot < Renderer2DCommands::SlotCount; ++slot) {
            if (m_commands.getCurrentPSTexture(slot) == target->id()) {
                m_commands.pushPSTexture(slot, Texture());
                unbound = true;
            }
        }
        // Within one commit SetRT (19) would be listed before the texture slots (22 to 29).
        // Committing here puts the unbinding in the list ahead of the new target.
        if (unbound) m_commands.commit();
    }
    m_commands.pushRT(target);
}

const Texture& CRenderer2D_D3D11::getBoxShadowTexture() const {
    // Before init: the null texture, made on first use (handles need the engine).
    if (!m_boxShadowTexture) m_boxShadowTexture = std::make_unique<Texture>();
    return *m_boxShadowTexture;
}

// -- Letterbox and full-screen draw -----------------------------------------------------------

LetterboxComposition CRenderer2D_D3D11::getLetterboxComposition() const {
    const CGraphics_D3D11* graphics = FindGraphics();
    if (!graphics) return {};
    return ComputeLetterboxComposition(graphics->getSceneSize(), graphics->getBackBufferSize());
}

void CRenderer2D_D3D11::drawFullscreen(bool multisample) {
    CGraphics_D3D11* graphics = FindGraphics();
    CShader_D3D11* shaders = FindShaders();
    // m_standardVS reaches its full size only in init, so this also turns away calls made before
    // the shaders are loaded.
    if (!graphics || !shaders || !m_context || m_standardVS.size() != EngineVSCount) return;
    const Point size = graphics->getSceneSize();
    const LetterboxComposition lc = getLetterboxComposition();
    // The triangle covers the whole viewport, so the viewport alone places the scene inside the
    // back buffer and leaves the bars around it untouched.
    SetViewport(*m_context, lc.x, lc.y, lc.width, lc.height);
    if (multisample) {
        shaders->setVS(m_standardVS[VSFullscreenResolve].id());
        shaders->setPS(m_standardPSIDs[PSFullscreenResolve]);
        // The resolve shader gets the scene size in pixels, 1280 and 720 for a scene of 1280 x
        // 720. The other shader needs no constants.
        m_vsConstantsFullscreen.data().texScale = Float4{float(size.x), float(size.y), 0, 0};
        m_vsConstantsFullscreen.markDirty();
        m_vsConstantsFullscreen.uploadIfDirty();
        if (const auto* buffer = m_vsConstantsFullscreen.base().getBufferPtr()) m_context->VSSetConstantBuffers(0, std::span(buffer, 1));
    } else {
        shaders->setVS(m_standardVS[VSFullscreenDraw].id());
        shaders->setPS(m_standardPSIDs[PSFullscreenDraw]);
    }
    graphics->getBlendState()->set(BlendState(BlendState::Opaque));
    graphics->getRasterizerState()->set(RasterizerState(RasterizerState::SolidCullNone));
    graphics->getSamplerState()->setPS(0, SamplerState(SamplerState::ClampLinear));
    m_context->IASetVertexBuffers(0, {}, nullptr, nullptr);
    m_context->IASetIndexBuffer(nullptr, d3d::Format::R16_UInt, 0);
    // With no input layout the three vertices carry no data, so the vertex shader has to make the
    // positions itself. Replay sets the sprite layout again before it draws.
    m_context->IASetInputLayout(nullptr);
    m_context->Draw(3, 0);
    ReportDrawcalls(1, 1);
}

// -- Flush ------------------------------------------------------------------------------------

void CRenderer2D_D3D11::writeTransform(const Mat3x2& m, float sx, float sy) {
    VSConstants2D& c = m_vsConstants2D.data();
    // Joins the 2D transform with the step from pixels to clip space and packs the result into two
    // vectors, with the translation in z and w of the first. For 800 x 600, sx is 0.0025 and sy is
    // -1/300: under the identity transform, pixel (0, 0) goes to (-1, 1) and (800, 600) to (1,
    // -1). The negative sy turns the y axis, which points down in pixels and up in clip space.
    c.transform[0] = Float4{m._11 * sx, m._12 * sy, m._31 * sx - 1.0f, m._32 * sy + 1.0f};
    c.transform[1] = Float4{m._21 * sx, m._22 * sy, 0.0f, 1.0f};
    m_vsConstants2D.markDirty();
}

void CRenderer2D_D3D11::flush() {
    // The last draw and any later state changes are still pending and would be missing from the
    // list without this.
    m_commands.commit();
    // Cleared up front, so a flush that cannot replay reports zero draws and not those of the
    // frame before.
    m_statistics = {};
    CGraphics_D3D11* graphics = FindGraphics();
    CTexture_D3D11* textures = FindTextures();
    try {
        // replay uses the render target without checking it, so its presence is tested here.
        if (graphics && textures && m_context && graphics->getRenderTarget()) replay(*graphics, *textures);
    } catch (...) {
        // The frame has to end on failure too; otherwise its commands would still be there when
        // the next one is recorded.
        endFrame();
        throw;
    }
    endFrame();
}

void CRenderer2D_D3D11::replay(CGraphics_D3D11& graphics, CTexture_D3D11& textures) {
    CShader_D3D11* shaders = FindShaders();
    if (!shaders) return;
    d3d::DeviceContext& context = *m_context;
    context.IASetInputLayout(m_inputLayout);
    shaders->setVS(m_standardVS[VSSprite].id());
    if (const auto* buffer = m_vsConstants2D.base().getBufferPtr()) context.VSSetConstantBuffers(0, std::span(buffer, 1));
    if (const auto* buffer = m_psConstants2D.base().getBufferPtr()) context.PSSetConstantBuffers(0, std::span(buffer, 1));

    const Point sceneSize = graphics.getSceneSize();
    // Pixels to clip space for the whole scene, until a Viewport command replaces both factors.
    float sx = 2.0f / float(sceneSize.x);
    float sy = -2.0f / float(sceneSize.y);
    Mat3x2 matrix = Mat3x2::Identity();
    uint32 startIndex = 0;
    int32 baseVertex = 0;
    // False while the current batch has no data in the buffers; its draws are then skipped.
    bool batchUploaded = true;
    uint32 drawCalls = 0;
    uint64 indexTotal = 0;
    D3D11BlendState& blend = *graphics.getBlendState();
    D3D11RasterizerState& rasterizer = *graphics.getRasterizerState();
    D3D11SamplerState& samplers = *graphics.getSamplerState();
    // texture.ps gives way to its discard-free twin while the discard cannot change the picture:
    // texel alpha never below 0, g_colorAdd.a 0 (the fragment's alpha is then 0) and a blend
    // state that keeps the target under a fragment of alpha 0.
    uint32 recordedPS = Renderer2DCommands::NoID, boundPS = Renderer2DCommands::NoID;
    // Both are set by commands that reset lists at the start of each frame, so they follow the
    // real state before the first draw.
    bool blendKeepsTarget = false, texture0Unsigned = false;

    for (const Renderer2DCommand& command : m_commands.getList()) {
        const uint32 type = uint32(command.type);
        const uint32 index = command.index;
        switch (command.type) {
        case Type::Draw: {
            // Uploading here and not at each state command means that several changes between two
            // draws cost one upload per buffer.
            m_vsConstants2D.uploadIfDirty();
            m_psConstants2D.uploadIfDirty();
            const uint32 n = m_commands.getDraw(index);
            // Decided at the draw and not at SetPS, because the blend state, texture 0 and the
            // added color may change after the shader was chosen. Any one of them failing brings
            // texture.ps back.
            const bool plain = recordedPS == m_standardPSIDs[PSTexture] && blendKeepsTarget && texture0Unsigned &&
                               m_psConstants2D.data().colorAdd.w == 0.0f;
            const uint32 ps = plain ? m_standardPSIDs[PSTexturePlain] : recordedPS;
            // boundPS starts as NoID, so the first draw with a shader always binds it; after that
            // only a real change does.
            if (ps != boundPS && ps != Renderer2DCommands::NoID) {
                shaders->setPS(ps);
                boundPS = ps;
            }
            if (batchUploaded) {
                context.DrawIndexed(n, startIndex, baseVertex);
                ++drawCalls;
                indexTotal += n;
            }
            // Draws of a batch lie one after the other in the index buffer: from 0, draws of 6 and
            // 12 indices start at 0 and 6, and the next at 18. Skipped draws advance it as well,
            // to keep the position in step with the list.
            startIndex += n;
            break;
        }
        case Type::SetBuffers: m_spriteBatch.setBuffers(); break;
        case Type::UpdateBuffers: {
            // Each batch has its own place in the buffers, so the index position and base vertex
            // start over from what the upload returns.
            const BatchBufferPos pos = m_spriteBatch.updateBuffers(index);
            startIndex = pos.startIndex;
            baseVertex = int32(pos.baseVertex);
            batchUploaded = pos.uploaded;
            break;
        }
        case Type::Null: break;
        case Type::ColorMul:
            m_vsConstants2D.data().colorMul = m_commands.getColorMul(index);
            m_vsConstants2D.markDirty();
            break;
        case Type::ColorAdd:
            m_psConstants2D.data().colorAdd = m_commands.getColorAdd(index);
            m_psConstants2D.markDirty();
            break;
        case Type::BlendState: {
            const BlendState state = m_commands.getBlendState(index);
            blend.set(state);
            blendKeepsTarget = KeepsTargetAtZeroAlpha(state);
            break;
        }
        case Type::RasterizerState: rasterizer.set(m_commands.getRasterizerState(index)); break;
        case Type::Transform:
            // Kept in a local because a later Viewport command has to combine the same transform
            // with new factors.
            matrix = m_commands.getCombinedTransform(index);
            writeTransform(matrix, sx, sy);
            break;
        case Type::SetPS: {
            const uint32 id = m_commands.getPS(index);
            // reset lists SetPS with NoID at the start of a frame. Ignoring it leaves recordedPS
            // at NoID until a real shader comes, and nothing is bound for it.
            if (id != Renderer2DCommands::NoID) recordedPS = id;
            break;
        }
        case Type::SetConstantBuffer: {
            const ConstantBufferCommand& r = m_commands.getConstantBuffer(index);
            if (r.num_vectors == 0) break;
            const auto* buffer = r.buffer.getBufferPtr();
            if (!buffer) break;
            if (r.stage == ShaderStage::Vertex) context.VSSetConstantBuffers(r.slot, std::span(buffer, 1));
            else if (r.stage == ShaderStage::Pixel) context.PSSetConstantBuffers(r.slot, std::span(buffer, 1));
            // Copies from the frame's constant data at the recorded offset. The same buffer may
            // appear in several commands with different contents, so each update has to happen at
            // its place between the draws.
            r.buffer.update(m_commands.getConstantData(r.offset), size_t(r.num_vectors) * sizeof(Float4));
            break;
        }
        case Type::SetRT: {
            const Optional<RenderTexture>& rt = m_commands.getRT(index);
            // A render texture is bound through its view, looked up by ID; without one, drawing
            // goes back to the graphics' own target.
            if (rt) graphics.getRenderTarget()->bindRenderTargetView(textures.getRTV(rt->id()));
            else graphics.getRenderTarget()->bindRenderTarget(1);
            break;
        }
        case Type::ScissorRect: rasterizer.setScissorRect(m_commands.getScissorRect(index)); break;
        case Type::Viewport: {
            const Optional<Rect>& viewport = m_commands.getViewport(index);
            // Without a viewport the whole scene is used, from (0, 0).
            const float w = viewport ? float(viewport->w) : float(sceneSize.x);
            const float h = viewport ? float(viewport->h) : float(sceneSize.y);
            SetViewport(context, viewport ? float(viewport->x) : 0.0f, viewport ? float(viewport->y) : 0.0f, w, h);
            // Drawing coordinates count from the viewport's top left corner in its own pixels. For
            // a viewport of 400 x 300, sx becomes 2 / 400 = 0.005, so x = 400 reaches its right
            // edge. The transform must be written again, since it has the old factors multiplied
            // in.
            sx = 2.0f / w;
            sy = -2.0f / h;
            writeTransform(matrix, sx, sy);
            break;
        }
        case Type::SDFParams:
            m_psConstants2D.data().sdfParam = m_commands.getSDFParameters(index);
            m_psConstants2D.markDirty();
            break;
        case Type::InternalPSConstants:
            m_psConstants2D.data().internal = m_commands.getInternalPSConstants(index);
            m_psConstants2D.markDirty();
            break;
        default:
            if (type >= uint32(Type::PSSampler0) && type <= uint32(Type::PSSampler7)) {
                const uint32 slot = type - uint32(Type::PSSampler0);
                samplers.setPS(slot, m_commands.getPSSamplerState(slot, index));
            } else if (type >= uint32(Type::PSTexture0) && type <= uint32(Type::PSTexture7)) {
                const uint32 slot = type - uint32(Type::PSTexture0);
                const uint32 id = m_commands.getPSTexture(slot, index);
                // Only slot 0 counts for the choice between texture.ps and its twin. NoID is
                // tested first so that no format is looked up for it.
                if (slot == 0) texture0Unsigned = id != Renderer2DCommands::NoID && AlphaNeverNegative(textures.getFormat(id));
                if (id == Renderer2DCommands::NoID) {
                    // Binding an empty view clears the slot, so a texture from an earlier frame
                    // does not stay readable there.
                    const std::shared_ptr<d3d::ShaderResourceView> none;
                    context.PSSetShaderResources(slot, std::span(&none, 1));
                } else {
                    context.PSSetShaderResources(slot, std::span(textures.getSRV(id), 1));
                }
            }
            break;
        }
    }
    // Three indices make one triangle, so 18 indices count as 6. Draws skipped for lack of an
    // upload are in neither number.
    m_statistics = {drawCalls, uint32(indexTotal / 3)};
    ReportDrawcalls(drawCalls, indexTotal / 3);
}

} // namespace hvn
