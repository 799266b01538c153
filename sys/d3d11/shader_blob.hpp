#pragma once
// Shader bytecode of this layer: a tagged binary that carries the GLSL 330 source translated from
// HLSL and what the layer needs to bind it the Direct3D way (constant-buffer registers, texture and
// sampler registers, vertex-input semantics). sys/d3dcompiler writes it, the device reads it.
//
// Layout (little endian): "HVSB", u32 version, u32 stage, u32 chunk count, then chunks of
// {u32 fourcc, u32 byte size, payload}. Unknown chunks are skipped, so later versions may add some.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hvn::sys::d3d11 {

enum class ShaderStage : uint32_t { Vertex = 0, Pixel = 1 };

inline constexpr char kShaderBlobMagic[4] = {'H', 'V', 'S', 'B'};
inline constexpr uint32_t kShaderBlobVersion = 1;
inline constexpr uint32_t kNoSamplerSlot = 0xFFFFFFFFu;

struct ShaderBlob {
    // A cbuffer flattened into `uniform vec4 <uniform>[vec4Count]` (Direct3D packing kept).
    struct ConstantBuffer {
        std::string uniform;
        uint32_t slot = 0;
        uint32_t vec4Count = 0;
    };
    // One combined sampler uniform: texture register t<textureSlot> read through s<samplerSlot>
    // (kNoSamplerSlot when the texture is only loaded from).
    struct Texture {
        std::string uniform;
        uint32_t textureSlot = 0;
        uint32_t samplerSlot = kNoSamplerSlot;
    };
    // A vertex-shader input: attribute location and the HLSL semantic it came from.
    struct Input {
        std::string semanticName;  // upper case
        uint32_t semanticIndex = 0;
        uint32_t location = 0;
    };

    ShaderStage stage = ShaderStage::Vertex;
    std::string glsl;
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<Texture> textures;
    std::vector<Input> inputs;
};

std::vector<uint8_t> WriteShaderBlob(const ShaderBlob& blob);
// None when the bytes are not a well-formed blob of a known version.
std::optional<ShaderBlob> ReadShaderBlob(const void* data, size_t size);

} // namespace hvn::sys::d3d11
