// Flow-control commands: labels, loops, branches, flags, tasks and signals.
#include "QD/qd_game_arith.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_search_work.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_services.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

// "Signal mode" of "Send sig.".
enum SIGNAL_MODE : std::int32_t { kAssign = 0, kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4 };
// "Destination" of "Send sig.".
enum DESTINATION : std::int32_t { kSelf = 0, kParent = 1, kChild = 2, kJoints = 3 };
// Modes of "Flag".
enum FLAG_MODE : std::int32_t { kFlagOff = 0, kFlagOn = 1, kFlagTransfer = 2 };

void Combine(ZT_SIGNAL& slot, std::int32_t mode, std::int32_t data) noexcept {
    slot.Received = 1;
    const std::int64_t v = slot.Value;
    switch (mode) {
    case kAssign:
        slot.Value = data;
        break;
    case kAdd:
        slot.Value = static_cast<std::int32_t>(v + data);
        break;
    case kSubtract:
        slot.Value = static_cast<std::int32_t>(v - data);
        break;
    case kMultiply:
        slot.Value = static_cast<std::int32_t>(v * data);
        break;
    case kDivide:
        slot.Value = QD_Div(slot.Value, data, slot.Value); // dividing by zero leaves the value
        break;
    default:
        break;
    }
}

constexpr std::uint32_t kFlag17Bits = ZT_ATTR_NOSYNC_POS | ZT_ATTR_NOSYNC_SCALE;

// The attribute bits flag number n stands for.
std::uint32_t FlagBits(std::int32_t n) noexcept {
    if (n == 17) {
        return kFlag17Bits;
    }
    if (n == 24) {
        return ZT_ATTR_NOSYNC_POS;
    }
    return 1u << n;
}

static_assert(ZT_kLabelNumber == QD_SHEET::kLabelNumberParam, "the sheet indexes labels by their number's word");

} // namespace

// In Run, jumps to the sheet's label of the number; a missing label aborts (recorded), or goes on if from a variable.
std::int32_t ZT_SCRIPT::CmdLabelIn(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    const bool fromVar = cell.PARAM[ZT_kLabelUseVar] != 0;
    const std::int32_t label = fromVar ? Var(cell.PARAM[ZT_kLabelVar]) : cell.PARAM[ZT_kLabelNumber];
    const QD_SHEET& sheet = Script->sheets[cell.sheet % QD_SCRIPT::kSheets];
    // The sheet's label index gives the first label of the number in row order.
    ++Game->search.visits;
    const std::int32_t at = sheet.FindLabel(label);
    if (at >= 0 && sheet.SIZEX > 0) {
        task.X = at % sheet.SIZEX;
        task.Y = at / sheet.SIZEX;
        return ZT_CMD_JUMP;
    }
    if (fromVar) {
        return ZT_CMD_NEXT;
    }
    g_RuntimeError.Guid = Script->GUID;
    g_RuntimeError.Detail = static_cast<std::int64_t>(cell.sheet) * 65536 + label;
    g_RuntimeError.Kind = 1;
    return ZT_CMD_ABORT;
}

// Does nothing; waits by WAIT with nothing to complete, so WAIT "Completed" waits for ever.
std::int32_t ZT_SCRIPT::CmdCtrlNop(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    return task.Phase == ZT_PHASE_RUN ? WaitDone(task, cell, false) : ZT_CMD_NEXT;
}

// Kills the object in Enter and aborts the rest of its script for the frame.
std::int32_t ZT_SCRIPT::CmdCtrlDestroy(ZT_SCRIPT_TASK& task, const QD_LOGIC& /*cell*/) {
    if (task.Phase == ZT_PHASE_ENTER) {
        Game->KillObject(Object);
    }
    return ZT_CMD_ABORT;
}

// In Enter, loads loop counter n and takes the next cell by the exit as its return cell; never waits.
std::int32_t ZT_SCRIPT::CmdCtrlLoopIn(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t { kLoop = 0, kCount = 1, kUseVar = 2, kVarCount = 3 };
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t n = cell.PARAM[kLoop];
    if (n < 0 || n >= ZT_SCRIPT_TASK::kLoops) {
        if (n < 0) {
            ReportRange(ZT_RANGE_LOOP, n);
        }
        return ZT_CMD_NEXT;
    }
    ZT_SCRIPT_LOOP& loop = task.Loop[static_cast<std::size_t>(n)];
    loop.Count = ValueOr(cell.PARAM[kUseVar], cell.PARAM[kCount], cell.PARAM[kVarCount]);
    if (cell.OUTDIR == QD_LOGIC_OUT_DOWN) {
        loop.ReturnX = task.X;
        loop.ReturnY = task.Y + 1;
    } else if (cell.OUTDIR == QD_LOGIC_OUT_RIGHT) {
        loop.ReturnX = task.X + 1;
        loop.ReturnY = task.Y;
    }
    return ZT_CMD_NEXT;
}

// In Run, counts loop n down, jumping back to its return cell while above 0, else goes on; bad number: waits for ever.
std::int32_t ZT_SCRIPT::CmdCtrlLoopOut(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t { kLoop = 0 };
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t n = cell.PARAM[kLoop];
    if (n < 0 || n >= ZT_SCRIPT_TASK::kLoops) {
        return ZT_CMD_WAIT;
    }
    ZT_SCRIPT_LOOP& loop = task.Loop[static_cast<std::size_t>(n)];
    loop.Count = loop.Count == INT32_MIN ? 0 : loop.Count - 1;
    if (loop.Count <= 0) {
        return ZT_CMD_NEXT;
    }
    // The return cell was taken inside the sheet; the wrap rule applies if it is past an edge.
    task.X = loop.ReturnX;
    task.Y = loop.ReturnY;
    if (task.X >= task.BoundX || task.Y >= task.BoundY) {
        task.X = task.StartX;
        task.Y = task.StartY;
    }
    return ZT_CMD_JUMP;
}

// In Run, branches right when ParamA or ParamB compares true with the constant, else goes on; never waits.
std::int32_t ZT_SCRIPT::CmdCtrlConditions(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kComparison = 0,
        kObjectValue = 1, // 0 ParamA, 1 ParamB
        kValue = 2,
    };
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t which = cell.PARAM[kObjectValue];
    const std::int32_t value = which == 0 ? Object->ParamA : which == 1 ? Object->ParamB : 0;
    return ZT_Compare(cell.PARAM[kComparison], value, cell.PARAM[kValue]) ? ZT_CMD_RIGHT : ZT_CMD_NEXT;
}

// In Run, branches right with the given chance in percent, else goes on; never waits.
std::int32_t ZT_SCRIPT::CmdCtrlRandom(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t { kPercent = 0 };
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    return static_cast<std::int64_t>(NextRandom() % 100u) < cell.PARAM[kPercent] ? ZT_CMD_RIGHT : ZT_CMD_NEXT;
}

// In Run, branches right when life is at most the given percent of max life; else waits when told to, or goes on.
std::int32_t ZT_SCRIPT::CmdCtrlLife(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t { kPercent = 0, kWaitUntilBranch = 1 };
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    // Life x 100 / MaxLife in 32 bits; 0 for a MaxLife of 0.
    const std::int32_t p = QD_Div(hvn::detail::WrapMul(Object->Life, 100), Object->MaxLife);
    if (p <= cell.PARAM[kPercent]) {
        return ZT_CMD_RIGHT;
    }
    return cell.PARAM[kWaitUntilBranch] != 0 ? ZT_CMD_WAIT : ZT_CMD_NEXT;
}

// In Enter, clears, sets, loads or stores attribute flag n (14 also names the life-gauge object); waits by WAIT.
std::int32_t ZT_SCRIPT::CmdCtrlFlag(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kFlag = 0,
        kMode = 1,    // 0 off, 1 on, 2 with a variable
        kVar = 2,
        kFromVar = 3, // mode 2: nonzero sets the flag from the variable, 0 stores it there
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t n = cell.PARAM[kFlag];
    if (n < 0 || n > 31) {
        ReportRange(ZT_RANGE_FLAG, n);
        return ZT_CMD_NEXT;
    }
    ZT_OBJECT& o = *Object;
    const std::uint32_t bits = FlagBits(n);
    auto set = [&](bool on) {
        const std::uint32_t kinds = ZT_CandidateKinds(o);
        o.Attrib = on ? (o.Attrib | bits) : (o.Attrib & ~bits);
        ZT_NoteCandidacy(*Game, o, kinds);
        if (n == 14) {
            if (on) {
                Game->lists.lifeGaugeObject = &o;
            } else if (Game->lists.lifeGaugeObject == &o) {
                Game->lists.lifeGaugeObject = nullptr;
            }
        }
    };
    switch (cell.PARAM[kMode]) {
    case kFlagOff:
        set(false);
        break;
    case kFlagOn:
        set(true);
        break;
    case kFlagTransfer:
        if (std::int32_t* var = VarSlot(cell.PARAM[kVar]); var != nullptr) {
            if (cell.PARAM[kFromVar] != 0) {
                if (n == 17) {
                    o.Attrib = (o.Attrib & ~kFlag17Bits) | ((*var & 1) != 0 ? ZT_ATTR_NOSYNC_POS : 0u) |
                               ((*var & 2) != 0 ? ZT_ATTR_NOSYNC_SCALE : 0u);
                } else {
                    set(*var != 0);
                }
            } else if (n == 17) {
                *var = ((o.Attrib & ZT_ATTR_NOSYNC_POS) != 0 ? 1 : 0) + ((o.Attrib & ZT_ATTR_NOSYNC_SCALE) != 0 ? 2 : 0);
            } else {
                *var = (o.Attrib & bits) != 0 ? 1 : 0;
            }
        }
        break;
    default:
        break;
    }
    return ZT_CMD_NEXT;
}

// In Enter, starts task n, resumed unless from its gate (restarting itself, stays on this cell); waits by WAIT.
std::int32_t ZT_SCRIPT::CmdCtrlTaskRun(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t { kTask = 0, kFromBeginning = 1 };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t n = cell.PARAM[kTask];
    StartTask(n, cell.PARAM[kFromBeginning] == 0);
    if (n >= 0 && n < kTasks && &Task[static_cast<std::size_t>(n)] == &task) {
        if (cell.OUTDIR == QD_LOGIC_OUT_DOWN) {
            --task.Y;
        } else if (cell.OUTDIR == QD_LOGIC_OUT_RIGHT) {
            --task.X;
        }
    }
    return ZT_CMD_NEXT;
}

// In Enter, stops task n; in Run a task that stopped itself yields, any other waits by WAIT.
std::int32_t ZT_SCRIPT::CmdCtrlTaskStop(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t { kTask = 0 };
    const std::int32_t n = cell.PARAM[kTask];
    const bool valid = n >= 0 && n < kTasks;
    if (task.Phase == ZT_PHASE_ENTER) {
        if (valid) {
            Task[static_cast<std::size_t>(n)].Active = 0;
        } else {
            ReportRange(ZT_RANGE_TASK, n);
        }
        return ZT_CMD_NEXT;
    }
    if (task.Phase == ZT_PHASE_RUN) {
        if (valid && &Task[static_cast<std::size_t>(n)] == &task) {
            return ZT_CMD_YIELD;
        }
        return WaitDone(task, cell, true);
    }
    return ZT_CMD_NEXT;
}

// In Enter, combines a value into signal n of the object, its parent, children or joints; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdCtrlSendSignal(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kDestination = 0, // 0 self, 1 parent, 2 child, 3 joints
        kChildSlot = 1,   // 16: every child
        kSignal = 2,
        kData = 3,
        kMode = 4,        // 0 assign, 1 add, 2 subtract, 3 multiply, 4 divide
        kVarData = 5,
        kUseVar = 6,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t data = ValueOr(cell.PARAM[kUseVar], cell.PARAM[kData], cell.PARAM[kVarData]);
    const std::int32_t signal = cell.PARAM[kSignal];
    const std::int32_t mode = cell.PARAM[kMode];
    if (signal < 0 || signal >= 16) {
        ReportRange(ZT_RANGE_SIGNAL, signal);
        return ZT_CMD_NEXT;
    }
    auto send = [&](ZT_OBJECT* to) {
        if (to != nullptr) {
            Combine(to->Signals[static_cast<std::size_t>(signal)], mode, data);
        }
    };
    ZT_OBJECT& o = *Object;
    switch (cell.PARAM[kDestination]) {
    case kSelf:
        send(&o);
        break;
    case kParent:
        send(Game->FindSerial(o.ParentId));
        break;
    case kChild:
        if (cell.PARAM[kChildSlot] == ZT_kAllChildren) {
            for (const ZT_LINK& link : o.Links) {
                send(Game->FindSerial(link.serial));
            }
        } else {
            send(ZT_FindTarget(*this, ZT_TARGET_CHILD, cell.PARAM[kChildSlot]));
        }
        break;
    case kJoints:
        for (std::int32_t j = 0, count = Game->scriptServices->JointCount(o); j < count; ++j) {
            send(m_jointObjects.Find(*Game, o, j, Game->scriptServices->JointObjectId(o, j)));
        }
        break;
    default:
        break;
    }
    return ZT_CMD_NEXT;
}

// In Run, may wait until any signal arrives, then branches right when signal n compares true, else goes on.
std::int32_t ZT_SCRIPT::CmdCtrlRecvSignal(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kWaitForSignal = 0,
        kComparison = 1,
        kSignal = 2,
        kValue = 3,
        kVarValue = 4,
        kUseVar = 5,
    };
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    const ZT_OBJECT& o = *Object;
    if (cell.PARAM[kWaitForSignal] != 0) {
        bool any = false;
        for (const ZT_SIGNAL& s : o.Signals) {
            any = any || s.Received != 0;
        }
        if (!any) {
            return ZT_CMD_WAIT;
        }
    }
    const std::int32_t n = cell.PARAM[kSignal];
    if (n < 0 || n >= 16) {
        ReportRange(ZT_RANGE_SIGNAL, n);
        return ZT_CMD_NEXT;
    }
    const std::int32_t right = ValueOr(cell.PARAM[kUseVar], cell.PARAM[kValue], cell.PARAM[kVarValue]);
    const std::int32_t left = o.Signals[static_cast<std::size_t>(n)].Value;
    return ZT_Compare(cell.PARAM[kComparison], left, right) ? ZT_CMD_RIGHT : ZT_CMD_NEXT;
}

// In Enter, clears the received flag (and the value unless kept) of one or every signal; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdCtrlClearSignal(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t { kClearAll = 0, kSignal = 1, kKeepData = 2 };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    auto clear = [&cell](ZT_SIGNAL& s) {
        s.Received = 0;
        if (cell.PARAM[kKeepData] == 0) {
            s.Value = 0;
        }
    };
    if (cell.PARAM[kClearAll] != 0) {
        for (ZT_SIGNAL& s : Object->Signals) {
            clear(s);
        }
    } else if (cell.PARAM[kSignal] >= 0 && cell.PARAM[kSignal] < 16) {
        clear(Object->Signals[static_cast<std::size_t>(cell.PARAM[kSignal])]);
    } else {
        ReportRange(ZT_RANGE_SIGNAL, cell.PARAM[kSignal]);
    }
    return ZT_CMD_NEXT;
}
