#pragma once
// Save/load/save of one asset through the data tree's serialised image, as the project data
// travels: the second save must give the bytes of the first.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QD/qd_node.hpp"

inline std::vector<std::uint8_t> NodeImage(const QD_NODE& node) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(node.GetSize()));
    node.Serialize(image.data());
    return image;
}

// Saves `asset`, loads the parsed image into `loaded` and checks that saving that gives the same
// image. `loaded` keeps pointing into nothing of the image after the call.
template <class T>
void ExpectRoundTrip(const T& asset, T& loaded) {
    QD_NODE first;
    asset.Save(first);
    const std::vector<std::uint8_t> image = NodeImage(first);
    QD_NODE parsed(QD_NODE::NoBuffer{});
    ASSERT_EQ(parsed.Parse(image.data(), image.size()), static_cast<std::int32_t>(image.size()));
    loaded.Load(parsed);
    QD_NODE second;
    loaded.Save(second);
    EXPECT_EQ(NodeImage(second), image);
}
