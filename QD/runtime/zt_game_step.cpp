// The game step: input masks, pause, the continue screen, and the order of every pass.
#include <algorithm>

#include "QD/qd_game_arith.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_danmak.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_layout.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "QD/runtime/zt_player.hpp"

namespace {

// Bits 0 to 3 of the input words, the bits of buttons 1 to 4.
constexpr std::uint32_t kStepButtons1To4 = 0xFu;

} // namespace

// BUTTON holds button numbers counted from 1, so an entry of 5 gives 1 << 4 = 0x10. An index
// outside the table or a number outside 1 to 24 gives 0, which matches no mask: SystemButton then
// answers false, and clearing the bit from a word changes nothing.
std::uint32_t ZT_GAME::SystemBit(std::int32_t index) const noexcept {
    if (index < 0 || index >= static_cast<std::int32_t>(project->BUTTON.size())) {
        return 0;
    }
    const std::int32_t button = project->BUTTON[static_cast<std::size_t>(index)];
    return button >= 1 && button <= 24 ? 1u << (button - 1) : 0u;
}

bool ZT_GAME::SystemButton(std::int32_t index, std::uint32_t mask) const noexcept {
    return (SystemBit(index) & mask) != 0;
}

// TraceStep answers the recorded word during playback, so everything here is derived from its
// answer and not from the device. It is called once for each step that is not paused, which keeps
// recording and playback in step with the game.
void ZT_GAME::UpdateInput() {
    const std::uint32_t word = host->TraceStep(host->Words().held);
    // With 0011 held before and 0110 now, pressed is 0100 and released is 0001.
    input.pressed = word & ~input.previousHeld;
    input.released = input.previousHeld & ~word;
    input.held = word;
    input.previousHeld = word;

    // Buttons reported in the last repeat mask are left out, so a button never repeats on two
    // steps running, even when a low FPS brings the counter down to 1.
    const std::uint32_t candidate = word & ~input.repeatMask;
    const std::int32_t fps = project->FPS;
    std::uint32_t repeat = 0;
    // An idle counter stays at 0 rather than running down without end.
    if (input.repeatCounter > 0 && --input.repeatCounter == 0) {
        input.repeatCounter = std::max(1, fps * 6 / 60);
        repeat = candidate;
    }
    // This comes after the repeat check, so a new press always restarts the longer delay. At 60
    // FPS a held button reports at the press, 10 steps later, and then every 6 steps.
    if (input.pressed != 0) {
        input.repeatCounter = std::max(1, fps * 10 / 60);
    }
    input.repeatMask = repeat | input.pressed;

    // Only the first player gets the word. Its edges are taken against its own previousHeld, not
    // the game's.
    if (lists.players.Count() > 0) {
        ZT_PLAYER* p = lists.players[0];
        p->held = word;
        p->pressed = word & ~p->previousHeld;
        p->released = p->previousHeld & ~word;
        p->previousHeld = word;
    }
}

// Moves each running fade along a straight line: from 100 to 200 with length 4 the values are 125,
// 150, 175 and 200. A fade rests once step equals length, which also keeps a length of 0 with step
// 0 away from the division. The value is worked out from start each time, so rounding does not add
// up.
void ZT_GAME::UpdateFades() {
    for (ZT_FADE& fade : draw.fades) {
        if (fade.step == fade.length) {
            continue;
        }
        ++fade.step;
        const float t = static_cast<float>(fade.step) / static_cast<float>(fade.length);
        fade.value = fade.start + QD_FloatToInt(static_cast<float>(fade.end - fade.start) * t);
    }
}

// EndStep runs even when RunStep returns early for a pause, a halt or a missing stage, so work put
// off to the end of the step is still done.
void ZT_GAME::Step() {
    RunStep();
    EndStep();
}

void ZT_GAME::RunStep() {
    step.childListVisits = 0;
    ++search.step;
    ++search.chainStamp;
    scriptWork.BeginStep();
    captureImages.BeginStep();
    ZT_HOST_WORDS& device = host->Words();
    // Paused: only the unpause check.
    if (pause.paused) {
        // Unpausing takes two steps: the press sets subStep, the next step clears it and lifts the
        // pause, and both return before the world runs.
        if (pause.subStep == 1) {
            pause.subStep = 0;
            pause.paused = false;
        } else if (SystemButton(0, device.pressed)) {
            ResumeBgm();
            PauseVibration(false);
            pause.subStep = 1;
        }
        // Returning before UpdateInput means that a paused step neither records nor uses up a
        // replay word. This is also why the check above reads the device and not input.pressed.
        return;
    }
    // Screen shake is set anew each step; then this step's input.
    area.shakeX = 0;
    area.shakeY = 0;
    UpdateInput();
    // Fades of music and sound.
    UpdateSound();

    // The continue screen and the shop halt the world.
    if (continueScreen.showing) {
        requests.shop = false;
        // UpdateContinue decides whether the world halts. While phase 0 counts down it leaves
        // step.halted alone and the world runs on; when a player continues or the game ends it
        // clears the flag, and this same step goes on below.
        UpdateContinue();
    } else if (requests.shop && requests.shopState == 0) {
        step.halted = true;
    }
    if (step.halted) {
        return;
    }
    UpdateFades();
    UpdateScene();
    // Cleared before the passes, so a flash asked for by an object is answered later in this step
    // and does not carry over to the next.
    requests.flash = false;
    FreeKilled();
    draw.screenList1.clear();
    draw.screenList2.clear();
    // The HUD layout takes the device words and updates.
    if (hud.instance != nullptr) {
        hud.instance->words = device;
        hud.instance->Update();
    }
    lists.attackers.Clear();
    lists.defenders.Clear();
    lists.spare.Clear();
    lists.wallObjects.Clear();
    draw.layerDrawList.clear();
    draw.layerDraws.clear();
    draw.optimisedDrawList.clear();
    // Everything below uses stage.current without testing it again.
    if (stage.current == nullptr) {
        return;
    }
    for (auto& layer : stage.current->layers) {
        layer->objects[0].Clear();
        layer->objects[1].Clear();
    }

    // Players, then the camera follows the first ship where the main layer scrolls freely.
    for (ZT_PLAYER* p : lists.players) {
        p->Update();
    }
    // Maps the ship's position in the area to the camera's range. With area.right 800, PLAYW 400
    // and the ship at x = 200, followX is 400 * 0.25 = 100; at x = 800 it is 400. Only the axis
    // that STAGEDIR picks is followed, the other stays 0, and a negative result becomes 0.
    if (lists.players.Count() > 0 && lists.players[0]->ship != nullptr && stage.mainLayer != nullptr && stage.mainLayer->FREEX) {
        const ZT_OBJECT& ship = *lists.players[0]->ship;
        area.followX = 0.0f;
        area.followY = 0.0f;
        if (stage.current->STAGEDIR == 0 && area.right != 0) {
            const auto x = QD_FloatToInt(static_cast<float>(area.right - project->PLAYW) *
                                          (ship.World.Pos.x / static_cast<float>(area.right)));
            area.followX = x >= 0 ? static_cast<float>(x) : 0.0f;
        } else if (stage.current->STAGEDIR == 1 && area.bottom != 0) {
            const auto y = QD_FloatToInt(static_cast<float>(area.bottom - project->PLAYH) *
                                          (ship.World.Pos.y / static_cast<float>(area.bottom)));
            area.followY = y >= 0 ? static_cast<float>(y) : 0.0f;
        }
    }
    for (auto& bg : stage.backgrounds) {
        bg->Update();
    }
    // Emitters step (their volleys join the live list), then the finished and released go.
    lists.emitterPass = true;
    // Count is read again on each turn, so emitters added during the pass are reached as well. The
    // sweep waits until the loop is over, so that removals do not shift entries under the index.
    for (std::int32_t i = 0; i < lists.emitters.Count(); ++i) {
        if (!lists.emitters[i]->Removed) {
            lists.emitters[i]->Update();
        }
    }
    lists.emitterPass = false;
    SweepEmitters(true);
    // The layers are queued from last to first.
    for (auto it = stage.current->layers.rbegin(); it != stage.current->layers.rend(); ++it) {
        draw.layerDraws.push_back(it->get());
    }

    // Objects, in list order; objects made during the pass are updated in it too.
    scriptWork.BeginPass(lists.objects);
    bool stopped = false;
    std::int32_t quick = 0;
    std::int32_t load = 0;
    constexpr std::int32_t kPrefetchAhead = 2;
    for (std::int32_t i = 0; i < lists.objects.Count(); ++i) {
        ZT_OBJECT* o = lists.objects[i];
        if (i + kPrefetchAhead < lists.objects.Count()) {
            lists.objects[i + kPrefetchAhead]->PrefetchUpdate();
        }
        // Load is added before Update, so an object whose Update answers false still counts here,
        // though it adds nothing to the quick count, the time stop or the draw lists.
        if (o->Def != nullptr) {
            load += o->Def->PARAM[QD_OBJPARAM_LOAD];
        }
        if (!o->Update()) {
            continue;
        }
        stopped = stopped || (o->Attrib & ZT_ATTR_TIME_STOP) != 0;
        quick += (o->Attrib & ZT_ATTR_QUICK) != 0 ? 1 : 0;
        const std::int32_t zOffset = o->Def != nullptr ? o->Def->PARAM[QD_OBJPARAM_DEPTH] : 0;
        // Objects outside the game skip the layers. An offset sum of -5 gives depth 95 and goes to
        // screenList2, a sum of 3 gives 103 and goes to screenList1; a sum of 0 still belongs to
        // screenList2.
        if ((o->Attrib & ZT_ATTR_OUTSIDE_GAME) != 0) {
            o->Depth = static_cast<float>(zOffset + o->DepthOffset) + 100.0f;
            (o->Depth <= 100.0f ? draw.screenList2 : draw.screenList1).push_back(o);
            continue;
        }
        if (o->Def == nullptr) {
            continue;
        }
        // Objects that stand alone, or keep their own priority, join the layer whose KIND equals
        // their Priority. If no layer matches, the object enters no draw list this step. The
        // layer's two lists separate plain objects (0) from batched ones (1).
        if (o->SyncFlags == 0 || (o->Attrib & ZT_ATTR_OWN_PRIORITY) != 0) {
            for (auto& layer : stage.current->layers) {
                if (layer->KIND != o->Priority) {
                    continue;
                }
                o->Depth = static_cast<float>(zOffset + o->DepthOffset) + layer->objDepth;
                o->ShadowDepth = layer->objDepth2;
                const bool batched = (o->Attrib & ZT_ATTR_BATCHED) != 0;
                (batched ? draw.optimisedDrawList : draw.layerDrawList).push_back(o);
                layer->objects[batched ? 1 : 0].Add(o);
            }
            continue;
        }
        // A synced object is reached through its parent's Children, ordered by ChildPriority,
        // instead of a layer. When the parent is not found it enters no list this step.
        if (ZT_OBJECT* parent = FindSerial(o->ParentId)) {
            step.childListVisits += parent->Children.Insert(o, o->ChildPriority);
        }
    }

    // Hits, then what the timeline makes due, then spawns asked for during the step.
    CheckCollisions();
    UpdateTimeline();
    SpawnPending();

    // Flash: every flash-reacting object becomes a flash object.
    if (requests.flash && requests.flashObject != nullptr) {
        // The count is fixed before the loop because CreateObject can lengthen the list; the new
        // flash objects must not be turned into flashes themselves.
        const std::int32_t count = lists.objects.Count();
        for (std::int32_t i = 0; i < count; ++i) {
            ZT_OBJECT* o = lists.objects[i];
            if ((o->Attrib & ZT_ATTR_FLASH) == 0 || o->Dying != 0) {
                continue;
            }
            // The object's place and owner are read after this call, so KillObject must leave it
            // in memory; FreeKilled comes round only in a later step.
            KillObject(o);
            if (ZT_OBJECT* flash = CreateObject(requests.flashObject)) {
                flash->Pos = o->World.Pos;
                flash->OwnerPlayer = o->OwnerPlayer;
                flash->SyncWorld();
            }
        }
    }
    if (project->physics && stage.physics != nullptr) {
        stage.physics->Step();
    }

    step.loadSumThisStep = load;
    step.quickCountThisStep = quick;
    step.loadSum = load;
    step.quickCount = quick;
    step.timeStop = stopped;
    step.timeStopThisStep = stopped;
    // A single updated object with the time-stop attribute holds the stage's frame count for this
    // step, although all passes have run.
    if (!stopped) {
        ++stage.frame;
    }
    // Pad vibration follows the step's requests.
    UpdateVibration();

    // Pause request.
    if (scene.current == ZT_SCENE::Stage && !replay.demo && SystemButton(0, device.pressed) && pause.subStep == 0 && !stage.current->PAUSE) {
        PlaySe(project->SEPAUSE.Get<QD_SOUND>(), 0, 0, 0);
        PauseBgm();
        PauseVibration(true);
        pause.paused = true;
    }
    // Replay speed.
    if (replay.replaying && !replay.demo) {
        // Right walks the speeds 1, 2, 3, 4, 6, 8 and on by twos to 16, and left walks the same
        // way back. The clamp catches odd values, such as 15 + 2.
        std::int32_t s = replay.speed;
        if ((device.pressed & ZT_INPUT_LEFT) != 0) {
            s = s >= 5 ? s - 2 : s >= 2 ? s - 1 : s;
        }
        if ((device.pressed & ZT_INPUT_RIGHT) != 0) {
            s = s <= 3 ? s + 1 : s <= 15 ? s + 2 : s;
        }
        replay.speed = std::clamp(s, 1, 16);
    }
}

// Runs the continue screen through its phases: 0 waits while the world still moves, 1 offers the
// continue, 2 is the game over. Answers 0 while the screen stays, 1 when a player continued and -1
// when the game ends.
std::int32_t ZT_GAME::UpdateContinue() {
    ZT_HOST_WORDS& device = host->Words();
    const std::int32_t fps = project->FPS;
    auto playGameOver = [this] {
        PlayBgm(project->OVERBGM.Get<QD_MUSIC>(), 0, 0, project->OVERSEQ == 0 ? 1 : 0, 0);
    };
    bool fail = false;
    if (continueScreen.phase == 0) {
        if (--continueScreen.counter > 0) {
            return 0;
        }
        step.halted = true;
        // Game over for three seconds is the default; one player with continues left turns it into
        // a ten-second offer, 600 steps at 60 FPS. A negative count also qualifies, and is not
        // used up below.
        continueScreen.phase = 2;
        continueScreen.counter = std::max(1, fps * 3);
        for (ZT_PLAYER* p : lists.players) {
            if (p->continues != 0) {
                continueScreen.phase = 1;
                continueScreen.counter = std::max(1, fps * 10);
                if (project->CONT_BGM) {
                    PauseBgm();
                }
                PauseVibration(true);
                break;
            }
        }
        if (continueScreen.phase == 2) {
            playGameOver();
            StopVibration();
        }
    } else if (continueScreen.phase == 1) {
        if (--continueScreen.counter <= 0) {
            playGameOver();
            continueScreen.phase = 2;
            continueScreen.counter = std::max(1, fps * 30 / 60);
            return 0;
        }
        for (ZT_PLAYER* p : lists.players) {
            // The player's word comes through the recorder, so playback repeats the recorded
            // choice.
            if (SystemButton(4, p->pressed)) {
                if (p->continues > 0) {
                    --p->continues;
                }
                if (project->CONT_BGM) {
                    ResumeBgm();
                }
                PauseVibration(false);
                // Each continue adds 1 to the score until its last digit is 9: 12340 becomes
                // 12341, while 12349 stays.
                if (p->score % 10 != 9) {
                    ++p->score;
                }
                p->remains = project->PARAM[QD_PROJPARAM_REMAINS];
                p->bombs = project->PARAM[QD_PROJPARAM_BOMBS];
                step.halted = false;
                continueScreen.showing = false;
                if (ReleaseHeldReplay()) {
                    // The press that continued would also end the replay it lets start.
                    device.pressed &= ~SystemBit(4);
                }
                return 1;
            }
            if (SystemButton(5, p->pressed)) {
                // Drops the rest of the current second: at 60 FPS a counter of 437 becomes 420.
                continueScreen.counter -= continueScreen.counter % std::max(1, fps);
            }
        }
    } else {
        // A positive counter is a wait that ignores buttons, 0 waits for a reason to leave, and a
        // negative one counts up to 0 and then leaves.
        if (continueScreen.counter > 0) {
            --continueScreen.counter;
            if (continueScreen.counter > 0) {
                return 0;
            }
        }
        if (continueScreen.counter < 0) {
            fail = ++continueScreen.counter == 0;
        } else if (replay.replaying) {
            fail = true;
        } else if (project->OVERSEQ == 2 && BgmFinished()) {
            continueScreen.counter = fps * -30 / 60;
            if (continueScreen.counter == 0) {
                continueScreen.counter = 1;
            }
            return 0;
        } else if ((device.pressed & kStepButtons1To4) != 0) {
            // device refers to the host's own words, so clearing the bits keeps later readers from
            // acting on the same press.
            device.pressed &= ~kStepButtons1To4;
            fail = true;
        }
    }
    // During a replay the player's word holds recorded buttons, so the viewer's own press is taken
    // from the device.
    if (!fail && replay.replaying && (device.pressed & kStepButtons1To4) != 0) {
        device.pressed &= ~kStepButtons1To4;
        fail = true;
    }
    if (!fail) {
        return 0;
    }
    // Adding keeps the stage number within the index: 2 becomes 10002. With the halt lifted,
    // RunStep goes on to UpdateScene in this same step with the Leave state set.
    stage.index += 10000;
    step.halted = false;
    continueScreen.showing = false;
    scene.sub = ZT_SCENE_SUB::Leave;
    return -1;
}
