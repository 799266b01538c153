#pragma once
// Caches that turn packed render states into device state objects, once per distinct value, and
// bind them only when the value differs from what is bound. Application thread only; not locked.
#include <memory>
#include <tsl/hopscotch_map.h>

#include "framework/core/interfaces/render_state.hpp"
#include "framework/core/values/rect.hpp"
#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"

namespace hvn {

namespace detail {
// 64-bit FNV-1a over the value's bytes in memory order.
template <class T>
struct RenderStateHash {
    size_t operator()(const T& value) const noexcept {
        uint64 hash = 0xCBF29CE484222325ull;
        const auto* bytes = reinterpret_cast<const uint8*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
        return size_t(hash);
    }
};
template <class Key, class Object>
using RenderStateMap = tsl::hopscotch_map<Key, std::shared_ptr<Object>, RenderStateHash<Key>>;
} // namespace detail

class D3D11BlendState {
public:
    D3D11BlendState(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context);
    void set(const BlendState& state);
    size_t cachedCount() const { return m_states.size(); }
    // How often a state was bound on the context (statistics).
    uint64 bindCount() const { return m_binds; }

private:
    sys::d3d11::Device* m_device;
    sys::d3d11::DeviceContext* m_context;
    detail::RenderStateMap<BlendState, sys::d3d11::BlendState> m_states;
    BlendState m_current = BlendState::FromValue(0x220E2606);  // equals no preset and no real state
    uint64 m_binds = 0;
};

class D3D11RasterizerState {
public:
    // At this many cached objects the cache empties itself before the next insertion.
    static constexpr size_t MaxCached = 1024;

    D3D11RasterizerState(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context);
    void set(const RasterizerState& state);
    // Takes effect under a state with scissor enabled.
    void setScissorRect(const Rect& rect);
    size_t cachedCount() const { return m_states.size(); }
    uint64 bindCount() const { return m_binds; }

private:
    sys::d3d11::Device* m_device;
    sys::d3d11::DeviceContext* m_context;
    detail::RenderStateMap<RasterizerState, sys::d3d11::RasterizerState> m_states;
    RasterizerState m_current = RasterizerState::FromValue(0x0C);
    uint64 m_binds = 0;
};

class D3D11SamplerState {
public:
    static constexpr size_t MaxCached = 1024;
    static constexpr uint32 SlotCount = 8;

    D3D11SamplerState(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context);
    // slot 0-7 of the pixel stage.
    void setPS(uint32 slot, const SamplerState& state);
    const SamplerState& currentPS(uint32 slot) const { return m_current[slot]; }
    size_t cachedCount() const { return m_states.size(); }
    uint64 bindCount() const { return m_binds; }
    static SamplerState Sentinel();

private:
    sys::d3d11::Device* m_device;
    sys::d3d11::DeviceContext* m_context;
    detail::RenderStateMap<SamplerState, sys::d3d11::SamplerState> m_states;
    std::array<SamplerState, SlotCount> m_current;
    uint64 m_binds = 0;
};

// Depth and stencil off for good: made and bound once.
class D3D11DepthStencilState {
public:
    D3D11DepthStencilState(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context);

private:
    std::shared_ptr<sys::d3d11::DepthStencilState> m_state;
};

// The Direct3D sampler description a packed state stands for.
sys::d3d11::SamplerDesc ToSamplerDesc(const SamplerState& state);

} // namespace hvn
