#pragma once
// QD_RANGE: a ranged parameter {mode, minimum, maximum} of the asset data, stored as the
// integer records "MODE", "MIN" and "MAX" (usually in a child named after the parameter).
#include <cstdint>

class QD_NODE;
class QD_RANDOM;

struct QD_RANGE {
    enum Mode : std::int32_t {
        RANDOM = 0,     // integer drawn between the bounds, inclusive
        LINEAR = 1,     // minimum at t = 0 to maximum at t = 1
        SINUSOIDAL = 2, // one sine period: midpoint at t = 0, minimum at 0.25, maximum at 0.75
    };

    std::int32_t mode = 0;
    std::int32_t min = 0;
    std::int32_t max = 0;

    // Reads "MODE", "MIN", "MAX"; each is 0 when absent.
    void Load(const QD_NODE& node);
    // Writes "MODE", "MIN", "MAX" in this order.
    void Save(QD_NODE& node) const;
    // The value at t (usually the fraction of an object's life, 0 to 1). Mode 0 draws from the
    // generator unless the bounds are equal; unknown modes give 0.
    float Get(QD_RANDOM& generator, float t) const;
};
