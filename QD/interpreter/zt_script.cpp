// The task-script context and its step: binding, task starts, the wait rule and the walk over a
// sheet's cells.
#include "QD/interpreter/zt_script.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_assert.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/interpreter/zt_script_support.hpp"

ZT_RUNTIME_ERROR g_RuntimeError;

namespace {

using H = ZT_SCRIPT::Handler;
constexpr H N = &ZT_SCRIPT::CmdNone;

// Rows are the cell's GROUP, columns its INDEX; commands built elsewhere are CmdNone here.
constexpr H kTable[ZT_SCRIPT::kGroups][ZT_SCRIPT::kCommands] = {
    // QD_LOGIC_NONE: an empty cell passes by its exit.
    {N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N},
    // QD_LOGIC_GATE: the sheet's start passes by its exit.
    {N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N},
    // QD_LOGIC_LABEL: the jump; the label it jumps to (INDEX 1) passes.
    {&ZT_SCRIPT::CmdLabelIn, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N},
    // QD_LOGIC_CTRL: the script's own flow (loops, branches, flags, tasks, signals) and the game's
    // (menu, priority, items, buttons, stages and scenes, speed, vibration, display).
    {&ZT_SCRIPT::CmdCtrlNop, &ZT_SCRIPT::CmdCtrlDestroy, &ZT_SCRIPT::CmdCtrlLoopIn, &ZT_SCRIPT::CmdCtrlLoopOut,
     &ZT_SCRIPT::CmdCtrlConditions, &ZT_SCRIPT::CmdCtrlFlag, &ZT_SCRIPT::CmdCtrlTaskRun,
     &ZT_SCRIPT::CmdCtrlTaskStop, &ZT_SCRIPT::CmdCtrlSendSignal, &ZT_SCRIPT::CmdCtrlRecvSignal,
     &ZT_SCRIPT::CmdCtrlClearSignal, &ZT_SCRIPT::CmdCtrlMenu, &ZT_SCRIPT::CmdCtrlPriority,
     &ZT_SCRIPT::CmdCtrlRandom, &ZT_SCRIPT::CmdCtrlLife, &ZT_SCRIPT::CmdCtrlItem, &ZT_SCRIPT::CmdCtrlButton,
     &ZT_SCRIPT::CmdCtrlNext, &ZT_SCRIPT::CmdCtrlVarious, &ZT_SCRIPT::CmdCtrlGameSpeed,
     &ZT_SCRIPT::CmdCtrlVibration, &ZT_SCRIPT::CmdCtrlDisplay},
    // QD_LOGIC_MOVE: arm the movement blocks of the effect pass, stop them, test positions.
    {&ZT_SCRIPT::CmdMoveXY, &ZT_SCRIPT::CmdMovePolar, &ZT_SCRIPT::CmdMoveHoming, &ZT_SCRIPT::CmdMoveScaling,
     &ZT_SCRIPT::CmdMoveRotate, &ZT_SCRIPT::CmdMoveSpeed, &ZT_SCRIPT::CmdMovePath, &ZT_SCRIPT::CmdMoveStop,
     &ZT_SCRIPT::CmdMovePosCond, &ZT_SCRIPT::CmdMoveOrbit, &ZT_SCRIPT::CmdMoveJointFK,
     &ZT_SCRIPT::CmdMovePathSpeed, N, N, N, N, N, N, N, N, N, N},
    // QD_LOGIC_ATTACK: shots, barrages, children and formations: the commands that create objects.
    {&ZT_SCRIPT::CmdAttackShot, &ZT_SCRIPT::CmdAttackBarrage, &ZT_SCRIPT::CmdAttackStop,
     &ZT_SCRIPT::CmdAttackChild, &ZT_SCRIPT::CmdAttackFlash, &ZT_SCRIPT::CmdAttackFormation,
     &ZT_SCRIPT::CmdAttackRelationship, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N},
    // QD_LOGIC_DRAW: how the object is drawn, the screen's shake and fades, captures.
    {&ZT_SCRIPT::CmdDrawSprite, &ZT_SCRIPT::CmdDrawPattern, &ZT_SCRIPT::CmdDrawColor, &ZT_SCRIPT::CmdDrawMethod,
     &ZT_SCRIPT::CmdDrawEffect, &ZT_SCRIPT::CmdDrawVideo, &ZT_SCRIPT::CmdDrawShake, &ZT_SCRIPT::CmdDrawFade,
     &ZT_SCRIPT::CmdDrawStop, &ZT_SCRIPT::CmdDrawString, &ZT_SCRIPT::CmdDrawCapture, &ZT_SCRIPT::CmdDrawCaptId, N, N,
     N, N, N, N, N, N, N, N},
    // QD_LOGIC_SOUND: sound effects and music.
    {&ZT_SCRIPT::CmdSoundSe, &ZT_SCRIPT::CmdSoundBgm, &ZT_SCRIPT::CmdSoundVolume, N, N, N, N, N, N, N, N, N, N, N, N,
     N, N, N, N, N, N, N},
    // QD_LOGIC_BG: the background layers' scrolling, colour and visibility.
    {&ZT_SCRIPT::CmdBgSpeed, &ZT_SCRIPT::CmdBgColor, &ZT_SCRIPT::CmdBgControl, &ZT_SCRIPT::CmdBgMove, N, N, N, N, N,
     N, N, N, N, N, N, N, N, N, N, N, N, N},
    // QD_LOGIC_SCORE: score values, the player's score, the children-destroyed test.
    {&ZT_SCRIPT::CmdScoreSet, &ZT_SCRIPT::CmdScoreAdd, &ZT_SCRIPT::CmdScoreConditions, N, N, N, N, N, N, N, N, N,
     N, N, N, N, N, N, N, N, N, N},
    // QD_LOGIC_VAR: variables and arithmetic, then the settings, achievements and rankings.
    {&ZT_SCRIPT::CmdVarSystem, &ZT_SCRIPT::CmdVarLocal, &ZT_SCRIPT::CmdVarMath, &ZT_SCRIPT::CmdVarConditions,
     &ZT_SCRIPT::CmdVarClamp, &ZT_SCRIPT::CmdVarRandom, &ZT_SCRIPT::CmdVarDebug, &ZT_SCRIPT::CmdVarDistance,
     &ZT_SCRIPT::CmdVarReplay, &ZT_SCRIPT::CmdVarLoad, &ZT_SCRIPT::CmdVarConfig, &ZT_SCRIPT::CmdVarAchiev,
     &ZT_SCRIPT::CmdVarRanking, &ZT_SCRIPT::CmdVarTransfer, N, N, N, N, N, N, N, N},
    // QD_LOGIC_PHYSICS: the object's physics body and the stage world's gravity.
    {&ZT_SCRIPT::CmdPhysicsGravity, &ZT_SCRIPT::CmdPhysicsParams, &ZT_SCRIPT::CmdPhysicsForce,
     &ZT_SCRIPT::CmdPhysicsImpulse, &ZT_SCRIPT::CmdPhysicsTorque, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
     N},
};

static_assert(std::size(kTable) == QD_LOGIC_PHYSICS + 1, "one row per command category");

} // namespace

ZT_SCRIPT::Handler ZT_SCRIPT::Lookup(const QD_LOGIC& cell) noexcept {
    const std::int32_t group = cell.GROUP;
    const std::int32_t index = cell.INDEX;
    if (group < 0 || group >= kGroups || index < 0 || index >= kCommands) {
        return &ZT_SCRIPT::CmdNone;
    }
    return kTable[group][index];
}

void ZT_SCRIPT::Init(ZT_GAME* owner, ZT_OBJECT* self, const QD_SCRIPT* source) {
    Game = owner;
    Object = self;
    Script = source;
    Task = {};
    if (source == nullptr) {
        return;
    }
    for (std::int32_t n = 0; n < kTasks; ++n) {
        if (n == 0 || source->sheets[static_cast<std::size_t>(n)].AUTOSTART) {
            ZT_SCRIPT_TASK& task = Task[static_cast<std::size_t>(n)];
            task.Active = 1;
            task.Phase = ZT_PHASE_ENTER;
            task.Wait = 0;
            ToGate(task, n);
        }
    }
}

void ZT_SCRIPT::ToGate(ZT_SCRIPT_TASK& task, std::int32_t n) {
    const QD_SHEET& sheet = Script->sheets[static_cast<std::size_t>(n)];
    if (Script->gates[static_cast<std::size_t>(n)].cell == nullptr || !sheet.HasGate()) {
        task.Active = 0;
        return;
    }
    task.X = sheet.GATEX;
    task.Y = sheet.GATEY;
    task.StartX = static_cast<std::int8_t>(sheet.GATEX);
    task.StartY = static_cast<std::int8_t>(sheet.GATEY);
    task.BoundX = static_cast<std::int8_t>(sheet.SIZEX);
    task.BoundY = static_cast<std::int8_t>(sheet.SIZEY);
    task.Formation = nullptr;
}

void ZT_SCRIPT::StartTask(std::int32_t n, bool resume) {
    if (Script == nullptr) {
        return;
    }
    if (n < 0 || n >= kTasks) {
        ReportRange(ZT_RANGE_TASK, n);
        return;
    }
    ZT_SCRIPT_TASK& task = Task[static_cast<std::size_t>(n)];
    task.Active = 1;
    task.Phase = ZT_PHASE_ENTER;
    task.Wait = 0;
    if (resume && task.Cell != nullptr) {
        return;
    }
    ToGate(task, n);
}

bool ZT_SCRIPT::CheckWait(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell, bool completed) {
    if (task.Wait == -1) {
        const std::int32_t frames = cell.WAIT == ZT_WAIT_FRAMES_VAR ? Var(cell.WORK) : cell.FRAME;
        task.Wait = std::max(frames, 0);
    }
    switch (cell.WAIT) {
    case ZT_WAIT_NONE:
        return true;
    case ZT_WAIT_COMPLETED:
        return completed;
    case ZT_WAIT_FRAMES:
    case ZT_WAIT_FRAMES_VAR:
        return --task.Wait < 0;
    default:
        return false;
    }
}

std::int32_t ZT_SCRIPT::WaitDone(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell, bool completed) {
    return CheckWait(task, cell, completed) ? ZT_CMD_NEXT : ZT_CMD_WAIT;
}

bool ZT_SCRIPT::MoveByExit(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    std::uint8_t out = cell.OUTDIR;
    if (cell.GROUP == QD_LOGIC_NONE || (cell.GROUP == QD_LOGIC_LABEL && cell.PARAM[ZT_kLabelUseVar] != 0)) {
        out = QD_LOGIC_OUT_DOWN;
    }
    if (out == QD_LOGIC_OUT_DOWN) {
        ++task.Y;
    } else if (out == QD_LOGIC_OUT_RIGHT) {
        ++task.X;
    } else {
        return false; // "None", and values the data never holds
    }
    if (task.X >= task.BoundX || task.Y >= task.BoundY) {
        task.X = task.StartX;
        task.Y = task.StartY;
    }
    return true;
}

bool ZT_SCRIPT::RunTask(std::int32_t n, bool& aborted) {
    ZT_SCRIPT_TASK& task = Task[static_cast<std::size_t>(n)];
    const QD_SHEET& sheet = Script->sheets[static_cast<std::size_t>(n)];
    std::int32_t budget = kCellBudget;
    bool goOn = true;
    while (goOn && task.Active != 0) {
        if (budget-- <= 0) {
            g_RuntimeError.Guid = Script->GUID;
            g_RuntimeError.Detail = n;
            g_RuntimeError.Kind = 0;
            return false;
        }
        ++m_visits;
        const QD_LOGIC* cell = sheet.Cell(task.X, task.Y);
        if (cell == nullptr) {
            // A position off the sheet: reported as the player reports it, and the task is
            // skipped for the frame.
            DebugPrintf("\n%s(%d): ASSERT( %s )\n", "QD/zt_script", 250, "pLogic");
            return true;
        }
        task.Cell = cell;
        const Handler handler = Lookup(*cell);
        if (task.Phase == ZT_PHASE_ENTER) {
            task.Scratch = 0;
            task.Wait = -1;
            (this->*handler)(task, *cell);
            task.Phase = ZT_PHASE_RUN;
        }
        if (task.Phase == ZT_PHASE_RUN) {
            switch ((this->*handler)(task, *cell)) {
            case ZT_CMD_ABORT:
                task.Phase = ZT_PHASE_LEAVE;
                aborted = true;
                return false;
            case ZT_CMD_YIELD:
                task.Phase = ZT_PHASE_LEAVE;
                MoveByExit(task, *cell);
                goOn = false;
                break;
            case ZT_CMD_NEXT:
                task.Phase = ZT_PHASE_LEAVE;
                goOn = MoveByExit(task, *cell);
                break;
            case ZT_CMD_RIGHT:
                task.Phase = ZT_PHASE_LEAVE;
                if (++task.X >= task.BoundX) {
                    task.X = task.StartX;
                    task.Y = task.StartY;
                }
                break;
            case ZT_CMD_JUMP:
                task.Phase = ZT_PHASE_LEAVE;
                break;
            default: // ZT_CMD_WAIT, and results that do not occur
                goOn = false;
                break;
            }
        }
        if (task.Phase == ZT_PHASE_LEAVE) {
            (this->*handler)(task, *cell);
            task.Phase = ZT_PHASE_ENTER;
        }
    }
    return true;
}

bool ZT_SCRIPT::Update() {
    m_visits = 0;
    if (Object == nullptr || Game == nullptr || Script == nullptr) {
        return false;
    }
    m_madeBefore = Game->lists.made;
    for (std::int32_t n = 0; n < kTasks; ++n) {
        if (Task[static_cast<std::size_t>(n)].Active == 0) {
            continue;
        }
        bool aborted = false;
        if (!RunTask(n, aborted)) {
            return aborted;
        }
    }
    RunEffects();
    return false;
}

// An empty slot or a command this player does not build: does nothing and goes on by the exit at once.
std::int32_t ZT_SCRIPT::CmdNone(ZT_SCRIPT_TASK& /*task*/, const QD_LOGIC& /*cell*/) { return ZT_CMD_NEXT; }

std::int32_t* ZT_SCRIPT::VarSlot(std::int32_t n) {
    if (Object == nullptr || n < 0 || n >= ZT_OBJECT_HEAD::kLocalVars) {
        ReportRange(ZT_RANGE_LOCAL_VAR, n);
        return nullptr;
    }
    return &Object->LocalVars[static_cast<std::size_t>(n)];
}

std::int32_t ZT_SCRIPT::Var(std::int32_t n) {
    const std::int32_t* slot = VarSlot(n);
    return slot != nullptr ? *slot : 0;
}

void ZT_SCRIPT::ReportRange(ZT_RANGE kind, std::int32_t value) {
    static constexpr std::array<const char*, ZT_RANGE_KINDS> kWhat = {"task", "local variable", "loop",
                                                                      "signal", "child slot", "flag"};
    static_assert(kWhat[ZT_RANGE_FLAG] != nullptr, "a name for each kind");
    if (kind < 0 || kind >= ZT_RANGE_KINDS) {
        return;
    }
    const std::uint32_t bit = 1u << kind;
    if ((m_reported & bit) != 0) {
        return;
    }
    m_reported |= bit;
    // Through the game's tally, said once a stage and then counted (and charged to the step):
    // copies made at every cell each name the number anew, a line each wrote 29,000 a step.
    std::string what = "Task script: ";
    what += kWhat[kind];
    what += " number out of range";
    if (Game != nullptr && Game->warnings.Counted(what)) {
        return;
    }
    std::string text = what + ": " + std::to_string(value);
    if (Game != nullptr) {
        Game->warnings.Say(what, text);
    } else {
        QD_LogArchive(hvn::LogKind::Warning, text);
    }
}

bool ZT_SCRIPT::RoomToMake() const noexcept {
    const std::int64_t pending = m_visits + ZT_SCRIPT_WORK::MadeCells(m_madeBefore, Game->lists.made);
    return Game->scriptWork.Room(pending) >= ZT_SCRIPT_WORK::kMakingCells;
}

std::uint32_t ZT_SCRIPT::NextRandom() { return Game->project->random[0].Next(); }

void ZT_SCRIPT::FreeWork() {
    for (auto& buffer : work) {
        std::vector<std::uint8_t>().swap(buffer);
    }
    m_jointObjects.Clear();
}

void ZT_SCRIPT::ResetForSlot() {
    MoveXY.Active = 0;
    MoveXY.StopAtEnd = 0;
    MovePolar.Active = 0;
    MoveOrbit.Active = 0;
    MoveHoming.Active = 0;
    MoveScaling.Active = 0;
    MoveRotate.Active = 0;
    MoveSpeed.Active = 0;
    MovePath.Active = 0;
    MovePath.SpeedActive = 0;
    Shot.Active = 0;
    ColorTween[0].Active = 0;
    ColorTween[1].Active = 0;
    Menu.Active = 0;
    Flash.Active = 0;
    // A new object must not go on shaking the screen for the slot's previous one.
    Shake.Active = 0;
    EffectFade = {};
    Script = nullptr;
    Object = nullptr;
    Game = nullptr;
}

void ZT_SCRIPT::Clear() {
    ResetForSlot();
    Task = {};
    Danmak = nullptr;
    m_reported = 0;
    FreeWork();
}
