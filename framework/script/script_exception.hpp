#pragma once
// Errors seen by scripts: a catchable exception on the calling script's context.

namespace hvn::detail {

// Called from native code that a script called; outside any script (no active context) the
// message goes nowhere, as the caller has no script to stop.
void SetScriptException(const char* message);

} // namespace hvn::detail
