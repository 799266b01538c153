/*
 * Looks up the engine's print subsystem afresh for each call and forwards to it, so no pointer is
 * kept here beyond the engine's life.
 */
#include "framework/core/api/print_overlay.hpp"

#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/print.hpp"

namespace hvn {

namespace {

IHalvernPrint* PrintSubsystem() {
    const HalvernEngine* engine = HalvernEngine::instance;
    return engine ? engine->getPrint() : nullptr;
}

} // namespace

void ClearPrint() {
    if (IHalvernPrint* print = PrintSubsystem()) print->clear();
}

void detail::WritePrint(const String& text) {
    if (IHalvernPrint* print = PrintSubsystem()) print->write(text);
}

} // namespace hvn
