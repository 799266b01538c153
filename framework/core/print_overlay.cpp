/*
 * Forwards print calls to the engine's print subsystem, looked up anew each time.
 */
#include "framework/core/print_overlay.hpp"

#include "framework/core/engine.hpp"
#include "framework/core/interfaces/print.hpp"

namespace hvn {

namespace {

IHalvernPrint* Subsystem() {
    // Null before an engine exists; both callers then do nothing.
    const HalvernEngine* engine = HalvernEngine::instance;
    return engine ? engine->getPrint() : nullptr;
}

} // namespace

void ClearPrint() {
    if (IHalvernPrint* print = Subsystem()) print->clear();
}

void detail::WritePrint(const String& text) {
    if (IHalvernPrint* print = Subsystem()) print->write(text);
}

} // namespace hvn
