#pragma once
// Between the script's Optional<T> and the framework's: the value is copied, never referred to.
#include <angelscript.h>

#include <new>

#include "framework/core/base/optional.hpp"
#include "framework/script/script_optional.hpp"

namespace hvn::detail {

// T is the native type of the script optional's subtype.
template <class T>
Optional<T> ToOptional(const ScriptOptional& optional) {
    Optional<T> result;
    if (optional.has_value()) result.emplace(*static_cast<const T*>(optional.value_or(nullptr)));
    return result;
}

// Builds the script optional `declaration` (such as "Optional<double>") in the return memory of
// a generic call.
template <class T>
void ReturnOptional(AngelScript::asIScriptGeneric* generic, const char* declaration, const Optional<T>& value) {
    AngelScript::asITypeInfo* type = generic->GetEngine()->GetTypeInfoByDecl(declaration);
    void* result = generic->GetAddressOfReturnLocation();
    if (value) new (result) ScriptOptional(type, &*value);
    else new (result) ScriptOptional(type);
}

} // namespace hvn::detail
