/*
 * Averages the samples of a multisampled texture with one full-viewport triangle. Each draw asks
 * for the program of its sample count, which is compiled on first use and then kept in a map along
 * with any failure. The vertex array is also made on the first draw. All of this needs a current
 * GL context, except forgetNames.
 */
#include "sys/d3d11/resolve_pass.hpp"

#include <string>

#include "sys/d3d11/gl.hpp"
#include "sys/win/debug_output.hpp"

namespace hvn::sys::d3d11::detail {

namespace {

// One triangle covering the viewport, from the vertex index alone.
constexpr const char* kVertexSource = R"(#version 330 core
void main() {
    gl_Position = vec4(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0, 0.0, 1.0);
}
)";

// SAMPLES is defined in front, so the loop unrolls.
constexpr const char* kFragmentSource = R"(
uniform sampler2DMS hvn_scene;
uniform ivec2 hvn_rows;  // source row = x + y * the target's row: turned over or not
out vec4 hvn_color;
void main() {
    ivec2 p = ivec2(int(gl_FragCoord.x), hvn_rows.x + hvn_rows.y * int(gl_FragCoord.y));
    vec4 sum = texelFetch(hvn_scene, p, 0);
    for (int i = 1; i < SAMPLES; ++i) sum += texelFetch(hvn_scene, p, i);
    hvn_color = sum * (1.0 / float(SAMPLES));
}
)";

// Returns 0 on failure, after logging the driver's message and deleting the shader, so callers
// need only test for zero.
GLuint Compile(GLenum stage, const std::string& source) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        sys::win::WriteDebugOutput(std::string("sys/d3d11: resolve shader failed: ") + log + "\n");
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

ResolvePass::~ResolvePass() {
    for (auto& [samples, p] : m_programs) {
        if (p.program) glDeleteProgram(p.program);
    }
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
}

// Makes no GL calls: it zeroes what the destructor would otherwise delete.
void ResolvePass::forgetNames() {
    m_programs.clear();
    m_vao = 0;
}

const ResolvePass::Program* ResolvePass::programFor(uint32_t samples) {
    auto [it, inserted] = m_programs.try_emplace(samples);
    Program& p = it->second;
    // The entry is inserted before compiling, so a failed count stays with program 0 and is not
    // compiled again on each draw.
    if (inserted) {
        const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexSource);
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, "#version 330 core\n#define SAMPLES " + std::to_string(samples) + "\n" + kFragmentSource);
        if (vs && fs) {
            const GLuint program = glCreateProgram();
            glAttachShader(program, vs);
            glAttachShader(program, fs);
            glLinkProgram(program);
            GLint ok = GL_FALSE;
            glGetProgramiv(program, GL_LINK_STATUS, &ok);
            if (ok) {
                p.program = program;
                p.rowsLocation = glGetUniformLocation(program, "hvn_rows");
                glUseProgram(program);
                // Ties the sampler to texture unit 0, where draw binds the source. glUniform acts
                // on the program in use, hence the glUseProgram before it.
                glUniform1i(glGetUniformLocation(program, "hvn_scene"), 0);
            } else {
                glDeleteProgram(program);
            }
        }
        // A linked program keeps attached shaders alive until it is deleted, so dropping these
        // names here is fine in both outcomes.
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
    }
    return p.program ? &p : nullptr;
}

bool ResolvePass::draw(uint32_t texture, uint32_t samples, uint32_t width, uint32_t height, bool turnOver) {
    const Program* p = programFor(samples);
    if (!p) return false;
    // Core profile refuses to draw without a bound vertex array, even though no attributes are
    // read.
    if (!m_vao) glGenVertexArrays(1, &m_vao);
    glUseProgram(p->program);
    // With height 720, target row 0 reads source row 719 and target row 719 reads row 0.
    if (turnOver) glUniform2i(p->rowsLocation, GLint(height) - 1, -1);
    else glUniform2i(p->rowsLocation, 0, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
    glBindVertexArray(m_vao);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    // Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), which covers the whole clip square.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return true;
}

} // namespace hvn::sys::d3d11::detail
