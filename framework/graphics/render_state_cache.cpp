/*
 * Turns packed state values into device objects and binds them on the context. A set call returns
 * at once when the value equals the recorded current one; otherwise it looks the value up, creates
 * the object on a miss, binds it and only then records it. A failed creation leaves the binding
 * and the record unchanged, so the next call with that value tries again. The record holds only
 * while nothing else binds these states on the same context.
 */
#include "framework/graphics/render_state_cache.hpp"

#include <bit>
#include <limits>

namespace hvn {

namespace d3d = sys::d3d11;

namespace {
// Drops the whole cache instead of tracking which entries are old: with a limit of 1024, a miss
// that finds 1024 entries clears them and leaves one after its insertion.
template <class Map>
void EmptyWhenFull(Map& map, size_t limit) {
    if (map.size() >= limit) map.clear();  // the current values stay as they are
}
} // namespace

// -- blend ---------------------------------------------------------------------------------------

D3D11BlendState::D3D11BlendState(d3d::Device* device, d3d::DeviceContext* context) : m_device(device), m_context(context) {
    m_states.max_load_factor(0.9f);
}

void D3D11BlendState::set(const BlendState& state) {
    if (state == m_current) return;
    auto it = m_states.find(state);
    if (it == m_states.end()) {
        d3d::BlendDesc desc;
        desc.alphaToCoverageEnable = state.alphaToCoverage();
        desc.independentBlendEnable = false;
        d3d::RenderTargetBlendDesc& rt = desc.renderTarget[0];
        rt.blendEnable = state.enable();
        rt.srcBlend = d3d::Blend(state.src());
        rt.destBlend = d3d::Blend(state.dest());
        rt.blendOp = d3d::BlendOp(state.op());
        rt.srcBlendAlpha = d3d::Blend(state.srcAlpha());
        rt.destBlendAlpha = d3d::Blend(state.destAlpha());
        rt.blendOpAlpha = d3d::BlendOp(state.opAlpha());
        rt.renderTargetWriteMask = uint8(state.writeMask());
        // With independent blending off only entry 0 counts; the others just get definite values.
        for (int i = 1; i < 8; ++i) desc.renderTarget[i] = {false, d3d::Blend(0), d3d::Blend(0), d3d::BlendOp(0), d3d::Blend(0), d3d::Blend(0), d3d::BlendOp(0), 0};
        std::shared_ptr<d3d::BlendState> object;
        if (d3d::Failed(m_device->CreateBlendState(desc, &object))) return;
        it = m_states.insert({state, std::move(object)}).first;
    }
    // The factor matters only to blends that use the blend factor; the mask of all ones lets every
    // sample be written.
    const float factor[4] = {0, 0, 0, 0};
    m_context->OMSetBlendState(it->second, factor, 0xFFFFFFFFu);
    m_current = state;
    ++m_binds;
}

// -- rasterizer ----------------------------------------------------------------------------------

D3D11RasterizerState::D3D11RasterizerState(d3d::Device* device, d3d::DeviceContext* context) : m_device(device), m_context(context) {
    m_states.max_load_factor(0.9f);
}

void D3D11RasterizerState::set(const RasterizerState& state) {
    if (state == m_current) return;
    auto it = m_states.find(state);
    if (it == m_states.end()) {
        d3d::RasterizerDesc desc;
        desc.fillMode = d3d::FillMode(state.fillMode());
        desc.cullMode = d3d::CullMode(state.cullMode());
        desc.frontCounterClockwise = false;
        desc.depthBias = state.depthBias();
        desc.depthBiasClamp = 0;
        desc.slopeScaledDepthBias = 0;
        desc.depthClipEnable = true;
        desc.scissorEnable = state.scissorEnable();
        // Direct3D applies line antialiasing only while multisampling is off, so the two flags are
        // opposites.
        desc.multisampleEnable = !state.antialiasedLine();
        desc.antialiasedLineEnable = state.antialiasedLine();
        std::shared_ptr<d3d::RasterizerState> object;
        if (d3d::Failed(m_device->CreateRasterizerState(desc, &object))) return;
        // Runs after a successful creation, so a failure costs no cached objects, and before the
        // insertion, since clearing invalidates iterators.
        EmptyWhenFull(m_states, MaxCached);
        it = m_states.insert({state, std::move(object)}).first;
    }
    m_context->RSSetState(it->second);
    m_current = state;
    ++m_binds;
}

void D3D11RasterizerState::setScissorRect(const Rect& rect) {
    // Direct3D wants edges, not a size: x 10, y 20, w 100, h 50 becomes 10, 20, 110, 70. Unlike
    // the states, the rectangle is sent on each call without a comparison.
    const d3d::Rect r{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
    m_context->RSSetScissorRects(std::span(&r, 1));
}

// -- sampler -------------------------------------------------------------------------------------

SamplerState D3D11SamplerState::Sentinel() {
    // Must stay a value no caller asks for: on an untouched slot an equal state would count as
    // already bound and be skipped.
    SamplerState s;
    s.bits = {0xC0, 0x01};
    s.lodBias = -1;
    const float smallest = std::numeric_limits<float>::min();  // bits 0x00800000
    s.borderColor = {smallest, smallest, smallest, smallest};
    return s;
}

D3D11SamplerState::D3D11SamplerState(d3d::Device* device, d3d::DeviceContext* context) : m_device(device), m_context(context) {
    m_states.max_load_factor(0.9f);
    m_current.fill(Sentinel());
}

d3d::SamplerDesc ToSamplerDesc(const SamplerState& state) {
    static constexpr d3d::Filter kFilters[8] = {
        d3d::Filter::MinMagMipPoint,       d3d::Filter::MinMagPointMipLinear,      d3d::Filter::MinPointMagLinearMipPoint,
        d3d::Filter::MinPointMagMipLinear, d3d::Filter::MinLinearMagMipPoint,      d3d::Filter::MinLinearMagPointMipLinear,
        d3d::Filter::MinMagLinearMipPoint, d3d::Filter::MinMagMipLinear,
    };
    d3d::SamplerDesc desc;
    // The table order follows this index: linear min adds 4, linear mag 2, linear mip 1. Linear
    // min and mag with point mip give 6, MinMagLinearMipPoint.
    desc.filter = kFilters[4 * state.minLinear() + 2 * state.magLinear() + state.mipLinear()];
    if (desc.filter == d3d::Filter::MinMagMipLinear && state.maxAnisotropy() > 1) desc.filter = d3d::Filter::Anisotropic;
    // Packed modes count from 0, Direct3D's from 1: repeat, stored as 0, becomes 1, Wrap.
    desc.addressU = d3d::TextureAddressMode(state.addressU() + 1);
    desc.addressV = d3d::TextureAddressMode(state.addressV() + 1);
    desc.addressW = d3d::TextureAddressMode(state.addressW() + 1);
    desc.mipLODBias = float(state.lodBias);
    desc.maxAnisotropy = state.maxAnisotropy();
    desc.comparisonFunc = d3d::ComparisonFunc::Never;
    for (int i = 0; i < 4; ++i) desc.borderColor[i] = state.borderColor[i];
    // Uses lowest because min is the smallest positive float; the mip range stays unclamped.
    desc.minLOD = std::numeric_limits<float>::lowest();
    desc.maxLOD = std::numeric_limits<float>::max();
    return desc;
}

void D3D11SamplerState::setPS(uint32 slot, const SamplerState& state) {
    // The slot test comes first because it guards the array index. Slots share the cache: one
    // state set on slots 0 and 1 is created once and bound twice.
    if (slot >= SlotCount || state == m_current[slot]) return;
    auto it = m_states.find(state);
    if (it == m_states.end()) {
        std::shared_ptr<d3d::SamplerState> object;
        if (d3d::Failed(m_device->CreateSamplerState(ToSamplerDesc(state), &object))) return;
        EmptyWhenFull(m_states, MaxCached);
        it = m_states.insert({state, std::move(object)}).first;
    }
    m_context->PSSetSamplers(slot, std::span(&it->second, 1));
    m_current[slot] = state;
    ++m_binds;
}

// -- depth-stencil -------------------------------------------------------------------------------

D3D11DepthStencilState::D3D11DepthStencilState(d3d::Device* device, d3d::DeviceContext* context) {
    // With both tests off, the compare functions, stencil operations and masks have no effect on
    // drawing.
    d3d::DepthStencilDesc desc;
    desc.depthEnable = false;
    desc.depthWriteMask = d3d::DepthWriteMask::Zero;
    desc.depthFunc = d3d::ComparisonFunc::Greater;
    desc.stencilEnable = false;
    desc.stencilReadMask = 0xFF;
    desc.stencilWriteMask = 0xFF;
    desc.frontFace = desc.backFace = {d3d::StencilOp::Keep, d3d::StencilOp::Keep, d3d::StencilOp::Keep, d3d::ComparisonFunc::Always};
    if (d3d::Succeeded(device->CreateDepthStencilState(desc, &m_state))) context->OMSetDepthStencilState(m_state, 0);
}

} // namespace hvn
