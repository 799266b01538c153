// The script type Image (RGBA pixels), the enumerations ImageFormat and FloodFillConnectivity,
// and the members of the shape types and DrawableText that paint into an Image.
#include <angelscript.h>

#include <new>

#include "framework/core/values/rect.hpp"
#include "framework/font/emoji_icon.hpp"
#include "framework/font/font.hpp"
#include "framework/math/circle.hpp"
#include "framework/math/ellipse.hpp"
#include "framework/math/line.hpp"
#include "framework/math/line_string.hpp"
#include "framework/math/polygon.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect.hpp"
#include "framework/math/triangle.hpp"
#include "framework/media/image.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_exception.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Lets scripts create, read, change and save images, and lets shapes and texts paint into them.
// Free functions adapt native calls where a path, a size or constness needs converting or an index
// needs checking; most other entries bind native members directly. RegisterImage runs four helpers
// in turn: enumeration values, constructors and destructor, Image's own methods, then painters
// added to other script types. Pixel access through opIndex returns a pointer into the image's own
// storage, and an index that fails its check raises a script exception with this message.
constexpr const char* IndexOutOfBounds = "Image::operator[]: Index out of bounds";

void ConstructEmpty(Image* self) { new (self) Image(); }
// Exactly the source's pixel count, no spare capacity.
void CopyConstructImage(const Image& other, Image* self) {
    new (self) Image(other);
    self->shrink_to_fit();
}
void ConstructSize(uint32 size, Image* self) { new (self) Image(std::size_t{size}); }
void ConstructSizeColor(uint32 size, const Color& color, Image* self) { new (self) Image(std::size_t{size}, color); }
// Sizes are unsigned on the script side too, so an int32 of -1 arrives here as 4294967295 and not
// as a negative number.
void ConstructWH(uint32 w, uint32 h, Image* self) { new (self) Image(std::size_t{w}, std::size_t{h}); }
void ConstructWHColor(uint32 w, uint32 h, const Color& color, Image* self) {
    new (self) Image(std::size_t{w}, std::size_t{h}, color);
}
void ConstructImageFile(const String& path, Image* self) { new (self) Image(FilePath(path)); }
// Passes two paths, rgb before alpha. Both parameters have the same type, so swapping them would
// still compile.
void ConstructRgbAlpha(const String& rgb, const String& alpha, Image* self) { new (self) Image(FilePath(rgb), FilePath(alpha)); }
void ConstructColorAlpha(const Color& rgb, const String& alpha, Image* self) { new (self) Image(rgb, FilePath(alpha)); }
void ConstructImageEmoji(const Emoji& emoji, Image* self) { new (self) Image(emoji); }
void ConstructImageIcon(const Icon& icon, Image* self) { new (self) Image(icon); }

Point SizeOf(const Image* self) { return self->size(); }
// The inverse of isEmpty, used for opImplConv so that an image can stand where a script expects a
// bool.
bool HasPixels(const Image* self) { return !self->isEmpty(); }

// Each coordinate against its own side: x past a row's end is out of bounds, not a pixel of the
// next row.
Color* PixelAt(uint32 x, uint32 y, Image* self) {
    // On a 4x4 image, x = 4 and y = 0 is refused although the flattened index 4 exists as the
    // pixel (0, 1). The coordinates are unsigned, so a script's -1 becomes 4294967295 and fails
    // the same comparison; no separate test for negatives is needed.
    if (x >= static_cast<uint32>(self->width()) || y >= static_cast<uint32>(self->height()) || self->isEmpty()) {
        SetScriptException(IndexOutOfBounds);
        // Setting a script exception doesn't leave this C++ function, so a value must still be
        // returned; null says there is no pixel to refer to.
        return nullptr;
    }
    // Rows lie one after another: x = 1, y = 2 in a width of 4 is 2 * 4 + 1 = 9. Widening y first
    // keeps a large product from wrapping at 32 bits where std::size_t is 64 bits wide. The
    // pointer refers to the live pixel, so a script's assignment changes the image.
    return self->data() + (std::size_t{y} * static_cast<uint32>(self->width()) + x);
}
// The point form checks only the flattened index, a signed 32-bit value: Point(-1, 1) on a 4x4
// image is the pixel (3, 0).
Color* PixelAtPoint(const Point& pos, Image* self) {
    // Computed in 64 bits so that y times width can't overflow before the check. With a width of
    // 4, Point(-1, 1) gives 1 * 4 - 1 = 3 and Point(5, 0) gives 5, which is the pixel (1, 1).
    const int64 index = int64{pos.y} * self->width() + pos.x;
    // Refuses an index before the first pixel, at or past the end, or beyond what an int32 holds.
    // On a 4x4 image Point(0, 4) gives 16, which isn't below 16. With no pixels nothing passes,
    // since no index is both at least 0 and below 0.
    if (index < 0 || index >= int64{self->num_pixels()} || index != static_cast<int32>(index)) {
        SetScriptException(IndexOutOfBounds);
        return nullptr;
    }
    return self->data() + index;
}

// A negative component goes through uint32 before std::size_t: -1 becomes 4294967295, the same
// value resize(uint32, uint32, Color) would get. Where std::size_t is 64 bits wide, a direct cast
// would sign-extend it to the largest 64-bit value instead.
void ResizePointColor(const Point& size, const Color& color, Image* self) {
    self->resize(static_cast<std::size_t>(static_cast<uint32>(size.x)), static_cast<std::size_t>(static_cast<uint32>(size.y)), color);
}
void ResizeRows(uint32 rows, const Color& color, Image* self) { self->resizeRows(rows, color); }
void ResizeWH(uint32 w, uint32 h, Image* self) { self->resize(std::size_t{w}, std::size_t{h}); }
void ResizeWHColor(uint32 w, uint32 h, const Color& color, Image* self) { self->resize(std::size_t{w}, std::size_t{h}, color); }
// Unlike ResizePointColor, this passes the Point on as it is, so a negative component is left for
// Image::resize to deal with.
void ResizePoint(const Point& size, Image* self) { self->resize(size); }

bool Save(const String& path, ImageFormat format, const Image* self) { return self->save(FilePath(path), format); }
bool SaveWithDialog(const Image* self) { return self->saveWithDialog(); }

// The declaration is const: scripts may fill a const Image.
Image& FloodFill(const Point& pos, const Color& color, FloodFillConnectivity connectivity, int32 lower, int32 upper,
                 const Image* self) {
    // The const_cast lets the const declaration reach a modifying member. The result is a
    // non-const reference, so a script can go on changing an image through it, for example by
    // chaining a second fill.
    return const_cast<Image*>(self)->floodFill(pos, color, connectivity, lower, upper);
}

// Adds values to two enumerations that the engine must already know. The numbers come from the
// native enumerators, so Save and FloodFill receive values they can use without translation.
void RegisterImageEnums(asIScriptEngine* engine) {
    struct Value {
        const char* name;
        ImageFormat value;
    };
    constexpr Value formats[] = {
        {"Unknown", ImageFormat::Unknown}, {"DDS", ImageFormat::DDS},   {"PNG", ImageFormat::PNG},
        {"JPEG", ImageFormat::JPEG},       {"JPEG2000", ImageFormat::JPEG2000}, {"BMP", ImageFormat::BMP},
        {"WebP", ImageFormat::WebP},       {"GIF", ImageFormat::GIF},   {"TIFF", ImageFormat::TIFF},
        {"TGA", ImageFormat::TGA},         {"PPM", ImageFormat::PPM},   {"Unspecified", ImageFormat::Unspecified},
    };
    for (const Value& v : formats) engine->RegisterEnumValue("ImageFormat", v.name, static_cast<int>(v.value));
    engine->RegisterEnumValue("FloodFillConnectivity", "Value4", static_cast<int>(FloodFillConnectivity::Value4));
    engine->RegisterEnumValue("FloodFillConnectivity", "Value8", static_cast<int>(FloodFillConnectivity::Value8));
}

void RegisterBehaviours(asIScriptEngine* engine) {
    const char* t = "Image";
    // Fixes asCALL_CDECL_OBJLAST for the constructors, so a function passed here must take Image*
    // as its last parameter. asFUNCTION drops the C++ signature, so a mismatch compiles and shows
    // only as wrong arguments at run time.
    const auto construct = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, declaration, function, asCALL_CDECL_OBJLAST);
    };
    construct("void f()", asFUNCTION(ConstructEmpty));
    construct("void f(const Image& in)", asFUNCTION(CopyConstructImage));
    construct("void f(uint32 size)", asFUNCTION(ConstructSize));
    construct("void f(uint32 size, const Color& in)", asFUNCTION(ConstructSizeColor));
    // The Point forms need no conversion of their arguments, so the shared Construct template
    // serves and no wrapper of their own is written.
    construct("void f(const Point& in)", asFUNCTION((Construct<Image, const Point&>)));
    construct("void f(const Point& in, const Color& in)", asFUNCTION((Construct<Image, const Point&, const Color&>)));
    construct("void f(uint32 w, uint32 h)", asFUNCTION(ConstructWH));
    construct("void f(uint32 w, uint32 h, const Color& in)", asFUNCTION(ConstructWHColor));
    construct("void f(const String& in)", asFUNCTION(ConstructImageFile));
    construct("void f(const String& in, const String& in)", asFUNCTION(ConstructRgbAlpha));
    construct("void f(const Color& in, const String& in)", asFUNCTION(ConstructColorAlpha));
    construct("void f(const Emoji& in)", asFUNCTION(ConstructImageEmoji));
    construct("void f(const Icon& in)", asFUNCTION(ConstructImageIcon));
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct<Image>), asCALL_CDECL_OBJLAST);
}

void RegisterMethods(asIScriptEngine* engine) {
    using I = Image;
    const char* t = "Image";
    // Two helpers for two calling conventions: this one binds native member functions, the next
    // binds free functions that take self last. Using the wrong one makes the engine hand over the
    // object in the wrong place.
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectMethod(t, declaration, function, asCALL_THISCALL);
    };
    const auto function = [&](const char* declaration, const asSFuncPtr& f) {
        engine->RegisterObjectMethod(t, declaration, f, asCALL_CDECL_OBJLAST);
    };
    method("Image& opAssign(const Image& in)", asMETHODPR(I, operator=, (const I&), I&));
    method("Image& assign(const Image& in)", asMETHOD(I, assign));
    method("int32 width() const", asMETHOD(I, width));
    method("int32 height() const", asMETHOD(I, height));
    function("Point size() const", asFUNCTION(SizeOf));
    // uint32 must be the native return type as well: the engine goes by the declaration, and
    // asMETHOD doesn't compare the two.
    method("uint32 stride() const", asMETHOD(I, stride));
    method("uint32 num_pixels() const", asMETHOD(I, num_pixels));
    method("uint32 size_bytes() const", asMETHOD(I, size_bytes));
    function("bool opImplConv() const", asFUNCTION(HasPixels));
    method("bool isEmpty() const", asMETHOD(I, isEmpty));
    method("void shrink_to_fit()", asMETHOD(I, shrink_to_fit));
    method("void clear()", asMETHOD(I, clear));
    method("void release()", asMETHOD(I, release));
    method("Image cloned()", asMETHOD(I, cloned));

    // The const and non-const declarations share one function. What keeps a const Image from being
    // written is the const Color& in its declaration, not the C++ code, which returns a writable
    // pointer in both cases.
    function("Color& opIndex(uint32 x, uint32 y)", asFUNCTION(PixelAt));
    function("const Color& opIndex(uint32 x, uint32 y) const", asFUNCTION(PixelAt));
    // The two index forms differ past a row's end: on a 4x4 image, image[4, 0] raises the
    // exception, while image[Point(4, 0)] is index 4, the pixel (0, 1).
    function("Color& opIndex(const Point& in)", asFUNCTION(PixelAtPoint));
    function("const Color& opIndex(const Point& in) const", asFUNCTION(PixelAtPoint));
    // These take signed coordinates and bind native members directly, so the check in PixelAt
    // doesn't run for them. They return const references: a script can read pixels this way but
    // not write them.
    method("const Color& getPixel_Repeat(int32 x, int32 y) const", asMETHODPR(I, getPixel_Repeat, (int32, int32) const, const Color&));
    method("const Color& getPixel_Repeat(const Point& in) const", asMETHODPR(I, getPixel_Repeat, (const Point&) const, const Color&));
    method("const Color& getPixel_Clamp(int32 x, int32 y) const", asMETHODPR(I, getPixel_Clamp, (int32, int32) const, const Color&));
    method("const Color& getPixel_Clamp(const Point& in) const", asMETHODPR(I, getPixel_Clamp, (const Point&) const, const Color&));
    method("const Color& getPixel_Mirror(int32 x, int32 y) const", asMETHODPR(I, getPixel_Mirror, (int32, int32) const, const Color&));
    method("const Color& getPixel_Mirror(const Point& in) const", asMETHODPR(I, getPixel_Mirror, (const Point&) const, const Color&));
    method("void fill(const Color& in)", asMETHOD(I, fill));
    method("ColorF sample_Repeat(double x, double y) const", asMETHODPR(I, sample_Repeat, (double, double) const, ColorF));
    method("ColorF sample_Repeat(const Vec2& in) const", asMETHODPR(I, sample_Repeat, (const Vec2&) const, ColorF));
    method("ColorF sample_Clamp(double x, double y) const", asMETHODPR(I, sample_Clamp, (double, double) const, ColorF));
    method("ColorF sample_Clamp(const Vec2& in) const", asMETHODPR(I, sample_Clamp, (const Vec2&) const, ColorF));
    method("ColorF sample_Mirror(double x, double y) const", asMETHODPR(I, sample_Mirror, (double, double) const, ColorF));
    method("ColorF sample_Mirror(const Vec2& in) const", asMETHODPR(I, sample_Mirror, (const Vec2&) const, ColorF));

    // resize goes through wrappers because the script's uint32 sizes have to be widened to
    // std::size_t; bound directly, the argument widths might not match.
    function("void resize(uint32 x, uint32 y)", asFUNCTION(ResizeWH));
    function("void resize(const Point& in)", asFUNCTION(ResizePoint));
    function("void resize(uint32 x, uint32 y, const Color& in)", asFUNCTION(ResizeWHColor));
    function("void resize(const Point& in, const Color& in)", asFUNCTION(ResizePointColor));
    function("void resizeRows(uint32, const Color& in)", asFUNCTION(ResizeRows));
    // The five forms split position and size differently, but each returns an Image by value and
    // is const, so the result is an object apart from the source.
    method("Image clipped(const Rect& in) const", asMETHODPR(I, clipped, (const Rect&) const, I));
    method("Image clipped(int32 x, int32 y, int32 w, int32 h) const", asMETHODPR(I, clipped, (int32, int32, int32, int32) const, I));
    method("Image clipped(const Point& in pos, int32 w, int32 h) const", asMETHODPR(I, clipped, (const Point&, int32, int32) const, I));
    method("Image clipped(int32 x, int32 y, const Point& in size) const", asMETHODPR(I, clipped, (int32, int32, const Point&) const, I));
    method("Image clipped(const Point& in pos, const Point& in size) const", asMETHODPR(I, clipped, (const Point&, const Point&) const, I));
    function("bool save(const String& in, ImageFormat format = ImageFormat::Unspecified) const", asFUNCTION(Save));
    function("bool saveWithDialog() const", asFUNCTION(SaveWithDialog));
    // A script's floodFill(pos, color) reaches FloodFill with Value4, 0 and 0. The last two
    // parameters have the same type, so their order, lower before upper, must be kept by hand.
    function("Image& floodFill(const Point& in, const Color& in, FloodFillConnectivity connectivity = FloodFillConnectivity::Value4, "
             "int32 lowerDifference = 0, int32 upperDifference = 0) const",
             asFUNCTION(FloodFill));
    // The defaults 160 and true belong to the script declaration. The engine fills them in, so the
    // native function gets both arguments whatever its own C++ defaults may be.
    method("Polygon alphaToPolygon(uint32 threshold = 160, bool allowHoles = true) const", asMETHOD(I, alphaToPolygon));
    method("Polygon alphaToPolygonCentered(uint32 threshold = 160, bool allowHoles = true) const", asMETHOD(I, alphaToPolygonCentered));
    method("Polygon grayscaleToPolygon(uint32 threshold = 160, bool allowHoles = true) const", asMETHOD(I, grayscaleToPolygon));
    method("Polygon grayscaleToPolygonCentered(uint32 threshold = 160, bool allowHoles = true) const",
           asMETHOD(I, grayscaleToPolygonCentered));
}

// The painting members of the shape types, in the listed order.
void RegisterPainters(asIScriptEngine* engine) {
    // Takes the script type's name as well, because these members are spread over many types. The
    // name must belong to the class given to asMETHOD, or the object would be read as another
    // type.
    const auto method = [&](const char* type, const char* declaration, const asSFuncPtr& function) {
        engine->RegisterObjectMethod(type, declaration, function, asCALL_THISCALL);
    };
    // Image& inout hands over the script's own image, so the pixels land there and not in a copy.
    // The shape is const, and a const reference to its type comes back, so a script can chain
    // calls.
    method("Point", "const Point& paint(Image& inout, const Color& in) const", asMETHOD(Point, paint));
    method("Point", "const Point& overwrite(Image& inout, const Color& in) const", asMETHOD(Point, overwrite));

    method("Line", "const Line& paint(Image& inout, const Color& in) const", asMETHODPR(Line, paint, (Image&, const Color&) const, const Line&));
    method("Line", "const Line& paint(Image& inout, int32, const Color& in) const",
           asMETHODPR(Line, paint, (Image&, int32, const Color&) const, const Line&));
    // antialiased comes last and defaults to true. Among Line's members here only the two
    // overwrite overloads have it, so paint can't be switched this way.
    method("Line", "const Line& overwrite(Image& inout, const Color& in, bool antialiased = true) const",
           asMETHODPR(Line, overwrite, (Image&, const Color&, bool) const, const Line&));
    method("Line", "const Line& overwrite(Image& inout, int32, const Color& in, bool antialiased = true) const",
           asMETHODPR(Line, overwrite, (Image&, int32, const Color&, bool) const, const Line&));
    method("Line", "const Line& paintArrow(Image& inout, double, const Vec2& in, const Color& in) const", asMETHOD(Line, paintArrow));
    method("Line", "const Line& overwriteArrow(Image& inout, double, const Vec2& in, const Color& in) const", asMETHOD(Line, overwriteArrow));

    method("Rect", "const Rect& paint(Image& inout, const Color& in) const", asMETHOD(Rect, paint));
    method("Rect", "const Rect& overwrite(Image& inout, const Color& in) const", asMETHOD(Rect, overwrite));
    // A frame's numbers come before the colour. Rect, RectF and RoundRect take two as int32 and
    // Circle two as double, while Triangle and Quad take a single int32, so a line copied to
    // another shape needs its types adjusted.
    method("Rect", "const Rect& paintFrame(Image& inout, int32, int32, const Color& in) const", asMETHOD(Rect, paintFrame));
    method("Rect", "const Rect& overwriteFrame(Image& inout, int32, int32, const Color& in) const", asMETHOD(Rect, overwriteFrame));
    method("RectF", "const RectF& paint(Image& inout, const Color& in) const", asMETHOD(RectF, paint));
    method("RectF", "const RectF& overwrite(Image& inout, const Color& in) const", asMETHOD(RectF, overwrite));
    method("RectF", "const RectF& paintFrame(Image& inout, int32, int32, const Color& in) const", asMETHOD(RectF, paintFrame));
    method("RectF", "const RectF& overwriteFrame(Image& inout, int32, int32, const Color& in) const", asMETHOD(RectF, overwriteFrame));

    // Circle has antialiased on paint too, in contrast to the shapes below, whose paint members
    // have no such parameter.
    method("Circle", "const Circle& paint(Image& inout, const Color& in, bool antialiased = true) const", asMETHOD(Circle, paint));
    method("Circle", "const Circle& overwrite(Image& inout, const Color& in, bool antialiased = true) const", asMETHOD(Circle, overwrite));
    method("Circle", "const Circle& paintFrame(Image& inout, double, double, const Color& in, bool antialiased = true) const",
           asMETHOD(Circle, paintFrame));
    method("Circle", "const Circle& overwriteFrame(Image& inout, double, double, const Color& in, bool antialiased = true) const",
           asMETHOD(Circle, overwriteFrame));
    method("Ellipse", "const Ellipse& paint(Image& inout, const Color& in) const", asMETHOD(Ellipse, paint));
    method("Ellipse", "const Ellipse& overwrite(Image& inout, const Color& in) const", asMETHOD(Ellipse, overwrite));

    method("Triangle", "const Triangle& paint(Image& inout, const Color& in) const", asMETHOD(Triangle, paint));
    method("Triangle", "const Triangle& overwrite(Image& inout, const Color& in, bool antialiased = true) const", asMETHOD(Triangle, overwrite));
    method("Triangle", "const Triangle& paintFrame(Image& inout, int32, const Color& in) const", asMETHOD(Triangle, paintFrame));
    method("Triangle", "const Triangle& overwriteFrame(Image& inout, int32, const Color& in, bool antialiased = true) const",
           asMETHOD(Triangle, overwriteFrame));
    method("Quad", "const Quad& paint(Image& inout, const Color& in) const", asMETHOD(Quad, paint));
    method("Quad", "const Quad& overwrite(Image& inout, const Color& in, bool antialiased = true) const", asMETHOD(Quad, overwrite));
    method("Quad", "const Quad& paintFrame(Image& inout, int32, const Color& in) const", asMETHOD(Quad, paintFrame));
    method("Quad", "const Quad& overwriteFrame(Image& inout, int32, const Color& in, bool antialiased = true) const",
           asMETHOD(Quad, overwriteFrame));
    method("RoundRect", "const RoundRect& paint(Image& inout, const Color& in) const", asMETHOD(RoundRect, paint));
    method("RoundRect", "const RoundRect& overwrite(Image& inout, const Color& in, bool antialiased = true) const",
           asMETHOD(RoundRect, overwrite));
    method("RoundRect", "const RoundRect& paintFrame(Image& inout, int32, int32, const Color& in) const", asMETHOD(RoundRect, paintFrame));
    method("RoundRect", "const RoundRect& overwriteFrame(Image& inout, int32, int32, const Color& in, bool antialiased = true) const",
           asMETHOD(RoundRect, overwriteFrame));

    using P = Polygon;
    // The Polygon forms take the colour alone, two doubles before it, or a Vec2 before it. A bare
    // &Polygon::paint would be ambiguous, so the signature is spelled out.
    method("Polygon", "const Polygon& paint(Image& inout, const Color& in) const", asMETHODPR(P, paint, (Image&, const Color&) const, const P&));
    method("Polygon", "const Polygon& paint(Image& inout, double, double, const Color& in) const",
           asMETHODPR(P, paint, (Image&, double, double, const Color&) const, const P&));
    method("Polygon", "const Polygon& paint(Image& inout, const Vec2& in, const Color& in) const",
           asMETHODPR(P, paint, (Image&, const Vec2&, const Color&) const, const P&));
    method("Polygon", "const Polygon& overwrite(Image& inout, const Color& in, bool antialiased = true) const",
           asMETHODPR(P, overwrite, (Image&, const Color&, bool) const, const P&));
    method("Polygon", "const Polygon& overwrite(Image& inout, double, double, const Color& in, bool antialiased = true) const",
           asMETHODPR(P, overwrite, (Image&, double, double, const Color&, bool) const, const P&));
    method("Polygon", "const Polygon& overwrite(Image& inout, const Vec2& in, const Color& in, bool antialiased = true) const",
           asMETHODPR(P, overwrite, (Image&, const Vec2&, const Color&, bool) const, const P&));

    using L = LineString;
    method("LineString", "const LineString& paint(Image& inout, const Color& in) const", asMETHODPR(L, paint, (Image&, const Color&) const, const L&));
    method("LineString", "const LineString& paint(Image& inout, int32, const Color& in) const",
           asMETHODPR(L, paint, (Image&, int32, const Color&) const, const L&));
    // The Closed variants are separate names, not a flag, and mirror the plain ones parameter for
    // parameter; only the overwrite side takes antialiased.
    method("LineString", "const LineString& paintClosed(Image& inout, const Color& in) const",
           asMETHODPR(L, paintClosed, (Image&, const Color&) const, const L&));
    method("LineString", "const LineString& paintClosed(Image& inout, int32, const Color& in) const",
           asMETHODPR(L, paintClosed, (Image&, int32, const Color&) const, const L&));
    method("LineString", "const LineString& overwrite(Image& inout, const Color& in, bool antialiased = true) const",
           asMETHODPR(L, overwrite, (Image&, const Color&, bool) const, const L&));
    method("LineString", "const LineString& overwrite(Image& inout, int32, const Color& in, bool antialiased = true) const",
           asMETHODPR(L, overwrite, (Image&, int32, const Color&, bool) const, const L&));
    method("LineString", "const LineString& overwriteClosed(Image& inout, const Color& in, bool antialiased = true) const",
           asMETHODPR(L, overwriteClosed, (Image&, const Color&, bool) const, const L&));
    method("LineString", "const LineString& overwriteClosed(Image& inout, int32, const Color& in, bool antialiased = true) const",
           asMETHODPR(L, overwriteClosed, (Image&, int32, const Color&, bool) const, const L&));

    using D = DrawableText;
    // Both forms default the colour, but only the Point form defaults the position, so
    // text.paint(image) resolves to that one at Point(0, 0) in Palette::White.
    method("DrawableText", "Rect paint(Image& inout, int32, int32, const Color& in = Palette::White) const",
           asMETHODPR(D, paint, (Image&, int32, int32, const Color&) const, Rect));
    method("DrawableText", "Rect paint(Image& inout, const Point& in pos = Point(0, 0), const Color& in = Palette::White) const",
           asMETHODPR(D, paint, (Image&, const Point&, const Color&) const, Rect));
    method("DrawableText", "Rect overwrite(Image& inout, int32, int32, const Color& in = Palette::White) const",
           asMETHODPR(D, overwrite, (Image&, int32, int32, const Color&) const, Rect));
    method("DrawableText", "Rect overwrite(Image& inout, const Point& in pos = Point(0, 0), const Color& in = Palette::White) const",
           asMETHODPR(D, overwrite, (Image&, const Point&, const Color&) const, Rect));
    // The At variants return a RectF where paint and overwrite return a Rect. The return type is
    // part of the cast in asMETHODPR, so declaration and cast must change together.
    method("DrawableText", "RectF paintAt(Image& inout, int32, int32, const Color& in = Palette::White) const",
           asMETHODPR(D, paintAt, (Image&, int32, int32, const Color&) const, RectF));
    method("DrawableText", "RectF paintAt(Image& inout, const Point& in pos = Point(0, 0), const Color& in = Palette::White) const",
           asMETHODPR(D, paintAt, (Image&, const Point&, const Color&) const, RectF));
    method("DrawableText", "RectF overwriteAt(Image& inout, int32, int32, const Color& in = Palette::White) const",
           asMETHODPR(D, overwriteAt, (Image&, int32, int32, const Color&) const, RectF));
    method("DrawableText", "RectF overwriteAt(Image& inout, const Point& in pos = Point(0, 0), const Color& in = Palette::White) const",
           asMETHODPR(D, overwriteAt, (Image&, const Point&, const Color&) const, RectF));
}

} // namespace

// The enumeration values go in before the methods whose default arguments name them.
// RegisterPainters extends Point, Line, DrawableText and others, so those types must be declared
// in the engine before this call, as must Image and the two enumerations.
void RegisterImage(asIScriptEngine* engine) {
    RegisterImageEnums(engine);
    RegisterBehaviours(engine);
    RegisterMethods(engine);
    RegisterPainters(engine);
}

} // namespace hvn::detail
