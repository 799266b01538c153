#pragma once
// Helpers of the asset-kind tests: a node's serialised image, the order of its records, and the
// save / load / save round trip every kind must survive byte for byte.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QD/qd_node.hpp"

inline std::vector<std::uint8_t> ImageOf(const QD_NODE& node) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(node.GetSize()));
    node.Serialize(image.data());
    return image;
}

// Tags of the node's records in stored order.
inline std::vector<std::uint32_t> RecordTags(const QD_NODE& node) {
    std::vector<std::uint32_t> tags;
    for (std::int32_t offset = 0; offset < node.Used();) {
        const auto* record = reinterpret_cast<const QD_NODE_RECORD*>(node.Data() + offset);
        tags.push_back(record->tag);
        offset += static_cast<std::int32_t>(record->Footprint());
    }
    return tags;
}

// True when the node's last records are the keys, in this order.
inline bool EndsWithKeys(const QD_NODE& node, std::initializer_list<const char*> keys) {
    const std::vector<std::uint32_t> tags = RecordTags(node);
    if (tags.size() < keys.size()) {
        return false;
    }
    std::size_t i = tags.size() - keys.size();
    for (const char* key : keys) {
        const QD_NODE_RECORD* record = node.Find(key);
        if (record == nullptr || record->tag != tags[i++]) {
            return false;
        }
    }
    return true;
}

// Saves `original`, loads the parsed image into a new T and saves that again: both images must be
// identical. Returns the loaded copy for further checks.
template <class T>
std::unique_ptr<T> ExpectStableRoundTrip(const T& original) {
    QD_NODE saved;
    original.Save(saved);
    const std::vector<std::uint8_t> first = ImageOf(saved);

    std::vector<std::uint32_t> aligned((first.size() + 3) / 4); // Parse wants 4-byte alignment
    std::memcpy(aligned.data(), first.data(), first.size());
    QD_NODE parsed(QD_NODE::NoBuffer{});
    EXPECT_EQ(parsed.Parse(aligned.data(), first.size()), static_cast<std::int32_t>(first.size()));

    auto copy = std::make_unique<T>();
    copy->Load(parsed);
    QD_NODE again;
    copy->Save(again);
    EXPECT_EQ(ImageOf(again), first) << "a second save differs from the first";
    return copy;
}
