#pragma once
// Save/load/save of one asset through a serialised data tree: the two saves must give the same
// bytes, the load reading from a parsed image as the project reader does.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QD/qd_node.hpp"

inline std::vector<std::uint32_t> TreeImage(const QD_NODE& node) {
    // 32-bit words keep the image 4-byte aligned for Parse.
    std::vector<std::uint32_t> image((static_cast<std::size_t>(node.GetSize()) + 3) / 4);
    node.Serialize(reinterpret_cast<std::uint8_t*>(image.data()));
    return image;
}

template <class T>
std::vector<std::uint32_t> SavedImage(const T& asset) {
    QD_NODE node;
    asset.Save(node);
    return TreeImage(node);
}

// Loads a fresh T from the saved image of `asset`, checks that saving it gives the same bytes and
// returns it through `reloaded` for further checks.
template <class T>
void ExpectSaveLoadSave(const T& asset, T& reloaded) {
    const std::vector<std::uint32_t> first = SavedImage(asset);
    QD_NODE parsed{QD_NODE::NoBuffer{}};
    parsed.Parse(first.data(), first.size() * 4);
    reloaded.Load(parsed);
    EXPECT_EQ(SavedImage(reloaded), first);
}
