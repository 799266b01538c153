#pragma once
// The running engine's subsystem for a façade call that must answer with a record of it.
#include "framework/core/base/error.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"

namespace hvn::detail {

template <class Interface>
Interface& RequireSubsystem(Interface* (HalvernEngine::*get)() const, const char32_t* caller) {
    const HalvernEngine* engine = HalvernEngine::instance;
    Interface* subsystem = engine ? (engine->*get)() : nullptr;
    if (!subsystem) throw Error(String(caller) + U": no engine is running");
    return *subsystem;
}

} // namespace hvn::detail
