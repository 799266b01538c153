#pragma once
// The open-source notices the framework carries: the framework's list of 59 entries, its own
// first, followed by the libraries this build links beyond that list (LZ4, Boost, glslang,
// SPIRV-Cross, kissfft), then every system library the program links or loads at run time and
// the fonts it opens.
#include "framework/core/base/array.hpp"
#include "framework/core/engine/license_info.hpp"

namespace hvn::detail {

// Built on first use and kept until static teardown.
const Array<LicenseInfo>& BuiltinLicenses();

} // namespace hvn::detail
