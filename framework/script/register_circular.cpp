// The script types Circular, OffsetCircular (polar coordinates, 0 pointing up and turning
// clockwise on screen) and Mat3x2 (2D affine matrix on row vectors).
#include <angelscript.h>

#include "framework/core/values/mat3x2.hpp"
#include "framework/math/circular.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Binds two polar coordinate types and a 2D matrix to script names that must already be
// registered. Small free functions stand in where a native member is overloaded, where an extra
// step is needed, or where the object has to come last for the calling convention. The matrix
// factories go into a script namespace called Mat3x2, while its methods go on the type itself.
// Matrix products read from left to right: the left factor acts on a point first, and both the
// shear helper and opMul depend on that order.
OffsetCircular& OffsetAddAssign(const Vec2& v, OffsetCircular* self) { return *self += v; }
// Returns the reference to the object it changed, so the script expression yields the object
// itself and not a copy.
OffsetCircular& OffsetSubAssign(const Vec2& v, OffsetCircular* self) { return *self -= v; }

// Each of these wrappers settles on one overload of Scale or Translate, which gives asFUNCTION a
// single plain function to take the address of.
Mat3x2 Scale2(const Float2& s, const Float2& center) { return Mat3x2::Scale(s, center); }
Mat3x2 Scale1(double s, const Float2& center) { return Mat3x2::Scale(s, center); }
Mat3x2 ScaleXY(double sx, double sy, const Float2& center) { return Mat3x2::Scale(sx, sy, center); }
// Used twice: for Translate and for the Screen function that takes a Float2.
Mat3x2 TranslateF(const Float2& v) { return Mat3x2::Translate(v); }
Mat3x2 TranslateXY(double x, double y) { return Mat3x2::Translate(x, y); }

// Sheared about the centre: the centre stays where it is.
Mat3x2 ShearedAbout(const Mat3x2& self, const Mat3x2& shear, const Float2& center) {
    // self acts first, so center is in the coordinates that self produces. A centre of (3, 4) is
    // moved to (0, 0), which a shear leaves alone, and is then moved back to (3, 4). Swapping the
    // two translations would shear about a different point.
    return self * Mat3x2::Translate(-center) * shear * Mat3x2::Translate(center);
}
// The object pointer stands last to suit OBJLAST, although it becomes the leftmost factor of the
// product.
Mat3x2 ShearedX(double sx, const Float2& center, const Mat3x2* self) { return ShearedAbout(*self, Mat3x2::ShearX(sx), center); }
Mat3x2 ShearedY(double sy, const Float2& center, const Mat3x2* self) { return ShearedAbout(*self, Mat3x2::ShearY(sy), center); }

// Overwrites the object with a times b; what it held before plays no part in the result.
void SetProduct(const Mat3x2& a, const Mat3x2& b, Mat3x2* self) { self->setProduct(a, b); }
// Builds the product in a temporary and returns it by value, so neither operand changes. self is
// the left factor and so acts first on a point.
Mat3x2 Multiply(const Mat3x2& other, const Mat3x2* self) { return Mat3x2().setProduct(*self, other); }
float Determinant(const Mat3x2* self) { return self->determinant(); }

} // namespace

void RegisterCircular(asIScriptEngine* engine) {
    const char* t = "Circular";
    // Scripts write r and theta straight into the object, so a negative radius or an angle beyond
    // a full turn is stored as given.
    engine->RegisterObjectProperty(t, "double r", asOFFSET(Circular, r));
    engine->RegisterObjectProperty(t, "double theta", asOFFSET(Circular, theta));
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Circular &in)", asFUNCTION((Construct<Circular, const Circular&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double r, double theta)", asFUNCTION((Construct<Circular, double, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in)", asFUNCTION((Construct<Circular, const Vec2&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Circular opNeg() const", asFUNCTION(OpNeg<Circular>), asCALL_CDECL_OBJFIRST);
    // The sum is a Vec2 and not a Circular, because the first template argument names the result
    // type; the other two name the left and right operands.
    engine->RegisterObjectMethod(t, "Vec2 opAdd(const Vec2 &in) const", asFUNCTION((OpAdd<Vec2, Circular, Vec2>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "Vec2 opSub(const Vec2 &in) const", asFUNCTION((OpSub<Vec2, Circular, Vec2>)), asCALL_CDECL_OBJFIRST);
    // rotated returns a new value, while rotate changes the object and returns a reference to it.
    engine->RegisterObjectMethod(t, "Circular rotated(double) const", asMETHOD(Circular, rotated), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Circular& rotate(double)", asMETHOD(Circular, rotate), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 toVec2() const", asMETHOD(Circular, toVec2), asCALL_THISCALL);
    // The same member serves as the implicit conversion, so a Circular can be passed where a
    // script function expects a Vec2.
    engine->RegisterObjectMethod(t, "Vec2 opImplConv() const", asMETHOD(Circular, toVec2), asCALL_THISCALL);
}

void RegisterOffsetCircular(asIScriptEngine* engine) {
    using O = OffsetCircular;
    const char* t = "OffsetCircular";
    // The centre is a field of its own here, stored apart from r and theta.
    engine->RegisterObjectProperty(t, "Vec2 center", asOFFSET(O, center));
    engine->RegisterObjectProperty(t, "double r", asOFFSET(O, r));
    engine->RegisterObjectProperty(t, "double theta", asOFFSET(O, theta));
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const OffsetCircular &in)", asFUNCTION((Construct<O, const O&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, double r, double theta)", asFUNCTION((Construct<O, const Vec2&, double, double>)), asCALL_CDECL_OBJLAST);
    // Neither r nor theta is given in this form, so the native constructor has to derive them from
    // the two points.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Vec2& in, const Vec2& in)", asFUNCTION((Construct<O, const Vec2&, const Vec2&>)), asCALL_CDECL_OBJLAST);
    // Unlike Circular, adding a Vec2 gives the same type back: both the result and the left
    // operand are OffsetCircular.
    engine->RegisterObjectMethod(t, "OffsetCircular opAdd(const Vec2 &in) const", asFUNCTION((OpAdd<O, O, Vec2>)), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod(t, "OffsetCircular opSub(const Vec2 &in) const", asFUNCTION((OpSub<O, O, Vec2>)), asCALL_CDECL_OBJFIRST);
    // OBJLAST here but OBJFIRST for opAdd above, because the local wrapper takes the object last
    // while the operator template takes it first. Changing one without the other would swap the
    // arguments.
    engine->RegisterObjectMethod(t, "OffsetCircular& opAddAssign(const Vec2 &in)", asFUNCTION(OffsetAddAssign), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "OffsetCircular& opSubAssign(const Vec2 &in)", asFUNCTION(OffsetSubAssign), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "OffsetCircular movedBy(double, double) const", asMETHODPR(O, movedBy, (double, double) const, O), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "OffsetCircular movedBy(const Vec2& in) const", asMETHODPR(O, movedBy, (const Vec2&) const, O), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "OffsetCircular& moveBy(double, double)", asMETHODPR(O, moveBy, (double, double), O&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "OffsetCircular& moveBy(const Vec2 &in)", asMETHODPR(O, moveBy, (const Vec2&), O&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "OffsetCircular& setCenter(double, double)", asMETHODPR(O, setCenter, (double, double), O&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "OffsetCircular& setCenter(const Vec2& in)", asMETHODPR(O, setCenter, (const Vec2&), O&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "OffsetCircular& setTarget(double, double)", asMETHODPR(O, setTarget, (double, double), O&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "OffsetCircular& setTarget(const Vec2& in)", asMETHODPR(O, setTarget, (const Vec2&), O&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "OffsetCircular rotated(double) const", asMETHOD(O, rotated), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "OffsetCircular& rotate(double)", asMETHOD(O, rotate), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 toVec2() const", asMETHOD(O, toVec2), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 opImplConv() const", asMETHOD(O, toVec2), asCALL_THISCALL);
}

void RegisterMat3x2(asIScriptEngine* engine) {
    using M = Mat3x2;
    const char* t = "Mat3x2";
    // The elements are floats named by row and column. For row vectors the third row holds the
    // translation: the new x is x * _11 + y * _21 + _31.
    engine->RegisterObjectProperty(t, "float _11", asOFFSET(M, _11));
    engine->RegisterObjectProperty(t, "float _12", asOFFSET(M, _12));
    engine->RegisterObjectProperty(t, "float _21", asOFFSET(M, _21));
    engine->RegisterObjectProperty(t, "float _22", asOFFSET(M, _22));
    engine->RegisterObjectProperty(t, "float _31", asOFFSET(M, _31));
    engine->RegisterObjectProperty(t, "float _32", asOFFSET(M, _32));
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Mat3x2 &in)", asFUNCTION((Construct<M, const M&>)), asCALL_CDECL_OBJLAST);
    // The six values go to the native constructor in the order written. They are floats, so script
    // doubles lose precision on the way in.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(float, float, float, float, float, float)", asFUNCTION((Construct<M, float, float, float, float, float, float>)), asCALL_CDECL_OBJLAST);

    // The namespace has the same name as the type, so scripts write Mat3x2::Rotate(...) much as
    // C++ calls a static member.
    engine->SetDefaultNamespace(t);
    // Identity, Rotate and the two shear factories are registered directly, with no local wrapper
    // to choose an overload for them.
    engine->RegisterGlobalFunction("Mat3x2 Identity()", asFUNCTION(M::Identity), asCALL_CDECL);
    engine->RegisterGlobalFunction("Mat3x2 Translate(const Float2& in)", asFUNCTION(TranslateF), asCALL_CDECL);
    engine->RegisterGlobalFunction("Mat3x2 Translate(double, double)", asFUNCTION(TranslateXY), asCALL_CDECL);
    engine->RegisterGlobalFunction("Mat3x2 Scale(const Float2&, const Float2& in center = Float2(0, 0))", asFUNCTION(Scale2), asCALL_CDECL);
    engine->RegisterGlobalFunction("Mat3x2 Scale(double, const Float2& in center = Float2(0, 0))", asFUNCTION(Scale1), asCALL_CDECL);
    // A second double selects this form: Scale(2.0) scales both axes by 2, while Scale(2.0, 3.0)
    // scales them separately. The default centre is the origin.
    engine->RegisterGlobalFunction("Mat3x2 Scale(double, double, const Float2& in center = Float2(0, 0))", asFUNCTION(ScaleXY), asCALL_CDECL);
    engine->RegisterGlobalFunction("Mat3x2 Rotate(double, const Float2& in center = Float2(0, 0))", asFUNCTION(M::Rotate), asCALL_CDECL);
    engine->RegisterGlobalFunction("Mat3x2 ShearX(double)", asFUNCTION(M::ShearX), asCALL_CDECL);
    engine->RegisterGlobalFunction("Mat3x2 ShearY(double)", asFUNCTION(M::ShearY), asCALL_CDECL);
    // As registered, Screen gives the translation matrix.
    engine->RegisterGlobalFunction("Mat3x2 Screen(double, double)", asFUNCTION(TranslateXY), asCALL_CDECL);
    engine->RegisterGlobalFunction("Mat3x2 Screen(const Float2& in)", asFUNCTION(TranslateF), asCALL_CDECL);
    // Leaves the factory namespace before the methods are added, so that later registrations are
    // made in the global one.
    engine->SetDefaultNamespace("");

    // These methods are const and return a new matrix, so a script must use the result; calling
    // one as a statement changes nothing.
    engine->RegisterObjectMethod(t, "Mat3x2 translated(const Float2&) const", asMETHODPR(M, translated, (const Float2&) const, M), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Mat3x2 translated(double, double) const", asMETHODPR(M, translated, (double, double) const, M), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Mat3x2 scaled(double, const Float2& in center = Float2(0, 0)) const", asMETHODPR(M, scaled, (double, const Float2&) const, M), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Mat3x2 scaled(const Float2& in, const Float2& in center = Float2(0, 0)) const", asMETHODPR(M, scaled, (const Float2&, const Float2&) const, M), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Mat3x2 scaled(double, double, const Float2& in center = Float2(0, 0)) const", asMETHODPR(M, scaled, (double, double, const Float2&) const, M), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Mat3x2 rotated(double, const Float2& in center = Float2(0, 0)) const", asMETHOD(M, rotated), asCALL_THISCALL);
    // Goes through ShearedAbout. With the default centre of (0, 0) both translations are the
    // identity, and the result is simply the matrix times the shear.
    engine->RegisterObjectMethod(t, "Mat3x2 shearedX(double, const Float2& in center = Float2(0, 0)) const", asFUNCTION(ShearedX), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Mat3x2 shearedY(double, const Float2& in center = Float2(0, 0)) const", asFUNCTION(ShearedY), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "float determinant() const", asFUNCTION(Determinant), asCALL_CDECL_OBJLAST);
    // A matrix with a determinant of 0 has no inverse, so a script that may hold one can test
    // determinant() before calling this.
    engine->RegisterObjectMethod(t, "Mat3x2 inversed() const", asMETHOD(M, inversed), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void setProduct(const Mat3x2& in, const Mat3x2& in)", asFUNCTION(SetProduct), asCALL_CDECL_OBJLAST);
    // Order matters. Translate(1, 0) * Scale(2) takes (1, 0) to (2, 0) and then to (4, 0), while
    // Scale(2) * Translate(1, 0) takes it to (2, 0) and then to (3, 0).
    engine->RegisterObjectMethod(t, "Mat3x2 opMul(const Mat3x2& in) const", asFUNCTION(Multiply), asCALL_CDECL_OBJLAST);
    // An integer Point gives a Float2, since the result is seldom whole. Only the Vec2 form below
    // returns a Vec2, though the matrix elements are floats in every case.
    engine->RegisterObjectMethod(t, "Float2 transform(const Point& in) const", asMETHODPR(M, transform, (const Point&) const, Float2), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Float2 transform(const Float2& in) const", asMETHODPR(M, transform, (const Float2&) const, Float2), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Vec2 transform(const Vec2& in) const", asMETHODPR(M, transform, (const Vec2&) const, Vec2), asCALL_THISCALL);
}

} // namespace hvn::detail
