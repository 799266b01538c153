// Data tree and compressed container over a ~1 MB tree, each beside a memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_node.hpp"

namespace {

// Sets the children written and, through FORMNUM, the number read back.
constexpr int kChildren = 2000;
// The writer and the reading benchmark both walk this table and the next, so each key looked up
// exists. The reader uses Find's result unchecked and relies on that.
const char* const kIntKeys[] = {"GUID", "SIZEX", "SIZEY", "POSX", "POSY", "MODE", "MIN", "MAX",
                                "COLOR", "ZOOM", "ANGLE", "SPEED", "WAIT", "COUNT", "FLAGS", "LAYER"};
const char* const kTextKeys[] = {"NAME", "TITLE", "MESSAGE", "FILE"};

// About 1 MB: 2000 children with 16 integers, 4 texts and a small array each.
const std::vector<std::uint8_t>& TreeImage() {
    // Built once, on the first call, which each benchmark makes before its loop; all four work on
    // the same bytes.
    static const std::vector<std::uint8_t> image = [] {
        QD_NODE root;
        root.WriteInt("FORMNUM", kChildren);
        const std::uint8_t bytes[40] = {};
        for (int i = 0; i < kChildren; ++i) {
            QD_NODE* child = root.CreateIndexedChild("FORM", i);
            for (const char* key : kIntKeys) {
                child->WriteInt(key, i);
            }
            for (const char* key : kTextKeys) {
                // 60 copies of one letter, chosen by the child's index: child 27 gets 'B', as 27 %
                // 26 = 1. The texts are never empty, so the reader can take the first character.
                child->WriteString(key, std::string(60, static_cast<char>('A' + i % 26)));
            }
            child->WriteArray("DATA", bytes, sizeof bytes);
        }
        // Serialize writes into a buffer the caller has sized, so GetSize is asked only once the
        // tree is complete.
        std::vector<std::uint8_t> bytesOut(static_cast<std::size_t>(root.GetSize()));
        root.Serialize(bytesOut.data());
        return bytesOut;
    }();
    return image;
}

// The baseline for the other three: the cost of merely moving the image's bytes.
void BM_QdMemcpy(benchmark::State& state) {
    const auto& image = TreeImage();
    std::vector<std::uint8_t> copy(image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

// Parse, then read every key of every child the way the asset readers do (one Find each).
void BM_QdParseAndRead(benchmark::State& state) {
    const auto& image = TreeImage();
    for (auto _ : state) {
        // A new tree each pass, so its building and its destruction are both timed.
        QD_NODE root(QD_NODE::NoBuffer{});
        root.Parse(image.data(), image.size());
        // Adding up the values keeps the lookups from being optimised away. Child 3, for example,
        // adds 16 x 3 = 48 from its integers and 4 x 68 = 272 from its texts, which start with
        // 'D'.
        std::int64_t sum = 0;
        const int count = root.Find("FORMNUM")->Int();
        for (int i = 0; i < count; ++i) {
            // One indexed lookup and 21 key lookups a child (16 integers, 4 texts, 1 array):
            // 42,000 key lookups a pass over the 2000 children.
            const QD_NODE* child = root.FindIndexedChild("FORM", i);
            for (const char* key : kIntKeys) {
                sum += child->Find(key)->Int();
            }
            for (const char* key : kTextKeys) {
                sum += child->Find(key)->String()[0];
            }
            sum += child->Find("DATA")->Size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

// The process id keeps runs at the same time apart. Within one process both container benchmarks
// get the same path, so each removes the file when it ends.
std::filesystem::path ScratchPath() {
    return std::filesystem::temp_directory_path() / ("bench_qd_" + std::to_string(::getpid()) + ".bin");
}

void BM_QdContainerWrite(benchmark::State& state) {
    const auto& image = TreeImage();
    const auto path = ScratchPath();
    for (auto _ : state) {
        // Each pass writes to the same path, so after the first one the file is already there.
        if (!WriteCompressedFile(path, image.data(), image.size())) {
            state.SkipWithError("WriteCompressedFile failed");
            break;
        }
    }
    // Taken before the file is removed; set against the image's size it shows how far the
    // container compresses the tree.
    state.counters["stored_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

void BM_QdContainerRead(benchmark::State& state) {
    const auto& image = TreeImage();
    const auto path = ScratchPath();
    // Written once before the loop, so only reading is timed.
    WriteCompressedFile(path, image.data(), image.size());
    for (auto _ : state) {
        auto content = ReadCompressedFile(path, image.size());
        // Presence is tested first, since the size can be asked only of a result that exists. The
        // size alone is compared, not the bytes, which keeps the check cheap inside the timed
        // loop.
        if (!content || content->size() != image.size()) {
            state.SkipWithError("ReadCompressedFile failed");
            break;
        }
        benchmark::DoNotOptimize(content->data());
    }
    std::filesystem::remove(path);
    // Counts the uncompressed image rather than the stored file, so the rate can be set beside the
    // memcpy's.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

} // namespace

BENCHMARK(BM_QdMemcpy);
BENCHMARK(BM_QdParseAndRead);
BENCHMARK(BM_QdContainerWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QdContainerRead)->Unit(benchmark::kMillisecond);
