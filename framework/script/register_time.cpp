// The script types Duration, Date and DateTime, and the raw counters of the namespace Time.
#include <angelscript.h>

#include "framework/core/text/string.hpp"
#include "framework/core/time/date.hpp"
#include "framework/core/time/date_time.hpp"
#include "framework/core/time/duration.hpp"
#include "framework/core/time/time.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// The zero is passed explicitly, so a script's Duration starts at 0 whatever the C++ default
// constructor would leave in it.
void ConstructZeroDuration(Duration* self) { new (self) Duration(0.0); }
// The return type fixes the result as double, the type the script declaration promises.
double DurationCount(const Duration* self) { return self->count(); }

// Scripts see every field zero before assignment, unlike the framework's 1/1/1 default.
void ConstructZeroDate(Date* self) { new (self) Date(0, 0, 0); }
// Only the three date fields are passed; the time fields are left to the defaults of the
// constructor.
void ConstructZeroDateTime(DateTime* self) { new (self) DateTime(0, 0, 0); }

// The object comes after the format, the reverse of how the script call reads, because it is
// registered with the object last.
String FormatDate(const String& format, const Date* self) { return self->format(format); }
String FormatDateTime(const String& format, const DateTime* self) { return self->format(format); }

bool DateTimeIsValid(const DateTime* self) { return self->isValid(); }

// Gives -1, 0 or 1 using nothing but operator<. CompareTime(3, 7) is -1, CompareTime(7, 3) is 1,
// and equal values fail both tests and give 0. Not subtracting means that no pair of values can
// overflow.
template <class T>
int32 CompareTime(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// The sign describes self against other, although other is the first parameter. Negative means
// that self is the earlier date.
int32 CompareDate(const Date& other, const Date* self) {
    // The fields go from most to least significant, and the first difference decides. For
    // 2024/3/15 against 2024/2/20 the years tie, the months give 1, and the days are not looked
    // at.
    if (const int32 c = CompareTime(self->year, other.year)) return c;
    if (const int32 c = CompareTime(self->month, other.month)) return c;
    return CompareTime(self->day, other.day);
}
int32 CompareDateTime(const DateTime& other, const DateTime* self) {
    // DateTime derives from Date, so both objects pass as dates. The arguments keep the order of
    // other, then self; swapping them would reverse the sign for different days while leaving it
    // right within one day.
    if (const int32 c = CompareDate(other, self)) return c;
    if (const int32 c = CompareTime(self->hour, other.hour)) return c;
    if (const int32 c = CompareTime(self->minute, other.minute)) return c;
    if (const int32 c = CompareTime(self->second, other.second)) return c;
    // Reached only when everything down to the second is equal, so 0 means that all seven fields
    // match.
    return CompareTime(self->milliseconds, other.milliseconds);
}

// Sign-extended, so that a zone west of UTC reads back as a negative int64.
uint64 UTCOffsetMinutes() { return static_cast<uint64>(static_cast<int64>(Time::UTCOffsetMinutes())); }

} // namespace

void RegisterDuration(asIScriptEngine* engine) {
    const char* t = "Duration";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructZeroDuration), asCALL_CDECL_OBJLAST);
    // The argument types given to Construct must match the declaration, a reference for "&in" and
    // a plain double below. The doubled parentheses protect the comma from the macro.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Duration &in)", asFUNCTION((Construct<Duration, const Duration&>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double)", asFUNCTION((Construct<Duration, double>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "double count() const", asFUNCTION(DurationCount), asCALL_CDECL_OBJLAST);
}

void RegisterDate(asIScriptEngine* engine) {
    const char* t = "Date";
    // Scripts write these fields directly with no check on the way, so a Date may hold values that
    // form no real date. isValid is there to ask.
    engine->RegisterObjectProperty(t, "int32 year", asOFFSET(Date, year));
    engine->RegisterObjectProperty(t, "int32 month", asOFFSET(Date, month));
    engine->RegisterObjectProperty(t, "int32 day", asOFFSET(Date, day));
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructZeroDate), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Date& in)", asFUNCTION((Construct<Date, const Date&>)), asCALL_CDECL_OBJLAST);
    // Missing parts default to 1, not 0: Date(2024) is 2024/1/1, whereas Date() above gives zeros
    // in all three fields.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(int32 year, int32 month = 1, int32 day = 1)", asFUNCTION((Construct<Date, int32, int32, int32>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool isToday() const", asMETHOD(Date, isToday), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool isLeapYear() const", asMETHOD(Date, isLeapYear), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int32 daysInMonth() const", asMETHOD(Date, daysInMonth), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int32 daysInYear() const", asMETHOD(Date, daysInYear), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool isValid() const", asMETHOD(Date, isValid), asCALL_THISCALL);
    // The default pattern is part of the script declaration, so calling format() without arguments
    // passes "yyyy/M/d" to FormatDate.
    engine->RegisterObjectMethod(t, "String format(const String& in format = \"yyyy/M/d\") const", asFUNCTION(FormatDate), asCALL_CDECL_OBJLAST);
    // OpEquals is registered with the object first and CompareDate with the object last. Each
    // convention must follow its function's parameter order; registering CompareDate with the
    // object first would reverse each ordering a script asks for.
    engine->RegisterObjectMethod(t, "bool opEquals(const Date& in) const", asFUNCTION(OpEquals<Date>), asCALL_CDECL_OBJFIRST);
    // The engine derives <, <=, > and >= from the sign of this one result.
    engine->RegisterObjectMethod(t, "int32 opCmp(const Date& in) const", asFUNCTION(CompareDate), asCALL_CDECL_OBJLAST);
    // The namespace has the same name as the type, so scripts write Date::Today() as they would
    // call a static member.
    engine->SetDefaultNamespace("Date");
    engine->RegisterGlobalFunction("Date Yesterday()", asFUNCTION(Date::Yesterday), asCALL_CDECL);
    engine->RegisterGlobalFunction("Date Today()", asFUNCTION(Date::Today), asCALL_CDECL);
    engine->RegisterGlobalFunction("Date Tomorrow()", asFUNCTION(Date::Tomorrow), asCALL_CDECL);
    engine->SetDefaultNamespace("");
}

void RegisterDateTime(asIScriptEngine* engine) {
    const char* t = "DateTime";
    // The date fields are registered again with offsets taken from DateTime, because the script
    // type does not pick up the properties of Date from the C++ inheritance.
    engine->RegisterObjectProperty(t, "int32 year", asOFFSET(DateTime, year));
    engine->RegisterObjectProperty(t, "int32 month", asOFFSET(DateTime, month));
    engine->RegisterObjectProperty(t, "int32 day", asOFFSET(DateTime, day));
    engine->RegisterObjectProperty(t, "int32 hour", asOFFSET(DateTime, hour));
    engine->RegisterObjectProperty(t, "int32 minute", asOFFSET(DateTime, minute));
    engine->RegisterObjectProperty(t, "int32 second", asOFFSET(DateTime, second));
    engine->RegisterObjectProperty(t, "int32 milliseconds", asOFFSET(DateTime, milliseconds));
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructZeroDateTime), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const DateTime& in)", asFUNCTION((Construct<DateTime, const DateTime&>)), asCALL_CDECL_OBJLAST);
    // The date has no defaults but the time does, so DateTime(2024, 3, 15) is midnight of that
    // day. The seven int32 in the template list must stay in step with the seven parameters in the
    // text.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(int32 year, int32 month, int32 day, int32 _hour = 0, int32 minute = 0, int32 second = 0, int32 milliseconds = 0)",
                                    asFUNCTION((Construct<DateTime, int32, int32, int32, int32, int32, int32, int32>)), asCALL_CDECL_OBJLAST);
    // Combines an existing Date with a time of day, again midnight by default. The Date type must
    // be registered before this declaration is parsed.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Date& in date, int32 _hour = 0, int32 minute = 0, int32 second = 0, int32 milliseconds = 0)",
                                    asFUNCTION((Construct<DateTime, const Date&, int32, int32, int32, int32>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool isValid() const", asFUNCTION(DateTimeIsValid), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "String format(const String& in format = \"yyyy/M/d HH:mm:ss\") const", asFUNCTION(FormatDateTime), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool opEquals(const DateTime& in) const", asFUNCTION(OpEquals<DateTime>), asCALL_CDECL_OBJFIRST);
    // Extends the date ordering down to milliseconds, so two values on the same day still sort by
    // time.
    engine->RegisterObjectMethod(t, "int32 opCmp(const DateTime& in) const", asFUNCTION(CompareDateTime), asCALL_CDECL_OBJLAST);
    engine->SetDefaultNamespace("DateTime");
    engine->RegisterGlobalFunction("DateTime Now()", asFUNCTION(DateTime::Now), asCALL_CDECL);
    // Both functions return the same type, and the value carries no registered field that tells
    // local time from UTC, so a script has to remember which one it asked for.
    engine->RegisterGlobalFunction("DateTime NowUTC()", asFUNCTION(DateTime::NowUTC), asCALL_CDECL);
    engine->SetDefaultNamespace("");
}

void RegisterTime(asIScriptEngine* engine) {
    engine->SetDefaultNamespace("Time");
    // The counters are bound directly because their C++ functions fit the declarations as they
    // are; only the offset at the end goes through a wrapper.
    engine->RegisterGlobalFunction("uint64 GetSec()", asFUNCTION(Time::GetSec), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint64 GetMillisec()", asFUNCTION(Time::GetMillisec), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint64 GetMicrosec()", asFUNCTION(Time::GetMicrosec), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint64 GetNanosec()", asFUNCTION(Time::GetNanosec), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint64 GetSecSinceEpoch()", asFUNCTION(Time::GetSecSinceEpoch), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint64 GetMillisecSinceEpoch()", asFUNCTION(Time::GetMillisecSinceEpoch), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint64 GetMicrosecSinceEpoch()", asFUNCTION(Time::GetMicrosecSinceEpoch), asCALL_CDECL);
    // The unqualified name binds the wrapper above, not Time::UTCOffsetMinutes. An offset of -300
    // minutes becomes 0xFFFFFFFFFFFFFED4, which a script converts to int64 to read -300 again.
    engine->RegisterGlobalFunction("uint64 UTCOffsetMinutes()", asFUNCTION(UTCOffsetMinutes), asCALL_CDECL);
    engine->SetDefaultNamespace("");
}

} // namespace hvn::detail
