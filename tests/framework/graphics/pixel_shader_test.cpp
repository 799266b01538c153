// Shader handles, constant buffers, the scoped custom shader and the Gaussian blur pass as the
// recording renderer receives it.
#include <gtest/gtest.h>

#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/graphics/constant_buffer_base.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture_region.hpp"
#include "tests/framework/graphics/texture_engine.hpp"
#include "tests/support/test_data_dir.hpp"

namespace hvn {
namespace pixel_shader_test {

// The tests run in a fresh TextureEngine fixture and look results up by asset ID in the shader
// registry, or in the draw call the renderer recorded. The nested scopes matter: handles and
// scoped shaders do their work when destroyed, so the expectations after a closing brace check
// what was released or put back. Graphics2D's current custom shader is state shared by the scoped
// shader and the blur, and their tests end by checking that it is unset.
FilePath Data(const char* name) { return Unicode::FromUTF8(test::DataPath(name)); }

class PixelShaderTest : public test::TextureEngine {};

TEST_F(PixelShaderTest, HandlesShareTheShaderAndTheLastReleasesIt) {
    AssetID id = 0;
    {
        const PixelShader shader(Data("tint.ps.hlsl"), {{U"PSConstants2D", 0}});
        ASSERT_TRUE(shader);
        // The plain ID keeps nothing alive, so the registry can still be asked about it once both
        // handles are gone.
        id = shader.id();
        const PixelShader copy = shader;
        EXPECT_EQ(copy, shader);
        EXPECT_FALSE(shaders().getBinaryPS(id).empty());
    }
    EXPECT_TRUE(shaders().getBinaryPS(id).empty());
    // A failed load throws nothing: the handle just converts to false.
    EXPECT_FALSE(PixelShader(Data("missing.ps"), {}));
    EXPECT_TRUE(PixelShader().isEmpty());
    EXPECT_FALSE(VertexShader(Data("missing.vs"), {}));
    EXPECT_NE(shaders().getEnginePS(1).id(), 0u);
}

TEST_F(PixelShaderTest, ConstantBufferIsMadeOnItsFirstUpdate) {
    const detail::ConstantBufferBase never(48, &device());
    EXPECT_FALSE(never.isCreated());
    const detail::ConstantBufferBase buffer(48, &device());
    // Twelve floats are 48 bytes, the size the buffer was given; the eight that are not listed are
    // zero.
    const float data[12] = {1, 2, 3, 4};
    // The object is const and still creates its buffer here, so creation happens behind a const
    // interface.
    EXPECT_TRUE(buffer.update(data, sizeof data));
    EXPECT_TRUE(buffer.isCreated());
    EXPECT_FALSE(detail::ConstantBufferBase().update(data, sizeof data));
}

TEST_F(PixelShaderTest, ScopedCustomShaderRestoresWhatItFound) {
    const PixelShader a(Data("tint.ps.hlsl"), {});
    const PixelShader& blur = shaders().getEnginePS(1);
    EXPECT_FALSE(Graphics2D::GetCustomPixelShader().has_value());
    {
        const ScopedCustomShader2D outer(a);
        EXPECT_EQ(Graphics2D::GetCustomPixelShader()->id(), a.id());
        {
            const ScopedCustomShader2D inner(blur);
            EXPECT_EQ(Graphics2D::GetCustomPixelShader()->id(), blur.id());
            // The value none is an override of its own, which switches the custom shader off
            // rather than leaving the inner one in force. Destruction runs in reverse order, so
            // this goes first and puts back blur, then the inner scope puts back a.
            const ScopedCustomShader2D off(none);
            EXPECT_FALSE(Graphics2D::GetCustomPixelShader().has_value());
        }
        EXPECT_EQ(Graphics2D::GetCustomPixelShader()->id(), a.id());
    }
    EXPECT_FALSE(Graphics2D::GetCustomPixelShader().has_value());
}

TEST_F(PixelShaderTest, GaussianBlurRefusesBadArguments) {
    const Texture source{Image(256, 256, Color(255))};
    const RenderTexture small(Point(128, 128));
    const RenderTexture same(Point(256, 256));
    struct Case {
        TextureRegion from;
        RenderTexture to;
        const char32_t* message;
    };
    // An empty target must be named as such and not as a size mismatch. The last row has equal
    // sizes, so only the check for reading and writing one texture can refuse it.
    const Case cases[] = {
        {TextureRegion(), same, U"Shader::GaussianBlur(): !from.texture"},
        {TextureRegion(source), RenderTexture(), U"Shader::GaussianBlur(): !to"},
        {TextureRegion(source), small, U"Shader::GaussianBlur(): from.size != to.size()"},
        {TextureRegion(same), same, U"Shader::GaussianBlur(): from.texture == to"},
    };
    for (const Case& c : cases) {
        try {
            Shader::GaussianBlur(c.from, c.to, Vec2(1, 0));
            // Reached only if the call returned. ADD_FAILURE does not throw, so the remaining
            // cases still run.
            ADD_FAILURE() << "no throw";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), String(c.message));
        }
    }
    // The arguments are checked before anything is recorded, so a caught error leaves no draw
    // behind.
    EXPECT_TRUE(renderer().pending().empty());
}

TEST_F(PixelShaderTest, GaussianBlurDrawsThroughTheEngineBlurIntoTheTarget) {
    const Texture source{Image(256, 128, Color(255))};
    const RenderTexture target(Point(256, 128));
    Shader::GaussianBlur(source, target, Vec2(0, 2));  // a texture is its whole region
    const DrawCall call = takeCall();
    EXPECT_EQ(call.kind, DrawKind::TextureRegion);
    EXPECT_EQ(call.state.texture, source.id());
    EXPECT_EQ(call.state.customPS, shaders().getEnginePS(1).id());
    EXPECT_EQ(call.state.renderTarget, target.id());
    EXPECT_TRUE(call.state.hasViewport);
    EXPECT_EQ(call.state.viewport, Rect(0, 0, 256, 128));
    // Preset 2 has blending off, so the blurred colour replaces what the target held instead of
    // mixing with it.
    EXPECT_EQ(call.state.blend, BlendState(2));
    EXPECT_EQ(call.state.rasterizer, RasterizerState(2));
    EXPECT_EQ(call.state.sampler0, SamplerState(7));
    // The first two are the size of one texel in texture coordinates, the last two the direction
    // as passed in.
    EXPECT_EQ(call.state.internalPSConstants, Float4(1 / 256.0f, 1 / 128.0f, 0, 2));
    EXPECT_EQ(call.args, (std::vector<float>{0, 0, 256, 128, 0, 0, 1, 1, 1, 1, 1, 1}));
    // Everything it set is back.
    EXPECT_FALSE(Graphics2D::GetCustomPixelShader().has_value());
    EXPECT_FALSE(Graphics2D::GetRenderTarget().has_value());
    EXPECT_FALSE(Graphics2D::GetViewport().has_value());
    EXPECT_EQ(Graphics2D::GetBlendState(), BlendState());
}

} // namespace pixel_shader_test
}  // namespace hvn
