// Arbitrary bytes as a stored compressed container, in memory and as a file. Whatever decodes
// must read the same both ways and survive an encode/decode round trip.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/lz4_codec.hpp"
#include "QD/qd_node.hpp"
#include "fuzz_tree_walk.hpp"

namespace {

// The readers' own limits are a few MB; this one is as large as a replay's.
constexpr std::size_t kMaxContent = std::size_t{32} << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> stored(data, data + size);
    const auto decoded = DecodeCompressedBuffer(stored.data(), stored.size(), kMaxContent);

    // tmpfs when there is one: rewriting a file on ext4 flushes it on close, a disk write per input.
    static const std::string s_path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                      "/fuzz_qd_container." + std::to_string(::getpid()) + ".bin";
    if (std::FILE* file = std::fopen(s_path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        const auto read = ReadCompressedFile(s_path, kMaxContent);
        std::remove(s_path.c_str());
        // Decoded content, or the bytes as stored; nothing for an empty or oversized file.
        const bool consistent = size == 0 || size > LZ4::StoredBound(kMaxContent) ? !read.has_value()
                                : decoded ? read == decoded
                                          : read == QD_BYTES(data, data + size);
        if (!consistent) {
            std::abort();
        }
    }
    if (!decoded) {
        return 0;
    }
    if (decoded->size() <= 65536) {
        CODEC_BUFFER content;
        CODEC_BUFFER container;
        content.bytes = *decoded;
        LZ4 codec;
        codec.Encode(content, container);
        codec.Decode(container, content);
        if (content.bytes != *decoded) {
            std::abort();
        }
    }
    QD_NODE root(QD_NODE::NoBuffer{});
    try {
        root.Parse(decoded->data(), decoded->size());
        g_fuzzSink = WalkTree(root);
    } catch (const QD_NODE_ERROR&) {
    }
    return 0;
}
