#pragma once
// The open-source notices the framework carries: 59 entries, the framework's own first.
#include "framework/core/array.hpp"
#include "framework/core/license_info.hpp"

namespace hvn::detail {

// Built on first use and kept until static teardown.
const Array<LicenseInfo>& BuiltinLicenses();

} // namespace hvn::detail
