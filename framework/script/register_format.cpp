// Format(...): the texts of zero to ten script values of any type, one after another.
#include <angelscript.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "framework/core/time/date.hpp"
#include "framework/core/time/custom_stopwatch.hpp"
#include "framework/core/time/date_time.hpp"
#include "framework/core/text/format_data.hpp"
#include "framework/core/text/formatter.hpp"
#include "framework/core/time/stopwatch.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/time/timer.hpp"
#include "framework/math/bezier.hpp"
#include "framework/math/circle.hpp"
#include "framework/math/circular.hpp"
#include "framework/math/ellipse.hpp"
#include "framework/math/line.hpp"
#include "framework/math/line_string.hpp"
#include "framework/math/polygon.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect.hpp"
#include "framework/math/triangle.hpp"
#include "framework/core/values/color.hpp"
#include "framework/math/hsv.hpp"
#include "framework/core/values/mat3x2.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/core/values/vector3d.hpp"
#include "framework/core/values/vector4d.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_format.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Turns script values of unknown type into one text. FormatGeneric collects an address and a type
// ID for each argument and FormatScriptValues passes them one by one to AppendValue, which tries
// the primitives, then looks the type's name up in a table, and otherwise writes a placeholder.
// The pieces are appended to one shared FormatData, so the order of the calls is the order of the
// text. This template casts the untyped pointer to T, so the caller must already have matched T to
// the type ID.
template <class T>
void Append(FormatData& data, const void* value) {
    Formatter(data, *static_cast<const T*>(value));
}

// Builds a Vec2 from the two fields by hand, so the text shows the polar numbers themselves: r = 2
// and theta = 0.5 print as Vec2(2, 0.5) would.
void AppendCircular(FormatData& data, const void* value) {
    const Circular& c = *static_cast<const Circular*>(value);
    Formatter(data, Vec2(c.r, c.theta));
}

using AppendFunction = void (*)(FormatData&, const void*);

// Ties a script type name to the function that reads its value. Nothing checks that the two belong
// together, so a wrong pairing would read memory as another type.
struct NamedFormatter {
    std::string_view name;
    AppendFunction append;
};

// Registered types by their script names; a type not listed (or not declared yet) gets the
// not-implemented text.
constexpr NamedFormatter ObjectFormatters[] = {
    {"String", Append<String>},     {"None_t", Append<None_t>},   {"Date", Append<Date>},
    {"DateTime", Append<DateTime>}, {"Color", Append<Color>},     {"ColorF", Append<ColorF>},
    {"HSV", Append<HSV>},           {"Point", Append<Point>},     {"Float2", Append<Float2>},
    {"Vec2", Append<Vec2>},         {"Vec3", Append<Vec3>},       {"Vec4", Append<Vec4>},
    {"Circular", AppendCircular},   {"OffsetCircular", Append<OffsetCircular>},
    {"Mat3x2", Append<Mat3x2>},     {"Rect", Append<Rect>},       {"RectF", Append<RectF>},
    {"Stopwatch", Append<Stopwatch>}, {"CustomStopwatch", Append<CustomStopwatch>},
    {"Timer", Append<Timer>},       {"Bezier2", Append<Bezier2>}, {"Bezier3", Append<Bezier3>},
    {"Line", Append<Line>},     {"Circle", Append<Circle>},
    {"Ellipse", Append<Ellipse>},   {"Triangle", Append<Triangle>}, {"Quad", Append<Quad>},
    {"RoundRect", Append<RoundRect>}, {"Polygon", Append<Polygon>}, {"LineString", Append<LineString>},
};

// Returns false when the ID isn't a primitive, which sends AppendValue on to the type lookup. The
// cast must match width and sign: an int8 of -1 read as uint8 would print 255. An enumeration has
// an ID of its own and takes the default.
bool AppendPrimitive(FormatData& data, const void* value, int typeId) {
    switch (typeId) {
    // Counts as handled with nothing appended, and the pointer isn't read.
    case asTYPEID_VOID: return true;
    case asTYPEID_BOOL: Append<bool>(data, value); return true;
    case asTYPEID_INT8: Append<int8>(data, value); return true;
    case asTYPEID_INT16: Append<int16>(data, value); return true;
    case asTYPEID_INT32: Append<int32>(data, value); return true;
    case asTYPEID_INT64: Append<int64>(data, value); return true;
    case asTYPEID_UINT8: Append<uint8>(data, value); return true;
    case asTYPEID_UINT16: Append<uint16>(data, value); return true;
    case asTYPEID_UINT32: Append<uint32>(data, value); return true;
    case asTYPEID_UINT64: Append<uint64>(data, value); return true;
    case asTYPEID_FLOAT: Append<float>(data, value); return true;
    case asTYPEID_DOUBLE: Append<double>(data, value); return true;
    default: return false;
    }
}

void AppendValue(FormatData& data, const void* value, int typeId) {
    if (AppendPrimitive(data, value, typeId)) return;
    // The engine is reached through the running script's context. Outside a script call there is
    // none, so anything but a primitive gets the text with the question mark.
    asIScriptContext* context = asGetActiveContext();
    asITypeInfo* type = context ? context->GetEngine()->GetTypeInfoById(typeId) : nullptr;
    if (!type) {
        data.text.append(U"[? value (Format not implemented)]");
        return;
    }
    const std::string_view name = type->GetName();
    // The table's casts fit only objects of native types held directly. A handle, a script class,
    // or a type in a namespace that merely shares a name such as Circle is kept out and gets the
    // placeholder.
    const bool registeredValue = !(typeId & asTYPEID_OBJHANDLE) && (typeId & asTYPEID_APPOBJECT) &&
                                 std::string_view(type->GetNamespace()).empty();
    if (registeredValue) {
        for (const NamedFormatter& formatter : ObjectFormatters) {
            if (formatter.name == name) {
                formatter.append(data, value);
                return;
            }
        }
    }
    data.text.append(U"[");
    // Widens the name byte by byte. Going through unsigned char stops a byte such as 0xE9 from
    // being sign-extended to 0xFFFFFFE9 where char is signed.
    for (const char byte : name) data.text.push_back(static_cast<unsigned char>(byte));
    // Marks a template instance without naming its subtypes: a type called Array would show as
    // Array<>.
    if (type->GetSubTypeCount() > 0) data.text.append(U"<>");
    data.text.append(U" value (Format not implemented)]");
}

String FormatNone() { return String(); }
String FormatString(const String& text) { return text; }

// One function for every count of values: the generic convention hands over each "?" as its
// address and type ID.
void FormatGeneric(asIScriptGeneric* generic) {
    std::array<const void*, 10> values{};
    std::array<int32, 10> typeIds{};
    const size_t count = std::min<size_t>(generic->GetArgCount(), values.size());
    for (size_t i = 0; i < count; ++i) {
        values[i] = generic->GetArgAddress(static_cast<asUINT>(i));
        typeIds[i] = generic->GetArgTypeId(static_cast<asUINT>(i));
    }
    String text = FormatScriptValues(values.data(), typeIds.data(), count);
    generic->SetReturnObject(&text);
}

} // namespace

// Shared with the font calls. Both arrays must hold at least count entries, and a count of 0 gives
// the text of a fresh FormatData.
String FormatScriptValues(const void* const* values, const int32* typeIds, size_t count) {
    FormatData data;
    for (size_t i = 0; i < count; ++i) AppendValue(data, values[i], typeIds[i]);
    return data.text;
}

} // namespace hvn::detail

namespace hvn::detail {

void RegisterFormat(asIScriptEngine* engine) {
    engine->RegisterGlobalFunction("String Format()", asFUNCTION(FormatNone), asCALL_CDECL);
    engine->RegisterGlobalFunction("String Format(const String& in)", asFUNCTION(FormatString), asCALL_CDECL);
    std::string declaration = "String Format(";
    for (int count = 1; count <= 10; ++count) {
        declaration += count == 1 ? "const ?&in" : ", const ?&in";
        engine->RegisterGlobalFunction((declaration + ")").c_str(), asFUNCTION(FormatGeneric), asCALL_GENERIC);
    }
}

} // namespace hvn::detail
