// Formats, mip chains and region copies, checked by reading the bytes back through staging
// textures.
#include <cstring>

#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn::sys::d3d11::test {
namespace texture_formats_test {

using Bytes = std::vector<uint8_t>;

// Tests build a texture with make, copy it into a staging texture of the same size and format, and
// compare the bytes that level returns.
class TextureFormats : public D3D11Fixture {
protected:
    // Staging textures get both CPU access flags, because some tests fill them through data and
    // then map them for reading. A failed creation is recorded with EXPECT, since ASSERT cannot be
    // used in a function that returns a value, so callers check the returned pointer themselves.
    std::shared_ptr<Texture2D> make(Format format, uint32_t w, uint32_t h, Usage usage, uint32_t bind, uint32_t mips = 1,
                                    const SubresourceData* data = nullptr) {
        Texture2DDesc desc;
        desc.width = w;
        desc.height = h;
        desc.mipLevels = mips;
        desc.format = format;
        desc.usage = usage;
        desc.bindFlags = bind;
        desc.cpuAccessFlags = usage == Usage::Staging ? CpuAccessRead | CpuAccessWrite : 0;
        std::shared_ptr<Texture2D> texture;
        EXPECT_EQ(device().CreateTexture2D(desc, data, &texture), kOk) << device().GetLastMessage();
        return texture;
    }
    // Returns null unless both the 4-sample texture and a render target view of it can be made. It
    // records no failure itself; the caller judges the result.
    std::shared_ptr<Texture2D> make4x(Format format) {
        Texture2DDesc desc;
        desc.width = desc.height = 8;
        desc.format = format;
        desc.sampleCount = 4;
        desc.bindFlags = BindRenderTarget;
        std::shared_ptr<Texture2D> texture;
        std::shared_ptr<RenderTargetView> view;
        if (Succeeded(device().CreateTexture2D(desc, nullptr, &texture)) && Succeeded(device().CreateRenderTargetView(texture, &view))) return texture;
        return nullptr;
    }
    // The bytes of one level of a staging texture, rows packed.
    Bytes level(const std::shared_ptr<Texture2D>& staging, uint32_t mip) {
        MappedSubresource mapped;
        EXPECT_EQ(context().Map(staging, Subresource(mip), MapType::Read, 0, &mapped), kOk);
        // Each level halves the size and stops at 1, so a 16-wide texture is 2 wide at level 3,
        // and a shift that reaches 0 still counts as one pixel.
        const uint32_t w = std::max(1u, staging->GetDesc().width >> mip), h = std::max(1u, staging->GetDesc().height >> mip);
        const uint32_t rowBytes = w * FormatSize(staging->GetDesc().format);
        EXPECT_EQ(mapped.rowPitch, rowBytes);
        Bytes out(size_t(rowBytes) * h);
        // Rows are read at the mapped pitch and written at the packed one. A padded pitch
        // therefore fails the check above without also scrambling the bytes compared later.
        for (uint32_t y = 0; y < h; ++y) std::memcpy(out.data() + y * rowBytes, static_cast<uint8_t*>(mapped.data) + y * mapped.rowPitch, rowBytes);
        context().Unmap(staging, Subresource(mip));
        return out;
    }
};

// Lowest byte first, the order in which a packed 32-bit pixel lies in memory: Word(0x3C003800)
// gives 00 38 00 3C, which as two half floats is red 0.5 and green 1.
Bytes Word(uint32_t w) {
    return {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
}

TEST_F(TextureFormats, NewFormatsKeepTheirBitsAndClearToTheirEncoding) {
    struct Case {
        Format format;
        Bytes pixel;         // uploaded, must come back the same
        float clear[4];
        Bytes cleared;       // what the clear colour encodes to
    };
    // Red starts at bit 0, green at bit 11 and blue at bit 22. The exponent bias is 15, so 0x380
    // (exponent 14, mantissa 0) is 0.5, 0x400 (exponent 16) is 2, and 0x1E0, with one mantissa bit
    // fewer, is 1.
    const uint32_t oneHalfTwo = 0x380u | 0x400u << 11 | 0x1E0u << 22;  // 11/11/10-bit floats 0.5, 2, 1
    // Clear values are floats that the format must encode. In the 10/10/10/2 case 1 becomes 1023
    // and an alpha of 1/3 becomes 1 of 3, hence 1u << 30.
    const Case cases[] = {
        {Format::R16G16_Float, Word(0x3C003800u), {0.25f, 0.75f, 0, 0}, Word(0x3A003400u)},
        {Format::R10G10B10A2_UNorm, Word(1023u | 512u << 10 | 1u << 20 | 2u << 30), {1, 0, 1, 1.0f / 3}, Word(1023u | 1023u << 20 | 1u << 30)},
        {Format::R11G11B10_UFloat, Word(oneHalfTwo), {0.5f, 2, 1, 0}, Word(oneHalfTwo)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        Bytes pixels;
        // Eight 4-byte pixels fill the 4x2 texture, and a row of four makes the pitch of 16 below.
        // A format with another pixel size would need both changed.
        for (int i = 0; i < 8; ++i) pixels.insert(pixels.end(), c.pixel.begin(), c.pixel.end());
        const SubresourceData data{pixels.data(), 16};
        auto texture = make(c.format, 4, 2, Usage::Default, BindShaderResource | BindRenderTarget, 1, &data);
        auto staging = make(c.format, 4, 2, Usage::Staging, 0);
        ASSERT_TRUE(texture && staging);
        context().CopyResource(staging, texture);
        EXPECT_EQ(level(staging, 0), pixels);

        // The upload has already been compared, so the same staging texture can be overwritten
        // with the cleared pixels.
        context().ClearRenderTargetView(viewOf(texture), c.clear);
        context().CopyResource(staging, texture);
        const Bytes back = level(staging, 0);
        EXPECT_EQ(Bytes(back.begin(), back.begin() + 4), c.cleared);
    }
}

TEST_F(TextureFormats, MipChainsReadBackLevelByLevel) {
    // The null texture's 16x16 with 4 levels, a 32x32 with 6 (the full chain), and 0 = full.
    for (const auto& [size, mips, expected] : {std::tuple{16u, 4u, 4u}, {32u, 6u, 6u}, {16u, 0u, 5u}}) {
        SCOPED_TRACE(testing::Message() << size << " " << mips);
        std::vector<Bytes> levels;
        std::vector<SubresourceData> data;
        // Level l is filled with 40 * l + 10, so levels hold 10, 50, 90 and so on. A level stored
        // in the wrong place shows up, and the largest value, 210 at level 5, still fits a byte.
        for (uint32_t l = 0; l < expected; ++l) {
            const uint32_t side = std::max(1u, size >> l);
            levels.emplace_back(size_t(side) * side * 4, uint8_t(40 * l + 10));
        }
        // The entries point into levels, which has to stay alive until the texture is created. The
        // pitch of 0 stands for tightly packed rows.
        for (const Bytes& b : levels) data.push_back({b.data(), 0});
        auto texture = make(Format::R8G8B8A8_UNorm, size, size, Usage::Immutable, BindShaderResource, mips, data.data());
        auto staging = make(Format::R8G8B8A8_UNorm, size, size, Usage::Staging, 0, mips);
        ASSERT_TRUE(texture && staging);
        EXPECT_EQ(texture->GetDesc().mipLevels, expected);
        context().CopyResource(staging, texture);
        for (uint32_t l = 0; l < expected; ++l) EXPECT_EQ(level(staging, l), levels[l]) << "level " << l;
        MappedSubresource mapped;
        // Levels count from 0, so this index is one past the last and must be refused. It also
        // shows that a request for 0 levels gave the staging texture no more than the full chain.
        EXPECT_EQ(context().Map(staging, Subresource(expected), MapType::Read, 0, &mapped), kInvalidArg);
    }
    std::shared_ptr<Texture2D> tooMany;
    Texture2DDesc desc;
    desc.width = desc.height = 16;
    // A 16x16 chain ends after 5 levels (16, 8, 4, 2, 1), so 6 is one too many.
    desc.mipLevels = 6;
    EXPECT_EQ(device().CreateTexture2D(desc, nullptr, &tooMany), kInvalidArg);
}

TEST_F(TextureFormats, RegionCopiesMoveOnlyTheBox) {
    // 4x4 source with pixel (x, y) = {x, y, level, 255}; copies between GPU textures, from and
    // to staging memory, and between levels.
    auto pattern = [](uint32_t side, uint8_t level) {
        Bytes b;
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) b.insert(b.end(), {uint8_t(x), uint8_t(y), level, 255});
        return b;
    };
    const Bytes l0 = pattern(4, 0), l1 = pattern(2, 1), l2 = pattern(1, 2);
    const SubresourceData data[] = {{l0.data(), 0}, {l1.data(), 0}, {l2.data(), 0}};
    auto source = make(Format::R8G8B8A8_UNorm, 4, 4, Usage::Default, BindShaderResource, 3, data);
    auto cpuSource = make(Format::R8G8B8A8_UNorm, 4, 4, Usage::Staging, 0, 3, data);
    const Bytes zero(8 * 8 * 4, 0);
    const SubresourceData zeroData{zero.data(), 0};
    // Right and bottom are exclusive: the box covers x 1 to 2 and y 2 to 3.
    const Rect box{1, 2, 3, 4};  // 2x2 at (1, 2)
    auto pixelAt = [](const Bytes& b, uint32_t width, uint32_t x, uint32_t y) { return Bytes(b.begin() + (y * width + x) * 4, b.begin() + (y * width + x) * 4 + 4); };

    for (const bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "from staging" : "from GPU");
        const auto& src = fromMemory ? cpuSource : source;
        // Both destinations are made anew and zeroed for each source kind, so pixels from the
        // previous pass cannot satisfy the checks.
        auto gpu = make(Format::R8G8B8A8_UNorm, 8, 8, Usage::Default, BindShaderResource, 1, &zeroData);
        auto staging = make(Format::R8G8B8A8_UNorm, 8, 8, Usage::Staging, 0, 1, &zeroData);
        // Source (1, 2) lands at (5, 6) and (2, 3) at (6, 7). Column 7 stays untouched, which
        // leaves (7, 7) free to test the copy that does not fit.
        context().CopySubresourceRegion(gpu, 0, 5, 6, src, 0, &box);
        context().CopySubresourceRegion(gpu, 0, 0, 0, src, 1, nullptr);        // the 2x2 level to the corner
        context().CopySubresourceRegion(gpu, 0, 7, 7, src, 0, &box);           // does not fit: nothing
        context().CopyResource(staging, gpu);
        const Bytes out = level(staging, 0);
        EXPECT_EQ(pixelAt(out, 8, 5, 6), (Bytes{1, 2, 0, 255}));
        EXPECT_EQ(pixelAt(out, 8, 6, 7), (Bytes{2, 3, 0, 255}));
        EXPECT_EQ(pixelAt(out, 8, 1, 1), (Bytes{1, 1, 1, 255}));
        EXPECT_EQ(pixelAt(out, 8, 4, 6), (Bytes{0, 0, 0, 0}));
        EXPECT_EQ(pixelAt(out, 8, 7, 7), (Bytes{0, 0, 0, 0}));  // the box that did not fit left it

        auto direct = make(Format::R8G8B8A8_UNorm, 8, 8, Usage::Staging, 0, 1, &zeroData);
        context().CopySubresourceRegion(direct, 0, 3, 3, src, 2, nullptr);  // level 2 straight into memory
        EXPECT_EQ(pixelAt(level(direct, 0), 8, 3, 3), (Bytes{0, 0, 2, 255}));
    }
}

TEST_F(TextureFormats, MultisampleSupportIsAskedPerFormat) {
    // Starts at a value that neither expectation below accepts, so a first call that leaves the
    // output unwritten fails.
    uint32_t levels = 9;
    for (const Format format : {Format::R8G8B8A8_UNorm, Format::R8G8B8A8_UNorm_SRGB, Format::R16G16B16A16_Float, Format::R16G16_Float,
                                Format::R10G10B10A2_UNorm, Format::R11G11B10_UFloat}) {
        EXPECT_EQ(device().CheckMultisampleQualityLevels(format, 4, &levels), kOk);
        EXPECT_EQ(levels, 1u) << int(format);
        if (levels) {
            // A reported quality level has to be backed by a texture and view that can really be
            // created.
            EXPECT_NE(make4x(format), nullptr) << int(format);
        }
    }
    // An unsupported sample count is a valid question with the answer 0, while an unknown format
    // is an invalid argument.
    EXPECT_EQ(device().CheckMultisampleQualityLevels(Format::R8G8B8A8_UNorm, 1024, &levels), kOk);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(device().CheckMultisampleQualityLevels(Format::Unknown, 4, &levels), kInvalidArg);
}

} // namespace texture_formats_test
} // namespace hvn::sys::d3d11::test
