// Textured 16x16 alpha-blended sprites drawn through sys/d3d11, and the same sprites drawn by a
// plain OpenGL program in the same run: the floor the layer is measured against. Headless.
//
// Per configuration (target size, sample count, sampling) and per path it prints the wall time,
// the process CPU time (the software rasteriser's threads included) and the drawing thread's CPU
// time of a frame, then the layer/plain ratios; then the cost of writing the sprites into a
// mapped buffer, and of the one-pass resolve into the window against a plain 1-sample copy.
// Each path draws on its own thread with its own GL context; blocks of frames alternate.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"
#include "sys/d3d11/gl.hpp"
#include "sys/d3d11/headless_window.hpp"
#include "sys/d3d11/swap_chain.hpp"
#include "sys/d3dcompiler/compiler.hpp"

namespace {

namespace d3d = hvn::sys::d3d11;

// At four vertices a sprite this is 164,000 vertices, past what a 16-bit index can reach, so both
// paths index with 32 bits. The count also sizes the vertex buffers: a larger sprite list would
// overrun them in the uploads.
constexpr uint32_t kSprites = 41000;
constexpr int kWarmupFrames = 2;
// Blocks of the two paths alternate, 3 of 4 frames each, so the printed means are over 12 frames a
// path.
constexpr int kBlocks = 3;
constexpr int kFramesPerBlock = 4;
constexpr int kCopies = 10;  // resolves or copies between two waits

// 20 bytes without padding: position at 0, texture coordinates at 8, colour at 16. Both paths copy
// the array into their buffer byte for byte and repeat these offsets in their vertex layouts, so a
// change here has to be made in both.
struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// One sample means drawing straight into the window. More than one means drawing into a
// multisampled texture of the same size, which is then resolved into the window.
struct Config {
    int width, height;
    uint32_t samples;
    bool linear;
};

// Reads a clock in milliseconds: 2 s and 500,000 ns give 2000.5. The readings serve only as
// differences between two calls on the same clock.
double Now(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// Holds sums over many measurements; the division by the number of frames or copies happens when
// they are printed.
struct Times {
    double wall = 0, process = 0, thread = 0;
    Times& operator+=(const Times& o) {
        wall += o.wall, process += o.process, thread += o.thread;
        return *this;
    }
};

// Times a frame, in milliseconds: wall and process CPU up to the end of the GPU's work, and the
// calling thread's CPU for submitting it (waiting for the software rasteriser excluded).
Times Measure(const std::function<void()>& submit) {
    // The process clock counts the CPU time of all threads, the other path's included. The figure
    // belongs to one path only because the other path's worker has no job meanwhile.
    const double w = Now(CLOCK_MONOTONIC), p = Now(CLOCK_PROCESS_CPUTIME_ID), t = Now(CLOCK_THREAD_CPUTIME_ID);
    submit();
    // Read before glFinish, so that the wait for the rasteriser stays out of the thread's figure.
    const double thread = Now(CLOCK_THREAD_CPUTIME_ID) - t;
    // Acts on the context current on the calling thread, so a measurement has to run on the worker
    // of the path it measures.
    glFinish();
    return {Now(CLOCK_MONOTONIC) - w, Now(CLOCK_PROCESS_CPUTIME_ID) - p, thread};
}

// The fixed seed gives the same sprites on each call with the same size, and main hands one list
// to both paths. Positions stop 16 short of the right and bottom edges, so no sprite is clipped
// and the filled area stays the same.
std::vector<Vertex> MakeSprites(int width, int height) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> x(0, float(width - 16)), y(0, float(height - 16));
    std::uniform_int_distribution<int> byte(64, 255);
    std::vector<Vertex> v;
    v.reserve(kSprites * 4);
    for (uint32_t i = 0; i < kSprites; ++i) {
        const float px = x(random), py = y(random);
        const uint8_t r = uint8_t(byte(random)), g = uint8_t(byte(random)), b = uint8_t(byte(random)), a = uint8_t(byte(random));
        // Corner order is top left, top right, bottom left, bottom right; MakeIndices relies on
        // it.
        v.push_back({px, py, 0, 0, r, g, b, a});
        v.push_back({px + 16, py, 1, 0, r, g, b, a});
        v.push_back({px, py + 16, 0, 1, r, g, b, a});
        v.push_back({px + 16, py + 16, 1, 1, r, g, b, a});
    }
    return v;
}

// Two triangles a sprite, sharing the edge between corners 1 and 2. Sprite 1, whose vertices start
// at 4, gets 4, 5, 6, 6, 5, 7.
std::vector<uint32_t> MakeIndices() {
    std::vector<uint32_t> indices;
    indices.reserve(kSprites * 6);
    for (uint32_t i = 0; i < kSprites; ++i) {
        for (uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) indices.push_back(i * 4 + k);
    }
    return indices;
}

std::vector<uint8_t> MakeTexels() {
    std::vector<uint8_t> texels(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &texels[size_t(y * 16 + x) * 4];
            // Steps from the texel at (8, 8), across plus down. Alpha loses 24 a step: 255 at the
            // centre, 15 at ten steps, and at eleven 255 - 264 = -9, which the max holds at 0
            // before the cast to a byte could wrap it.
            const int d = std::abs(x - 8) + std::abs(y - 8);
            p[0] = uint8_t(x * 16), p[1] = uint8_t(y * 16), p[2] = 200, p[3] = uint8_t(std::max(0, 255 - d * 24));
        }
    }
    return texels;
}

// -- the layer ---------------------------------------------------------------------------------

constexpr const char* kHlsl = R"(
cbuffer Screen : register(b0) { float2 g_scale; };
struct VSIn { float2 pos : POSITION; float2 uv : TEXCOORD0; float4 color : COLOR; };
struct VSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; float4 color : COLOR; };
VSOut VS(VSIn i) {
    VSOut o;
    o.pos = float4(i.pos.x * g_scale.x - 1.0, 1.0 - i.pos.y * g_scale.y, 0.0, 1.0);
    o.uv = i.uv;
    o.color = i.color;
    return o;
}
Texture2D g_texture : register(t0);
SamplerState g_sampler : register(s0);
float4 PS(VSOut i) : SV_Target { return g_texture.Sample(g_sampler, i.uv) * i.color; }
)";

// A failed compile ends the program with the compiler's messages, so callers get code without
// checking for an error.
std::vector<uint8_t> CompileHlsl(const char* entry, const char* target) {
    std::vector<uint8_t> code;
    std::string messages;
    if (d3d::Failed(hvn::sys::d3dcompiler::Compile(kHlsl, std::strlen(kHlsl), "sprites.hlsl", entry, target, 0, &code, &messages))) {
        std::fprintf(stderr, "compile failed: %s\n", messages.c_str());
        std::exit(1);
    }
    return code;
}

class LayerPath {
public:
    // Creates the objects that stay the same between frames, so that a measured frame pays for
    // binding and drawing and not for creation. Runs on the layer's worker, the thread that later
    // draws.
    LayerPath(SDL_Window* window, const Config& c) : m_config(c) {
        std::string error;
        if (d3d::Failed(d3d::Device::Create(window, m_device, &error))) {
            std::fprintf(stderr, "device: %s\n", error.c_str());
            std::exit(1);
        }
        d3d::Device& dev = *m_device;
        m_swapChain = std::make_unique<d3d::SwapChain>(dev, d3d::SwapChainDesc{uint32_t(c.width), uint32_t(c.height)});
        const auto vs = CompileHlsl("VS", "vs_4_0"), ps = CompileHlsl("PS", "ps_4_0");
        dev.CreateVertexShader(vs.data(), vs.size(), &m_vs);
        dev.CreatePixelShader(ps.data(), ps.size(), &m_ps);
        // The last number of each row is the byte offset in Vertex. The UNorm format hands the
        // shader colour bytes as 0 to 1, as the normalised attribute of the plain path does.
        const d3d::InputElementDesc elements[] = {
            {"POSITION", 0, d3d::Format::R32G32_Float, 0, 0},
            {"TEXCOORD", 0, d3d::Format::R32G32_Float, 0, 8},
            {"COLOR", 0, d3d::Format::R8G8B8A8_UNorm, 0, 16},
        };
        // Takes the vertex shader's bytecode as well, because the elements are matched by semantic
        // name against the inputs the shader declares.
        dev.CreateInputLayout(elements, vs.data(), vs.size(), &m_layout);
        // Dynamic with CPU write access is what lets upload() map the buffer with WriteDiscard
        // each frame.
        dev.CreateBuffer({kSprites * 4 * sizeof(Vertex), d3d::Usage::Dynamic, d3d::BindVertexBuffer, d3d::CpuAccessWrite}, nullptr, &m_vertices);
        const auto indices = MakeIndices();
        const d3d::SubresourceData indexData{indices.data()};
        // An immutable buffer can't be written after creation, so its contents are passed here.
        dev.CreateBuffer({uint32_t(indices.size() * 4), d3d::Usage::Immutable, d3d::BindIndexBuffer}, &indexData, &m_indices);
        // Turns pixels into clip space: at width 800 the factor is 0.0025, so x = 400 gives 400 *
        // 0.0025 - 1 = 0, the middle. The two zeros fill the buffer up to 16 bytes, since a
        // constant buffer's size is a multiple of 16.
        const float scale[4] = {2.0f / float(c.width), 2.0f / float(c.height), 0, 0};
        const d3d::SubresourceData cbData{scale};
        dev.CreateBuffer({16, d3d::Usage::Default, d3d::BindConstantBuffer}, &cbData, &m_constants);
        const auto texels = MakeTexels();
        d3d::Texture2DDesc td;
        td.width = td.height = 16;
        td.usage = d3d::Usage::Immutable;
        td.bindFlags = d3d::BindShaderResource;
        // 64 is the row pitch: 16 texels of 4 bytes.
        const d3d::SubresourceData tData{texels.data(), 64};
        std::shared_ptr<d3d::Texture2D> texture;
        dev.CreateTexture2D(td, &tData, &texture);
        dev.CreateShaderResourceView(texture, &m_texture);
        d3d::SamplerDesc sd;
        sd.filter = c.linear ? d3d::Filter::MinMagMipLinear : d3d::Filter::MinMagMipPoint;
        dev.CreateSamplerState(sd, &m_sampler);
        d3d::BlendDesc bd;
        // Colour is source over destination by source alpha; alpha adds the source in full. It has
        // to match the plain path's glBlendFuncSeparate, or the two would blend differently.
        bd.renderTarget[0] = {true, d3d::Blend::SrcAlpha, d3d::Blend::InvSrcAlpha, d3d::BlendOp::Add, d3d::Blend::One, d3d::Blend::InvSrcAlpha, d3d::BlendOp::Add, d3d::ColorWriteAll};
        dev.CreateBlendState(bd, &m_blend);
        d3d::RasterizerDesc rd;
        // OpenGL doesn't cull unless told to, so culling is turned off here to have both paths
        // treat the triangles alike.
        rd.cullMode = d3d::CullMode::None;
        dev.CreateRasterizerState(rd, &m_raster);
        // m_scene is created only here. With one sample it stays null, and frame() takes that as
        // the sign that there is nothing to resolve.
        if (c.samples > 1) {
            d3d::Texture2DDesc sceneDesc;
            sceneDesc.width = uint32_t(c.width);
            sceneDesc.height = uint32_t(c.height);
            sceneDesc.sampleCount = c.samples;
            sceneDesc.bindFlags = d3d::BindRenderTarget | d3d::BindShaderResource;
            dev.CreateTexture2D(sceneDesc, nullptr, &m_scene);
            dev.CreateRenderTargetView(m_scene, &m_target);
        } else {
            dev.CreateRenderTargetView(m_swapChain->GetBuffer(), &m_target);
        }
    }
    // Runs before the members are destroyed, and on the layer's worker, because main resets the
    // path there.
    ~LayerPath() { m_device->ReleaseCurrent(); }

    // WriteDiscard gives up the old contents, so the write needn't wait for a draw that still
    // reads them; in return the whole list has to be written each time. Part of frame(), and also
    // timed on its own by main.
    void upload(const std::vector<Vertex>& sprites) {
        d3d::MappedSubresource mapped;
        m_device->GetImmediateContext().Map(m_vertices, d3d::MapType::WriteDiscard, &mapped);
        std::memcpy(mapped.data, sprites.data(), sprites.size() * sizeof(Vertex));
        m_device->GetImmediateContext().Unmap(m_vertices);
    }

    // Sets the complete pipeline state again each frame, as a game using the layer might, whereas
    // the plain path keeps its state bound from its constructor. That difference is part of what
    // the ratios show.
    void frame(const std::vector<Vertex>& sprites) {
        d3d::DeviceContext& ctx = m_device->GetImmediateContext();
        const float clear[4] = {0.1f, 0.1f, 0.2f, 1.0f};
        ctx.ClearRenderTargetView(m_target, clear);
        upload(sprites);
        ctx.OMSetRenderTargets(std::span(&m_target, 1));
        const d3d::Viewport vp{0, 0, float(m_config.width), float(m_config.height), 0, 1};
        ctx.RSSetViewports(std::span(&vp, 1));
        ctx.RSSetState(m_raster);
        // The mask of all ones lets the draw write every sample.
        ctx.OMSetBlendState(m_blend, nullptr, 0xFFFFFFFFu);
        ctx.IASetInputLayout(m_layout);
        const uint32_t stride = sizeof(Vertex), offset = 0;
        ctx.IASetVertexBuffers(0, std::span(&m_vertices, 1), &stride, &offset);
        ctx.IASetIndexBuffer(m_indices, d3d::Format::R32_UInt, 0);
        ctx.IASetPrimitiveTopology(d3d::PrimitiveTopology::TriangleList);
        ctx.VSSetShader(m_vs);
        ctx.PSSetShader(m_ps);
        ctx.VSSetConstantBuffers(0, std::span(&m_constants, 1));
        ctx.PSSetShaderResources(0, std::span(&m_texture, 1));
        ctx.PSSetSamplers(0, std::span(&m_sampler, 1));
        ctx.DrawIndexed(kSprites * 6, 0, 0);
        // Has to follow the draw and come before Present, since the window gets the multisampled
        // image only through this resolve.
        if (m_scene) ctx.ResolveSubresource(m_swapChain->GetBuffer(), m_scene);
        // A sync interval of 0 presents without waiting for a vertical blank, which would
        // otherwise end up in the wall time.
        m_swapChain->Present(0);
    }

    // Needs a configuration with more than one sample, since m_scene is null otherwise. One call
    // makes kCopies resolves, so that the single wait in Measure is spread over ten of them.
    void resolveOnly() {
        for (int i = 0; i < kCopies; ++i) m_device->GetImmediateContext().ResolveSubresource(m_swapChain->GetBuffer(), m_scene);
    }

private:
    Config m_config;
    // Members are destroyed in reverse order, so declaring the device first makes it outlive the
    // swap chain and the resources created from it.
    std::unique_ptr<d3d::Device> m_device;
    std::unique_ptr<d3d::SwapChain> m_swapChain;
    std::shared_ptr<d3d::VertexShader> m_vs;
    std::shared_ptr<d3d::PixelShader> m_ps;
    std::shared_ptr<d3d::InputLayout> m_layout;
    std::shared_ptr<d3d::Buffer> m_vertices, m_indices, m_constants;
    std::shared_ptr<d3d::ShaderResourceView> m_texture;
    std::shared_ptr<d3d::SamplerState> m_sampler;
    std::shared_ptr<d3d::BlendState> m_blend;
    std::shared_ptr<d3d::RasterizerState> m_raster;
    std::shared_ptr<d3d::Texture2D> m_scene;
    std::shared_ptr<d3d::RenderTargetView> m_target;
};

// -- plain GL ----------------------------------------------------------------------------------

constexpr const char* kPlainVS = R"(#version 330 core
layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec2 scale;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = vec4(pos.x * scale.x - 1.0, 1.0 - pos.y * scale.y, 0.0, 1.0);
    v_uv = uv;
    v_color = color;
}
)";
// Does the same arithmetic as PS in kHlsl. The two shader pairs have to stay equal in work for the
// ratios to mean anything.
constexpr const char* kPlainFS = R"(#version 330 core
uniform sampler2D tex;
in vec2 v_uv;
in vec4 v_color;
out vec4 o;
void main() { o = texture(tex, v_uv) * v_color; }
)";

GLuint Shader(GLenum stage, const char* source) {
    const GLuint s = glCreateShader(stage);
    // With no length array the source is read up to its terminating zero.
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

class PlainPath {
public:
    // Binds the program, vertex array, buffer, texture, blending and viewport once and leaves them
    // bound; frame() relies on that state and sets only the framebuffer.
    PlainPath(SDL_Window* window, const Config& c) : m_window(window), m_config(c) {
        // Creating the context also makes it current on the calling thread, so this has to run on
        // the plain path's worker.
        m_context = SDL_GL_CreateContext(window);
        if (!m_context) {
            std::fprintf(stderr, "plain context: %s\n", SDL_GetError());
            std::exit(1);
        }
        m_program = glCreateProgram();
        glAttachShader(m_program, Shader(GL_VERTEX_SHADER, kPlainVS));
        glAttachShader(m_program, Shader(GL_FRAGMENT_SHADER, kPlainFS));
        glLinkProgram(m_program);
        // glUniform calls write to the program in use, so this comes before them.
        glUseProgram(m_program);
        glUniform2f(glGetUniformLocation(m_program, "scale"), 2.0f / float(c.width), 2.0f / float(c.height));
        glUniform1i(glGetUniformLocation(m_program, "tex"), 0);
        glGenVertexArrays(1, &m_vao);
        // The vertex array records the attribute layout and the index buffer binding made below,
        // so it has to be bound first.
        glBindVertexArray(m_vao);
        glGenBuffers(1, &m_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
        glBufferData(GL_ARRAY_BUFFER, kSprites * 4 * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
        // Each attribute call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so
        // m_vbo has to be bound already.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
        for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
        const auto indices = MakeIndices();
        glGenBuffers(1, &m_ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        const auto texels = MakeTexels();
        glGenTextures(1, &m_texture);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        const GLint filter = c.linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // With one sample m_msFbo stays 0, which is the window's own framebuffer, so frame() can
        // bind it in either case.
        if (c.samples > 1) {
            glGenTextures(1, &m_msTexture);
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, m_msTexture);
            glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, GLsizei(c.samples), GL_RGBA8, c.width, c.height, GL_TRUE);
            glGenFramebuffers(1, &m_msFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, m_msFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, m_msTexture, 0);
        }
        // A single-sample target for the copy the resolve is measured against.
        glGenTextures(1, &m_copyTexture);
        glBindTexture(GL_TEXTURE_2D, m_copyTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, c.width, c.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &m_copyFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_copyFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_copyTexture, 0);
        // The copy target took the 2D texture binding above. Without this the sprites would be
        // sampled from that texture.
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glViewport(0, 0, c.width, c.height);
    }
    // Has to run on the plain path's worker, where the context is current; it is released there
    // before it is deleted.
    ~PlainPath() {
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
    }

    void frame(const std::vector<Vertex>& sprites) {
        // Needed each frame: after a blit the draw framebuffer is the window, and with several
        // samples the sprites would go there.
        glBindFramebuffer(GL_FRAMEBUFFER, m_msFbo);
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The invalidate flag is the counterpart of WriteDiscard in the layer's upload.
        void* p = glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(sprites.size() * sizeof(Vertex)), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        std::memcpy(p, sprites.data(), sprites.size() * sizeof(Vertex));
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glDrawElements(GL_TRIANGLES, GLsizei(kSprites * 6), GL_UNSIGNED_INT, nullptr);
        if (m_msFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, m_config.width, m_config.height, 0, 0, m_config.width, m_config.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        SDL_GL_SwapWindow(m_window);
    }

    // The plain 1-sample copy of the scene's size into the window.
    void copyOnly() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_copyFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        for (int i = 0; i < kCopies; ++i)
            glBlitFramebuffer(0, 0, m_config.width, m_config.height, 0, 0, m_config.width, m_config.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }

    // What the layer did before: a resolving blit into a 1-sample texture, then a flipping one.
    void twoBlitResolve() {
        // Meaningful only with several samples, as main ensures; with one, m_msFbo would name the
        // window.
        const int w = m_config.width, h = m_config.height;
        for (int i = 0; i < kCopies; ++i) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_copyFbo);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_copyFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // The destination's y runs from h down to 0, so the source's bottom row lands at the
            // top of the window.
            glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }

private:
    SDL_Window* m_window;
    Config m_config;
    SDL_GLContext m_context = nullptr;
    GLuint m_program = 0, m_vao = 0, m_vbo = 0, m_ibo = 0, m_texture = 0, m_msTexture = 0, m_msFbo = 0, m_copyTexture = 0, m_copyFbo = 0;
};

// Runs jobs one at a time on a thread of its own (whose GL context stays current there).
class Worker {
public:
    Worker() : m_thread([this] { loop(); }) {}
    ~Worker() {
        // The flag is set by a job, so it changes on the worker with the mutex held; the loop sees
        // it after that job and ends, and the join returns.
        run([this] { m_stop = true; });
        m_thread.join();
    }
    // Blocks until the job has finished, so jobs may capture the caller's locals by reference. The
    // job runs with the mutex held: calling run() on the same worker from inside a job would
    // deadlock.
    void run(std::function<void()> job) {
        std::unique_lock lock(m_mutex);
        m_job = std::move(job);
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return !m_job; });
    }

private:
    void loop() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            // The condition also catches a job that was stored before the thread first got here.
            m_cv.wait(lock, [&] { return bool(m_job); });
            m_job();
            // An empty job is the sign of completion run() waits for, so it is cleared after the
            // call and not before.
            m_job = nullptr;
            m_cv.notify_all();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::function<void()> m_job;
    bool m_stop = false;
    // Declared last, so that the mutex, the condition variable and the flag exist before the
    // thread starts using them.
    std::thread m_thread;
};

void PrintRow(const char* path, const Times& t, int frames) {
    std::printf("    %-6s wall %7.2f ms   process CPU %7.2f ms   thread CPU %6.3f ms\n", path, t.wall / frames, t.process / frames, t.thread / frames);
}

} // namespace

// Arguments: none runs every configuration; a number runs that one (0-7, in the order printed).
int main(int argc, char** argv) {
    // The 0 keeps a value already in the environment, so another video driver can be chosen from
    // outside. It has to come before the windows are made.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const int only = argc > 1 ? std::atoi(argv[1]) : -1;
    int index = -1;
    std::printf("%u textured 16x16 alpha-blended sprites a frame; per-frame means over %d frames\n", kSprites, kBlocks * kFramesPerBlock);
    for (const Config& c : {Config{800, 600, 1, false}, Config{800, 600, 1, true}, Config{800, 600, 4, false}, Config{800, 600, 4, true},
                            Config{1280, 720, 1, false}, Config{1280, 720, 1, true}, Config{1280, 720, 4, false},
                            Config{1280, 720, 4, true}}) {
        // The index is advanced first, in each pass, so it counts skipped configurations too. A
        // number above 7 matches none and nothing is measured.
        if (++index != only && only >= 0) continue;
        // Declared before the workers and paths, so the windows outlive the contexts that draw
        // into them.
        d3d::HeadlessWindow layerWindow(c.width, c.height), plainWindow(c.width, c.height);
        if (!layerWindow.get() || !plainWindow.get()) {
            std::fprintf(stderr, "no window: %s\n", layerWindow.error().c_str());
            return 1;
        }
        const auto sprites = MakeSprites(c.width, c.height);
        Worker layerThread, plainThread;
        std::unique_ptr<LayerPath> layer;
        std::unique_ptr<PlainPath> plain;
        layerThread.run([&] { layer = std::make_unique<LayerPath>(layerWindow.get(), c); });
        plainThread.run([&] { plain = std::make_unique<PlainPath>(plainWindow.get(), c); });
        Times layerTimes, plainTimes, upload, resolve, copy, twoBlits;
        // Measures on the path's own worker while main waits in run(), so the two paths never draw
        // at the same time.
        auto frames = [&](Worker& w, auto& path, Times& total, int n) {
            w.run([&] {
                for (int i = 0; i < n; ++i) total += Measure([&] { path->frame(sprites); });
            });
        };
        // Takes the warm-up frames' times, which keeps first-use costs out of the means.
        Times ignored;
        frames(layerThread, layer, ignored, kWarmupFrames);
        frames(plainThread, plain, ignored, kWarmupFrames);
        // Alternating short blocks spreads a slow change in the machine's speed over both paths
        // instead of charging it to one.
        for (int block = 0; block < kBlocks; ++block) {
            frames(layerThread, layer, layerTimes, kFramesPerBlock);
            frames(plainThread, plain, plainTimes, kFramesPerBlock);
        }
        const int n = kBlocks * kFramesPerBlock;
        layerThread.run([&] {
            for (int i = 0; i < n; ++i) upload += Measure([&] { layer->upload(sprites); });
            if (c.samples > 1)
                for (int i = 0; i < n; ++i) resolve += Measure([&] { layer->resolveOnly(); });
        });
        if (c.samples > 1)
            plainThread.run([&] {
                for (int i = 0; i < n; ++i) copy += Measure([&] { plain->copyOnly(); });
                for (int i = 0; i < n; ++i) twoBlits += Measure([&] { plain->twoBlitResolve(); });
            });
        std::printf("%dx%d, %u sample%s, %s sampling\n", c.width, c.height, c.samples, c.samples > 1 ? "s" : "", c.linear ? "linear" : "point");
        PrintRow("layer", layerTimes, n);
        PrintRow("plain", plainTimes, n);
        // Both sums cover the same 12 frames, so they can be divided directly; above 1 the layer
        // costs more.
        std::printf("    ratio  wall %5.3f   process CPU %5.3f   thread CPU %5.3f\n", layerTimes.wall / plainTimes.wall,
                    layerTimes.process / plainTimes.process, layerTimes.thread / plainTimes.thread);
        std::printf("    upload of %u sprites (map, write, unmap): %.3f ms wall, %.3f ms thread CPU\n", kSprites, upload.wall / n,
                    upload.thread / n);
        if (c.samples > 1) {
            // 12 measurements of 10 copies each, so the sums are divided by 120.
            const int k = n * kCopies;
            std::printf("    resolve into the window (one draw): %.3f ms wall, %.3f ms process CPU\n", resolve.wall / k, resolve.process / k);
            std::printf("    plain 1-sample copy:                %.3f ms wall, %.3f ms process CPU\n", copy.wall / k, copy.process / k);
            std::printf("    plain two-blit resolve and flip:    %.3f ms wall, %.3f ms process CPU\n", twoBlits.wall / k, twoBlits.process / k);
            std::printf("    resolve / copy: %.3f wall, %.3f process CPU\n", resolve.wall / copy.wall, resolve.process / copy.process);
        }
        // Each path is destroyed on its own worker, where its context is current. Left to the end
        // of the scope, the paths would be destroyed on the main thread.
        layerThread.run([&] { layer.reset(); });
        plainThread.run([&] { plain.reset(); });
    }
    return 0;
}
