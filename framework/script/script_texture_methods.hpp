#pragma once
// The members that Texture and DynamicTexture share: DynamicTexture adds no data to Texture, so
// the same functions serve both script types.
namespace AngelScript {
class asIScriptEngine;
} // namespace AngelScript

namespace hvn {
class Texture;
}

namespace hvn::detail {

// Runs the handle's virtual destructor in place, so it destroys a derived handle correctly too.
void DestructTexture(Texture* self);

// From release() to rotatedAt(), in registration order; equalsDeclaration names the type's own
// opEquals.
void RegisterTextureMethods(AngelScript::asIScriptEngine* engine, const char* type, const char* equalsDeclaration);

// "TextureRegion opImplConv() const": the whole texture as a region.
void RegisterTextureToRegion(AngelScript::asIScriptEngine* engine, const char* type);

} // namespace hvn::detail
