#include "framework/script/script_module_data.hpp"

#include <angelscript.h>

// Debian's library keeps every AngelScript name in this namespace.
using namespace AngelScript;

namespace hvn {

ScriptModuleData::~ScriptModuleData() {
    // The context keeps the engine alive, so this is safe after the host shut the engine down.
    if (context) context->Release();
}

} // namespace hvn
