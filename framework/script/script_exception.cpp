/*
 * Passes a native error message to the running script as an exception it can catch.
 */
#include "framework/script/script_exception.hpp"

#include <angelscript.h>

namespace hvn::detail {

void SetScriptException(const char* message) {
    if (AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext()) {
        context->SetException(message, true);
    }
}

} // namespace hvn::detail
