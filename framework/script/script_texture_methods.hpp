/*
 * Binds the drawing and reshaping members of a native type T to the script type named t, through
 * templates instantiated once per type. Each registrar pairs a declaration, which the engine
 * parses, with a member pointer chosen by its exact signature, so a script call goes straight to
 * that member. The four-colour draw without a position is the exception and passes through a free
 * function. Types a declaration names, such as RectF, TextureRegion and TexturedQuad, must be
 * known to the engine before the registrar runs.
 */
#pragma once
// The members that Texture and DynamicTexture share (DynamicTexture adds no data to Texture, so
// the same functions serve both script types), and the drawing that TextureRegion shares with
// them.
#include <angelscript.h>

#include "framework/core/values/color.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/media/texture_region.hpp"

namespace hvn::detail {

// The corner-colour draw at the origin.
template <class T>
RectF DrawCornersAtOrigin(const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3, const T* self) {
    // The colours are handed on in the order received. self stands last in the parameter list
    // because the function is registered as asCALL_CDECL_OBJLAST; moving it would make the
    // engine's arguments land in the wrong parameters.
    return self->draw(0.0, 0.0, c0, c1, c2, c3);
}

// draw, drawClipped, drawAt and drawAtClipped: a textured rectangle of the value's size.
template <class T>
void RegisterRectangleDrawing(AngelScript::asIScriptEngine* engine, const char* t) {
    using namespace AngelScript;
    // Fixes the calling convention to asCALL_THISCALL, so only real members of T may go through
    // it. The captures by reference are sound because the lambda is used only within this call.
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectMethod(t, declaration, function, asCALL_THISCALL);
    };
    // A member pointer carries no default arguments, so the default colour has to stand in the
    // declaration text. The compiler checks the signature in asMETHODPR but not the string: both
    // must be changed together.
    method("RectF draw(const ColorF& in color = Palette::White) const", asMETHODPR(T, draw, (const ColorF&) const, RectF));
    // Registered without the lambda, since a free function that takes the object last needs
    // another calling convention.
    engine->RegisterObjectMethod(t, "RectF draw(const ColorF& in, const ColorF& in, const ColorF& in, const ColorF& in) const",
                                 asFUNCTION(DrawCornersAtOrigin<T>), asCALL_CDECL_OBJLAST);
    // From here each form comes twice, with the position as two doubles and as a Vec2.
    method("RectF draw(double x, double y, const ColorF& in color = Palette::White) const",
           asMETHODPR(T, draw, (double, double, const ColorF&) const, RectF));
    method("RectF draw(double x, double y, const ColorF& in, const ColorF& in, const ColorF& in, const ColorF& in) const",
           asMETHODPR(T, draw, (double, double, const ColorF&, const ColorF&, const ColorF&, const ColorF&) const, RectF));
    method("RectF draw(const Vec2& in, const ColorF& in color = Palette::White) const",
           asMETHODPR(T, draw, (const Vec2&, const ColorF&) const, RectF));
    method("RectF draw(const Vec2& in, const ColorF& in, const ColorF& in, const ColorF& in, const ColorF& in) const",
           asMETHODPR(T, draw, (const Vec2&, const ColorF&, const ColorF&, const ColorF&, const ColorF&) const, RectF));
    // The clipped forms take one colour for the whole rectangle; there is no four-colour variant.
    method("RectF drawClipped(double x, double y, const RectF& in, const ColorF& in color = Palette::White) const",
           asMETHODPR(T, drawClipped, (double, double, const RectF&, const ColorF&) const, RectF));
    method("RectF drawClipped(const Vec2& in, const RectF& in, const ColorF& in color = Palette::White) const",
           asMETHODPR(T, drawClipped, (const Vec2&, const RectF&, const ColorF&) const, RectF));
    method("RectF drawAt(double x, double y, const ColorF& in color = Palette::White) const",
           asMETHODPR(T, drawAt, (double, double, const ColorF&) const, RectF));
    method("RectF drawAt(double x, double y, const ColorF& in, const ColorF& in, const ColorF& in, const ColorF& in) const",
           asMETHODPR(T, drawAt, (double, double, const ColorF&, const ColorF&, const ColorF&, const ColorF&) const, RectF));
    method("RectF drawAt(const Vec2& in, const ColorF& in color = Palette::White) const",
           asMETHODPR(T, drawAt, (const Vec2&, const ColorF&) const, RectF));
    method("RectF drawAt(const Vec2& in, const ColorF& in, const ColorF& in, const ColorF& in, const ColorF& in) const",
           asMETHODPR(T, drawAt, (const Vec2&, const ColorF&, const ColorF&, const ColorF&, const ColorF&) const, RectF));
    method("RectF drawAtClipped(double x, double y, const RectF& in, const ColorF& in color = Palette::White) const",
           asMETHODPR(T, drawAtClipped, (double, double, const RectF&, const ColorF&) const, RectF));
    method("RectF drawAtClipped(const Vec2& in, const RectF& in, const ColorF& in color = Palette::White) const",
           asMETHODPR(T, drawAtClipped, (const Vec2&, const RectF&, const ColorF&) const, RectF));
}

// mirrored, flipped, scaled and resized, each giving a TextureRegion.
template <class T>
void RegisterRegionReshaping(AngelScript::asIScriptEngine* engine, const char* t) {
    using namespace AngelScript;
    using R = TextureRegion;
    // The same binding helper as for drawing: members only, called on the object itself.
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectMethod(t, declaration, function, asCALL_THISCALL);
    };
    // The form without an argument and the bool form are separate overloads, so each is picked by
    // its parameter list rather than by a default.
    method("TextureRegion mirrored() const", asMETHODPR(T, mirrored, () const, R));
    method("TextureRegion mirrored(bool) const", asMETHODPR(T, mirrored, (bool) const, R));
    method("TextureRegion flipped() const", asMETHODPR(T, flipped, () const, R));
    method("TextureRegion flipped(bool) const", asMETHODPR(T, flipped, (bool) const, R));
    // One double and two doubles are distinct overloads; R in the macro must match the member's
    // return type exactly or the cast does not compile.
    method("TextureRegion scaled(double) const", asMETHODPR(T, scaled, (double) const, R));
    method("TextureRegion scaled(double, double) const", asMETHODPR(T, scaled, (double, double) const, R));
    method("TextureRegion scaled(const Vec2& in) const", asMETHODPR(T, scaled, (const Vec2&) const, R));
    method("TextureRegion resized(double) const", asMETHODPR(T, resized, (double) const, R));
    method("TextureRegion resized(double, double) const", asMETHODPR(T, resized, (double, double) const, R));
    method("TextureRegion resized(const Vec2& in) const", asMETHODPR(T, resized, (const Vec2&) const, R));
}

// fitted, rotated and rotatedAt.
template <class T>
void RegisterFittingAndTurning(AngelScript::asIScriptEngine* engine, const char* t) {
    using namespace AngelScript;
    using R = TextureRegion;
    // Serves both return types below, as the result type is part of the declaration and the
    // pointer, not of the helper.
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectMethod(t, declaration, function, asCALL_THISCALL);
    };
    // scaleUp is true when a script leaves it out, in both forms; the native member always
    // receives an explicit value.
    method("TextureRegion fitted(double, double, bool scaleUp = true) const", asMETHODPR(T, fitted, (double, double, bool) const, R));
    method("TextureRegion fitted(const Vec2& in, bool scaleUp = true) const", asMETHODPR(T, fitted, (const Vec2&, bool) const, R));
    // Plain asMETHOD takes the address without a signature, which compiles only while T has a
    // single rotated; an added overload would require asMETHODPR here.
    method("TexturedQuad rotated(double) const", asMETHOD(T, rotated));
    // The result is a TexturedQuad, not R. All three arguments are doubles, so the compiler could
    // not notice a changed order: the position comes first and the angle last, as in the Vec2
    // form.
    method("TexturedQuad rotatedAt(double, double, double) const", asMETHODPR(T, rotatedAt, (double, double, double) const, TexturedQuad));
    method("TexturedQuad rotatedAt(const Vec2& in, double) const", asMETHODPR(T, rotatedAt, (const Vec2&, double) const, TexturedQuad));
}

// Runs the handle's virtual destructor in place, so it destroys a derived handle correctly too.
void DestructTexture(Texture* self);

// From release() to rotatedAt(), in registration order; equalsDeclaration names the type's own
// opEquals.
void RegisterTextureMethods(AngelScript::asIScriptEngine* engine, const char* type, const char* equalsDeclaration);

// "TextureRegion opImplConv() const": the whole texture as a region.
void RegisterTextureToRegion(AngelScript::asIScriptEngine* engine, const char* type);

} // namespace hvn::detail
