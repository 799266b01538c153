// Game-control commands: the children menu, display priority, item contents, buttons, the next
// stage, scene transitions and quitting, the game speed, pad vibration and the display layout.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "QD/qd_logic.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/runtime/zt_search_work.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

constexpr std::int32_t kMenuTask = 12;
constexpr std::int32_t kDecideButton = 4; // BUTTON04
constexpr std::int32_t kCancelButton = 5; // BUTTON05
constexpr std::int32_t kMaxSelectablePlayers = 10;
constexpr std::int32_t kTransitNow = 0x1000000;

// Marks a menu item: its signal slot 0 received with the value.
void Mark(ZT_OBJECT& item, std::int32_t value) { item.Signals[0] = {1, value}; }

bool MenuReady(const ZT_OBJECT& item) {
    return item.Script != nullptr && item.Script->Task[kMenuTask].Active != 0;
}

// Speed factor and step multiplier of "Game spd".
struct GameSpeed {
    double factor;
    std::int32_t repeat;
};

// "Game spd" by its code; 0, and a code outside the table, is the normal speed.
constexpr std::int32_t kFirstSpeed = -8;
constexpr std::int32_t kLastSpeed = 4;
constexpr std::array<GameSpeed, kLastSpeed - kFirstSpeed + 1> kGameSpeeds = {{
    {0.375, 1}, {0.625, 1}, {0.75, 1}, {0.875, 1}, {0.125, 1}, {0.25, 1}, {1.0 / 3.0, 1}, {0.5, 1}, // -8 to -1
    {1.0, 1},                                                                              // 0
    {1.0, 2}, {1.0, 3}, {1.0, 4}, {1.0, 8},                                               // 1 to 4
}};
constexpr GameSpeed kNormalSpeed = kGameSpeeds[-kFirstSpeed];
static_assert(kNormalSpeed.factor == 1.0 && kNormalSpeed.repeat == 1 && kGameSpeeds.back().repeat == 8,
              "a speed for each code");

GameSpeed GameSpeedOf(std::int32_t code) noexcept {
    return code >= kFirstSpeed && code <= kLastSpeed ? kGameSpeeds[static_cast<std::size_t>(code - kFirstSpeed)]
                                                     : kNormalSpeed;
}

} // namespace

// ---- Menu ----------------------------------------------------------------------------------

// In Enter, arms the menu over the object's children (stepped by the effect pass); waits by WAIT until it is done.
std::int32_t ZT_SCRIPT::CmdCtrlMenu(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kCancel = 0,    // cancel allowed
        kLeftRight = 1, // select with left and right
        kSystem = 8,    // 0 none, 1 player select
        kCursorSe = 10, // the sounds, stored here by the link pass
        kDecideSe = 12,
        kCancelSe = 14,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, Menu.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    Menu = {};
    Menu.Active = 1;
    Menu.Cancel = p[kCancel];
    Menu.LeftRight = p[kLeftRight];
    Menu.System = p[kSystem];
    Menu.CursorSe = QD_MngCast<QD_SOUND>(cell.ParamRef(kCursorSe));
    Menu.DecideSe = QD_MngCast<QD_SOUND>(cell.ParamRef(kDecideSe));
    Menu.CancelSe = QD_MngCast<QD_SOUND>(cell.ParamRef(kCancelSe));
    return ZT_CMD_NEXT;
}

void ZT_SCRIPT::StepMenu() {
    ZT_OBJECT& self = *Object;
    // The items in child-slot order; a slot without a live object holds null.
    std::array<ZT_OBJECT*, ZT_OBJECT_HEAD::kLinks> slots{};
    std::int32_t items = 0;
    std::int32_t ready = 0;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        slots[k] = Game->FindSerial(self.Links[k].serial);
        if (slots[k] != nullptr) {
            ++items;
            ready += MenuReady(*slots[k]) ? 1 : 0;
        }
    }
    auto markSlot = [&](std::int32_t slot, std::int32_t value) {
        if (slot >= 0 && slot < ZT_OBJECT_HEAD::kLinks && slots[static_cast<std::size_t>(slot)] != nullptr) {
            Mark(*slots[static_cast<std::size_t>(slot)], value);
        }
    };
    switch (Menu.State) {
    case ZT_MENU::kWaitingForItems:
        if (ready == items) {
            markSlot(Menu.Cursor, 1);
            Menu.State = ZT_MENU::kChoosing;
        }
        break;
    case ZT_MENU::kChoosing: {
        const std::uint32_t pressed = Game->input.pressed;
        const bool previous = (pressed & (Menu.LeftRight != 0 ? ZT_INPUT_LEFT : ZT_INPUT_UP)) != 0;
        const bool next = (pressed & (Menu.LeftRight != 0 ? ZT_INPUT_RIGHT : ZT_INPUT_DOWN)) != 0;
        if (ready > 0 && (previous || next)) {
            std::int32_t cursor = Menu.Cursor;
            if (next) {
                cursor = cursor + 1 >= ready ? 0 : cursor + 1;
            } else {
                cursor = cursor - 1 < 0 ? ready - 1 : cursor - 1;
            }
            if (cursor != Menu.Cursor) {
                markSlot(Menu.Cursor, 2);
                markSlot(cursor, 1);
                Menu.Cursor = cursor;
                ZT_PlaySe(*Game, Menu.CursorSe);
            }
        }
        if (Game->SystemButton(kDecideButton, pressed)) {
            std::int32_t number = 0;
            for (ZT_OBJECT* item : slots) {
                if (item != nullptr) {
                    Mark(*item, number == Menu.Cursor ? 3 : 4);
                    ++number;
                }
            }
            ZT_PlaySe(*Game, Menu.DecideSe);
            Menu.State = ZT_MENU::kWaitingForStop;
            break;
        }
        if (Menu.Cancel != 0 && Game->SystemButton(kCancelButton, pressed)) {
            for (ZT_OBJECT* item : slots) {
                if (item != nullptr) {
                    Mark(*item, 4);
                }
            }
            ZT_PlaySe(*Game, Menu.CancelSe);
            Menu.Cursor = -1;
            Menu.State = ZT_MENU::kWaitingForStop;
        }
        break;
    }
    case ZT_MENU::kWaitingForStop:
        if (ready == 0) {
            Mark(self, Menu.Cursor);
            if (Menu.System == 1) {
                const std::int32_t m = std::min(static_cast<std::int32_t>(Game->project->players.Count()),
                                                kMaxSelectablePlayers);
                Game->stage.selectedPlayer = std::clamp(Menu.Cursor, 0, std::max(m - 1, 0));
                Game->stage.playerChangeRequest = true;
            }
            Menu.State = ZT_MENU::kDone;
        }
        break;
    default:
        Menu.Active = 0;
        break;
    }
}

// ---- Priority, Item, Button -------------------------------------------------------------------

// In Enter, sets the display priority (when positive) and the depth offset; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdCtrlPriority(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kPriority = 0, // 0 keeps the priority
        kZOrderOffset = 1,
        kUseVar = 2,
        kVarZOrderOffset = 3,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        const std::int32_t* p = cell.PARAM;
        if (p[kPriority] > 0) {
            Object->Priority = p[kPriority];
        }
        Object->DepthOffset = ValueOr(p[kUseVar], p[kZOrderOffset], p[kVarZOrderOffset]);
    }
    return ZT_CMD_NEXT;
}

// In Enter, sets the item's contents, and may turn the object into them (same script); waits by WAIT.
std::int32_t ZT_SCRIPT::CmdCtrlItem(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kSwitchCharacter = 1,
        kContents = 2, // stored here by the link pass
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        const QD_OBJECT* contents = QD_MngCast<QD_OBJECT>(cell.ParamRef(kContents));
        Object->ItemContents = contents;
        // The context is not rebuilt: the new character must run the same script.
        if (cell.PARAM[kSwitchCharacter] != 0 && contents != nullptr) {
            Object->Def = contents;
            Object->PatternCode = contents->PARAM[QD_OBJPARAM_PATTERN];
        }
    }
    return ZT_CMD_NEXT;
}

// In Run, branches right when the button is pressed, held or repeating; else waits when told to, or goes on.
std::int32_t ZT_SCRIPT::CmdCtrlButton(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kMode = 0,   // 0 trigger, 1 press, 2 repeat
        kWaitUntilPressed = 1,
        kButton = 2, // 1-24
    };
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::uint32_t word = p[kMode] == 1 ? Game->input.held : p[kMode] == 2 ? Game->input.repeatMask : Game->input.pressed;
    if (p[kButton] >= 1 && p[kButton] <= 24 && (word & (1u << (p[kButton] - 1))) != 0) {
        return ZT_CMD_RIGHT;
    }
    return p[kWaitUntilPressed] != 0 ? ZT_CMD_WAIT : ZT_CMD_NEXT;
}

// ---- Next, Various ------------------------------------------------------------------------------

// In its first Run, chooses the next stage and may end the current one at once; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdCtrlNext(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kTransitAtOnce = 2,
        kStage = 4, // stored here by the link pass
    };
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    if (task.Scratch == 0) {
        task.Scratch = 1; // once, however long the wait
        if (const std::int32_t place = ZT_StagePlace(*Game, cell.ParamRef(kStage)); place >= 0) {
            Game->stage.nextOverride = place;
        }
        if (cell.PARAM[kTransitAtOnce] != 0) {
            Game->stage.frame = kTransitNow;
        }
    }
    return WaitDone(task, cell, true);
}

namespace {

// Various 0: the object counts as defeated; its task 11 decides what becomes of it.
void Defeat(ZT_GAME& game, ZT_OBJECT& o) {
    o.Attrib &= ~ZT_ATTR_DEFENCE;
    o.State |= ZT_STATE_DESTROYED;
    if (o.Script != nullptr) {
        o.Script->StartTask(ZT_SCRIPT::kTaskDestroyed, false);
    }
    if (ZT_OBJECT* explosion = game.CreateObject(o.DropItem)) {
        explosion->Pos = o.World.Pos;
        ZT_Settle(*explosion);
    }
    game.OnFormationKill(nullptr, &o);
    if ((o.State & ZT_STATE_SHIP) != 0) {
        for (ZT_PLAYER* p : game.lists.players) {
            if (p->ship == &o) {
                p->OnDeath();
                break;
            }
        }
        return;
    }
    if (game.lists.players.Count() == 0) {
        return;
    }
    ZT_PLAYER& first = *game.lists.players[0];
    first.score = ZT_AddScore(first.score, first.combo, o.Score, game.project->PARAM[QD_PROJPARAM_SCORELIMIT]);
    first.AddItemGauges(o);
}

} // namespace

// In its first Run, defeats the object, quits, requests a scene or sets a ranking command; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdCtrlVarious(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t { kAction = 0 };
    // The actions; numbers past the last ranking command do nothing.
    enum Action : std::int32_t {
        kDestruction = 0,
        kExitApplication = 1,
        kToTitle = 2,
        kToPlayerSelect = 3,
        kToOpening = 4,
        kToEnding = 5,
        kToRanking = 6,
        kToMainStage = 7,
        kToAutoDemo = 8,
        kFirstRankingCommand = 9, // the ranking view's commands, cursor down to time out
        kLastRankingCommand = 16,
    };
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    if (task.Scratch != 0) {
        return WaitDone(task, cell, true);
    }
    const std::int32_t action = cell.PARAM[kAction];
    if (action == kDestruction && Object->DropItem != nullptr && !RoomToMake()) {
        return ZT_CMD_WAIT; // its drop item is made where the step has room, as a Child's
    }
    task.Scratch = 1;
    QD_PROJECT& project = *Game->project;
    auto request = [this](ZT_SCENE_REQUEST scene, const void* target) {
        // A missing target stage leaves the scene as it is.
        if (target != nullptr) {
            Game->scene.request = scene;
            Game->scene.requestTarget = target;
        }
    };
    switch (action) {
    case kDestruction: Defeat(*Game, *Object); break;
    case kExitApplication:
        if (Game->host != nullptr) {
            Game->host->RequestQuit();
        }
        break;
    case kToTitle: request(ZT_SCENE_REQUEST::Title, project.STAGETITLE.mng); break;
    case kToPlayerSelect: request(ZT_SCENE_REQUEST::PlayerSelect, project.STAGEPLAYER.mng); break;
    case kToOpening: request(ZT_SCENE_REQUEST::Opening, project.STAGEOP.mng); break;
    case kToEnding: request(ZT_SCENE_REQUEST::Ending, project.STAGEED.mng); break;
    case kToRanking: request(ZT_SCENE_REQUEST::Ranking, project.STAGERANKING.mng); break;
    case kToMainStage:
        if (project.stages.Count() > 0) {
            request(ZT_SCENE_REQUEST::MainStage, project.stages[0].mng);
        }
        break;
    case kToAutoDemo: request(ZT_SCENE_REQUEST::AutoDemo, &project); break; // any mark: the demo needs no stage
    default:
        if (action >= kFirstRankingCommand && action <= kLastRankingCommand) {
            Game->ranking.command = action;
        }
        break;
    }
    return WaitDone(task, cell, true);
}

// ---- Game speed, Vibration ------------------------------------------------------------------------

// In Enter, sets the game's step rate and repeat count; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdCtrlGameSpeed(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kSpeed = 0, // low half, -8 to 4
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        const GameSpeed speed = GameSpeedOf(ZT_Low16(cell.PARAM[kSpeed]));
        Game->step.rate = speed.factor;
        Game->step.repeat = speed.repeat;
    }
    return ZT_CMD_NEXT;
}

// In Enter, starts the pad's motors (none with vibration off or in a replay); waits by WAIT until they stop.
std::int32_t ZT_SCRIPT::CmdCtrlVibration(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kMotors = 0,      // low half motor bits, high half power of motor 0
        kPowerFrames = 1, // low half power of motor 1, high half total frames
        kFadeFrames = 2,  // low half
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, Game->vibration.flags == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    if (!Game->project->VIBRATION || Game->replay.replaying) {
        Game->vibration.flags = 0;
        return ZT_CMD_NEXT;
    }
    const std::int32_t motors = p[kMotors] & 0xFFFF;
    const std::array<std::int32_t, 2> power{ZT_High16(p[kMotors]), ZT_Low16(p[kPowerFrames])};
    const std::int32_t total = ZT_High16(p[kPowerFrames]);
    const std::int32_t fade = ZT_Low16(p[kFadeFrames]);
    for (std::int32_t m = 0; m < 2; ++m) {
        if ((motors & (1 << m)) == 0) {
            continue;
        }
        Game->StartVibration(m, power[static_cast<std::size_t>(m)], fade, total);
        if (total == 0) {
            Game->vibration.flags &= ~(1u << m);
        }
    }
    return ZT_CMD_NEXT;
}

// ---- Display -----------------------------------------------------------------------------------

// In Enter, changes the screen size and the play region's place and size; the new targets are made
// when the step ends (ZT_GAME::EndStep). Waits by WAIT.
std::int32_t ZT_SCRIPT::CmdCtrlDisplay(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kParts = 0,      // bytes: resolution, region position, region size, move outside characters
        kResolution = 1, // low half width, high half height
        kRegionPos = 2,  // low half x, high half y
        kRegionSize = 3, // low half width, high half height
        kOptions = 4,    // byte 0 move layout parts, byte 2 centre
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ZT_GAME& game = *Game;
    QD_PROJECT& project = *game.project;
    if (ZT_Byte(p[kParts], 0) != 0) {
        // The screen must stay a size the player bounds, whatever the cell says.
        project.SCREENW = ZT_Low16(p[kResolution]);
        project.SCREENH = ZT_High16(p[kResolution]);
        // Said once a stage and then counted: every task of every object may ask it every step.
        QD_BoundScreenSize(project.SCREENW, project.SCREENH, &game.warnings);
        game.draw.fades[1].rect = {0, 0, project.SCREENW, project.SCREENH};
        game.RequestScreenMode(true, ZT_Byte(p[kOptions], 2) != 0);
    }
    if (ZT_Byte(p[kParts], 1) != 0) {
        const std::int32_t x = ZT_Low16(p[kRegionPos]);
        const std::int32_t y = ZT_High16(p[kRegionPos]);
        game.area.objectsFollow = ZT_Byte(p[kParts], 3) != 0;
        game.area.offsetFlag = ZT_Byte(p[kOptions], 0) != 0;
        game.area.regionMoveX += x - game.hud.rect[0];
        game.area.regionMoveY += y - game.hud.rect[1];
        game.area.regionOffsetX = game.area.regionMoveX;
        game.area.regionOffsetY = game.area.regionMoveY;
        game.hud.rect[0] = x;
        game.hud.rect[1] = y;
        project.playX = x;
        project.playY = y;
        game.area.movedRegion = true;
    }
    if (ZT_Byte(p[kParts], 2) != 0) {
        const std::int32_t w = ZT_Low16(p[kRegionSize]);
        const std::int32_t h = ZT_High16(p[kRegionSize]);
        game.hud.rect[2] = w;
        game.hud.rect[3] = h;
        project.PLAYW = w;
        project.PLAYH = h;
        game.draw.fades[0].rect = {0, 0, w, h};
        if (w > 0 && h > 0) {
            game.RequestPlayTargets(w, h, false);
        }
        game.area.movedRegion = true;
    }
    return ZT_CMD_NEXT;
}
