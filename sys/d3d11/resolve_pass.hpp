#pragma once
// Internal: resolves a multisampled texture in one draw, averaging the samples of each pixel:
// into the window turning the rows over (the window's row 0 is its bottom; two blits would
// otherwise be needed, since GL cannot flip while it resolves), and into textures as they are.
// Its GLSL program lands in the driver's shader cache, where a blit's resolve may not: llvmpipe
// compiled its blit resolve afresh at every start.
#include <cstdint>
#include <map>

namespace hvn::sys::d3d11::detail {

class ResolvePass {
public:
    ResolvePass() = default;
    ~ResolvePass();  // the context must be current
    // Lets its GL names go with a context that is never made current again (a removed device).
    void forgetNames();
    ResolvePass(const ResolvePass&) = delete;
    ResolvePass& operator=(const ResolvePass&) = delete;

    // Draws into the bound draw framebuffer over (0, 0, width, height). Leaves its program,
    // vertex array and texture unit 0 bound, and blend, scissor, culling and sRGB writes as the
    // caller set them (the caller turns those off first).
    bool draw(uint32_t texture, uint32_t samples, uint32_t width, uint32_t height, bool turnOver);

private:
    struct Program {
        uint32_t program = 0;
        int32_t rowsLocation = -1;
    };
    const Program* programFor(uint32_t samples);

    uint32_t m_vao = 0;
    std::map<uint32_t, Program> m_programs;  // by sample count; program 0 when linking failed
};

} // namespace hvn::sys::d3d11::detail
