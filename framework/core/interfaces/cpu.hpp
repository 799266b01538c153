#pragma once
// CPU information: engine holder slot 33.
#include "framework/core/api/cpu.hpp"

namespace hvn {

class IHalvernCPU {
public:
    virtual ~IHalvernCPU() = default;
    // Reads the processor's identification and logs what it found.
    virtual void init() = 0;
    virtual void setFeature(const CPUFeature& feature) = 0;
    virtual const CPUFeature& getFeature() const = 0;
};

} // namespace hvn
