// The script types Emoji (an emoji's code points) and Icon (a code of the icon faces and a pixel
// size), and their namespaces that turn them into images.
#include <angelscript.h>

#include <new>

#include "framework/font/emoji_icon.hpp"
#include "framework/script/registrars.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

void ConstructDefaultEmoji(Emoji* self) { new (self) Emoji(); }
void CopyConstructEmoji(const Emoji& other, Emoji* self) { new (self) Emoji(other); }
void ConstructEmojiText(const String& text, Emoji* self) { new (self) Emoji(text); }
// Ends the object's life without freeing its memory, which the engine allocated and releases
// itself. It is the counterpart of the placement new in the wrappers above.
void DestructEmoji(Emoji* self) { self->~Emoji(); }
// Takes the String reference that the script declaration promises and leaves any conversion for
// Emoji::CreateImage to the C++ compiler.
Image EmojiImage(const String& text) { return Emoji::CreateImage(text); }
Image EmojiSilhouette(const String& text) { return Emoji::CreateSilhouetteImage(text); }

void CopyConstructIcon(const Icon& other, Icon* self) { new (self) Icon(other); }
void ConstructIcon(uint32 code, int32 size, Icon* self) { new (self) Icon(code, size); }

// The engine wants an address of storage that outlives it.
constexpr Point EmojiImageSize = Emoji::ImageSize;

} // namespace

void RegisterEmoji(asIScriptEngine* engine) {
    const char* t = "Emoji";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructDefaultEmoji), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Emoji& in)", asFUNCTION(CopyConstructEmoji), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructEmoji), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const String& in)", asFUNCTION(ConstructEmojiText), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Emoji& opAssign(const Emoji& in)", asMETHODPR(Emoji, operator=, (const Emoji&), Emoji&), asCALL_THISCALL);

    // The namespace has the type's own name, so scripts write Emoji::ImageSize and
    // Emoji::CreateImage as if they were static members.
    engine->SetDefaultNamespace("Emoji");
    // RegisterGlobalProperty takes a non-const pointer, hence the cast. The const in the
    // declaration is what stops scripts from assigning to it; without it a script could write to a
    // constexpr object.
    engine->RegisterGlobalProperty("const Point ImageSize", const_cast<Point*>(&EmojiImageSize));
    engine->RegisterGlobalFunction("Image CreateImage(const String& in)", asFUNCTION(EmojiImage), asCALL_CDECL);
    engine->RegisterGlobalFunction("Image CreateSilhouetteImage(const String& in)", asFUNCTION(EmojiSilhouette), asCALL_CDECL);
    // Leaving the namespace set would put whatever is registered next under Emoji.
    engine->SetDefaultNamespace("");
}

void RegisterIcon(asIScriptEngine* engine) {
    const char* t = "Icon";
    engine->RegisterObjectProperty(t, "uint32 code", asOFFSET(Icon, code));
    engine->RegisterObjectProperty(t, "int32 size", asOFFSET(Icon, size));
    // Unlike Emoji, Icon gets no destruct behaviour here, so it must not come to hold anything
    // that needs releasing unless one is added.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Icon &in)", asFUNCTION(CopyConstructIcon), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(uint32 code, int32 size)", asFUNCTION(ConstructIcon), asCALL_CDECL_OBJLAST);

    engine->SetDefaultNamespace("Icon");
    // No wrapper stands between, so Icon::CreateImage itself must take a 32-bit code and size in
    // this order, and it must not be overloaded, or asFUNCTION could not pick one.
    engine->RegisterGlobalFunction("Image CreateImage(uint32 code, int32 size)", asFUNCTION(Icon::CreateImage), asCALL_CDECL);
    engine->RegisterGlobalFunction("Image CreateMSDFImage(uint32 code, double scale)", asFUNCTION(Icon::CreateMSDFImage), asCALL_CDECL);
    engine->SetDefaultNamespace("");
}

} // namespace hvn::detail
