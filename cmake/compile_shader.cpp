// hvn_shader_tool <source.hlsl> <output>: translates one engine shader at build time, with the
// same code and flags the program uses at run time. The output's extension names the stage:
// "x.ps" is a pixel shader with entry point "PS", "x.vs" a vertex shader with entry point "VS".
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sys/d3dcompiler/compiler.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source.hlsl> <output>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path output = argv[2];
    const std::string extension = output.extension().string();
    const bool pixel = extension == ".ps";
    if (!pixel && extension != ".vs") {
        std::fprintf(stderr, "hvn_shader_tool: %s: the output must end in .ps or .vs\n", argv[2]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "hvn_shader_tool: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> code;
    std::string messages;
    const uint32_t flags = hvn::sys::d3dcompiler::kCompileEnableStrictness | hvn::sys::d3dcompiler::kCompileOptimizationLevel3 |
                           hvn::sys::d3dcompiler::kCompileWarningsAreErrors;
    const auto result = hvn::sys::d3dcompiler::Compile(source.data(), source.size(), argv[1], pixel ? "PS" : "VS",
                                                       pixel ? "ps_4_0" : "vs_4_0", flags, &code, &messages);
    if (!messages.empty()) std::fputs(messages.c_str(), stderr);
    if (hvn::sys::d3d11::Failed(result)) return 1;
    std::filesystem::create_directories(output.parent_path());
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(code.data()), std::streamsize(code.size()));
    return out ? 0 : 1;
}
