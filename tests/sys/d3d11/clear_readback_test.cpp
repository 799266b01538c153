/*
 * Checks that clears, uploads, copies and resolves reach the right pixels in the order they were
 * asked for, and that creation calls refuse bad descriptions. The pixel tests draw nothing: they
 * fill textures through the context, fetch them with the fixture's readBack and compare single
 * pixels with Near. The fixture builds a new window and device for each test, so no state passes
 * from one to the next.
 */
#include "tests/sys/d3d11/d3d11_fixture.hpp"

#include "sys/d3d11/swap_chain.hpp"

namespace hvn::sys::d3d11::test {
namespace clear_readback_test {

using ClearReadback = D3D11Fixture;

TEST_F(ClearReadback, AdapterIsDescribed) {
    EXPECT_FALSE(device().GetAdapterDesc().renderer.empty());
    EXPECT_FALSE(device().GetAdapterDesc().vendor.empty());
}

TEST_F(ClearReadback, ClearedTargetsReadBackTheirColour) {
    // The two counts take different ways through readBack: one sample is copied straight to the
    // staging texture, four are resolved first.
    for (uint32_t samples : {1u, 4u}) {
        SCOPED_TRACE(samples);
        auto texture = makeTarget(8, 4, samples);
        const float color[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        context().ClearRenderTargetView(viewOf(texture), color);
        // 0.5 stands for 127.5 of 255, so a device may give 127 or 128; the default tolerance of 2
        // takes both.
        for (const Rgba& p : readBack(texture)) ASSERT_TRUE(Near(p, {255, 128, 0, 255}));
    }
}

TEST_F(ClearReadback, ClearMeetsLaterUploadsCopiesAndClears) {
    // A clear is seen by whatever uses the texture next, in the order things were asked.
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    const uint8_t green[4] = {0, 255, 0, 255};
    enum class Then { Nothing, SecondClear, UploadCorner, CopyRegionOut };
    // Nothing is the plain case: it shows that the first clear arrives by itself, before the
    // others put something after it.
    for (const Then then : {Then::Nothing, Then::SecondClear, Then::UploadCorner, Then::CopyRegionOut}) {
        SCOPED_TRACE(int(then));
        auto texture = makeTarget(4, 4);
        context().ClearRenderTargetView(viewOf(texture), red);
        std::vector<Rgba> pixels;
        if (then == Then::SecondClear) context().ClearRenderTargetView(viewOf(texture), blue);
        if (then == Then::UploadCorner) {
            const Rect corner{0, 0, 1, 1};
            // The source is a single pixel, so its row is 4 bytes long. Pixel (0, 0) has to turn
            // green while (3, 3) keeps the red of the clear before it.
            context().UpdateSubresource(texture, &corner, green, 4);
        }
        if (then == Then::CopyRegionOut) {
            auto other = makeTarget(4, 4);
            context().ClearRenderTargetView(viewOf(other), blue);
            const Rect box{1, 1, 3, 3};
            // Both textures have merely been cleared when the copy runs, so it has to see the
            // source's red and keep the blue around the box. The block from (1, 1) lands at (0,
            // 0): (0, 0) and (1, 1) become red, (3, 3) stays blue.
            context().CopySubresourceRegion(other, 0, 0, 0, texture, 0, &box);
            pixels = readBack(other);
            EXPECT_TRUE(Near(At(pixels, 4, 0, 0), {255, 0, 0, 255}));
            EXPECT_TRUE(Near(At(pixels, 4, 1, 1), {255, 0, 0, 255}));
            EXPECT_TRUE(Near(At(pixels, 4, 3, 3), {0, 0, 255, 255}));
            continue;
        }
        pixels = readBack(texture);
        const Rgba rest = then == Then::SecondClear ? Rgba{0, 0, 255, 255} : Rgba{255, 0, 0, 255};
        EXPECT_TRUE(Near(At(pixels, 4, 0, 0), then == Then::UploadCorner ? Rgba{0, 255, 0, 255} : rest));
        EXPECT_TRUE(Near(At(pixels, 4, 3, 3), rest));
    }
}

TEST_F(ClearReadback, UploadedRowsKeepTheirOrder) {
    // Row 0 is the image's top everywhere offscreen: what goes in as row 0 comes back as row 0,
    // also through a copy between two GPU textures.
    const uint32_t w = 3, h = 2;
    // Row 0 holds red values 10, 20, 30 and row 1 green values 40, 50, 60, so a flipped image
    // shows in the channel and a mirrored row in the value.
    std::vector<uint8_t> pixels = {10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255, 0, 40, 0, 255, 0, 50, 0, 255, 0, 60, 0, 255};
    Texture2DDesc desc;
    desc.width = w;
    desc.height = h;
    desc.bindFlags = BindShaderResource;
    SubresourceData data{pixels.data(), w * 4};
    std::shared_ptr<Texture2D> source;
    ASSERT_EQ(device().CreateTexture2D(desc, &data, &source), kOk);
    auto target = makeTarget(w, h);
    context().CopyResource(target, source);
    // The source is read as well as the target, which tells a fault of the upload from one of the
    // copy. Tolerance 0 fits, as bytes are moved here without any conversion from float.
    for (const auto& texture : {source, target}) {
        const auto out = readBack(texture);
        EXPECT_TRUE(Near(At(out, w, 0, 0), {10, 0, 0, 255}, 0));
        EXPECT_TRUE(Near(At(out, w, 2, 0), {30, 0, 0, 255}, 0));
        EXPECT_TRUE(Near(At(out, w, 1, 1), {0, 50, 0, 255}, 0));
    }
}

TEST_F(ClearReadback, ResolveIntoTheBackBufferFillsItOrItsBottomLeftCorner) {
    SwapChain swapChain(device(), {});
    auto back = swapChain.GetBuffer();
    ASSERT_EQ(back->GetDesc().width, uint32_t(kWindowWidth));
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f}, red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const Rgba bluePixel{0, 0, 255, 255}, redPixel{255, 0, 0, 255};
    struct Case {
        uint32_t width, height;
        bool resolved;  // a larger source changes nothing
    };
    // The window is 64 x 48. The sources are one of the same size, a smaller one, and one of 65 x
    // 4, which is a single pixel too wide though low enough.
    for (const Case c : {Case{uint32_t(kWindowWidth), uint32_t(kWindowHeight), true}, Case{6, 4, true},
                         Case{uint32_t(kWindowWidth) + 1, 4, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The back buffer is used again in every round, so it is made red first; otherwise blue
        // from the round before would pass for a resolve.
        context().ClearRenderTargetView(viewOf(back), red);
        auto scene = makeTarget(c.width, c.height, 4);
        context().ClearRenderTargetView(viewOf(scene), blue);
        context().ResolveSubresource(back, scene);
        const auto pixels = readBack(back);
        const bool whole = c.width == uint32_t(kWindowWidth) && c.height == uint32_t(kWindowHeight);
        // Row 0 is the top, so the 6 x 4 source covers columns 0 to 5 and rows 44 to 47. (0, 47)
        // and (5, 44) are opposite corners inside it; (63, 0) is far off and (6, 47) is the first
        // pixel to its right.
        EXPECT_TRUE(Near(At(pixels, kWindowWidth, 0, kWindowHeight - 1), c.resolved ? bluePixel : redPixel));
        EXPECT_TRUE(Near(At(pixels, kWindowWidth, 5, kWindowHeight - 4), c.resolved ? bluePixel : redPixel));
        EXPECT_TRUE(Near(At(pixels, kWindowWidth, kWindowWidth - 1, 0), whole ? bluePixel : redPixel));
        EXPECT_TRUE(Near(At(pixels, kWindowWidth, 6, kWindowHeight - 1), c.resolved && whole ? bluePixel : redPixel));
    }
    // Presenting has to work still after the last round's refused resolve.
    EXPECT_EQ(swapChain.Present(0), kOk);
}

TEST_F(ClearReadback, BadDescriptionsFail) {
    Texture2DDesc desc;
    std::shared_ptr<Texture2D> texture;
    EXPECT_EQ(device().CreateTexture2D(desc, nullptr, &texture), kInvalidArg);  // zero size
    // The size is valid from here on, which leaves the format as the reason to refuse.
    desc.width = desc.height = 4;
    desc.format = Format::Unknown;
    EXPECT_EQ(device().CreateTexture2D(desc, nullptr, &texture), kInvalidArg);
    // One pointer serves both calls, so this shows that neither stored a texture when it failed.
    EXPECT_EQ(texture, nullptr);

    BufferDesc cb;
    cb.byteWidth = 20;  // not a multiple of 16
    cb.bindFlags = BindConstantBuffer;
    std::shared_ptr<Buffer> buffer;
    EXPECT_EQ(device().CreateBuffer(cb, nullptr, &buffer), kInvalidArg);

    // The tag at the start is the right one for a DXBC container and the rest is zero, so the
    // refusal has to come from looking past the first four bytes.
    const uint8_t junk[] = {'D', 'X', 'B', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::shared_ptr<PixelShader> ps;
    EXPECT_EQ(device().CreatePixelShader(junk, sizeof junk, &ps), kInvalidArg);
}

TEST_F(ClearReadback, ConstantBufferUpdateNeverReadsPastTheBuffer) {
    BufferDesc cb;
    cb.byteWidth = 16;
    cb.bindFlags = BindConstantBuffer;
    cb.usage = Usage::Dynamic;
    std::shared_ptr<Buffer> buffer;
    ASSERT_EQ(device().CreateBuffer(cb, nullptr, &buffer), kOk);
    // 64 bytes for a buffer of 16, all of them 7, so that whichever part is taken can be
    // recognised below.
    std::vector<uint8_t> big(64, 7);
    context().UpdateSubresource(buffer, big.data(), big.size());  // clamped to 16 bytes
    MappedSubresource mapped;
    ASSERT_EQ(context().Map(buffer, MapType::WriteDiscard, &mapped), kOk);
    EXPECT_EQ(mapped.rowPitch, 16u);
    // Byte 15 is the buffer's last, so a 7 there shows that the update was cut to the buffer's
    // size and not dropped. The check relies on a WriteDiscard mapping still showing the earlier
    // contents.
    EXPECT_EQ(static_cast<uint8_t*>(mapped.data)[15], 7);
    context().Unmap(buffer);
}

} // namespace clear_readback_test
} // namespace hvn::sys::d3d11::test
