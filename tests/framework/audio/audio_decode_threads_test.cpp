// The registry's decoders used side by side, as the player decodes a game's sound effects when it
// starts: each format decoded by several threads at once gives what a decode alone gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "framework/audio/audio_format.hpp"
#include "framework/audio/codec.hpp"
#include "framework/audio/iaudio_format.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "tests/support/test_data_dir.hpp"
#include "tests/support/thread_wait.hpp"

namespace hvn {
namespace audio_decode_threads_test {

using Bytes = std::vector<uint8>;

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// vector, not an error.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A second of a tone that changes with n, so that no two files decode alike.
Wave Tone(int n) {
    Wave wave(22050, Arg::samplingRate = 22050);
    for (size_t i = 0; i < wave.size(); ++i) {
        // A square wave whose sign flips after 20 + n frames: n = 0 has a period of 40 frames,
        // about 551 Hz, and n = 2 one of 44, about 501 Hz. The right channel mirrors the left.
        const float v = ((i / size_t(20 + n)) % 2 == 0) ? 0.3f : -0.3f;
        wave[i] = {v, -v};
    }
    return wave;
}

struct File {
    const char* name;
    AudioFormat format;
    Bytes bytes;
};

class AudioFormatsSideBySide : public testing::Test {
protected:
    AudioFormatsSideBySide() : m_engine(Factories()) {
        m_engine.getCodec()->init();
        m_engine.getAudioFormat()->init();
    }
    IHalvernAudioFormat& formats() { return *m_engine.getAudioFormat(); }

    Bytes Encoded(bool ogg, int n) {
        MemoryWriter writer;
        const bool encoded = ogg ? formats().encodeOggVorbis(writer, Tone(n), 40)
                                 : formats().encodeWAVE(writer, Tone(n), WAVESampleFormat::Signed16);
        // A failed expectation is recorded but doesn't end the helper, so the caller still gets
        // whatever bytes were written.
        EXPECT_TRUE(encoded);
        const ByteArray bytes = writer.takeByteArray();
        return Bytes(bytes.data(), bytes.data() + bytes.size());
    }

    // Every call makes its own reader over the shared bytes, so threads decoding one file share no
    // read position; what they do share is the registry under test.
    Wave Decode(const File& file) {
        ReaderView reader(file.bytes.data(), file.bytes.size());
        bool tooLong = false;
        return formats().decodeAtMost(reader, file.format, size_t{1} << 20, tooLong);
    }

private:
    static HalvernEngine::Factories Factories() {
        HalvernEngine::Factories f;
        f.createCodec = []() -> IHalvernCodec* { return new CCodec; };
        f.createAudioFormat = []() -> IHalvernAudioFormat* { return new CAudioFormat; };
        return f;
    }
    HalvernEngine m_engine;
};

bool Same(const Wave& a, const Wave& b) {
    // Sizes are compared first, so memcmp stays within both buffers. Comparing bytes lets no
    // rounding difference through.
    return a.size() == b.size() && a.samplingRate() == b.samplingRate() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(WaveSample)) == 0;
}

TEST_F(AudioFormatsSideBySide, EveryFormatDecodesOnManyThreadsAtOnceAsAlone) {
    std::vector<File> files = {
        {"M4A", AudioFormat::Unspecified, ReadFile(test::DataPath("tone_stereo_32k.m4a"))},
        {"ADTS", AudioFormat::AAC, ReadFile(test::DataPath("tone_mono_22k.aac"))},
    };
    for (int n = 0; n < 3; ++n) {
        files.push_back({"Ogg Vorbis", AudioFormat::Unspecified, Encoded(true, n)});
        files.push_back({"WAVE", AudioFormat::Unspecified, Encoded(false, n)});
    }
    std::vector<Wave> alone;
    for (const File& file : files) {
        // Decoded one at a time, before any thread starts, as the reference. Two empty waves would
        // compare equal, so an empty result has to stop the test here.
        alone.push_back(Decode(file));
        ASSERT_FALSE(alone.back().empty()) << file.name;
    }
    constexpr int kThreads = 8;
    constexpr int kRounds = 3;
    std::atomic<int> different{0};
    std::vector<hvn::test::TestThread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back("decoding thread " + std::to_string(t), [&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // Each thread starts at another file.
                for (size_t k = 0; k < files.size(); ++k) {
                    // With 8 files and 8 threads, thread t begins at file t and wraps: t = 6, k =
                    // 3 gives 9 % 8 = 1, the ADTS file. Together the threads compare 8 * 3 * 8 =
                    // 192 decodes.
                    const size_t i = (k + size_t(t)) % files.size();
                    different += Same(Decode(files[i]), alone[i]) ? 0 : 1;
                }
            }
        });
    }
    // The lambdas hold references to files, alone and different, so the threads must end before
    // the count is read and before those locals go.
    for (hvn::test::TestThread& thread : threads) thread.join();
    EXPECT_EQ(different.load(), 0);
}

} // namespace audio_decode_threads_test
} // namespace hvn
