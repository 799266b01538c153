#pragma once
// The shader subsystem: every vertex and pixel shader made on the device, kept under 32-bit IDs
// (0 is the null shader of each stage), made from our bytecode or from HLSL source compiled in
// process, and the engine's two pixel shaders (copy, 9-tap Gaussian blur).
#include <memory>
#include <span>

#include "framework/core/base/array.hpp"
#include "framework/core/engine/asset_id_table.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/shader.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/graphics/shader_handles.hpp"
#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"

namespace hvn {

enum class ShaderStage : uint32 { Vertex = 0, Pixel = 1 };

// One created shader: its bytecode and the device object (null for the null shader or when the
// device refused the bytecode).
struct Shader_D3D11 {
    Array<Byte> bytecode;
    std::shared_ptr<sys::d3d11::VertexShader> vertexShader;
    std::shared_ptr<sys::d3d11::PixelShader> pixelShader;
    bool initialized = false;
};

class CShader_D3D11 final : public IHalvernShader {
public:
    static constexpr size_t EnginePSCopy = 0;
    static constexpr size_t EnginePSGaussianBlur9 = 1;
    // The flags the file paths compile with: strictness, optimisation level 3, warnings are errors.
    static constexpr uint32 FileCompileFlags = 0x48800;

    CShader_D3D11();
    ~CShader_D3D11() override;

    // Takes the device from the graphics subsystem; throws EngineError without one.
    void init() override;
    // Makes the null shaders and the engine pixel shaders; throws EngineError when they fail.
    void init(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context);

    // The HLSL compiler is built in here: always true.
    bool hasShaderCompiler() const { return true; }

    // 0 when the device refuses the bytecode or the table has no IDs left.
    uint32 createVS(Array<Byte>&& bytecode);
    uint32 createPS(Array<Byte>&& bytecode);
    // Our bytecode (a file that begins with its magic) or HLSL source (entry point "VS" / "PS");
    // a path beginning with '/' names an embedded file. 0 on failure, logged. The bindings are
    // taken and not used: the bytecode carries its registers.
    uint32 createVSFromFile(FilePathView path, const Array<ConstantBufferBinding>& bindings) override;
    uint32 createPSFromFile(FilePathView path, const Array<ConstantBufferBinding>& bindings) override;
    uint32 createVSFromFile(FilePathView path) { return createVSFromFile(path, {}); }
    uint32 createPSFromFile(FilePathView path) { return createPSFromFile(path, {}); }
    // ID 0 is ignored.
    void releaseVS(uint32 id) override;
    void releasePS(uint32 id) override;
    // Empty for ID 0 and unknown IDs.
    std::span<const Byte> getBinaryVS(uint32 id);
    std::span<const Byte> getBinaryPS(uint32 id);
    // Binds the shader; ID 0 (or an unknown ID) unbinds the stage.
    void setVS(uint32 id);
    void setPS(uint32 id);
    // index 0 copy, 1 blur (after init).
    const PixelShader& getEnginePS(size_t index) const override { return m_enginePSs.at(index); }

    bool compileHLSL(const void* source, size_t size, Array<Byte>& bytecode, FilePathView sourcePath, ShaderStage stage,
                     StringView entryPoint, uint32 flags);

private:
    uint32 create(ShaderStage stage, Array<Byte>&& bytecode);
    uint32 createFromFile(ShaderStage stage, FilePathView path);

    sys::d3d11::Device* m_device = nullptr;
    sys::d3d11::DeviceContext* m_context = nullptr;
    AssetIDTable<Shader_D3D11> m_vertexShaders{U"VertexShader"};
    AssetIDTable<Shader_D3D11> m_pixelShaders{U"PixelShader"};
    Array<PixelShader> m_enginePSs;
};

} // namespace hvn
