#pragma once
// Names of the modules that script builds make: a time stamp in microseconds, as decimal digits.
#include <string>

#include "framework/core/base/types.hpp"

namespace AngelScript {
class asIScriptEngine;
} // namespace AngelScript

namespace hvn::detail {

// The stamp's digits, or those of the next larger stamp that no module of the engine has yet:
// asking the engine to create a module under a name in use would discard the module (of
// another script, for two builds within one microsecond) and leave that script dangling.
std::string FreshModuleName(AngelScript::asIScriptEngine& engine, uint64 microseconds);

} // namespace hvn::detail
