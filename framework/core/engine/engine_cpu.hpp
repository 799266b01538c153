#pragma once
// The CPU subsystem (engine holder slot 33): identifies the processor once at init, logs what
// it found and keeps the record for CPU::GetFeature.
#include <array>

#include "framework/core/interfaces/cpu.hpp"

namespace hvn {

namespace detail {

struct CPUIDRegisters {
    uint32 eax = 0;
    uint32 ebx = 0;
    uint32 ecx = 0;
    uint32 edx = 0;
};

// What the decoder needs of CPUID (sub-leaf 0 of each leaf) and of XCR0. Leaves that the
// processor does not report stay zero.
struct CPUIDSnapshot {
    CPUIDRegisters leaf0;
    CPUIDRegisters leaf1;
    CPUIDRegisters leaf7;
    CPUIDRegisters extended0; // 0x80000000
    CPUIDRegisters extended1; // 0x80000001
    std::array<CPUIDRegisters, 3> brand; // 0x80000002 to 0x80000004
    uint64 xcr0 = 0;
};

// Reads this processor (all zero where CPUID does not exist).
CPUIDSnapshot ReadCPUID();

// Decodes a snapshot; leaves above the highest one reported are not read.
CPUFeature DecodeCPUFeature(const CPUIDSnapshot& cpuid);

// "SSE, SSE2, ..." for the flags that are set, in the record's order.
String InstructionSetNames(const CPUFeature& feature);

} // namespace detail

class CCPU final : public IHalvernCPU {
public:
    CCPU() = default;
    ~CCPU() override;

    void init() override;
    void setFeature(const CPUFeature& feature) override { m_feature = feature; }
    const CPUFeature& getFeature() const override { return m_feature; }

private:
    CPUFeature m_feature;
};

} // namespace hvn
