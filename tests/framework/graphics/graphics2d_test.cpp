// The 2D render-state functions and the render scopes, as the recording renderer receives them.
#include <gtest/gtest.h>

#include <utility>

#include "framework/core/values/rect.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "tests/framework/core/stub_window.hpp"
#include "tests/framework/graphics/texture_engine.hpp"

namespace hvn {
namespace graphics2d_test {

// Runs the static Graphics2D functions against an engine whose renderer keeps each draw with its
// states, so tests can read back what a draw would have used.
class Graphics2DTest : public test::TextureEngine {
protected:
    void addFactories(HalvernEngine::Factories& factories) override {
        // The scene's size (800 x 600) for the render-target scope.
        factories.createGraphics = []() -> IHalvernGraphics* { return new test::StubGraphics; };
    }
    // The states a rectangle drawn now is recorded with.
    DrawState drawState() {
        // The rectangle itself does not matter. It is drawn because states are recorded with a
        // draw, and the recorded call then shows what the next draw gets.
        Rect(0, 0, 4, 4).draw();
        return takeCall().state;
    }
};

// Each state is checked in two ways, on a recorded draw and through its getter, because the two
// could disagree.
TEST_F(Graphics2DTest, StatesReachTheRendererAndTheFollowingDraws) {
    const Mat3x2 local = Mat3x2::Translate(3, 4);
    const Mat3x2 camera = Mat3x2::Scale(2.0);
    // These values are exact in a float, so they come back equal as doubles. The end of the test
    // covers values that are not exact.
    Graphics2D::SetColorMul(ColorF(0.5, 0.25, 1.0, 0.75));
    Graphics2D::SetColorAdd(ColorF(0.125, 0, 0, 0));
    Graphics2D::SetLocalTransform(local);
    Graphics2D::SetCameraTransform(camera);
    Graphics2D::SetScissorRect(Rect(10, 20, 30, 40));
    Graphics2D::SetBlendState(BlendState(3));
    Graphics2D::SetRasterizerState(RasterizerState(6));
    // Without a slot number the sampler goes to slot 0, which the draw state reports as sampler0.
    Graphics2D::SetSamplerState(SamplerState(0));

    const DrawState state = drawState();
    EXPECT_EQ(state.colorMul, Float4(0.5f, 0.25f, 1.0f, 0.75f));
    EXPECT_EQ(state.colorAdd, Float4(0.125f, 0, 0, 0));
    EXPECT_EQ(state.localTransform, local);
    EXPECT_EQ(state.cameraTransform, camera);
    EXPECT_EQ(state.scissorRect, Rect(10, 20, 30, 40));
    EXPECT_EQ(state.blend, BlendState(3));
    EXPECT_EQ(state.rasterizer, RasterizerState(6));
    EXPECT_EQ(state.sampler0, SamplerState(0));

    EXPECT_EQ(Graphics2D::GetColorMul(), ColorF(0.5, 0.25, 1.0, 0.75));
    EXPECT_EQ(Graphics2D::GetColorAdd(), ColorF(0.125, 0, 0, 0));
    EXPECT_EQ(Graphics2D::GetLocalTransform(), local);
    EXPECT_EQ(Graphics2D::GetCameraTransform(), camera);
    EXPECT_EQ(Graphics2D::GetScissorRect(), Rect(10, 20, 30, 40));
    EXPECT_EQ(Graphics2D::GetRasterizerState(), RasterizerState(6));
    EXPECT_EQ(Graphics2D::GetSamplerState(), SamplerState(0));

    // The colour factors are kept as floats: what comes back is the float value widened.
    Graphics2D::SetColorMul(ColorF(0.1, 0.2, 0.3, 0.4));
    // 0.1 has no exact float, so double(0.1f) differs slightly from 0.1 and a comparison with the
    // original colour would fail.
    EXPECT_EQ(Graphics2D::GetColorMul(), ColorF(double(0.1f), double(0.2f), double(0.3f), double(0.4f)));
}

TEST_F(Graphics2DTest, SamplerSlotsFromEightOnAreNotTheRenderers) {
    for (uint32 slot = 0; slot < 8; ++slot) Graphics2D::SetSamplerState(slot, SamplerState(1));
    // A state other than the one in slots 0 to 7: if 8 or 1000 wrapped round to slot 0, the loop
    // below would find it there.
    Graphics2D::SetSamplerState(8, SamplerState(4));
    Graphics2D::SetSamplerState(1000, SamplerState(4));
    for (uint32 slot = 0; slot < 8; ++slot) EXPECT_EQ(renderer().getSamplerState(slot), SamplerState(1)) << slot;
    // Reading a slot beyond the last gives the 2D default, not the state that was set there a
    // moment ago.
    EXPECT_EQ(Graphics2D::GetSamplerState(8), SamplerState(SamplerState::Default2D));
    EXPECT_EQ(Graphics2D::GetSamplerState(0xFFFFFFFF), SamplerState(SamplerState::Default2D));
}

TEST_F(Graphics2DTest, InternalConstantsAreThePixelStagesOnly) {
    // Setting them for the vertex stage changes nothing: the next draw still carries zeros.
    Graphics2D::SetInternalPSConstants(ShaderStage::Vertex, Float4(1, 2, 3, 4));
    EXPECT_EQ(drawState().internalPSConstants, Float4());
    Graphics2D::SetInternalPSConstants(ShaderStage::Pixel, Float4(5, 6, 7, 8));
    EXPECT_EQ(drawState().internalPSConstants, Float4(5, 6, 7, 8));
}

TEST_F(Graphics2DTest, ConstantBufferDataIsTakenAtTheCallInDrawOrder) {
    // 32 bytes hold the two Float4 values of the first call, at 16 bytes each.
    const detail::ConstantBufferBase buffer(32, &device());
    Float4 data[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // Drawn first so that the first push has one call before it. callsBefore is what places
    // constant data among the draws.
    Rect(0, 0, 4, 4).draw();
    Graphics2D::SetConstantBuffer(ShaderStage::Pixel, 1, buffer, data, 2);
    data[0] = Float4(9, 9, 9, 9);  // the caller's array may change at once
    // Passes one vector although the buffer has room for two. The recorded data has the length
    // passed, not the buffer's.
    Graphics2D::SetConstantBuffer(ShaderStage::Vertex, 2, buffer, data, 1);

    const std::vector<ConstantPush>& pushes = renderer().constantPushes();
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].stage, ShaderStage::Pixel);
    EXPECT_EQ(pushes[0].slot, 1u);
    EXPECT_EQ(pushes[0].bufferSize, 32u);
    EXPECT_EQ(pushes[0].data, (std::vector<Float4>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    EXPECT_EQ(pushes[0].callsBefore, 1u);
    EXPECT_EQ(pushes[1].stage, ShaderStage::Vertex);
    EXPECT_EQ(pushes[1].data, (std::vector<Float4>{{9, 9, 9, 9}}));

    // A flush moves the pending draw to the flushed list and clears the constant pushes with it.
    Graphics2D::Flush();
    EXPECT_TRUE(renderer().pending().empty());
    EXPECT_EQ(renderer().lastFlushed().size(), 1u);
    EXPECT_EQ(renderer().flushCount(), 1u);
    EXPECT_TRUE(renderer().constantPushes().empty());
}

TEST_F(Graphics2DTest, ColourScopesNestAndRestoreInReverseOrder) {
    // Not the default, so that restoring the earlier colour can be told from resetting to the
    // default.
    Graphics2D::SetColorAdd(ColorF(0.25, 0, 0, 0));
    {
        // A scope replaces the colour and does not add to it: red goes from 0.25 to 0 inside.
        const ScopedColorAdd2D add(0, 0.5, 0, 0);
        const ScopedColorMul2D mul(1, 1, 1, 0.5);
        EXPECT_EQ(Graphics2D::GetColorAdd(), ColorF(0, 0.5, 0, 0));
        EXPECT_EQ(Graphics2D::GetColorMul(), ColorF(1, 1, 1, 0.5));
        {
            // The innermost scopes decide what a draw gets. When they end, the values of the
            // scopes around them come back, not those from outside.
            const ScopedColorAdd2D inner(ColorF(1, 1, 1, 0));
            const ScopedColorMul2D innerMul(ColorF(0, 0, 0, 1));
            const DrawState state = drawState();
            EXPECT_EQ(state.colorAdd, Float4(1, 1, 1, 0));
            EXPECT_EQ(state.colorMul, Float4(0, 0, 0, 1));
        }
        EXPECT_EQ(Graphics2D::GetColorAdd(), ColorF(0, 0.5, 0, 0));
        EXPECT_EQ(Graphics2D::GetColorMul(), ColorF(1, 1, 1, 0.5));
    }
    EXPECT_EQ(Graphics2D::GetColorAdd(), ColorF(0.25, 0, 0, 0));
    // No multiply colour was set outside the scopes, so what returns is the default, all ones.
    EXPECT_EQ(Graphics2D::GetColorMul(), ColorF(1, 1, 1, 1));
}

TEST_F(Graphics2DTest, MovedScopesRestoreOnce) {
    {
        ScopedColorMul2D first(0.5, 0.5, 0.5, 1);
        // The move hands over the saved colour, white. Scopes end in reverse order, so the
        // moved-from one ends last and must not disturb what this one restored.
        const ScopedColorMul2D second(std::move(first));
        ScopedRenderStates2D states(BlendState(3));
        const ScopedRenderStates2D movedStates(std::move(states));
        // A colour set while the moved-to scopes live is the one they replace at their end.
        Graphics2D::SetColorMul(ColorF(0.25, 0.25, 0.25, 1));
    }
    // White is the colour from before the first scope, neither the scope's own 0.5 nor the 0.25
    // set while it lived.
    EXPECT_EQ(Graphics2D::GetColorMul(), ColorF(1, 1, 1, 1));
    EXPECT_EQ(Graphics2D::GetBlendState(), BlendState());
}

TEST_F(Graphics2DTest, RenderStateScopesRestoreOnlyWhatTheySet) {
    // 0 outside and 1 inside the scope: a scope that also restored states it was not given would
    // bring back 0.
    Graphics2D::SetRasterizerState(RasterizerState(0));
    Graphics2D::SetSamplerState(SamplerState(0));
    {
        const ScopedRenderStates2D blendOnly(BlendState(1));
        EXPECT_EQ(Graphics2D::GetBlendState(), BlendState(1));
        // Changed inside a blend-only scope: kept after it.
        Graphics2D::SetRasterizerState(RasterizerState(1));
        Graphics2D::SetSamplerState(SamplerState(1));
    }
    EXPECT_EQ(Graphics2D::GetBlendState(), BlendState());
    EXPECT_EQ(Graphics2D::GetRasterizerState(), RasterizerState(1));
    EXPECT_EQ(Graphics2D::GetSamplerState(), SamplerState(1));

    {
        const ScopedRenderStates2D all(BlendState(4), RasterizerState(7), SamplerState(9));
        // The sampler and rasterizer states may come in either order, as their types tell them
        // apart. This scope lies inside the one above, so the draw gets its values.
        const ScopedRenderStates2D swapped(BlendState(5), SamplerState(10), RasterizerState(8));
        const DrawState state = drawState();
        EXPECT_EQ(state.blend, BlendState(5));
        EXPECT_EQ(state.rasterizer, RasterizerState(8));
        EXPECT_EQ(state.sampler0, SamplerState(10));
    }
    EXPECT_EQ(Graphics2D::GetBlendState(), BlendState());
    // Both scopes put back what they found, which is the 1 left by the first block and not the 0
    // from the start.
    EXPECT_EQ(Graphics2D::GetRasterizerState(), RasterizerState(1));
    EXPECT_EQ(Graphics2D::GetSamplerState(), SamplerState(1));
}

// The scope saves the target and the viewport together. A viewport that was never set is also a
// saved value and has to come back as none.
TEST_F(Graphics2DTest, RenderTargetScopeSetsTheTargetsViewportAndRestoresEvenAnEmptyOne) {
    const RenderTexture target(Point(64, 32));
    ASSERT_TRUE(target);
    ASSERT_FALSE(Graphics2D::GetViewport().has_value());
    {
        // No viewport is given: it follows from the texture's size, 64 x 32.
        const ScopedRenderTarget2D into(target);
        DrawState state = drawState();
        EXPECT_EQ(state.renderTarget, target.id());
        EXPECT_TRUE(state.hasViewport);
        EXPECT_EQ(state.viewport, Rect(0, 0, 64, 32));
        {
            // Back onto the scene inside: the scene's rectangle, not an empty viewport.
            const ScopedRenderTarget2D scene(none);
            state = drawState();
            EXPECT_EQ(state.renderTarget, DrawState::NoID);
            EXPECT_TRUE(state.hasViewport);
            EXPECT_EQ(state.viewport, Rect(0, 0, 800, 600));
        }
        // Ending the inner scope brings back the texture as well as its viewport.
        EXPECT_EQ(Graphics2D::GetRenderTarget()->id(), target.id());
        EXPECT_EQ(Graphics2D::GetViewport().value_or(Rect()), Rect(0, 0, 64, 32));
    }
    EXPECT_FALSE(Graphics2D::GetRenderTarget().has_value());
    EXPECT_FALSE(Graphics2D::GetViewport().has_value());

    // The same with a viewport set by hand, where the target is the scene before and during the
    // scope. The scope still sets the full 800 x 600 and then puts the small rectangle back.
    Graphics2D::SetViewport(Rect(1, 2, 3, 4));
    {
        const ScopedRenderTarget2D scene(none);
        EXPECT_EQ(Graphics2D::GetViewport().value_or(Rect()), Rect(0, 0, 800, 600));
    }
    EXPECT_EQ(Graphics2D::GetViewport().value_or(Rect()), Rect(1, 2, 3, 4));
}

TEST_F(Graphics2DTest, RenderTargetScopeHoldsTheSavedTextureUntilItEnds) {
    // Kept outside the blocks, because the texture is looked up by id after its handle is gone.
    AssetID id = 0;
    {
        // The optional lets the scope be made while the handle exists and outlive the block that
        // owns the handle.
        Optional<ScopedRenderTarget2D> outer;
        {
            const RenderTexture target(Point(16, 16));
            id = target.id();
            outer.emplace(target);
        }
        // The caller's handle is gone: the scope's own reference keeps the texture.
        const ScopedRenderTarget2D scene(none);
        // The current target is the scene now, so it cannot be what keeps the texture alive. The
        // saved target in the inner scope does.
        EXPECT_NE(textures().getObject(id), nullptr);
    }
    EXPECT_FALSE(Graphics2D::GetRenderTarget().has_value());
    // The inner scope ends first and makes the texture current again, then the outer one restores
    // the scene. With that the last reference is gone and the id finds nothing.
    EXPECT_EQ(textures().getObject(id), nullptr);
}

} // namespace graphics2d_test
} // namespace hvn
