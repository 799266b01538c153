#include "framework/core/engine/engine_network.hpp"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace hvn {

namespace detail {

Optional<IPv4Address> FirstNonLoopbackIPv4(const char* hostName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address, not one per socket type
    addrinfo* found = nullptr;
    if (::getaddrinfo(hostName, nullptr, &hints, &found) != 0 || !found) return none;
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);

    // Only the resolver's first address counts, as the host database orders them.
    if (found->ai_family != AF_INET || found->ai_addrlen < sizeof(sockaddr_in)) return none;
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof(address));
    IPv4Address result;
    std::memcpy(result.octets.data(), &address.sin_addr.s_addr, 4); // network order: first octet first
    if (result.octets[0] == 127) return none;
    return result;
}

} // namespace detail

Optional<IPv4Address> CNetwork::getLocalIPv4() {
    char name[256] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0) return none;
    return detail::FirstNonLoopbackIPv4(name);
}

Array<IPv4Address> CNetwork::getLocalIPv4List() {
    Array<IPv4Address> list;
    if (const Optional<IPv4Address> address = getLocalIPv4()) list.push_back(*address);
    return list;
}

} // namespace hvn
