/*
 * Pushes states and draws into a Renderer2DCommands and checks the command list and the values its
 * entries point to. A pushed state stays pending until a draw, a buffer update or a commit records
 * it, and it is dropped if it equals the recorded value by then. Draws with no recorded change
 * between them merge into one. For most states a command's index picks a value from that state's
 * own list, where 0 is the frame-start value. Getters with Current in their names return what was
 * last pushed, and those taking an index return what was recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "framework/core/engine/engine.hpp"
#include "framework/graphics/renderer2d_commands.hpp"

namespace hvn {
namespace renderer2d_commands_test {

using Type = Renderer2DCommandType;

// With `from` set to the frame-start count, only what the test itself caused is left to compare. A
// start at or past the end gives an empty list.
std::vector<Type> TypesOf(const Array<Renderer2DCommand>& list, size_t from = 0) {
    std::vector<Type> types;
    for (size_t i = from; i < list.size(); ++i) types.push_back(list[i].type);
    return types;
}

// Commands recorded after the frame-start ones.
std::vector<Renderer2DCommand> Recorded(const Renderer2DCommands& c) {
    return {c.getList().begin() + Renderer2DCommands::FrameStartCommandCount, c.getList().end()};
}

// Handles of made-up IDs: an engine without a texture subsystem releases nothing.
struct TestTexture : Texture {
    explicit TestTexture(AssetID id) : Texture(id) {}
    // A weak pointer does not keep the handle alive, so it expires once the last real holder lets
    // go.
    std::weak_ptr<const void> holder() const { return m_handle; }
};

struct TestRenderTexture : RenderTexture {
    explicit TestRenderTexture(AssetID id) : RenderTexture(id) {}
};

struct TestPixelShader : PixelShader {
    explicit TestPixelShader(AssetID id) : PixelShader(id) {}
    std::weak_ptr<const void> holder() const { return m_handle; }
};

// The result is a plain Texture with the same handle, and the local object is gone on return, so
// the caller is left as the only holder. `watch` is optional and lets a test see when the handle
// is finally released.
Texture MakeTexture(AssetID id, std::weak_ptr<const void>* watch = nullptr) {
    TestTexture texture(id);
    if (watch) *watch = texture.holder();
    return texture;
}

TEST(Renderer2DCommands, FrameStartsWithCommandsForEveryState) {
    Renderer2DCommands c;
    std::vector<Type> expected = {Type::SetBuffers, Type::UpdateBuffers, Type::ColorMul, Type::ColorAdd,
                                  Type::BlendState, Type::RasterizerState};
    // Relies on the eight sampler types having consecutive enum values, as the texture types below
    // must too.
    for (uint32 s = 0; s < 8; ++s) expected.push_back(Type(uint32(Type::PSSampler0) + s));
    for (Type t : {Type::Transform, Type::SetPS, Type::SetRT, Type::ScissorRect, Type::Viewport}) expected.push_back(t);
    for (uint32 s = 0; s < 8; ++s) expected.push_back(Type(uint32(Type::PSTexture0) + s));
    expected.push_back(Type::SDFParams);
    expected.push_back(Type::InternalPSConstants);
    ASSERT_EQ(TypesOf(c.getList()), expected);
    // 6 + 8 + 5 + 8 + 2 = 29 commands. Other tests skip this many entries, so the constant must
    // match the real list.
    ASSERT_EQ(expected.size(), Renderer2DCommands::FrameStartCommandCount);
    for (const Renderer2DCommand& command : c.getList()) EXPECT_EQ(command.index, 0u);

    // Initial values.
    EXPECT_EQ(c.getColorMul(0), Float4(1, 1, 1, 1));
    EXPECT_EQ(c.getColorAdd(0), Float4(0, 0, 0, 0));
    EXPECT_EQ(c.getBlendState(0), BlendState(0));
    EXPECT_EQ(c.getRasterizerState(0), RasterizerState(2));
    EXPECT_EQ(c.getPSSamplerState(7, 0), SamplerState(7));
    EXPECT_EQ(c.getCombinedTransform(0), Mat3x2::Identity());
    // NoID means that no shader is set yet, so the first shape of a frame has to push one.
    EXPECT_EQ(c.getPS(0), Renderer2DCommands::NoID);
    EXPECT_FALSE(c.getRT(0).has_value());
    EXPECT_EQ(c.getScissorRect(0), Rect(0, 0, 0, 0));
    EXPECT_FALSE(c.getViewport(0).has_value());
    EXPECT_EQ(c.getPSTexture(3, 0), Renderer2DCommands::NoID);
    EXPECT_EQ(c.getMaxScaling(), 1.0f);
}

TEST(Renderer2DCommands, DrawsUnderOneStateMerge) {
    Renderer2DCommands c;
    c.pushStandardPS(5);
    c.pushDraw(6);
    c.pushDraw(12);
    c.pushStandardPS(5);  // no change
    c.pushDraw(3);
    // A draw stays pending so that later ones can join it; without the commit it would not be in
    // the list yet.
    c.commit();
    const std::vector<Renderer2DCommand> expected = {{Type::SetPS, 1}, {Type::Draw, 0}};
    EXPECT_EQ(Recorded(c), expected);
    // 6 + 12 + 3: pushing shader 5 a second time changes nothing, so it does not split the draw.
    EXPECT_EQ(c.getDraw(0), 21u);
    EXPECT_EQ(c.getPS(1), 5u);
}

TEST(Renderer2DCommands, StateSetBackBeforeTheNextDrawRecordsNothing) {
    Renderer2DCommands c;
    const BlendState x = BlendState(1), y = BlendState(2);
    c.pushBlendState(x);
    c.pushBlendState(BlendState(0));  // back to the recorded value
    c.pushDraw(6);
    // Even the draw is missing here, because it is still pending.
    EXPECT_EQ(TypesOf(c.getList(), Renderer2DCommands::FrameStartCommandCount), std::vector<Type>{});
    EXPECT_EQ(c.getCurrentBlendState(), BlendState(0));

    c.pushBlendState(x);
    c.pushBlendState(y);
    c.pushDraw(6);
    c.commit();
    // The first draw is written out before the new blend state. Only y was in force at a draw, so
    // it gets index 1 and x is never recorded.
    const std::vector<Renderer2DCommand> expected = {{Type::Draw, 0}, {Type::BlendState, 1}, {Type::Draw, 1}};
    EXPECT_EQ(Recorded(c), expected);
    EXPECT_EQ(c.getBlendState(1), y);

    // A NaN never equals anything: every push of it is a change.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    c.pushColorMul({nan, 1, 1, 1});
    c.pushDraw(3);
    c.pushColorMul({nan, 1, 1, 1});
    c.pushDraw(3);
    EXPECT_EQ(TypesOf(c.getList()).back(), Type::ColorMul);
    // Three commands from before, then ColorMul, Draw and ColorMul. The last draw is still pending
    // and not counted.
    EXPECT_EQ(c.getList().size(), Renderer2DCommands::FrameStartCommandCount + 6);
}

TEST(Renderer2DCommands, ChangesAreRecordedInTypeOrderAfterThePendingDraw) {
    // Declared before the recorder so that it is destroyed after it, when the recorder has let go
    // of its texture handles.
    const HalvernEngine engine{HalvernEngine::Factories{}};
    Renderer2DCommands c;
    c.pushDraw(6);
    c.pushInternalPSConstants({1, 2, 3, 4});
    c.pushPSTextureNone(2);  // already none: no change
    c.pushPSTexture(2, MakeTexture(9));
    c.pushScissorRect({1, 2, 3, 4});
    c.pushColorAdd({0.5f, 0, 0, 0});
    c.pushPSSamplerState(3, SamplerState(0));
    c.pushViewport(Rect(0, 0, 8, 8));
    c.pushColorMul({0.5f, 1, 1, 1});
    c.pushRasterizerState(RasterizerState(0));
    c.pushSDFParameters({1, 1, 1, 1});
    // The draw of 6 was made under the old states, so it is written out first. The pending changes
    // follow in the order of the enum, not in the order they were pushed.
    c.pushDraw(3);
    c.pushBlendState(BlendState(3));  // after the last draw: still recorded by the flush's commit
    c.commit();
    const std::vector<Type> expected = {Type::Draw,       Type::ColorMul,   Type::ColorAdd,  Type::RasterizerState,
                                        Type::PSSampler3, Type::ScissorRect, Type::Viewport, Type::PSTexture2,
                                        Type::SDFParams,  Type::InternalPSConstants, Type::Draw, Type::BlendState};
    EXPECT_EQ(TypesOf(c.getList(), Renderer2DCommands::FrameStartCommandCount), expected);
    EXPECT_EQ(c.getPSTexture(2, 1), 9u);
    EXPECT_EQ(c.getPSSamplerState(3, 1), SamplerState(0));
    ASSERT_TRUE(c.getViewport(1).has_value());
    EXPECT_EQ(*c.getViewport(1), Rect(0, 0, 8, 8));
    EXPECT_EQ(c.getDraw(0), 6u);
    EXPECT_EQ(c.getDraw(1), 3u);

    // Back to no viewport differs from a viewport; the same rectangle again does not.
    c.pushViewport(Rect(0, 0, 8, 8));
    // The viewport pushed above equals the recorded one, so the change to none that follows is the
    // next viewport entry, with index 2.
    c.pushDraw(3);
    c.pushViewport(none);
    c.commit();
    EXPECT_EQ(TypesOf(c.getList()).back(), Type::Viewport);
    EXPECT_FALSE(c.getViewport(2).has_value());
}

TEST(Renderer2DCommands, UpdateBuffersComesAfterThePendingDraw) {
    Renderer2DCommands c;
    c.pushDraw(6);
    c.pushColorMul({0, 0, 0, 1});
    // Writes out the pending draw and then the pending colour, although no draw has used that
    // colour yet. The draw after it therefore cannot merge with the first.
    c.pushUpdateBuffers(1);
    c.pushDraw(6);
    c.commit();
    const std::vector<Renderer2DCommand> expected = {
        {Type::Draw, 0}, {Type::ColorMul, 1}, {Type::UpdateBuffers, 1}, {Type::Draw, 1}};
    EXPECT_EQ(Recorded(c), expected);
}

TEST(Renderer2DCommands, ConstantBuffersKeepCallOrderAndTheirOwnData) {
    Renderer2DCommands c;
    // Default-made buffers are enough, since recording does not touch the GPU.
    const detail::ConstantBufferBase first, second;
    Float4 data[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    c.pushConstantBuffer(ShaderStage::Pixel, 1, first, data, 2);
    data[0] = {9, 9, 9, 9};  // the caller may reuse its data at once
    // Constant buffers are not sorted by type, stage or slot like the states: they keep the order
    // of the calls. Their indices start at 0, as the frame start records none.
    c.pushConstantBuffer(ShaderStage::Vertex, 0, second, data, 1);
    c.pushDraw(6);
    c.commit();
    const std::vector<Renderer2DCommand> expected = {
        {Type::SetConstantBuffer, 0}, {Type::SetConstantBuffer, 1}, {Type::Draw, 0}};
    EXPECT_EQ(Recorded(c), expected);
    const ConstantBufferCommand& a = c.getConstantBuffer(0);
    const ConstantBufferCommand& b = c.getConstantBuffer(1);
    EXPECT_EQ(a.stage, ShaderStage::Pixel);
    EXPECT_EQ(a.slot, 1u);
    EXPECT_EQ(a.num_vectors, 2u);
    EXPECT_EQ(c.getConstantData(a.offset)[0], Float4(1, 2, 3, 4));
    EXPECT_EQ(c.getConstantData(a.offset)[1], Float4(5, 6, 7, 8));
    // Offsets count vectors, not bytes: the first buffer took vectors 0 and 1, so the second
    // starts at 2.
    EXPECT_EQ(b.offset, 2u);
    EXPECT_EQ(c.getConstantData(b.offset)[0], Float4(9, 9, 9, 9));
}

TEST(Renderer2DCommands, TexturesAndCustomShadersAreHeldUntilReset) {
    const HalvernEngine engine{HalvernEngine::Factories{}};
    Renderer2DCommands c;
    std::weak_ptr<const void> texture, shader;
    {
        // The caller's handle is a temporary that dies with this statement, so from here on only
        // the recorder keeps the texture alive.
        c.pushPSTexture(0, MakeTexture(7, &texture));
        const TestPixelShader ps(40);
        shader = ps.holder();
        c.pushCustomPS(ps);
        c.pushDraw(6);
    }  // the caller's handles are gone
    EXPECT_FALSE(texture.expired());
    EXPECT_FALSE(shader.expired());
    c.commit();
    // The commands refer to assets by ID only, so the handles are kept through the commit and
    // dropped here.
    c.reset();
    EXPECT_TRUE(texture.expired());
    EXPECT_TRUE(shader.expired());

    // Render targets compare by texture ID.
    c.pushRT(TestRenderTexture(3));
    // A second handle object made from the same ID: comparing handles instead of IDs would see a
    // change here.
    c.pushRT(TestRenderTexture(3));  // same ID: no change
    EXPECT_EQ(c.getCurrentRT()->id(), 3u);
    c.commit();
    EXPECT_EQ(TypesOf(c.getList()).back(), Type::SetRT);
}

TEST(Renderer2DCommands, ResetCarriesStatesOverButNotShadersOrTextures) {
    const HalvernEngine engine{HalvernEngine::Factories{}};
    Renderer2DCommands c;
    c.pushColorMul({0.5f, 0.5f, 0.5f, 1});
    c.pushStandardPS(2);
    c.pushPSTexture(1, MakeTexture(11));
    c.pushLocalTransform(Mat3x2::Scale(2));
    c.pushDraw(6);
    c.commit();
    c.reset();
    ASSERT_EQ(c.getList().size(), Renderer2DCommands::FrameStartCommandCount);
    EXPECT_EQ(c.getColorMul(0), Float4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(c.getCurrentColorMul(), Float4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(c.getCombinedTransform(0), Mat3x2::Scale(2));
    EXPECT_EQ(c.getCurrentLocalTransform(), Mat3x2::Scale(2));
    // The scaling comes from the transform that was carried over, and does not fall back to 1.
    EXPECT_FLOAT_EQ(c.getMaxScaling(), 2);
    // The reset let go of the handles, so shaders and textures start again at NoID instead of
    // naming assets nobody holds.
    EXPECT_EQ(c.getPS(0), Renderer2DCommands::NoID);
    EXPECT_EQ(c.getCurrentPS(), Renderer2DCommands::NoID);
    EXPECT_EQ(c.getPSTexture(1, 0), Renderer2DCommands::NoID);
    EXPECT_EQ(c.getCurrentPSTexture(1), Renderer2DCommands::NoID);

    // The first shape records its shader again, even the one the last frame ended with.
    c.pushStandardPS(2);
    // Equal to the colour carried over, so it records nothing and only the shader appears before
    // the draw.
    c.pushColorMul({0.5f, 0.5f, 0.5f, 1});
    c.pushDraw(6);
    c.commit();
    const std::vector<Renderer2DCommand> expected = {{Type::SetPS, 1}, {Type::Draw, 0}};
    EXPECT_EQ(Recorded(c), expected);
}

TEST(Renderer2DCommands, TransformsCombineLocalThenCamera) {
    Renderer2DCommands c;
    const Mat3x2 camera = Mat3x2::Translate(100, 0);
    c.pushCameraTransform(camera);
    c.pushLocalTransform(Mat3x2::Scale(2));
    // The local transform applies first: x = 1 is scaled to 2 and then moved to 102. In the other
    // order it would be (1 + 100) * 2 = 202, with a translation of 200 in the matrix.
    EXPECT_EQ(c.getCurrentCombinedTransform(), Mat3x2(2, 0, 0, 2, 100, 0));
    EXPECT_FLOAT_EQ(c.getMaxScaling(), 2);
    c.pushDraw(6);
    c.commit();
    EXPECT_EQ(c.getCombinedTransform(1), Mat3x2(2, 0, 0, 2, 100, 0));

    // A camera change that brings the combined matrix back to the recorded one cancels itself.
    c.pushCameraTransform(Mat3x2::Translate(50, 0));
    c.pushCameraTransform(camera);
    c.pushDraw(6);
    c.commit();
    EXPECT_EQ(TypesOf(c.getList()).back(), Type::Draw);
    // Transform and Draw from the first part, plus one more Draw: the commit had closed the
    // earlier one, so the new draw could not join it.
    EXPECT_EQ(c.getList().size(), Renderer2DCommands::FrameStartCommandCount + 3);

    // So does a local change undone by the camera, while pending.
    c.pushLocalTransform(Mat3x2::Scale(2).translated(-10, 0));
    // The local part gives 2x - 10 and the camera adds 110, which is 2x + 100 again, the recorded
    // matrix.
    c.pushCameraTransform(Mat3x2::Translate(110, 0));
    c.pushDraw(6);
    EXPECT_EQ(c.getList().size(), Renderer2DCommands::FrameStartCommandCount + 3);

    c.pushLocalTransform(Mat3x2::Rotate(0.7));
    // A rotation changes no lengths, so the scaling is 1 up to rounding. It follows the pushed
    // transform at once, without waiting for a draw.
    EXPECT_NEAR(c.getMaxScaling(), 1, 1e-6);
    c.pushLocalTransform(Mat3x2::Rotate(0.7).scaled(3));
    EXPECT_NEAR(c.getMaxScaling(), 3, 1e-5);
}

} // namespace renderer2d_commands_test
} // namespace hvn
