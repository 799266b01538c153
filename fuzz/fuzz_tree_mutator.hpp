#pragma once
// A mutator for targets whose input is a data tree (a project, score.bin, a replay): half the
// time it sets a few records' values to ones that stress the code reading them (0, -1, limits,
// powers of two, NaN and infinities as float bits) and keeps the structure, so that the tree still
// parses; the other half, and for inputs that do not parse, libFuzzer's own byte mutations.
// A target uses it from its LLVMFuzzerCustomMutator.
#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "QD/qd_node.hpp"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// The offsets in the image of the values of records without a payload (ints, floats, bools).
inline void CollectTreeValues(const QD_NODE& node, const std::uint8_t* image, std::vector<std::size_t>& out) {
    for (std::int64_t position = 0; position < node.Used();) {
        const auto* record = reinterpret_cast<const QD_NODE_RECORD*>(node.Data() + position);
        if (!record->HasPayload()) {
            out.push_back(static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(&record->value) - image));
        }
        position += record->Footprint();
    }
    for (const QD_NODE* child : node.Children()) {
        CollectTreeValues(*child, image, out);
    }
}

inline std::size_t MutateTreeValues(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed) {
    std::minstd_rand random(seed);
    if (random() % 2 == 0 || size < sizeof(QD_NODE_HEADER)) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    std::vector<std::uint32_t> image((size + 3) / 4);
    std::memcpy(image.data(), data, size);
    const auto* base = reinterpret_cast<const std::uint8_t*>(image.data());
    std::vector<std::size_t> values;
    try {
        QD_NODE root(QD_NODE::NoBuffer{});
        root.Parse(image.data(), size);
        CollectTreeValues(root, base, values);
    } catch (const QD_NODE_ERROR&) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    if (values.empty()) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    constexpr float kInf = std::numeric_limits<float>::infinity();
    static constexpr std::int32_t kInts[] = {0, 1, -1, 2, 3, 7, 8, 16, 255, 256, 1000, 4096, 32767, 32768, 65535,
                                             65536, 1 << 20, 1 << 24, 46341, 1 << 30, INT32_MAX, INT32_MIN};
    const float kFloats[] = {0.0f, -0.0f, -1.0f, 0.5f, 1e-30f, 1e9f, -1e9f, 3e38f, kInf, -kInf,
                             std::numeric_limits<float>::quiet_NaN()};
    const std::size_t changes = 1 + random() % 3;
    for (std::size_t i = 0; i < changes; ++i) {
        const std::size_t at = values[random() % values.size()];
        std::int32_t value = 0;
        std::memcpy(&value, data + at, sizeof value);
        switch (random() % 4) {
        case 0: value = kInts[random() % std::size(kInts)]; break;
        case 1: value = std::bit_cast<std::int32_t>(kFloats[random() % std::size(kFloats)]); break;
        case 2: value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + random() % 17 - 8); break;
        default: value = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value)); break;
        }
        std::memcpy(data + at, &value, sizeof value);
    }
    return size;
}
