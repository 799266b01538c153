// Sound-effect plays and fades, volume words, and the music's play, keep, fades and failures,
// through recording stand-ins of the voice and the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QD/qd_music.hpp"
#include "QD/qd_sound.hpp"
#include "QD/runtime/zt_sound.hpp"
#include "game_fixture.hpp"
#include "tests/QD/archive_fixture.hpp"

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

TEST_F(GameSound, VolumesBeyondAnyRangeSaturateTheWord) {
    // The effect volume comes from the player's options file, VOLUME from the archive.
    struct Case {
        std::int32_t seVolume, volume, word;
    };
    const Case cases[] = {
        {INT32_MAX, 100, INT32_MAX},
        {50331688, 1000, INT32_MAX},
        {INT32_MIN, 100, INT32_MIN},
        {INT32_MAX, INT32_MIN, INT32_MIN},
        {40, INT32_MAX, INT32_MAX},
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
    // A fade that ends at full level.
    host.seVolume = 1;
    sound.VOLUME = INT32_MAX;
    game->PlaySe(&sound, 0, 1, 0);
    game->UpdateSound();
    EXPECT_EQ(sound.player->volumeWord, INT32_MAX);
    music.VOLUME = INT32_MAX;
    game->PlayBgm(&music, 0, 1, 1, 0);
    game->UpdateSound();
    ASSERT_NE(host.last, nullptr);
    EXPECT_EQ(host.last->volume, INT32_MAX);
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

// A voice that says how many bytes it decoded to.
class SizedVoice : public ZT_SE_VOICE {
public:
    explicit SizedVoice(std::size_t bytes) : m_bytes(bytes) {}
    void Stop() override {}
    void SetLoop(bool) override {}
    void SetVolume(double) override {}
    void Play() override {}
    std::size_t DecodedBytes() const override { return m_bytes; }

private:
    std::size_t m_bytes;
};

// Each sound's file holds the bytes it decodes to as its first word, in MB: the host makes a
// voice of that size when it fits the room it is given, and records the room.
class SizedHost : public FakeHost {
public:
    std::unique_ptr<ZT_SE_VOICE> CreateSeVoice(const std::string& name, const std::uint8_t* bytes, std::size_t,
                                               std::size_t maxBytes) override {
        rooms.push_back(maxBytes);
        const std::size_t decoded = std::size_t{bytes[0]} << 20;
        if (decoded > maxBytes) {
            refused.push_back(name);
            return nullptr;
        }
        return std::make_unique<SizedVoice>(decoded);
    }
    std::vector<std::size_t> rooms;
    std::vector<std::string> refused;
};

} // namespace

using GameSoundBytes = ArchiveFixture;

TEST_F(GameSoundBytes, EachSoundAndAllTogetherStayWithinTheirDecodedBytes) {
    constexpr std::size_t MB = std::size_t{1} << 20;
    static_assert(ZT_MAX_SE_BYTES == 32 * MB && ZT_MAX_ALL_SE_BYTES == 32 * MB);
    // Sizes in MB, in the game's order; what each is given, and which play.
    const std::vector<std::uint8_t> sizes = {40, 20, 16, 5, 4, 3};
    const std::vector<std::size_t> rooms = {32 * MB, 32 * MB, 12 * MB, 12 * MB, 7 * MB, 3 * MB};
    const std::vector<std::string> refused = {"se/0.wav", "se/2.wav"};
    std::vector<std::pair<std::string, Bytes>> entries;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        entries.push_back({"se/" + std::to_string(i) + ".wav", Bytes{sizes[i], 0, 0, 0}});
    }
    MountArchive("se.dat", entries);
    QD_PROJECT project;
    project.MAXNORMAL = 10;
    project.MAXCRITICAL = 10;
    std::vector<std::unique_ptr<QD_SOUND>> sounds;
    for (const auto& [name, bytes] : entries) {
        sounds.push_back(std::make_unique<QD_SOUND>());
        sounds.back()->SOUNDNAME = name;
        sounds.back()->Acquire();
        qd_test::WaitUntil([&] { return sounds.back()->IsReady(); }, "loading the sound");
    }
    SizedHost host;
    {
        ZT_GAME game(project);
        game.host = &host;
        for (const auto& sound : sounds) {
            game.sound.sounds.Add(sound.get());
        }
        game.MakeSePlayers();
        EXPECT_EQ(host.rooms, rooms);
        EXPECT_EQ(host.refused, refused);
        EXPECT_EQ(game.sound.seBytes, 32 * MB) << "the last sound fills what is left exactly";
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            const bool plays = std::find(refused.begin(), refused.end(), entries[i].first) == refused.end();
            EXPECT_EQ(sounds[i]->player != nullptr, plays) << entries[i].first;
        }
    }
    for (const auto& sound : sounds) {
        sound->Release();
    }
}
