// Crafted Ogg Vorbis files against what the decoder may spend: codebooks and set-up memory in
// every link of a chain, nothing lost when libvorbisfile would refuse a chain after unpacking a
// later link, and decoding that ends at the stated length.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator, which GCC's headers do not declare.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "tests/framework/audio/ogg_memory_source.hpp"
#include "tests/support/death_test_deadline.hpp"
#include "tests/support/ogg_pages.hpp"
#include "tests/support/vorbis_craft.hpp"

namespace hvn {
namespace ogg_vorbis_bounds_test {

using test::Chain;
using test::CraftedBook;
using test::CraftedStream;
using test::CraftedVorbis;
using test::OggBytes;

Wave Decode(const OggBytes& file) {
    ByteArray reader;
    reader.create(file.data(), file.size());
    return AudioFormat_OggVorbis().decode(reader);
}

std::string Fault(const OggBytes& file, VorbisFileShape* shape = nullptr) { return test::VorbisFault(file, shape); }

std::vector<CraftedBook> Books(int count, std::uint32_t entries) { return std::vector<CraftedBook>(count, {entries, 1}); }

TEST(OggVorbisBounds, CraftedStreamsPlay) {
    const OggBytes one = CraftedVorbis({});
    VorbisFileShape shape;
    EXPECT_EQ(Fault(one, &shape), "");
    EXPECT_EQ(shape.links, 1);
    EXPECT_EQ(shape.audioPackets, 64u);
    const Wave wave = Decode(one);
    EXPECT_EQ(wave.size(), 63u * test::kCraftedPacketFrames);
    EXPECT_EQ(wave.samplingRate(), 8000u);

    // A book with no entry used is legal: libvorbis keeps it and decodes nothing with it, also
    // one of values a residue refers to (as an encoder writes one it never needed).
    for (const OggBytes& unusedBook : {CraftedVorbis({.books = {CraftedBook{}, CraftedBook{625, 1, 0, true}}}),
                                       CraftedVorbis({.books = {CraftedBook{}, CraftedBook{625, 2, 4, true}}, .residueBook = 1})}) {
        EXPECT_EQ(Fault(unusedBook), "");
        EXPECT_EQ(Decode(unusedBook).size(), 63u * test::kCraftedPacketFrames);
    }

    const OggBytes chain = Chain({one, CraftedVorbis({.serial = 2, .audioPackets = 32})});
    EXPECT_EQ(Fault(chain, &shape), "");
    EXPECT_EQ(shape.links, 2);
    EXPECT_EQ(shape.audioPackets, 96u);
    EXPECT_EQ(Decode(chain).size(), (63u + 31u) * test::kCraftedPacketFrames);
}

// Decodes on a thread with the stack the player's threads have (8 MB under the usual limit), in a
// child process, so that a decoder that overflows it ends the child, not the tests. Exits 0 when
// the file plays as expected.
[[noreturn]] void DecodeOnThePlayersStack(const OggBytes& file, bool plays) {
    hvn::test::EndChildAfter("the decode on the player's stack");
    struct Job {
        const OggBytes* file;
        bool played = false;
    } job{&file};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::size_t{8} << 20);
    pthread_t thread;
    const auto run = [](void* p) -> void* {
        auto& j = *static_cast<Job*>(p);
        j.played = !Decode(*j.file).empty();
        return nullptr;
    };
    if (pthread_create(&thread, &attributes, run, &job) != 0) std::exit(2);
    pthread_join(thread, nullptr);
    std::exit(job.played == plays ? 0 : 1);
}

// libvorbis sets up a codebook's decoding with 12 bytes of stack an entry: 2,097,152 entries in a
// file of a few hundred bytes overflow a thread's 8 MB.
TEST(OggVorbisBounds, CodebookEntriesAreBoundedInEveryLink) {
    constexpr const char* kTooMany = "a codebook has more than 65,536 entries";
    struct Case {
        std::uint32_t entries;
        bool inSecondLink;
        const char* fault;
    };
    const Case cases[] = {
        {65536, false, ""},       {65537, false, kTooMany}, {2097152, false, kTooMany},
        {65536, true, ""},        {65537, true, kTooMany},  {2097152, true, kTooMany},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries" << (c.inSecondLink ? " in the second link" : ""));
        const std::vector<CraftedBook> books{{2, 1}, {c.entries, 1}};
        const OggBytes file = c.inSecondLink ? Chain({CraftedVorbis({}), CraftedVorbis({.serial = 2, .books = books})})
                                             : CraftedVorbis({.books = books});
        ASSERT_LT(file.size(), 2000u);
        EXPECT_EQ(Fault(file), c.fault);
        EXPECT_EXIT(DecodeOnThePlayersStack(file, *c.fault == '\0'), testing::ExitedWithCode(0), "");
    }
}

// 256 codebooks of 524,288 entries take libvorbis 1.3 GB from 3.4 KB; what the headers of all
// links cost together is bounded, as each link's share adds up while the file is open.
TEST(OggVorbisBounds, SetupMemoryIsBoundedOverAllLinks) {
    constexpr const char* kTooLarge = "its headers would take libvorbis more than 64 MB";
    const OggBytes small = CraftedVorbis({.books = Books(16, 65536)});
    EXPECT_EQ(Fault(small), "");
    EXPECT_FALSE(Decode(small).empty());
    const OggBytes half = CraftedVorbis({.serial = 2, .books = Books(32, 65536)});
    EXPECT_EQ(Fault(half), "") << "each link alone is within the bound";
    struct Case {
        const char* what;
        OggBytes file;
    };
    const Case cases[] = {
        {"one link", CraftedVorbis({.books = Books(64, 65536)})},
        {"two links", Chain({half, CraftedVorbis({.serial = 3, .books = Books(32, 65536)})})},
        {"a third link", Chain({small, CraftedVorbis({.serial = 2, .books = Books(16, 65536)}),
                                CraftedVorbis({.serial = 3, .books = Books(16, 65536)})})},
        {"256 books of 524,288 entries", CraftedVorbis({.books = Books(256, 524288)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.file.size(), 8000u);
        EXPECT_EQ(Fault(c.file), c.what[0] == '2' ? "a codebook has more than 65,536 entries" : kTooLarge);
        EXPECT_TRUE(Decode(c.file).empty());
    }
}

std::size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

OggBytes Encoded(uint32 rate, int32 quality, int32 serial = 1) {
    Wave wave(rate / 2, Arg::samplingRate = rate);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = {0.5f * std::sin(0.05f * i), 0.3f * std::sin(0.02f * i)};
    MemoryWriter writer;
    EXPECT_TRUE(AudioFormat_OggVorbis().encode(wave, writer, quality, serial, {}));
    const ByteArray bytes = writer.takeByteArray();
    const auto* begin = static_cast<const uint8*>(bytes.data());
    return {begin, begin + bytes.size()};
}

// What the check counts for a file's headers holds what libvorbis keeps of them once it has
// opened the file and set up decoding, and is not so loose that the bound means little.
TEST(OggVorbisBounds, TheCountedCostHoldsWhatLibvorbisKeeps) {
    struct Case {
        const char* what;
        OggBytes file;
    };
    const Case cases[] = {
        {"encoded at 8 kHz, lowest quality", Encoded(8000, 0)},
        {"encoded at 44.1 kHz, quality 50", Encoded(44100, 50)},
        {"encoded at 96 kHz, best quality", Encoded(96000, 100)},
        {"a book of 65,536 entries", CraftedVorbis({.books = {{2, 1}, {65536, 1}}})},
        {"a book of 16,384 entries of 4 values", CraftedVorbis({.books = {{2, 1}, {16384, 4, 4}}})},
        {"two links", Chain({CraftedVorbis({.books = Books(4, 16384)}), Encoded(44100, 50, 2)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VorbisFileShape shape;
        ASSERT_EQ(Fault(c.file, &shape), "");
        test::MemorySource source{c.file};
        OggVorbis_File file;
        const std::size_t before = LiveHeapBytes();
        ASSERT_EQ(ov_open_callbacks(&source, &file, nullptr, 0, test::MemorySource::Callbacks), 0);
        char pcm[4096];
        int link = 0;
        ASSERT_GT(ov_read(&file, pcm, sizeof pcm, 0, 2, 1, &link), 0);
        const std::size_t kept = LiveHeapBytes() - before;
        ov_clear(&file);
        // Besides the headers, libvorbisfile holds the pages it has read.
        EXPECT_LE(kept, shape.setupBytes + 2 * c.file.size() + 128 * 1024);
        EXPECT_GE(kept, shape.setupBytes / 4);
    }
}

// libvorbisfile 1.3.7 refuses these chains once it has unpacked the second link's headers, and
// does not free them: 134 MB lost per file of 5 KB. They are refused before it opens them.
TEST(OggVorbisBounds, ARefusedChainLosesNothing) {
    const OggBytes first = CraftedVorbis({});
    // Half a megabyte of code lengths once unpacked.
    const OggBytes second = CraftedVorbis({.serial = 2, .books = Books(8, 65536)});
    OggBytes badIdentification = CraftedVorbis({.serial = 3});
    badIdentification[28 + 11] = 0; // no channels
    ogg_page page{badIdentification.data(), 28, badIdentification.data() + 28, badIdentification[27]};
    ogg_page_checksum_set(&page);
    const OggBytes noSetup = test::OggPages(3, {{test::IdentificationHeader()}, {test::CommentHeader(), -1, true}});
    // A page of a stream that no first page began.
    OggBytes stray = CraftedVorbis({.serial = 4});
    stray.erase(stray.begin(), stray.begin() + 28 + stray[27]);
    // A link of headers alone: libvorbisfile reads past the next link's first page looking for
    // its audio, and then searches for links after it.
    const OggBytes headersAlone = CraftedVorbis({.serial = 2, .books = Books(8, 65536), .audioPackets = 0});

    struct Case {
        const char* what;
        OggBytes second, third;
        const char* fault;
    };
    const Case cases[] = {
        {"a damaged identification header", second, badIdentification, "the identification header is damaged"},
        {"no setup header", second, noSetup, "a link ends before its headers"},
        {"a stray page", second, stray, "a page belongs to no stream of its link"},
        {"a link of headers alone", headersAlone, CraftedVorbis({.serial = 3}), "a link ends before a page of its audio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OggBytes file = Chain({first, c.second, c.third});
        EXPECT_EQ(Fault(file), c.fault);
        Decode(file); // what the first decode keeps for the process is not a loss
        const std::size_t before = LiveHeapBytes();
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(Decode(file).empty());
        EXPECT_LT(LiveHeapBytes(), before + 64 * 1024);
    }
}

// The page of `file` that ends at or past `at`, changed by `change(body, length)` with its checksum
// set again.
template <class Change>
void ChangePageAt(OggBytes& file, std::size_t at, Change change) {
    ASSERT_TRUE(test::ForEachOggPage(file, [&](const test::OggPageBytes& page) {
        if (static_cast<std::size_t>(page.body + page.bodyLength - file.data()) < at) return false;
        change(page.body, page.bodyLength);
        page.setChecksum();
        return true;
    }));
}

// Where libvorbisfile's search for links from the middle of a file would see pages the reading
// from the start does not, or would fail on them after unpacking a link.
TEST(OggVorbisBounds, FilesReadDifferentlyFromTheMiddleAreRefused) {
    const OggBytes first = CraftedVorbis({.audioPackets = 32, .packetBytes = 200});
    const OggBytes second = CraftedVorbis({.serial = 2});
    const OggBytes lonePage = test::OggPages(9, {{OggBytes(10, 7)}});
    const OggBytes otherStream = test::OggPages(9, {{OggBytes(10, 7)}, {OggBytes(10, 7)}});
    const auto garbage = [&](std::size_t bytes) { return Chain({first, OggBytes(bytes, 'x'), second}); };

    OggBytes hidden = Chain({first, second});
    ChangePageAt(hidden, first.size() / 2, [&](std::uint8_t* body, std::size_t length) {
        ASSERT_GT(length, lonePage.size() + 10);
        std::copy(lonePage.begin(), lonePage.end(), body + 10);
    });
    OggBytes marks = Chain({first, second});
    ChangePageAt(marks, first.size() / 2, [](std::uint8_t* body, std::size_t length) {
        for (std::size_t at = 0; at + 32 <= length && at < 17 * 32; at += 32) std::memcpy(body + at, "OggS", 4);
    });
    OggBytes sixteenMarks = Chain({first, second});
    ChangePageAt(sixteenMarks, first.size() / 2, [](std::uint8_t* body, std::size_t length) {
        for (std::size_t at = 0; at + 32 <= length && at < 16 * 32; at += 32) std::memcpy(body + at, "OggS", 4);
    });
    OggBytes markAtTheEnd = Chain({first, second});
    ChangePageAt(markAtTheEnd, markAtTheEnd.size(), [](std::uint8_t* body, std::size_t length) {
        std::memcpy(body + length - 4, "OggS", 4);
    });
    OggBytes notFirst = second;
    notFirst.erase(notFirst.begin(), notFirst.begin() + 28 + notFirst[27]);

    struct Case {
        const char* what;
        OggBytes file;
        const char* fault;
    };
    const Case cases[] = {
        {"a chain", Chain({first, second}), ""},
        {"a page inside a page", hidden, "a page hides inside another page"},
        {"sixteen page marks inside a page", sixteenMarks, ""},
        {"seventeen page marks inside a page", marks, "too many page marks inside pages"},
        {"a page mark that runs past the end", markAtTheEnd, "a page mark inside a page runs past the end of the file"},
        {"bytes that begin no page, short of 32 KB", garbage(32 * 1024 - 1), ""},
        {"32 KB of bytes that begin no page", garbage(32 * 1024), "32 KB of bytes that begin no page"},
        {"no first page", notFirst, "the file does not begin with a stream's first page"},
        {"a link of no Vorbis stream", Chain({first, otherStream, second}), "a link has no Vorbis stream"},
        {"two links of one serial", Chain({first, first}), "two streams of the file share a serial number"},
        {"a link of its first page alone", Chain({first, test::OggPages(3, {{test::IdentificationHeader()}})}),
         "the file ends in a stream's first pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Fault(c.file), c.fault);
        EXPECT_EQ(Decode(c.file).empty(), *c.fault != '\0');
    }
}

// Packets that decode past the length the last page states are not read: the decoder ends at the
// stated length.
TEST(OggVorbisBounds, DecodingEndsAtTheStatedLength) {
    const int packets = 400;
    const std::int64_t stated = 99 * test::kCraftedPacketFrames;
    const OggBytes file = CraftedVorbis({.audioPackets = packets, .packetBytes = 200, .statedFrames = stated});
    ByteArray reader;
    reader.create(file.data(), file.size());
    const Wave wave = AudioFormat_OggVorbis().decode(reader);
    EXPECT_EQ(wave.size(), static_cast<size_t>(stated));
    EXPECT_LT(reader.getPos(), static_cast<int64>(file.size() / 2)) << "the decoder read on past the stated length";
}

// Packets that decode nothing are read within the decoder's loop over packets, however many: a
// file may have at most a packet for 32 frames of its length, and 16 a link more.
TEST(OggVorbisBounds, PacketsThatDecodeNothingAreBounded) {
    // 64 audio packets state 63 x 128 frames: room for 252 + 16 packets.
    struct Case {
        int skipped;
        bool plays;
    };
    for (const Case c : {Case{0, true}, Case{204, true}, Case{205, false}, Case{400000, false}}) {
        SCOPED_TRACE(c.skipped);
        const OggBytes file = CraftedVorbis({.skippedPackets = c.skipped});
        EXPECT_EQ(Decode(file).size(), c.plays ? 63u * test::kCraftedPacketFrames : 0u);
    }
}

} // namespace ogg_vorbis_bounds_test
} // namespace hvn
