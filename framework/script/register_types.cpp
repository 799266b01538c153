// Declares every script object type and enumeration up front, without members, so that any
// family's declarations may name any other family's types whatever the registrars' order.
#include <angelscript.h>

#include <cstddef>

#include "framework/audio/audio.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/time/date.hpp"
#include "framework/core/time/date_time.hpp"
#include "framework/core/time/custom_stopwatch.hpp"
#include "framework/core/time/duration.hpp"
#include "framework/core/api/key.hpp"
#include "framework/core/time/measuring_clocks.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/time/stopwatch.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/time/timer.hpp"
#include "framework/font/emoji_icon.hpp"
#include "framework/font/font.hpp"
#include "framework/graphics/scoped_viewport2d.hpp"
#include "framework/graphics/transformer2d.hpp"
#include "framework/math/bezier.hpp"
#include "framework/math/circle.hpp"
#include "framework/math/circular.hpp"
#include "framework/core/values/color.hpp"
#include "framework/math/ellipse.hpp"
#include "framework/core/values/float_rect.hpp"
#include "framework/math/hsv.hpp"
#include "framework/math/line.hpp"
#include "framework/math/line_string.hpp"
#include "framework/core/values/line_style.hpp"
#include "framework/core/values/mat3x2.hpp"
#include "framework/math/polygon.hpp"
#include "framework/math/quad.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/math/round_rect.hpp"
#include "framework/math/shape2d.hpp"
#include "framework/math/triangle.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/core/values/vector3d.hpp"
#include "framework/core/values/vector4d.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"
#include "framework/media/texture_format.hpp"
#include "framework/media/texture_region.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_optional.hpp"
#include "framework/script/script_tags.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// How the framework type behaves, in the engine's terms.
constexpr asDWORD ClassCDAK = asOBJ_VALUE | asOBJ_APP_CLASS_CDAK;
// The flag for all-float members tells the engine how C++ passes and returns the type by value.
// Many platforms use floating point registers for such classes, so a type that gains an integer
// member must leave this group or its values arrive garbled.
constexpr asDWORD PodFloats = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_C | asOBJ_APP_CLASS_ALLFLOATS;
// The counterpart for classes made of integers only, which travel in integer registers where they
// are small enough.
constexpr asDWORD PodInts = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_C | asOBJ_APP_CLASS_ALLINTS;
// A class with no special C++ members to report and no claim about the kind of its fields. POD
// lets the engine copy it byte by byte and do without a registered constructor and destructor.
constexpr asDWORD PodPlain = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS;
// Used for Arg::samplingRate_v. A C++ copy constructor can change how the type is returned by
// value, and AssignRate in the utility registrar returns it that way, so the flag has to be there.
constexpr asDWORD PodCopy = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_C | asOBJ_APP_CLASS_COPY_CONSTRUCTOR;
// Gives no hint about the C++ class, so it suits types that native functions reach by pointer, as
// AssignRate does with its tag, and not types passed to them by value.
constexpr asDWORD Tag = asOBJ_VALUE | asOBJ_POD;
// Not POD, so the engine insists on a registered constructor and destructor, although the C++
// class reports only a constructor.
constexpr asDWORD ClassC = asOBJ_VALUE | asOBJ_APP_CLASS_C;
constexpr asDWORD PodC = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_C;
// Describes the two scoped types: a constructor and a destructor, with neither assignment nor copy
// construction. Their registrars add no copying either.
constexpr asDWORD ClassCD = asOBJ_VALUE | asOBJ_APP_CLASS_CD;

// One row of the table below; its fields go to RegisterObjectType unchanged.
struct TypeDeclaration {
    // The registrars find the type by this exact text, so a renamed entry has to be renamed there
    // as well.
    const char* name;
    // The engine reserves this many bytes for each script object and the C++ constructor then
    // fills them, hence sizeof of the real class. Reference types give 0, because the engine does
    // not allocate them itself.
    int size;
    asDWORD flags;
};

// In registration order. The engine refuses every build while a non-POD value type lacks its
// constructor and destructor, so a type joins this table together with its members' registrar.
constexpr TypeDeclaration GlobalTypes[] = {
    {"String", sizeof(String), ClassCDAK},
    {"None_t", sizeof(None_t), PodInts},
    {"Optional<class T>", sizeof(ScriptOptional), ClassCDAK | asOBJ_TEMPLATE},
    {"Duration", sizeof(Duration), PodPlain},
    {"Date", sizeof(Date), PodInts},
    {"DateTime", sizeof(DateTime), PodInts},
    {"Stopwatch", sizeof(Stopwatch), ClassC},
    {"CustomStopwatch", sizeof(CustomStopwatch), ClassC},
    {"Timer", sizeof(Timer), ClassC},
    {"MillisecClock", sizeof(MillisecClock), ClassC},
    {"MicrosecClock", sizeof(MicrosecClock), ClassC},
    {"RDTSCClock", sizeof(RDTSCClock), ClassC},
    {"Color", sizeof(Color), PodInts},
    {"ColorF", sizeof(ColorF), PodFloats},
    {"HSV", sizeof(HSV), PodFloats},
    {"Point", sizeof(Point), PodInts},
    {"Float2", sizeof(Float2), PodFloats},
    {"Vec2", sizeof(Vec2), PodFloats},
    {"Vec3", sizeof(Vec3), PodFloats},
    {"Vec4", sizeof(Vec4), PodFloats},
    {"Circular", sizeof(Circular), PodFloats},
    {"OffsetCircular", sizeof(OffsetCircular), PodFloats},
    {"Mat3x2", sizeof(Mat3x2), PodFloats},
    {"Bezier2", sizeof(Bezier2), PodFloats},
    {"Bezier3", sizeof(Bezier3), PodFloats},
    {"Line", sizeof(Line), PodFloats},
    {"Rect", sizeof(Rect), PodInts},
    {"RectF", sizeof(RectF), PodFloats},
    {"Circle", sizeof(Circle), PodFloats},
    {"Ellipse", sizeof(Ellipse), PodFloats},
    {"Triangle", sizeof(Triangle), PodFloats},
    {"Quad", sizeof(Quad), PodFloats},
    {"RoundRect", sizeof(RoundRect), PodFloats},
    {"Polygon", sizeof(Polygon), ClassCDAK},
    {"MultiPolygon", sizeof(MultiPolygon), PodC},
    {"LineString", sizeof(LineString), ClassCDAK},
    {"FloatRect", sizeof(FloatRect), PodFloats},
    {"LineStyle", sizeof(LineStyle), PodC},
    {"LineStyleParameters", sizeof(LineStyleParameters), PodPlain},
    {"Shape2D", sizeof(Shape2D), ClassCDAK},
    {"Image", sizeof(Image), ClassCDAK},
    {"SayBuffer", 0, asOBJ_REF},
    {"Say_impl", sizeof(ScriptTag), Tag},
    {"Key", sizeof(Key), PodInts},
    {"WaveSample", sizeof(WaveSample), PodFloats},
    {"Wave", sizeof(Wave), ClassCDAK},
    {"Audio", sizeof(Audio), ClassCDAK},
    {"TextureFormat", sizeof(TextureFormat), PodInts},
    {"Texture", sizeof(Texture), ClassCDAK},
    {"TextureRegion", sizeof(TextureRegion), ClassCDAK},
    {"TexturedQuad", sizeof(TexturedQuad), ClassCDAK},
    {"TexturedCircle", sizeof(TexturedCircle), ClassCDAK},
    {"TexturedRoundRect", sizeof(TexturedRoundRect), ClassCDAK},
    {"DynamicTexture", sizeof(DynamicTexture), ClassCDAK},
    {"Font", sizeof(Font), ClassCDAK},
    {"DrawableText", sizeof(DrawableText), ClassCDAK},
    {"Transformer2D", sizeof(Transformer2D), ClassCD},
    {"ScopedViewport2D", sizeof(ScopedViewport2D), ClassCD},
    {"Emoji", sizeof(Emoji), ClassCDAK},
    {"Icon", sizeof(Icon), PodInts},
    {"PrintBuffer", 0, asOBJ_REF},
    {"Print_impl", sizeof(ScriptTag), Tag},
};

// Only the names are declared here, with their values left to later registration.
// Transformer2D::Target is not in the list, because its registrar creates it in a namespace of its
// own.
constexpr const char* Enumerations[] = {
    "UserAction", "WindowStyle", "WindowResizeOption", "ScaleMode", "CursorStyle", "ImageFormat", "FloodFillConnectivity",
    "TextureFormatValue", "TextureDesc", "Typeface", "FontStyle", "PianoKey", "GMInstrument",
};

} // namespace

// Has to run once, ahead of the registrars that add members: the engine rejects a behaviour,
// method or property for a type name it does not know yet.
void RegisterTypes(asIScriptEngine* engine) {
    // The two types of the named parameter live in Arg, and RegisterNamedParameter opens the same
    // namespace before it refers to them.
    engine->SetDefaultNamespace("Arg");
    // The first type is the tag left of the equals sign, and the second holds the rate that the
    // assignment produces.
    engine->RegisterObjectType("samplingRate_", sizeof(ScriptTag), Tag);
    engine->RegisterObjectType("samplingRate_v", sizeof(SamplingRateValue), PodCopy);
    // Without the reset the whole table would land in Arg, and String would become Arg::String.
    engine->SetDefaultNamespace("");
    // Results are not looked at here. The engine remembers a failed registration and refuses to
    // build scripts afterwards, so a bad row shows up at the first build.
    for (const TypeDeclaration& type : GlobalTypes) engine->RegisterObjectType(type.name, type.size, type.flags);
    for (const char* enumeration : Enumerations) engine->RegisterEnum(enumeration);
    // Fixes the script's size_t at 64 bits, whatever width the C++ platform gives its own.
    engine->RegisterTypedef("size_t", "uint64");
}

} // namespace hvn::detail
