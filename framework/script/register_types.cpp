// Declares every script object type and enumeration up front, without members, so that any
// family's declarations may name any other family's types whatever the registrars' order.
#include <angelscript.h>

#include <cstddef>

#include "framework/core/date.hpp"
#include "framework/core/date_time.hpp"
#include "framework/core/duration.hpp"
#include "framework/core/optional.hpp"
#include "framework/core/string.hpp"
#include "framework/math/circular.hpp"
#include "framework/math/color.hpp"
#include "framework/math/hsv.hpp"
#include "framework/math/float_rect.hpp"
#include "framework/math/mat3x2.hpp"
#include "framework/math/rect.hpp"
#include "framework/math/vector2d.hpp"
#include "framework/math/vector3d.hpp"
#include "framework/math/vector4d.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_optional.hpp"
#include "framework/script/script_tags.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// How the framework type behaves, in the engine's terms.
constexpr asDWORD ClassCDAK = asOBJ_VALUE | asOBJ_APP_CLASS_CDAK;
constexpr asDWORD PodFloats = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_C | asOBJ_APP_CLASS_ALLFLOATS;
constexpr asDWORD PodInts = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_C | asOBJ_APP_CLASS_ALLINTS;
constexpr asDWORD PodPlain = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS;
constexpr asDWORD PodCopy = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_C | asOBJ_APP_CLASS_COPY_CONSTRUCTOR;
constexpr asDWORD Tag = asOBJ_VALUE | asOBJ_POD;

struct TypeDeclaration {
    const char* name;
    int size;
    asDWORD flags;
};

// In registration order. The engine refuses every build while a non-POD value type lacks its
// constructor and destructor, so such a type joins this table together with its members'
// registrar (FIXME, each at its place in the order): Stopwatch (after DateTime), Image (after
// Shape2D). Types whose framework class is not built yet (FIXME): CustomStopwatch, Timer, MillisecClock, MicrosecClock,
// RDTSCClock, Bezier2, Bezier3, Line, Circle, Ellipse, Triangle, Quad, RoundRect, Polygon,
// MultiPolygon, LineString, LineStyle, LineStyleParameters, Shape2D, SayBuffer, Key,
// WaveSample, Wave, Audio, TextureFormat, Texture, TextureRegion, TexturedQuad,
// TexturedCircle, TexturedRoundRect, DynamicTexture, Font, DrawableText, Transformer2D,
// ScopedViewport2D, Emoji, Icon, PrintBuffer.
constexpr TypeDeclaration GlobalTypes[] = {
    {"String", sizeof(String), ClassCDAK},
    {"None_t", sizeof(None_t), PodInts},
    {"Optional<class T>", sizeof(ScriptOptional), ClassCDAK | asOBJ_TEMPLATE},
    {"Duration", sizeof(Duration), PodPlain},
    {"Date", sizeof(Date), PodInts},
    {"DateTime", sizeof(DateTime), PodInts},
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
    {"Rect", sizeof(Rect), PodInts},
    {"RectF", sizeof(RectF), PodFloats},
    {"FloatRect", sizeof(FloatRect), PodFloats},
    {"Say_impl", sizeof(ScriptTag), Tag},
    {"Print_impl", sizeof(ScriptTag), Tag},
};

constexpr const char* Enumerations[] = {
    "UserAction", "WindowStyle", "WindowResizeOption", "ScaleMode", "CursorStyle", "ImageFormat", "FloodFillConnectivity",
    "TextureFormatValue", "TextureDesc", "Typeface", "FontStyle", "PianoKey", "GMInstrument",
};

} // namespace

void RegisterTypes(asIScriptEngine* engine) {
    engine->SetDefaultNamespace("Arg");
    engine->RegisterObjectType("samplingRate_", sizeof(ScriptTag), Tag);
    engine->RegisterObjectType("samplingRate_v", sizeof(SamplingRateValue), PodCopy);
    engine->SetDefaultNamespace("");
    for (const TypeDeclaration& type : GlobalTypes) engine->RegisterObjectType(type.name, type.size, type.flags);
    for (const char* enumeration : Enumerations) engine->RegisterEnum(enumeration);
    engine->RegisterTypedef("size_t", "uint64");
}

} // namespace hvn::detail
