#pragma once
// Network information: engine holder slot 13.
#include "framework/core/base/array.hpp"
#include "framework/core/base/ipv4_address.hpp"
#include "framework/core/base/optional.hpp"

namespace hvn {

class IHalvernNetwork {
public:
    virtual ~IHalvernNetwork() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // The first IPv4 address of this machine's host name; empty when it cannot be found or is
    // a loopback address (127.x.x.x).
    virtual Optional<IPv4Address> getLocalIPv4() = 0;
    // Empty, or the one address getLocalIPv4 gives.
    virtual Array<IPv4Address> getLocalIPv4List() = 0;
};

} // namespace hvn
