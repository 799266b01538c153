#include "framework/core/engine/dll.hpp"

#include <dlfcn.h>
#include <fmt/format.h>

#include <string>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn::DLL {

namespace {

// The fmt library's pointer form: "0x" and hexadecimal digits.
String PointerText(const void* p) { return Unicode::FromUTF8(fmt::format("{}", p)); }

Function Lookup(Module module, const char* name, const char32_t* logPrefix) {
    Function function = (module && name) ? ::dlsym(module, name) : nullptr;
    const String nameText = name ? Unicode::Widen(name) : String();
    Logger.write(LogKind::Trace, logPrefix + nameText + U"`) p = " + PointerText(function));
    return function;
}

} // namespace

Module LoadSystemLibrary(const char16_t* name) {
    const String nameText = name ? Unicode::FromWString(name) : String();
    Logger.write(LogKind::Trace, U"DLL::LoadSystemLibrary(library = `" + nameText + U"`)");
    // A bare name is searched for in the system's library paths only; a path could load a
    // library placed next to the program or anywhere else.
    if (nameText.empty() || nameText.includes(U'/')) return nullptr;
    return ::dlopen(Unicode::ToUTF8(nameText).c_str(), RTLD_NOW | RTLD_LOCAL);
}

Function GetFunction(Module module, const char* name) {
    Function function = Lookup(module, name, U"DLL::GetFunction::GetFunction(name = `");
    if (!function) {
        throw EngineError(U"Failed to get function: `" + (name ? Unicode::Widen(name) : String()) + U"`");
    }
    return function;
}

Function GetFunctionNoThrow(Module module, const char* name) {
    return Lookup(module, name, U"DLL::GetFunctionNoThrow::GetFunctionNoThrow(name = `");
}

} // namespace hvn::DLL
