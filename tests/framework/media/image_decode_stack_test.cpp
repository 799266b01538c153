// A decode ahead runs on a worker whose stack is sized for it (WorkerThread::DecodeStackBytes,
// far below a default thread's 8 MiB, which RLIMIT_AS counts): each codec, on a large picture of
// noise (every code path of its decoder at its widest rows), uses under a quarter of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "framework/core/interfaces/image_format.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/thread/worker_thread.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_format_types.hpp"
#include "test_engine.hpp"
#include "tests/support/progressive_jpeg.hpp"

namespace hvn {
namespace image_decode_stack_test {

TEST(ImageDecodeStack, EachCodecDecodesWithinAQuarterOfAWorkersStack) {
    test::TestEngine engine;
    const IHalvernImageFormat& formats = *HalvernEngine::instance->getImageFormat();
    Image noise(1024, 768);
    std::mt19937 random(7);
    for (int32 y = 0; y < noise.height(); ++y) {
        for (int32 x = 0; x < noise.width(); ++x) {
            const std::uint32_t v = random();
            noise[y][x] = Color(uint8(v), uint8(v >> 8), uint8(v >> 16), uint8(v >> 24));
        }
    }
    struct Case {
        const char* name;
        std::vector<uint8> file;
    };
    const auto encoded = [&](ImageFormat format) {
        const ByteArray bytes = formats.encode(noise, format);
        return std::vector<uint8>(bytes.data(), bytes.data() + bytes.size());
    };
    const Case cases[] = {
        {"PNG", encoded(ImageFormat::PNG)},   {"JPEG", encoded(ImageFormat::JPEG)},
        {"WebP", encoded(ImageFormat::WebP)}, {"GIF", encoded(ImageFormat::GIF)},
        {"BMP", encoded(ImageFormat::BMP)},
        {"progressive JPEG", test::ProgressiveColourJpeg(1024, 768)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.file.size(), 0u);
        Image decoded;
        WorkerThread worker("the test's decode", "StackTest", WorkerThread::DecodeStackBytes, [&] {
            ReaderView reader(c.file.data(), c.file.size());
            decoded = formats.decode(reader, ImageFormat::Unspecified);
        });
        worker.join();
        EXPECT_EQ(decoded.width(), 1024);
        EXPECT_GT(worker.stackTouched(), 0u);
        EXPECT_LT(worker.stackTouched(), WorkerThread::DecodeStackBytes / 4);
        std::printf("%s: %zu KiB of stack\n", c.name, worker.stackTouched() >> 10);
    }
}

} // namespace image_decode_stack_test
} // namespace hvn
