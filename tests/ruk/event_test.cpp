/*
 * Checks that EventId gives the CRC-32 zlib computes for the same bytes, and that a bound record
 * reaches its receiver with the right id and sender. Zlib is the independent reference, and fixed
 * constants pin a few results. The binding tests fire a component's ClickEvent into a receiver
 * that logs each call, then fire an unbound one.
 */
#include "ruk/event.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "ruk/component.hpp"

namespace event_test {

hvn::uint32 ZlibCrc(const std::string& s) {
    return static_cast<hvn::uint32>(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Every event name the toolkit and the shell bind.
const std::vector<std::string> EventNames{"SystemButtonClick", "ButtonClick", "ButtonEvent", "MenuClick",
                                          "ScrollChange",      "EditFinish",  "",            "A"};

TEST(EventId, EqualsZlibCrc32OfTheName) {
    for (const std::string& name : EventNames) EXPECT_EQ(ruk::EventId(name), ZlibCrc(name)) << name;
}

TEST(EventId, KnownValues) {
    EXPECT_EQ(ruk::EventId("SystemButtonClick"), 0x7AB8C809u);
    EXPECT_EQ(ruk::EventId("ButtonClick"), 0x82831AB2u);
    EXPECT_EQ(ruk::EventId("MenuClick"), 0x6CACEFD2u);
}

class Receiver : public ruk::COMPONENT {
public:
    Receiver() : COMPONENT(nullptr, nullptr) {}
    void OnEvent(ruk::EVENT& event, ruk::COMPONENT* sender) override {
        ids.push_back(event.Id);
        senders.push_back(sender);
    }
    // The two lists grow together, so entry n of each belongs to the nth event received.
    std::vector<hvn::uint32> ids;
    std::vector<ruk::COMPONENT*> senders;
};

TEST(Event, BoundRecordCallsTheReceiverWithTheSender) {
    Receiver receiver;
    ruk::COMPONENT sender(nullptr, nullptr);
    ruk::EVENT::Bind(sender.ClickEvent, &receiver, "ButtonClick");
    EXPECT_EQ(sender.ClickEvent.Name, "ButtonClick");
    sender.ClickEvent.Fire(&sender);
    ASSERT_EQ(receiver.ids.size(), 1u);
    EXPECT_EQ(receiver.ids[0], 0x82831AB2u);
    EXPECT_EQ(receiver.senders[0], &sender);

    // Rebinding under the record's own name keeps it and its id.
    ruk::EVENT::Bind(sender.ClickEvent, &receiver, sender.ClickEvent.Name);
    // Bind was handed the record's own Name, so it must finish reading the argument before it
    // clears or replaces that member.
    EXPECT_EQ(sender.ClickEvent.Name, "ButtonClick");
    EXPECT_EQ(sender.ClickEvent.Id, 0x82831AB2u);
}

TEST(Event, UnboundRecordIsNotFired) {
    ruk::COMPONENT sender(nullptr, nullptr);
    sender.ClickEvent.Fire(&sender);  // no target: nothing happens
    EXPECT_EQ(sender.ClickEvent.Target, nullptr);
}

} // namespace event_test
