/*
 * Checks the caches between render state values and Direct3D state objects. Setting a value binds
 * only if it differs from what is bound, and creates an object only if the cache does not hold one
 * for it; bindCount and cachedCount show the two apart. The last test covers constant buffers,
 * which report bad sizes or a missing device through a null buffer and a false result. The fixture
 * aliases give the suites their names and supply the device and context.
 */
#include <gtest/gtest.h>

#include "framework/graphics/constant_buffer_detail.hpp"
#include "framework/graphics/render_state_cache.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn {
namespace render_state_cache_test {

namespace d3d = sys::d3d11;
using RenderStateCache = d3d::test::D3D11Fixture;

TEST_F(RenderStateCache, BlendBindsOnChangeAndCreatesOncePerValue) {
    D3D11BlendState cache(&device(), &context());
    cache.set(BlendState(0));
    cache.set(BlendState(0));
    EXPECT_EQ(cache.bindCount(), 1u);
    cache.set(BlendState(3));
    cache.set(BlendState(0));
    // The sets were 0, 0, 3, 0: the repeat is skipped, which leaves three binds, and the return to
    // 0 reuses the first object, which leaves two cached.
    EXPECT_EQ(cache.bindCount(), 3u);
    EXPECT_EQ(cache.cachedCount(), 2u);
}

TEST_F(RenderStateCache, RasterizerCacheEmptiesAtItsBoundButBlendCacheDoesNot) {
    D3D11RasterizerState rasterizer(&device(), &context());
    // The depth bias fills the upper 32 bits, so each pass gives a new value with the same low
    // bits.
    for (uint64 bias = 0; bias < D3D11RasterizerState::MaxCached; ++bias)
        rasterizer.set(RasterizerState::FromValue(0x07 | (bias << 32)));
    EXPECT_EQ(rasterizer.cachedCount(), D3D11RasterizerState::MaxCached);
    // A new value that finds the cache full empties it first and is then its only entry. The bind
    // count is not reset.
    rasterizer.set(RasterizerState::FromValue(0x07 | (uint64(5000) << 32)));
    EXPECT_EQ(rasterizer.cachedCount(), 1u);
    EXPECT_EQ(rasterizer.bindCount(), D3D11RasterizerState::MaxCached + 1);

    D3D11BlendState blend(&device(), &context());
    uint32 made = 0;
    // 11 sources, 11 destinations and 5 operations make 605 distinct values, as the three fields
    // do not overlap.
    for (uint32 src = 1; src <= 11; ++src) {
        for (uint32 dest = 1; dest <= 11; ++dest) {
            for (uint32 op = 1; op <= 5; ++op, ++made)
                blend.set(BlendState::FromValue(0x220E0007u | (src << 3) | (dest << 8) | (op << 13)));
        }
    }
    ASSERT_GT(made, 500u);
    EXPECT_EQ(blend.cachedCount(), made);
}

TEST_F(RenderStateCache, SamplerSlotsAreIndependentAndBorderAlphaCounts) {
    D3D11SamplerState cache(&device(), &context());
    const SamplerState border(9);
    cache.setPS(0, border);
    cache.setPS(3, SamplerState(7));
    EXPECT_EQ(cache.currentPS(0), border);
    // A slot that was never set reports the sentinel.
    EXPECT_EQ(cache.currentPS(1), D3D11SamplerState::Sentinel());
    SamplerState opaqueBorder = border;
    opaqueBorder.borderColor[3] = 1.0f;
    cache.setPS(0, opaqueBorder);
    EXPECT_EQ(cache.cachedCount(), 3u);
    cache.setPS(0, opaqueBorder);
    cache.setPS(8, border);  // no such slot
    // Slot 0, slot 3 and slot 0 with the opaque border make three binds; the repeat and the slot
    // out of range add none.
    EXPECT_EQ(cache.bindCount(), 3u);
}

TEST(SamplerDescription, AnisotropyAboveOneTurnsLinearIntoAnisotropic) {
    SamplerState linear(1);
    EXPECT_EQ(ToSamplerDesc(linear).filter, d3d::Filter::MinMagMipLinear);
    // The lowest bit keeps mip filtering linear, and the bits above it hold the anisotropy, here
    // 2.
    linear.bits[1] = uint8((2 << 1) | 1);
    EXPECT_EQ(ToSamplerDesc(linear).filter, d3d::Filter::Anisotropic);
    EXPECT_EQ(ToSamplerDesc(SamplerState(0)).filter, d3d::Filter::MinMagMipPoint);
    EXPECT_EQ(ToSamplerDesc(SamplerState(9)).addressU, d3d::TextureAddressMode::Border);
}

} // namespace render_state_cache_test
} // namespace hvn

namespace hvn {
namespace render_state_cache_test {

using ConstantBufferUpdate = sys::d3d11::test::D3D11Fixture;

TEST_F(ConstantBufferUpdate, UpdatesCopyNoMoreThanTheBufferHolds) {
    detail::ConstantBufferDetail buffer(32, &device());
    const auto* slot = buffer.getBufferPtr();
    ASSERT_NE(*slot, nullptr);
    EXPECT_EQ((*slot)->GetDesc().byteWidth, 32u);
    const std::vector<uint8> fits(32, 1), tooBig(64, 2);
    EXPECT_TRUE(buffer.update(fits.data(), fits.size()));
    EXPECT_FALSE(buffer.update(tooBig.data(), tooBig.size()));  // the first 32 bytes only
    // The address of the slot stays the same across updates, so a caller may keep it.
    EXPECT_EQ(buffer.getBufferPtr(), slot);

    detail::ConstantBufferDetail refused(20, &device());  // not a multiple of 16
    EXPECT_EQ(*refused.getBufferPtr(), nullptr);
    // 16 bytes would fit into 20, so it is the missing buffer that makes this fail, not the
    // length.
    EXPECT_FALSE(refused.update(fits.data(), 16));

    detail::ConstantBufferDetail noEngine(16);  // no graphics subsystem to take a device from
    EXPECT_EQ(*noEngine.getBufferPtr(), nullptr);
    EXPECT_FALSE(noEngine.update(fits.data(), 16));
}

} // namespace render_state_cache_test
} // namespace hvn
