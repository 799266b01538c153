// The enumerations Typeface and FontStyle, the script type Font (a shared font handle) and
// DrawableText (a font and a text, measured and drawn with a line spacing of 1.0).
#include <angelscript.h>

#include <algorithm>
#include <array>
#include <new>
#include <string>

#include "framework/font/font.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_format.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Gives scripts the native font and text types: small wrapper functions adapt native constructors,
// destructors and calls to forms the AngelScript engine can invoke, and the Register functions
// bind them to script declarations. A script builds a Font, calls it with values to get a
// DrawableText, then measures or draws that text. The wrappers that take self last go with
// asCALL_CDECL_OBJLAST; TextOfValues uses the generic convention, since its argument types are
// known only at run time. The types themselves must already be declared in the engine, because
// only their members and values are added here.
void ConstructFont(Font* self) { new (self) Font(); }
// The engine supplies raw memory for self, so the copy is built with placement new; an assignment
// would act on an object that doesn't exist yet.
void CopyConstructFont(const Font& other, Font* self) { new (self) Font(other); }
void ConstructTypeface(int32 size, Typeface typeface, FontStyle style, Font* self) { new (self) Font(size, typeface, style); }
void ConstructFontFile(int32 size, const String& path, FontStyle style, Font* self) { new (self) Font(size, FilePath(path), style); }
void DestructFont(Font* self) { self->~Font(); }
bool FontToBool(const Font* self) { return !self->isEmpty(); }
// Serves font() with no arguments, which the generic overloads don't cover because they start at
// one argument.
DrawableText EmptyText(const Font* self) { return (*self)(String()); }
DrawableText TextOf(const String& text, const Font* self) { return (*self)(text); }

// "font(v1, v2, ...)": the values formatted back to back, without separators.
void TextOfValues(asIScriptGeneric* generic) {
    // Ten slots match the largest overload registered in RegisterFont. Raising that loop's limit
    // means raising both arrays too, or the clamp below drops the extra arguments.
    std::array<const void*, 10> values{};
    std::array<int32, 10> typeIds{};
    const std::size_t count = std::min<std::size_t>(generic->GetArgCount(), values.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Address and type ID share an index, which is how the formatter later knows how to read
        // the untyped pointer. The addresses are used only during this call.
        values[i] = generic->GetArgAddress(static_cast<asUINT>(i));
        typeIds[i] = generic->GetArgTypeId(static_cast<asUINT>(i));
    }
    const Font& font = *static_cast<const Font*>(generic->GetObject());
    // The values become one String first, so font(1, 2) is a single text reading 12 and the font
    // is called once.
    DrawableText text = font(FormatScriptValues(values.data(), typeIds.data(), count));
    // The engine takes its own copy of the object during this call, so the address of a local is
    // enough even though text is destroyed on return.
    generic->SetReturnObject(&text);
}

void ConstructText(DrawableText* self) { new (self) DrawableText(); }
void CopyConstructText(const DrawableText& other, DrawableText* self) { new (self) DrawableText(other); }
void ConstructFontText(const Font& font, const String& text, DrawableText* self) { new (self) DrawableText(font, text); }
void DestructText(DrawableText* self) { self->~DrawableText(); }

// Pairs script names with native enumerators, so the number a script passes is already the native
// one and the constructors need no translation. The enumeration types must exist in the engine
// beforehand.
void RegisterFontEnums(asIScriptEngine* engine) {
    constexpr std::pair<const char*, Typeface> typefaces[] = {
        {"Thin", Typeface::Thin},   {"Light", Typeface::Light}, {"Regular", Typeface::Regular}, {"Medium", Typeface::Medium},
        {"Bold", Typeface::Bold},   {"Heavy", Typeface::Heavy}, {"Black", Typeface::Black},     {"Default", Typeface::Default},
    };
    for (const auto& [name, value] : typefaces) engine->RegisterEnumValue("Typeface", name, static_cast<int>(value));
    constexpr std::pair<const char*, FontStyle> styles[] = {
        {"Default", FontStyle::Default},       {"Bold", FontStyle::Bold},
        {"Italic", FontStyle::Italic},         {"BoldItalic", FontStyle::BoldItalic},
        {"Bitmap", FontStyle::Bitmap},         {"BoldBitmap", FontStyle::BoldBitmap},
        {"ItalicBitmap", FontStyle::ItalicBitmap}, {"BoldItalicBitmap", FontStyle::BoldItalicBitmap},
    };
    for (const auto& [name, value] : styles) engine->RegisterEnumValue("FontStyle", name, static_cast<int>(value));
}

} // namespace

void RegisterFont(asIScriptEngine* engine) {
    RegisterFontEnums(engine);
    using F = Font;
    const char* t = "Font";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructFont), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Font& in)", asFUNCTION(CopyConstructFont), asCALL_CDECL_OBJLAST);
    // The defaults are text for the engine, not C++ defaults, so the native constructor still
    // receives three arguments: Font(20) arrives as size 20, Typeface::Default and
    // FontStyle::Default.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT,
                                    "void f(int32, Typeface typeface = Typeface::Default, FontStyle style = FontStyle::Default)",
                                    asFUNCTION(ConstructTypeface), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(int32, const String& in path, FontStyle style = FontStyle::Default)",
                                    asFUNCTION(ConstructFontFile), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructFont), asCALL_CDECL_OBJLAST);

    engine->RegisterObjectMethod(t, "Font& opAssign(const Font& in)", asMETHODPR(F, operator=, (const F&), F&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void release()", asMETHOD(F, release), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool opImplConv() const", asFUNCTION(FontToBool), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool isEmpty() const", asMETHOD(F, isEmpty), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "uint32 id() const", asMETHOD(F, id), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool opEquals(const Font& in)", asMETHOD(F, operator==), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const String& familyName() const", asMETHOD(F, familyName), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const String& styleName() const", asMETHOD(F, styleName), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int32 fontSize() const", asMETHOD(F, fontSize), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int32 ascent() const", asMETHOD(F, ascent), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int32 descent() const", asMETHOD(F, descent), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int32 height() const", asMETHOD(F, height), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "DrawableText opCall() const", asFUNCTION(EmptyText), asCALL_CDECL_OBJLAST);
    // A lone String matches this overload exactly and so wins over the untyped one below, which
    // skips the formatting step.
    engine->RegisterObjectMethod(t, "DrawableText opCall(const String& in) const", asFUNCTION(TextOf), asCALL_CDECL_OBJLAST);
    std::string declaration = "DrawableText opCall(";
    // The declaration grows by one parameter a round and is closed only in the temporary passed
    // on. Round 1 registers opCall(const ?&in), round 2 opCall(const ?&in, const ?&in), and so on
    // up to ten, with TextOfValues behind them all.
    for (int count = 1; count <= 10; ++count) {
        declaration += count == 1 ? "const ?&in" : ", const ?&in";
        engine->RegisterObjectMethod(t, (declaration + ") const").c_str(), asFUNCTION(TextOfValues), asCALL_GENERIC);
    }
}

void RegisterDrawableText(asIScriptEngine* engine) {
    using D = DrawableText;
    const char* t = "DrawableText";
    engine->RegisterObjectProperty(t, "Font font", asOFFSET(D, font));
    engine->RegisterObjectProperty(t, "String text", asOFFSET(D, text));
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructText), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const DrawableText& in)", asFUNCTION(CopyConstructText), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Font& in, const String& in)", asFUNCTION(ConstructFontText), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructText), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "DrawableText& opAssign(const DrawableText& in)", asMETHODPR(D, operator=, (const D&), D&), asCALL_THISCALL);

    // Fixes asCALL_THISCALL, so only native member functions can go through it; a free function
    // would get its object in the wrong place.
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectMethod(t, declaration, function, asCALL_THISCALL);
    };
    // The overloads differ in their parameters, so asMETHODPR names parameter list, constness and
    // return type to pick one. The script declaration must agree with them by hand, as the
    // compiler doesn't compare the string with the signature.
    method("RectF boundingRect(double x, double y) const", asMETHODPR(D, boundingRect, (double, double) const, RectF));
    method("RectF boundingRect(const Vec2& in pos = Vec2(0, 0)) const", asMETHODPR(D, boundingRect, (const Vec2&) const, RectF));
    method("RectF boundingRectAt(double x, double y) const", asMETHODPR(D, boundingRectAt, (double, double) const, RectF));
    method("RectF boundingRectAt(const Vec2& in pos = Vec2(0, 0)) const", asMETHODPR(D, boundingRectAt, (const Vec2&) const, RectF));
    method("RectF region(double x, double y) const", asMETHODPR(D, region, (double, double) const, RectF));
    // The Point form is the only region overload with a default, so region() lands here and yields
    // a Rect, while the double and Vec2 forms yield a RectF.
    method("Rect region(const Point& in pos = Point(0, 0)) const", asMETHODPR(D, region, (const Point&) const, Rect));
    method("RectF region(const Vec2& in pos) const", asMETHODPR(D, region, (const Vec2&) const, RectF));
    method("RectF regionAt(double x, double y) const", asMETHODPR(D, regionAt, (double, double) const, RectF));
    method("RectF regionAt(const Vec2& in pos) const", asMETHODPR(D, regionAt, (const Vec2&) const, RectF));
    method("RectF draw(double x, double y, const ColorF& in color = Palette::White) const",
           asMETHODPR(D, draw, (double, double, const ColorF&) const, RectF));
    method("RectF draw(const Vec2& in pos = Vec2(0, 0), const ColorF& in color = Palette::White) const",
           asMETHODPR(D, draw, (const Vec2&, const ColorF&) const, RectF));
    method("RectF drawAt(double x, double y, const ColorF& in color = Palette::White) const",
           asMETHODPR(D, drawAt, (double, double, const ColorF&) const, RectF));
    method("RectF drawAt(const Vec2& in pos = Vec2(0, 0), const ColorF& in color = Palette::White) const",
           asMETHODPR(D, drawAt, (const Vec2&, const ColorF&) const, RectF));
    method("RectF drawBase(double x, double y, const ColorF& in color = Palette::White) const",
           asMETHODPR(D, drawBase, (double, double, const ColorF&) const, RectF));
    method("RectF drawBase(const Vec2& in pos = Vec2(0, 0), const ColorF& in color = Palette::White) const",
           asMETHODPR(D, drawBase, (const Vec2&, const ColorF&) const, RectF));
    method("RectF drawBaseAt(double x, double y, const ColorF& in color = Palette::White) const",
           asMETHODPR(D, drawBaseAt, (double, double, const ColorF&) const, RectF));
    method("RectF drawBaseAt(const Vec2& in pos = Vec2(0, 0), const ColorF& in color = Palette::White) const",
           asMETHODPR(D, drawBaseAt, (const Vec2&, const ColorF&) const, RectF));
    // Given an area instead of a position, draw returns a bool, not the RectF of the other draw
    // overloads, so the return type in the cast differs too.
    method("bool draw(const RectF& in area, const ColorF& in color = Palette::White) const",
           asMETHODPR(D, draw, (const RectF&, const ColorF&) const, bool));
}

} // namespace hvn::detail
