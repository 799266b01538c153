/*
 * Drives the network and console subsystems directly, with no engine around them. The network
 * cases compare captured log lines and check the address query against fixed hosts and against the
 * list made on the same machine. The console cases take one object through open and close and
 * compare its streams with the process's own.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "framework/core/engine/engine_console.hpp"
#include "framework/core/engine/engine_network.hpp"
#include "tests/framework/core/log_capture.hpp"

namespace hvn {
namespace engine_network_console_test {

TEST(CNetworkTest, LogsItsLifeCycle) {
    test::LogCapture log;
    {
        CNetwork network;
        network.init();
    }
    // take() runs after the inner scope has ended, so the destructor's line is already in the log.
    EXPECT_TRUE(test::ContainsInOrder(
        log.take(), {"[trace] CNetwork::init()", "[info] ℹ️ CNetwork initialized", "[trace] CNetwork::~CNetwork()"}));
}

TEST(CNetworkTest, LoopbackAndUnknownHostsGiveNoAddress) {
    EXPECT_FALSE(detail::FirstNonLoopbackIPv4("localhost").has_value());
    EXPECT_FALSE(detail::FirstNonLoopbackIPv4("127.0.0.1").has_value());
}

TEST(CNetworkTest, AnAddressComesBackFirstOctetFirst) {
    // A numeric host resolves without any lookup.
    const Optional<IPv4Address> address = detail::FirstNonLoopbackIPv4("192.0.2.7");
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(*address, (IPv4Address{{192, 0, 2, 7}}));
}

TEST(CNetworkTest, TheListHoldsWhatTheSingleQueryGives) {
    CNetwork network;
    const Optional<IPv4Address> one = network.getLocalIPv4();
    const Array<IPv4Address> list = network.getLocalIPv4List();
    // Whether this machine has such an address is unknown here, so either branch passes as long as
    // both queries agree.
    if (one) {
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0], *one);
        EXPECT_NE(one->octets[0], 127);
    } else {
        EXPECT_TRUE(list.empty());
    }
}

TEST(CConsoleTest, OpensOnceClosesAndOpensAgainWithoutClosingTheProcessStreams) {
    CConsole console;
    EXPECT_FALSE(console.isOpen());
    console.open();
    // The repeated open() is not counted: the single close() below is enough to undo both.
    console.open();
    EXPECT_TRUE(console.isOpen());
    EXPECT_EQ(console.output(), stdout);
    EXPECT_EQ(console.input(), stdin);
    console.close();
    EXPECT_FALSE(console.isOpen());
    EXPECT_EQ(console.output(), nullptr);
    console.close(); // nothing
    EXPECT_GE(std::fputs("", stdout), 0); // still usable
    console.open();
    EXPECT_TRUE(console.isOpen());
}

} // namespace engine_network_console_test
} // namespace hvn
