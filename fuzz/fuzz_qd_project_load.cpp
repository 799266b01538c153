// Arbitrary bytes as the project data: parsed as a data tree, then loaded the way the player loads
// a game (runtime mode, every manager made by the factory) and linked. Whatever the tree asks
// for, the load stays within its budget of memory and time.
#include <cstdint>
#include <cstring>
#include <vector>

#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The parser wants a 4-byte aligned image, as the archive loader gives it.
    std::vector<std::uint32_t> image((size + 3) / 4);
    if (size > 0) {
        std::memcpy(image.data(), data, size);
    }
    QD_NODE root(QD_NODE::NoBuffer{});
    try {
        root.Parse(image.data(), size);
    } catch (const QD_NODE_ERROR&) {
        return 0;
    }
    QD_PROJECT project;
    project.runtimeMode = true;
    project.Load(root);
    project.Link();
    return 0;
}
