// Script values that hold textures keep the GPU texture alive exactly as long as some value
// shares it: copies, regions, textured shapes, dynamic textures and optionals.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/text/unicode.hpp"
#include "framework/graphics/texture_d3d11.hpp"
#include "framework/script/script_module_data.hpp"
#include "tests/framework/script/script_test_engine.hpp"

namespace hvn {
namespace script_texture_lifetime_test {

using namespace AngelScript;

// Whether the texture subsystem still holds the texture.
bool Alive(uint32 id) {
    // Goes through the global engine instance because a script calls this as a plain function with
    // no object. A null object for the ID means that the texture is gone.
    return static_cast<CTexture_D3D11&>(*HalvernEngine::instance->getTexture()).getObject(id) != nullptr;
}

// Each stage saves a texture's ID as a plain number, drops one holder and prints whether the
// texture is still there. The number itself holds no share, so it can be asked about after the
// last holder has gone.
TEST(ScriptTextureLifetime, TheLastValueSharingATextureReleasesIt) {
    test::ScriptTestEngine engine;
    ASSERT_TRUE(engine.ready());
    // Must come before createFromCode, as the script's calls to Alive are resolved when it is
    // compiled.
    engine.host().getEngine()->RegisterGlobalFunction("bool Alive(uint32)", asFUNCTION(Alive), asCALL_CDECL);
    // The nested braces in the script end the life of b and then of a, so each Print after a brace
    // sees the state with that value destroyed.
    const ScriptID id = engine.host().createFromCode(Unicode::FromUTF8(R"(
void main() {
    uint32 circle;
    {
        TexturedCircle a = Circle(0, 0, 4)(Texture(Image(2, 2)));
        circle = a.texture.id();
        {
            TexturedCircle b = a;
        }
        Print << "one copy gone " << Alive(circle);
    }
    Print << "both gone " << Alive(circle);

    TextureRegion region = Texture(Image(2, 2))(0, 0, 1, 1);
    const uint32 shared = region.texture.id();
    TexturedQuad quad = region.rotated(1);
    region = TextureRegion();
    Print << "held by the quad " << Alive(shared);
    quad.texture = Texture();
    Print << "property replaced " << Alive(shared);

    DynamicTexture dynamic(Image(2, 2));
    Texture converted = dynamic;
    const uint32 dynamicId = dynamic.id();
    dynamic.release();
    Print << "held by the conversion " << Alive(dynamicId);
    converted.release();
    Print << "released " << Alive(dynamicId);

    Optional<Texture> held = Texture(Image(2, 2));
    const uint32 optional = held.value().id();
    held = none;
    Print << "optional emptied " << Alive(optional);
}
)"),
                                                     0);
    ASSERT_TRUE(engine.host().compiled(id));
    asIScriptContext* context = engine.host().getModule(id)->context;
    // Prepare reports failure with a negative number. If the script stops on an exception, its
    // text becomes the failure message.
    ASSERT_GE(context->Prepare(engine.host().getFunction(id, U"void main()")), 0);
    ASSERT_EQ(context->Execute(), asEXECUTION_FINISHED) << context->GetExceptionString();
    // Comparing the whole vector checks the order and number of lines as well as their text, so an
    // additional Print in the script needs an entry here.
    EXPECT_EQ(test::g_printed, (std::vector<std::string>{"one copy gone true", "both gone false", "held by the quad true",
                                                         "property replaced false", "held by the conversion true", "released false",
                                                         "optional emptied false"}));
}

} // namespace script_texture_lifetime_test
} // namespace hvn
