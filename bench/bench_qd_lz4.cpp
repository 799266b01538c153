// The container codec's decode beside liblz4's own block decoder on the same blocks: the frame of
// a ~1 MB data-tree image, each block handed to LZ4_decompress_safe into a buffer made once.
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstring>
#include <vector>

#include "QD/lz4_codec.hpp"
#include "QD/qd_node.hpp"

namespace {

// About 1 MB of a tree like a project's: many small children with keys, texts and arrays.
QD_BYTES Lz4TreeImage() {
    QD_NODE root;
    for (int i = 0; i < 2000; ++i) {
        QD_NODE* child = root.CreateIndexedChild("MNG", i);
        for (const char* key : {"GUID", "SIZEX", "SIZEY", "POSX", "POSY", "MODE", "SPEED", "LAYER"}) {
            child->WriteInt(key, i * 7);
        }
        child->WriteString("TITLE", std::string(40 + i % 60, static_cast<char>('A' + i % 26)));
        std::uint8_t data[256];
        for (int k = 0; k < 256; ++k) {
            data[k] = static_cast<std::uint8_t>((k * i) >> 3);
        }
        child->WriteArray("DATA", data, sizeof data);
    }
    QD_BYTES image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    return image;
}

struct Fixture {
    QD_BYTES content = Lz4TreeImage();
    CODEC_BUFFER container;
    // The frame's blocks: offset and size within the container, and whether stored uncompressed.
    struct Block {
        std::size_t offset;
        std::size_t size;
        bool raw;
    };
    std::vector<Block> blocks;

    Fixture() {
        CODEC_BUFFER input;
        input.bytes = content;
        LZ4().Encode(input, container);
        // Two length words, then the frame header: magic, FLG, BD and the header checksum (no
        // content size, no dictionary). Then blocks until the zero end mark.
        std::size_t at = 8 + 7;
        const std::uint8_t* bytes = container.bytes.data();
        for (;;) {
            std::uint32_t word = 0;
            std::memcpy(&word, bytes + at, 4);
            at += 4;
            if (word == 0) {
                break;
            }
            const std::size_t size = word & 0x7FFFFFFFu;
            blocks.push_back({at, size, (word & 0x80000000u) != 0});
            at += size;
        }
    }
};

const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

void BM_QdLz4Decode(benchmark::State& state) {
    const Fixture& f = Data();
    CODEC_BUFFER input;
    input.bytes = f.container.bytes;
    for (auto _ : state) {
        CODEC_BUFFER output;
        LZ4().Decode(input, output);
        if (output.Size() != f.content.size()) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(output.bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.content.size()));
}

void BM_Lz4DecompressSafeBlocks(benchmark::State& state) {
    const Fixture& f = Data();
    const char* source = reinterpret_cast<const char*>(f.container.bytes.data());
    for (auto _ : state) {
        QD_BYTES output(f.content.size());
        char* dst = reinterpret_cast<char*>(output.data());
        std::size_t done = 0;
        for (const Fixture::Block& block : f.blocks) {
            const std::size_t room = output.size() - done;
            if (block.raw) {
                std::memcpy(dst + done, source + block.offset, block.size);
                done += block.size;
                continue;
            }
            const int produced = LZ4_decompress_safe(source + block.offset, dst + done, static_cast<int>(block.size),
                                                     static_cast<int>(room < 65536 ? room : 65536));
            if (produced < 0) {
                state.SkipWithError("LZ4_decompress_safe failed");
                return;
            }
            done += static_cast<std::size_t>(produced);
        }
        if (done != f.content.size()) {
            state.SkipWithError("short output");
            break;
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.content.size()));
}

} // namespace

BENCHMARK(BM_QdLz4Decode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lz4DecompressSafeBlocks)->Unit(benchmark::kMicrosecond);
