#include "framework/script/module_name.hpp"

#include <angelscript.h>

#include "framework/core/text/formatter.hpp"
#include "framework/core/text/unicode.hpp"

// Debian's library keeps every AngelScript name in this namespace.
using namespace AngelScript;

namespace hvn::detail {

std::string FreshModuleName(asIScriptEngine& engine, uint64 microseconds) {
    for (;; ++microseconds) {
        std::string name = Unicode::NarrowAscii(ToString(microseconds));
        if (!engine.GetModule(name.c_str(), asGM_ONLY_IF_EXISTS)) return name;
    }
}

} // namespace hvn::detail
