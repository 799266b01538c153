/*
 * Compiles a small vertex and pixel shader pair and draws a textured quad with them, giving tests
 * known colours to look for. SetUp makes the shaders, buffers, texture and sampler once per test
 * and keeps them in members that bind reads at the time of the call, so a test can swap a member
 * before drawing. The vertex constants start without data, so setPlacement has to run before the
 * first draw. After that, draw clears the target, binds everything and issues the quad; bind can
 * also be used alone by a test that issues its own draw.
 */
#pragma once
// A textured quad drawn through HLSL shaders translated in process, on the hidden-window device.
#include <cstring>
#include <string>

#include "sys/d3dcompiler/compiler.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn::sys::d3d11::test {

// The input semantics must match the element list in SetUp, and the constant layout must match the
// floats that setPlacement writes: scale at byte 0, offset at bytes 4 and 8.
inline constexpr const char* kVertexSource = R"(
struct VSIn { float2 pos : POSITION; float2 uv : TEXCOORD0; float4 color : COLOR; };
struct VSOut { float4 pos : SV_Position; float4 color : COLOR; float2 uv : TEXCOORD0; };
// Direct3D packs g_offset at byte 4 (GL's std140 would put it at 8).
cbuffer VSConstants : register(b0) { float g_scale; float2 g_offset; };
VSOut VS(VSIn i) {
    VSOut o;
    o.pos = float4(i.pos * g_scale + g_offset, 0.5, 1.0);
    o.color = i.color;
    o.uv = i.uv;
    return o;
}
)";

// g_colorAdd fills bytes 0 to 15 and g_gain sits at byte 16. Constant buffers are sized in steps
// of 16 bytes, which is why the buffers made for this block are 32 bytes long.
inline constexpr const char* kPixelSource = R"(
Texture2D g_texture0 : register(t0);
SamplerState g_sampler0 : register(s0);
cbuffer PSConstants : register(b0) { float4 g_colorAdd; float g_gain; };
float4 PS(float4 pos : SV_Position, float4 color : COLOR, float2 uv : TEXCOORD0) : SV_Target {
    return g_texture0.Sample(g_sampler0, uv) * color * g_gain + g_colorAdd;
}
)";

// With warnings treated as errors, a shader edit that merely warns makes the compile fail.
inline constexpr uint32_t kFlags = d3dcompiler::kCompileEnableStrictness | d3dcompiler::kCompileOptimizationLevel3 |
                            d3dcompiler::kCompileWarningsAreErrors;

// Records a failure with the compiler's messages but still returns, so the caller gets whatever
// code there is and has to check the step that uses it.
inline std::vector<uint8_t> CompileOrFail(const char* source, const char* entry, const char* target) {
    std::vector<uint8_t> code;
    std::string messages;
    const Result r = d3dcompiler::Compile(source, std::strlen(source), "test.hlsl", entry, target, kFlags, &code, &messages);
    EXPECT_EQ(r, kOk) << messages;
    return code;
}

// Position is at byte 0, uv at 8 and colour at 16, with a stride of 32. The offsets in the input
// layout repeat these numbers, so a change here must be made there too.
struct Vertex {
    float x, y, u, v, r, g, b, a;
};

class DrawHlsl : public D3D11Fixture {
protected:
    void SetUp() override {
        D3D11Fixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the code below would go on without a working device.
        if (HasFatalFailure()) return;
        const auto vsCode = CompileOrFail(kVertexSource, "VS", "vs_4_0");
        const auto psCode = CompileOrFail(kPixelSource, "PS", "ps_4_0");
        ASSERT_EQ(device().CreateVertexShader(vsCode.data(), vsCode.size(), &m_vs), kOk) << device().GetLastMessage();
        ASSERT_EQ(device().CreatePixelShader(psCode.data(), psCode.size(), &m_ps), kOk) << device().GetLastMessage();
        const InputElementDesc elements[] = {
            {"POSITION", 0, Format::R32G32_Float, 0, 0},
            {"TEXCOORD", 0, Format::R32G32_Float, 0, 8},
            {"COLOR", 0, Format::R32G32B32A32_Float, 0, 16},
        };
        // The vertex shader's code is passed along so that the elements can be matched with its
        // inputs.
        ASSERT_EQ(device().CreateInputLayout(elements, vsCode.data(), vsCode.size(), &m_layout), kOk) << device().GetLastMessage();

        // Clockwise in Direct3D's y-down screen, so back-face culling keeps both triangles.
        const Vertex quad[] = {
            {-1, 1, 0, 0, 1, 1, 1, 1}, {1, 1, 1, 0, 1, 1, 1, 1}, {-1, -1, 0, 1, 1, 1, 1, 1}, {1, -1, 1, 1, 1, 1, 1, 1},
        };
        // The triangles share the diagonal from corner 1 (top right) to corner 2 (bottom left),
        // and both run clockwise.
        const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
        BufferDesc vb{sizeof quad, Usage::Immutable, BindVertexBuffer};
        SubresourceData vbData{quad};
        ASSERT_EQ(device().CreateBuffer(vb, &vbData, &m_vertices), kOk);
        BufferDesc ib{sizeof indices, Usage::Immutable, BindIndexBuffer};
        SubresourceData ibData{indices};
        ASSERT_EQ(device().CreateBuffer(ib, &ibData, &m_indices), kOk);

        // 2x2 texture: red, green / blue, white.
        const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        Texture2DDesc td;
        td.width = td.height = 2;
        td.bindFlags = BindShaderResource;
        SubresourceData tData{texels, 8};
        std::shared_ptr<Texture2D> texture;
        ASSERT_EQ(device().CreateTexture2D(td, &tData, &texture), kOk);
        ASSERT_EQ(device().CreateShaderResourceView(texture, &m_texture), kOk);
        SamplerDesc sd;
        // Point filtering gives each quarter of the quad one flat texel colour, with no blending
        // between neighbours to blur the expected values.
        sd.filter = Filter::MinMagMipPoint;
        ASSERT_EQ(device().CreateSamplerState(sd, &m_sampler), kOk);

        BufferDesc cb{16, Usage::Dynamic, BindConstantBuffer, CpuAccessWrite};
        ASSERT_EQ(device().CreateBuffer(cb, nullptr, &m_vsConstants), kOk);
        cb.byteWidth = 32;
        ASSERT_EQ(device().CreateBuffer(cb, nullptr, &m_psConstants), kOk);
        // The red texel gives (1, 0, 0, 1) * 0.5 + (0.5, 0, 0, 0.5) = (1, 0, 0, 1), and green
        // gives (0.5, 0.5, 0, 1), read back as 128, 128, 0, 255.
        const float ps[8] = {0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0, 0, 0};  // add (0.5, 0, 0, 0.5), gain 0.5
        context().UpdateSubresource(m_psConstants, ps, sizeof ps);
    }

    // Maps the quad's corners from -1..1 to offset - scale..offset + scale in NDC, where y points
    // up. WriteDiscard gives up the old contents, so the whole 16 bytes are written again.
    void setPlacement(float scale, float offsetX, float offsetY) {
        const float vs[4] = {scale, offsetX, offsetY, 0};
        MappedSubresource mapped;
        ASSERT_EQ(context().Map(m_vsConstants, MapType::WriteDiscard, &mapped), kOk);
        std::memcpy(mapped.data, vs, sizeof vs);
        context().Unmap(m_vsConstants);
    }

    // Clears the target to opaque black and draws the quad.
    void draw(const std::shared_ptr<RenderTargetView>& target, uint32_t width, uint32_t height) {
        const float black[4] = {0, 0, 0, 1};
        context().ClearRenderTargetView(target, black);
        bind(target, width, height);
        context().DrawIndexed(6, 0, 0);
    }

    // Binds the target, the quad and everything the shaders read.
    void bind(const std::shared_ptr<RenderTargetView>& target, uint32_t width, uint32_t height) {
        context().OMSetRenderTargets(std::span(&target, 1));
        const Viewport viewport{0, 0, float(width), float(height), 0, 1};
        context().RSSetViewports(std::span(&viewport, 1));
        context().IASetInputLayout(m_layout);
        const uint32_t stride = sizeof(Vertex), offset = 0;
        context().IASetVertexBuffers(0, std::span(&m_vertices, 1), &stride, &offset);
        context().IASetIndexBuffer(m_indices, Format::R16_UInt, 0);
        context().IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
        context().VSSetShader(m_vs);
        context().PSSetShader(m_ps);
        context().VSSetConstantBuffers(0, std::span(&m_vsConstants, 1));
        context().PSSetConstantBuffers(0, std::span(&m_psConstants, 1));
        context().PSSetShaderResources(0, std::span(&m_texture, 1));
        context().PSSetSamplers(0, std::span(&m_sampler, 1));
    }

    // A new pixel-shader constant buffer: texel * colour * gain + add.
    std::shared_ptr<Buffer> makePixelConstants(const std::array<float, 4>& add, float gain) {
        const float data[8] = {add[0], add[1], add[2], add[3], gain, 0, 0, 0};
        BufferDesc cb{32, Usage::Dynamic, BindConstantBuffer, CpuAccessWrite};
        SubresourceData initial{data};
        std::shared_ptr<Buffer> buffer;
        EXPECT_EQ(device().CreateBuffer(cb, &initial, &buffer), kOk);
        return buffer;
    }

    // The four texels after the pixel shader's gain and add.
    static constexpr Rgba kRed{255, 0, 0, 255}, kGreen{128, 128, 0, 255}, kBlue{128, 0, 128, 255}, kWhite{255, 128, 128, 255};

    std::shared_ptr<VertexShader> m_vs;
    std::shared_ptr<PixelShader> m_ps;
    std::shared_ptr<InputLayout> m_layout;
    std::shared_ptr<Buffer> m_vertices, m_indices, m_vsConstants, m_psConstants;
    std::shared_ptr<ShaderResourceView> m_texture;
    std::shared_ptr<SamplerState> m_sampler;
};

} // namespace hvn::sys::d3d11::test
