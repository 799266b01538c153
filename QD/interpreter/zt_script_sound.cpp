// Sound and background commands: sound effects, music and its volume, and the scroll speed,
// colour, visibility, collision and position of the stage's background layers.
#include <algorithm>

#include "QD/qd_logic.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

// The asset of kind T numbered `number` among the project's assets of that kind, in list order;
// null when there are not that many.
template <class T>
const T* Numbered(const QD_PROJECT& project, std::uint32_t number) {
    std::uint32_t k = 0;
    for (QD_MNG* mng : project.managers) {
        if (const T* asset = QD_MngCast<T>(mng)) {
            if (k++ == number) {
                return asset;
            }
        }
    }
    return nullptr;
}

// The sound or music a SE or BGM cell names: its linked asset, or with "Numbering" the one
// numbered by the local variable PARAM006 (none when that is out of the list).
template <class T>
const T* CellAsset(ZT_SCRIPT& script, const QD_LOGIC& cell) {
    const std::int32_t* p = cell.PARAM;
    if (p[5] == 0) {
        return QD_MngCast<T>(cell.ParamRef(8));
    }
    if (p[6] < 0) {
        return nullptr;
    }
    return Numbered<T>(*script.Game->project, static_cast<std::uint32_t>(script.Var(p[6])));
}

// Calls f for every layer of the current stage with the ID and a runtime layer; the task waits
// on the last of them.
template <class F>
void ForLayers(ZT_GAME& game, ZT_SCRIPT_TASK& task, std::int32_t id, F&& f) {
    task.Layer = nullptr;
    if (game.stage == nullptr) {
        return;
    }
    for (auto& layer : game.stage->layers) {
        if (layer->ID == id && layer->background != nullptr) {
            task.Layer = layer->background;
            f(*layer, *layer->background);
        }
    }
}

// The layer the task waits on, while it is still one of the current stage's layers (a stage end
// deletes them under a waiting task).
const ZT_BG* TaskLayer(const ZT_GAME& game, const ZT_SCRIPT_TASK& task) {
    if (task.Layer == nullptr || game.stage == nullptr) {
        return nullptr;
    }
    for (const auto& layer : game.stage->layers) {
        if (layer->background == task.Layer) {
            return layer->background;
        }
    }
    return nullptr;
}

// Whether the waited-on layer's tween has ended (true without a layer).
bool TweenDone(const ZT_GAME& game, const ZT_SCRIPT_TASK& task, ZT_BG_TWEEN ZT_BG::*tween) {
    const ZT_BG* bg = TaskLayer(game, task);
    return bg == nullptr || !(bg->*tween).active;
}

} // namespace

// ---- Sound -------------------------------------------------------------------------------------

std::int32_t ZT_SCRIPT::CmdSoundSe(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, --task.SoundFrames < 1);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        const std::int32_t* p = cell.PARAM;
        Game->PlaySe(CellAsset<QD_SOUND>(*this, cell), p[2], p[3], p[4]);
        task.SoundFrames = p[3];
    }
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdSoundBgm(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, --task.SoundFrames < 1);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        const std::int32_t* p = cell.PARAM;
        const QD_MUSIC* music = CellAsset<QD_MUSIC>(*this, cell);
        // With "Numbering", a number outside the list plays nothing and stops nothing.
        if (p[5] == 0 || music != nullptr) {
            Game->PlayBgm(music, p[2], p[3], p[4], p[7]);
        }
        task.SoundFrames = p[3];
    }
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdSoundVolume(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    const QD_MUSIC* music = Game->musicStream != nullptr ? Game->currentMusic : nullptr;
    if (task.Phase == ZT_PHASE_RUN) {
        return music == nullptr ? ZT_CMD_NEXT : WaitDone(task, cell, music->fading == 0);
    }
    if (task.Phase == ZT_PHASE_ENTER && music != nullptr) {
        music->fading = 1;
        music->fadeTarget = static_cast<float>(cell.PARAM[1]) / 100.0f;
        music->fadeStep = 1.0f / static_cast<float>(std::max(cell.PARAM[0], 1));
        if (music->fadeLevel > music->fadeTarget) {
            music->fadeStep = -music->fadeStep;
        }
    }
    return ZT_CMD_NEXT;
}

// ---- Background --------------------------------------------------------------------------------

std::int32_t ZT_SCRIPT::CmdBgSpeed(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, TweenDone(*Game, task, &ZT_BG::speedTween));
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ForLayers(*Game, task, p[0], [p](QD_STAGE_PRIO&, ZT_BG& bg) {
        bg.moveTween.active = false;
        ZT_FLOAT2 to{static_cast<float>(p[1]) * 0.01f, static_cast<float>(p[2]) * 0.01f};
        if (p[3] != 0) {
            to.x += bg.ScrollSpeed.x;
            to.y += bg.ScrollSpeed.y;
        }
        bg.StartSpeedTween(to, p[4]);
    });
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdBgColor(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, TweenDone(*Game, task, &ZT_BG::colourTween));
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ForLayers(*Game, task, p[0], [p](QD_STAGE_PRIO& layer, ZT_BG& bg) {
        // The layer keeps its colour word in the cells' byte order.
        bg.StartColourTween(static_cast<std::uint32_t>(p[1]), p[2]);
        layer.DRAWFUNC = p[3];
    });
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdBgControl(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        const std::int32_t* p = cell.PARAM;
        ForLayers(*Game, task, p[0], [p](QD_STAGE_PRIO&, ZT_BG& bg) {
            bg.Visible = p[1] != 0;
            bg.Collision = p[2];
        });
    }
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdBgMove(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, TweenDone(*Game, task, &ZT_BG::moveTween));
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ForLayers(*Game, task, p[0], [this, p](QD_STAGE_PRIO&, ZT_BG& bg) {
        bg.speedTween.active = false;
        const bool useVar = ZT_High16(p[8]) != 0;
        std::int32_t x = useVar ? Var(ZT_Low16(p[9])) : p[3];
        std::int32_t y = useVar ? Var(ZT_High16(p[9])) : p[4];
        if (ZT_Low16(p[8]) != 0) {
            const std::int32_t x2 = useVar ? Var(ZT_Low16(p[10])) : p[6];
            const std::int32_t y2 = useVar ? Var(ZT_High16(p[10])) : p[7];
            x = ZT_RandomRange(*this, x, x2);
            y = ZT_RandomRange(*this, y, y2);
        }
        // Target mode adds the start position when this word is 0; force mode adds the current
        // speed when it is not.
        const bool highWord = ZT_High16(p[2]) != 0;
        const bool stopAtEnd = ZT_Low16(p[11]) != 0;
        if (ZT_Low16(p[2]) != 0) {
            ZT_FLOAT2 to{static_cast<float>(x), static_cast<float>(y)};
            if (!highWord) {
                to.x += bg.ScrollPos.x;
                to.y += bg.ScrollPos.y;
            }
            bg.StartMoveTween(to, p[5], p[1], stopAtEnd);
            bg.ScrollSpeed = {0.0f, 0.0f};
            return;
        }
        bg.StartMoveTween(bg.ScrollPos, p[5], p[1], stopAtEnd);
        bg.moveEased = false;
        ZT_FLOAT2 speed{static_cast<float>(x) * 0.01f, static_cast<float>(y) * 0.01f};
        if (highWord) {
            speed.x += bg.ScrollSpeed.x;
            speed.y += bg.ScrollSpeed.y;
        }
        bg.ScrollSpeed = speed;
    });
    return ZT_CMD_NEXT;
}
