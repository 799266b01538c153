#pragma once
// The engine holder: owns the 37 engine subsystems for the life of the process.
//
// `instance` is set once every subsystem has been constructed and cleared after all have been
// destroyed, so no subsystem constructor can reach another subsystem (or the logger) through it.
// Subsystems are created and destroyed in slot order (engine_slots.hpp).
#include <atomic>

#include "framework/core/engine/engine_slots.hpp"

namespace hvn {

#define HVN_DECLARE_INTERFACE(member, Name, Interface) class Interface;
HVN_ENGINE_SLOTS(HVN_DECLARE_INTERFACE)
#undef HVN_DECLARE_INTERFACE

class HalvernEngine {
public:
    // One factory per slot. Each allocates its implementation with new; a null factory leaves
    // the slot empty (tests that need only a few subsystems).
    struct Factories {
#define HVN_FACTORY_FIELD(member, Name, Interface) Interface* (*create##Name)() = nullptr;
        HVN_ENGINE_SLOTS(HVN_FACTORY_FIELD)
#undef HVN_FACTORY_FIELD
    };

    // The real subsystems (defined with the factories, in framework/entry).
    static Factories DefaultFactories();

#define HVN_DECLARE_CREATE(member, Name, Interface) static Interface* create##Name();
    HVN_ENGINE_SLOTS(HVN_DECLARE_CREATE)
#undef HVN_DECLARE_CREATE

    // Calls the factories in slot order, then sets `instance`. When a factory throws, the
    // subsystems made so far are destroyed in slot order and the exception propagates.
    explicit HalvernEngine(const Factories& factories);
    // Deletes the subsystems in slot order, nulling each slot right before its deletion, then
    // clears `instance`.
    ~HalvernEngine();

    HalvernEngine(const HalvernEngine&) = delete;
    HalvernEngine& operator=(const HalvernEngine&) = delete;

    static inline HalvernEngine* instance = nullptr;

#define HVN_GETTER(member, Name, Interface) \
    Interface* get##Name() const noexcept { return m_##member.load(std::memory_order_acquire); }
    HVN_ENGINE_SLOTS(HVN_GETTER)
#undef HVN_GETTER

private:
    void destroySubsystems() noexcept;

    // Atomic: other threads (the loader, the audio thread) read slots, the logger's above all,
    // while the engine is torn down.
#define HVN_SLOT(member, Name, Interface) std::atomic<Interface*> m_##member{nullptr};
    HVN_ENGINE_SLOTS(HVN_SLOT)
#undef HVN_SLOT
};

} // namespace hvn
