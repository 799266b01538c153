#pragma once
// The text behind the scripts' Format(...): each value's text by its script type, appended in
// order without separators, numbers with 5 decimal places.
#include <cstddef>

#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace hvn::detail {

// values[i] is what the script's const ?&in refers to, typeIds[i] the engine's ID of its type.
// Types without a text give "[Name value (Format not implemented)]" ("Name<>" for templates).
String FormatScriptValues(const void* const* values, const int32* typeIds, size_t count);

} // namespace hvn::detail
