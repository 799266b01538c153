// Draws through HLSL shaders translated in process and reads the pixels back.
#include <cstring>
#include <string>

#include "sys/d3d11/swap_chain.hpp"
#include "sys/d3dcompiler/compiler.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn::sys::d3d11::test {
namespace {

constexpr const char* kVertexSource = R"(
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

constexpr const char* kPixelSource = R"(
Texture2D g_texture0 : register(t0);
SamplerState g_sampler0 : register(s0);
cbuffer PSConstants : register(b0) { float4 g_colorAdd; float g_gain; };
float4 PS(float4 pos : SV_Position, float4 color : COLOR, float2 uv : TEXCOORD0) : SV_Target {
    return g_texture0.Sample(g_sampler0, uv) * color * g_gain + g_colorAdd;
}
)";

constexpr uint32_t kFlags = d3dcompiler::kCompileEnableStrictness | d3dcompiler::kCompileOptimizationLevel3 |
                            d3dcompiler::kCompileWarningsAreErrors;

std::vector<uint8_t> CompileOrFail(const char* source, const char* entry, const char* target) {
    std::vector<uint8_t> code;
    std::string messages;
    const Result r = d3dcompiler::Compile(source, std::strlen(source), "test.hlsl", entry, target, kFlags, &code, &messages);
    EXPECT_EQ(r, kOk) << messages;
    return code;
}

struct Vertex {
    float x, y, u, v, r, g, b, a;
};

class DrawHlsl : public D3D11Fixture {
protected:
    void SetUp() override {
        D3D11Fixture::SetUp();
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
        ASSERT_EQ(device().CreateInputLayout(elements, vsCode.data(), vsCode.size(), &m_layout), kOk) << device().GetLastMessage();

        // Clockwise in Direct3D's y-down screen, so back-face culling keeps both triangles.
        const Vertex quad[] = {
            {-1, 1, 0, 0, 1, 1, 1, 1}, {1, 1, 1, 0, 1, 1, 1, 1}, {-1, -1, 0, 1, 1, 1, 1, 1}, {1, -1, 1, 1, 1, 1, 1, 1},
        };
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
        sd.filter = Filter::MinMagMipPoint;
        ASSERT_EQ(device().CreateSamplerState(sd, &m_sampler), kOk);

        BufferDesc cb{16, Usage::Dynamic, BindConstantBuffer, CpuAccessWrite};
        ASSERT_EQ(device().CreateBuffer(cb, nullptr, &m_vsConstants), kOk);
        cb.byteWidth = 32;
        ASSERT_EQ(device().CreateBuffer(cb, nullptr, &m_psConstants), kOk);
        const float ps[8] = {0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0, 0, 0};  // add (0.5, 0, 0, 0.5), gain 0.5
        context().UpdateSubresource(m_psConstants, ps, sizeof ps);
    }

    void setPlacement(float scale, float offsetX, float offsetY) {
        const float vs[4] = {scale, offsetX, offsetY, 0};
        MappedSubresource mapped;
        ASSERT_EQ(context().Map(m_vsConstants, MapType::WriteDiscard, &mapped), kOk);
        std::memcpy(mapped.data, vs, sizeof vs);
        context().Unmap(m_vsConstants);
    }

    void draw(const std::shared_ptr<RenderTargetView>& target, uint32_t width, uint32_t height) {
        const float black[4] = {0, 0, 0, 1};
        context().ClearRenderTargetView(target, black);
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
        context().DrawIndexed(6, 0, 0);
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

TEST_F(DrawHlsl, QuadLandsInTheTopRightQuadrantOfAnOffscreenTarget) {
    auto target = makeTarget(4, 4);
    setPlacement(0.5f, 0.5f, 0.5f);  // NDC x and y in [0, 1]: the top right quarter
    draw(viewOf(target), 4, 4);
    const auto px = readBack(target);
    EXPECT_TRUE(Near(At(px, 4, 2, 0), kRed));
    EXPECT_TRUE(Near(At(px, 4, 3, 0), kGreen));
    EXPECT_TRUE(Near(At(px, 4, 2, 1), kBlue));
    EXPECT_TRUE(Near(At(px, 4, 3, 1), kWhite));
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {0, 3}, {3, 3}, {2, 2}}) EXPECT_TRUE(Near(At(px, 4, x, y), {0, 0, 0, 255})) << x << "," << y;
}

TEST_F(DrawHlsl, MultisampledSceneResolvesAndPresentsTheRightWayUp) {
    SwapChain swapChain(device(), {});
    const uint32_t w = kWindowWidth, h = kWindowHeight;
    auto scene = makeTarget(w, h, 4);
    setPlacement(1.0f, 0.0f, 0.0f);
    draw(viewOf(scene), w, h);
    auto back = swapChain.GetBuffer();
    context().ResolveSubresource(back, scene);
    auto px = readBack(back);
    for (Rgba& p : px) p[3] = 255;  // the window may have no alpha channel
    EXPECT_TRUE(Near(At(px, w, 5, 5), kRed));
    EXPECT_TRUE(Near(At(px, w, w - 5, 5), kGreen));
    EXPECT_TRUE(Near(At(px, w, 5, h - 5), kBlue));
    EXPECT_TRUE(Near(At(px, w, w - 5, h - 5), kWhite));
    EXPECT_EQ(swapChain.Present(0), kOk);
}

TEST_F(DrawHlsl, DrawingStraightIntoTheWindowIsUpright) {
    SwapChain swapChain(device(), {});
    std::shared_ptr<RenderTargetView> view;
    ASSERT_EQ(device().CreateRenderTargetView(swapChain.GetBuffer(), &view), kOk);
    setPlacement(0.5f, -0.5f, 0.5f);  // top left quarter
    draw(view, kWindowWidth, kWindowHeight);
    auto px = readBack(swapChain.GetBuffer());
    for (Rgba& p : px) p[3] = 255;  // the window may have no alpha channel
    EXPECT_TRUE(Near(At(px, kWindowWidth, 2, 2), kRed));
    EXPECT_TRUE(Near(At(px, kWindowWidth, kWindowWidth - 2, 2), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(At(px, kWindowWidth, 2, kWindowHeight - 2), {0, 0, 0, 255}));
}

TEST_F(DrawHlsl, RebindingWhatIsBoundCallsNoGL) {
    auto target = makeTarget(4, 4);
    setPlacement(1.0f, 0.0f, 0.0f);
    auto view = viewOf(target);
    draw(view, 4, 4);
    const float black[4] = {0, 0, 0, 1};
    context().ClearRenderTargetView(view, black);
    const uint64_t before = context().GetStateCallCount();
    context().DrawIndexed(6, 0, 0);
    EXPECT_EQ(context().GetStateCallCount(), before);
}

TEST(HlslCompiler, SyntaxErrorGivesAReadableMessage) {
    const std::string source = "float4 PS(float4 pos : SV_Position) : SV_Target {\n  return pos +;\n}\n";
    std::vector<uint8_t> code;
    std::string messages;
    EXPECT_EQ(d3dcompiler::Compile(source.data(), source.size(), "broken.hlsl", "PS", "ps_4_0", kFlags, &code, &messages), kFail);
    EXPECT_TRUE(code.empty());
    EXPECT_NE(messages.find("broken.hlsl:2"), std::string::npos) << messages;
    EXPECT_NE(messages.find("ERROR"), std::string::npos) << messages;
}

TEST(HlslCompiler, WrongEntryPointOrTargetFails) {
    std::vector<uint8_t> code;
    std::string messages;
    EXPECT_EQ(d3dcompiler::Compile(kPixelSource, std::strlen(kPixelSource), "t.hlsl", "VS", "ps_4_0", kFlags, &code, &messages), kFail);
    EXPECT_EQ(d3dcompiler::Compile(kPixelSource, std::strlen(kPixelSource), "t.hlsl", "PS", "gs_4_0", kFlags, &code, &messages), kInvalidArg);
}

} // namespace
} // namespace hvn::sys::d3d11::test
