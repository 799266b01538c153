// The script types TextureFormat (a pixel format with the constants of the namespace
// TextureFormat) and Texture (a shared GPU texture handle: made from images, files, emoji and
// icons; measured, drawn and cut into regions), and the enumerations TextureFormatValue and
// TextureDesc.
#include <angelscript.h>

#include <iterator>
#include <new>
#include <string>
#include <utility>

#include "framework/font/emoji_icon.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"
#include "framework/media/texture_region.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_texture_methods.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// The position in this table matters as well as the pairing. RegisterTextureFormat uses the pair
// for the enumeration, but binds name i to FormatConstants[i] for the namespace, so row i has to
// carry the enum value i for both to agree.
constexpr std::pair<const char*, TextureFormatValue> FormatValues[] = {
    {"Unknown", TextureFormatValue::Unknown},
    {"R8G8B8A8_Unorm", TextureFormatValue::R8G8B8A8_Unorm},
    {"R8G8B8A8_Unorm_SRGB", TextureFormatValue::R8G8B8A8_Unorm_SRGB},
    {"R16G16_Float", TextureFormatValue::R16G16_Float},
    {"R32_Float", TextureFormatValue::R32_Float},
    {"R10G10B10A2_Unorm", TextureFormatValue::R10G10B10A2_Unorm},
    {"R11G11B10_UFloat", TextureFormatValue::R11G11B10_UFloat},
    {"R16G16B16A16_Float", TextureFormatValue::R16G16B16A16_Float},
    {"R32G32_Float", TextureFormatValue::R32G32_Float},
    {"R32G32B32A32_Float", TextureFormatValue::R32G32B32A32_Float},
};

// The namespace constants' storage: one int32 per value, read-only for scripts.
constexpr int32 FormatConstants[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// This compares lengths only, so a format added to one table and not the other stops the build.
// Keeping the order the same is up to whoever edits the tables.
static_assert(std::size(FormatConstants) == std::size(FormatValues));

// The engine passes raw memory, so the value is built with placement new. The object pointer comes
// last in each of these functions to suit asCALL_CDECL_OBJLAST.
void ConstructFormat(TextureFormat* self) { new (self) TextureFormat(); }
void CopyConstructFormat(const TextureFormat& other, TextureFormat* self) { new (self) TextureFormat(other); }
void ConstructFormatValue(TextureFormatValue value, TextureFormat* self) { new (self) TextureFormat(value); }
bool FormatEquals(const TextureFormat& other, const TextureFormat* self) { return *self == other; }

void ConstructTexture(Texture* self) { new (self) Texture(); }
// Assigning would be wrong at this point: the target memory holds no Texture yet, and operator=
// would work on a handle that was never constructed.
void CopyConstructTexture(const Texture& other, Texture* self) { new (self) Texture(other); }
void ConstructTextureImage(const Image& image, TextureDesc desc, Texture* self) { new (self) Texture(image, desc); }
// Wrapping the string in FilePath selects the constructor that takes a path. Scripts pass plain
// strings and never see the FilePath type in this declaration.
void ConstructTextureFile(const String& path, TextureDesc desc, Texture* self) { new (self) Texture(FilePath(path), desc); }
// Both strings are paths, so their order is all that tells them apart: the first supplies the
// colour and the second the alpha.
void ConstructTextureRgbAlpha(const String& rgb, const String& alpha, TextureDesc desc, Texture* self) {
    new (self) Texture(FilePath(rgb), FilePath(alpha), desc);
}
// A single colour stands in place of the first file, and only the alpha comes from a path.
void ConstructTextureColorAlpha(const Color& rgb, const String& alpha, TextureDesc desc, Texture* self) {
    new (self) Texture(rgb, FilePath(alpha), desc);
}
void ConstructTextureEmoji(const Emoji& emoji, TextureDesc desc, Texture* self) { new (self) Texture(emoji, desc); }
void ConstructTextureIcon(const Icon& icon, TextureDesc desc, Texture* self) { new (self) Texture(icon, desc); }

// The negation makes a script's test of a texture succeed when it holds something and fail for an
// empty one.
bool TextureToBool(const Texture* self) { return !self->isEmpty(); }
TextureRegion TextureToRegion(const Texture* self) { return TextureRegion(*self); }

} // namespace

// This and the Register functions that follow stand outside the unnamed namespace, so other source
// files can link to them. It ends the object's life without freeing the memory, which belongs to
// the engine.
void DestructTexture(Texture* self) { self->~Texture(); }

// Adds the methods to whichever script type t names, so one list can serve several types. Each
// function is bound as a member of Texture, so an object of that script type must be usable as a
// Texture at its own address. The type has to be registered already, along with the types the
// declarations name, such as Point, Rect, RectF, Vec2 and TextureRegion.
void RegisterTextureMethods(asIScriptEngine* engine, const char* t, const char* equalsDeclaration) {
    using T = Texture;
    // Fixes the calling convention for true member functions. A free function that takes the
    // object as a parameter must be registered without this helper, as the conversion to bool
    // below is.
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectMethod(t, declaration, function, asCALL_THISCALL);
    };
    method("void release()", asMETHOD(T, release));
    engine->RegisterObjectMethod(t, "bool opImplConv() const", asFUNCTION(TextureToBool), asCALL_CDECL_OBJLAST);
    method("bool isEmpty() const", asMETHOD(T, isEmpty));
    method("uint32 id() const", asMETHOD(T, id));
    // The caller supplies the whole declaration because its parameter names a script type, which
    // varies with t, while the member bound to it stays the same.
    method(equalsDeclaration, asMETHOD(T, operator==));
    method("int32 width() const", asMETHOD(T, width));
    method("int32 height() const", asMETHOD(T, height));
    method("Point size() const", asMETHOD(T, size));
    method("TextureDesc getDesc() const", asMETHOD(T, getDesc));
    method("bool isMipped() const", asMETHOD(T, isMipped));
    method("bool isSDF() const", asMETHOD(T, isSDF));

    // Integer positions yield a Rect and floating-point ones a RectF. In a script, region(10, 20)
    // takes this overload, while region(10.5, 20.5) takes the one for double.
    method("Rect region(int32, int32) const", asMETHODPR(T, region, (int32, int32) const, Rect));
    // Only this overload has a default, so a call without arguments is unambiguous and returns a
    // Rect at the origin. A default on the Vec2 overload as well would make that call ambiguous.
    method("Rect region(const Point& in = Point(0, 0)) const", asMETHODPR(T, region, (const Point&) const, Rect));
    method("RectF region(double, double) const", asMETHODPR(T, region, (double, double) const, RectF));
    method("RectF region(const Vec2& in) const", asMETHODPR(T, region, (const Vec2&) const, RectF));
    method("RectF regionAt(double, double) const", asMETHODPR(T, regionAt, (double, double) const, RectF));
    method("RectF regionAt(const Vec2& in) const", asMETHODPR(T, regionAt, (const Vec2&) const, RectF));

    // This and the two similar calls below are templates that TextureRegion also uses, so a change
    // to their declarations affects both script types, and both C++ classes must offer the members
    // they bind.
    RegisterRectangleDrawing<T>(engine, t);

    // opCall is the script's call operator, so texture(x, y, w, h) yields a TextureRegion. Six
    // overloads of operator() are bound, and each needs its signature spelled out for asMETHODPR
    // to choose the right one.
    method("TextureRegion opCall(double, double, double, double) const",
           asMETHODPR(T, operator(), (double, double, double, double) const, TextureRegion));
    method("TextureRegion opCall(const Vec2& in, double, double) const",
           asMETHODPR(T, operator(), (const Vec2&, double, double) const, TextureRegion));
    method("TextureRegion opCall(double, double, double) const", asMETHODPR(T, operator(), (double, double, double) const, TextureRegion));
    method("TextureRegion opCall(double, double, const Vec2& in) const",
           asMETHODPR(T, operator(), (double, double, const Vec2&) const, TextureRegion));
    method("TextureRegion opCall(const Vec2& in, const Vec2& in) const",
           asMETHODPR(T, operator(), (const Vec2&, const Vec2&) const, TextureRegion));
    method("TextureRegion opCall(const RectF& in) const", asMETHODPR(T, operator(), (const RectF&) const, TextureRegion));
    // Takes the same argument shapes as two of the overloads above, so it needs a name of its own
    // to be told apart from opCall.
    method("TextureRegion uv(double, double, double, double) const", asMETHODPR(T, uv, (double, double, double, double) const, TextureRegion));
    method("TextureRegion uv(const RectF& in) const", asMETHODPR(T, uv, (const RectF&) const, TextureRegion));
    RegisterRegionReshaping<T>(engine, t);
    method("TextureRegion repeated(double, double) const", asMETHODPR(T, repeated, (double, double) const, TextureRegion));
    method("TextureRegion repeated(const Vec2& in) const", asMETHODPR(T, repeated, (const Vec2&) const, TextureRegion));
    method("TextureRegion mapped(double, double) const", asMETHODPR(T, mapped, (double, double) const, TextureRegion));
    method("TextureRegion mapped(const Vec2& in) const", asMETHODPR(T, mapped, (const Vec2&) const, TextureRegion));
    RegisterFittingAndTurning<T>(engine, t);
}

// Kept apart from RegisterTextureMethods, so a caller can register the methods for a type without
// also giving it the implicit conversion to TextureRegion.
void RegisterTextureToRegion(asIScriptEngine* engine, const char* t) {
    engine->RegisterObjectMethod(t, "TextureRegion opImplConv() const", asFUNCTION(TextureToRegion), asCALL_CDECL_OBJLAST);
}

void RegisterTextureFormat(asIScriptEngine* engine) {
    // The values are copied into the engine as int, and this runs before the namespace changes
    // below.
    for (const auto& [name, value] : FormatValues) engine->RegisterEnumValue("TextureFormatValue", name, static_cast<int>(value));

    const char* t = "TextureFormat";
    // TextureFormat gets constructors and a comparison, but no destructor or assignment as Texture
    // does. A member that owned a resource would call for both.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructFormat), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const TextureFormat &in)", asFUNCTION(CopyConstructFormat), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(TextureFormatValue value)", asFUNCTION(ConstructFormatValue), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool opEquals(const TextureFormat& in) const", asFUNCTION(FormatEquals), asCALL_CDECL_OBJLAST);

    engine->SetDefaultNamespace("TextureFormat");
    for (std::size_t i = 0; i < std::size(FormatValues); ++i) {
        // The engine parses the text during the call, so the string may be rebuilt on each pass.
        // For i = 1 it reads "const TextureFormatValue R8G8B8A8_Unorm" and is bound to
        // FormatConstants[1], whose value is 1.
        const std::string declaration = std::string("const TextureFormatValue ") + FormatValues[i].first;
        // The address is kept for as long as the constant exists in the engine, which is why the
        // storage is a table at namespace scope and not a local.
        engine->RegisterGlobalProperty(declaration.c_str(), const_cast<int32*>(&FormatConstants[i]));
    }
    engine->SetDefaultNamespace("");
}

void RegisterTexture(asIScriptEngine* engine) {
    // A local table is enough in this case: the loop passes each value by copy, and nothing keeps
    // a pointer into it.
    constexpr std::pair<const char*, TextureDesc> descs[] = {
        {"Unmipped", TextureDesc::Unmipped}, {"UnmippedSRGB", TextureDesc::UnmippedSRGB}, {"Mipped", TextureDesc::Mipped},
        {"MippedSRGB", TextureDesc::MippedSRGB}, {"SDF", TextureDesc::SDF}, {"For3D", TextureDesc::For3D},
    };
    for (const auto& [name, value] : descs) engine->RegisterEnumValue("TextureDesc", name, static_cast<int>(value));

    const char* t = "Texture";
    // The behaviour and the convention are fixed, so each function passed in must take its object
    // pointer last. The destructor needs a different behaviour and is registered directly.
    const auto construct = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, declaration, function, asCALL_CDECL_OBJLAST);
    };
    construct("void f()", asFUNCTION(ConstructTexture));
    construct("void f(const Texture& in)", asFUNCTION(CopyConstructTexture));
    // Scripts hold Texture by value, so the engine must run the C++ destructor when a variable
    // ends; otherwise the handle inside it would never be given up.
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructTexture), asCALL_CDECL_OBJLAST);
    // The default TextureDesc depends on the source. Images and files are Unmipped unless the
    // script says otherwise, while emoji and icons are Mipped. Texture("a.png") therefore reaches
    // ConstructTextureFile with Unmipped.
    construct("void f(const Image& in, TextureDesc = TextureDesc::Unmipped)", asFUNCTION(ConstructTextureImage));
    construct("void f(const String& in, TextureDesc = TextureDesc::Unmipped)", asFUNCTION(ConstructTextureFile));
    construct("void f(const String& in, const String& in, TextureDesc = TextureDesc::Unmipped)", asFUNCTION(ConstructTextureRgbAlpha));
    construct("void f(const Color& in, const String& in, TextureDesc = TextureDesc::Unmipped)", asFUNCTION(ConstructTextureColorAlpha));
    construct("void f(const Emoji& in, TextureDesc = TextureDesc::Mipped)", asFUNCTION(ConstructTextureEmoji));
    construct("void f(const Icon& in, TextureDesc = TextureDesc::Mipped)", asFUNCTION(ConstructTextureIcon));

    // The signature picks the copy assignment among the possible forms of operator=, and the
    // returned reference lets scripts chain assignments.
    engine->RegisterObjectMethod(t, "Texture& opAssign(const Texture& in)", asMETHODPR(Texture, operator=, (const Texture&), Texture&),
                                 asCALL_THISCALL);
    RegisterTextureMethods(engine, t, "bool opEquals(const Texture& in)");
    RegisterTextureToRegion(engine, t);
}

} // namespace hvn::detail
