#pragma once
// hvn::CNetwork: this machine's local IPv4 address, from its host name. The sockets library
// needs no start-up here, so init only logs.
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/network.hpp"

namespace hvn {

class CNetwork final : public IHalvernNetwork {
public:
    void init() override { m_log.initEmpty(); }
    Optional<IPv4Address> getLocalIPv4() override;
    Array<IPv4Address> getLocalIPv4List() override;

private:
    detail::SubsystemLog m_log{U"CNetwork"};
};

namespace detail {
// The first IPv4 address the resolver gives for hostName; empty when there is none or it is a
// loopback address (first byte 127).
Optional<IPv4Address> FirstNonLoopbackIPv4(const char* hostName);
} // namespace detail

} // namespace hvn
