/*
 * Connects shader handles to the engine's shader subsystem. Path constructors ask it for an ID and
 * store that in the shared handle, and the tag Release functions give the ID back to the table of
 * the matching stage.
 */
#include "framework/graphics/shader_handles.hpp"

#include "framework/core/interfaces/shader.hpp"

namespace hvn {
namespace {

// The subsystem's ID for the file; 0 without an engine (the handle then ends the process).
template <class Create>
AssetID CreateID(Create create) {
    // Looked up on each call and not cached, so handles follow whichever engine instance is
    // current.
    IHalvernShader* shader = HalvernEngine::instance ? HalvernEngine::instance->getShader() : nullptr;
    return shader ? create(*shader) : 0;
}

} // namespace

void detail::VertexShaderTag::Release(AssetID id) {
    if (IHalvernShader* shader = HalvernEngine::instance->getShader()) shader->releaseVS(id);
}

void detail::PixelShaderTag::Release(AssetID id) {
    if (IHalvernShader* shader = HalvernEngine::instance->getShader()) shader->releasePS(id);
}

VertexShader::VertexShader() : ShaderHandle(0) {}

// Capturing path and bindings by reference is fine because CreateID() runs the lambda before the
// constructor's arguments go away.
VertexShader::VertexShader(FilePathView path, const Array<ConstantBufferBinding>& bindings)
    : ShaderHandle(CreateID([&](IHalvernShader& s) { return s.createVSFromFile(path, bindings); })) {}

VertexShader::~VertexShader() = default;

PixelShader::PixelShader() : ShaderHandle(0) {}

PixelShader::PixelShader(FilePathView path, const Array<ConstantBufferBinding>& bindings)
    : ShaderHandle(CreateID([&](IHalvernShader& s) { return s.createPSFromFile(path, bindings); })) {}

PixelShader::~PixelShader() = default;

} // namespace hvn
