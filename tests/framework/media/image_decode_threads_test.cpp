// The registry's decoders used side by side, as the player decodes a game's sprite sheets ahead:
// damaged progressive JPEGs, each decode widening libjpeg's message for the log, decoded by several
// threads at once while another thread widens code page text (a file name for the log).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/interfaces/image_format.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/text/unicode.hpp"
#include "test_engine.hpp"
#include "tests/support/progressive_jpeg.hpp"
#include "tests/support/thread_wait.hpp"

namespace hvn {
namespace image_decode_threads_test {

using Bytes = std::vector<uint8>;

// Copies of one progressive picture, each damaged another way: cut off at another point (libjpeg
// warns and keeps the rows it has), or with a stray byte in its scans (a warning or an error).
std::vector<Bytes> DamagedCopies(const Bytes& good, int count) {
    std::vector<Bytes> copies;
    for (int i = 0; i < count; ++i) {
        Bytes copy = good;
        const size_t at = copy.size() / 4 + copy.size() * size_t(i) / size_t(2 * count);
        if (i % 2 == 0) {
            copy.resize(at);
        } else {
            copy[at] ^= 0x5A;
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

bool Same(const Image& a, const Image& b) {
    // A copy that does not decode gives an empty image, with no pixels to compare.
    return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

TEST(ImageDecodesSideBySide, DamagedProgressiveJpegsDecodeOnManyThreadsAsAloneWhileCodePageTextIsWidened) {
    test::TestEngine engine;
    const IHalvernImageFormat& formats = *HalvernEngine::instance->getImageFormat();
    const std::vector<Bytes> files = DamagedCopies(test::ProgressiveColourJpeg(64, 48), 40);
    const auto decode = [&](const Bytes& file) {
        ReaderView reader(file.data(), file.size());
        return formats.decode(reader, ImageFormat::Unspecified);
    };
    std::vector<Image> alone;
    for (const Bytes& file : files) alone.push_back(decode(file));
    ASSERT_FALSE(engine.logger().take().empty()) << "the damaged copies were to be logged";

    // "Stage 1\enemy.png" with "stage" in katakana, as a game's file names are in code page 932.
    const std::string name = "\x83\x58\x83\x65\x81\x5B\x83\x57\x31\\enemy.png";
    const String wide = U"\u30B9\u30C6\u30FC\u30B81\\enemy.png";
    ASSERT_EQ(Unicode::FromCodePage(name, "CP932"), wide);

    constexpr int Threads = 4;
    constexpr int Rounds = 30;
    std::atomic<int> decoding{Threads};
    std::atomic<int> different{0};
    std::atomic<int> misread{0};
    std::vector<test::TestThread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back("decoding thread " + std::to_string(t), [&, t] {
            for (int round = 0; round < Rounds; ++round) {
                // Each thread starts at another file.
                for (size_t k = 0; k < files.size(); ++k) {
                    const size_t i = (k + size_t(t) * files.size() / Threads) % files.size();
                    different += Same(decode(files[i]), alone[i]) ? 0 : 1;
                }
            }
            --decoding;
        });
    }
    threads.emplace_back("widening thread", [&] {
        // At least one conversion, however fast the decodes end.
        do {
            misread += Unicode::FromCodePage(name, "CP932") == wide ? 0 : 1;
        } while (decoding > 0);
    });
    for (test::TestThread& thread : threads) thread.join();
    EXPECT_EQ(different.load(), 0);
    EXPECT_EQ(misread.load(), 0);
}

} // namespace image_decode_threads_test
} // namespace hvn
