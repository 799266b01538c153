// Music streaming heard through the sound device's offline output: generated Ogg Vorbis files,
// looping at their comments' loop points or played once, from disk and from an archive, compared
// sample for sample with a straight decode of the same file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "QD/qd_archive.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/qd_loader.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "ogg_maker.hpp"
#include "refusing_sound_device.hpp"
#include "shell/zt_bgm_file.hpp"
#include "shell/zt_bgm_player.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/zt_sound_device.hpp"
#include "sys/xaudio2/xaudio2.hpp"
#include "tests/framework/audio/ogg_memory_source.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/support/pids_cgroup.hpp"
#include "tests/support/test_data_dir.hpp"
#include "tests/support/thread_wait.hpp"
#include "tests/support/vorbis_craft.hpp"

namespace zt_bgm_player_test {

using bgm_test::Bytes;
using Samples = std::vector<std::int16_t>;

constexpr long kRate = 44100;
constexpr std::uint32_t kPass = 441; // one mixing pass at 44,100 Hz

// Frames [from, to) of interleaved stereo samples.
Samples Frames(const Samples& samples, std::size_t from, std::size_t to) {
    return Samples(samples.begin() + std::ptrdiff_t(2 * from), samples.begin() + std::ptrdiff_t(2 * to));
}

void Append(Samples& to, const Samples& more) { to.insert(to.end(), more.begin(), more.end()); }

// Index of the first frame where the two differ, or -1.
std::ptrdiff_t FirstDifference(const Samples& a, const Samples& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return std::ptrdiff_t(i / 2);
    }
    return a.size() == b.size() ? -1 : std::ptrdiff_t(n / 2);
}

// A sound device on the mixer's offline output, the player settings, and the archives the test
// mounted, unmounted after it.
class BgmPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        m_driver = hvn::sys::xaudio2::OutputDriver();
        hvn::sys::xaudio2::SetOutputDriver("offline");
        m_device = ZT_SOUND_DEVICE::Open();
        ASSERT_NE(m_device, nullptr);
        m_settings.VolBgm = 100;
        m_settings.VolMaster = 100;
    }

    void TearDown() override {
        m_players.clear();
        m_device.reset();
        for (const std::string& path : m_mounted) QD_ARCHIVE::Unmount(path.c_str());
        QD_LOADER::Stop();
        hvn::sys::xaudio2::SetOutputDriver(m_driver.c_str());
    }

    ZT_BGM_PLAYER& player(std::int32_t oggBuffer = 65536) {
        m_players.push_back(std::make_unique<ZT_BGM_PLAYER>(m_device->DirectSound(), m_settings, oggBuffer));
        return *m_players.back();
    }

    bool mount(const std::string& path) {
        m_mounted.push_back(path);
        return QD_ARCHIVE::Mount(path.c_str());
    }

    // Renders `frames` frames a pass at a time; after each pass waits until the streaming thread
    // has dealt with every notification, as a device would give it the time to.
    Samples render(ZT_BGM_PLAYER& bgm, std::size_t frames) {
        Samples out;
        out.reserve(2 * frames);
        std::vector<float> pass(2 * kPass);
        for (std::size_t done = 0; done < frames; done += kPass) {
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(kPass, frames - done));
            EXPECT_TRUE(m_device->Engine().RenderOffline(pass.data(), n));
            for (std::uint32_t i = 0; i < 2 * n; ++i) {
                out.push_back(static_cast<std::int16_t>(std::lround(pass[i] * 32768.0f)));
            }
            if (!waitForThread(bgm)) break;
        }
        return out;
    }

    bool waitForThread(ZT_BGM_PLAYER& bgm) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (bgm.NotificationsHandled() < bgm.NotificationsSent() && !bgm.ThreadEnded()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the streaming thread did not catch up";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }

    // Renders until the streaming thread has ended by itself, at most `limit` frames.
    Samples renderToTheEnd(ZT_BGM_PLAYER& bgm, std::size_t limit) {
        Samples out;
        while (!bgm.ThreadEnded() && out.size() < 2 * limit) Append(out, render(bgm, 16 * kPass));
        EXPECT_TRUE(bgm.ThreadEnded()) << "the music did not end within " << limit << " frames";
        return out;
    }

    std::unique_ptr<ZT_SOUND_DEVICE> m_device;
    ZT_PLAYER_SETTINGS m_settings;
    std::vector<std::unique_ptr<ZT_BGM_PLAYER>> m_players;
    std::vector<std::string> m_mounted;
    std::string m_driver;
};

TEST(BgmVolume, HundredthsOfADecibelFromTheVolumes) {
    struct Case {
        std::int32_t volBgm, volMaster, level, expected;
    };
    const Case cases[] = {
        {40, 100, 100, -795},    // 2000 log10(0.4)
        {0, 100, 100, -10000},   // music off
        {100, 0, 100, -10000},   // master off
        {1, 50, 100, -4000},     // 1 x 50 / 100 would be 0: taken as 1
        {100, 100, 100, 0},
        {100, 100, 150, 0},      // louder than full stays full
        {100, 100, 0, -10000},   // faded out
        {50, 50, 100, -1204},    // 2000 log10(0.25) = -1204.1, truncated
        {40, 100, 50, -1397},    // 2000 log10(0.2) = -1397.9, truncated toward zero
        {INT32_MAX, INT32_MAX, INT32_MAX, 0},        // options and data beyond any range
        {INT32_MAX, INT32_MAX, INT32_MIN, -10000},
        {INT32_MIN, INT32_MAX, INT32_MAX, -10000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZT_BgmVolume(c.volBgm, c.volMaster, c.level), c.expected)
            << c.volBgm << " " << c.volMaster << " " << c.level;
    }
}

TEST(BgmLoopComments, ReadFromTheFirstEqualsSign) {
    struct Case {
        const char* comment;
        std::int32_t start, length;
    };
    const Case cases[] = {
        {"LOOPSTART=44100", 44100, 7},
        {"LOOPLENGTH=441000", 3, 441000},
        {"MY_LOOPSTART_X=12", 12, 7},     // anywhere in the comment
        {"loopstart=12", 3, 7},           // case-sensitive
        {"LOOPSTART=", 3, 7},             // nothing after '=': ignored
        {"LOOPSTART=abc", 3, 7},
        {"LOOPSTART", 3, 7},              // no '='
        {"LOOPSTART=-20", -20, 7},        // signed (Open then drops it)
        {"LOOPSTART=+20", 20, 7},
        {"LOOPLENGTH= 9=1", 3, 9},        // the first '=' counts
        {"LOOPSTART=99999999999", 3, 7},  // out of range: ignored
    };
    for (const Case& c : cases) {
        std::int32_t start = 3;
        std::int32_t length = 7;
        ZT_ReadLoopComment(c.comment, start, length);
        EXPECT_EQ(start, c.start) << c.comment;
        EXPECT_EQ(length, c.length) << c.comment;
    }
}

TEST_F(BgmPlayerTest, BufferSizesFollowOggBufferWithinItsRange) {
    struct Case {
        std::int32_t oggBuffer, half;
    };
    const Case cases[] = {{65536, 65536}, {16384, 16384}, {8000, 16384}, {1 << 20, 65536}, {20002, 20000}};
    for (const Case& c : cases) {
        ZT_BGM_PLAYER& bgm = player(c.oggBuffer);
        EXPECT_EQ(bgm.HalfSize(), c.half) << c.oggBuffer;
        EXPECT_EQ(bgm.DecodeSize(), 2 * c.half) << c.oggBuffer;
    }

    // The sound buffer holds two halves: the middle notification comes a half's frames in.
    bgm_test::WriteFile("two.ogg", bgm_test::MakeOgg(3 * kRate, kRate, {}));
    ZT_BGM_PLAYER& bgm = player(65536);
    ASSERT_TRUE(bgm.Open("two.ogg"));
    bgm.Play(true);
    constexpr std::size_t kHalfFrames = 65536 / 4;
    render(bgm, kHalfFrames - kPass);
    EXPECT_EQ(bgm.NotificationsSent(), 1u) << "only the start";
    render(bgm, 2 * kPass);
    EXPECT_EQ(bgm.NotificationsSent(), 2u) << "the middle, about 0.37 s in";
}

// An open music holds five halves (the sound buffer's two, the decode buffer's two, the staging
// half) and what libvorbis unpacks of its headers, charged to the memory ledger even with no room
// left: whether it opens depends on its file alone. A close, or an open that fails, gives them back.
TEST_F(BgmPlayerTest, AnOpenMusicIsChargedItsFiveHalvesAndHeadersWhateverTheMemoryLimit) {
    const Bytes music = bgm_test::MakeOgg(kRate, kRate, {});
    bgm_test::WriteFile("charged.ogg", music);
    hvn::VorbisFileShape shape;
    ASSERT_EQ(hvn::test::VorbisFault(music, &shape), "");
    const auto headers = static_cast<hvn::int64>(shape.setupBytes);
    ASSERT_GT(headers, 0);
    bgm_test::WriteFile("not_ogg.ogg", Bytes(4096, 7));
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const hvn::int64 held = ledger.held();
    const hvn::int64 refusals = ledger.refusals();
    struct NoRoom {
        hvn::MemoryLedger& ledger;
        const hvn::int64 limit = ledger.limit();
        ~NoRoom() { ledger.setLimit(limit); }
    } noRoom{ledger};
    ledger.setLimit(held);
    ZT_BGM_PLAYER& bgm = player(20002);
    ASSERT_TRUE(bgm.Open("charged.ogg"));
    EXPECT_EQ(ledger.held() - held, 5 * 20000 + headers);
    bgm.Play(true);
    render(bgm, 4 * kPass);
    EXPECT_EQ(ledger.held() - held, 5 * 20000 + headers);
    bgm.Close();
    EXPECT_EQ(ledger.held(), held);
    EXPECT_FALSE(bgm.Open("not_ogg.ogg"));
    EXPECT_EQ(ledger.held(), held);
    EXPECT_EQ(ledger.refusals(), refusals);
}

// The check unpacks each link's headers before the decoder opens the file: they are charged then
// too, whatever the limit, also in a file the check refuses past its first link.
TEST_F(BgmPlayerTest, TheHeadersTheCheckUnpacksAreChargedWhileItReadsThem) {
    using hvn::test::CraftedBook;
    const Bytes costly = hvn::test::CraftedVorbis({.books = {CraftedBook{}, CraftedBook{65536, 4}}});
    hvn::VorbisFileShape shape;
    ASSERT_EQ(hvn::test::VorbisFault(costly, &shape), "");
    ASSERT_GT(shape.setupBytes, std::uint64_t{1} << 20);
    const Bytes refused = hvn::test::CraftedVorbis({.serial = 2, .books = {CraftedBook{}, CraftedBook{65537, 1}}});
    bgm_test::WriteFile("costly_then_refused.ogg", hvn::test::Chain({costly, refused}));
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const hvn::int64 held = ledger.held();
    struct NoRoom {
        hvn::MemoryLedger& ledger;
        const hvn::int64 limit = ledger.limit();
        ~NoRoom() { ledger.setLimit(limit); }
    } noRoom{ledger};
    ledger.setLimit(held);
    ledger.restartPeak();
    EXPECT_FALSE(ZT_BgmPlayable("costly_then_refused.ogg"));
    EXPECT_GE(ledger.peak() - held, static_cast<hvn::int64>(shape.setupBytes)) << "unpacked uncharged";
    EXPECT_EQ(ledger.held(), held);
}

// Music plays as it decodes, into one sound buffer: a chain whose links differ in rate would play
// a link at the wrong speed, and is not played.
TEST_F(BgmPlayerTest, AChainOfLinksOfDifferentRatesIsNotPlayed) {
    const Bytes first = bgm_test::MakeOgg(kRate / 2, kRate, {}, 1);
    Bytes chain = first;
    const Bytes other = bgm_test::MakeOgg(kRate / 2, 22050, {}, 2);
    chain.insert(chain.end(), other.begin(), other.end());
    bgm_test::WriteFile("two_rates.ogg", chain);
    Bytes alike = first;
    const Bytes same = bgm_test::MakeOgg(kRate / 2, kRate, {}, 3);
    alike.insert(alike.end(), same.begin(), same.end());
    bgm_test::WriteFile("one_rate.ogg", alike);
    EXPECT_FALSE(ZT_BgmPlayable("two_rates.ogg"));
    EXPECT_FALSE(player().Open("two_rates.ogg"));
    EXPECT_TRUE(ZT_BgmPlayable("one_rate.ogg"));
}

TEST_F(BgmPlayerTest, LoopPointsRepeatTheLoopSampleExact) {
    const Bytes file = bgm_test::MakeOgg(12 * kRate, kRate, {"TITLE=stage", "LOOPSTART=44100", "LOOPLENGTH=441000"});
    bgm_test::WriteFile("loop.ogg", file);
    const Samples decoded = bgm_test::DecodeOgg(file);
    ASSERT_GE(decoded.size() / 2, std::size_t(11 * kRate));

    ZT_BGM_PLAYER& bgm = player();
    ASSERT_TRUE(bgm.Open("loop.ogg"));
    EXPECT_EQ(bgm.LoopStart(), 44100);
    EXPECT_EQ(bgm.LoopLength(), 441000);
    bgm.Play(true);
    // 0 s to 11 s, then from 1 s to 11 s again, then from 1 s once more.
    Samples expected = Frames(decoded, 0, 11 * kRate);
    Append(expected, Frames(decoded, kRate, 11 * kRate));
    Append(expected, Frames(decoded, kRate, 2 * kRate));
    const Samples heard = render(bgm, expected.size() / 2);
    EXPECT_EQ(FirstDifference(heard, expected), -1) << "frames heard differ from the decoded loop";
    EXPECT_TRUE(bgm.IsPlaying());
    EXPECT_FALSE(bgm.IsStopped());
    EXPECT_FALSE(bgm.ThreadEnded());
}

TEST_F(BgmPlayerTest, UnusableLoopPointsLoopTheWholeMusic) {
    struct Case {
        const char* what;
        std::vector<std::string> comments;
        std::int64_t loopFrom, loopTo; // -1, -1: the whole music from its start
    };
    constexpr std::uint32_t kLength = 3 * kRate / 2;
    const Case cases[] = {
        {"no comments", {}, -1, -1},
        {"negative start", {"LOOPSTART=-5", "LOOPLENGTH=1000"}, -1, -1},
        {"empty loop", {"LOOPSTART=1000", "LOOPLENGTH=0"}, -1, -1},
        {"negative length", {"LOOPSTART=1000", "LOOPLENGTH=-1000"}, -1, -1},
        {"loop past the end", {"LOOPSTART=1000", "LOOPLENGTH=" + std::to_string(kLength)}, -1, -1},
        {"start past the end", {"LOOPSTART=" + std::to_string(2 * kLength), "LOOPLENGTH=10"}, -1, -1},
        {"length alone loops from 0", {"LOOPLENGTH=30000"}, 0, 30000},
        {"loop ending at the last frame", {"LOOPSTART=500", "LOOPLENGTH=" + std::to_string(kLength - 500)}, 500, kLength},
    };
    std::uint32_t seed = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = bgm_test::MakeOgg(kLength, kRate, c.comments, ++seed);
        bgm_test::WriteFile("music.ogg", file);
        const Samples decoded = bgm_test::DecodeOgg(file);
        const std::size_t total = decoded.size() / 2;
        ASSERT_EQ(total, kLength);

        ZT_BGM_PLAYER& bgm = player();
        ASSERT_TRUE(bgm.Open("music.ogg"));
        const std::int64_t to = c.loopTo == -1 ? std::int64_t(total) : c.loopTo;
        const std::int64_t from = c.loopFrom == -1 ? 0 : c.loopFrom;
        EXPECT_EQ(bgm.LoopLength(), c.loopTo == -1 ? -1 : to - from);
        bgm.Play(true);
        Samples expected = Frames(decoded, 0, std::size_t(to));
        Append(expected, Frames(decoded, std::size_t(from), std::size_t(to)));
        Append(expected, Frames(decoded, std::size_t(from), std::size_t(from) + kRate / 2));
        EXPECT_EQ(FirstDifference(render(bgm, expected.size() / 2), expected), -1);
        bgm.Close();
    }
}

TEST_F(BgmPlayerTest, MusicPlayedOnceEndsWithItsLastSampleAndItsThread) {
    // Shorter than one half, and several halves with a partial last one.
    for (const std::uint32_t length : {std::uint32_t(kRate / 5), std::uint32_t(kRate + 1234)}) {
        SCOPED_TRACE(length);
        const Bytes file = bgm_test::MakeOgg(length, kRate, {});
        bgm_test::WriteFile("once.ogg", file);
        const Samples decoded = bgm_test::DecodeOgg(file);

        ZT_BGM_PLAYER& bgm = player();
        ASSERT_TRUE(bgm.Open("once.ogg"));
        bgm.Play(false);
        const Samples heard = renderToTheEnd(bgm, 10 * kRate);
        ASSERT_GE(heard.size(), decoded.size());
        EXPECT_EQ(FirstDifference(Samples(heard.begin(), heard.begin() + std::ptrdiff_t(decoded.size())), decoded), -1);
        EXPECT_TRUE(std::all_of(heard.begin() + std::ptrdiff_t(decoded.size()), heard.end(), [](auto s) { return s == 0; }))
            << "silence after the end";
        EXPECT_TRUE(bgm.IsStopped());
        EXPECT_TRUE(bgm.IsPlaying()) << "the end of the music leaves the playing flag set";
        const Samples after = render(bgm, 4 * kPass);
        EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](auto s) { return s == 0; }));

        // Stopped and played again, it starts over with a thread of its own.
        bgm.Stop();
        bgm.Play(false);
        EXPECT_FALSE(bgm.ThreadEnded());
        const Samples again = renderToTheEnd(bgm, 10 * kRate);
        EXPECT_EQ(FirstDifference(Samples(again.begin(), again.begin() + std::ptrdiff_t(decoded.size())), decoded), -1);
        bgm.Close();
        EXPECT_FALSE(bgm.IsOpened());
    }
}

TEST_F(BgmPlayerTest, DamagedStreamStopsCleanly) {
    const Bytes file = bgm_test::MakeOgg(2 * kRate, kRate, {});
    Bytes truncated(file.begin(), file.begin() + std::ptrdiff_t(file.size() * 6 / 10));
    Bytes scrambled = file;
    std::mt19937 random(7);
    for (std::size_t i = file.size() / 3; i < file.size() / 3 + 3000; ++i) scrambled[i] = std::uint8_t(random());
    for (const auto& [what, bytes] : {std::pair{"truncated", truncated}, std::pair{"scrambled", scrambled}}) {
        SCOPED_TRACE(what);
        bgm_test::WriteFile("damaged.ogg", bytes);
        ZT_BGM_PLAYER& bgm = player();
        ASSERT_TRUE(bgm.Open("damaged.ogg"));
        bgm.Play(false);
        renderToTheEnd(bgm, 10 * kRate);
        EXPECT_TRUE(bgm.IsStopped());
        bgm.Close();
    }
}

TEST_F(BgmPlayerTest, ArchiveEntryDecodesLikeTheFileOnDisk) {
    const Bytes music = bgm_test::MakeOgg(kRate + 777, kRate, {"LOOPSTART=100"}, 3);
    const Bytes neighbour = bgm_test::MakeOgg(kRate / 2, kRate, {}, 4);
    std::filesystem::create_directory("bgm");
    bgm_test::WriteFile("bgm/stage1.ogg", music);
    bgm_test::WriteFile("loose.ogg", neighbour);
    const Samples decoded = bgm_test::DecodeOgg(music);

    auto playOnce = [&](ZT_BGM_PLAYER& bgm) {
        bgm.Play(false);
        Samples heard = renderToTheEnd(bgm, 10 * kRate);
        heard.resize(std::min(heard.size(), decoded.size() + 2 * kRate / 10));
        return heard;
    };
    ZT_BGM_PLAYER& fromDisk = player();
    ASSERT_TRUE(fromDisk.Open("bgm/stage1.ogg"));
    const Samples disk = playOnce(fromDisk);
    fromDisk.Close();

    // The entry sits between two others, the one after it another Ogg stream: reading past the
    // entry's end would chain that one on.
    QD_ARCHIVE_WRITER writer;
    writer.Add("project", Bytes(100, 0x5A));
    writer.Add("bgm/stage1.ogg", music);
    writer.Add("se/next.ogg", neighbour);
    writer.Write("game.dat");
    ASSERT_TRUE(mount("game.dat"));
    ZT_BGM_PLAYER& fromArchive = player();
    ASSERT_TRUE(fromArchive.Open("bgm/stage1.ogg"));
    const Samples archived = playOnce(fromArchive);

    EXPECT_EQ(FirstDifference(disk, archived), -1);
    EXPECT_EQ(FirstDifference(Samples(disk.begin(), disk.begin() + std::ptrdiff_t(decoded.size())), decoded), -1);
    EXPECT_TRUE(std::all_of(disk.begin() + std::ptrdiff_t(decoded.size()), disk.end(), [](auto s) { return s == 0; }));

    // With an archive mounted, names are looked up there only.
    EXPECT_FALSE(player().Open("loose.ogg"));
}

TEST_F(BgmPlayerTest, OpenFailsWithoutPlayableMusic) {
    bgm_test::WriteFile("empty.ogg", {});
    bgm_test::WriteFile("text.ogg", Bytes(5000, 'x'));
    bgm_test::WriteFile("good.ogg", bgm_test::MakeOgg(kRate / 2, kRate, {}));
    // A fuzzed music file: one codebook's code lengths form no code. libvorbis opens it, fails
    // to set up decoding, and at the next read decodes with the book it left unmade (a division
    // by zero that ended the program).
    std::filesystem::copy_file(std::filesystem::path(hvn::test::DataDir()) / "music_codes_overfull.ogg", "codes.ogg");
    // Codebooks whose decoding set-up would take libvorbis some 90 MB, in a file of 1 KB.
    bgm_test::WriteFile("books.ogg", hvn::test::CraftedVorbis({.books = std::vector<hvn::test::CraftedBook>(64, {65536, 1})}));
    enum class Sound { On, None, Refusing };
    struct Case {
        const char* what;
        const char* name;
        Sound sound;
        bool playable; // the file plays: only the device failed
    };
    const Case cases[] = {
        {"missing file", "missing.ogg", Sound::On, false},
        {"empty file", "empty.ogg", Sound::On, false},
        {"not Ogg Vorbis", "text.ogg", Sound::On, false},
        {"a codebook that is no code", "codes.ogg", Sound::On, false},
        {"codebooks past the set-up bound", "books.ogg", Sound::On, false},
        {"no sound device", "good.ogg", Sound::None, true},
        {"a device that takes no buffer", "good.ogg", Sound::Refusing, true},
        {"a device that takes no buffer, not Ogg Vorbis", "text.ogg", Sound::Refusing, false},
    };
    RefusingSoundDevice refusing;
    for (const Case& c : cases) {
        ZT_BGM_PLAYER& bgm =
            c.sound == Sound::On
                ? player()
                : *m_players.emplace_back(std::make_unique<ZT_BGM_PLAYER>(
                      c.sound == Sound::Refusing ? &refusing : nullptr, m_settings, 65536));
        EXPECT_FALSE(bgm.Open(c.name)) << c.what;
        EXPECT_FALSE(bgm.IsOpened()) << c.what;
        EXPECT_EQ(ZT_BgmPlayable(c.name), c.playable) << c.what;
        EXPECT_EQ(bgm.DeviceRefused(), c.playable && c.sound == Sound::Refusing) << c.what;
        bgm.Play(true);
        bgm.Pause(true);
        bgm.SetVolume(100);
        EXPECT_FALSE(bgm.IsPlaying()) << c.what;
        EXPECT_TRUE(bgm.ThreadEnded()) << c.what;
        bgm.Close();
    }
    ZT_BGM_PLAYER& bgm = player();
    EXPECT_TRUE(bgm.Open("good.ogg")) << "a player whose open failed opens again";
    m_players.clear(); // they hold `refusing`, which ends with this scope
}

// The set-up check reads a whole file, every link's headers of a chained one included; a music
// opened again, by a player or to learn whether it plays, is known by the file's identity and not
// checked again, with the same outcome. A file written since is checked afresh.
// Where the system gives the music no thread (a pids limit reached), the music is not played and
// the log says why: nothing is thrown into the game, whether the music is opened then or was
// opened before and is played again (its last thread ended with it).
TEST_F(BgmPlayerTest, WithoutItsThreadTheMusicIsNotPlayed) {
    if (const std::optional<std::string> outer = hvn::test::RerunInAPidsCgroup("halvern-no-music-thread")) {
        if (!outer->empty()) GTEST_SKIP() << *outer;
        return;
    }
    bgm_test::WriteFile("music.ogg", bgm_test::MakeOgg(kRate / 5, kRate, {}));
    ZT_BGM_PLAYER& played = player();
    ASSERT_TRUE(played.Open("music.ogg"));
    played.Play(false);
    renderToTheEnd(played, 10 * kRate);
    played.Stop();
    ZT_BGM_PLAYER& opened = player();
    hvn::test::LogLines log;
    ASSERT_TRUE(hvn::test::PidsCgroup::Close(std::getenv("HVN_TEST_PIDS_CGROUP")));
    const bool opens = opened.Open("music.ogg");
    played.Play(false);
    const bool plays = !played.ThreadEnded();
    EXPECT_TRUE(hvn::test::PidsCgroup::Open(std::getenv("HVN_TEST_PIDS_CGROUP")));
    EXPECT_FALSE(opens);
    EXPECT_FALSE(opened.IsOpened());
    EXPECT_FALSE(plays);
    EXPECT_EQ(hvn::test::Containing(log.lines(hvn::LogKind::Error),
                                    U"The music \"music.ogg\" is not played: the music thread could not start: "),
              2u);
}

TEST_F(BgmPlayerTest, AMusicOpenedAgainIsNotCheckedAgain) {
    Bytes chained;
    for (std::uint32_t link = 1; link <= 8; ++link) {
        const Bytes part = bgm_test::MakeOgg(kRate / 20, kRate, {}, link);
        chained.insert(chained.end(), part.begin(), part.end());
    }
    bgm_test::WriteFile("chained.ogg", chained);
    bgm_test::WriteFile("plain.ogg", Bytes(4096, 'x'));
    ZT_BGM_VERDICTS verdicts;
    ZT_BGM_PLAYER& bgm =
        *m_players.emplace_back(std::make_unique<ZT_BGM_PLAYER>(m_device->DirectSound(), m_settings, 65536, &verdicts));
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(bgm.Open("chained.ogg"));
        EXPECT_TRUE(ZT_BgmPlayable("chained.ogg", &verdicts));
        EXPECT_FALSE(bgm.Open("plain.ogg"));
        EXPECT_FALSE(ZT_BgmPlayable("plain.ogg", &verdicts));
    }
    EXPECT_EQ(verdicts.Checks(), 2u);
    EXPECT_TRUE(ZT_BgmPlayable("chained.ogg")) << "the same verdict without the memo";
    EXPECT_FALSE(ZT_BgmPlayable("plain.ogg"));

    bgm_test::WriteFile("plain.ogg", chained);
    EXPECT_TRUE(bgm.Open("plain.ogg")) << "written since: checked again";
    EXPECT_EQ(verdicts.Checks(), 3u);
    bgm.Close();
}

// A file rewritten in place keeps its inode and may keep its size: its times tell it apart. The
// times are set here, so the two writes differ whatever the file system's clock grain.
TEST_F(BgmPlayerTest, AMusicRewrittenInPlaceAtTheSameSizeIsCheckedAgain) {
    namespace fs = std::filesystem;
    const Bytes music = bgm_test::MakeOgg(kRate / 20, kRate, {}, 1);
    const fs::file_time_type written = fs::file_time_type::clock::now() - std::chrono::hours(1);
    bgm_test::WriteFile("rewritten.ogg", music);
    fs::last_write_time("rewritten.ogg", written);
    ZT_BGM_VERDICTS verdicts;
    EXPECT_TRUE(ZT_BgmPlayable("rewritten.ogg", &verdicts));

    bgm_test::WriteFile("rewritten.ogg", Bytes(music.size(), 'x'));
    fs::last_write_time("rewritten.ogg", written + std::chrono::seconds(1));
    EXPECT_FALSE(ZT_BgmPlayable("rewritten.ogg", &verdicts));
    EXPECT_EQ(verdicts.Checks(), 2u);
}

TEST_F(BgmPlayerTest, PauseHoldsThePlaceAndResumesThere) {
    const Bytes file = bgm_test::MakeOgg(2 * kRate, kRate, {});
    bgm_test::WriteFile("pause.ogg", file);
    const Samples decoded = bgm_test::DecodeOgg(file);
    ZT_BGM_PLAYER& bgm = player();
    ASSERT_TRUE(bgm.Open("pause.ogg"));
    bgm.Pause(true);
    EXPECT_FALSE(bgm.IsPaused()) << "nothing to pause before Play";
    bgm.Play(true);
    bgm.Pause(false);
    EXPECT_FALSE(bgm.IsPaused()) << "resuming a running player does nothing";

    Samples heard = render(bgm, 40 * kPass);
    bgm.Pause(true);
    bgm.Pause(true);
    EXPECT_TRUE(bgm.IsPaused());
    const Samples paused = render(bgm, 10 * kPass);
    EXPECT_TRUE(std::all_of(paused.begin(), paused.end(), [](auto s) { return s == 0; }));
    bgm.Pause(false);
    EXPECT_FALSE(bgm.IsPaused());
    Append(heard, render(bgm, 60 * kPass));
    EXPECT_EQ(FirstDifference(heard, Frames(decoded, 0, 100 * kPass)), -1);
}

TEST_F(BgmPlayerTest, VolumeReachesTheBufferWhilePlaying) {
    bgm_test::WriteFile("volume.ogg", bgm_test::MakeOgg(kRate / 2, kRate, {}));
    m_settings.VolBgm = 40;
    ZT_BGM_PLAYER& bgm = player();
    ASSERT_TRUE(bgm.Open("volume.ogg"));
    bgm.SetVolume(100);
    EXPECT_EQ(bgm.Volume(), -795);
    EXPECT_EQ(bgm.AppliedVolume(), 0) << "stored until the music plays";
    bgm.Play(true);
    EXPECT_EQ(bgm.AppliedVolume(), -795);
    bgm.SetMuted(true);
    EXPECT_EQ(bgm.AppliedVolume(), -10000);
    bgm.SetVolume(50);
    EXPECT_EQ(bgm.AppliedVolume(), -10000) << "muted";
    bgm.SetMuted(false);
    EXPECT_EQ(bgm.AppliedVolume(), ZT_BgmVolume(40, 100, 50));
}

// Open, Play, Pause, SetVolume and Close from several threads while the mixer pulls frames on
// another: run under ThreadSanitizer in CI.
using BgmPlayerThreads = BgmPlayerTest;

TEST_F(BgmPlayerThreads, CallsFromAnyThreadWhileTheMixerRuns) {
    bgm_test::WriteFile("race.ogg", bgm_test::MakeOgg(kRate / 2, kRate, {"LOOPLENGTH=10000"}));
    ZT_BGM_PLAYER& bgm = player(16384);
    std::atomic<bool> done{false};
    hvn::test::TestThread mixer("the mixer", [&] {
        std::vector<float> pass(2 * kPass);
        while (!done) {
            m_device->Engine().RenderOffline(pass.data(), kPass);
            std::this_thread::yield();
        }
    });
    auto steer = [&](unsigned seed) {
        std::mt19937 random(seed);
        for (int i = 0; i < 60; ++i) {
            switch (random() % 7) {
            case 0: bgm.Open("race.ogg"); break;
            case 1: bgm.Play(random() % 2 == 0); break;
            case 2: bgm.Pause(true); break;
            case 3: bgm.Pause(false); break;
            case 4: bgm.SetVolume(static_cast<std::int32_t>(random() % 101)); break;
            case 5: bgm.Stop(); break;
            default: bgm.Close(); break;
            }
            (void)bgm.IsPlaying();
            (void)bgm.IsStopped();
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        }
    };
    hvn::test::TestThread a("steering thread 1", [&] { steer(1u); });
    hvn::test::TestThread b("steering thread 2", [&] { steer(2u); });
    a.join();
    b.join();
    bgm.Close();
    done = true;
    mixer.join();
    EXPECT_FALSE(bgm.IsOpened());
    EXPECT_TRUE(bgm.ThreadEnded());
}

} // namespace zt_bgm_player_test

namespace zt_bgm_player_test {

// The decoder's data source over an archive entry: its bytes only, restored from their inverted
// form, at the positions the decoder seeks to.
using BgmFile = BgmPlayerTest;

TEST_F(BgmFile, ArchiveSourceReadsItsEntryOnly) {
    const Bytes first{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QD_ARCHIVE_WRITER writer;
    writer.Add("first", first);
    writer.Add("second", Bytes(20, 0xEE));
    writer.Write("sources.dat");
    bgm_test::WriteFile("first", Bytes{42});
    EXPECT_EQ(ZT_OpenBgmFile("absent"), nullptr);
    ZT_BGM_FILE* disk = ZT_OpenBgmFile("first");
    ASSERT_NE(disk, nullptr) << "no archive mounted: the disk file";
    std::uint8_t byte = 0;
    EXPECT_EQ(BgmFileRead(&byte, 1, 1, disk), 1u);
    EXPECT_EQ(byte, 42);
    EXPECT_EQ(BgmFileClose(disk), 0);

    ASSERT_TRUE(mount("sources.dat"));
    ZT_BGM_FILE* source = ZT_OpenBgmFile("first");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(ZT_OpenBgmFile("absent"), nullptr);
    Bytes read(64, 0);
    ASSERT_EQ(BgmFileRead(read.data(), 1, read.size(), source), first.size()) << "stops at the entry's end";
    EXPECT_EQ(Bytes(read.begin(), read.begin() + 10), first);
    EXPECT_EQ(BgmFileRead(read.data(), 1, 1, source), 0u);
    EXPECT_EQ(BgmFileTell(source), 10);

    struct Case {
        std::int64_t offset;
        int origin;
        std::uint8_t next; // 0: nothing to read there
    };
    const Case seeks[] = {{4, SEEK_SET, 5}, {2, SEEK_CUR, 8}, {-1, SEEK_END, 10}, {0, SEEK_END, 0}, {30, SEEK_SET, 0}};
    for (const Case& c : seeks) {
        ASSERT_EQ(BgmFileSeek(source, c.offset, c.origin), 0) << c.offset << " " << c.origin;
        byte = 0;
        EXPECT_EQ(BgmFileRead(&byte, 1, 1, source), c.next ? 1u : 0u) << c.offset << " " << c.origin;
        EXPECT_EQ(byte, c.next) << c.offset << " " << c.origin;
    }
    EXPECT_EQ(BgmFileSeek(source, -11, SEEK_END), -1) << "before the entry's start";
    EXPECT_EQ(BgmFileClose(source), 0);
}

} // namespace zt_bgm_player_test
