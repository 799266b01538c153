#pragma once
// The HLSL compiler: HLSL source -> glslang -> SPIR-V -> SPIRV-Cross -> GLSL 330, packed into the
// bytecode that sys/d3d11 takes (sys/d3d11/shader_blob.hpp). Shaped after D3DCompile2.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sys/d3d11/types.hpp"

namespace hvn::sys::d3dcompiler {

// Flags1 bits that change the result; others are accepted and ignored.
inline constexpr uint32_t kCompileEnableStrictness = 0x800;
inline constexpr uint32_t kCompileOptimizationLevel3 = 0x8000;
inline constexpr uint32_t kCompileWarningsAreErrors = 0x40000;

// Compiles one entry point for target "vs_4_0".."vs_5_0" or "ps_4_0".."ps_5_0". On success *code
// holds the bytecode; *messages (when given) receives the compiler's errors and warnings, each
// line starting with the source name. Failure is kFail (kInvalidArg for a bad target).
// Safe to call from any thread; calls are serialised.
d3d11::Result Compile(const void* source, size_t size, const char* sourceName, const char* entryPoint, const char* target,
                      uint32_t flags1, std::vector<uint8_t>* code, std::string* messages);

} // namespace hvn::sys::d3dcompiler
