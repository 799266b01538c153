#pragma once
// The codecs' one failure line: "❌ <function>: <reason>", kind fail.
#include "framework/core/text/string.hpp"
#include "framework/core/text/string_view.hpp"

namespace hvn {

void LogCodecFailure(StringView function, StringView reason);

} // namespace hvn
