#pragma once
#include "framework/core/types.hpp"

namespace hvn {

// A script in the script host's table. 0 is the null script and the result of a failed creation.
using ScriptID = uint32;

} // namespace hvn
