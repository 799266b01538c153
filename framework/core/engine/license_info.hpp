#pragma once
// hvn::LicenseInfo: one open-source notice. Line breaks inside copyright and text are "\n".
#include "framework/core/text/string.hpp"

namespace hvn {

struct LicenseInfo {
    String title;
    String copyright;
    String text;
};

} // namespace hvn
