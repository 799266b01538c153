#pragma once
// hvn::VertexShader and hvn::PixelShader: shared handles of one shader of the shader subsystem.
// Copies share it; the last copy releases it. ID 0 is the null shader (a failed file gives it),
// which unbinds the stage, so a failed shader draws nothing rather than crashing.
#include <memory>

#include "framework/core/base/array.hpp"
#include "framework/core/engine/asset_handle.hpp"
#include "framework/core/engine/constant_buffer_binding.hpp"
#include "framework/core/io/file_path.hpp"

namespace hvn {

namespace detail {
template <class Tag>
class ShaderHandle {
public:
    AssetID id() const noexcept { return m_handle->id(); }
    bool isEmpty() const noexcept { return id() == 0; }
    explicit operator bool() const noexcept { return id() != 0; }
    bool operator==(const ShaderHandle& other) const noexcept { return id() == other.id(); }

protected:
    explicit ShaderHandle(AssetID id) : m_handle(std::make_shared<AssetHandle<Tag>>(id)) {}

    std::shared_ptr<AssetHandle<Tag>> m_handle;
};

struct VertexShaderTag {
    static constexpr const char32_t* NotInitializedMessage = U"`VertexShader` must be initialized after engine setup.";
    static void Release(AssetID id);
};

struct PixelShaderTag {
    static constexpr const char32_t* NotInitializedMessage = U"`PixelShader` must be initialized after engine setup.";
    static void Release(AssetID id);
};
} // namespace detail

class VertexShader : public detail::ShaderHandle<detail::VertexShaderTag> {
public:
    VertexShader();
    VertexShader(FilePathView path, const Array<ConstantBufferBinding>& bindings);
    virtual ~VertexShader();
};

class PixelShader : public detail::ShaderHandle<detail::PixelShaderTag> {
public:
    PixelShader();
    PixelShader(FilePathView path, const Array<ConstantBufferBinding>& bindings);
    virtual ~PixelShader();

protected:
    // Takes over an ID the subsystem issued.
    explicit PixelShader(AssetID id) : ShaderHandle(id) {}
    friend class CShader_D3D11;  // holds its engine shaders through handles
};

} // namespace hvn
