// The game's scenes: title, ranking, name entry, player select, opening, stages, ending and the
// replay file, each a sub-state machine over the project's scene stages.
#include <algorithm>
#include <utility>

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
// Added to stage.index to end a game early while keeping the stage reached: leaving at index 3
// gives 10003, which is past the end of the list, and SceneStage subtracts it again to rank stage
// 3.
constexpr std::int32_t kEarlyEnd = 10000;
// One try for each demo number from 0 to 99.
constexpr std::int32_t kMaxDemos = 100;
constexpr std::int32_t kMaxScenePasses = 1000;

QD_STAGE* SceneStageOf(const QD_MNG_REF& ref) { return ref.Get<QD_STAGE>(); }

} // namespace

// Streams 0 and 2 vary with the tick count, while stream 1 starts the same each time. The replay
// header is reset as well, its last value to -1 for no replay number, so callers that load a
// header must fill it after this call.
void ZT_GAME::SeedRandom() {
    project->random[0].Seed(host->TickCount() ^ 0x50b41d78u);
    project->random[1].Seed(0x2e456781u);
    project->random[2].Seed(host->TickCount() ^ 0x5cb43d78u);
    replay.header = {0, 0, 0, -1};
}

// Recording and playback both clear the input as a stage starts, so a button held from the stage
// before cannot make the two begin from different states.
void ZT_GAME::ClearMasks() noexcept {
    input.held = input.pressed = input.released = input.previousHeld = 0;
    input.repeatCounter = 0;
    input.repeatMask = 0;
}

// Swaps in the selected player between stages. Continues, remains, bombs, score and money carry
// over from the old player, or start from the project's values when there is none. An invalid
// selection leaves the old player in place.
void ZT_GAME::ChangePlayer() {
    if (stage.selectedPlayer < 0 || stage.selectedPlayer >= project->players.Count()) {
        return;
    }
    QD_PLAYER* def = project->players[stage.selectedPlayer].Get<QD_PLAYER>();
    if (def == nullptr) {
        return;
    }
    const ZT_PLAYER* old = lists.players.Count() > 0 ? lists.players[0] : nullptr;
    auto* next = new ZT_PLAYER(this, def);
    next->continues = old != nullptr ? old->continues : project->PARAM[QD_PROJPARAM_CONTINUES];
    next->remains = old != nullptr ? old->remains : project->PARAM[QD_PROJPARAM_REMAINS];
    next->bombs = old != nullptr ? old->bombs : project->PARAM[QD_PROJPARAM_BOMBS];
    next->score = old != nullptr ? old->score : 0;
    next->money = old != nullptr ? old->money : 0;
    if (old != nullptr) {
        // Deleted only after its counters were copied; the new player takes over the same slot, so
        // the list keeps no dangling pointer.
        delete old;
        lists.players[0] = next;
    } else {
        lists.players.Add(next);
    }
    def->CollectObjects();
    ZT_LoadAsset(*def);
}

void ZT_GAME::DeletePlayers() {
    for (ZT_PLAYER* p : lists.players) {
        delete p;
    }
    lists.players.Clear();
}

// Any nonzero RANKINGMETHOD puts all players in one shared table, type 0.
std::int32_t ZT_GAME::RankingType() const noexcept {
    if (project->RANKINGMETHOD != 0) {
        return 0;
    }
    // The store has types 0 to 9; a player beyond the tenth ranks with the tenth.
    const std::int32_t top = std::min(project->players.Count(), 10);
    // With twelve players and number 11 selected, top is 10 and the result is 9. An empty player
    // list or a negative selection gives 0.
    return std::clamp(stage.selectedPlayer, 0, std::max(0, std::min(top, 9)));
}

// Puts the recording's reserved data in place of the live data, so that playback starts from what
// the recorded game had. The backup holds one copy, so it must be restored by StopReplay or by the
// game-over branch of SceneStage before this runs again.
void ZT_GAME::TakeRecordedReserved() {
    vars.reservedBackup = vars.reservedData;
    vars.reservedBackedUp = true;
    ZT_HOST::Reserved block{};
    host->TraceGetReserved(block);
    vars.reservedData = block;
}

// Breaks off a replay when a scene request takes over. The reserved data is restored only if a
// backup was taken, so the flag guards against copying back a stale one.
void ZT_GAME::StopReplay() {
    if (vars.reservedBackedUp) {
        vars.reservedData = vars.reservedBackup;
        vars.reservedBackedUp = false;
    }
    if (host->TraceMode() != 0) {
        host->TraceSetMode(0);
    }
    replay.speed = 1;
    replay.replaying = false;
}

// Prepares a fresh recorded game. The reserved data is given to the trace before play can change
// it, which is what TakeRecordedReserved later reads back. Here recording is only a flag:
// SceneStage switches the trace itself on when a stage starts.
void ZT_GAME::StartRecordedGame(ZT_SCENE nextScene) {
    CreatePlayer(stage.selectedPlayer);
    host->TraceSetReserved(vars.reservedData);
    SeedRandom();
    replay.replaying = false;
    replay.recording = true;
    replay.demo = false;
    scene.current = nextScene;
}

// Tries the demo numbers in turn from where the last call stopped, and gives up after one full
// round. On success the caller still has to create the player and enter the stage scene.
bool ZT_GAME::LoadNextDemo() {
    for (std::int32_t tries = 0; tries < kMaxDemos; ++tries) {
        const std::int32_t number = replay.demoCounter;
        // Moved on before the load, so a missing demo is passed over and the next call continues
        // with a different number.
        replay.demoCounter = replay.demoCounter >= 99 ? 0 : replay.demoCounter + 1;
        if (!host->TraceDemoLoad(number, stage.selectedPlayer)) {
            continue;
        }
        TakeRecordedReserved();
        SeedRandom();
        replay.replaying = true;
        replay.demo = true;
        // Counted down once per step by SceneStage: a DEMOSEC of 30 allows 1800 steps.
        replay.demoCountdown = project->DEMOSEC * 60;
        return true;
    }
    return false;
}

// Asks for the replay file scene, at once or held back. While a recorded game is at its continue
// screen, or a played game is in its ending or name entry, the target is held so that the score
// and replay can still be saved; UpdateScene releases it at the title.
void ZT_GAME::RequestReplayFile(const void* target) {
    // A request already pending will close the game unsaved anyway; the replay, newer, takes its
    // place rather than waiting behind it.
    const bool finishing = scene.requestTarget == nullptr &&
                           ((continueScreen.showing && replay.recording) ||
                            ((scene.current == ZT_SCENE::Ending || scene.current == ZT_SCENE::NameEntry) &&
                             !replay.replaying && !replay.demo));
    if (finishing) {
        scene.heldReplayTarget = target;
        return;
    }
    scene.request = ZT_SCENE_REQUEST::ReplayFile;
    scene.requestTarget = target;
}

// Turns a held replay into a normal request. The hold is cleared whatever the outcome, so one that
// loses to a newer request is dropped, not tried again.
bool ZT_GAME::ReleaseHeldReplay() {
    const void* held = std::exchange(scene.heldReplayTarget, nullptr);
    // A request pending now came after the hold (a held replay never waits behind one): it wins.
    if (held == nullptr || scene.requestTarget != nullptr) {
        return false;
    }
    scene.request = ZT_SCENE_REQUEST::ReplayFile;
    scene.requestTarget = held;
    return true;
}

// Settles which scene is active before the world steps. It first acts on a pending request, then
// runs scene passes until one returns Step, so several scene changes can happen within one call.
// At the title the held replay is released first, so it is acted on in this same call.
ZT_SCENE_RUN ZT_GAME::UpdateScene() {
    if (scene.current == ZT_SCENE::Title) {
        ReleaseHeldReplay();
    }
    // A scene request from a script or the options.
    if (scene.requestTarget != nullptr && !continueScreen.showing && !pause.paused && !replay.demo) {
        scene.heldReplayTarget = nullptr; // a request that acts is newer than one held
        // The trace is closed before the stage and players go; which way depends on whether it was
        // being played back or written.
        if (replay.replaying) {
            StopReplay();
        } else if (replay.recording) {
            replay.recording = false;
            host->TraceEnd();
        }
        EndStage();
        DeletePlayers();
        // Reset before the switch, so whichever scene is chosen begins at its Start and a new game
        // at the first stage.
        scene.sub = ZT_SCENE_SUB::Start;
        stage.index = 0;
        stage.played = 0;
        switch (scene.request) {
        case ZT_SCENE_REQUEST::Title: scene.current = ZT_SCENE::Title; break;
        case ZT_SCENE_REQUEST::PlayerSelect: StartRecordedGame(ZT_SCENE::PlayerSelect); break;
        case ZT_SCENE_REQUEST::Opening: StartRecordedGame(ZT_SCENE::Opening); break;
        case ZT_SCENE_REQUEST::Ending: scene.current = ZT_SCENE::Ending; break;
        case ZT_SCENE_REQUEST::Ranking: scene.current = ZT_SCENE::Ranking; break;
        case ZT_SCENE_REQUEST::MainStage: StartRecordedGame(ZT_SCENE::Stage); break;
        case ZT_SCENE_REQUEST::AutoDemo:
            // If no demo loads, scene.current is unchanged and the scene that was running starts
            // over, its stage having just been ended.
            if (LoadNextDemo()) {
                CreatePlayer(stage.selectedPlayer);
                EndStage();
                scene.current = ZT_SCENE::Stage;
            }
            break;
        case ZT_SCENE_REQUEST::ReplayFile: scene.current = ZT_SCENE::ReplayFile; break;
        default: break;
        }
    }
    // Cleared even when the request was not acted on: one made during a pause, the continue screen
    // or a demo is discarded, not postponed.
    scene.request = ZT_SCENE_REQUEST::None;
    scene.requestTarget = nullptr;

    // Scene steps until one lets the world step. Every scene change passes a sub-state 0 that
    // starts a stage or leaves, so a project without stages cannot loop here for ever: the stage scene
    // without any stage ends the game (see SceneStage).
    for (std::int32_t pass = 0;; ++pass) {
        if (pass >= kMaxScenePasses) {
            // A step needs a dozen passes at most; more means no scene can ever start a stage.
            throw hvn::Error(U"The game's scenes never let a step run: no scene of the project has a stage to show");
        }
        ZT_SCENE_RUN run = ZT_SCENE_RUN::Again;
        switch (scene.current) {
        case ZT_SCENE::Boot:
            SeedRandom();
            replay.replaying = replay.recording = replay.demo = ranking.endedEarly = false;
            scene.current = ZT_SCENE::Title;
            scene.sub = ZT_SCENE_SUB::Start;
            break;
        case ZT_SCENE::Title: run = SceneTitle(); break;
        case ZT_SCENE::Ranking: run = SceneRanking(); break;
        case ZT_SCENE::NameEntry: run = SceneNameEntry(); break;
        // Leave goes on to the opening and LeaveAside back to the title. A project without a
        // player select stage passes straight through to the opening with player 0.
        case ZT_SCENE::PlayerSelect: {
            const std::uint32_t p = host->Words().pressed;
            if (scene.sub == ZT_SCENE_SUB::Start) {
                stage.selectedPlayer = 0;
                QD_STAGE* s = SceneStageOf(project->STAGEPLAYER);
                StartStage(s);
                scene.sub = s != nullptr ? ZT_SCENE_SUB::Running : ZT_SCENE_SUB::Leave;
            } else if (scene.sub == ZT_SCENE_SUB::Running) {
                // The test is strict, so with a TOTALTIME of 60 frame 60 still steps and 61
                // leaves.
                if (stage.frame > stage.current->TOTALTIME) {
                    scene.sub = ZT_SCENE_SUB::Leave;
                } else if (SystemButton(5, p) && !stage.current->BUTTON) {
                    // The press is used up here, because the next scene may run in this same call
                    // and would read the same word.
                    host->Words().pressed &= ~SystemBit(5);
                    scene.sub = ZT_SCENE_SUB::LeaveAside;
                } else {
                    run = ZT_SCENE_RUN::Step;
                }
            } else {
                const bool back = scene.sub == ZT_SCENE_SUB::LeaveAside;
                EndStage();
                scene.current = back ? ZT_SCENE::Title : ZT_SCENE::Opening;
                scene.sub = ZT_SCENE_SUB::Start;
                if (!back) {
                    stage.index = stage.played = 0;
                }
            }
            break;
        }
        case ZT_SCENE::Opening:
        // The two scenes share their running part and differ in how they start and where they
        // lead: the opening to the first stage, the ending to name entry.
        case ZT_SCENE::Ending: {
            const std::uint32_t p = host->Words().pressed;
            const bool ending = scene.current == ZT_SCENE::Ending;
            if (scene.sub == ZT_SCENE_SUB::Start) {
                // A replay has no ending or name entry of its own, so it goes aside without
                // starting a stage.
                if (ending && replay.replaying) {
                    scene.sub = ZT_SCENE_SUB::LeaveAside;
                } else if (ending && ranking.endedEarly) {
                    // A game ended early skips the ending's stage but still goes through name
                    // entry.
                    scene.sub = ZT_SCENE_SUB::Leave;
                } else {
                    QD_STAGE* s = SceneStageOf(ending ? project->STAGEED : project->STAGEOP);
                    StartStage(s);
                    scene.sub = s != nullptr ? ZT_SCENE_SUB::Running : ZT_SCENE_SUB::Leave;
                }
            } else if (scene.sub == ZT_SCENE_SUB::Running) {
                if (stage.frame > stage.current->TOTALTIME) {
                    scene.sub = ZT_SCENE_SUB::Leave;
                } else if ((p & kButtons1To4) != 0 && !stage.current->BUTTON) {
                    host->Words().pressed &= ~kButtons1To4;
                    scene.sub = ZT_SCENE_SUB::Leave;
                } else {
                    run = ZT_SCENE_RUN::Step;
                }
            } else if (scene.sub == ZT_SCENE_SUB::LeaveAside) {
                EndStage();
                // Reads the demo flag before it is cleared: a demo returns to the title, a replay
                // to the ranking.
                scene.current = replay.demo ? ZT_SCENE::Title : ZT_SCENE::Ranking;
                replay.demo = false;
                replay.replaying = false;
                scene.sub = ZT_SCENE_SUB::Start;
                stage.index = stage.played = 0;
            } else if (!ending) {
                CreatePlayer(stage.selectedPlayer);
                EndStage();
                scene.current = ZT_SCENE::Stage;
                scene.sub = ZT_SCENE_SUB::Start;
                stage.index = stage.played = 0;
            } else {
                EndStage();
                scene.current = ZT_SCENE::NameEntry;
                scene.sub = ZT_SCENE_SUB::Start;
                stage.index = stage.played = 0;
            }
            break;
        }
        case ZT_SCENE::Stage: run = SceneStage(); break;
        case ZT_SCENE::ReplayFile: run = SceneReplayFile(); break;
        default:
            // 8 and 9 name no scene; an unknown scene goes back to the title.
            scene.current = ZT_SCENE::Title;
            scene.sub = ZT_SCENE_SUB::Start;
            break;
        }
        if (run == ZT_SCENE_RUN::Step) {
            return ZT_SCENE_RUN::Step;
        }
    }
}

// Waits for a start, a visit to the ranking or the idle time that starts a demo. Each choice only
// sets a sub-state; the next pass ends the stage and changes the scene.
ZT_SCENE_RUN ZT_GAME::SceneTitle() {
    ZT_HOST_WORDS& device = host->Words();
    switch (scene.sub) {
    case ZT_SCENE_SUB::Start: {
        vars.systemData.fill(0);
        replay.replaying = replay.demo = false;
        replay.demoCountdown = project->AUTOSEC * 60;
        QD_STAGE* s = SceneStageOf(project->STAGETITLE);
        StartStage(s);
        scene.sub = s != nullptr ? ZT_SCENE_SUB::Running : ZT_SCENE_SUB::Leave;
        return ZT_SCENE_RUN::Again;
    }
    case ZT_SCENE_SUB::Running:
        if (SystemButton(4, device.pressed) && !stage.current->BUTTON) {
            device.pressed &= ~SystemBit(4);
            // The same preparation as StartRecordedGame, but without a player: the choice is still
            // to come in player select, and the opening creates the player as it leaves.
            host->TraceSetReserved(vars.reservedData);
            SeedRandom();
            replay.replaying = false;
            replay.recording = true;
            replay.demo = false;
            scene.sub = ZT_SCENE_SUB::Leave;
            return ZT_SCENE_RUN::Again;
        }
        if (SystemButton(7, device.pressed) && !stage.current->BUTTON) {
            device.pressed &= ~SystemBit(7);
            scene.sub = ZT_SCENE_SUB::LeaveToRanking;
            return ZT_SCENE_RUN::Again;
        }
        // Any held button restarts the idle time; with an AUTOSEC of 20 that is 1200 steps.
        if (device.held != 0) {
            replay.demoCountdown = project->AUTOSEC * 60;
        }
        // The order matters: the count falls only with AUTODEMO on, and demos are looked for only
        // once it has run out. If none loads, the title goes on and the search is repeated at the
        // next step.
        if (project->AUTODEMO && --replay.demoCountdown <= 0 && LoadNextDemo()) {
            scene.sub = ZT_SCENE_SUB::LeaveAside;
            return ZT_SCENE_RUN::Again;
        }
        return ZT_SCENE_RUN::Step;
    case ZT_SCENE_SUB::LeaveToRanking:
        EndStage();
        scene.current = ZT_SCENE::Ranking;
        scene.sub = ZT_SCENE_SUB::Start;
        return ZT_SCENE_RUN::Again;
    case ZT_SCENE_SUB::LeaveAside:
        return PlayLoadedDemo();
    default:
        EndStage();
        scene.current = ZT_SCENE::PlayerSelect;
        scene.sub = ZT_SCENE_SUB::Start;
        return ZT_SCENE_RUN::Again;
    }
}

// A demo was loaded in the title or the ranking: its play starts at the first stage.
ZT_SCENE_RUN ZT_GAME::PlayLoadedDemo() {
    // Uses the player type current after the load, so it must follow it.
    CreatePlayer(stage.selectedPlayer);
    EndStage();
    scene.current = ZT_SCENE::Stage;
    scene.sub = ZT_SCENE_SUB::Start;
    stage.index = stage.played = 0;
    return ZT_SCENE_RUN::Again;
}

// Shows the ranking and plays back a chosen entry. Scripts can steer it through ranking.command:
// 15 acts like button 4 on the highlighted row and 16 leaves like button 5.
ZT_SCENE_RUN ZT_GAME::SceneRanking() {
    ZT_HOST_WORDS& device = host->Words();
    switch (scene.sub) {
    case ZT_SCENE_SUB::Start: {
        // A command left from an earlier scene must not act on the first step here.
        ranking.command = 0;
        vars.systemData.fill(0);
        QD_STAGE* s = SceneStageOf(project->STAGERANKING);
        StartStage(s);
        scene.sub = s != nullptr ? ZT_SCENE_SUB::Running : ZT_SCENE_SUB::Leave;
        return ZT_SCENE_RUN::Again;
    }
    case ZT_SCENE_SUB::Running: {
        const std::int32_t cursor = hud.highlight;
        const bool decide = SystemButton(4, device.pressed) && !stage.current->BUTTON;
        if (cursor >= 0 && (decide || ranking.command == 15)) {
            ranking.command = 0;
            device.pressed &= ~SystemBit(4);
            ZT_RANKED_REPLAY entry;
            bool loaded = false;
            // A row may be ranked without a replay, which -1 marks. The load is also skipped when
            // the project has replays turned off.
            if (host->ScoreReplayOf(RankingType(), cursor, entry) && entry.replay != -1 && project->EXECREPLAY) {
                stage.selectedPlayer = entry.playerType;
                loaded = host->TraceReplayLoad(entry.replay, stage.selectedPlayer);
            }
            if (loaded) {
                TakeRecordedReserved();
                SeedRandom();
                // Has to follow SeedRandom, which sets the header to zeros.
                replay.header[0] = entry.replayABC[0];
                replay.header[1] = entry.replayABC[1];
                replay.header[2] = entry.replayABC[2];
                replay.recording = replay.demo = false;
                replay.replaying = true;
                scene.sub = ZT_SCENE_SUB::LeaveAside;
                return ZT_SCENE_RUN::Again;
            }
            // Nothing could be played. If a fade stands at 255, the value a stage's fade-in starts
            // from, the ranking scene is started again; otherwise it simply goes on.
            if (draw.fades[0].value == 255 || draw.fades[1].value == 255) {
                scene.sub = ZT_SCENE_SUB::LeaveToRanking;
                return ZT_SCENE_RUN::Again;
            }
            return ZT_SCENE_RUN::Step;
        }
        if (SystemButton(5, device.pressed) && !stage.current->BUTTON) {
            device.pressed &= ~SystemBit(5);
            scene.sub = ZT_SCENE_SUB::Leave;
            return ZT_SCENE_RUN::Again;
        }
        if (ranking.command == 16) {
            scene.sub = ZT_SCENE_SUB::Leave;
            return ZT_SCENE_RUN::Again;
        }
        return ZT_SCENE_RUN::Step;
    }
    // Already in the ranking, so this ends the stage and starts the same scene afresh.
    case ZT_SCENE_SUB::LeaveToRanking:
        EndStage();
        scene.sub = ZT_SCENE_SUB::Start;
        return ZT_SCENE_RUN::Again;
    case ZT_SCENE_SUB::LeaveAside:
        ranking.command = 0;
        return PlayLoadedDemo();
    default:
        // The ranking's own time-out must not reach the next name entry, which reads 16 as its
        // time-out too.
        ranking.command = 0;
        EndStage();
        scene.current = ZT_SCENE::Title;
        scene.sub = ZT_SCENE_SUB::Start;
        return ZT_SCENE_RUN::Again;
    }
}

// Lets the player enter a name for the score SceneStage has just ranked. Without a ranking stage
// or a ranked entry it passes straight on to the title.
ZT_SCENE_RUN ZT_GAME::SceneNameEntry() {
    switch (scene.sub) {
    case ZT_SCENE_SUB::Start: {
        QD_STAGE* s = SceneStageOf(project->STAGERANKING);
        // Leave is the default outcome; Running replaces it only once every check below has
        // passed.
        scene.sub = ZT_SCENE_SUB::Leave;
        if (s == nullptr || !ranking.entryRanked) {
            return ZT_SCENE_RUN::Again;
        }
        ranking.nameEntry = true;
        StartStage(s);
        hud.nameEntry = true;
        // A zero countdown is for projects with real name input. Otherwise the entry shows for
        // four seconds, 240 steps at 60 FPS, and the lower bound keeps an FPS of 0 from giving the
        // zero of the other case.
        hud.countdown = project->NAMEINPUT ? 0 : std::max(1, project->FPS * 4);
        if (hud.layout != nullptr) {
            for (QD_LAYOUT_PARTS* part : hud.layout->Parts()) {
                if (part == nullptr || part->type != QD_PART_RANKING) {
                    continue;
                }
                auto& board = static_cast<QD_LAYOUT_RANKING&>(*part);
                if (ranking.position < board.ALLNUM && board.DISPNUM > 0) {
                    // Shows the page that holds the new entry: position 13 with 5 rows a page
                    // gives a first row of 10 and a highlight on row 3. The DISPNUM test above
                    // also keeps the remainder from dividing by zero.
                    board.firstShown = ranking.position - ranking.position % board.DISPNUM;
                    board.highlightedRow = ranking.position % board.DISPNUM;
                    hud.highlight = ranking.position;
                } else {
                    // One board that cannot show the position is enough to skip the entry; the
                    // score itself was already saved by SceneStage.
                    hud.nameEntry = false;
                }
            }
        }
        if (hud.nameEntry) {
            scene.sub = ZT_SCENE_SUB::Running;
        }
        return ZT_SCENE_RUN::Again;
    }
    case ZT_SCENE_SUB::Running:
        // The layout's ranking part runs the entry and ends it; without a layout a script's
        // ranking time-out ends it.
        if (hud.instance == nullptr && ranking.command == 16) {
            hud.nameEntry = false;
        }
        if (hud.nameEntry) {
            return ZT_SCENE_RUN::Step;
        }
        if (project->EXECREPLAY) {
            host->TraceReplaySave(replay.lastNumber, stage.selectedPlayer);
        }
        // SceneStage saved before the entry began, so the table is saved again now that it has
        // ended.
        host->ScoreSave();
        scene.sub = ZT_SCENE_SUB::Leave;
        return ZT_SCENE_RUN::Again;
    default:
        EndStage();
        scene.current = ZT_SCENE::Title;
        scene.sub = ZT_SCENE_SUB::Start;
        ranking.nameEntry = false;
        return ZT_SCENE_RUN::Again;
    }
}

// Plays the stage sequence. Start either closes a finished game or sets up the next stage, Running
// watches for its end, and the last sub-state ends it and returns to Start with the new index.
ZT_SCENE_RUN ZT_GAME::SceneStage() {
    ZT_HOST_WORDS& device = host->Words();
    if (scene.sub == ZT_SCENE_SUB::Start) {
        const std::int32_t length = project->stages.Count();
        // An empty list does not count as a finished game; it falls through to the default stage
        // below.
        if (length > 0 && stage.index >= length) {
            // The game is over: rank it, save, and show the ending.
            if (replay.recording) {
                // The trace is ended before the run is ranked and its replay saved.
                host->TraceEnd();
                replay.recording = false;
                ranking.entryRanked = false;
                replay.lastNumber = -1;
                if (lists.players.Count() > 0) {
                    ZT_RUN_RESULT run;
                    run.score = lists.players[0]->score;
                    // An early end at 10002 is ranked as stage 2; a game played to the end gets
                    // -1.
                    run.stage = stage.index >= kEarlyEnd ? stage.index - kEarlyEnd : -1;
                    run.playerType = stage.selectedPlayer;
                    run.replayABC = {replay.header[0], replay.header[1], replay.header[2]};
                    run.replay = replay.header[3];
                    run.nameEntry = project->NAMEINPUT;
                    ranking.entryRanked = host->ScoreInsert(RankingType(), run, ranking.position);
                    replay.lastNumber = run.replay;
                }
                if (project->EXECREPLAY) {
                    host->TraceReplaySave(replay.lastNumber, stage.selectedPlayer);
                }
                host->ScoreSave();
            }
            // Much like StopReplay, but replaying stays set, because the ending scene reads it to
            // skip its stage and lead to the ranking or the title.
            if (replay.replaying) {
                ClearMasks();
                host->TraceSetMode(0);
                if (vars.reservedBackedUp) {
                    vars.reservedData = vars.reservedBackup;
                    vars.reservedBackedUp = false;
                }
                replay.speed = 1;
            }
            DeletePlayers();
            scene.current = ZT_SCENE::Ending;
            scene.sub = ZT_SCENE_SUB::Start;
            ranking.endedEarly = stage.index >= kEarlyEnd;
            return ZT_SCENE_RUN::Again;
        }
        // A player change asked for during play waits until here, so the player is not replaced
        // while a stage runs.
        if (stage.playerChangeRequest) {
            stage.playerChangeRequest = false;
            ChangePlayer();
        }
        QD_STAGE* next = nullptr;
        if (length > 0 && stage.index >= 0) {
            next = project->stages[stage.index].Get<QD_STAGE>();
        }
        // An entry of the list that names no stage, or a negative index, falls back to the
        // project's default stage.
        if (next == nullptr) {
            next = project->FindMngAs<QD_STAGE>(QD_GUID_STAGE);
        }
        if (next == nullptr && length == 0) {
            // Nothing could ever be played: the scenes would pass through here without end.
            throw hvn::Error(U"The project has no stage to play: the stage list is empty and there is no default stage");
        }
        if (next == nullptr) {
            // This entry of the sequence names no stage: the game ends early.
            stage.index += kEarlyEnd;
            return ZT_SCENE_RUN::Again;
        }
        StartStage(next);
        if (!project->NOFADEIN) {
            draw.fades[0].start = 255;
            draw.fades[0].end = 0;
            draw.fades[0].value = 255;
            draw.fades[0].colour = 0;
            draw.fades[0].step = 0;
            draw.fades[0].length = 30;
        }
        if (replay.replaying) {
            ClearMasks();
            if (host->TraceMode() != 1) {
                host->TraceSetMode(1);
            }
            // Seeks by the number of stages played, not by the list index: nextOverride can repeat
            // or skip entries, while played rises by one per stage and matches the markers written
            // below.
            project->random[0].Seed(host->TraceSeekStage(stage.played));
        } else if (replay.recording) {
            // Draws a seed, stores it with the stage's marker and restarts stream 0 from it, so
            // the stage's random sequence depends on a value that playback can read back.
            const std::uint32_t seed = project->random[0].Next();
            ClearMasks();
            host->TraceSetMode(2);
            host->TracePutMarker(stage.played, seed);
            project->random[0].Seed(seed);
        }
        scene.sub = ZT_SCENE_SUB::Running;
        return ZT_SCENE_RUN::Again;
    }
    if (scene.sub == ZT_SCENE_SUB::Running) {
        if (replay.replaying) {
            bool interrupt = (device.pressed & kButtons1To8) != 0;
            if (replay.demo) {
                interrupt = --replay.demoCountdown <= 0 || interrupt;
            }
            if (interrupt) {
                // Used up so that the press which ended the replay does not also act in the
                // ranking or the title that follows.
                device.pressed &= ~kButtons1To8;
                // Index 1 becomes 10001, so the next Start takes the game-over branch, which also
                // switches the trace off and restores the reserved data.
                stage.index += kEarlyEnd;
                scene.sub = ZT_SCENE_SUB::Leave;
                return ZT_SCENE_RUN::Again;
            }
        }
        // While the continue screen shows, the stage's time cannot run out here, so the game does
        // not move on behind it.
        if (continueScreen.showing || stage.current == nullptr) {
            return ZT_SCENE_RUN::Step;
        }
        if (stage.frame > stage.current->TOTALTIME) {
            // An override of -1 means none and the next entry follows; any other value is used as
            // the next index.
            stage.index = stage.nextOverride != -1 ? stage.nextOverride : stage.index + 1;
            ++stage.played;
            scene.sub = ZT_SCENE_SUB::Leave;
            return ZT_SCENE_RUN::Again;
        }
        return ZT_SCENE_RUN::Step;
    }
    EndStage();
    scene.sub = ZT_SCENE_SUB::Start;
    return ZT_SCENE_RUN::Again;
}

// Loads a replay from a file and starts its play at the first stage, or goes to the title if the
// load fails. UpdateScene has already ended the old stage and deleted its players before entering
// here.
ZT_SCENE_RUN ZT_GAME::SceneReplayFile() {
    if (host->TraceReplayFileLoad(stage.selectedPlayer)) {
        TakeRecordedReserved();
        SeedRandom();
        ZT_RANKED_REPLAY first;
        // Read after SeedRandom, so this is the -1 it has just set. If the score table has no
        // first entry, the header stays as SeedRandom left it.
        const std::int32_t number = replay.header[3];
        if (host->ScoreReplayOf(0, 0, first)) {
            replay.header = {first.replayABC[0], first.replayABC[1], first.replayABC[2], number};
        }
        replay.recording = replay.demo = false;
        replay.replaying = true;
        CreatePlayer(stage.selectedPlayer);
        ranking.command = 0;
        scene.current = ZT_SCENE::Stage;
        stage.index = stage.played = 0;
    } else {
        scene.current = ZT_SCENE::Title;
    }
    scene.sub = ZT_SCENE_SUB::Start;
    return ZT_SCENE_RUN::Again;
}
