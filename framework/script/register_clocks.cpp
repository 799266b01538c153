// The script types MillisecClock, MicrosecClock and RDTSCClock: a start value noted at
// construction and the distance to the counter's current value.
#include <angelscript.h>

#include "framework/core/time/measuring_clocks.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_operators.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Leaves the clock as it is and does not call ~T, so it suits only a T that holds nothing to
// release; a clock that gained such a member would need its destructor run here.
template <class T>
void DestroyClock(T*) {}

template <class T>
void RegisterClock(asIScriptEngine* engine, const char* t, const char* reading) {
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct<T>), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestroyClock<T>), asCALL_CDECL_OBJLAST);
    // The two uses of reading differ: the first is the parameter with the script declaration, the
    // second names the member T::reading. So ms(), us() and cycles() each call the reading member
    // of their own class, which must have one.
    engine->RegisterObjectMethod(t, reading, asMETHOD(T, reading), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void log() const", asMETHOD(T, log), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void print() const", asMETHOD(T, print), asCALL_THISCALL);
}

} // namespace

void RegisterMillisecClock(asIScriptEngine* engine) { RegisterClock<MillisecClock>(engine, "MillisecClock", "uint64 ms() const"); }
void RegisterMicrosecClock(asIScriptEngine* engine) { RegisterClock<MicrosecClock>(engine, "MicrosecClock", "uint64 us() const"); }
void RegisterRDTSCClock(asIScriptEngine* engine) { RegisterClock<RDTSCClock>(engine, "RDTSCClock", "uint64 cycles() const"); }

} // namespace hvn::detail
