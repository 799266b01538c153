#pragma once
// Loading system libraries at run time and looking up their entry points, each step logged.
// This file pair is the only place in the framework that calls dlopen/dlsym.
#include "framework/core/base/types.hpp"

namespace hvn::DLL {

using Module = void*;
using Function = void*;

// Loads a library from the system's library folders only: a name that holds a '/' is refused.
// Null when it cannot be loaded (nothing more is logged; callers log their own message).
Module LoadSystemLibrary(const char16_t* name);

// The entry point's address; throws EngineError "Failed to get function: `name`" when absent.
Function GetFunction(Module module, const char* name);

// The entry point's address, or null.
Function GetFunctionNoThrow(Module module, const char* name);

} // namespace hvn::DLL
