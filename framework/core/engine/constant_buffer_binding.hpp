#pragma once
// A constant buffer of a shader's source and the register it is bound to.
#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

struct ConstantBufferBinding {
    String name;
    uint32 index = 0;
};

} // namespace hvn
