// Sound and background commands: sound effects, music and its volume, and the scroll speed,
// colour, visibility, collision and position of the stage's background layers.
#include <algorithm>
#include <type_traits>
#include <vector>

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
// null when there are not that many. The lists are made once, not walked per cell.
template <class T>
const T* Numbered(ZT_GAME& game, std::uint32_t number) {
    ZT_SEARCH_WORK& search = game.search;
    const QD_PROJECT& project = *game.project;
    if (search.numberedProject != &project || search.numberedManagers != project.managers.Count()) {
        search.numberedProject = &project;
        search.numberedManagers = project.managers.Count();
        search.sounds.clear();
        search.musics.clear();
        for (const QD_MNG* mng : project.managers) {
            if (const auto* sound = QD_MngCast<QD_SOUND>(mng)) {
                search.sounds.push_back(sound);
            }
            if (const auto* music = QD_MngCast<QD_MUSIC>(mng)) {
                search.musics.push_back(music);
            }
        }
        search.visits += project.managers.Count();
    }
    ++search.visits;
    const std::vector<const T*>* list = nullptr;
    if constexpr (std::is_same_v<T, QD_SOUND>) {
        list = &search.sounds;
    } else {
        static_assert(std::is_same_v<T, QD_MUSIC>, "numbered cells name sounds or music");
        list = &search.musics;
    }
    return number < list->size() ? (*list)[number] : nullptr;
}

// The slots of SE and BGM cells, which share their layout.
enum PlaySlot : std::int32_t {
    kPlayMode = 2,      // 0 play, 1 stop
    kPlayFadeFrames = 3,
    kPlayLoop = 4,
    kPlayNumbering = 5, // take the sound by its number in the project's list
    kPlayVarNumber = 6, // the variable that holds that number
    kPlayKeepSame = 7,  // BGM: the same music already playing is not restarted
    kPlayAsset = 8,     // the sound or music, stored here by the link pass
};

// The sound or music a SE or BGM cell names: its linked asset, or with "Numbering" the one
// numbered by the local variable that kPlayVarNumber names (none when that is out of the list).
template <class T>
const T* CellAsset(ZT_SCRIPT& script, const QD_LOGIC& cell) {
    const std::int32_t* p = cell.PARAM;
    if (p[kPlayNumbering] == 0) {
        return QD_MngCast<T>(cell.ParamRef(kPlayAsset));
    }
    if (p[kPlayVarNumber] < 0) {
        return nullptr;
    }
    return Numbered<T>(*script.Game, static_cast<std::uint32_t>(script.Var(p[kPlayVarNumber])));
}

// Calls f for every layer of the current stage with the ID and a runtime layer; the task waits
// on the last of them.
template <class F>
void ForLayers(ZT_GAME& game, ZT_SCRIPT_TASK& task, std::int32_t id, F&& f) {
    task.Layer = nullptr;
    if (game.stage.current == nullptr) {
        return;
    }
    for (auto& layer : game.stage.current->layers) {
        if (layer->ID == id && layer->background != nullptr) {
            task.Layer = layer->background;
            f(*layer, *layer->background);
        }
    }
}

// The layer the task waits on, while it is still one of the current stage's layers (a stage end
// deletes them under a waiting task).
const ZT_BG* TaskLayer(const ZT_GAME& game, const ZT_SCRIPT_TASK& task) {
    if (task.Layer == nullptr || game.stage.current == nullptr) {
        return nullptr;
    }
    for (const auto& layer : game.stage.current->layers) {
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

// In Enter, plays a sound effect or fades it out; waits by WAIT until its fade frames have passed.
std::int32_t ZT_SCRIPT::CmdSoundSe(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, --task.SoundFrames < 1);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        const std::int32_t* p = cell.PARAM;
        Game->PlaySe(CellAsset<QD_SOUND>(*this, cell), p[kPlayMode], p[kPlayFadeFrames], p[kPlayLoop]);
        task.SoundFrames = p[kPlayFadeFrames];
    }
    return ZT_CMD_NEXT;
}

// In Enter, plays music (the same one may play on) or fades it out; waits by WAIT until its fade frames have passed.
std::int32_t ZT_SCRIPT::CmdSoundBgm(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, --task.SoundFrames < 1);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        const std::int32_t* p = cell.PARAM;
        const QD_MUSIC* music = CellAsset<QD_MUSIC>(*this, cell);
        // With "Numbering", a number outside the list plays nothing and stops nothing.
        if (p[kPlayNumbering] == 0 || music != nullptr) {
            Game->PlayBgm(music, p[kPlayMode], p[kPlayFadeFrames], p[kPlayLoop], p[kPlayKeepSame]);
        }
        task.SoundFrames = p[kPlayFadeFrames];
    }
    return ZT_CMD_NEXT;
}

// In Enter, fades the playing music to a volume over frames; waits by WAIT until it has ended (no music: goes on).
std::int32_t ZT_SCRIPT::CmdSoundVolume(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kFrames = 0, // for a full swing
        kVolume = 1, // 0-100
    };
    const QD_MUSIC* music = Game->sound.musicStream != nullptr ? Game->sound.currentMusic : nullptr;
    if (task.Phase == ZT_PHASE_RUN) {
        return music == nullptr ? ZT_CMD_NEXT : WaitDone(task, cell, music->fading == 0);
    }
    if (task.Phase == ZT_PHASE_ENTER && music != nullptr) {
        music->fading = 1;
        music->fadeTarget = static_cast<float>(cell.PARAM[kVolume]) / 100.0f;
        music->fadeStep = 1.0f / static_cast<float>(std::max(cell.PARAM[kFrames], 1));
        if (music->fadeLevel > music->fadeTarget) {
            music->fadeStep = -music->fadeStep;
        }
    }
    return ZT_CMD_NEXT;
}

// ---- Background --------------------------------------------------------------------------------

// In Enter, tweens the chosen background layers' scroll speed; waits by WAIT until the tweens have ended.
std::int32_t ZT_SCRIPT::CmdBgSpeed(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kId = 0,     // the layer's background ID
        kSpeedX = 1, // hundredths of a pixel a frame
        kSpeedY = 2,
        kRelative = 3,
        kFrames = 4,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, TweenDone(*Game, task, &ZT_BG::speedTween));
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ForLayers(*Game, task, p[kId], [p](QD_STAGE_PRIO&, ZT_BG& bg) {
        bg.moveTween.active = false;
        ZT_FLOAT2 to{static_cast<float>(p[kSpeedX]) * 0.01f, static_cast<float>(p[kSpeedY]) * 0.01f};
        if (p[kRelative] != 0) {
            to.x += bg.ScrollSpeed.x;
            to.y += bg.ScrollSpeed.y;
        }
        bg.StartSpeedTween(to, p[kFrames]);
    });
    return ZT_CMD_NEXT;
}

// In Enter, tweens the chosen layers' colour and sets their drawing mode; waits by WAIT until the tweens end.
std::int32_t ZT_SCRIPT::CmdBgColor(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kId = 0, // the layer's background ID
        kColor = 1,
        kFrames = 2,
        kDrawFunc = 3,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, TweenDone(*Game, task, &ZT_BG::colourTween));
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ForLayers(*Game, task, p[kId], [p](QD_STAGE_PRIO& layer, ZT_BG& bg) {
        // The layer keeps its colour word in the cells' byte order.
        bg.StartColourTween(static_cast<std::uint32_t>(p[kColor]), p[kFrames]);
        layer.DRAWFUNC = p[kDrawFunc];
    });
    return ZT_CMD_NEXT;
}

// In Enter, shows or hides the chosen layers and sets their collision; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdBgControl(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kId = 0, // the layer's background ID
        kVisible = 1,
        kCollision = 2,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        const std::int32_t* p = cell.PARAM;
        ForLayers(*Game, task, p[kId], [p](QD_STAGE_PRIO&, ZT_BG& bg) {
            bg.Visible = p[kVisible] != 0;
            bg.Collision = p[kCollision];
        });
    }
    return ZT_CMD_NEXT;
}

// In Enter, moves the chosen layers to a point over frames, or sets their scroll speed; waits by WAIT until moved.
std::int32_t ZT_SCRIPT::CmdBgMove(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kId = 0,            // the layer's background ID
        kEasing = 1,
        kMode = 2,          // low half: nonzero moves to a point; high half: absolute or relative
        kX = 3,
        kY = 4,
        kFrames = 5,
        kXRangeEnd = 6,
        kYRangeEnd = 7,
        kRandomUseVar = 8,  // low half: use the random range; high half: use the variables
        kVarXY = 9,         // low half X, high half Y
        kVarRangeEnds = 10, // low half X range end, high half Y range end
        kStopAtTarget = 11, // low half
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, TweenDone(*Game, task, &ZT_BG::moveTween));
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ForLayers(*Game, task, p[kId], [this, p](QD_STAGE_PRIO&, ZT_BG& bg) {
        bg.speedTween.active = false;
        const bool useVar = ZT_High16(p[kRandomUseVar]) != 0;
        std::int32_t x = useVar ? Var(ZT_Low16(p[kVarXY])) : p[kX];
        std::int32_t y = useVar ? Var(ZT_High16(p[kVarXY])) : p[kY];
        if (ZT_Low16(p[kRandomUseVar]) != 0) {
            const std::int32_t x2 = useVar ? Var(ZT_Low16(p[kVarRangeEnds])) : p[kXRangeEnd];
            const std::int32_t y2 = useVar ? Var(ZT_High16(p[kVarRangeEnds])) : p[kYRangeEnd];
            x = ZT_RandomRange(*this, x, x2);
            y = ZT_RandomRange(*this, y, y2);
        }
        // Target mode adds the start position when this word is 0; force mode adds the current
        // speed when it is not.
        const bool highWord = ZT_High16(p[kMode]) != 0;
        const bool stopAtEnd = ZT_Low16(p[kStopAtTarget]) != 0;
        if (ZT_Low16(p[kMode]) != 0) {
            ZT_FLOAT2 to{static_cast<float>(x), static_cast<float>(y)};
            if (!highWord) {
                to.x += bg.ScrollPos.x;
                to.y += bg.ScrollPos.y;
            }
            bg.StartMoveTween(to, p[kFrames], p[kEasing], stopAtEnd);
            bg.ScrollSpeed = {0.0f, 0.0f};
            return;
        }
        bg.StartMoveTween(bg.ScrollPos, p[kFrames], p[kEasing], stopAtEnd);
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
