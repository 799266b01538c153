#include "QD/qd_range.hpp"

#include <cmath>

#include "QD/qd_node.hpp"
#include "QD/qd_random.hpp"
#include "framework/core/values/int_arith.hpp"

namespace {

std::int32_t ReadInt(const QD_NODE& node, const char* key) {
    const QD_NODE_RECORD* record = node.Find(key);
    return record ? record->Int() : 0;
}

} // namespace

void QD_RANGE::Load(const QD_NODE& node) {
    mode = ReadInt(node, "MODE");
    min = ReadInt(node, "MIN");
    max = ReadInt(node, "MAX");
}

void QD_RANGE::Save(QD_NODE& node) const {
    node.WriteInt("MODE", mode);
    node.WriteInt("MIN", min);
    node.WriteInt("MAX", max);
}

float QD_RANGE::Get(QD_RANDOM& generator, float t) const {
    if (min == max) {
        return static_cast<float>(min);
    }
    switch (mode) {
    case RANDOM: {
        // The span is taken in 64 bits: identical to the 32-bit unsigned span for every range
        // the data holds, and still defined for one covering all 32-bit integers.
        const std::int64_t low = min < max ? min : max;
        const std::int64_t high = min < max ? max : min;
        const std::uint64_t span = static_cast<std::uint64_t>(high - low) + 1;
        return static_cast<float>(low + static_cast<std::int64_t>(generator.Next() % span));
    }
    case LINEAR:
        return (1.0f - t) * static_cast<float>(min) + t * static_cast<float>(max);
    case SINUSOIDAL: {
        constexpr float kPi = 3.1415927f;
        const float s = std::sin(2.0f * kPi * t - kPi);
        // An int32 difference: past INT_MAX it wraps, as on the platform.
        const std::int32_t difference = hvn::detail::WrapSub(max, min);
        return (s + 1.0f) * 0.5f * static_cast<float>(difference) + static_cast<float>(min);
    }
    default:
        return 0.0f;
    }
}
