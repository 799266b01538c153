/*
 * Turns draw and state calls into a compact command list. A setter compares the value asked for
 * with the one in m_current or with the last element of that state's array, which is what the list
 * has set so far, and keeps the difference as one bit of m_changes. The next pushDraw, or a call
 * that needs a fixed place in the list, runs commit, which writes the merged draw and then one
 * command for each set bit. After a replay, reset shrinks the state arrays to one element and
 * lists every state again, so the next replay does not start from whatever the device was left
 * with.
 */
#include "framework/graphics/renderer2d_commands.hpp"

#include <bit>
#include <cmath>

namespace hvn {

namespace {

using Type = Renderer2DCommandType;

template <class T>
bool Same(const T& a, const T& b) {
    return a == b;
}

// Viewports are the same when both are none or both hold the same rectangle.
bool Same(const Optional<Rect>& a, const Optional<Rect>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || *a == *b;
}

// Render targets are the same when both are none or both name the same texture.
bool Same(const Optional<RenderTexture>& a, const Optional<RenderTexture>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || a->id() == b->id();
}

// Length of the vector (1, 1) after the linear part of the matrix, divided by its length before,
// so translation has no effect. A scale of 2 on both axes gives sqrt(4 + 4) / sqrt(2) = 2; scales
// of 3 and 1 give sqrt(9 + 1) / sqrt(2), about 2.24, which lies between the two.
float MaxScaling(const Mat3x2& m) {
    const float x = m._11 + m._21;
    const float y = m._12 + m._22;
    return std::sqrt(x * x + y * y) / 1.4142135f;
}

} // namespace

Renderer2DCommands::Renderer2DCommands() {
    // Current gives these two arrays no initial values, so they are filled before anything reads
    // them.
    m_current.samplerStates.fill(SamplerState(SamplerState::Default2D));
    m_current.textures.fill(NoID);
    // Each value array starts with its initial value; reset then turns them into commands.
    m_colorMuls.push_back(m_current.colorMul);
    m_colorAdds.push_back(m_current.colorAdd);
    m_blendStates.push_back(m_current.blendState);
    m_rasterizerStates.push_back(m_current.rasterizerState);
    for (uint32 slot = 0; slot < SlotCount; ++slot) {
        m_samplerStates[slot].push_back(m_current.samplerStates[slot]);
        m_textures[slot].push_back(NoID);
    }
    m_transforms.push_back(m_current.combinedTransform);
    m_renderTargets.push_back(m_current.renderTarget);
    m_scissorRects.push_back(m_current.scissorRect);
    m_viewports.push_back(m_current.viewport);
    m_sdfParameters.push_back(m_current.sdfParameters);
    m_internalPSConstants.push_back(m_current.internalPSConstants);
    // restart reads values.back(), so the arrays it is given must hold an element by now.
    // m_pixelShaders may still be empty, as restartWith resizes it to one element and overwrites
    // that.
    reset();
}

// While a change is pending, a value equal to the recorded one cancels it; otherwise a value
// different from the current one starts a change.
template <class T>
void Renderer2DCommands::pushState(Type type, T& current, const Array<T>& recorded, const T& value) {
    if (pending(type)) {
        current = value;
        // With A recorded, asking for B and then A again clears the bit, and B is never listed.
        // Asking for B and then C leaves the bit set, and only C is listed.
        if (Same(value, recorded.back())) m_changes &= ~Bit(type);
    } else if (!Same(value, current)) {
        current = value;
        m_changes |= Bit(type);
    }
}

void Renderer2DCommands::pushDraw(uint16 indexCount) {
    // The pending changes were made after the indices counted so far, so those must be listed
    // first; without changes the new indices join them. Draws of 6 and 6, a new color and a draw
    // of 6 give Draw 12, ColorMul and a pending 6.
    if (m_changes) commit();
    m_pendingDraw += indexCount;
}

void Renderer2DCommands::pushUpdateBuffers(uint32 batchIndex) {
    // The pending draw takes its indices from the batch before, so it must be listed ahead of the
    // switch. This cannot depend on m_changes, since a draw may be pending with no change bit set.
    commit();
    m_commands.push_back({Type::UpdateBuffers, batchIndex});
}

void Renderer2DCommands::pushColorMul(const Float4& color) { pushState(Type::ColorMul, m_current.colorMul, m_colorMuls, color); }

void Renderer2DCommands::pushColorAdd(const Float4& color) { pushState(Type::ColorAdd, m_current.colorAdd, m_colorAdds, color); }

void Renderer2DCommands::pushBlendState(const BlendState& state) {
    pushState(Type::BlendState, m_current.blendState, m_blendStates, state);
}

void Renderer2DCommands::pushRasterizerState(const RasterizerState& state) {
    pushState(Type::RasterizerState, m_current.rasterizerState, m_rasterizerStates, state);
}

void Renderer2DCommands::pushPSSamplerState(uint32 slot, const SamplerState& state) {
    // Each slot is a state of its own, with its own bit and value array: slot 3 is type 8 + 3 =
    // 11.
    pushState(Slot(Type::PSSampler0, slot), m_current.samplerStates[slot], m_samplerStates[slot], state);
}

void Renderer2DCommands::pushScissorRect(const Rect& rect) {
    pushState(Type::ScissorRect, m_current.scissorRect, m_scissorRects, rect);
}

void Renderer2DCommands::pushViewport(const Optional<Rect>& viewport) {
    pushState(Type::Viewport, m_current.viewport, m_viewports, viewport);
}

void Renderer2DCommands::pushSDFParameters(const Float4& parameters) {
    pushState(Type::SDFParams, m_current.sdfParameters, m_sdfParameters, parameters);
}

void Renderer2DCommands::pushInternalPSConstants(const Float4& constants) {
    pushState(Type::InternalPSConstants, m_current.internalPSConstants, m_internalPSConstants, constants);
}

void Renderer2DCommands::pushLocalTransform(const Mat3x2& local) { pushTransform(local, m_current.cameraTransform, false); }

void Renderer2DCommands::pushCameraTransform(const Mat3x2& camera) { pushTransform(m_current.localTransform, camera, true); }

// The recorded value is always local x camera; the "nothing changed" test looks at the part set.
void Renderer2DCommands::pushTransform(const Mat3x2& local, const Mat3x2& camera, bool cameraChanged) {
    const bool wasPending = pending(Type::Transform);
    if (!wasPending) {
        const Mat3x2& before = cameraChanged ? m_current.cameraTransform : m_current.localTransform;
        if (Same(cameraChanged ? camera : local, before)) return;
    }
    const Mat3x2 combined = local * camera;
    m_current.localTransform = local;
    m_current.cameraTransform = camera;
    m_current.combinedTransform = combined;
    // Follows the requested transform at once, not the recorded one, so getMaxScaling agrees with
    // getCurrentCombinedTransform.
    m_maxScaling = MaxScaling(combined);
    if (!wasPending) {
        // A first change is marked without comparing the product; only a later one, made while the
        // bit is set, can cancel it.
        m_changes |= Bit(Type::Transform);
    } else if (Same(combined, m_transforms.back())) {
        m_changes &= ~Bit(Type::Transform);
    }
}

void Renderer2DCommands::pushStandardPS(uint32 id) { pushState(Type::SetPS, m_current.pixelShader, m_pixelShaders, id); }

void Renderer2DCommands::pushCustomPS(const PixelShader& ps) {
    const AssetID id = ps.id();
    pushState(Type::SetPS, m_current.pixelShader, m_pixelShaders, id);
    // Commands store only the ID, so the handle is held here to keep the shader alive for the
    // replay. try_emplace leaves an ID that is already held as it is, and a handle stays held even
    // if its change is cancelled later.
    if (pending(Type::SetPS)) m_heldPixelShaders.try_emplace(id, ps);
}

void Renderer2DCommands::pushPSTexture(uint32 slot, const Texture& texture) {
    const Type type = Slot(Type::PSTexture0, slot);
    const AssetID id = texture.id();
    pushState(type, m_current.textures[slot], m_textures[slot], id);
    // After reset the recorded ID is NoID, so a texture's first use in a frame is a change and
    // gets held here.
    if (pending(type)) m_heldTextures.try_emplace(id, texture);
}

void Renderer2DCommands::pushPSTextureNone(uint32 slot) {
    pushState(Slot(Type::PSTexture0, slot), m_current.textures[slot], m_textures[slot], NoID);
}

void Renderer2DCommands::pushRT(const Optional<RenderTexture>& rt) {
    pushState(Type::SetRT, m_current.renderTarget, m_renderTargets, rt);
}

void Renderer2DCommands::pushConstantBuffer(ShaderStage stage, uint32 slot, const detail::ConstantBufferBase& buffer,
                                            const Float4* data, uint32 num_vectors) {
    // Committing first and setting the bit last means that at most one constant buffer command is
    // waiting, which lets recordChange take the last element. Contents are not compared: two equal
    // updates in a row are both listed.
    commit();
    // An offset and not a pointer, since a later insert may move the data. With 5 vectors stored,
    // the next 3 get offset 5 and fill elements 5 to 7.
    const uint32 offset = static_cast<uint32>(m_constantData.size());
    m_constantData.insert(m_constantData.end(), data, data + num_vectors);
    m_constantBufferCommands.push_back({stage, slot, offset, num_vectors, buffer});
    m_changes |= Bit(Type::SetConstantBuffer);
}

template <class T>
void Renderer2DCommands::record(Type type, Array<T>& values, const T& value) {
    // The size before the append is the index the value is about to get.
    m_commands.push_back({type, static_cast<uint32>(values.size())});
    values.push_back(value);
}

void Renderer2DCommands::recordChange(uint32 bit) {
    const Type type = Type(bit);
    switch (type) {
    case Type::ColorMul: return record(type, m_colorMuls, m_current.colorMul);
    case Type::ColorAdd: return record(type, m_colorAdds, m_current.colorAdd);
    case Type::BlendState: return record(type, m_blendStates, m_current.blendState);
    case Type::RasterizerState: return record(type, m_rasterizerStates, m_current.rasterizerState);
    case Type::Transform: return record(type, m_transforms, m_current.combinedTransform);
    case Type::SetPS: return record(type, m_pixelShaders, m_current.pixelShader);
    case Type::SetConstantBuffer:
        m_commands.push_back({type, static_cast<uint32>(m_constantBufferCommands.size() - 1)});
        return;
    case Type::SetRT: return record(type, m_renderTargets, m_current.renderTarget);
    case Type::ScissorRect: return record(type, m_scissorRects, m_current.scissorRect);
    case Type::Viewport: return record(type, m_viewports, m_current.viewport);
    case Type::SDFParams: return record(type, m_sdfParameters, m_current.sdfParameters);
    case Type::InternalPSConstants: return record(type, m_internalPSConstants, m_current.internalPSConstants);
    default: break;
    }
    // Samplers and textures are runs of eight types, so the distance from the first one is the
    // slot: bit 25 is texture slot 25 - 22 = 3.
    if (bit >= uint32(Type::PSSampler0) && bit <= uint32(Type::PSSampler7)) {
        const uint32 slot = bit - uint32(Type::PSSampler0);
        record(type, m_samplerStates[slot], m_current.samplerStates[slot]);
    } else if (bit >= uint32(Type::PSTexture0) && bit <= uint32(Type::PSTexture7)) {
        const uint32 slot = bit - uint32(Type::PSTexture0);
        record(type, m_textures[slot], m_current.textures[slot]);
    }
}

void Renderer2DCommands::commit() {
    if (m_pendingDraw) {
        m_commands.push_back({Type::Draw, static_cast<uint32>(m_draws.size())});
        m_draws.push_back(m_pendingDraw);
        m_pendingDraw = 0;
    }
    // Takes the lowest set bit and then clears it: bits 4, 17 and 22 give ColorMul, SetPS and
    // PSTexture0. SetRT (19) comes before the textures (22 to 29), so a render texture that stops
    // being the target is off the output before it is bound for reading; Direct3D 11 would
    // otherwise bind null in its place.
    for (uint32 changes = m_changes; changes; changes &= changes - 1) recordChange(uint32(std::countr_zero(changes)));
    m_changes = 0;
}

// Keeps the last recorded value as element 0 and records it again.
template <class T>
void Renderer2DCommands::restart(Type type, Array<T>& values, T& current) {
    // Passes a copy, because restartWith shrinks the array, which may destroy the last element,
    // before it reads the value.
    restartWith(type, values, current, T(values.back()));
}

template <class T>
void Renderer2DCommands::restartWith(Type type, Array<T>& values, T& current, const T& value) {
    values.resize(1);
    values[0] = value;
    current = value;
    m_commands.push_back({type, 0});
}

void Renderer2DCommands::reset() {
    m_commands.clear();
    m_changes = 0;
    m_pendingDraw = 0;  // a flush commits first; this only matters when it could not
    m_heldPixelShaders.clear();
    m_heldTextures.clear();
    m_draws.clear();
    m_constantData.clear();
    m_constantBufferCommands.clear();

    // The commands from here on must add up to FrameStartCommandCount: 2 here, 4 states, 8
    // samplers, 5 from Transform to Viewport, 8 textures and 2 constants make 29.
    m_commands.push_back({Type::SetBuffers, 0});
    m_commands.push_back({Type::UpdateBuffers, 0});
    restart(Type::ColorMul, m_colorMuls, m_current.colorMul);
    restart(Type::ColorAdd, m_colorAdds, m_current.colorAdd);
    restart(Type::BlendState, m_blendStates, m_current.blendState);
    restart(Type::RasterizerState, m_rasterizerStates, m_current.rasterizerState);
    for (uint32 slot = 0; slot < SlotCount; ++slot)
        restart(Slot(Type::PSSampler0, slot), m_samplerStates[slot], m_current.samplerStates[slot]);
    restart(Type::Transform, m_transforms, m_current.combinedTransform);
    // The held handles were released above, so an ID carried over could name a shader that is
    // gone. Starting from NoID makes the next push list and hold it again; the same goes for the
    // textures below.
    restartWith(Type::SetPS, m_pixelShaders, m_current.pixelShader, NoID);
    // The target can carry over, because its array stores the handle itself and not just an ID.
    restart(Type::SetRT, m_renderTargets, m_current.renderTarget);
    restart(Type::ScissorRect, m_scissorRects, m_current.scissorRect);
    restart(Type::Viewport, m_viewports, m_current.viewport);
    for (uint32 slot = 0; slot < SlotCount; ++slot)
        restartWith(Slot(Type::PSTexture0, slot), m_textures[slot], m_current.textures[slot], NoID);
    restart(Type::SDFParams, m_sdfParameters, m_current.sdfParameters);
    restart(Type::InternalPSConstants, m_internalPSConstants, m_current.internalPSConstants);
}

} // namespace hvn
