// Arbitrary bytes as a data-tree image: Parse either rejects them or yields a tree that reads
// cleanly, serialises back to the same bytes and takes writes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "QD/qd_node.hpp"
#include "fuzz_tree_walk.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> image(data, data + size); // an aligned copy, as loaders have
    QD_NODE root(QD_NODE::NoBuffer{});
    std::int32_t total = 0;
    try {
        total = root.Parse(image.data(), image.size());
    } catch (const QD_NODE_ERROR&) {
        return 0;
    }
    g_fuzzSink = WalkTree(root);

    std::vector<std::uint8_t> again(static_cast<std::size_t>(root.GetSize()));
    if (static_cast<std::int32_t>(again.size()) != total ||
        root.Serialize(again.data()) != again.data() + again.size() ||
        !std::equal(again.begin(), again.end(), image.begin())) {
        std::abort(); // a parsed tree must serialise to the image it came from
    }

    // Writes turn borrowed nodes into owning ones and must keep every record readable.
    root.WriteInt("SIZEX", 1);
    root.WriteString("NAME", "fuzz");
    for (QD_NODE* child : root.Children()) {
        child->WriteArray("abc", data, static_cast<std::int32_t>(size < 64 ? size : 64));
    }
    g_fuzzSink = WalkTree(root);
    return 0;
}
