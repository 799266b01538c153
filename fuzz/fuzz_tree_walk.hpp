#pragma once
// Reads every record and child of a parsed tree the way the player's readers do, so the
// sanitizers see each access.
#include <cstdint>
#include <cstring>

#include "QD/qd_node.hpp"

// Where the walks leave their sums, so nothing is optimised away.
inline volatile std::uint64_t g_fuzzSink;

inline std::uint64_t WalkTree(const QD_NODE& node) {
    std::uint64_t sum = node.Id();
    for (std::int64_t position = 0; position < node.Used();) {
        const auto* record = reinterpret_cast<const QD_NODE_RECORD*>(node.Data() + position);
        sum += static_cast<std::uint32_t>(record->Int()) + (record->Bool() ? 1u : 0u);
        sum += record->Float() > 0.0f ? 1u : 0u;
        if (const char* text = record->String()) {
            sum += std::strlen(text);
        }
        if (const std::uint8_t* payload = record->Payload(); payload != nullptr && record->Size() > 0) {
            sum += payload[0] + payload[record->Size() - 1];
        }
        position += record->Footprint();
    }
    for (const char* key : {"SIZEX", "MODE", "MIN", "MAX", "NAME", "abc"}) {
        if (const QD_NODE_RECORD* record = node.Find(key)) {
            sum += static_cast<std::uint32_t>(record->Int());
        }
    }
    sum += node.FindIndexedChild("FORM", 1)->Used();
    for (const QD_NODE* child : node.Children()) {
        sum += WalkTree(*child);
    }
    return sum;
}
