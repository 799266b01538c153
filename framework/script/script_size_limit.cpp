/*
 * Turns the byte limit into an element count and raises a script exception beyond it.
 */
#include "framework/script/script_size_limit.hpp"

#include <string>

#include "framework/script/script_exception.hpp"

namespace hvn::detail {

// elementSize must be nonzero, as it divides the limit: 8 allows up to 16777216 elements.
bool FitsScriptLimit(double count, std::size_t elementSize, const char* what) {
    // Written so that NaN fails too.
    if (count <= static_cast<double>(MaxScriptRequestBytes / elementSize)) return true;
    SetScriptException((std::string(what) + ": Too large size").c_str());
    return false;
}

} // namespace hvn::detail
