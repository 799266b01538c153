// A sound effect decodes on a worker whose stack is sized for it (WorkerThread::DecodeStackBytes,
// far below a default thread's 8 MiB, which RLIMIT_AS counts): an Ogg Vorbis stream of noise in
// stereo at the highest quality (the widest codebooks and residues libvorbis decodes) uses under a
// quarter of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/core/thread/worker_thread.hpp"

namespace hvn {
namespace audio_decode_stack_test {

TEST(AudioDecodeStack, OggVorbisDecodesWithinAQuarterOfAWorkersStack) {
    Wave noise(48000, Arg::samplingRate = 48000);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> sample(-0.9f, 0.9f);
    for (WaveSample& s : noise) {
        s.left = sample(random);
        s.right = sample(random);
    }
    MemoryWriter writer;
    ASSERT_TRUE(AudioFormat_OggVorbis().encode(noise, writer, 100));
    const ByteArray file = writer.takeByteArray();
    Wave decoded;
    WorkerThread worker("the test's decode", "StackTest", WorkerThread::DecodeStackBytes, [&] {
        ByteArray reader;
        reader.create(file.data(), static_cast<size_t>(file.size()));
        decoded = AudioFormat_OggVorbis().decode(reader);
    });
    worker.join();
    EXPECT_EQ(decoded.size(), noise.size());
    EXPECT_GT(worker.stackTouched(), 0u);
    EXPECT_LT(worker.stackTouched(), WorkerThread::DecodeStackBytes / 4);
    std::printf("Ogg Vorbis: %zu KiB of stack\n", worker.stackTouched() >> 10);
}

} // namespace audio_decode_stack_test
} // namespace hvn
