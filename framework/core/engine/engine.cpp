#include "framework/core/engine/engine.hpp"

#include "framework/core/engine/engine_interfaces.hpp"

namespace hvn {

HalvernEngine::HalvernEngine(const Factories& factories) {
    try {
#define HVN_CREATE(member, Name, Interface) \
    if (factories.create##Name) m_##member = factories.create##Name();
        HVN_ENGINE_SLOTS(HVN_CREATE)
#undef HVN_CREATE
    } catch (...) {
        destroySubsystems();
        throw;
    }
    instance = this;
}

HalvernEngine::~HalvernEngine() {
    destroySubsystems();
    instance = nullptr;
}

void HalvernEngine::destroySubsystems() noexcept {
    // Later destructors may still log: the logger is second to last and the slots of the
    // subsystems already gone read null. Each slot is emptied before its subsystem is deleted, so
    // no thread (nor the subsystem's own destructor) finds a subsystem being destroyed there.
#define HVN_DESTROY(member, Name, Interface) delete m_##member.exchange(nullptr, std::memory_order_acq_rel);
    HVN_ENGINE_SLOTS(HVN_DESTROY)
#undef HVN_DESTROY
}

} // namespace hvn
