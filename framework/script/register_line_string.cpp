// The script type LineString: a polyline used as a list of Vec2 (construction, access at both
// ends, appending and removing, resizing) and as a shape (segments, moving, bounds, a circle
// test, Catmull-Rom smoothing, buffering into a polygon, drawing).
#include <angelscript.h>

#include <algorithm>
#include <new>

#include "framework/math/intersect.hpp"
#include "framework/math/line_string.hpp"
#include "framework/math/polygon.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_exception.hpp"
#include "framework/script/script_operators.hpp"
#include "framework/script/script_point_list.hpp"
#include "framework/script/script_size_limit.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

using LS = LineString;


// The engine passes its list buffer and raw memory for the object, so the line string is built in
// place with placement new. The buffer's layout is the one given by the pattern in the list
// constructor's registration.
void ConstructLineString(const void* list, LS* self) { new (self) LS(PointsFromList(list)); }

// The framework leaves indices and emptiness untested; outside the points the script stops
// instead of reading or writing past them.
Vec2* PointAt(uint32 index, LS* self) {
    // The index is unsigned, so a script's -1 arrives as 4294967295 and is refused as well. With 3
    // points the last valid index is 2, and with none every index is refused.
    if (index >= self->size()) {
        SetScriptException("LineString::opIndex() index out of range");
        // A null pointer stands in for the reference; the exception set just before stops the
        // script, so it is not used.
        return nullptr;
    }
    // Points into the line string's own storage, so a script's assignment to line[0] changes the
    // point in place.
    return &(*self)[index];
}

// Serves both the const and the non-const front() of scripts, and tests for emptiness first
// because there is no first point to refer to.
Vec2* Front(LS* self) {
    if (self->empty()) {
        SetScriptException("LineString::front() on an empty LineString");
        return nullptr;
    }
    return &self->front();
}

// With a single point this returns the same address as Front.
Vec2* Back(LS* self) {
    if (self->empty()) {
        SetScriptException("LineString::back() on an empty LineString");
        return nullptr;
    }
    return &self->back();
}

void PopFront(LS* self) {
    if (self->empty()) {
        SetScriptException("LineString::pop_front() on an empty LineString");
        // Leaves before pop_front() below, which needs at least one point to remove.
        return;
    }
    self->pop_front();
}

// Mirrors PopFront at the other end, with the same test before the removal.
void PopBack(LS* self) {
    if (self->empty()) {
        SetScriptException("LineString::pop_back() on an empty LineString");
        return;
    }
    self->pop_back();
}

Line LineAt(uint32 index, const LS* self) {
    // The limit is the number of segments and not of points: an open line of 4 points has 3
    // segments, so index 3 names a point but no line.
    if (index >= self->num_lines()) {
        SetScriptException("LineString::line() index out of range");
        // The result is returned by value, so a default Line is handed back along with the
        // exception.
        return {};
    }
    return self->line(index);
}

// Reads the point before the others move, so a script may insert one of its own points.
void PushFront(const Vec2& point, LS* self) { self->push_front(Vec2(point)); }

// This and the short wrappers after it have exactly the parameter and return types declared to
// scripts, with the object last.
void AssignLineString(const LS& other, LS* self) { self->assign(other); }
bool IsEmpty(const LS* self) { return self->empty(); }
bool LineStringNotEmpty(const LS* self) { return !self->empty(); }
// Scripts see the size as uint32, which is narrower than the C++ size on 64-bit platforms, so the
// conversion is spelled out.
uint32 LineStringSize(const LS* self) { return static_cast<uint32>(self->size()); }
void Reserve(uint32 n, LS* self) { self->reserve(n); }
void ResizeLineString(uint32 n, LS* self) { self->resize(n); }
void Fill(const Vec2& point, LS* self) { self->fill(point); }

// Points of the spline through the line string: interpolation per segment, and the end point.
bool SplineFits(int32 interpolation, bool closed, const LS& points) {
    // Fewer than two points have no segment to interpolate. The early return also keeps size() - 1
    // below from wrapping round to a huge unsigned number for an empty line.
    if (points.size() < 2) return true;
    // A closed spline has one more segment, from the last point back to the first. The count is a
    // double so that the product on the next line cannot overflow an integer.
    const double segments = static_cast<double>(closed ? points.size() : points.size() - 1);
    // Three points at interpolation 24 give 2 * 24 + 1 = 49 points when open and 3 * 24 + 1 = 73
    // when closed. An interpolation of 0 or less is counted as 1, so the estimate cannot turn
    // negative.
    return FitsScriptLimit(segments * std::max(interpolation, 1) + 1, sizeof(Vec2), "LineString::catmullRom()");
}

// The size is tested before the spline is computed, and a spline over the limit yields an empty
// line string.
LS CatmullRom(int32 interpolation, const LS* self) {
    return SplineFits(interpolation, false, *self) ? self->catmullRom(interpolation) : LS();
}
// The flag given to SplineFits must match the function called after it: passing false here would
// leave the closing segment out of the estimate.
LS CatmullRomClosed(int32 interpolation, const LS* self) {
    return SplineFits(interpolation, true, *self) ? self->catmullRomClosed(interpolation) : LS();
}

// Drawing passes the same test as computing the spline, and nothing is drawn when it fails. The
// message names catmullRom() in this case too, as the name is fixed in SplineFits.
void DrawCatmullRom(const ColorF& color, int32 interpolation, const LS* self) {
    if (SplineFits(interpolation, false, *self)) self->drawCatmullRom(color, interpolation);
}
void DrawCatmullRomThick(double thickness, const ColorF& color, int32 interpolation, const LS* self) {
    if (SplineFits(interpolation, false, *self)) self->drawCatmullRom(thickness, color, interpolation);
}
void DrawCatmullRomStyled(const LineStyle& style, double thickness, const ColorF& color, int32 interpolation, const LS* self) {
    if (SplineFits(interpolation, false, *self)) self->drawCatmullRom(style, thickness, color, interpolation);
}
// The closed forms differ from the open ones in the flag as well as in the method called, so both
// have to change when one is copied.
void DrawCatmullRomClosed(const ColorF& color, int32 interpolation, const LS* self) {
    if (SplineFits(interpolation, true, *self)) self->drawCatmullRomClosed(color, interpolation);
}
void DrawCatmullRomClosedThick(double thickness, const ColorF& color, int32 interpolation, const LS* self) {
    if (SplineFits(interpolation, true, *self)) self->drawCatmullRomClosed(thickness, color, interpolation);
}
// The parameters follow the script declaration one by one, with the object after the
// interpolation.
void DrawCatmullRomClosedStyled(const LineStyle& style, double thickness, const ColorF& color, int32 interpolation,
                                const LS* self) {
    if (SplineFits(interpolation, true, *self)) self->drawCatmullRomClosed(style, thickness, color, interpolation);
}

// Round joins and ends of `quality` points per full circle: about that many points for every
// point of the line, each passing through the buffer's intermediate pieces and turns as well
// (a 40,000-point zigzag at quality 24, overlapping itself, took about 340 MB).
constexpr std::size_t BufferBytesPerPoint = 32 * sizeof(Vec2);

bool BufferFits(int32 quality, const LS& points) {
    // A quality below 4, zero and negative values included, is counted as 4, so the estimate stays
    // positive.
    const double perCircle = std::max(quality, 4);
    // For 100 points at quality 24 this is (100 + 2) * 24 = 2448 points, each counted at
    // BufferBytesPerPoint. The size becomes a double before the sum and the product, so neither
    // can overflow an integer. An empty line still counts as 2 * 24 = 48 points.
    return FitsScriptLimit((static_cast<double>(points.size()) + 2) * perCircle, BufferBytesPerPoint,
                           "LineString::calculateBuffer()");
}

// The estimate depends on the quality and the number of points, not on the distance. If it is over
// the limit, the script gets an empty Polygon and the buffer is not computed.
Polygon CalculateBuffer(double distance, int32 quality, const LS* self) {
    return BufferFits(quality, *self) ? self->calculateBuffer(distance, quality) : Polygon();
}
// Uses the same estimate as the open form, since BufferFits has no flag for closing the line.
Polygon CalculateBufferClosed(double distance, int32 quality, const LS* self) {
    return BufferFits(quality, *self) ? self->calculateBufferClosed(distance, quality) : Polygon();
}

} // namespace

// LineString and the types in its signatures, among them Vec2, Line, Polygon, Circle and
// LineStyle, must be known to the engine before this runs, because it parses each declaration on
// registration.
void RegisterLineString(asIScriptEngine* engine) {
    const char* t = "LineString";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION((Construct<LS>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const LineString& in)", asFUNCTION((Construct<LS, const LS&>)), asCALL_CDECL_OBJLAST);
    // A line string owns the storage of its points, so the engine must run the destructor for the
    // objects it constructs, or that memory would leak.
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct<LS>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(uint32)", asFUNCTION((Construct<LS, uint32>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(uint32, const Vec2& in)", asFUNCTION((Construct<LS, uint32, const Vec2&>)), asCALL_CDECL_OBJLAST);
    // Lets scripts write LineString line = {Vec2(0, 0), Vec2(3, 4)}. The pattern in braces makes
    // the engine lay out a repeated list of Vec2, and the parameter in front of it is the address
    // of that buffer, which ConstructLineString receives as list.
    engine->RegisterObjectBehaviour(t, asBEHAVE_LIST_CONSTRUCT, "void f(const Vec2& in) {repeat Vec2}", asFUNCTION(ConstructLineString), asCALL_CDECL_OBJLAST);

    engine->RegisterObjectMethod(t, "LineString& opAssign(const LineString& in)", asMETHODPR(LS, operator=, (const LS&), LS&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void assign(const LineString& in)", asFUNCTION(AssignLineString), asCALL_CDECL_OBJLAST);
    // Both opIndex forms run PointAt. The script compiler picks one by whether the line string is
    // const, and the const Vec2& of the second keeps scripts from writing through it; front() and
    // back() are paired in the same way.
    engine->RegisterObjectMethod(t, "Vec2& opIndex(uint32 index)", asFUNCTION(PointAt), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "const Vec2& opIndex(uint32 index) const", asFUNCTION(PointAt), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Vec2& front()", asFUNCTION(Front), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "const Vec2& front() const", asFUNCTION(Front), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Vec2& back()", asFUNCTION(Back), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "const Vec2& back() const", asFUNCTION(Back), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool empty() const", asFUNCTION(IsEmpty), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool isEmpty() const", asMETHOD(LS, isEmpty), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "uint32 size() const", asFUNCTION(LineStringSize), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "void reserve(uint32)", asFUNCTION(Reserve), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "void shrink_to_fit()", asMETHOD(LS, shrink_to_fit), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void clear()", asMETHOD(LS, clear), asCALL_THISCALL);
    // Returning the line string lets scripts append several points in one expression, as in line
    // << Vec2(0, 0) << Vec2(3, 4).
    engine->RegisterObjectMethod(t, "LineString& opShl(const Vec2& in)", asMETHOD(LS, operator<<), asCALL_THISCALL);
    // The parameter list selects the overload that takes a const reference, since push_back can
    // have others in C++.
    engine->RegisterObjectMethod(t, "void push_back(const Vec2& in)", asMETHODPR(LS, push_back, (const Vec2&), void), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void push_front(const Vec2& in)", asFUNCTION(PushFront), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "void pop_back()", asFUNCTION(PopBack), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "void pop_front()", asFUNCTION(PopFront), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "void resize(uint32)", asFUNCTION(ResizeLineString), asCALL_CDECL_OBJLAST);
    // Where a script converts the line string to bool implicitly, it is true if there is at least
    // one point.
    engine->RegisterObjectMethod(t, "bool opImplConv() const", asFUNCTION(LineStringNotEmpty), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "void fill(const Vec2& in)", asFUNCTION(Fill), asCALL_CDECL_OBJLAST);
    // Gives scripts the bound that line(index) tests against, so a loop from 0 to num_lines() - 1
    // stays in range, provided the count is not 0.
    engine->RegisterObjectMethod(t, "uint32 num_lines() const", asMETHOD(LS, num_lines), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "Line line(uint32 index) const", asFUNCTION(LineAt), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "LineString movedBy(double, double) const", asMETHODPR(LS, movedBy, (double, double) const, LS), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "LineString movedBy(const Vec2& in) const", asMETHODPR(LS, movedBy, (const Vec2&) const, LS), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "LineString& moveBy(double, double)", asMETHODPR(LS, moveBy, (double, double), LS&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "LineString& moveBy(const Vec2& in)", asMETHODPR(LS, moveBy, (const Vec2&), LS&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "RectF calculateBoundingRect() const", asMETHOD(LS, calculateBoundingRect), asCALL_THISCALL);
    // Two template arguments need the extra parentheses inside the macro.
    engine->RegisterObjectMethod(t, "bool intersects(const Circle& in) const", asFUNCTION((IntersectsWith<LS, Circle>)), asCALL_CDECL_OBJLAST);
    // The default of 24 is what SplineFits receives when a script gives no argument, about 24
    // points for each segment.
    engine->RegisterObjectMethod(t, "LineString catmullRom(int32 interpolation = 24) const", asFUNCTION(CatmullRom), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "LineString catmullRomClosed(int32 interpolation = 24) const", asFUNCTION(CatmullRomClosed), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Polygon calculateBuffer(double distance, int32 quality = 24) const", asFUNCTION(CalculateBuffer), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "Polygon calculateBufferClosed(double distance, int32 quality = 24) const", asFUNCTION(CalculateBufferClosed), asCALL_CDECL_OBJLAST);

    // The plain draw forms go straight to the C++ methods and return the line string, so scripts
    // can chain further calls.
    engine->RegisterObjectMethod(t, "const LineString& draw(const ColorF& in = Palette::White) const", asMETHODPR(LS, draw, (const ColorF&) const, const LS&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const LineString& draw(double, const ColorF& in = Palette::White) const", asMETHODPR(LS, draw, (double, const ColorF&) const, const LS&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const LineString& draw(const LineStyle& in, double, const ColorF& in = Palette::White) const", asMETHODPR(LS, draw, (const LineStyle&, double, const ColorF&) const, const LS&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const LineString& drawClosed(const ColorF& in = Palette::White) const", asMETHODPR(LS, drawClosed, (const ColorF&) const, const LS&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const LineString& drawClosed(double, const ColorF& in = Palette::White) const", asMETHODPR(LS, drawClosed, (double, const ColorF&) const, const LS&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "const LineString& drawClosed(const LineStyle& in, double, const ColorF& in = Palette::White) const", asMETHODPR(LS, drawClosed, (const LineStyle&, double, const ColorF&) const, const LS&), asCALL_THISCALL);
    // These forms go through the wrappers for the size test and return nothing, so a chain cannot
    // continue after them. The interpolation comes last, so changing it means giving the colour
    // too.
    engine->RegisterObjectMethod(t, "void drawCatmullRom(const ColorF& in = Palette::White, int32 interpolation = 24) const", asFUNCTION(DrawCatmullRom), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "void drawCatmullRom(double, const ColorF& in = Palette::White, int32 interpolation = 24) const", asFUNCTION(DrawCatmullRomThick), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "void drawCatmullRom(const LineStyle& in, double, const ColorF& in = Palette::White, int32 interpolation = 24) const", asFUNCTION(DrawCatmullRomStyled), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "void drawCatmullRomClosed(const ColorF& in = Palette::White, int32 interpolation = 24) const", asFUNCTION(DrawCatmullRomClosed), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "void drawCatmullRomClosed(double, const ColorF& in = Palette::White, int32 interpolation = 24) const", asFUNCTION(DrawCatmullRomClosedThick), asCALL_CDECL_OBJLAST);
    // The three closed forms have the same parameters as the open ones. The string and the wrapper
    // must be changed together, as the compiler does not compare them.
    engine->RegisterObjectMethod(t, "void drawCatmullRomClosed(const LineStyle& in, double, const ColorF& in = Palette::White, int32 interpolation = 24) const", asFUNCTION(DrawCatmullRomClosedStyled), asCALL_CDECL_OBJLAST);
}

} // namespace hvn::detail
