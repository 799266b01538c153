#pragma once
// The engine holder: owns the engine subsystems for the life of the process.
// `instance` is set once every subsystem exists and cleared after they are destroyed.

namespace hvn {

class IHalvernLogger;

class HalvernEngine {
public:
    static inline HalvernEngine* instance = nullptr;

    IHalvernLogger* getLogger() const noexcept { return m_logger; }

private:
    IHalvernLogger* m_logger = nullptr;
};

} // namespace hvn
