/*
 * Runs whole game steps without a window, files or devices by putting an in-memory host between
 * the test and ZT_GAME. A test builds stages, characters and groups through the project's factory,
 * then Steps feeds a held-key word to the host and advances the game. The host's public fields
 * serve both ways: some are answers set beforehand, others are counters and recordings read
 * afterwards. The recorder keeps words and stage seeds in memory, so a run can be recorded and
 * played back within one test.
 */
#pragma once
// Shared set-up of the game-flow tests: a project whose stages, characters and groups are made by
// the project's own factory, a manager, and an in-memory host whose recorder keeps each step's
// word and the stage seeds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "QD/qd_group.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_host.hpp"

// The trace mode drives the recorder: 2 stores each word, 1 plays stored words back, and any other
// value passes words through.
class FakeHost : public ZT_HOST {
public:
    ZT_HOST_WORDS& Words() override { return words; }
    void UpdateInput() override {
        // Both edges compare against the previous held word, so held must be replaced last. With
        // held 0b011 and nextHeld 0b110, pressed becomes 0b100 and released 0b001.
        words.pressed = nextHeld & ~words.held;
        words.released = words.held & ~nextHeld;
        words.held = nextHeld;
        ++inputReads;
    }
    std::int32_t TraceMode() const override { return mode; }
    void TraceSetMode(std::int32_t m) override {
        // Setting the current mode again changes nothing; otherwise a repeated call would erase
        // the recording or rewind the playback.
        if (m == mode) {
            return;
        }
        if (m == 2) {
            recorded.clear();
        }
        position = 0;
        mode = m;
    }
    std::uint32_t TraceStep(std::uint32_t word) override {
        if (mode == 2) {
            recorded.push_back(word);
        } else if (mode == 1) {
            // In playback the caller's word is ignored, and once the recording runs out every step
            // reads 0, as if no key were held.
            return position < recorded.size() ? recorded[position++] : 0u;
        }
        return word;
    }
    void TracePutMarker(std::int32_t stage, std::uint32_t seed) override {
        if (mode == 2) {
            // The stored index is that of the next word to be recorded. A marker put after three
            // words holds 3, so seeking to that stage resumes at recorded[3].
            seeds[stage] = {seed, recorded.size()};
        }
    }
    // Ends a recording only; playback stays in mode 1. The mode is changed directly, so position
    // is not rewound as TraceSetMode would do.
    void TraceEnd() override { mode = mode == 2 ? 0 : mode; }
    std::uint32_t TraceSeekStage(std::int32_t stage) override {
        const auto it = seeds.find(stage);
        if (it == seeds.end()) {
            // An unknown stage moves playback to the end, so later steps read 0. The returned 0
            // looks the same as a recorded seed of 0.
            position = recorded.size();
            return 0;
        }
        position = it->second.second;
        return it->second.first;
    }
    void TraceGetReserved(Reserved& out) const override { out = reserved; }
    void TraceSetReserved(const Reserved& in) override { reserved = in; }
    bool TraceDemoLoad(std::int32_t, std::int32_t&) override { return false; }
    bool TraceReplayLoad(std::int32_t, std::int32_t) override { return false; }
    bool TraceReplayFileLoad(std::int32_t&) override {
        ++replayFileLoads;
        return replayFileLoadable;
    }
    void TraceReplaySave(std::int32_t, std::int32_t) override { ++replaySaves; }
    void ScoreClear() override { ++scoreClears; }
    void ScoreLoad() override { ++scoreLoads; }
    void ScoreSave() override { ++scoreSaves; }
    // The parameter hides the member of the same name, so the playback position is untouched.
    bool ScoreInsert(std::int32_t, ZT_RUN_RESULT&, std::int32_t& position) override {
        ++inserts;
        position = 0;
        return ranks;
    }
    bool ScoreReplayOf(std::int32_t, std::int32_t, ZT_RANKED_REPLAY&) const override { return false; }
    // A silent stream that counts its pauses and resumes into the host.
    class CountingStream : public ZT_SILENT_MUSIC_STREAM {
    public:
        explicit CountingStream(FakeHost& owner) : m_owner(owner) {}
        void Pause() override {
            ++m_owner.bgmPauses;
            ZT_SILENT_MUSIC_STREAM::Pause();
        }
        void Resume() override {
            ++m_owner.bgmResumes;
            ZT_SILENT_MUSIC_STREAM::Resume();
        }

    private:
        // A plain reference, so the host must outlive each stream it creates.
        FakeHost& m_owner;
    };
    std::unique_ptr<ZT_MUSIC_STREAM> CreateMusicStream() override { return std::make_unique<CountingStream>(*this); }
    void DrawPlayArea(ZT_GAME&) override { ++draws; }
    // Pad 0 is connected when padConnected is set; vibration pauses and resumes are counted.
    bool PadConnected(std::int32_t pad) const override { return padConnected && pad == 0; }
    void PadPauseVibration(std::int32_t) override { ++vibrationPauses; }
    void PadResumeVibration(std::int32_t) override { ++vibrationResumes; }
    std::uint32_t TickCount() override { return tick; }
    bool EndRequested() override { return endRequested; }

    ZT_HOST_WORDS words;
    std::uint32_t nextHeld = 0;
    std::int32_t inputReads = 0;
    std::int32_t mode = 0;
    std::vector<std::uint32_t> recorded;
    std::size_t position = 0;
    // Stage number to its seed and the index in recorded where its words begin.
    std::map<std::int32_t, std::pair<std::uint32_t, std::size_t>> seeds;
    Reserved reserved{};
    std::int32_t scoreSaves = 0;
    std::int32_t scoreClears = 0, scoreLoads = 0;
    bool endRequested = false; // what EndRequested answers
    std::int32_t inserts = 0, replaySaves = 0, replayFileLoads = 0;
    bool ranks = false;              // what ScoreInsert answers
    bool replayFileLoadable = false; // what TraceReplayFileLoad answers
    std::int32_t bgmPauses = 0, bgmResumes = 0;
    bool padConnected = false;
    std::int32_t vibrationPauses = 0, vibrationResumes = 0;
    std::int32_t draws = 0;
    std::uint32_t tick = 1234;
};

class GameTest : public ::testing::Test {
protected:
    GameTest() {
        // The pool limits are set before the game is built, so its constructor sees them.
        project.MAXNORMAL = 50;
        project.MAXCRITICAL = 10;
        game = std::make_unique<ZT_GAME>(project);
        game->host = &host;
    }
    // Destroys the game while the host and project it was given still exist.
    ~GameTest() override { game.reset(); }

    // A stage of the sequence (or a scene stage when `sequence` is false) with one layer.
    QD_STAGE* AddStage(std::int32_t totalTime = 100, bool sequence = true) {
        auto* stage = static_cast<QD_STAGE*>(project.CreateMng(QD_KIND_STAGE));
        stage->TOTALTIME = totalTime;
        stage->SHADOWED = false;
        if (sequence) {
            project.stages.Add(QD_MNG_REF{stage->GUID, stage});
        }
        return stage;
    }
    // A recorded game in play, with title and ranking stages to come back to; returns the title.
    QD_STAGE* StartRecordedPlay() {
        QD_STAGE* play = AddStage(100000);
        QD_STAGE* title = AddStage(100000, false);
        QD_STAGE* rankingStage = AddStage(100000, false);
        project.STAGETITLE = QD_MNG_REF{title->GUID, title};
        project.STAGERANKING = QD_MNG_REF{rankingStage->GUID, rankingStage};
        project.EXECREPLAY = true;
        host.ranks = true;
        host.replayFileLoadable = true;
        // The scene change is requested by hand, after the references and host answers are in
        // place, and the single step below lets the game act on it.
        game->scene.current = ZT_SCENE::Boot;
        game->scene.request = ZT_SCENE_REQUEST::MainStage;
        game->scene.requestTarget = play;
        Steps(1);
        return title;
    }
    QD_OBJECT* AddCharacter(std::uint32_t attrib = 0) {
        auto* def = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
        def->ATTRIB = attrib;
        def->role = QD_OBJKIND_ENEMY_AIR;
        return def;
    }
    // A time placement of a character, or of a group when `group` is given.
    QD_STAGE_PLACE& Place(QD_STAGE& stage, std::int32_t time, QD_OBJECT* def, QD_GROUP* group = nullptr) {
        auto place = std::make_unique<QD_STAGE_PLACE>();
        place->TIME = time;
        // A group takes precedence, and def is then not read and may be null.
        if (group != nullptr) {
            place->MODE = 1;
            place->GROUPGUID = QD_MNG_REF{group->GUID, group};
        } else {
            place->OBJECTGUID = QD_MNG_REF{def->GUID, def};
        }
        stage.places.push_back(std::move(place));
        // The vector holds pointers, so this reference stays valid when more placements are added.
        return *stage.places.back();
    }
    QD_GROUP* AddGroup(QD_OBJECT* member, std::vector<std::int32_t> delays) {
        auto* group = static_cast<QD_GROUP*>(project.CreateMng(QD_KIND_GROUP));
        // One member per delay, all of the same character: delays {0, 10, 20} give three members,
        // an empty list none.
        for (const std::int32_t delay : delays) {
            QD_GROUP_FORM form;
            form.DELAY = delay;
            form.OBJECTGUID = member->GUID;
            form.object = member;
            group->members.push_back(form);
        }
        return group;
    }
    // Runs n steps with the held word.
    void Steps(std::int32_t n, std::uint32_t held = 0) {
        // The same word is held throughout, so this input read reports a press only on the first
        // pass. A later call with the default word releases the keys.
        for (std::int32_t i = 0; i < n; ++i) {
            host.nextHeld = held;
            host.UpdateInput();
            game->Step();
        }
    }
    // Matches by definition pointer and counts each listed object, including dying ones.
    std::int32_t CountOf(const QD_OBJECT* def) const {
        std::int32_t n = 0;
        for (const ZT_OBJECT* o : game->lists.objects) {
            n += o->Def == def ? 1 : 0;
        }
        return n;
    }

    QD_PROJECT project;
    FakeHost host;
    std::unique_ptr<ZT_GAME> game;
};
