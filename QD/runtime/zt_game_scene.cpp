// The game's scenes: title, ranking, name entry, player select, opening, stages, ending and the
// replay file, each a sub-state machine over the project's scene stages.
#include <algorithm>

#include "framework/core/base/error.hpp"

#include "QD/qd_layout.hpp"
#include "QD/qd_layout_ranking.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_layout.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_load.hpp"
#include "QD/runtime/zt_player.hpp"

namespace {

constexpr std::uint32_t kButtons1To4 = 0xFu;
constexpr std::uint32_t kButtons1To8 = 0xFFu;
constexpr std::int32_t kEarlyEnd = 10000;
constexpr std::int32_t kMaxDemos = 100;
constexpr std::int32_t kMaxScenePasses = 1000;

QD_STAGE* SceneStageOf(const QD_MNG_REF& ref) { return ref.Get<QD_STAGE>(); }

} // namespace

void ZT_GAME::SeedRandom() {
    project->random[0].Seed(host->TickCount() ^ 0x50b41d78u);
    project->random[1].Seed(0x2e456781u);
    project->random[2].Seed(host->TickCount() ^ 0x5cb43d78u);
    replayHeader = {0, 0, 0, -1};
}

void ZT_GAME::ClearMasks() noexcept {
    held = pressed = released = previousHeld = 0;
    repeatCounter = 0;
    repeatMask = 0;
}

void ZT_GAME::ChangePlayer() {
    if (selectedPlayer < 0 || selectedPlayer >= project->players.Count()) {
        return;
    }
    QD_PLAYER* def = project->players[selectedPlayer].Get<QD_PLAYER>();
    if (def == nullptr) {
        return;
    }
    const ZT_PLAYER* old = players.Count() > 0 ? players[0] : nullptr;
    auto* next = new ZT_PLAYER(this, def);
    next->continues = old != nullptr ? old->continues : project->PARAM[2];
    next->remains = old != nullptr ? old->remains : project->PARAM[0];
    next->bombs = old != nullptr ? old->bombs : project->PARAM[1];
    next->score = old != nullptr ? old->score : 0;
    next->money = old != nullptr ? old->money : 0;
    if (old != nullptr) {
        delete old;
        players[0] = next;
    } else {
        players.Add(next);
    }
    def->CollectObjects();
    ZT_LoadAsset(*def);
}

void ZT_GAME::DeletePlayers() {
    for (ZT_PLAYER* p : players) {
        delete p;
    }
    players.Clear();
}

std::int32_t ZT_GAME::RankingType() const noexcept {
    if (project->RANKINGMETHOD != 0) {
        return 0;
    }
    // The store has types 0 to 9; a player beyond the tenth ranks with the tenth.
    const std::int32_t top = std::min(project->players.Count(), 10);
    return std::clamp(selectedPlayer, 0, std::max(0, std::min(top, 9)));
}

void ZT_GAME::TakeRecordedReserved() {
    reservedBackup = reservedData;
    reservedBackedUp = true;
    ZT_HOST::Reserved block{};
    host->TraceGetReserved(block);
    reservedData = block;
}

void ZT_GAME::StopReplay() {
    if (reservedBackedUp) {
        reservedData = reservedBackup;
        reservedBackedUp = false;
    }
    if (host->TraceMode() != 0) {
        host->TraceSetMode(0);
    }
    replaySpeed = 1;
    replaying = false;
}

void ZT_GAME::StartRecordedGame(std::int32_t nextScene) {
    CreatePlayer(selectedPlayer);
    host->TraceSetReserved(reservedData);
    SeedRandom();
    replaying = false;
    recording = true;
    demo = false;
    scene = nextScene;
}

bool ZT_GAME::LoadNextDemo() {
    for (std::int32_t tries = 0; tries < kMaxDemos; ++tries) {
        const std::int32_t number = demoCounter;
        demoCounter = demoCounter >= 99 ? 0 : demoCounter + 1;
        if (!host->TraceDemoLoad(number, selectedPlayer)) {
            continue;
        }
        TakeRecordedReserved();
        SeedRandom();
        replaying = true;
        demo = true;
        demoCountdown = project->DEMOSEC * 60;
        return true;
    }
    return false;
}

std::int32_t ZT_GAME::UpdateScene() {
    // A scene request from a script or the options.
    if (sceneRequestTarget != nullptr && !continueScreen && !paused && !demo) {
        if (replaying) {
            StopReplay();
        } else if (recording) {
            recording = false;
            host->TraceEnd();
        }
        EndStage();
        DeletePlayers();
        sceneSub = 0;
        stageIndex = 0;
        stagesPlayed = 0;
        switch (sceneRequest) {
        case 2: scene = 1; break;
        case 3: StartRecordedGame(4); break;
        case 4: StartRecordedGame(5); break;
        case 5: scene = 7; break;
        case 6: scene = 2; break;
        case 7: StartRecordedGame(6); break;
        case 8:
            if (LoadNextDemo()) {
                CreatePlayer(selectedPlayer);
                EndStage();
                scene = 6;
            }
            break;
        case 17: scene = 10; break;
        default: break;
        }
    }
    sceneRequest = -1;
    sceneRequestTarget = nullptr;

    // Scene steps until one lets the world step. Every scene change passes a sub-state 0 that
    // starts a stage or leaves, so a project without stages cannot loop here for ever: scene 6
    // without any stage ends the game (see SceneStage).
    for (std::int32_t pass = 0;; ++pass) {
        if (pass >= kMaxScenePasses) {
            // A step needs a dozen passes at most; more means no scene can ever start a stage.
            throw hvn::Error(U"The game's scenes never let a step run: no scene of the project has a stage to show");
        }
        std::int32_t run = 0;
        switch (scene) {
        case 0:
            SeedRandom();
            replaying = recording = demo = endedEarly = false;
            scene = 1;
            sceneSub = 0;
            break;
        case 1: run = SceneTitle(); break;
        case 2: run = SceneRanking(); break;
        case 3: run = SceneNameEntry(); break;
        case 4: {
            const std::uint32_t p = host->Words().pressed;
            if (sceneSub == 0) {
                selectedPlayer = 0;
                QD_STAGE* s = SceneStageOf(project->STAGEPLAYER);
                StartStage(s);
                sceneSub = s != nullptr ? 1 : 999;
            } else if (sceneSub == 1) {
                if (stageFrame > stage->TOTALTIME) {
                    sceneSub = 999;
                } else if (SystemButton(5, p) && !stage->BUTTON) {
                    host->Words().pressed &= ~SystemBit(5);
                    sceneSub = 998;
                } else {
                    run = 1;
                }
            } else {
                const bool back = sceneSub == 998;
                EndStage();
                scene = back ? 1 : 5;
                sceneSub = 0;
                if (!back) {
                    stageIndex = stagesPlayed = 0;
                }
            }
            break;
        }
        case 5:
        case 7: {
            const std::uint32_t p = host->Words().pressed;
            const bool ending = scene == 7;
            if (sceneSub == 0) {
                if (ending && replaying) {
                    sceneSub = 998;
                } else if (ending && endedEarly) {
                    sceneSub = 999;
                } else {
                    QD_STAGE* s = SceneStageOf(ending ? project->STAGEED : project->STAGEOP);
                    StartStage(s);
                    sceneSub = s != nullptr ? 1 : 999;
                }
            } else if (sceneSub == 1) {
                if (stageFrame > stage->TOTALTIME) {
                    sceneSub = 999;
                } else if ((p & kButtons1To4) != 0 && !stage->BUTTON) {
                    host->Words().pressed &= ~kButtons1To4;
                    sceneSub = 999;
                } else {
                    run = 1;
                }
            } else if (sceneSub == 998) {
                EndStage();
                scene = demo ? 1 : 2;
                demo = false;
                replaying = false;
                sceneSub = 0;
                stageIndex = stagesPlayed = 0;
            } else if (!ending) {
                CreatePlayer(selectedPlayer);
                EndStage();
                scene = 6;
                sceneSub = 0;
                stageIndex = stagesPlayed = 0;
            } else {
                EndStage();
                scene = 3;
                sceneSub = 0;
                stageIndex = stagesPlayed = 0;
            }
            break;
        }
        case 6: run = SceneStage(); break;
        case 10: run = SceneReplayFile(); break;
        default:
            // Scenes 8 and 9 are not used; an unknown scene goes back to the title.
            scene = 1;
            sceneSub = 0;
            break;
        }
        if (run == 1) {
            return 1;
        }
    }
}

std::int32_t ZT_GAME::SceneTitle() {
    ZT_HOST_WORDS& device = host->Words();
    switch (sceneSub) {
    case 0: {
        systemData.fill(0);
        replaying = demo = false;
        demoCountdown = project->AUTOSEC * 60;
        QD_STAGE* s = SceneStageOf(project->STAGETITLE);
        StartStage(s);
        sceneSub = s != nullptr ? 1 : 999;
        return 0;
    }
    case 1:
        if (SystemButton(4, device.pressed) && !stage->BUTTON) {
            device.pressed &= ~SystemBit(4);
            host->TraceSetReserved(reservedData);
            SeedRandom();
            replaying = false;
            recording = true;
            demo = false;
            sceneSub = 999;
            return 0;
        }
        if (SystemButton(7, device.pressed) && !stage->BUTTON) {
            device.pressed &= ~SystemBit(7);
            sceneSub = 997;
            return 0;
        }
        if (device.held != 0) {
            demoCountdown = project->AUTOSEC * 60;
        }
        if (project->AUTODEMO && --demoCountdown <= 0 && LoadNextDemo()) {
            sceneSub = 998;
            return 0;
        }
        return 1;
    case 997:
        EndStage();
        scene = 2;
        sceneSub = 0;
        return 0;
    case 998:
        return PlayLoadedDemo();
    default:
        EndStage();
        scene = 4;
        sceneSub = 0;
        return 0;
    }
}

// A demo was loaded in the title or the ranking: its play starts at the first stage.
std::int32_t ZT_GAME::PlayLoadedDemo() {
    CreatePlayer(selectedPlayer);
    EndStage();
    scene = 6;
    sceneSub = 0;
    stageIndex = stagesPlayed = 0;
    return 0;
}

std::int32_t ZT_GAME::SceneRanking() {
    ZT_HOST_WORDS& device = host->Words();
    switch (sceneSub) {
    case 0: {
        rankingCommand = 0;
        systemData.fill(0);
        QD_STAGE* s = SceneStageOf(project->STAGERANKING);
        StartStage(s);
        sceneSub = s != nullptr ? 1 : 999;
        return 0;
    }
    case 1: {
        const std::int32_t cursor = layoutHighlight;
        const bool decide = SystemButton(4, device.pressed) && !stage->BUTTON;
        if (cursor >= 0 && (decide || rankingCommand == 15)) {
            rankingCommand = 0;
            device.pressed &= ~SystemBit(4);
            ZT_RANKED_REPLAY entry;
            bool loaded = false;
            if (host->ScoreReplayOf(RankingType(), cursor, entry) && entry.replay != -1 && project->EXECREPLAY) {
                selectedPlayer = entry.playerType;
                loaded = host->TraceReplayLoad(entry.replay, selectedPlayer);
            }
            if (loaded) {
                TakeRecordedReserved();
                SeedRandom();
                replayHeader[0] = entry.replayABC[0];
                replayHeader[1] = entry.replayABC[1];
                replayHeader[2] = entry.replayABC[2];
                recording = demo = false;
                replaying = true;
                sceneSub = 998;
                return 0;
            }
            if (fades[0].value == 255 || fades[1].value == 255) {
                sceneSub = 997;
                return 0;
            }
            return 1;
        }
        if (SystemButton(5, device.pressed) && !stage->BUTTON) {
            device.pressed &= ~SystemBit(5);
            sceneSub = 999;
            return 0;
        }
        if (rankingCommand == 16) {
            sceneSub = 999;
            return 0;
        }
        return 1;
    }
    case 997:
        EndStage();
        sceneSub = 0;
        return 0;
    case 998:
        rankingCommand = 0;
        return PlayLoadedDemo();
    default:
        // The ranking's own time-out must not reach the next name entry, which reads 16 as its
        // time-out too.
        rankingCommand = 0;
        EndStage();
        scene = 1;
        sceneSub = 0;
        return 0;
    }
}

std::int32_t ZT_GAME::SceneNameEntry() {
    switch (sceneSub) {
    case 0: {
        QD_STAGE* s = SceneStageOf(project->STAGERANKING);
        sceneSub = 999;
        if (s == nullptr || !entryRanked) {
            return 0;
        }
        nameEntry = true;
        StartStage(s);
        layoutNameEntry = true;
        layoutCountdown = project->NAMEINPUT ? 0 : std::max(1, project->FPS * 4);
        if (layout != nullptr) {
            for (QD_LAYOUT_PARTS* part : layout->Parts()) {
                if (part == nullptr || part->type != QD_PART_RANKING) {
                    continue;
                }
                auto& ranking = static_cast<QD_LAYOUT_RANKING&>(*part);
                if (rankingPosition < ranking.ALLNUM && ranking.DISPNUM > 0) {
                    ranking.firstShown = rankingPosition - rankingPosition % ranking.DISPNUM;
                    ranking.highlightedRow = rankingPosition % ranking.DISPNUM;
                    layoutHighlight = rankingPosition;
                } else {
                    layoutNameEntry = false;
                }
            }
        }
        if (layoutNameEntry) {
            sceneSub = 1;
        }
        return 0;
    }
    case 1:
        // The layout's ranking part runs the entry and ends it; without a layout a script's
        // ranking time-out ends it.
        if (hud == nullptr && rankingCommand == 16) {
            layoutNameEntry = false;
        }
        if (layoutNameEntry) {
            return 1;
        }
        if (project->EXECREPLAY) {
            host->TraceReplaySave(lastReplayNumber, selectedPlayer);
        }
        host->ScoreSave();
        sceneSub = 999;
        return 0;
    default:
        EndStage();
        scene = 1;
        sceneSub = 0;
        nameEntry = false;
        return 0;
    }
}

std::int32_t ZT_GAME::SceneStage() {
    ZT_HOST_WORDS& device = host->Words();
    if (sceneSub == 0) {
        const std::int32_t length = project->stages.Count();
        if (length > 0 && stageIndex >= length) {
            // The game is over: rank it, save, and show the ending.
            if (recording) {
                host->TraceEnd();
                recording = false;
                entryRanked = false;
                lastReplayNumber = -1;
                if (players.Count() > 0) {
                    ZT_RUN_RESULT run;
                    run.score = players[0]->score;
                    run.stage = stageIndex >= kEarlyEnd ? stageIndex - kEarlyEnd : -1;
                    run.playerType = selectedPlayer;
                    run.replayABC = {replayHeader[0], replayHeader[1], replayHeader[2]};
                    run.replay = replayHeader[3];
                    run.nameEntry = project->NAMEINPUT;
                    entryRanked = host->ScoreInsert(RankingType(), run, rankingPosition);
                    lastReplayNumber = run.replay;
                }
                if (project->EXECREPLAY) {
                    host->TraceReplaySave(lastReplayNumber, selectedPlayer);
                }
                host->ScoreSave();
            }
            if (replaying) {
                ClearMasks();
                host->TraceSetMode(0);
                if (reservedBackedUp) {
                    reservedData = reservedBackup;
                    reservedBackedUp = false;
                }
                replaySpeed = 1;
            }
            DeletePlayers();
            scene = 7;
            sceneSub = 0;
            endedEarly = stageIndex >= kEarlyEnd;
            return 0;
        }
        if (playerChangeRequest) {
            playerChangeRequest = false;
            ChangePlayer();
        }
        QD_STAGE* next = nullptr;
        if (length > 0 && stageIndex >= 0) {
            next = project->stages[stageIndex].Get<QD_STAGE>();
        }
        if (next == nullptr) {
            next = project->FindMngAs<QD_STAGE>(-3);
        }
        if (next == nullptr && length == 0) {
            // Nothing could ever be played: the scenes would pass through here without end.
            throw hvn::Error(U"The project has no stage to play: the stage list is empty and there is no default stage");
        }
        if (next == nullptr) {
            // This entry of the sequence names no stage: the game ends early.
            stageIndex += kEarlyEnd;
            return 0;
        }
        StartStage(next);
        if (!project->NOFADEIN) {
            fades[0].start = 255;
            fades[0].end = 0;
            fades[0].value = 255;
            fades[0].colour = 0;
            fades[0].step = 0;
            fades[0].length = 30;
        }
        if (replaying) {
            ClearMasks();
            if (host->TraceMode() != 1) {
                host->TraceSetMode(1);
            }
            project->random[0].Seed(host->TraceSeekStage(stagesPlayed));
        } else if (recording) {
            const std::uint32_t seed = project->random[0].Next();
            ClearMasks();
            host->TraceSetMode(2);
            host->TracePutMarker(stagesPlayed, seed);
            project->random[0].Seed(seed);
        }
        sceneSub = 1;
        return 0;
    }
    if (sceneSub == 1) {
        if (replaying) {
            bool interrupt = (device.pressed & kButtons1To8) != 0;
            if (demo) {
                interrupt = --demoCountdown <= 0 || interrupt;
            }
            if (interrupt) {
                device.pressed &= ~kButtons1To8;
                stageIndex += kEarlyEnd;
                sceneSub = 999;
                return 0;
            }
        }
        if (continueScreen || stage == nullptr) {
            return 1;
        }
        if (stageFrame > stage->TOTALTIME) {
            stageIndex = nextStageOverride != -1 ? nextStageOverride : stageIndex + 1;
            ++stagesPlayed;
            sceneSub = 999;
            return 0;
        }
        return 1;
    }
    EndStage();
    sceneSub = 0;
    return 0;
}

std::int32_t ZT_GAME::SceneReplayFile() {
    if (host->TraceReplayFileLoad(selectedPlayer)) {
        TakeRecordedReserved();
        SeedRandom();
        ZT_RANKED_REPLAY first;
        const std::int32_t number = replayHeader[3];
        if (host->ScoreReplayOf(0, 0, first)) {
            replayHeader = {first.replayABC[0], first.replayABC[1], first.replayABC[2], number};
        }
        recording = demo = false;
        replaying = true;
        CreatePlayer(selectedPlayer);
        rankingCommand = 0;
        scene = 6;
        stageIndex = stagesPlayed = 0;
    } else {
        scene = 1;
    }
    sceneSub = 0;
    return 0;
}
