// QD_SOUND and QD_MUSIC: keys, defaults and the sound's media protocol over an archive.
#include "QD/qd_sound.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "QD/qd_music.hpp"
#include "QD/qd_project.hpp"
#include "archive_fixture.hpp"
#include "mng_round_trip.hpp"
#include "wait_until.hpp"

namespace {

// A read that Acquire starts may still be running when it returns, so the archive tests poll here
// before they look at the bytes.
void WaitUntilReady(QD_MNG& mng) {
    qd_test::WaitUntil([&] { return mng.IsReady(); }, "loading the asset");
}

} // namespace

TEST(QD_SOUND, DefaultsOfTheFactoryAndOfAnEmptyNode) {
    QD_PROJECT project;
    auto* sound = QD_MngCast<QD_SOUND>(project.CreateMng(QD_KIND_SOUND));
    auto* music = QD_MngCast<QD_MUSIC>(project.CreateMng(QD_KIND_MUSIC));
    EXPECT_EQ(sound->VOLUME, 100);
    EXPECT_EQ(music->VOLUME, 100);

    // Stale values are put in first, so the checks below fail if Load merely skips a key that the
    // node lacks.
    sound->SOUNDNAME = "old.wav";
    music->MUSICNAME = "old.ogg";
    music->fading = 1;
    sound->Load(QD_NODE::Empty());
    music->Load(QD_NODE::Empty());
    EXPECT_EQ(sound->VOLUME, 0) << "a sound stored without VOLUME is silent";
    EXPECT_EQ(sound->SOUNDNAME, "");
    EXPECT_EQ(music->VOLUME, 0);
    EXPECT_EQ(music->MUSICNAME, "");
    EXPECT_EQ(music->fading, 0);
}

TEST(QD_SOUND, SaveLoadSaveGivesTheSameBytes) {
    QD_SOUND sound;
    sound.TITLE = "hit";
    sound.GUID = 12;
    sound.VOLUME = 250; // not clamped
    sound.SOUNDNAME = "se/\x83\x5C.wav"; // code page 932, kept as bytes
    const auto soundCopy = ExpectStableRoundTrip(sound);
    EXPECT_EQ(soundCopy->VOLUME, 250);
    EXPECT_EQ(soundCopy->SOUNDNAME, sound.SOUNDNAME);

    QD_MUSIC music;
    // A negative volume passes through unchanged too, so code that plays music cannot assume a
    // range.
    music.VOLUME = -3;
    music.MUSICNAME = "bgm/stage1.ogg";
    const auto musicCopy = ExpectStableRoundTrip(music);
    EXPECT_EQ(musicCopy->VOLUME, -3);
    EXPECT_EQ(musicCopy->MUSICNAME, "bgm/stage1.ogg");

    QD_NODE saved;
    sound.Save(saved);
    // The order of keys is part of the stored form: the asset's own keys follow the common ones,
    // of which EDIT is the last.
    EXPECT_TRUE(EndsWithKeys(saved, {"EDIT", "VOLUME", "SOUNDNAME"}));
    QD_NODE savedMusic;
    music.Save(savedMusic);
    EXPECT_TRUE(EndsWithKeys(savedMusic, {"EDIT", "VOLUME", "MUSICNAME"}));
}

TEST(QD_SOUND, CollectFilesAddsANameUnlessEmpty) {
    QD_SOUND sound;
    QD_MUSIC music;
    QD_FILE_LIST files;
    sound.CollectFiles(files);
    music.CollectFiles(files);
    EXPECT_TRUE(files.empty());
    sound.SOUNDNAME = "a.wav";
    music.MUSICNAME = "b.ogg";
    // Both assets append to the list they are given, so the result follows the order of the calls.
    sound.CollectFiles(files);
    music.CollectFiles(files);
    EXPECT_EQ(files, (QD_FILE_LIST{"a.wav", "b.ogg"}));
}

TEST(QD_SOUND, MusicIgnoresTheMediaProtocol) {
    QD_MUSIC music;
    music.MUSICNAME = "bgm.ogg";
    music.Acquire();
    EXPECT_TRUE(music.IsReady());
    music.Finish();
    music.Release();
    // A second Release without a matching Acquire must be harmless here, since music keeps no
    // count that could go wrong.
    music.Release();
    EXPECT_TRUE(music.IsReady());
}

using QD_SOUND_Archive = ArchiveFixture;

// The count runs 0, 1, 2, then 1 and 0 on the releases; the bytes are dropped on the step to 0.
// Finish may be repeated without changing the count.
TEST_F(QD_SOUND_Archive, BytesLiveFromTheFirstAcquireToTheLastRelease) {
    const Bytes wave = {'R', 'I', 'F', 'F', 1, 2, 3};
    MountArchive("se.dat", {{"se/hit.wav", wave}});
    QD_SOUND sound;
    sound.SOUNDNAME = "se/hit.wav";

    sound.Release(); // never acquired: nothing happens
    EXPECT_EQ(sound.media.References(), 0);

    sound.Acquire();
    sound.Acquire();
    WaitUntilReady(sound);
    sound.Finish();
    sound.Finish(); // the second does nothing
    // This stops the test before a null pointer is used to build the copy below.
    ASSERT_NE(sound.media.Bytes(), nullptr);
    EXPECT_EQ(Bytes(sound.media.Bytes(), sound.media.Bytes() + sound.media.Size()), wave);
    sound.Release();
    EXPECT_NE(sound.media.Bytes(), nullptr) << "one acquisition is still out";
    sound.Release();
    EXPECT_EQ(sound.media.Bytes(), nullptr);

    sound.Acquire(); // fetched again after the last release
    WaitUntilReady(sound);
    // The size is known once the read is ready; Finish has not been called in this round.
    EXPECT_EQ(sound.media.Size(), static_cast<std::int32_t>(wave.size()));

    // Loading the definition again starts afresh: no bytes, no acquisitions, no read in flight.
    sound.Release();
    // Load follows without a wait, so the read may still be under way and has to be given up. A
    // request of -1 means that none is held.
    sound.Acquire();
    QD_NODE node;
    node.WriteString("SOUNDNAME", "se/hit.wav");
    sound.Load(node);
    EXPECT_EQ(sound.media.Request(), -1);
    EXPECT_EQ(sound.media.Bytes(), nullptr);
    EXPECT_EQ(sound.media.References(), 0);
    // The reload already set the count to 0, so this Release, belonging to the earlier Acquire,
    // must not take it to -1.
    sound.Release();
    EXPECT_EQ(sound.media.References(), 0);
}

TEST_F(QD_SOUND_Archive, ANameNoArchiveHoldsIsReadyWithoutBytes) {
    MountArchive("se.dat", {{"se/hit.wav", Bytes{1}}});
    // A missing file and an empty name both have to report ready at once; otherwise anything
    // waiting for the asset would never go on.
    for (const char* name : {"se/missing.wav", ""}) {
        SCOPED_TRACE(name);
        QD_SOUND sound;
        sound.SOUNDNAME = name;
        sound.Acquire();
        EXPECT_TRUE(sound.IsReady());
        sound.Finish();
        EXPECT_EQ(sound.media.Bytes(), nullptr);
        sound.Release();
    }
}
