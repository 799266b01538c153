// The script types that pair a texture with texture coordinates: TextureRegion (a part of a
// texture with a drawing size) and the textured shapes TexturedQuad, TexturedCircle and
// TexturedRoundRect. Each holds a Texture handle that shares the texture with every copy. A
// default value is all zeros with the null texture.
#include <angelscript.h>

#include <new>
#include <string>

#include "framework/media/texture_region.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_texture_methods.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Constructing, copying and destroying a value in the memory the engine passes.
template <class T>
void CopyConstruct(const T& other, T* self) { new (self) T(other); }
// The order of texture, four coordinates, shape and object must match the declaration in
// RegisterShapeBehaviours, with the object last for the calling convention. The coordinates are
// float, not double, for the same reason.
template <class T, class Shape>
void ConstructFloats(const Texture& texture, float l, float t, float r, float b, const Shape& shape, T* self) {
    new (self) T(texture, l, t, r, b, shape);
}
// The same as ConstructFloats, but with the four coordinates already joined in a FloatRect.
template <class T, class Shape>
void ConstructUV(const Texture& texture, const FloatRect& uv, const Shape& shape, T* self) { new (self) T(texture, uv, shape); }

// The default and copy constructors each of the four types has.
template <class T>
void RegisterConstructors(asIScriptEngine* engine, const char* t) {
    // Construct is instantiated without argument types, so it makes the type's default value.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct<T>), asCALL_CDECL_OBJLAST);
    // The parameter type is spliced in from t: "TexturedCircle" gives "void f(const
    // TexturedCircle& in)". The temporary string lives until the call returns, which is long
    // enough for the engine to parse it.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, ("void f(const " + std::string(t) + "& in)").c_str(), asFUNCTION(CopyConstruct<T>),
                                    asCALL_CDECL_OBJLAST);
}
// The destructor and the assignment.
template <class T>
void RegisterDestructAndAssign(asIScriptEngine* engine, const char* t) {
    // The name is needed twice in one declaration: for "TexturedQuad" the text becomes
    // "TexturedQuad& opAssign(const TexturedQuad& in)".
    const std::string name = t;
    // Each of these types contains a Texture, so its destructor has to run for that handle to be
    // given up when a script variable ends.
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct<T>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, (name + "& opAssign(const " + name + "& in)").c_str(), asMETHODPR(T, operator=, (const T&), T&),
                                 asCALL_THISCALL);
}

// A textured shape's behaviours: its constructors from a texture and four floats or a FloatRect,
// then the shape, between the copy constructor and the destructor.
template <class T, class Shape>
void RegisterShapeBehaviours(asIScriptEngine* engine, const char* t, const char* shape) {
    // T and t must describe the same type, and so must Shape and shape. The compiler checks only
    // the C++ side; a wrong string would make the engine pass an object of another type.
    RegisterConstructors<T>(engine, t);
    // With "Circle" as shape the text reads "void f(const Texture& in, float, float, float, float,
    // const Circle& in)". The extra parentheses around the template keep its comma from splitting
    // the macro argument in two.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT,
                                    ("void f(const Texture& in, float, float, float, float, const " + std::string(shape) + "& in)").c_str(),
                                    asFUNCTION((ConstructFloats<T, Shape>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT,
                                    ("void f(const Texture& in, const FloatRect& in, const " + std::string(shape) + "& in)").c_str(),
                                    asFUNCTION((ConstructUV<T, Shape>)), asCALL_CDECL_OBJLAST);
    RegisterDestructAndAssign<T>(engine, t);
}

} // namespace

// The types Texture, FloatRect and Float2 must be registered first, since the property
// declarations name them, and so must RectF, Vec2 and the others used by the methods.
void RegisterTextureRegion(asIScriptEngine* engine) {
    using R = TextureRegion;
    const char* t = "TextureRegion";
    // A property is a byte offset into the C++ object. Scripts read and write the member directly,
    // without any call, so the declared script type must have the layout of the C++ member.
    engine->RegisterObjectProperty(t, "Texture texture", asOFFSET(R, texture));
    engine->RegisterObjectProperty(t, "FloatRect uvRect", asOFFSET(R, uvRect));
    engine->RegisterObjectProperty(t, "Float2 size", asOFFSET(R, size));
    // There is no separate shape to pass, so the region takes only the common constructors.
    // Scripts otherwise obtain regions from the methods and the conversion of Texture.
    RegisterConstructors<R>(engine, t);
    RegisterDestructAndAssign<R>(engine, t);

    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectMethod(t, declaration, function, asCALL_THISCALL);
    };
    // Unlike Texture, a region has no integer overload, so region(10, 20) converts its arguments
    // and returns a RectF, not a Rect.
    method("RectF region(double, double) const", asMETHODPR(R, region, (double, double) const, RectF));
    // The only overload with a default, so region() means a position of (0, 0).
    method("RectF region(const Vec2& in pos = Vec2(0, 0)) const", asMETHODPR(R, region, (const Vec2&) const, RectF));
    method("RectF regionAt(double, double) const", asMETHODPR(R, regionAt, (double, double) const, RectF));
    method("RectF regionAt(const Vec2& in) const", asMETHODPR(R, regionAt, (const Vec2&) const, RectF));
    // The same three templates serve Texture, which keeps the drawing, reshaping and fitting
    // methods of the two script types alike.
    RegisterRectangleDrawing<R>(engine, t);
    RegisterRegionReshaping<R>(engine, t);
    RegisterFittingAndTurning<R>(engine, t);
}

void RegisterTexturedQuad(asIScriptEngine* engine) {
    using Q = TexturedQuad;
    const char* t = "TexturedQuad";
    engine->RegisterObjectProperty(t, "Quad quad", asOFFSET(Q, quad));
    engine->RegisterObjectProperty(t, "Texture texture", asOFFSET(Q, texture));
    engine->RegisterObjectProperty(t, "FloatRect uvRect", asOFFSET(Q, uvRect));
    // Only the default and copy constructors are registered, unlike the circle and the rounded
    // rectangle below. A script starts from the default or a copy and sets quad, texture and
    // uvRect through the properties.
    RegisterConstructors<Q>(engine, t);
    RegisterDestructAndAssign<Q>(engine, t);
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectMethod(t, declaration, function, asCALL_THISCALL);
    };
    // The overload without a position returns a reference, while those with one return a new Quad
    // by value. The return type in the text has to follow that difference, as the engine handles
    // the two in different ways.
    method("const Quad& draw(const ColorF& in color = Palette::White) const", asMETHODPR(Q, draw, (const ColorF&) const, const Quad&));
    method("Quad draw(double x, double y, const ColorF& in color = Palette::White) const",
           asMETHODPR(Q, draw, (double, double, const ColorF&) const, Quad));
    method("Quad draw(const Vec2& in, const ColorF& in color = Palette::White) const", asMETHODPR(Q, draw, (const Vec2&, const ColorF&) const, Quad));
    // drawAt takes the same arguments as the positioned draw, so the two differ only by name in a
    // script.
    method("Quad drawAt(double x, double y, const ColorF& in color = Palette::White) const",
           asMETHODPR(Q, drawAt, (double, double, const ColorF&) const, Quad));
    method("Quad drawAt(const Vec2& in, const ColorF& in color = Palette::White) const",
           asMETHODPR(Q, drawAt, (const Vec2&, const ColorF&) const, Quad));
}

void RegisterTexturedCircle(asIScriptEngine* engine) {
    using C = TexturedCircle;
    const char* t = "TexturedCircle";
    engine->RegisterObjectProperty(t, "Circle circle", asOFFSET(C, circle));
    engine->RegisterObjectProperty(t, "Texture texture", asOFFSET(C, texture));
    engine->RegisterObjectProperty(t, "FloatRect uvRect", asOFFSET(C, uvRect));
    // The template argument and the string both name the circle type. This one call covers all
    // constructors, the destructor and the assignment.
    RegisterShapeBehaviours<C, Circle>(engine, t, "Circle");
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectMethod(t, declaration, function, asCALL_THISCALL);
    };
    // Three overloads of draw are bound and no drawAt, so a script gives a circle's position
    // through draw, unlike a rounded rectangle's.
    method("const Circle& draw(const ColorF& in color = Palette::White) const", asMETHODPR(C, draw, (const ColorF&) const, const Circle&));
    method("Circle draw(double x, double y, const ColorF& in color = Palette::White) const",
           asMETHODPR(C, draw, (double, double, const ColorF&) const, Circle));
    method("Circle draw(const Vec2& in, const ColorF& in color = Palette::White) const",
           asMETHODPR(C, draw, (const Vec2&, const ColorF&) const, Circle));
}

void RegisterTexturedRoundRect(asIScriptEngine* engine) {
    using R = TexturedRoundRect;
    const char* t = "TexturedRoundRect";
    engine->RegisterObjectProperty(t, "RoundRect rect", asOFFSET(R, rect));
    engine->RegisterObjectProperty(t, "Texture texture", asOFFSET(R, texture));
    engine->RegisterObjectProperty(t, "FloatRect uvRect", asOFFSET(R, uvRect));
    // Allows construction from a texture, its coordinates and a RoundRect. That type must be
    // registered beforehand, as the property rect needs it too.
    RegisterShapeBehaviours<R, RoundRect>(engine, t, "RoundRect");
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectMethod(t, declaration, function, asCALL_THISCALL);
    };
    // asMETHOD suffices because the bare name draw is unambiguous for this class. If the C++ class
    // gained an overload of draw, this line would need asMETHODPR with a signature.
    method("const RoundRect& draw(const ColorF& in color = Palette::White) const", asMETHOD(R, draw));
    // A position is accepted only through drawAt for this type, which returns the RoundRect by
    // value.
    method("RoundRect drawAt(double x, double y, const ColorF& in color = Palette::White) const",
           asMETHODPR(R, drawAt, (double, double, const ColorF&) const, RoundRect));
    method("RoundRect drawAt(const Vec2& in, const ColorF& in color = Palette::White) const",
           asMETHODPR(R, drawAt, (const Vec2&, const ColorF&) const, RoundRect));
}

} // namespace hvn::detail
