// Sound-effect plays and fades, volume words, and the music's play, keep, fades and failures,
// through recording stand-ins of the voice and the stream; the sound effects' decoding at the
// game's start, side by side, on the memory ledger.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QD/qd_memory_refusal.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_driver.hpp"
#include "QD/runtime/zt_load.hpp"
#include "QD/runtime/zt_se_decodes.hpp"
#include "QD/runtime/zt_sound.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/formatter.hpp"
#include "framework/core/text/unicode.hpp"
#include "game_fixture.hpp"
#include "tests/QD/archive_fixture.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/support/fresh_process.hpp"
#include "tests/support/pids_cgroup.hpp"

namespace {

// Every call a voice received, in order: "stop", "loop 0/1", "play", or the volume set.
class RecordingVoice : public ZT_SE_VOICE {
public:
    explicit RecordingVoice(std::vector<std::string>& log) : m_log(log) {}
    void Stop() override { m_log.push_back("stop"); }
    void SetLoop(bool loop) override { m_log.push_back(loop ? "loop 1" : "loop 0"); }
    void SetVolume(double v) override { m_log.push_back("volume " + std::to_string(static_cast<int>(v * 10000 + 0.5))); }
    void Play() override { m_log.push_back("play"); }

private:
    std::vector<std::string>& m_log;
};

// A stream that can refuse to open and counts its opens and the closes of an open stream.
class TestStream : public ZT_SILENT_MUSIC_STREAM {
public:
    TestStream(bool opens, std::int32_t& count, std::int32_t& closes)
        : m_opens(opens), m_count(count), m_closes(closes) {}
    bool Open(const std::string& name) override {
        ++m_count;
        ZT_SILENT_MUSIC_STREAM::Open(name);
        m_open = m_opens;
        return m_opens;
    }
    void Close() override {
        m_closes += m_open ? 1 : 0;
        m_open = false;
        ZT_SILENT_MUSIC_STREAM::Close();
    }

private:
    bool m_opens;
    bool m_open = false;
    std::int32_t& m_count;
    std::int32_t& m_closes;
};

class SoundHost : public FakeHost {
public:
    std::unique_ptr<ZT_MUSIC_STREAM> CreateMusicStream() override {
        auto stream = std::make_unique<TestStream>(opens, openCount, closeCount);
        last = stream.get();
        ++made;
        return stream;
    }
    std::int32_t SeVolume() const override { return seVolume; }

    bool opens = true;
    std::int32_t openCount = 0;
    std::int32_t closeCount = 0;
    std::int32_t made = 0;
    TestStream* last = nullptr;
    std::int32_t seVolume = 40;
};

class GameSound : public ::testing::Test {
protected:
    GameSound() {
        project.MAXNORMAL = 10;
        project.MAXCRITICAL = 10;
        game = std::make_unique<ZT_GAME>(project);
        game->host = &host;
        sound.VOLUME = 100;
        auto player = std::make_unique<ZT_SE_PLAYER>();
        player->Create(std::make_unique<RecordingVoice>(log));
        sound.player = player.get();
        game->sound.sePlayers.push_back(std::move(player));
        game->sound.sounds.Add(&sound);
        music.VOLUME = 80;
        music.MUSICNAME = "bgm/a.ogg";
        other.VOLUME = 100;
        other.MUSICNAME = "bgm/b.ogg";
    }
    // The game goes first: it holds the sound and the log its voice writes to.
    ~GameSound() override { game.reset(); }

    QD_PROJECT project;
    SoundHost host;
    std::unique_ptr<ZT_GAME> game;
    QD_SOUND sound;
    QD_MUSIC music, other;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(GameSound, PlayRestartsFromTheBeginningAtTheVolumeWord) {
    game->PlaySe(&sound, 0, 0, 1);
    game->EndStep();
    // k = 40 x 100 / 100; word = k x VOLUME = 4000.
    EXPECT_EQ(log, (Log{"stop", "loop 1", "volume 0", "play", "volume 4000"}));
    EXPECT_EQ(sound.player->volumeWord, 4000);
    log.clear();
    sound.VOLUME = 50;
    host.seVolume = 1; // 1 x 100 / 100 = 1
    game->PlaySe(&sound, 0, 0, 0);
    game->EndStep();
    EXPECT_EQ(log, (Log{"stop", "loop 0", "volume 0", "play", "volume 50"}));
    log.clear();
    host.seVolume = 0;
    game->PlaySe(&sound, 0, 0, 0);
    game->EndStep();
    EXPECT_EQ(log.back(), "volume 0") << "a muted effect volume";
}

// An effect played at every cell of a step (and by every shot) starts once when the step ends,
// with the last request's loop, while the game sees each request at once; each voice on its own.
// A stop of every effect after the requests leaves them unplayed.
TEST_F(GameSound, PlaysOfOneStepStartEachVoiceOnceWithTheLastLoop) {
    QD_SOUND second;
    second.VOLUME = 50;
    Log secondLog;
    auto player = std::make_unique<ZT_SE_PLAYER>();
    player->Create(std::make_unique<RecordingVoice>(secondLog));
    second.player = player.get();
    game->sound.sePlayers.push_back(std::move(player));
    game->sound.sounds.Add(&second);

    for (std::int32_t cell = 0; cell < 1000; ++cell) {
        game->PlaySe(&sound, 0, 0, cell % 2);
        game->PlaySe(&second, 0, 0, 0);
    }
    EXPECT_TRUE(log.empty()) << "nothing reaches the voice at the request";
    EXPECT_EQ(sound.player->volumeWord, 4000) << "the game sees the request at once";
    game->EndStep();
    EXPECT_EQ(log, (Log{"stop", "loop 1", "volume 0", "play", "volume 4000"}));
    EXPECT_EQ(secondLog, (Log{"stop", "loop 0", "volume 0", "play", "volume 2000"}));
    EXPECT_EQ(game->deferred.most.seStarts, 2);
    log.clear();
    game->EndStep();
    EXPECT_TRUE(log.empty()) << "started once";

    game->PlaySe(&sound, 0, 0, 0);
    game->StopAllSe();
    game->EndStep();
    EXPECT_EQ(log, (Log{"stop"}));
    game.reset(); // before the second sound and its log
}

TEST_F(GameSound, VolumesBeyondAnyRangeWrapTheWordAt32Bits) {
    // The effect volume comes from the player's options file, VOLUME from the archive. The word is
    // (SE volume x 100 / 100) x VOLUME in 32 bits, the factor raised to 1 where it comes to 0.
    struct Case {
        std::int32_t seVolume, volume, word;
    };
    const Case cases[] = {
        {40, 100, 4000},
        {21474836, 100, 2147483600},        // the largest SE volume whose x 100 fits
        {21474837, 100, -2147483500},       // x 100 wraps: factor -21474835
        {INT32_MAX, 100, -100},             // factor -1
        {50331688, 1000, -1207919592},      // factor 7382015, x 1000 wraps
        {INT32_MIN, 100, 100},              // x 100 wraps to 0: factor 1
        {INT32_MAX, INT32_MIN, INT32_MIN},  // -1 x INT_MIN
        {40, INT32_MAX, -40},
    };
    for (const Case& c : cases) {
        host.seVolume = c.seVolume;
        sound.VOLUME = c.volume;
        log.clear();
        game->PlaySe(&sound, 0, 0, 0);
        EXPECT_EQ(sound.player->volumeWord, c.word) << c.seVolume << " " << c.volume;
        game->PlaySe(&sound, 1, 2, 0);
        game->UpdateSound(); // a fade computes the word too
    }
    // A fade that ends at full level: VOLUME x 1.0 in float is 2^31, out of range: INT_MIN.
    host.seVolume = 1;
    sound.VOLUME = INT32_MAX;
    game->PlaySe(&sound, 0, 1, 0);
    game->UpdateSound();
    EXPECT_EQ(sound.player->volumeWord, INT32_MIN);
    music.VOLUME = INT32_MAX;
    game->PlayBgm(&music, 0, 1, 1, 0);
    game->UpdateSound();
    ASSERT_NE(host.last, nullptr);
    EXPECT_EQ(host.last->volume, INT32_MIN);
}

TEST_F(GameSound, FadeOutOverNoFramesStopsAtTheEndOfTheNextUpdate) {
    game->PlaySe(&sound, 0, 0, 0);
    game->EndStep();
    log.clear();
    game->PlaySe(&sound, 1, 0, 0);
    EXPECT_TRUE(log.empty()) << "the fade starts with the next update";
    game->UpdateSound();
    EXPECT_EQ(log, (Log{"volume 0", "stop"}));
    log.clear();
    game->UpdateSound();
    EXPECT_TRUE(log.empty()) << "the fade has ended";
}

TEST_F(GameSound, FadeInRisesEachUpdateToFullVolume) {
    game->PlaySe(&sound, 0, 4, 0);
    game->EndStep();
    EXPECT_EQ(log.back(), "volume 0");
    log.clear();
    for (std::int32_t i = 0; i < 5; ++i) {
        game->UpdateSound();
    }
    EXPECT_EQ(log, (Log{"volume 1000", "volume 2000", "volume 3000", "volume 4000"}));
}

TEST_F(GameSound, DemoWithNoDemoSoundPlaysNoEffectButMusic) {
    project.NODEMOSOUND = true;
    game->replay.demo = true;
    game->PlaySe(&sound, 0, 0, 0);
    EXPECT_TRUE(log.empty());
    game->PlayBgm(&music, 0, 0, 1, 0);
    game->EndStep();
    ASSERT_NE(host.last, nullptr);
    EXPECT_TRUE(host.last->playing);
    EXPECT_EQ(game->sound.currentMusic, &music);
    // Outside a demo the same project plays effects.
    game->replay.demo = false;
    game->PlaySe(&sound, 0, 0, 0);
    game->EndStep();
    EXPECT_FALSE(log.empty());
}

TEST_F(GameSound, MusicStartsSilentAndReachesItsVolumeAfterItsFrames) {
    for (const std::int32_t frames : {0, 3}) {
        game->PlayBgm(&music, 0, frames, 1, 0);
        game->EndStep();
        ASSERT_NE(host.last, nullptr);
        EXPECT_EQ(host.last->opened, "bgm/a.ogg");
        EXPECT_TRUE(host.last->looping);
        EXPECT_EQ(host.last->volume, 0);
        const std::int32_t steps = std::max(1, frames);
        for (std::int32_t i = 0; i < steps; ++i) {
            game->UpdateSound();
        }
        EXPECT_EQ(host.last->volume, 80) << frames;
    }
    // Fading out: silent after its frames, and still playing.
    game->PlayBgm(nullptr, 1, 2, 0, 0);
    game->UpdateSound();
    EXPECT_EQ(host.last->volume, 40);
    game->UpdateSound();
    EXPECT_EQ(host.last->volume, 0);
    EXPECT_TRUE(host.last->playing);
}

TEST_F(GameSound, KeepLetsTheCurrentMusicPlayOnAndWithoutItReopens) {
    game->PlayBgm(&music, 0, 0, 1, 0);
    game->EndStep();
    TestStream* first = host.last;
    game->PlayBgm(&music, 0, 0, 1, 1);
    game->EndStep();
    EXPECT_EQ(host.openCount, 1);
    EXPECT_EQ(host.last, first);
    game->PlayBgm(&music, 0, 0, 1, 0);
    game->EndStep();
    EXPECT_EQ(host.openCount, 2) << "closed and opened again";
    game->PlayBgm(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(game->sound.currentMusic, nullptr);
    EXPECT_EQ(game->sound.musicStream, nullptr);
}

TEST_F(GameSound, MusicThatFailsToOpenLeavesNoCurrentMusic) {
    game->PlayBgm(&music, 0, 0, 1, 0);
    game->EndStep();
    host.opens = false;
    game->PlayBgm(&other, 0, 0, 1, 0);
    game->EndStep(); // where the stream opens
    EXPECT_EQ(game->sound.currentMusic, nullptr) << "the old music was closed first";
    EXPECT_EQ(game->sound.musicStream, nullptr);
    EXPECT_FALSE(game->BgmFinished());
    game->PauseBgm(); // nothing to pause
}

TEST_F(GameSound, RestartsOfOneStepOpenTheLastMusicOnceWhileTheGameSeesEachAtOnce) {
    game->PlayBgm(&music, 0, 0, 1, 0);
    game->EndStep();
    ASSERT_EQ(host.openCount, 1);
    const QD_MUSIC* last = nullptr;
    for (std::int32_t i = 0; i < 10; ++i) {
        const QD_MUSIC* m = i % 2 == 0 ? &other : &music;
        game->PlayBgm(m, 0, 4, i % 2, 0);
        // The bookkeeping the cells after it read: the music, its fade, a stream.
        EXPECT_EQ(game->sound.currentMusic, m);
        EXPECT_NE(game->sound.musicStream, nullptr);
        EXPECT_EQ(m->fading, 1);
        EXPECT_EQ(m->fadeLevel, 0.0f);
        EXPECT_FLOAT_EQ(m->fadeStep, 0.25f);
        last = m;
    }
    game->UpdateSound(); // the step's fade runs on the stream still to open
    EXPECT_EQ(host.openCount, 1) << "nothing opens within the step";
    EXPECT_EQ(host.closeCount, 0) << "the music that played closes when the step ends";
    EXPECT_EQ(host.made, 2) << "the step's requests share one stream that has not opened";
    game->EndStep();
    EXPECT_EQ(host.openCount, 2);
    EXPECT_EQ(host.closeCount, 1);
    EXPECT_EQ(game->deferred.most.musicOpens, 1);
    ASSERT_NE(host.last, nullptr);
    EXPECT_EQ(host.last->opened, last->MUSICNAME);
    EXPECT_TRUE(host.last->playing);
    EXPECT_TRUE(host.last->looping);
    EXPECT_EQ(host.last->volume, 20) << "VOLUME 80 at the level the step's fade reached";

    // Restarts that end on no music close the playing one and open nothing.
    game->PlayBgm(&other, 0, 0, 1, 0);
    game->PlayBgm(nullptr, 0, 0, 0, 0);
    EXPECT_EQ(game->sound.musicStream, nullptr);
    game->EndStep();
    EXPECT_EQ(host.openCount, 2);
    EXPECT_EQ(host.closeCount, 2);
    // A pause that follows the request holds the new music once it opens.
    game->PlayBgm(&music, 0, 0, 1, 0);
    game->PauseBgm();
    game->EndStep();
    EXPECT_TRUE(host.last->paused);
}

namespace {

constexpr std::size_t KiB = std::size_t{1} << 10;
constexpr std::size_t MiB = std::size_t{1} << 20;

// The process ledger's limit set to what it holds now plus `room`, and restored.
class LedgerRoom {
public:
    // `hard`: a limit of the kernel's, which HALVERN_MEMORY_LIMIT cannot raise.
    explicit LedgerRoom(std::size_t room, bool hard = false)
        : m_saved(Ledger().limit()), m_savedHard(Ledger().limitIsHard()) {
        Ledger().setLimit(Ledger().held() + static_cast<hvn::int64>(room), hard);
    }
    ~LedgerRoom() { Ledger().setLimit(m_saved, m_savedHard); }
    static hvn::MemoryLedger& Ledger() { return hvn::MemoryLedger::Process(); }

private:
    hvn::int64 m_saved;
    bool m_savedHard;
};

// A sound file of the sized host: the KiB its samples take (0: it does not decode), the KiB
// another holder takes from the ledger while it decodes, its decode's delay in milliseconds, its
// tag, whether its headers state its length, and whether its decode runs out of memory.
struct SizedFile {
    std::uint32_t samplesKiB = 0;
    std::uint32_t grabKiB = 0;
    std::uint8_t delayMs = 0;
    std::uint8_t tag = 0;
    bool states = false;
    bool outOfMemory = false;

    static constexpr std::size_t Size = 12;
    Bytes Encode() const {
        Bytes bytes(Size);
        std::memcpy(bytes.data(), &samplesKiB, 4);
        std::memcpy(bytes.data() + 4, &grabKiB, 4);
        bytes[8] = delayMs;
        bytes[9] = tag;
        bytes[10] = states ? 1 : 0;
        bytes[11] = outOfMemory ? 1 : 0;
        return bytes;
    }
    static SizedFile Decode(const std::uint8_t* bytes) {
        SizedFile file;
        std::memcpy(&file.samplesKiB, bytes, 4);
        std::memcpy(&file.grabKiB, bytes + 4, 4);
        file.delayMs = bytes[8];
        file.tag = bytes[9];
        file.states = bytes[10] != 0;
        file.outOfMemory = bytes[11] != 0;
        return file;
    }
};

// A voice that tells which file it was decoded from.
class TaggedVoice : public ZT_SE_VOICE {
public:
    explicit TaggedVoice(std::uint8_t tag) : tag(tag) {}
    void Stop() override {}
    void SetLoop(bool) override {}
    void SetVolume(double) override {}
    void Play() override {}
    const std::uint8_t tag;
};

class SizedSamples : public ZT_SE_SAMPLES {
public:
    SizedSamples(std::size_t bytes, std::uint8_t tag) : m_bytes(bytes), m_tag(tag) {}
    std::size_t Bytes() const override { return m_bytes; }
    std::unique_ptr<ZT_SE_VOICE> MakeVoice() override { return std::make_unique<TaggedVoice>(m_tag); }

private:
    std::size_t m_bytes;
    std::uint8_t m_tag;
};

// Decodes sized files side by side: each decode waits its delay, logs "decoding <tag>" and gives
// samples of the file's size when they fit the bytes it is given. Records what each was given and
// how many decodes ran.
class SizedHost : public FakeHost {
public:
    ZT_SE_STATED StatedSe(const std::uint8_t* bytes, std::size_t size) override {
        EXPECT_EQ(size, SizedFile::Size);
        const SizedFile file = SizedFile::Decode(bytes);
        if (!file.states) {
            return {};
        }
        return {true, file.samplesKiB * KiB, 0};
    }
    ZT_SE_DECODE DecodeSe(const std::uint8_t* bytes, std::size_t size, std::size_t maxBytes, std::size_t) override {
        EXPECT_EQ(size, SizedFile::Size);
        const SizedFile file = SizedFile::Decode(bytes);
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            given[file.tag] = maxBytes;
            ++decodes;
            if (file.grabKiB > 0) {
                grabbed = hvn::LedgerCharge::Try(static_cast<hvn::int64>(file.grabKiB * KiB));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(file.delayMs));
        if (file.outOfMemory) {
            throw std::bad_alloc();
        }
        hvn::Logger.write(hvn::LogKind::Warning, U"decoding " + hvn::ToString(file.tag));
        ZT_SE_DECODE decode;
        const std::size_t bytesNeeded = file.samplesKiB * KiB;
        if (bytesNeeded > maxBytes) {
            decode.tooLarge = true;
        } else if (bytesNeeded > 0) {
            decode.samples = std::make_unique<SizedSamples>(bytesNeeded, file.tag);
        }
        return decode;
    }

    std::map<std::uint8_t, std::size_t> given; // by tag
    int decodes = 0;
    hvn::LedgerCharge grabbed;                 // what another holder took meanwhile

private:
    std::mutex m_lock;
};

std::uint8_t VoiceTag(const QD_SOUND& sound) {
    return sound.player != nullptr ? static_cast<const TaggedVoice&>(*sound.player->voice).tag : 0xFF;
}

} // namespace

// Each decode is charged before it starts, in the sounds' order, whatever the workers: a sound
// whose headers state its length is charged that (and refused from it, undecoded); one whose
// length is unknown is given, and charged, what the ledger leaves, at most a sound's own bound.
// After the decode the charge is what the samples hold. A sound past its own bound is not the
// limit's refusal.
TEST(SeDecodes, EachDecodeIsChargedBeforeItStartsInTheSoundsOrder) {
    struct Case {
        const char* what;
        SizedFile file;
        bool decoded;
        std::size_t given;
        std::size_t charged;
        bool tooLarge;
        bool overLimit;
        std::size_t refusedBytes;
    };
    // 40 MiB of room.
    const Case cases[] = {
        {"states a length past its own bound", {33 * 1024, 0, 0, 0, true}, false, 0, 0, true, false, 0},
        {"states 20 MiB", {20 * 1024, 0, 0, 1, true}, true, 20 * MiB, 20 * MiB, false, false, 0},
        {"states 8 MiB, held while another holder asks for 15 MiB", {8 * 1024, 15 * 1024, 5, 2, true}, true, 8 * MiB,
         8 * MiB, false, false, 0},
        {"states no length, past the 12 MiB left", {13 * 1024, 0, 0, 3}, true, 12 * MiB, 0, true, true, 0},
        {"states 13 MiB, past the 12 MiB left", {13 * 1024, 0, 0, 4, true}, false, 0, 0, false, true, 13 * MiB},
        {"states no length, fills what is left exactly", {12 * 1024, 0, 0, 5}, true, 12 * MiB, 12 * MiB, false, false, 0},
        {"states 1 KiB, nothing left", {1, 0, 0, 6, true}, false, 0, 0, false, true, KiB},
        {"states no length, given nothing", {1, 0, 0, 7}, true, 0, 0, true, true, 0},
        {"does not decode", {0, 0, 0, 8}, true, 0, 0, false, false, 0},
        {"states nothing to play", {0, 0, 0, 9, true}, false, 0, 0, false, false, 0},
    };
    const LedgerRoom room(40 * MiB);
    hvn::MemoryLedger& ledger = LedgerRoom::Ledger();
    const hvn::int64 held = ledger.held();
    const hvn::int64 refusals = ledger.refusals();
    SizedHost host;
    std::vector<Bytes> bytes;
    std::vector<ZT_SE_FILE> files;
    for (const Case& c : cases) {
        bytes.push_back(c.file.Encode());
    }
    for (const Bytes& b : bytes) {
        files.push_back({b.data(), b.size()});
    }
    std::vector<ZT_SE_DECODED> results;
    {
        ZT_SE_DECODES decodes([&host](const std::uint8_t* b, std::size_t n, std::size_t most, std::size_t work) { return host.DecodeSe(b, n, most, work); },
                              [&host](const std::uint8_t* b, std::size_t n) { return host.StatedSe(b, n); }, files, 4);
        for (std::size_t i = 0; i < files.size(); ++i) {
            results.push_back(decodes.Take(i));
        }
    }
    for (const Case& c : cases) {
        const ZT_SE_DECODED& r = results[c.file.tag];
        EXPECT_EQ(host.given.count(c.file.tag), c.decoded ? 1u : 0u) << c.what;
        if (c.decoded) {
            EXPECT_EQ(host.given[c.file.tag], c.given) << c.what;
        }
        EXPECT_EQ(static_cast<std::size_t>(r.charge.bytes()), c.charged) << c.what;
        EXPECT_EQ(r.decode.samples != nullptr, c.charged > 0) << c.what;
        EXPECT_EQ(r.decode.tooLarge, c.tooLarge) << c.what;
        EXPECT_EQ(r.OverMemoryLimit(), c.overLimit) << c.what;
        EXPECT_EQ(r.refusedBytes, c.refusedBytes) << c.what;
        EXPECT_EQ(r.error, nullptr) << c.what;
    }
    EXPECT_EQ(host.grabbed.bytes(), 0) << "the decode's charge was taken before it decoded";
    EXPECT_EQ(ledger.refusals() - refusals, 5) << "each refusal for the limit is counted, the other holder's too";
    EXPECT_EQ(ledger.held() - held, static_cast<hvn::int64>(40 * MiB));
    results.clear();
    EXPECT_EQ(ledger.held(), held) << "the charges go with the samples";
}

// Near the limit, sounds decoding side by side, each finishing at its own time (the later ones
// first, and differently each round): the sounds refused are those a decode in turn refuses,
// every round. A sound of no stated length keeps its turn until it is decoded.
TEST(SeDecodes, WhichSoundsTheLimitRefusesDoesNotDependOnTheWorkersTiming) {
    // MiB each; 20 MiB of room: in turn 6 (14 left), 5 (9), 8 (1), 4, 3, 2 and 7 refused, 1 (0).
    const std::vector<std::uint32_t> sizes = {6, 5, 8, 4, 3, 2, 7, 1};
    const std::vector<bool> played = {true, true, true, false, false, false, false, true};
    SizedHost host;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::vector<Bytes> bytes;
        std::vector<ZT_SE_FILE> files;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const auto delay = static_cast<std::uint8_t>((sizes.size() - i) * 2 + (i * 7 + round * 3) % 5);
            // The third sound states no length.
            bytes.push_back(SizedFile{sizes[i] * 1024, 0, delay, static_cast<std::uint8_t>(i), i != 2}.Encode());
        }
        for (const Bytes& b : bytes) {
            files.push_back({b.data(), b.size()});
        }
        const LedgerRoom room(20 * MiB);
        std::vector<ZT_SE_DECODED> results;
        ZT_SE_DECODES decodes([&host](const std::uint8_t* b, std::size_t n, std::size_t most, std::size_t work) { return host.DecodeSe(b, n, most, work); },
                              [&host](const std::uint8_t* b, std::size_t n) { return host.StatedSe(b, n); }, files,
                              sizes.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            results.push_back(decodes.Take(i));
        }
        std::vector<bool> voiced;
        for (const ZT_SE_DECODED& r : results) {
            voiced.push_back(r.decode.samples != nullptr);
        }
        EXPECT_EQ(voiced, played);
        EXPECT_EQ(results[3].refusedBytes, 4 * MiB) << "refused from its stated length";
    }
}

// Where the system gives no sound decode thread (a pids limit reached), the sounds are decoded
// in their turn as they are taken: the same refused, no error, and the log says why.
TEST(SeDecodes, WithoutAWorkerTheSoundsAreDecodedInTheirTurn) {
    if (const std::optional<std::string> outer = hvn::test::RerunInAPidsCgroup("halvern-no-sound-workers")) {
        if (!outer->empty()) GTEST_SKIP() << *outer;
        return;
    }
    // MiB each, 10 MiB of room: 6 (4 left), 5 refused, 3 (1 left), 1 (0 left).
    const std::vector<std::uint32_t> sizes = {6, 5, 3, 1};
    std::vector<Bytes> bytes;
    std::vector<ZT_SE_FILE> files;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        bytes.push_back(SizedFile{sizes[i] * 1024, 0, 0, static_cast<std::uint8_t>(i), true}.Encode());
    }
    for (const Bytes& b : bytes) files.push_back({b.data(), b.size()});
    hvn::test::TestEngine engine;
    hvn::test::LogLines log;
    SizedHost host;
    const LedgerRoom room(10 * MiB);
    ASSERT_TRUE(hvn::test::PidsCgroup::Close(std::getenv("HVN_TEST_PIDS_CGROUP")));
    std::vector<ZT_SE_DECODED> results; // each held while the ones after it decode
    {
        ZT_SE_DECODES decodes([&host](const std::uint8_t* b, std::size_t n, std::size_t most, std::size_t work) { return host.DecodeSe(b, n, most, work); },
                              [&host](const std::uint8_t* b, std::size_t n) { return host.StatedSe(b, n); }, files,
                              sizes.size());
        for (std::size_t i = 0; i < files.size(); ++i) results.push_back(decodes.Take(i));
    }
    EXPECT_TRUE(hvn::test::PidsCgroup::Open(std::getenv("HVN_TEST_PIDS_CGROUP")));
    std::vector<bool> voiced;
    for (const ZT_SE_DECODED& result : results) {
        EXPECT_EQ(result.error, nullptr);
        voiced.push_back(result.decode.samples != nullptr);
    }
    EXPECT_EQ(voiced, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(hvn::test::Containing(log.lines(hvn::LogKind::Warning),
                                    U"the sound decode thread could not start: Resource temporarily unavailable; "
                                    U"the sounds are decoded in their turn"),
              1u);
}

// A decode that runs out of memory is refused as past the limit: named by what its file states,
// counted; the other sounds play on.
TEST(SeDecodes, ADecodeThatRunsOutOfMemoryIsRefusedAsPastTheLimit) {
    const Bytes failing = SizedFile{3 * 1024, 0, 0, 0, true, true}.Encode();
    const Bytes failingUnstated = SizedFile{3 * 1024, 0, 0, 1, false, true}.Encode();
    const Bytes fine = SizedFile{1024, 0, 0, 2, true}.Encode();
    const LedgerRoom room(10 * MiB);
    hvn::MemoryLedger& ledger = LedgerRoom::Ledger();
    const hvn::int64 held = ledger.held();
    const hvn::int64 refusals = ledger.refusals();
    SizedHost host;
    std::vector<ZT_SE_DECODED> results;
    {
        ZT_SE_DECODES decodes([&host](const std::uint8_t* b, std::size_t n, std::size_t most, std::size_t work) { return host.DecodeSe(b, n, most, work); },
                              [&host](const std::uint8_t* b, std::size_t n) { return host.StatedSe(b, n); },
                              {{failing.data(), failing.size()}, {failingUnstated.data(), failingUnstated.size()},
                               {fine.data(), fine.size()}},
                              3);
        for (std::size_t i = 0; i < 3; ++i) {
            results.push_back(decodes.Take(i));
        }
    }
    EXPECT_TRUE(results[0].OverMemoryLimit());
    EXPECT_EQ(results[0].refusedBytes, 3 * MiB);
    EXPECT_EQ(results[0].error, nullptr);
    EXPECT_TRUE(results[1].OverMemoryLimit());
    EXPECT_EQ(results[1].refusedBytes, 0u) << "its length is not known";
    EXPECT_EQ(results[1].error, nullptr);
    EXPECT_NE(results[2].decode.samples, nullptr);
    EXPECT_EQ(ledger.refusals() - refusals, 2);
    EXPECT_EQ(ledger.held() - held, static_cast<hvn::int64>(MiB)) << "what failed holds nothing";
}

class GameSoundStart : public ArchiveFixture {
protected:
    GameSoundStart() {
        project.MAXNORMAL = 10;
        project.MAXCRITICAL = 10;
        auto* stage = static_cast<QD_STAGE*>(project.CreateMng(QD_KIND_STAGE));
        project.stages.Add(QD_MNG_REF{stage->GUID, stage});
    }
    // The archive of the files, and one sound asset a name, in order.
    void AddSounds(const std::string& archive, const std::vector<std::pair<std::string, Bytes>>& files,
                   const std::vector<std::string>& names) {
        MountArchive(archive, files);
        for (const std::string& name : names) {
            sounds.push_back(static_cast<QD_SOUND*>(project.CreateMng(QD_KIND_SOUND)));
            sounds.back()->SOUNDNAME = name;
        }
    }
    // What a game of the project charges to the ledger whatever the limit.
    hvn::int64 FixedHoldings() {
        const hvn::int64 held = LedgerRoom::Ledger().held();
        const ZT_GAME game(project);
        return LedgerRoom::Ledger().held() - held;
    }
    void ExpectRefusalsNamedOnce(const std::string& stem, bool hard, const char32_t* ending);

    QD_PROJECT project;
    std::vector<QD_SOUND*> sounds;
};

// The sounds decode side by side, the later ones first, yet each sound gets the voice of its own
// file and the log reads in the sounds' order, each decode's lines before the sound is named.
// Once decoded, a sound's file bytes are dropped and its reference kept; the voices' samples are
// charged to the ledger until the game ends, and the next start reads the files again.
TEST_F(GameSoundStart, SoundsDecodeSideBySideAndGetTheirVoicesAndLogLinesInOrder) {
    const std::vector<SizedFile> files = {
        {1024, 0, 40, 0}, {33 * 1024, 0, 30, 1}, {0, 0, 20, 2}, {2048, 0, 0, 3}, {1024, 0, 10, 4},
    };
    std::vector<std::pair<std::string, Bytes>> entries;
    std::vector<std::string> names;
    for (const SizedFile& f : files) {
        names.push_back("se/order" + std::to_string(f.tag) + ".wav");
        entries.push_back({names.back(), f.Encode()});
    }
    AddSounds("order.dat", entries, names);
    const hvn::int64 fixed = FixedHoldings();
    const std::vector<std::uint8_t> voiced = {0, 3, 4};
    hvn::MemoryLedger& ledger = LedgerRoom::Ledger();
    const hvn::int64 held = ledger.held();
    SizedHost host;
    ZT_DRIVER driver;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        hvn::test::LogLines log;
        ASSERT_TRUE(driver.Start(project, host));
        // Each decode's lines name its file.
        const std::vector<std::string> expected = {
            "se/order0.wav: decoding 0", "se/order1.wav: decoding 1",
            "The sound effect se/order1.wav is not played: decoded, it would take more than the 32 MiB a sound effect may take",
            "se/order2.wav: decoding 2", "se/order3.wav: decoding 3", "se/order4.wav: decoding 4"};
        std::vector<std::string> lines;
        for (const hvn::String& line : log.lines(hvn::LogKind::Warning)) {
            lines.push_back(hvn::Unicode::ToUTF8(line));
        }
        EXPECT_EQ(lines, expected);
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            const bool voice = std::find(voiced.begin(), voiced.end(), i) != voiced.end();
            EXPECT_EQ(VoiceTag(*sounds[i]), voice ? static_cast<std::uint8_t>(i) : 0xFF) << "sound " << i;
            EXPECT_EQ(sounds[i]->media.Bytes(), nullptr) << "sound " << i;
            EXPECT_EQ(sounds[i]->media.References(), 1) << "sound " << i;
        }
        EXPECT_EQ(ledger.held() - held - fixed, static_cast<hvn::int64>(4 * MiB));
        driver.End();
        EXPECT_EQ(ledger.held(), held);
        for (QD_SOUND* sound : sounds) {
            EXPECT_EQ(sound->media.References(), 0);
        }
    }
}

// Near the limit: a file whose bytes the ledger refuses is never decoded, samples past what is
// left are not kept, and the sounds that fit play. Each file is named once, whichever sounds name
// it, with the limit's own ending (`ending`, the ledger's: what sets the limit).
void GameSoundStart::ExpectRefusalsNamedOnce(const std::string& stem, bool hard, const char32_t* ending) {
    const Bytes bigFile(64 * KiB, 7);
    const std::string file = "se/" + stem + "_file.wav", fits = "se/" + stem + "_fits.wav",
                      samples = "se/" + stem + "_samples.wav";
    AddSounds(stem + ".dat",
              {{file, bigFile}, {fits, SizedFile{16, 0, 0, 1}.Encode()}, {samples, SizedFile{1024, 0, 0, 2}.Encode()}},
              {file, fits, samples, file, samples});
    SizedHost host;
    hvn::test::LogLines log;
    {
        const LedgerRoom room(48 * KiB, hard);
        for (QD_SOUND* sound : sounds) {
            ZT_LoadAsset(*sound);
        }
    }
    ZT_GAME game(project);
    game.host = &host;
    for (QD_SOUND* sound : sounds) {
        game.sound.sounds.Add(sound);
    }
    {
        // Once the game holds what it holds whatever the limit.
        const LedgerRoom room(48 * KiB, hard);
        game.MakeSePlayers();
    }
    EXPECT_TRUE(sounds[0]->media.Refused());
    EXPECT_EQ(host.given.count(7), 0u) << "a refused file is not decoded";
    EXPECT_EQ(VoiceTag(*sounds[1]), 1);
    for (const std::size_t i : std::initializer_list<std::size_t>{0, 2, 3, 4}) {
        EXPECT_EQ(sounds[i]->player, nullptr) << "sound " << i;
    }
    const hvn::Array<hvn::String> lines = log.lines(hvn::LogKind::Warning);
    const hvn::String name = hvn::Unicode::FromUTF8(file), sample = hvn::Unicode::FromUTF8(samples);
    EXPECT_EQ(hvn::test::Containing(lines, name + U" is not loaded: its "), 1u);
    EXPECT_EQ(hvn::test::Containing(lines, U" of file would take the game's memory past its limit of "), 1u);
    EXPECT_EQ(hvn::test::Containing(lines, sample + U" is not loaded: its decoded samples would take more than the "),
              1u);
    EXPECT_EQ(hvn::test::Containing(lines, ending), 2u);
    EXPECT_EQ(hvn::test::Containing(lines, U"HALVERN_MEMORY_LIMIT sets it"), hard ? 0u : 2u);
    EXPECT_EQ(hvn::test::Containing(lines, hvn::Unicode::FromUTF8(fits + " is not")), 0u);
}

TEST_F(GameSoundStart, WhatTheMemoryLimitRefusesIsNamedOnceAndHasNoVoice) {
    ExpectRefusalsNamedOnce("limit", false, U"(HALVERN_MEMORY_LIMIT sets it)");
}

// Under a limit the kernel holds the player to (a cgroup's, RLIMIT_AS), no refusal names a lever
// that does nothing: each says the variable cannot raise it.
TEST_F(GameSoundStart, UnderAHardLimitNoRefusalSaysTheVariableSetsIt) {
    ExpectRefusalsNamedOnce("hard", true,
                            U"(what the system's own limit leaves: HALVERN_MEMORY_LIMIT cannot raise it)");
}

// A file whose headers state more than it holds is damaged from them: named by its decoder's line
// after its name, never decoded, charged nothing and refused nothing, and the sounds beside it play.
TEST_F(GameSoundStart, AFileStatingMoreThanItHoldsIsNamedDamagedAndNeverDecoded) {
    class DamageHost final : public SizedHost {
    public:
        ZT_SE_STATED StatedSe(const std::uint8_t* bytes, std::size_t size) override {
            if (SizedFile::Decode(bytes).tag == 9) {
                return {true, 0, 0, "Ogg Vorbis: stream ends early"};
            }
            return SizedHost::StatedSe(bytes, size);
        }
    };
    AddSounds("damage.dat", {{"se/lying.ogg", SizedFile{1024, 0, 0, 9}.Encode()}, {"se/true.wav", SizedFile{16, 0, 0, 1}.Encode()}},
              {"se/lying.ogg", "se/true.wav"});
    DamageHost host;
    hvn::test::LogLines log;
    for (QD_SOUND* sound : sounds) {
        ZT_LoadAsset(*sound);
    }
    ZT_GAME game(project);
    game.host = &host;
    for (QD_SOUND* sound : sounds) {
        game.sound.sounds.Add(sound);
    }
    const hvn::int64 refusals = LedgerRoom::Ledger().refusals();
    game.MakeSePlayers();
    EXPECT_EQ(host.given.count(9), 0u) << "decoded";
    EXPECT_EQ(sounds[0]->player, nullptr);
    EXPECT_EQ(VoiceTag(*sounds[1]), 1);
    const hvn::Array<hvn::String> lines = log.lines(hvn::LogKind::Warning);
    EXPECT_EQ(hvn::test::Containing(lines, U"se/lying.ogg: Ogg Vorbis: stream ends early"), 1u);
    EXPECT_EQ(hvn::test::Containing(lines, U"is not loaded"), 0u);
    EXPECT_EQ(LedgerRoom::Ledger().refusals(), refusals);
}

// Sound assets that name one file, or files of the same bytes, decode once and share its samples
// and their charge, each with a voice of its own (one, when it is listed twice). A file refused from its stated length is named
// once, with what its decoded samples would take, and counted once at that for the notice.
TEST_F(GameSoundStart, SoundsOfOneFileShareOneDecodeAndARefusedFileIsNamedOnceAtItsDecodedSize) {
    const Bytes shared = SizedFile{2048, 0, 0, 1, true}.Encode();
    AddSounds("shared.dat",
              {{"se/shared.wav", shared}, {"se/shared_copy.wav", shared},
               {"se/shared_big.wav", SizedFile{8192, 0, 0, 2, true}.Encode()}},
              {"se/shared.wav", "se/shared.wav", "se/shared_copy.wav", "se/shared_big.wav", "se/shared_big.wav",
               "se/shared.wav"});
    SizedHost host;
    hvn::test::LogLines log;
    for (QD_SOUND* sound : sounds) {
        ZT_LoadAsset(*sound);
    }
    hvn::MemoryLedger& ledger = LedgerRoom::Ledger();
    const std::int64_t refusedBefore = QD_RefusedFileBytes();
    {
        ZT_GAME game(project);
        game.host = &host;
        for (QD_SOUND* sound : sounds) {
            game.sound.sounds.Add(sound);
        }
        game.sound.sounds.Add(sounds[1]); // a sound listed twice
        const hvn::int64 held = ledger.held();
        {
            const LedgerRoom room(4 * MiB);
            game.MakeSePlayers();
        }
        EXPECT_EQ(host.decodes, 1) << "one decode for the three sounds of one file's bytes; none for the refused";
        EXPECT_EQ(game.sound.sePlayers.size(), 4u) << "one voice a sound, however often it is listed";
        std::vector<const ZT_SE_PLAYER*> players;
        for (const std::size_t i : {0u, 1u, 2u, 5u}) {
            EXPECT_EQ(VoiceTag(*sounds[i]), 1) << "sound " << i;
            players.push_back(sounds[i]->player);
        }
        std::sort(players.begin(), players.end());
        EXPECT_EQ(std::unique(players.begin(), players.end()), players.end()) << "each sound has its own voice";
        EXPECT_EQ(sounds[3]->player, nullptr);
        EXPECT_EQ(sounds[4]->player, nullptr);
        EXPECT_LE(ledger.held() - held, static_cast<hvn::int64>(2 * MiB)) << "one copy of the samples is charged";
        EXPECT_GT(ledger.held() - held, static_cast<hvn::int64>(MiB));
        const hvn::Array<hvn::String> lines = log.lines(hvn::LogKind::Warning);
        EXPECT_EQ(hvn::test::Containing(lines, U"se/shared_big.wav is not loaded: its 8 MiB of decoded samples would "
                                               U"take the game's memory past its limit of "),
                  1u);
        EXPECT_EQ(QD_RefusedFileBytes() - refusedBefore, static_cast<std::int64_t>(8 * MiB));
        game.sound.sePlayers.clear();
        for (QD_SOUND* sound : sounds) {
            sound->player = nullptr;
        }
        EXPECT_LE(ledger.held(), held) << "the charge goes with the last voice";
    }
}
