#pragma once
// A text cut into lines that each pass a width test, for the message box.
#include <cstddef>
#include <functional>
#include <vector>

#include "framework/core/text/string.hpp"

namespace ruk {

// The text cut into lines that each pass `fits`: at spaces, and a word too wide for a line of its
// own (a file name, a path) where it no longer fits. Lines past `most` are dropped, the last shown
// one ending in an ellipsis. `fits` must hold for every start of a text it holds for; it is asked
// about texts of a few times a line's length, so that a long word costs in proportion to its length.
std::vector<hvn::String> WrapLines(const hvn::String& text, std::size_t most,
                                   const std::function<bool(const hvn::String&)>& fits);

} // namespace ruk
