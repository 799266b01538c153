// Variable commands: system and local data, arithmetic, comparisons, clamps, random numbers,
// distances, the replay state, load figures and copies between variable tables.
#include <algorithm>
#include <array>
#include <cmath>

#include "QD/qd_game_arith.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/runtime/zt_search_work.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

// The project's MOUSECLIP: what the clip values of VAR "System" are taken from.
enum MOUSE_CLIP : std::int32_t { kClipNone = 0, kClipMainRegion = 1, kClipLayout = 2 };

// The items of VAR "Local" ("Local data"), by code; codes above the last do nothing.
enum LocalDataItem : std::int32_t {
    kLocalSignal = 0, // the value of signal `sub`
    kLocalPosX = 1,
    kLocalPosY = 2,
    kLocalVelX = 3, // x100
    kLocalVelY = 4, // x100
    kLocalGauge = 5, // the player's gauge `sub`
    kLocalLife = 6,
    kLocalMaxLife = 7,
    kLocalBombs = 8,
    kLocalRemains = 9,
    kLocalScore = 10,
    kLocalParamA = 11,
    kLocalParamB = 12,
    kLocalInsideWall = 13, // read only
    kLocalPlayerType = 14,
    kLocalSpeedLevel = 15,
    kLocalContinues = 16,
    kLocalMainWeaponIndex = 17, // the selected weapon of each row, main to counter
    kLocalSubWeaponIndex = 18,
    kLocalBombWeaponIndex = 19,
    kLocalOptionWeaponIndex = 20,
    kLocalCounterWeaponIndex = 21,
    kLocalMainWeaponLevel = 22, // the selected weapon's level of each row
    kLocalSubWeaponLevel = 23,
    kLocalBombWeaponLevel = 24,
    kLocalOptionWeaponLevel = 25,
    kLocalCounterWeaponLevel = 26,
    kLocalMoveDir = 27,
    kLocalImageDir = 28,
    kLocalAttackPower = 29,
    kLocalDefencePower = 30,
    kLocalSpeed = 31, // x100
    kLocalAbsX = 32, // read only, as are the four after it
    kLocalAbsY = 33,
    kLocalZoom = 34,
    kLocalAbsVelX = 35,
    kLocalAbsVelY = 36,
    kLocalAbsMoveDir = 37,
    kLocalHitDisplay = 38,
    kLocalNameEntry = 39, // read only
    kLocalAttackBits = 40,
    kLocalDefenceBits = 41,
    kLocalRankInfoA = 42, // 42-44: the ranking's additional infos A-C, then the replay id
    kLocalRankInfoB = 43,
    kLocalRankInfoC = 44,
    kLocalReplayId = 45,
    kLocalScene = 46, // read only
    kLocalFps = 47,   // x100, read only
    kLocalChildPriority = 48,
};

// The items of VAR "System" ("System data").
enum SystemDataItem : std::int32_t {
    kSystemInit = 0,    // the initialisation system variables
    kSystemStorage = 1, // the storage system variables
    kSystemClipX = 2,   // read only, as are the two after it
    kSystemClipY = 3,
    kSystemQuickCount = 4,
};

// Where VAR "Transfer" copies from and to; the two system tables have their items' numbers.
enum TransferKind : std::int32_t {
    kTransferInit = kSystemInit,
    kTransferStorage = kSystemStorage,
    kTransferMine = 2,
    kTransferParent = 3,
    kTransferChild = 4,
};

constexpr std::int32_t kSystemWords = ZT_GAME::kSystemWords;

// The two system variable tables; null for other items.
std::array<std::int32_t, kSystemWords>* SystemTable(ZT_GAME& game, std::int32_t kind) noexcept {
    switch (kind) {
    case kSystemInit:
        return &game.vars.systemData;
    case kSystemStorage:
        return &game.vars.reservedData;
    default:
        return nullptr;
    }
}

// The clip reading of items 2 and 3: the position when positive, else size + position - 1 when
// that is negative, else 0; the sum in 32 bits.
std::int32_t ClipValue(std::int32_t p, std::int32_t s) noexcept {
    if (p > 0) {
        return p;
    }
    const std::int32_t v = hvn::detail::WrapSub(hvn::detail::WrapAdd(s, p), 1);
    return v < 0 ? v : 0;
}

// Whether a point lies on a solid part of a wall tile of a colliding layer.
bool InsideWall(const ZT_GAME& game, float x, float y) {
    for (const ZT_BG* layer : game.stage.collisionLayers) {
        if (layer == nullptr || layer->Collision == 0) {
            continue;
        }
        std::array<std::int32_t, 2> eighths{};
        const QD_SCROLL_TIP* tip = layer->GetTip(x, y, eighths);
        if (tip != nullptr && ZT_TileSolid(tip->bits, eighths[0], eighths[1])) {
            return true;
        }
    }
    return false;
}

std::int32_t Trunc100(float v) noexcept { return QD_FloatToInt(static_cast<double>(v) * 100.0); }

} // namespace

std::int32_t ZT_VarMath(std::int32_t op, std::int32_t a, std::int32_t b) noexcept {
    const auto ua = static_cast<std::uint32_t>(a);
    const auto ub = static_cast<std::uint32_t>(b);
    switch (op) {
    case ZT_VAR_ADD:
        return static_cast<std::int32_t>(ua + ub);
    case ZT_VAR_SUBTRACT:
        return static_cast<std::int32_t>(ua - ub);
    case ZT_VAR_MULTIPLY:
        return static_cast<std::int32_t>(ua * ub);
    case ZT_VAR_DIVIDE:
        return QD_Div(a, b);
    case ZT_VAR_REMAINDER:
        return QD_Mod(a, b);
    case ZT_VAR_SHIFT_LEFT:
        return static_cast<std::int32_t>(ua << (ub & 31u));
    case ZT_VAR_SHIFT_RIGHT:
        return a >> (ub & 31u);
    case ZT_VAR_AND:
        return a & b;
    case ZT_VAR_OR:
        return a | b;
    case ZT_VAR_XOR:
        return a ^ b;
    default:
        return 0;
    }
}

// In Enter, moves a value between a local and a system variable, or reads a clip value or quick count; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdVarSystem(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kItem = 0,
        kNumber = 1,      // 0-255
        kVar = 2,
        kWrite = 3,       // nonzero: into the item; 0: into the variable
        kUseConstant = 4, // write kConstant instead of the variable
        kConstant = 5,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const bool write = p[kWrite] != 0;
    std::int32_t* v = VarSlot(p[kVar]);
    const std::int32_t item = p[kItem];
    if (auto* table = SystemTable(*Game, item)) {
        if (p[kNumber] < 0 || p[kNumber] >= kSystemWords) {
            return ZT_CMD_NEXT;
        }
        std::int32_t& word = (*table)[static_cast<std::size_t>(p[kNumber])];
        if (write) {
            if (p[kUseConstant] != 0) {
                word = p[kConstant];
            } else if (v != nullptr) {
                word = *v;
            }
        } else if (p[kUseConstant] == 0 && v != nullptr) {
            *v = word;
        }
        return ZT_CMD_NEXT;
    }
    if (write || v == nullptr) {
        return ZT_CMD_NEXT;
    }
    if (item == kSystemClipX || item == kSystemClipY) {
        const bool x = item == kSystemClipX;
        switch (Game->project->MOUSECLIP) {
        case kClipNone:
            *v = 0;
            break;
        case kClipMainRegion:
            *v = x ? ClipValue(Game->project->playX, Game->project->PLAYW)
                   : ClipValue(Game->project->playY, Game->project->PLAYH);
            break;
        case kClipLayout:
            if (Game->hud.instance == nullptr) {
                *v = 0;
            } else {
                const auto& r = Game->hud.rect;
                *v = x ? ClipValue(r[0], r[2]) : ClipValue(r[1], r[3]);
            }
            break;
        default:
            break;
        }
    } else if (item == kSystemQuickCount) {
        *v = Game->step.quickCount;
    }
    return ZT_CMD_NEXT;
}

// In Enter, reads an item of the object or game into a local variable, or writes it from one; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdVarLocal(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kItem = 0,
        kSubNumber = 1, // signal or gauge number
        kVar = 2,
        kWrite = 3,     // nonzero: into the item; 0: into the variable
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    std::int32_t* slot = VarSlot(cell.PARAM[kVar]);
    if (slot != nullptr) {
        LocalItem(cell.PARAM[kItem], cell.PARAM[kSubNumber], *slot, cell.PARAM[kWrite] != 0);
    }
    return ZT_CMD_NEXT;
}

void ZT_SCRIPT::LocalItem(std::int32_t code, std::int32_t sub, std::int32_t& v, bool write) {
    ZT_OBJECT& o = *Object;
    ZT_GAME& g = *Game;
    ZT_PLAYER* player = g.lists.players.Count() > 0 ? g.lists.players[0] : nullptr;
    // An int item: written from v or read into it.
    auto word = [&](std::int32_t& item) {
        if (write) {
            item = v;
        } else {
            v = item;
        }
    };
    auto position = [&](float& item) {
        if (write) {
            item = static_cast<float>(v);
        } else {
            v = QD_FloatToInt(item);
        }
    };
    auto hundredths = [&](float& item) {
        if (write) {
            item = static_cast<float>(v) * 0.01f;
        } else {
            v = Trunc100(item);
        }
    };
    auto readOnly = [&](std::int32_t value) {
        if (!write) {
            v = value;
        }
    };
    auto limited = [&](std::int32_t& item, std::int32_t lo, std::int32_t hi) {
        if (write) {
            item = std::clamp(v, lo, hi);
        } else {
            v = item;
        }
    };
    auto flag = [&](bool& item) {
        if (write) {
            item = v != 0;
        } else {
            v = item ? 1 : 0;
        }
    };
    switch (code) {
    case kLocalSignal:
        if (sub >= 0 && sub < static_cast<std::int32_t>(o.Signals.size())) {
            word(o.Signals[static_cast<std::size_t>(sub)].Value);
        }
        break;
    case kLocalPosX:
        position(o.Pos.x);
        break;
    case kLocalPosY:
        position(o.Pos.y);
        break;
    case kLocalVelX:
        hundredths(o.Vel.x);
        break;
    case kLocalVelY:
        hundredths(o.Vel.y);
        break;
    case kLocalGauge:
        if (player != nullptr && sub >= 0 && sub < ZT_PLAYER::kGauges) {
            word(player->gaugeBlock[static_cast<std::size_t>(sub) + 1]);
        }
        break;
    case kLocalLife:
        word(o.Life);
        break;
    case kLocalMaxLife:
        if (write) {
            o.MaxLife = v;
            if (o.OwnerPlayer != nullptr) {
                o.OwnerPlayer->maxLife = v;
            }
        } else {
            v = o.OwnerPlayer != nullptr ? o.OwnerPlayer->maxLife : o.MaxLife;
        }
        break;
    case kLocalBombs:
    case kLocalRemains:
    case kLocalScore:
        if (player != nullptr) {
            word(code == kLocalBombs ? player->bombs : code == kLocalRemains ? player->remains : player->score);
        }
        break;
    case kLocalParamA:
        word(o.ParamA);
        break;
    case kLocalParamB:
        word(o.ParamB);
        break;
    case kLocalInsideWall:
        readOnly(InsideWall(g, o.World.Pos.x, o.World.Pos.y) ? 1 : 0);
        break;
    case kLocalPlayerType:
        if (write) {
            g.stage.selectedPlayer = std::clamp(v, 0, std::max(g.project->players.Count() - 1, 0));
            g.stage.playerChangeRequest = true;
        } else {
            v = g.stage.selectedPlayer;
        }
        break;
    case kLocalSpeedLevel:
        if (player != nullptr) {
            limited(player->speedLevel, 0, 7);
        }
        break;
    case kLocalContinues:
        if (player != nullptr) {
            word(player->continues);
        }
        break;
    case kLocalMainWeaponIndex:
    case kLocalSubWeaponIndex:
    case kLocalBombWeaponIndex:
    case kLocalOptionWeaponIndex:
    case kLocalCounterWeaponIndex:
        if (player != nullptr) {
            const std::int32_t r = code - kLocalMainWeaponIndex;
            ZT_WEAPON_ROW& row = player->rows[static_cast<std::size_t>(r)];
            if (write) {
                // The selection keeps to the row's weapons: other code indexes the row with it.
                player->SelectWeapon(r, v, false);
            } else {
                v = row.selected;
            }
        }
        break;
    case kLocalMainWeaponLevel:
    case kLocalSubWeaponLevel:
    case kLocalBombWeaponLevel:
    case kLocalOptionWeaponLevel:
    case kLocalCounterWeaponLevel:
        if (player != nullptr) {
            const std::int32_t r = code - kLocalMainWeaponLevel;
            ZT_WEAPON_ROW& row = player->rows[static_cast<std::size_t>(r)];
            if (row.selected < 0 || row.selected >= row.levels.Count()) {
                break;
            }
            std::int32_t level = row.levels[row.selected];
            word(level);
            if (write) {
                row.SetLevel(row.selected, level);
                player->SelectWeapon(r, row.selected, false);
            }
        }
        break;
    case kLocalMoveDir:
        if (write) {
            o.MoveDir = v;
            if ((o.Attrib & ZT_ATTR_ANGLE_TO_MOVE) != 0) {
                o.Angle = v;
            }
        } else {
            v = o.MoveDir & 0xFFFF;
        }
        break;
    case kLocalImageDir:
        if (write) {
            o.Angle = v;
        } else {
            v = o.Angle & 0xFFFF;
        }
        break;
    case kLocalAttackPower:
        word(o.AttackPower);
        break;
    case kLocalDefencePower:
        word(o.DefencePower);
        break;
    case kLocalSpeed:
        if (write) {
            float x = o.Vel.x;
            float y = o.Vel.y;
            float length = std::sqrt(x * x + y * y);
            if (!(length > 0.0f) || !std::isfinite(length)) {
                const float a = ZT_Radians(o.MoveDir);
                x = -std::sin(a);
                y = std::cos(a);
                length = 1.0f;
            }
            const float speed = static_cast<float>(v) * 0.01f;
            o.Vel = {x / length * speed, y / length * speed};
        } else {
            v = Trunc100(std::sqrt(o.Vel.x * o.Vel.x + o.Vel.y * o.Vel.y));
        }
        break;
    case kLocalAbsX:
        readOnly(QD_FloatToInt(o.World.Pos.x));
        break;
    case kLocalAbsY:
        readOnly(QD_FloatToInt(o.World.Pos.y));
        break;
    case kLocalZoom:
        word(o.Zoom);
        break;
    case kLocalAbsVelX:
        readOnly(Trunc100(o.World.Pos.x - o.PrevWorld.Pos.x));
        break;
    case kLocalAbsVelY:
        readOnly(Trunc100(o.World.Pos.y - o.PrevWorld.Pos.y));
        break;
    case kLocalAbsMoveDir:
        readOnly(o.TrackDir & 0xFFFF);
        break;
    case kLocalHitDisplay:
        flag(g.project->EXEC.HIT);
        break;
    case kLocalNameEntry:
        readOnly(g.ranking.nameEntry ? 1 : 0);
        break;
    case kLocalAttackBits:
    case kLocalDefenceBits: {
        std::uint32_t& bits = code == kLocalAttackBits ? o.AttackMask : o.DefenceGroup;
        if (write) {
            const std::uint32_t kinds = ZT_CandidateKinds(o);
            bits = static_cast<std::uint32_t>(v);
            ZT_NoteCandidacy(g, o, kinds);
        } else {
            v = static_cast<std::int32_t>(bits);
        }
        break;
    }
    case kLocalRankInfoA:
    case kLocalRankInfoB:
    case kLocalRankInfoC:
    case kLocalReplayId:
        word(g.replay.header[static_cast<std::size_t>(code - kLocalRankInfoA)]);
        break;
    case kLocalScene:
        readOnly(SceneCode());
        break;
    case kLocalFps:
        if (const std::int32_t measured = g.host != nullptr ? g.host->FrameRate100() : 0; measured > 0) {
            readOnly(measured);
        } else {
            readOnly(g.project->FPS * 100); // not measured: the game's own rate
        }
        break;
    case kLocalChildPriority:
        limited(o.ChildPriority, -5, 5);
        break;
    default:
        break;
    }
}

std::int32_t ZT_SCRIPT::SceneCode() const {
    const ZT_SCENE scene = Game->scene.current;
    if (scene >= ZT_SCENE::Title && scene <= ZT_SCENE::Opening) {
        return -ZT_SceneNumber(scene);
    }
    switch (scene) {
    case ZT_SCENE::Stage:
        return std::clamp(Game->stage.index, 0, std::max(Game->project->stages.Count() - 1, 0));
    case ZT_SCENE::Ending:
        return -6;
    default:
        return ZT_SceneNumber(scene) == 9 ? -7 : -8; // 9 names no scene; the dispatcher never leaves it set
    }
}

// In Enter, stores A op B in a local variable; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdVarMath(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kOp = 0,
        kAIsConstant = 1,
        kA = 2,
        kVarA = 3,
        kVarB = 4,
        kResult = 5, // the variable
        kBIsConstant = 6,
        kB = 7,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::int32_t a = ConstOr(p[kAIsConstant], p[kA], p[kVarA]);
    const std::int32_t b = ConstOr(p[kBIsConstant], p[kB], p[kVarB]);
    if (std::int32_t* out = VarSlot(p[kResult])) {
        *out = ZT_VarMath(p[kOp], a, b);
    }
    return ZT_CMD_NEXT;
}

// In Run, branches right when A compares true with a local variable, else goes on; never waits.
std::int32_t ZT_SCRIPT::CmdVarConditions(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t { kComparison = 0, kAIsConstant = 1, kA = 2, kVarA = 3, kVarB = 4 };
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::int32_t a = ConstOr(p[kAIsConstant], p[kA], p[kVarA]);
    const std::int32_t b = Var(p[kVarB]);
    return ZT_Compare(p[kComparison], a, b) ? ZT_CMD_RIGHT : ZT_CMD_NEXT;
}

// In Enter, limits a local variable to a range and may map it onto another; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdVarClamp(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kVar = 0,
        kMin = 1,
        kMax = 2,
        kNormalize = 3, // map min ... max onto the output range
        kOutMin = 4,
        kOutMax = 5,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    std::int32_t* slot = VarSlot(p[kVar]);
    if (slot == nullptr) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t lo = p[kMin];
    const std::int32_t hi = p[kMax];
    std::int32_t x = std::min(hi, std::max(*slot, lo));
    if (p[kNormalize] != 0) {
        // The differences are int32 ones, wrapping past INT_MAX, then made floats.
        using hvn::detail::WrapSub;
        const float t =
            lo == hi ? 0.0f : static_cast<float>(WrapSub(x, lo)) / static_cast<float>(WrapSub(hi, lo));
        const float span = static_cast<float>(WrapSub(p[kOutMax], p[kOutMin]));
        x = QD_FloatToInt(static_cast<double>(t * span + static_cast<float>(p[kOutMin])));
    }
    *slot = x;
    return ZT_CMD_NEXT;
}

// In Enter, stores a random number between A and B in a local variable; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdVarRandom(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kAIsConstant = 0,
        kA = 1,
        kVarA = 2,
        kBIsConstant = 3,
        kB = 4,
        kVarB = 5,
        kResult = 6, // the variable
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::int32_t a = ConstOr(p[kAIsConstant], p[kA], p[kVarA]);
    const std::int32_t b = ConstOr(p[kBIsConstant], p[kB], p[kVarB]);
    if (std::int32_t* out = VarSlot(p[kResult])) {
        *out = ZT_RandomRange(*this, a, b);
    }
    return ZT_CMD_NEXT;
}

// The editor's variable display: does nothing here and waits by WAIT.
std::int32_t ZT_SCRIPT::CmdVarDebug(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    return task.Phase == ZT_PHASE_RUN ? WaitDone(task, cell, true) : ZT_CMD_NEXT;
}

// In Enter, stores the rounded squared or plain length of (X, Y) in a local variable; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdVarDistance(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kModeResult = 0, // low half: 0 sum of squares, else its root; high half: the result variable
        kVarXY = 1,      // low half X, high half Y
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t mode = ZT_Low16(cell.PARAM[kModeResult]);
    const auto x = static_cast<float>(Var(ZT_Low16(cell.PARAM[kVarXY])));
    const auto y = static_cast<float>(Var(ZT_High16(cell.PARAM[kVarXY])));
    float d = x * x + y * y;
    if (mode != 0 && d != 0.0f) {
        d = std::sqrt(d);
    }
    if (std::int32_t* out = VarSlot(ZT_High16(cell.PARAM[kModeResult]))) {
        *out = QD_FloatToInt(static_cast<double>(d + 0.5f));
    }
    return ZT_CMD_NEXT;
}

// In Enter, stores whether the game plays, replays or runs the demo in a local variable; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdVarReplay(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kResult = 0, // the variable
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    if (std::int32_t* out = VarSlot(cell.PARAM[kResult])) {
        if (Game->replay.replaying) {
            *out = Game->replay.demo ? 2 : 1;
        } else {
            *out = Game->replay.recording ? 0 : -1;
        }
    }
    return ZT_CMD_NEXT;
}

// In Enter, stores the step's load and the live object counts in local variables; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdVarLoad(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kLoadNormal = 0, // variables plus 1 (0 none): low half load factor, high half normal characters
        kImportant = 1,  // low half: the variable plus 1 for important characters
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    auto put = [&](std::int32_t numberPlusOne, std::int32_t value) {
        if (numberPlusOne != 0) {
            if (std::int32_t* out = VarSlot(numberPlusOne - 1)) {
                *out = value;
            }
        }
    };
    put(ZT_Low16(cell.PARAM[kLoadNormal]), Game->step.loadSum);
    put(ZT_High16(cell.PARAM[kLoadNormal]), Game->lists.liveCount[ZT_GAME::kNormal]);
    put(ZT_Low16(cell.PARAM[kImportant]), Game->lists.liveCount[ZT_GAME::kCritical]);
    return ZT_CMD_NEXT;
}

// In Enter, copies a run of values between system and local variable tables, one by one; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdVarTransfer(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kSource = 0,             // low half the kind, high half the first number
        kDest = 1,               // low half the kind, high half the first number
        kOffsets = 2,            // bytes 0, 1: offset source, destination; high half: source offset variable
        kDestOffsetQuantity = 3, // low half: destination offset variable; high half: quantity
        kChildSlots = 4,         // low half the source's, high half the destination's
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::int32_t srcKind = ZT_Low16(p[kSource]);
    const std::int32_t dstKind = ZT_Low16(p[kDest]);
    // The table of a kind: a system table, or the local variables of this object, its parent or a
    // child; null when that object is not live.
    struct Table {
        std::int32_t* words = nullptr;
        std::int32_t size = 0;
        bool valid = true; // false: a parent or child that is not live
    };
    auto resolve = [&](std::int32_t kind, std::int32_t childSlot) -> Table {
        if (auto* table = SystemTable(*Game, kind)) {
            return {table->data(), kSystemWords, true};
        }
        ZT_OBJECT* owner = nullptr;
        switch (kind) {
        case kTransferMine:
            owner = Object;
            break;
        case kTransferParent:
            owner = ZT_FindTarget(*this, ZT_TARGET_PARENT, 0);
            break;
        case kTransferChild:
            owner = ZT_FindTarget(*this, ZT_TARGET_CHILD, childSlot);
            break;
        default:
            return {nullptr, 0, true};
        }
        if (owner == nullptr) {
            return {nullptr, 0, false};
        }
        return {owner->LocalVars.data(), ZT_OBJECT_HEAD::kLocalVars, true};
    };
    const Table src = resolve(srcKind, ZT_Low16(p[kChildSlots]));
    const Table dst = resolve(dstKind, ZT_High16(p[kChildSlots]));
    if (!src.valid || !dst.valid) {
        return ZT_CMD_NEXT;
    }
    const std::int64_t srcFirst =
        std::int64_t{ZT_High16(p[kSource])} + ((p[kOffsets] & 0xFF) != 0 ? Var(ZT_High16(p[kOffsets])) : 0);
    const std::int64_t dstFirst =
        std::int64_t{ZT_High16(p[kDest])} + ((p[kOffsets] & 0xFF00) != 0 ? Var(ZT_Low16(p[kDestOffsetQuantity])) : 0);
    const std::int32_t quantity = ZT_High16(p[kDestOffsetQuantity]); // at most 32767
    if (dst.words == nullptr) {
        return ZT_CMD_NEXT;
    }
    // Only the run that lands inside both tables copies anything: the loop keeps to it, at most
    // a table's words, in the same order.
    std::int64_t first = std::max<std::int64_t>({0, -dstFirst, src.words != nullptr ? -srcFirst : 0});
    std::int64_t end = std::min<std::int64_t>(quantity, dst.size - dstFirst);
    if (src.words != nullptr) {
        end = std::min<std::int64_t>(end, src.size - srcFirst);
    }
    for (std::int64_t i = first; i < end; ++i) {
        ++Game->search.visits;
        dst.words[dstFirst + i] = src.words != nullptr ? src.words[srcFirst + i] : 0;
    }
    return ZT_CMD_NEXT;
}
