#include "sys/d3dcompiler/y_flip.hpp"

#include <regex>

namespace hvn::sys::d3dcompiler::detail {

bool AddYFlip(std::string& glsl) {
    // Main's body ends at the brace that closes the one after its signature; functions and types
    // may follow it.
    static const std::regex kMain(R"(\bvoid\s+main\s*\(\s*(void\s*)?\)\s*\{)");
    std::smatch match;
    if (!std::regex_search(glsl, match, kMain)) return false;
    size_t i = size_t(match.position(0) + match.length(0));
    for (int depth = 1; i < glsl.size(); ++i) {
        if (glsl[i] == '{') ++depth;
        if (glsl[i] == '}' && --depth == 0) break;
    }
    if (i >= glsl.size()) return false;
    glsl.insert(i, "    gl_Position.y *= hvn_YFlip;\n");
    const size_t afterVersion = glsl.find('\n') + 1;
    glsl.insert(afterVersion, "uniform float hvn_YFlip;\n");
    return true;
}

} // namespace hvn::sys::d3dcompiler::detail
