#pragma once
// hvn::IPv4Address: four bytes, first octet first.
#include <array>

#include "framework/core/base/types.hpp"

namespace hvn {

struct IPv4Address {
    std::array<uint8, 4> octets{};

    friend bool operator==(const IPv4Address&, const IPv4Address&) = default;
};

} // namespace hvn
