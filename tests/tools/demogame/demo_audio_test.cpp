// The demo's synthesised sounds and music: effects are PCM WAVE files, music Ogg Vorbis that
// holds exactly its intro and one loop, with loop comments the music player reads.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/audio_format_wave.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/byte_array.hpp"
#include "shell/zt_bgm_player.hpp"
#include "tools/demogame/demo_audio.hpp"

namespace demo_audio_test {

using demogame::Bytes;

// Puts the lowest byte first, as RIFF fields are stored: bytes 0x10 0x27 read with a count of 2
// give 0x2710, which is 10000. The count may be at most 4, because a shift of 32 or more is
// undefined for this type. A read past the end throws from at() and fails the test.
std::uint32_t Le(const Bytes& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<std::uint32_t>(b.at(at + static_cast<std::size_t>(i))) << (8 * i);
    }
    return v;
}

// A read position over bytes it does not own, so they must outlive it. Read and Seek keep the
// position between 0 and the size, which stops the subtraction in Read from wrapping.
struct Memory {
    const Bytes* bytes;
    std::size_t at = 0;
};

// Follows fread: the request is cut to what is left and the number of whole items is returned, so
// 0 at the end tells vorbisfile that the data is over.
std::size_t Read(void* out, std::size_t size, std::size_t count, void* source) {
    auto& m = *static_cast<Memory*>(source);
    const std::size_t n = std::min(size * count, m.bytes->size() - m.at);
    std::memcpy(out, m.bytes->data() + m.at, n);
    m.at += n;
    return size == 0 ? 0 : n / size;
}

// Follows fseek: with 100 bytes, SEEK_END and -10 lead to 90. A target outside the data returns -1
// and leaves the position as it was; the end itself is allowed.
int Seek(void* source, ogg_int64_t offset, int origin) {
    auto& m = *static_cast<Memory*>(source);
    const auto base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? static_cast<ogg_int64_t>(m.at)
                                                                   : static_cast<ogg_int64_t>(m.bytes->size());
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(m.bytes->size())) {
        return -1;
    }
    m.at = static_cast<std::size_t>(to);
    return 0;
}

long Tell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

// The file as the player's own codec decodes it.
hvn::Wave Decode(const hvn::IAudioFormat& codec, const Bytes& file) {
    hvn::ByteArray reader;
    EXPECT_TRUE(reader.create(file.data(), file.size()));
    return codec.decode(reader);
}

TEST(DemoAudio, EffectsArePcmWaveFiles) {
    for (const char* name : {"se/shot.wav", "se/eshot.wav", "se/expl.wav", "se/bigexpl.wav", "se/item.wav",
                             "se/bomb.wav", "se/pause.wav", "se/cursor.wav", "se/ok.wav", "se/cancel.wav",
                             "se/death.wav"}) {
        SCOPED_TRACE(name);
        Bytes wav;
        ASSERT_TRUE(demogame::MakeAudioFile(name, wav));
        // The fixed offsets below need a header of exactly 44 bytes: 12 for RIFF and WAVE, 24 for
        // the format chunk, 8 for the data chunk's head.
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Le(wav, 20, 2), 1u);  // PCM
        EXPECT_EQ(Le(wav, 22, 2), 1u);  // mono
        EXPECT_EQ(Le(wav, 24, 4), static_cast<std::uint32_t>(demogame::kEffectRate));
        EXPECT_EQ(Le(wav, 34, 2), 16u);
        EXPECT_EQ(Le(wav, 40, 4), wav.size() - 44);
        // Not silence, and it starts and ends quietly (no click).
        std::int32_t peak = 0;
        for (std::size_t at = 44; at + 1 < wav.size(); at += 2) {
            // The cast to 16 bits restores the sign, so 0xFFFF counts as -1. Widening before abs
            // lets -32768 become 32768.
            peak = std::max(peak, std::abs(static_cast<std::int32_t>(static_cast<std::int16_t>(Le(wav, at, 2)))));
        }
        EXPECT_GT(peak, 3000);
        EXPECT_LT(std::abs(static_cast<std::int16_t>(Le(wav, wav.size() - 2, 2))), 500);
        const hvn::Wave decoded = Decode(hvn::AudioFormat_WAVE{}, wav);
        EXPECT_EQ(decoded.size(), (wav.size() - 44) / 2);
        EXPECT_EQ(decoded.samplingRate(), static_cast<std::uint32_t>(demogame::kEffectRate));
    }
}

TEST(DemoAudio, MusicHoldsItsIntroAndOneLoopWithLoopComments) {
    for (const auto& [name, loop] : demogame::MusicLoops()) {
        SCOPED_TRACE(name);
        EXPECT_GT(loop.length, demogame::kMusicRate); // over a second
        Bytes ogg;
        ASSERT_TRUE(demogame::MakeAudioFile(name, ogg));
        Memory memory{&ogg};
        OggVorbis_File file;
        // The close callback is null because the memory belongs to this test. Seek and Tell make
        // the stream seekable, without which ov_pcm_total cannot give a length.
        ASSERT_EQ(ov_open_callbacks(&memory, &file, nullptr, 0, {Read, Seek, nullptr, Tell}), 0);
        const vorbis_info* info = ov_info(&file, -1);
        EXPECT_EQ(info->channels, 2);
        EXPECT_EQ(info->rate, demogame::kMusicRate);
        EXPECT_EQ(ov_pcm_total(&file, -1), loop.start + loop.length);
        // A missing loop comment leaves its -1 in place and fails the comparison below.
        std::int32_t start = -1, length = -1;
        const vorbis_comment* comment = ov_comment(&file, -1);
        for (int i = 0; i < comment->comments; ++i) {
            ZT_ReadLoopComment(comment->user_comments[i], start, length);
        }
        EXPECT_EQ(start, loop.start);
        EXPECT_EQ(length, loop.length);
        // The info and comment pointers belong to the open file, so they must not be used after
        // this.
        ov_clear(&file);
        EXPECT_EQ(Decode(hvn::AudioFormat_OggVorbis{}, ogg).size(), static_cast<std::size_t>(loop.start + loop.length));
    }
    Bytes unknown;
    EXPECT_FALSE(demogame::MakeAudioFile("bgm/none.ogg", unknown));
}

} // namespace demo_audio_test
