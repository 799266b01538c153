#pragma once
// The user-data entries of a script's execution context that the frame-step binding reads.
#include <angelscript.h>

namespace hvn::detail {

// The address of a record whose first 64-bit word holds the running script's ID (low 32 bits).
inline constexpr AngelScript::asPWORD ScriptRecordUserData = 3000;
// When present, the address of a pointer-sized slot cleared before each frame step.
inline constexpr AngelScript::asPWORD FrameSlotUserData = 3001;

} // namespace hvn::detail
