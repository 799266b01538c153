// Max, Min, Clamp, InRange and std::swap for the ten numeric types, and the named parameter
// Arg::samplingRate.
#include <angelscript.h>

#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/core/base/types.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_tags.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Comparisons written so that a NaN argument gives the first argument (Max, Min) or false.
template <class T>
T Max(T a, T b) {
    // Max(3, NaN) asks whether NaN > 3, which is false, and gives 3; Max(NaN, 3) gives NaN in the
    // same way. Equal arguments return the first.
    if constexpr (std::is_floating_point_v<T>) return b > a ? b : a;
    else return a < b ? b : a;
}
template <class T>
T Min(T a, T b) { return b < a ? b : a; }
// The lower bound is tested first and the bounds are not checked against each other. With lo 10
// and hi 0, a value of 5 gives 10, but 12 passes the first test and gives 0. A NaN value fails
// both tests and comes back unchanged.
template <class T>
T Clamp(T v, T lo, T hi) { return v < lo ? lo : (hi < v ? hi : v); }
template <class T>
bool InRange(T v, T lo, T hi) {
    // Both ends belong to the range. The negated form of the other branch would accept NaN, since
    // NaN < lo and hi < NaN are both false; the direct comparisons reject it.
    if constexpr (std::is_floating_point_v<T>) return v >= lo && v <= hi;
    else return !(v < lo) && !(hi < v);
}
// The script stack keeps 8-byte numbers at 4-byte boundaries: exchange bytes, not typed values.
template <class T>
void Swap(void* a, void* b) {
    unsigned char held[sizeof(T)];
    std::memcpy(held, a, sizeof(T));
    std::memcpy(a, b, sizeof(T));
    std::memcpy(b, held, sizeof(T));
}

// Carries a C++ type together with its script name. A generic lambda gets the value and recovers
// the type through decltype(n)::type.
template <class T>
struct Numeric {
    using type = T;
    const char* name;
};

// The single list of numeric types: a line added here reaches Max, Min, Clamp, InRange and swap at
// once. The text must be the script's name for exactly that C++ type.
template <class Each>
void ForEachNumeric(Each each) {
    each(Numeric<uint8>{"uint8"});
    each(Numeric<uint16>{"uint16"});
    each(Numeric<uint32>{"uint32"});
    each(Numeric<uint64>{"uint64"});
    each(Numeric<int8>{"int8"});
    each(Numeric<int16>{"int16"});
    each(Numeric<int32>{"int32"});
    each(Numeric<int64>{"int64"});
    each(Numeric<float>{"float"});
    each(Numeric<double>{"double"});
}

// The engine keeps the address of this object for the global property, so it needs static storage
// and must not become a local.
const TagConstant<ScriptTag> SamplingRate{};

void ConstructRate(SamplingRateValue* self) { new (self) SamplingRateValue(); }
void CopyConstructRate(const SamplingRateValue& other, SamplingRateValue* self) { new (self) SamplingRateValue(other); }
void ConstructRateValue(uint32 rate, SamplingRateValue* self) { new (self) SamplingRateValue(rate); }
// The tag is ignored and stays unchanged. Assigning 44100 to Arg::samplingRate yields a new
// samplingRate_v holding 44100.
SamplingRateValue AssignRate(uint32 rate, const ScriptTag*) { return SamplingRateValue(rate); }

} // namespace

void RegisterUtility(asIScriptEngine* engine) {
    // Builds the declaration text from its parts. A null result means the function returns its own
    // argument type: Clamp with int32 and arity 3 reads "int32 Clamp(int32, int32, int32)".
    const auto declare = [engine](const char* result, const char* name, const char* type, int arity, const asSFuncPtr& function) {
        std::string declaration = std::string(result ? result : type) + " " + name + "(";
        for (int i = 0; i < arity; ++i) declaration += (i ? ", " : "") + std::string(type);
        engine->RegisterGlobalFunction((declaration + ")").c_str(), function, asCALL_CDECL);
    };
    ForEachNumeric([&](auto n) {
        using T = typename decltype(n)::type;
        declare(nullptr, "Max", n.name, 2, asFUNCTION(Max<T>));
    });
    ForEachNumeric([&](auto n) {
        using T = typename decltype(n)::type;
        declare(nullptr, "Min", n.name, 2, asFUNCTION(Min<T>));
    });
    ForEachNumeric([&](auto n) {
        using T = typename decltype(n)::type;
        declare(nullptr, "Clamp", n.name, 3, asFUNCTION(Clamp<T>));
    });
    ForEachNumeric([&](auto n) {
        using T = typename decltype(n)::type;
        declare("bool", "InRange", n.name, 3, asFUNCTION(InRange<T>));
    });
    // Only swap goes into std; the functions above stay global.
    engine->SetDefaultNamespace("std");
    ForEachNumeric([&](auto n) {
        using T = typename decltype(n)::type;
        // Gives "void swap(int32&, int32&)". A bare & is an in-and-out reference, which the engine
        // accepts for numbers only when asEP_ALLOW_UNSAFE_REFERENCES has been set before
        // registration.
        const std::string reference = std::string(n.name) + "&";
        declare("void", "swap", reference.c_str(), 2, asFUNCTION(Swap<T>));
    });
    engine->SetDefaultNamespace("");
}

void RegisterNamedParameter(asIScriptEngine* engine) {
    engine->SetDefaultNamespace("Arg");
    // The const_cast is there because the engine takes a plain void pointer; const in the
    // declaration keeps scripts from changing the constant.
    engine->RegisterGlobalProperty("const samplingRate_ samplingRate", const_cast<ScriptTag*>(&SamplingRate.value));
    engine->RegisterObjectBehaviour("samplingRate_v", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructRate), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("samplingRate_v", asBEHAVE_CONSTRUCT, "void f(const samplingRate_v& in)", asFUNCTION(CopyConstructRate), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("samplingRate_v", asBEHAVE_CONSTRUCT, "void f(uint32)", asFUNCTION(ConstructRateValue), asCALL_CDECL_OBJLAST);
    // The assignment is declared const, since the object on its left is a constant.
    engine->RegisterObjectMethod("samplingRate_", "Arg::samplingRate_v opAssign(uint32) const", asFUNCTION(AssignRate), asCALL_CDECL_OBJLAST);
    engine->SetDefaultNamespace("");
}

} // namespace hvn::detail
