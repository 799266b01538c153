// The script types Rect (int32) and RectF (double): one plan over both rectangles; points and
// sizes are Point for Rect and Vec2 for RectF.
#include <angelscript.h>

#include "framework/math/intersect.hpp"
#include "framework/math/line_string.hpp"
#include "framework/math/polygon.hpp"
#include "framework/media/texture_region.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_declaration.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Everything of the two rectangles up to the drawing, which differs between them.
template <class R, class P, class S>
void RegisterRectangle(asIScriptEngine* engine, DeclarationPattern& d, const char* t) {
    // The pattern d fills in $T, $S and $P with the type name, its scalar and its pair type: "$S
    // x" reads int32 x for Rect and double x for RectF. R, P and S must name the same three types
    // in C++, or scripts would access the fields with the wrong width.
    engine->RegisterObjectProperty(t, d("$S x"), asOFFSET(R, x));
    engine->RegisterObjectProperty(t, d("$S y"), asOFFSET(R, y));
    engine->RegisterObjectProperty(t, d("$S w"), asOFFSET(R, w));
    engine->RegisterObjectProperty(t, d("$S h"), asOFFSET(R, h));
    // pos and size are views, not extra storage: pos lies on x and y, size on w and h, so writing
    // pos.x in a script changes x. This needs each pair to sit side by side in R, in the layout of
    // P.
    engine->RegisterObjectProperty(t, d("$P pos"), asOFFSET(R, x));
    engine->RegisterObjectProperty(t, d("$P size"), asOFFSET(R, w));

    // The engine supplies the new object's memory as the last argument, and the wrapper has to
    // build an R in it. The types after R in Construct must follow the script's parameter list in
    // order, by value for $S and by reference for & in.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, d("void f(const $T& in)"), asFUNCTION((Construct<R, const R&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, d("void f($S size)"), asFUNCTION((Construct<R, S>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, d("void f($S w, $S h)"), asFUNCTION((Construct<R, S, S>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, d("void f(const $P& in)"), asFUNCTION((Construct<R, const P&>)), asCALL_CDECL_OBJLAST);
    // Scalars alone are told apart by count: two are w and h, three are x, y and one size, four
    // are x, y, w and h.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, d("void f($S x, $S y, $S size)"), asFUNCTION((Construct<R, S, S, S>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, d("void f($S x, $S y, $S w, $S h)"), asFUNCTION((Construct<R, S, S, S, S>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, d("void f($S x, $S y, const $P& in)"), asFUNCTION((Construct<R, S, S, const P&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, d("void f(const $P& in, $S size)"), asFUNCTION((Construct<R, const P&, S>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, d("void f(const $P& in, $S w, $S h)"), asFUNCTION((Construct<R, const P&, S, S>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, d("void f(const $P& in, const $P& in)"), asFUNCTION((Construct<R, const P&, const P&>)), asCALL_CDECL_OBJLAST);

    // OBJFIRST here, unlike the OBJLAST wrappers around it: OpEquals gets the object as its first
    // parameter. Scripts use this method for both == and !=.
    engine->RegisterObjectMethod(t, d("bool opEquals(const $T& in) const"), asFUNCTION(OpEquals<R>), asCALL_CDECL_OBJFIRST);
    // asMETHODPR picks one overload by its parameters, constness and return type. Returning a
    // reference lets a script chain the setters.
    engine->RegisterObjectMethod(t, d("$T& setPos($S, $S)"), asMETHODPR(R, setPos, (S, S), R&), asCALL_THISCALL);
    // The wrapper takes the pair by reference, as the engine passes it, and leaves the choice of
    // the setPos overload to C++. The + turns the lambda into a plain function pointer, which is
    // possible as it captures nothing; self comes last to suit OBJLAST.
    engine->RegisterObjectMethod(t, d("$T& setPos(const $P& in)"), asFUNCTION((+[](const P& p, R* self) -> R& { return self->setPos(p); })), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& setCenter($S, $S)"), asMETHODPR(R, setCenter, (S, S), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& setCenter(const $P& in)"), asFUNCTION((+[](const P& p, R* self) -> R& { return self->setCenter(p); })), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& setSize($S, $S)"), asMETHODPR(R, setSize, (S, S), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& setSize(const $P& in)"), asFUNCTION((+[](const P& p, R* self) -> R& { return self->setSize(p); })), asCALL_CDECL_OBJLAST);
    // Builds a whole new rectangle and assigns it over the object. The new one is complete before
    // the assignment, so in the set forms arguments that lie inside the same rectangle, such as
    // its own size, are read first.
    engine->RegisterObjectMethod(t, d("$T& set($S, $S, $S, $S)"), asFUNCTION((+[](S x, S y, S w, S h, R* self) -> R& { return *self = R(x, y, w, h); })), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& set($S, $S, $S)"), asFUNCTION((+[](S x, S y, S size, R* self) -> R& { return *self = R(x, y, size); })), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& set(const $P& in, $S)"), asFUNCTION((+[](const P& p, S size, R* self) -> R& { return *self = R(p, size); })), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& set(const $P& in, $S, $S)"), asFUNCTION((+[](const P& p, S w, S h, R* self) -> R& { return *self = R(p, w, h); })), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& set(const $P& in, const $P& in)"), asFUNCTION((+[](const P& p, const P& s, R* self) -> R& { return *self = R(p, s); })), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& set(const $T& in)"), asFUNCTION(SetFrom<R>), asCALL_CDECL_OBJLAST);

    // movedBy is const and hands back a new rectangle, while moveBy changes the object it is
    // called on. Without const in the declaration a script couldn't call the method on a const
    // rectangle.
    engine->RegisterObjectMethod(t, d("$T movedBy($S, $S) const"), asMETHODPR(R, movedBy, (S, S) const, R), asCALL_THISCALL);
    // With no return type given, the lambda returns the new rectangle by value, as $T asks. The
    // changing wrappers spell out -> R&, since otherwise they would return a copy where the
    // declaration promises a reference.
    engine->RegisterObjectMethod(t, d("$T movedBy(const $P& in) const"), asFUNCTION((+[](const P& p, const R* self) { return self->movedBy(p); })), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T& moveBy($S, $S)"), asMETHODPR(R, moveBy, (S, S), R&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T& moveBy(const $P& in)"), asFUNCTION((+[](const P& p, R* self) -> R& { return self->moveBy(p); })), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T stretched($S) const"), asMETHODPR(R, stretched, (S) const, R), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T stretched($S, $S) const"), asMETHODPR(R, stretched, (S, S) const, R), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$T stretched(const $P& in) const"), asFUNCTION((+[](const P& p, const R* self) { return self->stretched(p); })), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, d("$T stretched($S, $S, $S, $S) const"), asMETHODPR(R, stretched, (S, S, S, S) const, R), asCALL_THISCALL);
    // Scaling yields a RectF for both types, as the factors are doubles: half of a width of 5 is
    // 2.5, which no int32 field could hold. The declaration has no placeholders, so it is passed
    // without d.
    engine->RegisterObjectMethod(t, "RectF scaled(double) const", asMETHODPR(R, scaled, (double) const, RectF), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RectF scaled(double, double) const", asMETHODPR(R, scaled, (double, double) const, RectF), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RectF scaled(const Vec2& in) const", asMETHODPR(R, scaled, (const Vec2&) const, RectF), asCALL_THISCALL);
    // The six forms pair two ways of giving the first two numbers, two doubles or a Vec2, with
    // three ways of giving the rest: one double, two doubles or a Vec2.
    engine->RegisterObjectMethod(t, "RectF scaledAt(double, double, double) const", asMETHODPR(R, scaledAt, (double, double, double) const, RectF), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RectF scaledAt(double, double, double, double) const", asMETHODPR(R, scaledAt, (double, double, double, double) const, RectF), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RectF scaledAt(double, double, const Vec2& in) const", asMETHODPR(R, scaledAt, (double, double, const Vec2&) const, RectF), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RectF scaledAt(const Vec2& in, double) const", asMETHODPR(R, scaledAt, (const Vec2&, double) const, RectF), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RectF scaledAt(const Vec2& in, double, double) const", asMETHODPR(R, scaledAt, (const Vec2&, double, double) const, RectF), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RectF scaledAt(const Vec2& in, const Vec2& in) const", asMETHODPR(R, scaledAt, (const Vec2&, const Vec2&) const, RectF), asCALL_THISCALL);

    // Corners come in the rectangle's own pair type, so a Rect gives whole Points.
    engine->RegisterObjectMethod(t, d("$P tl() const"), asMETHOD(R, tl), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$P tr() const"), asMETHOD(R, tr), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$P bl() const"), asMETHOD(R, bl), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$P br() const"), asMETHOD(R, br), asCALL_THISCALL);
    // Midpoints are Vec2 even for Rect, since the middle of a side of 5 lies at 2.5, between two
    // int32 values.
    engine->RegisterObjectMethod(t, "Vec2 topCenter() const", asMETHOD(R, topCenter), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 bottomCenter() const", asMETHOD(R, bottomCenter), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 leftCenter() const", asMETHOD(R, leftCenter), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 rightCenter() const", asMETHOD(R, rightCenter), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 center() const", asMETHOD(R, center), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line top() const", asMETHOD(R, top), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line right() const", asMETHOD(R, right), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line bottom() const", asMETHOD(R, bottom), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line left() const", asMETHOD(R, left), asCALL_THISCALL);
    // For Rect a script receives the area as int32, which ends at 2147483647: 46340 * 46340 =
    // 2147395600 still fits, 46341 * 46341 does not.
    engine->RegisterObjectMethod(t, d("$S area() const"), asMETHOD(R, area), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, d("$S perimeter() const"), asMETHOD(R, perimeter), asCALL_THISCALL);

    // A turned or sheared rectangle in general no longer lies along the axes, which x, y, w and h
    // can't express, so these return a Quad.
    engine->RegisterObjectMethod(t, "Quad rotated(double) const", asMETHOD(R, rotated), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Quad rotatedAt(double, double, double) const", asMETHODPR(R, rotatedAt, (double, double, double) const, Quad), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Quad rotatedAt(const Vec2& in, double) const", asMETHODPR(R, rotatedAt, (const Vec2&, double) const, Quad), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Quad shearedX(double) const", asMETHOD(R, shearedX), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Quad shearedY(double) const", asMETHOD(R, shearedY), asCALL_THISCALL);
    // The two overloads return different types: one radius gives a RoundRect, which holds a single
    // r, and four numbers give a Polygon.
    engine->RegisterObjectMethod(t, "RoundRect rounded(double) const", asMETHODPR(R, rounded, (double) const, RoundRect), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Polygon rounded(double, double, double, double) const", asMETHODPR(R, rounded, (double, double, double, double) const, Polygon), asCALL_THISCALL);

    // The template arguments name the rectangle first, yet the call passes it last, as OBJLAST
    // says. Rect and RectF arguments are both listed, so neither has to be converted first.
    engine->RegisterObjectMethod(t, "bool intersects(const Point& in) const", asFUNCTION((IntersectsWith<R, Point>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Vec2& in) const", asFUNCTION((IntersectsWith<R, Vec2>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Line& in) const", asFUNCTION((IntersectsWith<R, Line>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Rect& in) const", asFUNCTION((IntersectsWith<R, Rect>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RectF& in) const", asFUNCTION((IntersectsWith<R, RectF>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Circle& in) const", asFUNCTION((IntersectsWith<R, Circle>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Triangle& in) const", asFUNCTION((IntersectsWith<R, Triangle>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Quad& in) const", asFUNCTION((IntersectsWith<R, Quad>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const RoundRect& in) const", asFUNCTION((IntersectsWith<R, RoundRect>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool intersects(const Polygon& in) const", asFUNCTION((IntersectsWith<R, Polygon>)), asCALL_CDECL_OBJLAST);
    // Takes the same shapes as intersects, plus Ellipse and LineString.
    engine->RegisterObjectMethod(t, "bool contains(const Point& in) const", asFUNCTION((ContainsShape<R, Point>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool contains(const Vec2& in) const", asFUNCTION((ContainsShape<R, Vec2>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool contains(const Line& in) const", asFUNCTION((ContainsShape<R, Line>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool contains(const Rect& in) const", asFUNCTION((ContainsShape<R, Rect>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool contains(const RectF& in) const", asFUNCTION((ContainsShape<R, RectF>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool contains(const Circle& in) const", asFUNCTION((ContainsShape<R, Circle>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool contains(const Ellipse& in) const", asFUNCTION((ContainsShape<R, Ellipse>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool contains(const Triangle& in) const", asFUNCTION((ContainsShape<R, Triangle>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool contains(const Quad& in) const", asFUNCTION((ContainsShape<R, Quad>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool contains(const RoundRect& in) const", asFUNCTION((ContainsShape<R, RoundRect>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool contains(const Polygon& in) const", asFUNCTION((ContainsShape<R, Polygon>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool contains(const LineString& in) const", asFUNCTION((ContainsShape<R, LineString>)), asCALL_CDECL_OBJLAST);

    RegisterMouseTests<R>(engine, t);
}

} // namespace

// Adds members to a type that must already be registered under this name, as must Point, Vec2,
// Line, Quad and the other types in the declarations. RegisterRectangle does the common part; the
// lines after it spell out the type's own name.
void RegisterRect(asIScriptEngine* engine) {
    const char* t = "Rect";
    DeclarationPattern d(t, "int32", "Point");
    RegisterRectangle<Rect, Point, int32>(engine, d, t);
    // The default colour is script text that the engine compiles into calls that leave it out, so
    // the native draw receives a colour each time. The const reference returned lets const calls
    // be chained, as in r.draw().drawFrame().
    engine->RegisterObjectMethod(t, "const Rect& draw(const ColorF& in = Palette::White) const", asMETHODPR(Rect, draw, (const ColorF&) const, const Rect&), asCALL_THISCALL);
    // The second argument tells the overloads apart: a colour means one thickness, a number means
    // inner and outer. drawFrame() and drawFrame(2.0) fall to this one, as the others need at
    // least two arguments.
    engine->RegisterObjectMethod(t, "const Rect& drawFrame(double thickness = 1.0, const ColorF& in = Palette::White) const", asMETHODPR(Rect, drawFrame, (double, const ColorF&) const, const Rect&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Rect& drawFrame(double thickness, const ColorF& in innerColor, const ColorF& in outerColor) const", asMETHODPR(Rect, drawFrame, (double, const ColorF&, const ColorF&) const, const Rect&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Rect& drawFrame(double inner, double outer, const ColorF& in = Palette::White) const", asMETHODPR(Rect, drawFrame, (double, double, const ColorF&) const, const Rect&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Rect& drawFrame(double inner, double outer, const ColorF& in innerColor, const ColorF& in outerColor) const", asMETHODPR(Rect, drawFrame, (double, double, const ColorF&, const ColorF&) const, const Rect&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const Rect& drawShadow(const Vec2&in offset, double blurRadius, double spread = 0.0, const ColorF&in color = ColorF(0.0, 0.5)) const", asMETHOD(Rect, drawShadow), asCALL_THISCALL);
    // opCall lets a script use the rectangle like a function: rect(texture) gives a TexturedQuad.
    engine->RegisterObjectMethod(t, "TexturedQuad opCall(const Texture& in) const", asFUNCTION((TexturedWith<Rect, Texture>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "TexturedQuad opCall(const TextureRegion& in) const", asFUNCTION((TexturedWith<Rect, TextureRegion>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Polygon asPolygon() const", asMETHOD(Rect, asPolygon), asCALL_THISCALL);
    // opImplConv lets a Rect stand where a RectF is expected without a cast. OpConvert names the
    // target first and the source second.
    engine->RegisterObjectMethod(t, "RectF opImplConv() const", asFUNCTION((OpConvert<RectF, Rect>)), asCALL_CDECL_OBJLAST);
}

void RegisterRectF(asIScriptEngine* engine) {
    const char* t = "RectF";
    // The same plan with double and Vec2: pos, tl() and the other $P members become Vec2 here.
    DeclarationPattern d(t, "double", "Vec2");
    RegisterRectangle<RectF, Vec2, double>(engine, d, t);
    engine->RegisterObjectMethod(t, "const RectF& draw(const ColorF& in = Palette::White) const", asMETHODPR(RectF, draw, (const ColorF&) const, const RectF&), asCALL_THISCALL);
    // RectF offers the one-colour frames; the forms with separate inner and outer colours are
    // registered on Rect.
    engine->RegisterObjectMethod(t, "const RectF& drawFrame(double thickness = 1.0, const ColorF& in = Palette::White) const", asMETHODPR(RectF, drawFrame, (double, const ColorF&) const, const RectF&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const RectF& drawFrame(double inner, double outer, const ColorF& in = Palette::White) const", asMETHODPR(RectF, drawFrame, (double, double, const ColorF&) const, const RectF&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const RectF& drawShadow(const Vec2&in offset, double blurRadius, double spread = 0.0, const ColorF&in color = ColorF(0.0, 0.5)) const", asMETHOD(RectF, drawShadow), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "TexturedQuad opCall(const Texture& in) const", asFUNCTION((TexturedWith<RectF, Texture>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "TexturedQuad opCall(const TextureRegion& in) const", asFUNCTION((TexturedWith<RectF, TextureRegion>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Polygon asPolygon() const", asMETHOD(RectF, asPolygon), asCALL_THISCALL);
    // The reverse of Rect's conversion, and just as implicit: a RectF passed where a Rect is
    // wanted needs no cast in the script, and fractions can't survive in int32 fields. The RectF
    // that scaled returns can thus be assigned back to a Rect.
    engine->RegisterObjectMethod(t, "Rect opImplConv() const", asFUNCTION((OpConvert<Rect, RectF>)), asCALL_CDECL_OBJLAST);
}

} // namespace hvn::detail
