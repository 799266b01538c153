// The script type DynamicTexture: a Texture whose pixels a script can replace from a colour or an
// image. It answers every Texture member with the same functions, and converts to Texture.
#include <angelscript.h>

#include <new>

#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_texture_methods.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

using D = DynamicTexture;

void CopyConstructDynamic(const D& other, D* self) { new (self) D(other); }
void ConstructImage(const Image& image, const TextureFormat& format, TextureDesc desc, D* self) { new (self) D(image, format, desc); }
// A Texture handle sharing the asset.
Texture ToTexture(const D* self) { return Texture(*self); }

} // namespace

void RegisterDynamicTexture(asIScriptEngine* engine) {
    const char* t = "DynamicTexture";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct<D>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const DynamicTexture& in)", asFUNCTION(CopyConstructDynamic), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructTexture), asCALL_CDECL_OBJLAST);
    // DynamicTexture(image) alone becomes (image, R8G8B8A8_Unorm, Unmipped). TextureFormat and
    // TextureDesc must be declared to the engine before this, as the signature names them.
    engine->RegisterObjectBehaviour(
        t, asBEHAVE_CONSTRUCT,
        "void f(const Image& in, const TextureFormat& in format = TextureFormat::R8G8B8A8_Unorm, TextureDesc desc = TextureDesc::Unmipped)",
        asFUNCTION(ConstructImage), asCALL_CDECL_OBJLAST);

    engine->RegisterObjectMethod(t, "DynamicTexture& opAssign(const DynamicTexture& in)", asMETHODPR(D, operator=, (const D&), D&),
                                 asCALL_THISCALL);
    // The equality declaration is passed in because its parameter is this type's own name, which
    // the helper shared with Texture could not write for itself.
    RegisterTextureMethods(engine, t, "bool opEquals(const DynamicTexture& in)");
    // The conversion is implicit, so a script can pass a DynamicTexture where a Texture is taken.
    engine->RegisterObjectMethod(t, "Texture opImplConv() const", asFUNCTION(ToTexture), asCALL_CDECL_OBJLAST);
    RegisterTextureToRegion(engine, t);

    // Fixes the type name and the calling convention, so only pointers to member functions may go
    // through it, not free functions such as ToTexture.
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectMethod(t, declaration, function, asCALL_THISCALL);
    };
    // The trailing const is part of the overload's type and must match: both colour fills and
    // fillRegion from an image are const members, while fill from an image is not. The script
    // declarations leave const out, so a script cannot call these on a const DynamicTexture.
    method("bool fill(const ColorF& in)", asMETHODPR(D, fill, (const ColorF&) const, bool));
    method("bool fillRegion(const ColorF& in, const Rect& in)", asMETHODPR(D, fillRegion, (const ColorF&, const Rect&) const, bool));
    method("bool fill(const Image& in)", asMETHODPR(D, fill, (const Image&), bool));
    method("bool fillRegion(const Image& in, const Rect& in)", asMETHODPR(D, fillRegion, (const Image&, const Rect&) const, bool));
    method("bool fillIfNotBusy(const Image& in)", asMETHOD(D, fillIfNotBusy));
    method("bool fillRegionIfNotBusy(const Image& in, const Rect& in)", asMETHOD(D, fillRegionIfNotBusy));
}

} // namespace hvn::detail
