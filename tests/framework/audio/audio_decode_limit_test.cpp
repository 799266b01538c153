// Every codec that reads a sound's length before decoding refuses one past the caller's frames
// from it, before it allocates for the frames. MP3 and AAC state none that their decoder reads:
// they stop once decoding passes the frames (mf_codec_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/audio_format_wave.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/audio/vorbis_setup_check.hpp"
#include "tests/framework/audio/ogg_memory_source.hpp"
#include "tests/support/failing_allocations.hpp"
#include "tests/support/largest_allocation.hpp"
#include "tests/support/ogg_pages.hpp"
#include "tests/support/vorbis_craft.hpp"

namespace hvn {
namespace audio_decode_limit_test {

using Bytes = std::vector<uint8>;

constexpr size_t MaxFrames = size_t{1} << 17;
// Sixteen times what the limit lets through.
constexpr size_t StatedFrames = MaxFrames * 16;

void PutLE(Bytes& out, uint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8>(value >> (8 * i)));
}

// 8-bit mono, so the file is an eighth of the decoded frames; a WAVE's length is cut to the data
// there, so the data is all there.
Bytes LongWave() {
    Bytes file;
    const auto put = [&file](const char* id) { file.insert(file.end(), id, id + 4); };
    put("RIFF");
    PutLE(file, static_cast<uint32>(36 + StatedFrames), 4);
    put("WAVE");
    put("fmt ");
    PutLE(file, 16, 4);
    PutLE(file, 1, 2);     // PCM
    PutLE(file, 1, 2);     // mono
    PutLE(file, 8000, 4);  // rate
    PutLE(file, 8000, 4);  // bytes a second
    PutLE(file, 1, 2);     // block
    PutLE(file, 8, 2);     // bits
    put("data");
    PutLE(file, static_cast<uint32>(StatedFrames), 4);
    file.resize(file.size() + StatedFrames, 0x80);
    return file;
}

// Silent packets of 4,096 frames that decode to the StatedFrames its last page states.
Bytes LongOggVorbis() {
    test::CraftedStream stream;
    stream.blockExponent = 13;
    stream.audioPackets = static_cast<int>(StatedFrames / 4096) + 2;
    stream.statedFrames = static_cast<int64>(StatedFrames);
    return test::CraftedVorbis(stream);
}

// A two-second tone from the encoder whose end-of-stream page states `frames` (the granule
// position libvorbisfile takes as the length; with one audio page it would move the start as well).
Bytes Stating(const Wave& sound, int32 quality, int64 frames) {
    MemoryWriter writer;
    if (!AudioFormat_OggVorbis().encode(sound, writer, quality)) return {};
    const ByteArray encoded = writer.takeByteArray();
    Bytes file(encoded.data(), encoded.data() + encoded.size());
    const bool stated = test::ForEachOggPage(file, [frames](const test::OggPageBytes& page) {
        if ((page.header[5] & 0x04) == 0) return false;
        std::memcpy(page.header + 6, &frames, 8);
        page.setChecksum();
        return true;
    });
    return stated ? file : Bytes{};
}

Bytes ToneStating(int64 frames) {
    Wave tone(88200, Arg::samplingRate = 44100);
    for (size_t i = 0; i < tone.size(); ++i) tone[i].left = (i % 100 < 50) ? 0.25f : -0.25f;
    return Stating(tone, 50, frames);
}

// Four seconds of clicks at the lowest quality: the encoder writes short blocks (256 samples of
// 2,048) for nearly all of it.
Bytes ClicksStating(int64 frames) {
    Wave clicks(4 * 44100, Arg::samplingRate = 44100);
    for (size_t i = 0; i < clicks.size(); ++i) clicks[i].left = clicks[i].right = i % 2205 < 3 ? 0.9f : 0.0f;
    return Stating(clicks, 0, frames);
}

TEST(AudioDecodeLimit, EveryCodecRefusesALongStatedLengthBeforeAllocatingForIt) {
    const AudioFormat_WAVE wave;
    const AudioFormat_OggVorbis ogg;
    const struct {
        const char* name;
        const IAudioFormat& codec;
        Bytes file;
    } cases[] = {
        {"WAVE", wave, LongWave()},
        {"Ogg Vorbis", ogg, LongOggVorbis()},
    };
    // What the admitted frames would take.
    constexpr size_t admittedBytes = MaxFrames * sizeof(WaveSample);
    {
        // The counter sees a request of that size, so a quiet decode below is not a blind one.
        const test::LargestAllocation largest;
        std::vector<uint8> probe(admittedBytes);
        EXPECT_GE(largest.bytes(), probe.size());
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        {
            ByteArray reader;
            reader.create(c.file.data(), c.file.size());
            bool tooLong = false;
            EXPECT_TRUE(c.codec.decodeAtMost(reader, StatedFrames - 1, tooLong).empty());
            ASSERT_TRUE(tooLong) << "the file states fewer frames";
        }
        ByteArray reader;
        reader.create(c.file.data(), c.file.size());
        bool tooLong = false;
        const test::LargestAllocation largest;
        EXPECT_TRUE(c.codec.decodeAtMost(reader, MaxFrames, tooLong).empty());
        EXPECT_TRUE(tooLong);
        EXPECT_LT(largest.bytes(), admittedBytes);
    }
}

// 16-bit stereo, `frames` of them.
Bytes StereoWave(size_t frames) {
    Bytes file;
    const auto put = [&file](const char* id) { file.insert(file.end(), id, id + 4); };
    put("RIFF");
    PutLE(file, static_cast<uint32>(36 + frames * 4), 4);
    put("WAVE");
    put("fmt ");
    PutLE(file, 16, 4);
    PutLE(file, 1, 2);
    PutLE(file, 2, 2);
    PutLE(file, 22050, 4);
    PutLE(file, 22050 * 4, 4);
    PutLE(file, 4, 2);
    PutLE(file, 16, 2);
    put("data");
    PutLE(file, static_cast<uint32>(frames * 4), 4);
    file.resize(file.size() + frames * 4, 0);
    return file;
}

// What a codec states from the headers alone is what its decode holds: the Wave, allocated once
// with room for the caller's tail (no growing copy beside it, for a sound past a million frames
// too), within the frames the caller allows.
TEST(AudioDecodeLimit, ACodecStatesWhatItsDecodeHoldsAndAllocatesTheWaveOnce) {
    constexpr size_t Frames = (size_t{1} << 20) + 4000;
    constexpr size_t Spare = 300;
    const AudioFormat_OggVorbis ogg;
    const AudioFormat_WAVE wave;
    // Silent packets of 128 frames each; the last page states the length.
    test::CraftedStream stream;
    stream.audioPackets = static_cast<int>(Frames / test::kCraftedPacketFrames) + 2;
    stream.statedFrames = static_cast<int64>(Frames);
    struct Case {
        const char* name;
        const IAudioFormat& codec;
        Bytes file;
        uint32 rate;
    };
    const Case cases[] = {
        {"WAVE", wave, StereoWave(Frames), 22050},
        {"Ogg Vorbis", ogg, test::CraftedVorbis(stream), 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray reader;
        reader.create(c.file.data(), c.file.size());
        const std::optional<AudioStatedLength> stated = c.codec.statedLength(reader);
        ASSERT_TRUE(stated.has_value());
        EXPECT_EQ(stated->frames, Frames);
        EXPECT_EQ(stated->samplingRate, c.rate);
        EXPECT_LT(stated->workBytes, size_t{4} << 20) << "the decoder's tables and buffer";
        EXPECT_EQ(reader.getPos(), 0) << "the reader is left where it was";
        for (const size_t allowed : {Frames + Spare, Frames + Spare / 2}) {
            SCOPED_TRACE(testing::Message() << allowed << " frames allowed");
            reader.setPos(0);
            bool tooLong = true;
            const test::LargestAllocation largest;
            const Wave decoded = c.codec.decodeAtMost(reader, allowed, tooLong, Spare);
            EXPECT_FALSE(tooLong);
            EXPECT_EQ(decoded.size(), Frames);
            EXPECT_EQ(decoded.capacity(), allowed) << "room for the tail, within what is allowed";
            EXPECT_EQ(largest.bytes(), allowed * sizeof(WaveSample)) << "nothing larger than the Wave, once";
        }
    }
}

// A length is read ahead only from headers that cost libvorbis little to unpack (the read is not
// charged); past that the stream states none, and still decodes.
TEST(AudioDecodeLimit, AnOggVorbisStreamOfCostlyHeadersStatesNoLength) {
    test::CraftedStream stream;
    stream.books.assign(6, test::CraftedBook{65536});
    const Bytes file = test::CraftedVorbis(stream);
    ByteArray reader;
    reader.create(file.data(), file.size());
    EXPECT_FALSE(AudioFormat_OggVorbis().statedLength(reader).has_value());
    reader.setPos(0);
    bool tooLong = true;
    EXPECT_FALSE(AudioFormat_OggVorbis().decodeAtMost(reader, MaxFrames, tooLong).empty());
    EXPECT_FALSE(tooLong);
}

// One unreferenced codebook of 65,536 entries of 80 dimensions in a file of 660 KB: libvorbis
// unpacks 42 MB of it. Its length is not read ahead, which would unpack it side by side with
// other files before any charge: the check refuses it before libvorbis sees the setup header.
// Its decode charges the headers to the ledger before they are unpacked: refused (as an
// allocation that fails) where the ledger has no room for them, decoded where it has.
TEST(AudioDecodeLimit, AnOggVorbisStreamsHeadersAreChargedBeforeLibvorbisUnpacksThem) {
    test::CraftedStream stream;
    stream.books = {test::CraftedBook{}, test::CraftedBook{65536, 80, 1}};
    const Bytes file = test::CraftedVorbis(stream);
    ByteArray reader;
    reader.create(file.data(), file.size());
    constexpr size_t kReadAhead = size_t{4} << 20;
    {
        const test::LargestAllocation largest;
        EXPECT_FALSE(AudioFormat_OggVorbis().statedLength(reader).has_value());
        EXPECT_LT(largest.bytes(), kReadAhead) << "the setup header is not unpacked to read a length";
    }
    EXPECT_EQ(reader.getPos(), 0);
    MemoryLedger& ledger = MemoryLedger::Process();
    const int64 limit = ledger.limit();
    const int64 held = ledger.held();
    {
        ledger.setLimit(held + (int64{16} << 20));
        const test::LargestAllocation largest;
        bool tooLong = false;
        EXPECT_THROW(AudioFormat_OggVorbis().decodeAtMost(reader, MaxFrames, tooLong), std::bad_alloc);
        EXPECT_LT(largest.bytes(), kReadAhead) << "refused before it is unpacked";
        EXPECT_EQ(ledger.held(), held);
    }
    reader.setPos(0);
    ledger.setLimit(held + (int64{128} << 20));
    bool tooLong = true;
    EXPECT_FALSE(AudioFormat_OggVorbis().decodeAtMost(reader, MaxFrames, tooLong).empty());
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(ledger.held(), held) << "given back once decoded";
    ledger.setLimit(limit);
}

// What a file's audio packets decode bounds the length it may state: each adds at most a quarter
// of its own block (short or long, by its mode) and of the one before it. A statement a second or more past that (the silence a stream that ends early
// is padded with at most) is a stream that ends early, told from the headers: its length is not
// read ahead and its decode allocates nothing for it, so nothing is charged for what the file
// cannot hold. Within the second the length stands (and the decode pads or refuses it as before).
TEST(AudioDecodeLimit, ALengthPastWhatThePacketsDecodeIsDamageKnownBeforeAnyCharge) {
    // 64 packets of 128 frames at 8000 Hz: 8,192 frames at most.
    const auto crafted = [](int64 stated) { return test::CraftedVorbis({.audioPackets = 64, .statedFrames = stated}); };
    // Eight packets of 4,096 frames (28,672 stated: the first decodes none), then 16 of 128 stating
    // `second` (on two pages: libvorbisfile counts a link of one audio page by its packets): 34,816
    // frames at most. Each link's own block counts.
    const auto chain = [](int64 second) {
        return test::Chain({test::CraftedVorbis({.audioPackets = 8, .blockExponent = 13}),
                            test::CraftedVorbis({.serial = 2, .audioPackets = 16, .statedFrames = second})});
    };
    const std::u32string endsEarly = U"Ogg Vorbis: stream ends early";
    struct Case {
        const char* name;
        Bytes file;
        int64 stated;          // the length when it stands
        std::u32string damage; // else
    };
    const Case cases[] = {
        {"a second less a frame past its packets", crafted(8192 + 7999), 8192 + 7999, U""},
        {"a second past its packets", crafted(8192 + 8000), 0, endsEarly},
        {"93 seconds", crafted(93 * 8000), 0, endsEarly},
        {"a chain within its links' packets", chain(14143), 28672 + 14143, U""},
        {"a chain past its links' packets", chain(14144), 0, endsEarly},
        {"an encoded tone stating its length", ToneStating(88200), 88200, U""},
        {"an encoded tone of 2 s stating 93 s", ToneStating(93 * 44100), 0, endsEarly},
        // Each packet counts its own block: a file of short blocks decodes far less than long ones.
        {"encoded clicks stating their length", ClicksStating(4 * 44100), 4 * 44100, U""},
        {"encoded clicks of 4 s stating 8 s", ClicksStating(8 * 44100), 0, endsEarly},
        {"more packets than its length holds", test::CraftedVorbis({.skippedPackets = 205}), 0,
         U"Ogg Vorbis: more packets than its length holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        ByteArray reader;
        reader.create(c.file.data(), c.file.size());
        const std::optional<AudioStatedLength> stated = AudioFormat_OggVorbis().statedLength(reader);
        ASSERT_TRUE(stated.has_value());
        EXPECT_EQ(std::u32string(stated->damage), c.damage);
        EXPECT_EQ(stated->frames, static_cast<size_t>(c.stated));
        if (!c.damage.empty()) {
            EXPECT_EQ(stated->workBytes, 0u) << "nothing decodes: nothing to charge";
        }
        reader.setPos(0);
        bool tooLong = true;
        const test::LargestAllocation largest;
        const Wave decoded = AudioFormat_OggVorbis().decodeAtMost(reader, size_t{1} << 22, tooLong);
        EXPECT_FALSE(tooLong);
        if (c.damage.empty()) continue;
        EXPECT_TRUE(decoded.empty());
        EXPECT_LT(largest.bytes(), size_t{1} << 20) << "allocated for the stated length";
    }
}

// A buffer libogg cannot have is memory, not the end of the file: the check throws std::bad_alloc,
// as an allocation that fails (the runtime names such a sound refused for memory), where it said
// "no Ogg stream" and the file was taken for damaged.
TEST(AudioDecodeLimit, ABufferLiboggCannotHaveIsAFailedAllocationNotTheFilesEnd) {
    if (!test::FailingAllocations::Possible()) GTEST_SKIP() << "this build's allocator fails no request";
    const Bytes file = test::CraftedVorbis({});
    ByteArray reader;
    reader.create(file.data(), file.size());
    {
        // libogg's read buffer is the check's first request of 64 KiB.
        const test::FailingAllocations failing(size_t{64} << 10);
        EXPECT_THROW(test::VorbisFault(file), std::bad_alloc);
        bool tooLong = false;
        EXPECT_THROW(AudioFormat_OggVorbis().decodeAtMost(reader, MaxFrames, tooLong), std::bad_alloc);
        reader.setPos(0);
        EXPECT_FALSE(AudioFormat_OggVorbis().statedLength(reader).has_value()) << "decoded in its turn instead";
    }
    EXPECT_EQ(test::VorbisFault(file), "");
    reader.setPos(0);
    bool tooLong = true;
    EXPECT_FALSE(AudioFormat_OggVorbis().decodeAtMost(reader, MaxFrames, tooLong).empty());
}

// What libvorbis unpacks of the headers is charged while the file is open, past what the caller
// says it holds for them (the work its read-ahead length stated): a decode told of no charge
// takes all of it, where it took the first 4 MiB for the caller's.
TEST(AudioDecodeLimit, AnOggVorbisFilesHeadersAreChargedWhileItIsOpen) {
    const Bytes file = test::CraftedVorbis({.books = {test::CraftedBook{}, test::CraftedBook{65536, 4}}});
    ByteArray reader;
    reader.create(file.data(), file.size());
    const std::optional<AudioStatedLength> stated = AudioFormat_OggVorbis().statedLength(reader);
    ASSERT_TRUE(stated.has_value());
    const auto work = static_cast<int64>(stated->workBytes);
    ASSERT_GT(work, int64{1} << 20);
    MemoryLedger& ledger = MemoryLedger::Process();
    const int64 limit = ledger.limit();
    const int64 held = ledger.held();
    const auto decodes = [&](size_t charged) {
        reader.setPos(0);
        bool tooLong = true;
        try {
            return !AudioFormat_OggVorbis().decodeAtMost(reader, MaxFrames, tooLong, 0, charged).empty();
        } catch (const std::bad_alloc&) {
            return false;
        }
    };
    ledger.setLimit(held + work - 1);
    EXPECT_FALSE(decodes(0)) << "the headers were not charged";
    ledger.setLimit(held + work);
    EXPECT_TRUE(decodes(0));
    EXPECT_EQ(ledger.held(), held) << "given back once decoded";
    {
        const LedgerCharge callers = LedgerCharge::Try(work);
        ASSERT_TRUE(callers.ok());
        EXPECT_TRUE(decodes(static_cast<size_t>(work))) << "the caller's charge was charged again";
    }
    ledger.setLimit(limit);
}

} // namespace audio_decode_limit_test
} // namespace hvn
