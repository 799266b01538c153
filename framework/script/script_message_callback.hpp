#pragma once
// The engine's message callback: compiler and registration messages into the host's list
// ("[error] main.as(3): ...") and into the log ("scripts/main.as(3): error: ...").
#include "framework/core/base/array.hpp"
#include "framework/core/text/string.hpp"

namespace AngelScript {
struct asSMessageInfo;
} // namespace AngelScript

namespace hvn::detail {

// Registered as a plain (cdecl) function; messages is the host's message list.
void ScriptMessageCallback(const AngelScript::asSMessageInfo* message, Array<String>* messages);

} // namespace hvn::detail
