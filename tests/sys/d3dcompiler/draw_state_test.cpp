// State that must reach GL whatever the host's allocator does, and Direct3D's defaults where GL
// differs.
#include <cstring>

#include "sys/d3d11/swap_chain.hpp"
#include "tests/sys/d3dcompiler/draw_fixture.hpp"

namespace hvn::sys::d3d11::test {
namespace draw_state_test {

using DrawState = DrawHlsl;

TEST_F(DrawState, ConstantBufferMadeEachFrameDrawsThatFramesValue) {
    // A buffer made anew each frame often lands where the last one was freed. Frame f draws
    // column f; nothing else is allocated between the frames.
    constexpr int kFrames = 8;
    auto target = makeTarget(kFrames, 1);
    auto view = viewOf(target);
    setPlacement(1.0f, 0.0f, 0.0f);
    const float black[4] = {0, 0, 0, 1};
    context().ClearRenderTargetView(view, black);
    const std::shared_ptr<Buffer> none;
    auto red = [](int frame) { return 0.1f + 0.1f * float(frame); };
    for (int frame = 0; frame < kFrames; ++frame) {
        m_psConstants = makePixelConstants({red(frame), 0, 0, 1}, 0.0f);
        bind(view, 1, 1);
        const Viewport column{float(frame), 0, 1, 1, 0, 1};
        context().RSSetViewports(std::span(&column, 1));
        context().DrawIndexed(6, 0, 0);
        context().PSSetConstantBuffers(0, std::span(&none, 1));
        m_psConstants.reset();
    }
    const auto px = readBack(target);
    for (int frame = 0; frame < kFrames; ++frame)
        EXPECT_TRUE(Near(At(px, kFrames, uint32_t(frame), 0), {uint8_t(255 * red(frame) + 0.5f), 0, 0, 255})) << "frame " << frame;
}

TEST_F(DrawState, StateObjectMadeAtAFreedAddressIsApplied) {
    // Each round draws under a state that hides the quad, frees it, and makes one that shows it.
    auto view = viewOf(makeTarget(4, 4));
    setPlacement(1.0f, 0.0f, 0.0f);
    const Rect noPixels{0, 0, 0, 0};
    context().RSSetScissorRects(std::span(&noPixels, 1));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        RasterizerDesc scissored;
        scissored.scissorEnable = true;
        BlendDesc hidden;
        hidden.renderTarget[0].renderTargetWriteMask = 0;
        const bool rasterRound = round % 2 == 0;
        std::shared_ptr<RasterizerState> raster;
        std::shared_ptr<BlendState> blend;
        ASSERT_EQ(device().CreateRasterizerState(rasterRound ? scissored : RasterizerDesc{}, &raster), kOk);
        ASSERT_EQ(device().CreateBlendState(rasterRound ? BlendDesc{} : hidden, &blend), kOk);
        context().RSSetState(raster);
        context().OMSetBlendState(blend, nullptr, 0xFFFFFFFFu);
        draw(view, 4, 4);
        ASSERT_TRUE(Near(At(readBack(view->m_texture), 4, 0, 0), {0, 0, 0, 255}));

        context().RSSetState(nullptr);
        context().OMSetBlendState(nullptr, nullptr, 0xFFFFFFFFu);
        raster.reset();
        blend.reset();
        ASSERT_EQ(device().CreateRasterizerState(RasterizerDesc{}, &raster), kOk);
        ASSERT_EQ(device().CreateBlendState(BlendDesc{}, &blend), kOk);
        context().RSSetState(raster);
        context().OMSetBlendState(blend, nullptr, 0xFFFFFFFFu);
        draw(view, 4, 4);
        EXPECT_TRUE(Near(At(readBack(view->m_texture), 4, 0, 0), kRed));
    }
}

TEST_F(DrawState, UnboundTextureSamplesTransparentBlack) {
    auto view = viewOf(makeTarget(4, 4));
    setPlacement(1.0f, 0.0f, 0.0f);
    draw(view, 4, 4);
    const std::shared_ptr<ShaderResourceView> none;
    context().PSSetShaderResources(0, std::span(&none, 1));
    context().DrawIndexed(6, 0, 0);
    // (0, 0, 0, 0) * 0.5 + (0.5, 0, 0, 0.5)
    EXPECT_TRUE(Near(At(readBack(view->m_texture), 4, 1, 1), {128, 0, 0, 128}));
}

TEST_F(DrawState, TextureClearedJustBeforeIsSampledInItsClearColour) {
    auto source = makeTarget(2, 2);
    std::shared_ptr<ShaderResourceView> sourceView;
    ASSERT_EQ(device().CreateShaderResourceView(source, &sourceView), kOk);
    auto view = viewOf(makeTarget(4, 4));
    setPlacement(1.0f, 0.0f, 0.0f);
    draw(view, 4, 4);  // the target is bound and drawn before the source is cleared
    const float green[4] = {0, 1, 0, 1};
    context().ClearRenderTargetView(viewOf(source), green);
    context().PSSetShaderResources(0, std::span(&sourceView, 1));
    context().DrawIndexed(6, 0, 0);
    // (0, 1, 0, 1) * 0.5 + (0.5, 0, 0, 0.5)
    const auto pixels = readBack(view->m_texture);
    for (const Rgba& p : pixels) ASSERT_TRUE(Near(p, kGreen));
}

TEST_F(DrawState, ClearCoversTheTargetWhateverTheScissorAndWriteMask) {
    auto view = viewOf(makeTarget(4, 4));
    setPlacement(1.0f, 0.0f, 0.0f);
    RasterizerDesc scissored;
    scissored.scissorEnable = true;
    scissored.cullMode = CullMode::None;
    BlendDesc redOnly;
    redOnly.renderTarget[0].renderTargetWriteMask = ColorWriteRed;
    std::shared_ptr<RasterizerState> raster;
    std::shared_ptr<BlendState> blend;
    ASSERT_EQ(device().CreateRasterizerState(scissored, &raster), kOk);
    ASSERT_EQ(device().CreateBlendState(redOnly, &blend), kOk);
    const Rect corner{0, 0, 1, 1};
    context().RSSetScissorRects(std::span(&corner, 1));
    context().RSSetState(raster);
    context().OMSetBlendState(blend, nullptr, 0xFFFFFFFFu);
    draw(view, 4, 4);  // opaque black, then red written into the corner only
    const float blue[4] = {0, 0, 1, 1};
    context().ClearRenderTargetView(view, blue);
    for (const Rgba& p : readBack(view->m_texture)) ASSERT_TRUE(Near(p, {0, 0, 255, 255}));
    // The states still hold for the next draw: only the corner's red changes.
    context().DrawIndexed(6, 0, 0);
    const auto pixels = readBack(view->m_texture);
    EXPECT_TRUE(Near(At(pixels, 4, 0, 0), {255, 0, 255, 255}));
    EXPECT_TRUE(Near(At(pixels, 4, 3, 3), {0, 0, 255, 255}));
}

TEST_F(DrawState, AntialiasedLineStateKeepsTrianglesMultisampled) {
    // Quad edges across pixel middles: multisampled, the edge pixels are part covered.
    auto countPartial = [&](const std::shared_ptr<RasterizerState>& state) {
        auto target = makeTarget(8, 8, 4);
        context().RSSetState(state);
        setPlacement(0.55f, 0.0f, 0.0f);
        draw(viewOf(target), 8, 8);
        int partial = 0;
        for (const Rgba& p : readBack(target)) {
            for (int c = 0; c < 3; ++c) {
                if (p[c] > 16 && p[c] < 112) ++partial;
            }
        }
        return partial;
    };
    const int plain = countPartial(nullptr);
    RasterizerDesc desc;
    desc.cullMode = CullMode::None;
    desc.multisampleEnable = false;
    desc.antialiasedLineEnable = true;
    std::shared_ptr<RasterizerState> lines;
    ASSERT_EQ(device().CreateRasterizerState(desc, &lines), kOk);
    EXPECT_GT(plain, 0);
    EXPECT_EQ(countPartial(lines), plain);
}

TEST_F(DrawState, StreamedVerticesKeepWhatWasWrittenBefore) {
    // One dynamic buffer: the first quad written with discard, the second appended with
    // no-overwrite after the first was drawn; both must show.
    BufferDesc desc{uint32_t(sizeof(Vertex) * 1024), Usage::Dynamic, BindVertexBuffer, CpuAccessWrite};
    ASSERT_EQ(device().CreateBuffer(desc, nullptr, &m_vertices), kOk);
    auto writeQuad = [&](MapType type, uint32_t first, float x0, float x1) {
        MappedSubresource mapped;
        ASSERT_EQ(context().Map(m_vertices, type, &mapped), kOk);
        const Vertex quad[] = {
            {x0, 1, 0, 0, 1, 1, 1, 1}, {x1, 1, 0, 0, 1, 1, 1, 1}, {x0, -1, 0, 0, 1, 1, 1, 1}, {x1, -1, 0, 0, 1, 1, 1, 1},
        };
        std::memcpy(static_cast<Vertex*>(mapped.data) + first, quad, sizeof quad);
        context().Unmap(m_vertices);
    };
    auto target = makeTarget(4, 4);
    auto view = viewOf(target);
    setPlacement(1.0f, 0.0f, 0.0f);
    writeQuad(MapType::WriteDiscard, 0, -1.0f, -0.5f);  // column 0
    draw(view, 4, 4);
    writeQuad(MapType::WriteNoOverwrite, 4, 0.5f, 1.0f);  // column 3
    context().DrawIndexed(6, 0, 4);
    const auto px = readBack(target);
    for (uint32_t y = 0; y < 4; ++y) {
        EXPECT_TRUE(Near(At(px, 4, 0, y), kRed)) << y;
        EXPECT_TRUE(Near(At(px, 4, 1, y), {0, 0, 0, 255})) << y;
        EXPECT_TRUE(Near(At(px, 4, 3, y), kRed)) << y;
    }
}

} // namespace draw_state_test
} // namespace hvn::sys::d3d11::test

namespace hvn::sys::d3d11::test {
namespace draw_state_test {

TEST_F(DrawState, ResolveIntoTheWindowMatchesAResolveIntoATexture) {
    // Part-covered edge pixels show whether the samples are averaged; rows must come out upright.
    SwapChain swapChain(device(), {});
    const uint32_t w = kWindowWidth, h = kWindowHeight;
    auto scene = makeTarget(w, h, 4);
    setPlacement(0.53f, 0.11f, -0.07f);
    draw(viewOf(scene), w, h);
    context().ResolveSubresource(swapChain.GetBuffer(), scene);
    auto window = readBack(swapChain.GetBuffer());
    const auto texture = readBack(scene);  // resolved by a blit into a texture
    int partial = 0;
    for (size_t i = 0; i < texture.size(); ++i) {
        window[i][3] = texture[i][3];  // the window may have no alpha channel
        ASSERT_TRUE(Near(window[i], texture[i], 1)) << "pixel " << i % w << "," << i / w;
        partial += texture[i][0] > 16 && texture[i][0] < 112;
    }
    EXPECT_GT(partial, 0);
}

} // namespace draw_state_test
} // namespace hvn::sys::d3d11::test
