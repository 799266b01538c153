#pragma once
// Typed reads of data-tree records with the reader's own default for an absent key, and the
// formatting of numbered key and child names ("MNGNUM_%02d", "STAGE%04d", ...).
#include <cstdint>
#include <string>
#include <string_view>

#include "QD/qd_node.hpp"

inline std::int32_t QD_ReadInt(const QD_NODE& node, std::string_view key, std::int32_t fallback) noexcept {
    const QD_NODE_RECORD* record = node.Find(key);
    return record != nullptr ? record->Int() : fallback;
}

inline float QD_ReadFloat(const QD_NODE& node, std::string_view key, float fallback) noexcept {
    const QD_NODE_RECORD* record = node.Find(key);
    return record != nullptr ? record->Float() : fallback;
}

inline bool QD_ReadBool(const QD_NODE& node, std::string_view key, bool fallback) noexcept {
    const QD_NODE_RECORD* record = node.Find(key);
    return record != nullptr ? record->Bool() : fallback;
}

// The text's bytes as stored (project texts are code page 932 and are not converted). A record
// that holds no text (no payload, or no NUL inside it) counts as absent.
inline std::string QD_ReadString(const QD_NODE& node, std::string_view key, std::string_view fallback) {
    const QD_NODE_RECORD* record = node.Find(key);
    const char* text = record != nullptr ? record->String() : nullptr;
    return text != nullptr ? std::string(text) : std::string(fallback);
}

// printf-style name of a numbered key or child, e.g. QD_KeyName("MNG_%02d_%04d", 2, 0).
std::string QD_KeyName(const char* format, ...) __attribute__((format(printf, 1, 2)));
