#pragma once
// Shared helpers of the asset-kind tests: images encoded by the engine's registry, and data-tree
// round trips through the serialised form the project data travels in.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "QD/qd_node.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_format.hpp"
#include "tests/framework/media/test_engine.hpp"

namespace qd_test {

using Bytes = std::vector<std::uint8_t>;

// The node's serialised image.
inline Bytes Serialized(const QD_NODE& node) {
    Bytes bytes(static_cast<std::size_t>(node.GetSize()));
    node.Serialize(bytes.data());
    return bytes;
}

// A tree parsed from an image, as the player reads project data; owns the image it borrows.
struct ParsedTree {
    explicit ParsedTree(Bytes image) : bytes(std::move(image)) { root.Parse(bytes.data(), bytes.size()); }
    Bytes bytes;
    QD_NODE root{QD_NODE::NoBuffer{}};
};

// What `save` writes into a fresh root, serialised.
template <class Save>
Bytes SavedBytes(Save&& save) {
    QD_NODE root;
    save(root);
    return Serialized(root);
}

// An opaque gradient with opaque black at (0, 0) and at (width-1, height-1), so a colour key of
// opaque black has pixels to act on.
inline hvn::Image KeyedPicture(std::int32_t width, std::int32_t height) {
    hvn::Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            image[y][x] = hvn::Color(static_cast<std::uint8_t>(x * 3 + 1), static_cast<std::uint8_t>(y * 5 + 1), 40, 255);
        }
    }
    image[0][0] = hvn::Color(0, 0, 0, 255);
    image[height - 1][width - 1] = hvn::Color(0, 0, 0, 255);
    return image;
}

inline Bytes Encoded(const hvn::Image& image, hvn::ImageFormat format) {
    const hvn::ByteArray encoded = hvn::detail::GetImageFormatRegistry()->encode(image, format);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(encoded.data());
    return Bytes(begin, begin + encoded.size());
}

} // namespace qd_test
