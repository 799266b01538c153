#pragma once
// ZT_SCRIPT: the task-script context every runtime object embeds. It binds the object, the
// runtime manager and the object's QD_SCRIPT, holds the 16 tasks that walk the script's sheets
// and the state blocks (tweens, shots, flash, shake) that commands arm and the effect pass
// advances once per frame.
//
// Cells are shared by every object running the script: all per-object state lives here, in the
// tasks and in the object. Application thread only; README.md lists the commands that allocate.
#include <array>
#include <cstdint>
#include <vector>

#include "QD/interpreter/zt_joint_objects.hpp"
#include "QD/runtime/zt_script_work.hpp"

class QD_OBJECT;
class QD_PATH;
class QD_SCRIPT;
class QD_SOUND;
class ZT_GAME;
class ZT_OBJECT_EFF;
struct QD_LOGIC;
struct ZT_DANMAK;
struct ZT_FORMATION;
struct ZT_OBJECT;

// Phases of a task on its cell.
enum ZT_PHASE : std::int32_t { ZT_PHASE_ENTER = 0, ZT_PHASE_RUN = 1, ZT_PHASE_LEAVE = 2 };

// A cell's WAIT word: when a command may finish.
enum ZT_WAIT : std::int32_t {
    ZT_WAIT_NONE = 0,       // at once
    ZT_WAIT_COMPLETED = 1,  // when the command's work has completed
    ZT_WAIT_FRAMES = 2,     // after FRAME frames
    ZT_WAIT_FRAMES_VAR = 3, // after as many frames as local variable WORK holds
};

// Results of a command handler.
enum ZT_CMD : std::int32_t {
    ZT_CMD_ABORT = 0, // stop this object's script for the frame at once
    ZT_CMD_YIELD = 1, // finished; move by the exit direction, this task is done for the frame
    ZT_CMD_WAIT = 2,  // not finished; Run again next frame
    ZT_CMD_NEXT = 3,  // finished; move by the exit direction and go on
    ZT_CMD_RIGHT = 4, // finished; move right and go on
    ZT_CMD_JUMP = 5,  // finished; the handler placed the task
};

struct ZT_SCRIPT_LOOP {
    std::int32_t Count = 0;
    std::int32_t ReturnX = 0;
    std::int32_t ReturnY = 0;
};

struct ZT_SCRIPT_TASK {
    static constexpr std::int32_t kLoops = 16;

    std::int32_t Active = 0;
    const QD_LOGIC* Cell = nullptr; // the cell visited last
    std::int32_t Phase = ZT_PHASE_ENTER;
    std::array<ZT_SCRIPT_LOOP, kLoops> Loop{};
    std::int32_t Wait = 0; // -1: not loaded yet
    std::int32_t Scratch = 0;
    std::int8_t StartX = 0, StartY = 0; // the gate
    std::int8_t BoundX = 0, BoundY = 0; // the sheet's size
    std::int32_t X = 0, Y = 0;
    std::int32_t Timer = 0;
    std::int32_t SoundFrames = 0;
    void* Layer = nullptr;
    ZT_FORMATION* Formation = nullptr;
};

// ---- state blocks of the effect pass ---------------------------------------------------------

struct ZT_MOVE_XY {
    std::int32_t Active = 0, ToTarget = 0, StopAtEnd = 0, Count = 0, Frames = 0;
    float StartX = 0, StartY = 0, EndX = 0, EndY = 0;
    std::int32_t Easing = 0;
};
struct ZT_MOVE_POLAR {
    std::int32_t Active = 0, Count = 0, Frames = 0, Turn = 0, Speed = 0, EveryFrame = 0, Direction = 0;
};
struct ZT_MOVE_ORBIT {
    std::int32_t Active = 0, HasTarget = 0, TurnImage = 0, TargetId = 0, Count = 0, Frames = 0;
    std::int32_t StartAngle = 0, EndAngle = 0, StartImageDir = 0;
    float StartRadius = 0, EndRadius = 0;
};
struct ZT_MOVE_HOMING {
    std::int32_t Active = 0, TargetId = -1, Frames = 0;
    float Speed = 0, MaxTurn = 0;
    std::int32_t TargetKind = 0, ChildSlot = 0;
};
struct ZT_MOVE_SCALING {
    std::int32_t Active = 0, StartZoom = 0, EndZoom = 0, Frames = 0, Count = 0, Easing = 0;
};
struct ZT_MOVE_ROTATE {
    std::int32_t Active = 0, HasTarget = 0, FitVelocity = 0, TargetId = 0, StartAngle = 0, EndAngle = 0;
    std::int32_t Frames = 0, Count = 0, Easing = 0;
};
struct ZT_MOVE_SPEED {
    std::int32_t Active = 0;
    float StartSpeed = 0, EndSpeed = 0;
    std::int32_t Frames = 0, Count = 0;
};
struct ZT_MOVE_PATH {
    std::uint8_t Active = 0, Waiting = 0;
    const QD_PATH* Path = nullptr;
    float OriginX = 0, OriginY = 0;
    std::int32_t Frame = 0;
    float Progress = 0;
    std::int32_t Segment = 0;
    float Scale = 0;
    std::int32_t Angle = 0, UseSpeed = 0;
    float Speed = 0;
    std::int32_t SpeedActive = 0, Smooth = 0;
    float SpeedStart = 0, SpeedEnd = 0;
    std::int32_t SpeedFrames = 0, SpeedCount = 0;
};
// The shot settings, normalised from either cell layout.
struct ZT_SHOT_PARAMS {
    enum MODE : std::int32_t { kNormal = 0, kRandom = 1 }; // a fan, or random angles within it
    enum AIM : std::int32_t {
        kAimAtPlayer = 0,
        kProgressingDir = 1, // the shooter's moving direction
        kFixedDir = 2,
        kOwnDir = 3,         // the shooter's image direction
    };
    std::int32_t Mode = kNormal;
    std::int32_t Aim = kAimAtPlayer;
    const QD_OBJECT* Bullet = nullptr;
    const QD_SOUND* Sound = nullptr;
    std::int32_t Flags = 0; // bit 0 may fire off-screen
    std::int32_t Number = 0, Clearance = 0, Interval = 0, Count = 0, Angle = 0, Speed = 0;
    std::int32_t X = 0, Y = 0;
};
struct ZT_SHOT {
    std::int32_t Active = 0, Remaining = 0, Timer = 0, ParamA = 0, ParamB = 0;
    ZT_SHOT_PARAMS Params;
};
struct ZT_COLOR_TWEEN {
    std::int32_t Active = 0, UseVertex = 0, UseOffset = 0;
    std::array<float, 4> VertexFrom{}, VertexTo{}, OffsetFrom{}, OffsetTo{};
    std::int32_t Frames = 0, Count = 0;
};
struct ZT_FLASH {
    std::int32_t Active = 0, Frames = 0;
    const QD_OBJECT* Object = nullptr;
};
struct ZT_SHAKE {
    std::int32_t Active = 0, AmpX = 0, AmpY = 0, Frames = 0, Decay = 0;
};
// A fade of one drawing effect's four parameters; the record lives with the drawing command.
struct ZT_EFFECT_FADE {
    std::int32_t Active = 0, Index = 0, Frames = 0, Count = 0;
    std::array<float, 4>* Effect = nullptr; // the effect's parameters
    std::array<float, 4> Start{}, End{};
};
// The menu state of CTRL "Menu": the items are the object's children, the cursor a child slot.
struct ZT_MENU {
    std::int32_t Active = 0;
    std::int32_t Cancel = 0;    // the cancel button is honoured
    std::int32_t LeftRight = 0; // left and right move the cursor instead of up and down
    std::int32_t Cursor = 0;    // -1 after a cancel
    enum STATE : std::int32_t {
        kWaitingForItems = 0, // until every item's menu task runs
        kChoosing = 1,
        kWaitingForStop = 2,  // until every item's menu task has stopped
        kDone = 3,
    };
    std::int32_t State = kWaitingForItems;
    const QD_SOUND* CursorSe = nullptr;
    const QD_SOUND* DecideSe = nullptr;
    const QD_SOUND* CancelSe = nullptr;
    std::int32_t System = 0; // 1: the choice selects the player
};

// The runtime error record: GUID of the script or asset, detail, a word of the play form, the
// runtime manager, the kind (0 cell limit, 1 missing label, 2 critical pool full, 3 inheritance
// too deep). Written, never read back by the player: it holds the last fault of a game's scripts
// for a debugger or a crash dump to find, one record for the process.
struct ZT_RUNTIME_ERROR {
    std::int64_t Guid = 0;
    std::int64_t Detail = 0;
    std::int64_t Form = 0;
    std::int64_t Game = 0;
    std::int64_t Kind = 0;
};
extern ZT_RUNTIME_ERROR g_RuntimeError;

// The easing methods of the move and tween cells.
enum ZT_EASE : std::int32_t {
    ZT_EASE_CONSTANT = 0,
    ZT_EASE_ACCEL = 1,
    ZT_EASE_RAPID_ACCEL = 2,
    ZT_EASE_DECEL = 3,
    ZT_EASE_RAPID_DECEL = 4,
    ZT_EASE_ACCEL_DECEL = 5,
    ZT_EASE_RAPID_ACCEL_DECEL = 6,
};

// The numbers a cell names that ZT_SCRIPT::ReportRange logs when out of range.
enum ZT_RANGE : std::int32_t {
    ZT_RANGE_TASK = 0,
    ZT_RANGE_LOCAL_VAR = 1,
    ZT_RANGE_LOOP = 2,
    ZT_RANGE_SIGNAL = 3,
    ZT_RANGE_CHILD_SLOT = 4,
    ZT_RANGE_FLAG = 5,
    ZT_RANGE_KINDS = 6,
};

// The easing curves (ZT_EASE; others give t), in single precision.
float Ease(std::int32_t method, float t) noexcept;
// The cardinal spline value between p1 and p2 at t with tension s.
float CardinalPoint(float p0, float p1, float p2, float p3, float t, float s) noexcept;
double CardinalPoint(double p0, double p1, double p2, double p3, double t, double s) noexcept;

class ZT_SCRIPT {
public:
    static constexpr std::int32_t kTasks = 16;
    static constexpr std::int32_t kWorkBuffers = 4;
    static constexpr std::int32_t kGroups = 12;
    static constexpr std::int32_t kCommands = 22;
    // Cells a task may visit in a frame; the next is a runaway script's fault.
    static constexpr std::int32_t kCellBudget = 999;
    // Tasks the runtime starts on events.
    static constexpr std::int32_t kTaskAttackHit = 9;
    static constexpr std::int32_t kTaskDefenceHit = 10;
    static constexpr std::int32_t kTaskDestroyed = 11;
    static constexpr std::int32_t kTaskWallHit = 14;

    using Handler = std::int32_t (ZT_SCRIPT::*)(ZT_SCRIPT_TASK&, const QD_LOGIC&);

    // Binds the context, clears the tasks and starts task 0 and every AUTOSTART sheet's task.
    void Init(ZT_GAME* owner, ZT_OBJECT* self, const QD_SCRIPT* source);
    // Starts a task: on its gate, or on its current cell when resuming one that ran before.
    void StartTask(std::int32_t task, bool resume);
    // One frame: the active tasks in number order, then the effect pass. True when a handler
    // aborted the object's processing for this frame.
    bool Update();
    // Cells the last Update visited, over all tasks, with its path follower's march charged as
    // cells.
    std::int32_t CellsVisited() const noexcept { return m_visits; }
    // The wait rule shared by every command: true when the command may finish now.
    bool CheckWait(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell, bool completed);
    // Frees the four work buffers and the joints' objects found.
    void FreeWork();
    // Unbinds, clears the tasks and every state block, and frees the work buffers.
    void Clear();
    // What a pool slot hand-out resets: the blocks' active words and the three references.
    void ResetForSlot();

    // The handler of a cell (CmdNone for empty slots and out-of-table cells).
    static Handler Lookup(const QD_LOGIC& cell) noexcept;

    std::array<ZT_SCRIPT_TASK, kTasks> Task{};
    ZT_MOVE_XY MoveXY;
    ZT_MOVE_POLAR MovePolar;
    ZT_MOVE_ORBIT MoveOrbit;
    ZT_MOVE_HOMING MoveHoming;
    ZT_MOVE_SCALING MoveScaling;
    ZT_MOVE_ROTATE MoveRotate;
    ZT_MOVE_SPEED MoveSpeed;
    ZT_MOVE_PATH MovePath;
    ZT_DANMAK* Danmak = nullptr;
    ZT_SHOT Shot;
    std::array<ZT_COLOR_TWEEN, 2> ColorTween{};
    ZT_MENU Menu;
    ZT_FLASH Flash;
    ZT_SHAKE Shake;
    std::array<ZT_EFFECT_FADE*, 4> EffectFade{};
    std::array<ZT_EFFECT_FADE, 4> effectFadeBlocks{}; // what EffectFade points to once made
    const QD_SCRIPT* Script = nullptr;
    ZT_OBJECT* Object = nullptr;
    ZT_GAME* Game = nullptr;
    // Four scratch buffers a command may keep for the object's life; the object's release frees
    // them (FreeWork). No command of this player fills them yet, so they stay empty.
    std::array<std::vector<std::uint8_t>, kWorkBuffers> work;

    // ---- command handlers ----------------------------------------------------------------
    std::int32_t CmdNone(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    // Labels.
    std::int32_t CmdLabelIn(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    // Control: the script's own flow and the game's, in table order.
    std::int32_t CmdCtrlNop(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlDestroy(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlLoopIn(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlLoopOut(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlConditions(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlFlag(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlTaskRun(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlTaskStop(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlSendSignal(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlRecvSignal(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlClearSignal(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlMenu(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlPriority(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlRandom(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlLife(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlItem(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlButton(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlNext(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlVarious(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlGameSpeed(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlVibration(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdCtrlDisplay(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    // Movement.
    std::int32_t CmdMoveXY(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdMovePolar(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdMoveHoming(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdMoveScaling(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdMoveRotate(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdMoveSpeed(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdMovePath(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdMoveStop(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdMovePosCond(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdMoveOrbit(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdMoveJointFK(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdMovePathSpeed(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    // Attack.
    std::int32_t CmdAttackShot(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdAttackBarrage(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdAttackStop(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdAttackChild(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdAttackFlash(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdAttackFormation(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdAttackRelationship(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    // Drawing.
    std::int32_t CmdDrawSprite(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdDrawPattern(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdDrawColor(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdDrawMethod(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdDrawEffect(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdDrawVideo(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdDrawShake(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdDrawFade(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdDrawStop(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdDrawString(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdDrawCapture(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdDrawCaptId(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    // Sound and background.
    std::int32_t CmdSoundSe(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdSoundBgm(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdSoundVolume(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdBgSpeed(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdBgColor(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdBgControl(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdBgMove(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    // Score.
    std::int32_t CmdScoreSet(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdScoreAdd(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdScoreConditions(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    // Variables.
    std::int32_t CmdVarSystem(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarLocal(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarMath(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarConditions(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarClamp(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarRandom(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarDebug(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarDistance(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarReplay(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarLoad(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarConfig(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarAchiev(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarRanking(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdVarTransfer(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    // Physics.
    std::int32_t CmdPhysicsGravity(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdPhysicsParams(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdPhysicsForce(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdPhysicsImpulse(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    std::int32_t CmdPhysicsTorque(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);

    // The volley step of a running Shot (also run once by the Shot command itself).
    void StepShot();

    // Local variable `n` of the object; 0 (and one log line per context) outside 0-63.
    std::int32_t Var(std::int32_t n);
    // The variable slot, or null (logged once) outside 0-63.
    std::int32_t* VarSlot(std::int32_t n);
    // A constant, or the local variable it names when `useVar` is set.
    std::int32_t ValueOr(std::int32_t useVar, std::int32_t constant, std::int32_t varNumber) {
        return useVar != 0 ? Var(varNumber) : constant;
    }
    // The constant when the flag word is set, else the local variable it names.
    std::int32_t ConstOr(std::int32_t flag, std::int32_t constant, std::int32_t varNumber) {
        return flag != 0 ? constant : Var(varNumber);
    }
    // Tells of a number from a cell that lies outside its range, once per kind and context, through
    // the game's warning tally: the first of a kind in a stage is logged, later ones counted.
    void ReportRange(ZT_RANGE kind, std::int32_t value);
    // The game's random generator (the project's first).
    std::uint32_t NextRandom();

private:
    // The effect pass, in its fixed order.
    void RunEffects();
    void StepMoveXY();
    void StepMovePolar();
    void StepMoveOrbit();
    void StepMoveHoming();
    void StepMoveScaling();
    void StepMoveRotate();
    void StepMoveSpeed();
    void StepMovePath();
    void StepFlash();
    void StepMenu();
    void StepShake();
    void StepColorTween(std::int32_t block);
    void StepEffectFades();

    // Walks the task's cells until one makes it wait; false when the step must end the frame
    // (the cell limit), with `aborted` set when a handler aborted.
    bool RunTask(std::int32_t n, bool& aborted);
    // Moves the task one cell by the cell's exit direction, with the wrap rule. False when the
    // exit direction is "None".
    bool MoveByExit(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell);
    void ToGate(ZT_SCRIPT_TASK& task, std::int32_t n);
    // "wait by WAIT" for instant commands.
    std::int32_t WaitDone(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell, bool completed);

    // VAR "Local" item `code` (sub: signal or gauge number) read into v, or written from it.
    void LocalItem(std::int32_t code, std::int32_t sub, std::int32_t& v, bool write);
    // VAR "Config" item read into v, or written from it; n the button or custom number.
    void ConfigItem(std::int32_t item, std::int32_t n, std::int32_t& v, bool write);
    // The scene as VAR "Local" reports it: fixed scenes negative, the main stage's number.
    std::int32_t SceneCode() const;

    // ATTACK "Child"'s object, placed and turned from the parent.
    void MakeChild(const QD_LOGIC& cell);
    // Whether the step's cell limit has room for an object made now, with what this Update made
    // before it (charged when the Update ends, ZT_SCRIPT_WORK::MadeCells).
    bool RoomToMake() const noexcept;

    std::uint32_t m_reported = 0; // kinds of out-of-range numbers already logged
    std::int32_t m_visits = 0;    // cells the last Update visited
    ZT_OBJECTS_MADE m_madeBefore; // the game's objects made when this Update began
    ZT_JOINT_OBJECTS m_jointObjects; // the objects of the joints signals were sent to
};
