#pragma once
// Shaders: engine holder slot 10. Vertex and pixel shaders under 32-bit IDs per stage; ID 0 is
// each stage's null shader. Create operations return 0 on failure (logged).
#include <cstddef>

#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/engine/constant_buffer_binding.hpp"
#include "framework/core/io/file_path.hpp"

namespace hvn {

class PixelShader;

class IHalvernShader {
public:
    virtual ~IHalvernShader() = default;
    // Initialised by the graphics subsystem's init (the back end takes the device from it).
    virtual void init() = 0;

    // Compiled bytecode, or HLSL source (entry point "VS" / "PS"); '/' names an embedded file.
    virtual uint32 createVSFromFile(FilePathView path, const Array<ConstantBufferBinding>& bindings) = 0;
    virtual uint32 createPSFromFile(FilePathView path, const Array<ConstantBufferBinding>& bindings) = 0;
    // ID 0 is ignored.
    virtual void releaseVS(uint32 id) = 0;
    virtual void releasePS(uint32 id) = 0;
    // The engine's pixel shaders after init: 0 copy, 1 the 9-tap Gaussian blur.
    virtual const PixelShader& getEnginePS(size_t index) const = 0;
};

} // namespace hvn
