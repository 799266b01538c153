// The script types Stopwatch (counting up), CustomStopwatch (counting up at a speed; scripts get
// only its millisecond reading) and Timer (counting down, never below zero).
#include <angelscript.h>

#include "framework/core/time/custom_stopwatch.hpp"
#include "framework/core/time/stopwatch.hpp"
#include "framework/core/time/timer.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Fills the destructor slot without running any C++ destructor. That fits as long as the types
// registered with it hold nothing that has to be released; a type that gains an owning member
// needs Destruct instead.
template <class T>
void Destroy(T*) {}

// The object comes last to match asCALL_CDECL_OBJLAST. One template serves both Stopwatch and
// Timer, as it needs nothing but a const format member.
template <class T>
String FormatTime(const String& pattern, const T* self) { return self->format(pattern); }

// Sets the elapsed time and keeps the paused flag: a paused or never started stopwatch stands at
// the new time until started.
void SetStopwatch(const Duration& duration, Stopwatch* self) {
    // A running stopwatch is adjusted in place and counts on: set to 10 s while reading 2 s, it
    // continues from 10 s. One that is not running is replaced whole, so nothing measured before
    // carries over.
    if (self->isRunning()) {
        self->set(duration);
    } else {
        *self = Stopwatch(duration);
    }
}

// Duration is declared without float flags, so the engine cannot take it back from a native
// return register; the generic convention hands it over in memory.
template <class T, Duration (T::*Member)() const>
void ReturnDuration(asIScriptGeneric* generic) {
    // Member is a template argument, so each getter gets its own function with the plain signature
    // the generic convention demands. SetReturnObject copies the value into memory of the engine,
    // which is why the address of a local is enough.
    Duration result = (static_cast<const T*>(generic->GetObject())->*Member)();
    generic->SetReturnObject(&result);
}

// The engine's compiler fails an internal check when a declaration without arguments reaches a
// constructor through its default arguments, so each type also has one without parameters.
void ConstructTimerSeconds(double seconds, bool startImmediately, Timer* self) {
    // The memory comes uninitialised from the engine, so the timer is built in place rather than
    // assigned. The plain number from the script is wrapped here because the Timer constructor is
    // given a Duration.
    new (self) Timer(Duration(seconds), startImmediately);
}

// The unit readings that Stopwatch and Timer share, in registration order.
template <class T>
void RegisterUnitReadings(asIScriptEngine* engine, const char* t) {
    // The int32 and int64 forms of a unit bind the same 64-bit getter. The int32 form takes the
    // low 32 bits of the result, which is exact while the reading fits in an int32.
    engine->RegisterObjectMethod(t, "int32 d() const", asMETHOD(T, d64), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int64 d64() const", asMETHOD(T, d64), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double dF() const", asMETHOD(T, dF), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int32 h() const", asMETHOD(T, h64), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int64 h64() const", asMETHOD(T, h64), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double hF() const", asMETHOD(T, hF), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int32 min() const", asMETHOD(T, min64), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int64 min64() const", asMETHOD(T, min64), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double minF() const", asMETHOD(T, minF), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int32 s() const", asMETHOD(T, s64), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int64 s64() const", asMETHOD(T, s64), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double sF() const", asMETHOD(T, sF), asCALL_THISCALL);
    // As an int32, the millisecond reading reaches its upper bound of 2147483647 after about 24.8
    // days; ms64 covers longer spans.
    engine->RegisterObjectMethod(t, "int32 ms() const", asMETHOD(T, ms64), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int64 ms64() const", asMETHOD(T, ms64), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double msF() const", asMETHOD(T, msF), asCALL_THISCALL);
    // Unlike the shorter names above, us is declared int64: microseconds would leave the int32
    // range after about 36 minutes.
    engine->RegisterObjectMethod(t, "int64 us() const", asMETHOD(T, us64), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int64 us64() const", asMETHOD(T, us64), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double usF() const", asMETHOD(T, usF), asCALL_THISCALL);
}

// The state queries and the pause and resume pair that Stopwatch and Timer have in common.
// asMETHOD needs names without overloads, so restart, which Timer overloads, is registered by each
// type itself.
template <class T>
void RegisterStates(asIScriptEngine* engine, const char* t) {
    engine->RegisterObjectMethod(t, "bool isStarted() const", asMETHOD(T, isStarted), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool isPaused() const", asMETHOD(T, isPaused), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool isRunning() const", asMETHOD(T, isRunning), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void pause()", asMETHOD(T, pause), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void resume()", asMETHOD(T, resume), asCALL_THISCALL);
}

} // namespace

// The type itself must already be declared to the engine, along with Duration and String, which
// the declarations below mention.
void RegisterStopwatch(asIScriptEngine* engine) {
    const char* t = "Stopwatch";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct<Stopwatch>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(bool startImmediately = false)", asFUNCTION((Construct<Stopwatch, bool>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Duration& in, bool startImmediately = false)", asFUNCTION((Construct<Stopwatch, const Duration&, bool>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destroy<Stopwatch>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "void start()", asMETHOD(Stopwatch, start), asCALL_THISCALL);
    RegisterUnitReadings<Stopwatch>(engine, t);
    // Duration returns go through ReturnDuration with the generic convention, unlike the number
    // and bool readings, which are bound directly.
    engine->RegisterObjectMethod(t, "Duration elapsed() const", asFUNCTION((ReturnDuration<Stopwatch, &Stopwatch::elapsed>)), asCALL_GENERIC);
    RegisterStates<Stopwatch>(engine, t);
    engine->RegisterObjectMethod(t, "void reset()", asMETHOD(Stopwatch, reset), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void restart()", asMETHOD(Stopwatch, restart), asCALL_THISCALL);
    // Bound to the wrapper and not to the native set, because a stopwatch that is not running
    // takes the other branch there. Timer binds its own set directly.
    engine->RegisterObjectMethod(t, "void set(const Duration& in)", asFUNCTION(SetStopwatch), asCALL_CDECL_OBJLAST);
    // The default pattern is a string literal inside the declaration, hence the escaped quotes.
    // The engine compiles it at calls that omit the argument, which needs the string factory from
    // RegisterString.
    engine->RegisterObjectMethod(t, "String format(const String& in format = \"H:mm:ss.xx\")", asFUNCTION(FormatTime<Stopwatch>), asCALL_CDECL_OBJLAST);
}

// No start or resume is registered here, so a script that wants a running one has to ask for it at
// construction, as in CustomStopwatch(true).
void RegisterCustomStopwatch(asIScriptEngine* engine) {
    const char* t = "CustomStopwatch";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct<CustomStopwatch>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(bool startImmediately = false)", asFUNCTION((Construct<CustomStopwatch, bool>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destroy<CustomStopwatch>), asCALL_CDECL_OBJLAST);
    // Bound to the native ms, not to a 64-bit getter as in the shared unit readings.
    engine->RegisterObjectMethod(t, "int32 ms() const", asMETHOD(CustomStopwatch, ms), asCALL_THISCALL);
}

void RegisterTimer(asIScriptEngine* engine) {
    const char* t = "Timer";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct<Timer>), asCALL_CDECL_OBJLAST);
    // A number as first argument selects this constructor and a Duration the next one, so
    // Timer(3.0, true) goes through ConstructTimerSeconds. A call without arguments matches the
    // form without parameters above.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(double timeSec = 0.0, bool startImmediately = false)", asFUNCTION(ConstructTimerSeconds), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Duration& in, bool startImmediately = false)", asFUNCTION((Construct<Timer, const Duration&, bool>)), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destroy<Timer>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "void start()", asMETHOD(Timer, start), asCALL_THISCALL);
    RegisterUnitReadings<Timer>(engine, t);
    engine->RegisterObjectMethod(t, "Duration duration() const", asFUNCTION((ReturnDuration<Timer, &Timer::duration>)), asCALL_GENERIC);
    engine->RegisterObjectMethod(t, "Duration remaining() const", asFUNCTION((ReturnDuration<Timer, &Timer::remaining>)), asCALL_GENERIC);
    engine->RegisterObjectMethod(t, "double progress1_0() const", asMETHOD(Timer, progress1_0), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double progress0_1() const", asMETHOD(Timer, progress0_1), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool reachedZero() const", asMETHOD(Timer, reachedZero), asCALL_THISCALL);
    RegisterStates<Timer>(engine, t);
    // Timer has two restart overloads, so both are chosen by parameter list: one takes no
    // argument, the other a new Duration.
    engine->RegisterObjectMethod(t, "void restart()", asMETHODPR(Timer, restart, (), void), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void restart(const Duration& in)", asMETHODPR(Timer, restart, (const Duration&), void), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void set(const Duration& in)", asMETHOD(Timer, set), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "String format(const String& in format = \"H:mm:ss.xx\")", asFUNCTION(FormatTime<Timer>), asCALL_CDECL_OBJLAST);
}

} // namespace hvn::detail
