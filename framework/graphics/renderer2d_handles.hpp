#pragma once
// The resource handles the 2D command buffer holds for the length of a frame: textures, render
// textures, pixel shaders and constant buffers.
//
// FIXME: stand-ins until the texture, shader and constant-buffer handles land. Each is an asset ID
// and a shared owner; the command buffer only reads the ID and copies the handle, so the real
// handles replace these without touching it.
#include <memory>

#include "framework/core/asset_handle.hpp"
#include "framework/core/types.hpp"
#include "framework/graphics/constant_buffer_detail.hpp"
#include "framework/media/texture.hpp"

namespace hvn {

namespace detail {
// A handle to an asset ID that keeps the asset alive while any copy exists.
class SharedAssetRef {
public:
    SharedAssetRef() = default;
    SharedAssetRef(AssetID id, std::shared_ptr<const void> owner) : m_id(id), m_owner(std::move(owner)) {}
    AssetID id() const noexcept { return m_id; }

private:
    AssetID m_id = 0;
    std::shared_ptr<const void> m_owner;
};
} // namespace detail

class PixelShader : public detail::SharedAssetRef {
public:
    using SharedAssetRef::SharedAssetRef;
};

namespace detail {
// The shader-side constant buffer: its device buffer, shared by every copy.
class ConstantBufferBase {
public:
    ConstantBufferBase() = default;
    explicit ConstantBufferBase(std::shared_ptr<ConstantBufferDetail> detail) : m_detail(std::move(detail)) {}
    const std::shared_ptr<ConstantBufferDetail>& _detail() const noexcept { return m_detail; }

private:
    std::shared_ptr<ConstantBufferDetail> m_detail;
};
} // namespace detail

} // namespace hvn
