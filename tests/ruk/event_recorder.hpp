#pragma once
// A component that records the names of the events bound to it, in firing order.
#include <string>
#include <vector>

#include "ruk/component.hpp"

namespace ruk::test {

class EventRecorder : public COMPONENT {
public:
    explicit EventRecorder(COMPONENT* owner) : COMPONENT(owner, nullptr) {}
    void OnEvent(EVENT& event, COMPONENT*) override { log.push_back(event.Name); }
    // Binds `record` to this recorder under `name`.
    void Listen(EVENT& record, const char* name) { EVENT::Bind(record, this, name); }
    std::vector<std::string> log;
};

} // namespace ruk::test
