// Drawing commands: sprite, pattern, colours, draw states, effect parameters, screen shakes and
// fades, the on-object text and screen captures.
#include <array>

#include "QD/qd_logic.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_texture.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_object_eff.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

constexpr float kByteToFloat = 0.003921569f;

// A cell colour word (red in the low byte) as the object's colour factors (blue, green, red,
// alpha).
std::array<float, 4> FactorsOf(std::int32_t word) noexcept {
    const auto w = static_cast<std::uint32_t>(word);
    return {static_cast<float>((w >> 16) & 0xFFu) * kByteToFloat, static_cast<float>((w >> 8) & 0xFFu) * kByteToFloat,
            static_cast<float>(w & 0xFFu) * kByteToFloat, static_cast<float>(w >> 24) * kByteToFloat};
}

// A cell colour word as the fade's ARGB word (its alpha byte unused).
std::uint32_t ArgbOf(std::int32_t word) noexcept {
    const auto w = static_cast<std::uint32_t>(word);
    return ((w & 0xFFu) << 16) | (w & 0xFF00u) | ((w >> 16) & 0xFFu);
}

} // namespace

// In Enter, shows another sprite, restarting its animation unless kept; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdDrawSprite(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t { kSprite = 1, kKeepAnimation = 7 };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        ZT_OBJECT& o = *Object;
        o.SpriteIndex = cell.PARAM[kSprite];
        if (cell.PARAM[kKeepAnimation] == 0) { // the new sprite starts its animation afresh
            o.PatternCode = 1;
            o.Anim = {};
            o.State &= ~ZT_STATE_NEW_FRAME;
        }
    }
    return ZT_CMD_NEXT;
}

// In Enter, sets the animation pattern; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdDrawPattern(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kPattern = 2,
        kUseVar = 6, // low half: take the pattern from a variable; high half: its number
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        const std::int32_t useVar = cell.PARAM[kUseVar];
        Object->PatternCode = ValueOr(ZT_Low16(useVar), cell.PARAM[kPattern], ZT_High16(useVar));
    }
    return ZT_CMD_NEXT;
}

// In Enter, arms a tween of the object's own or system vertex and offset colours; waits by WAIT until it has ended.
std::int32_t ZT_SCRIPT::CmdDrawColor(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kUseVertex = 0,
        kUseOffset = 1,
        kVertexColor = 2, // red in bits 0-7 ... alpha in bits 24-31
        kOffsetColor = 3,
        kFrames = 4,
        kSystemColor = 5, // nonzero: the system colour pair
    };
    const std::size_t block = cell.PARAM[kSystemColor] != 0 ? 1 : 0;
    ZT_COLOR_TWEEN& c = ColorTween[block];
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, c.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const ZT_OBJECT& o = *Object;
    c.Active = 1;
    c.UseVertex = p[kUseVertex];
    c.UseOffset = p[kUseOffset];
    c.VertexFrom = block == 0 ? o.MulA : o.MulB;
    c.OffsetFrom = block == 0 ? o.AddA : o.AddB;
    c.VertexTo = FactorsOf(p[kVertexColor]);
    c.OffsetTo = FactorsOf(p[kOffsetColor]);
    c.Frames = p[kFrames];
    c.Count = 0;
    return ZT_CMD_NEXT;
}

// In Enter, sets the blend, filter and address modes; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdDrawMethod(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t { kBlend = 3, kFilter = 4, kAddressMode = 5 };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        Object->Blend = cell.PARAM[kBlend];
        Object->Filter = cell.PARAM[kFilter];
        Object->AddressMode = cell.PARAM[kAddressMode];
    }
    return ZT_CMD_NEXT;
}

// In Enter, arms a fade of a drawing effect's four parameters; waits by WAIT until it has ended (bad number: goes on).
std::int32_t ZT_SCRIPT::CmdDrawEffect(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kEffect = 0,    // 0-3
        kRelative = 1,
        kFrames = 2,
        kValues = 4,    // the four target values
        kVarValues = 8, // the four variables that replace them
        kUseVar = 12,
    };
    const std::int32_t n = cell.PARAM[kEffect];
    const bool inRange = n >= 0 && n < static_cast<std::int32_t>(EffectFade.size());
    if (task.Phase == ZT_PHASE_RUN) {
        const ZT_EFFECT_FADE* fade = inRange ? EffectFade[static_cast<std::size_t>(n)] : nullptr;
        return fade == nullptr ? ZT_CMD_NEXT : WaitDone(task, cell, fade->Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER || !inRange) {
        return ZT_CMD_NEXT;
    }
    const auto slot = static_cast<std::size_t>(n);
    if (EffectFade[slot] == nullptr) {
        effectFadeBlocks[slot] = {};
        EffectFade[slot] = &effectFadeBlocks[slot];
    }
    ZT_EFFECT_FADE& fade = *EffectFade[slot];
    const std::int32_t* p = cell.PARAM;
    fade.Active = 1;
    fade.Frames = p[kFrames];
    fade.Count = 0;
    fade.Index = n;
    fade.Effect = nullptr;
    for (ZT_OBJECT_EFF* effect : Object->Effects) {
        if (effect != nullptr && effect->kind == n) {
            fade.Effect = &effect->scriptParams;
            fade.Start = effect->scriptParams;
            fade.End = effect->scriptParams;
        }
    }
    for (std::size_t k = 0; k < 4; ++k) {
        const auto value = static_cast<float>(ValueOr(p[kUseVar], p[kValues + k], p[kVarValues + k]));
        fade.End[k] = p[kRelative] != 0 ? fade.End[k] + value : value;
    }
    return ZT_CMD_NEXT;
}

// No video playback in this player: does nothing and waits by WAIT.
std::int32_t ZT_SCRIPT::CmdDrawVideo(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    // This player has no video playback: the character's video switch is always off.
    return task.Phase == ZT_PHASE_RUN ? WaitDone(task, cell, true) : ZT_CMD_NEXT;
}

// In Enter, starts shaking the screen for frames; waits by WAIT until the shake has ended.
std::int32_t ZT_SCRIPT::CmdDrawShake(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kShakeX = 0, // pixels
        kShakeY = 1,
        kFrames = 2,
        kDecay = 3,  // 0-100, 0 none
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, Shake.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    Shake.AmpX = static_cast<std::int32_t>(static_cast<std::int64_t>(p[kShakeX]) * 100);
    Shake.AmpY = static_cast<std::int32_t>(static_cast<std::int64_t>(p[kShakeY]) * 100);
    Shake.Frames = p[kFrames];
    Shake.Decay = p[kDecay];
    Shake.Active = Shake.Frames > 0 ? 1 : 0;
    QD_RANDOM& random = Game->project->random[2];
    Game->area.shakeX = ZT_ShakeOffset(random, Shake.AmpX);
    Game->area.shakeY = ZT_ShakeOffset(random, Shake.AmpY);
    return ZT_CMD_NEXT;
}

// In Enter, starts screen fade 0 or 1 from a level to another over frames; waits by WAIT until it has run.
std::int32_t ZT_SCRIPT::CmdDrawFade(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kColor = 0,
        kModeStart = 1,  // low half 0 main region, else screen; high half start value, -1 current
        kEndFrames = 2,  // low half end value, high half transition frames
        kUseCurrent = 3, // low half: start from the current value
    };
    const std::int32_t* p = cell.PARAM;
    ZT_FADE& fade = Game->draw.fades[ZT_Low16(p[kModeStart]) != 0 ? 1 : 0];
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, fade.step == fade.length);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t start = ZT_High16(p[kModeStart]);
    fade.start = ZT_Low16(p[kUseCurrent]) != 0 || start == -1 ? fade.value : start;
    fade.value = fade.start;
    fade.end = ZT_Low16(p[kEndFrames]);
    fade.step = 0;
    fade.length = ZT_High16(p[kEndFrames]);
    fade.colour = ArgbOf(p[kColor]);
    return ZT_CMD_NEXT;
}

// In Enter, stops colour tweens, effect fades, the shake and the screen fades; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdDrawStop(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kStops = 0,    // bytes: colour, system colour, effect, shake
        kStopFade = 1, // byte 0
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    if (ZT_Byte(p[kStops], 0) != 0) {
        ColorTween[0].Active = 0;
    }
    if (ZT_Byte(p[kStops], 1) != 0) {
        ColorTween[1].Active = 0;
    }
    if (ZT_Byte(p[kStops], 2) != 0) {
        for (ZT_EFFECT_FADE* fade : EffectFade) {
            if (fade != nullptr) {
                fade->Active = 0;
            }
        }
    }
    if (ZT_Byte(p[kStops], 3) != 0) {
        Shake.Active = 0;
        Shake.AmpX = 0;
        Shake.AmpY = 0;
        Game->area.shakeX = 0;
        Game->area.shakeY = 0;
    }
    if (ZT_Byte(p[kStopFade], 0) != 0) {
        for (ZT_FADE& fade : Game->draw.fades) {
            fade.start = fade.end = fade.value;
            fade.step = fade.length = 1;
        }
    }
    return ZT_CMD_NEXT;
}

// In Enter, has the object draw this cell's text; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdDrawString(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        Object->StringScript = Script;
        Object->StringCell = &cell;
    }
    return ZT_CMD_NEXT;
}

// In Enter, asks the host to capture the screen as the numbered capture; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdDrawCapture(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kId = 0,      // low half the id, high half sepia
        kBlurVar = 2, // low half blur, high half the id's variable
        kUseVar = 3,  // low half: take the id from the variable
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase == ZT_PHASE_ENTER && Game->host != nullptr) {
        const std::int32_t* p = cell.PARAM;
        const std::int32_t id = ValueOr(ZT_Low16(p[kUseVar]), ZT_Low16(p[kId]), ZT_High16(p[kBlurVar]));
        std::array<std::int32_t, 8> params{};
        for (std::size_t k = 0; k < params.size(); ++k) {
            params[k] = p[k];
        }
        Game->host->RequestCapture(id, params);
    }
    return ZT_CMD_NEXT;
}

// In Enter, shows another capture's image (loaded when not held yet); waits by WAIT.
std::int32_t ZT_SCRIPT::CmdDrawCaptId(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kId = 0,     // low half the id, high half its variable
        kUseVar = 1, // low half: take the id from the variable
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    ZT_OBJECT& o = *Object;
    o.Capture.reset();
    if (o.Def != nullptr && o.Def->ENABLECAPTURE) {
        const std::int32_t* p = cell.PARAM;
        o.CaptureId = ValueOr(ZT_Low16(p[kUseVar]), ZT_Low16(p[kId]), ZT_High16(p[kId]));
        o.Capture = Game->captureImages.Get(o.CaptureId);
    }
    return ZT_CMD_NEXT;
}
