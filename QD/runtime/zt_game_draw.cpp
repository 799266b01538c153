// The draw passes of a display frame: the play area into the play target and the full-screen
// layer. Both read the lists the last game step built and sort them by draw key, larger keys
// first, equal keys in the order the step listed them.
#include <algorithm>
#include <cmath>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_font.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_safe_format.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_device.hpp"
#include "QD/runtime/zt_fill_param.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_layout.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/runtime/zt_sprite_param.hpp"
#include "QD/runtime/zt_text_param.hpp"
#include "framework/core/values/int_arith.hpp"

namespace {

// The sort must be stable: a plain sort could reorder objects with equal keys.
void SortByKey(std::vector<ZT_OBJECT*>& list) {
    std::stable_sort(list.begin(), list.end(), [](const ZT_OBJECT* a, const ZT_OBJECT* b) { return a->Depth > b->Depth; });
}

// A hidden object makes no capture even if its definition enables blur.
bool Captures(const ZT_OBJECT& o) {
    return o.Def != nullptr && o.Def->ENABLEBLUR && (o.Attrib & ZT_ATTR_HIDDEN) == 0;
}

void DrawFade(ZT_DEVICE& device, const ZT_FADE& fade) {
    ZT_FILL_PARAM fill;
    fill.x = fade.rect[0];
    fill.y = fade.rect[1];
    fill.width = fade.rect[2];
    fill.height = fade.rect[3];
    fill.alpha = fade.value;
    fill.colour = fade.colour;
    fill.Draw(device);
}

} // namespace

// Layers and objects are merged into one sorted list and drawn, then come the hit boxes, the
// postponed captures and the fade. With drawing disabled or no stage, only the fade is drawn.
void ZT_GAME::DrawPlayArea(ZT_DEVICE& device) {
    draw.captureDraws.clear();
    // One tile allowance is shared by all layers of the frame, so layers drawn earlier have first
    // claim on it.
    std::int64_t tilesLeft = ZT_MAX_TILES_PER_FRAME;
    draw.tilesDrawn = 0;
    if (draw.drawingEnabled && stage.current != nullptr) {
        // The step lists the layers (last first) before the objects.
        draw.drawEntries.clear();
        // Each entry holds either a layer or an object, and the other pointer is null. As layers
        // are pushed first and the sort is stable, a layer is drawn before an object with the same
        // key.
        for (QD_STAGE_PRIO* layer : draw.layerDraws) {
            draw.drawEntries.push_back({layer->bgDepth, layer, nullptr});
        }
        for (ZT_OBJECT* o : draw.layerDrawList) {
            draw.drawEntries.push_back({o->Depth, nullptr, o});
        }
        std::stable_sort(draw.drawEntries.begin(), draw.drawEntries.end(),
                         [](const ZT_DRAW_ENTRY& a, const ZT_DRAW_ENTRY& b) { return a.key > b.key; });
        for (const ZT_DRAW_ENTRY& entry : draw.drawEntries) {
            if (entry.object != nullptr) {
                ZT_OBJECT& o = *entry.object;
                o.DrawTree(device);
                if (Captures(o)) {
                    // Captured at once, under what follows.
                    if ((o.Attrib & ZT_ATTR_CAPTURE_AT_ONCE) != 0) {
                        DrawCaptureObject(device, o);
                    } else {
                        // Postponed captures are drawn after the whole list, so they cover objects
                        // with smaller keys too.
                        draw.captureDraws.push_back(&o);
                    }
                }
                continue;
            }
            QD_STAGE_PRIO& layer = *entry.layer;
            const ZT_BG* bg = layer.background;
            if (layer.KIND == QD_STAGE_PRIO::kScrollMapKind && bg != nullptr && bg->Visible) {
                ZT_TILEMAP_PARAM request;
                request.map = bg->Map;
                // A scroll position from the data or a script may lie beyond the int32 range.
                request.x = static_cast<float>(std::int64_t{hvn::detail::TruncToInt32(area.followX)} +
                                               hvn::detail::TruncToInt32(bg->ScrollPos.x));
                request.y = static_cast<float>(std::int64_t{hvn::detail::TruncToInt32(area.followY)} +
                                               hvn::detail::TruncToInt32(bg->ScrollPos.y));
                request.depth = bg->Depth;
                request.colour = bg->Colour;
                request.blend = layer.DRAWFUNC;
                request.wrap = layer.WRAPAROUND;
                // A tiny tile or a huge screen would make one layer's draw millions of tiles.
                const std::int64_t tiles = ZT_BG::VisibleTiles(device, request.map);
                // A layer that does not fit is left out whole, not cut short, and takes nothing
                // from the allowance, so a smaller layer after it may still be drawn. Its batched
                // objects are drawn either way.
                if (tiles <= tilesLeft) {
                    tilesLeft -= tiles;
                    draw.tilesDrawn += tiles;
                    ZT_BG::Draw(device, request);
                } else if (!draw.tileLimitWarned) {
                    draw.tileLimitWarned = true;
                    QD_LogArchive(hvn::LogKind::Warning, "A background layer is not drawn: the frame's tiles are used up");
                }
                // The first optimised object opens the batch with its states.
                device.pending = -1;
                for (ZT_OBJECT* o : layer.objects[1]) {
                    o->DrawBatched(device);
                }
                // If no object opened the batch, pending is still -1 and nothing is flushed.
                if (device.pending >= 6) {
                    device.FlushBatch();
                }
                device.pending = -1;
            }
            // The layer's other objects are entries of this list too; each is drawn once, by its
            // own entry.
        }
        // The hit-box display (VAR System 38) outlines the listed objects' boxes when the step
        // listed a background layer. Once: another pass per layer would draw the same outlines.
        if (project != nullptr && project->EXEC.HIT != 0 && !draw.layerDraws.empty()) {
            for (ZT_OBJECT* o : draw.layerDrawList) {
                o->DrawHitTree(device);
            }
        }
    }
    // The captures keep the sorted order of their objects.
    for (ZT_OBJECT* o : draw.captureDraws) {
        DrawCaptureObject(device, *o);
    }
    // DrawScreenLayer uses the same list, so no object pointers are left in it.
    draw.captureDraws.clear();
    DrawFade(device, draw.fades[0]);
}

// Draws from back to front: screenList1, the HUD instance, screenList2, the captures, the second
// fade and last the message text, which the fade therefore does not cover.
void ZT_GAME::DrawScreenLayer(ZT_DEVICE& device) {
    // Both lists are sorted in place, so drawing the same step again starts from sorted lists and
    // gives the same order.
    SortByKey(draw.screenList2);
    SortByKey(draw.screenList1);
    draw.captureDraws.clear();
    // Captures wait until both lists and the HUD are drawn; unlike in DrawPlayArea,
    // ZT_ATTR_CAPTURE_AT_ONCE has no effect here.
    auto drawList = [&](const std::vector<ZT_OBJECT*>& list) {
        for (ZT_OBJECT* o : list) {
            o->DrawTree(device);
            if (Captures(*o)) {
                draw.captureDraws.push_back(o);
            }
        }
    };
    drawList(draw.screenList1);
    if (hud.instance != nullptr) {
        hud.instance->Draw(device);
    }
    drawList(draw.screenList2);
    for (ZT_OBJECT* o : draw.captureDraws) {
        DrawCaptureObject(device, *o);
    }
    draw.captureDraws.clear();
    DrawFade(device, draw.fades[1]);

    // Without a layout no message is shown, not even the pause text.
    if (hud.layout == nullptr) {
        return;
    }
    ZT_TEXT_PARAM text;
    text.font = hud.systemFont;
    text.centre = true;
    text.mul = 0xFFFFFFFFu;
    float px = 0.0f;
    float py = 0.0f;
    // The text is centred either on the whole screen or on the HUD rectangle. The screen size is
    // halved as an integer; a rectangle at 100 with width 301 gives 250.5.
    if (project->SCRCENTER) {
        px = static_cast<float>(project->SCREENW / 2);
        py = static_cast<float>(project->SCREENH / 2);
    } else {
        px = static_cast<float>(hud.rect[0]) + static_cast<float>(hud.rect[2]) / 2.0f;
        py = static_cast<float>(hud.rect[1]) + static_cast<float>(hud.rect[3]) / 2.0f;
    }
    auto show = [&](float y, const std::string& line) {
        text.x = px;
        text.y = y;
        // The line goes in as an argument, not as the format, so a percent sign in the project's
        // text is printed as it is.
        text.Draw(device, "%s", line.c_str());
    };
    // At most one message case applies, and the continue screen's come before pause. The player
    // count is tested because players[0] is read for the continues left.
    if (continueScreen.showing && continueScreen.phase == 1 && lists.players.Count() > 0) {
        show(py - 20.0f, QD_FormatInt(project->CONTINUE, lists.players[0]->continues));
        // Falling back to 60 avoids a division by zero. The division drops the remainder: a
        // counter of 125 at 60 shows 2, and below 60 it shows 0.
        const std::int32_t fps = project->FPS > 0 ? project->FPS : 60;
        show(py + 20.0f, QD_FormatInt(project->COUNTDOWN, continueScreen.counter / fps));
    } else if (continueScreen.showing && continueScreen.phase == 2) {
        show(py, QD_FormatText(project->GAMEOVER, ""));
    } else if (pause.paused) {
        show(py, QD_FormatText(project->PAUSE, ""));
    }
}

// Draws screen texture 2 on a quad the size of the play area, placed by the object's world
// position, angle and zoom. If that texture can't be used, texture 0 is selected again and nothing
// is drawn.
void ZT_GAME::DrawCaptureObject(ZT_DEVICE& device, const ZT_OBJECT& o) {
    if (!device.UseScreenTexture(2)) {
        device.UseScreenTexture(0);
        return;
    }
    float c = 0.0f;
    float s = 0.0f;
    ZT_RotationOf(o.World.Angle, o.World.Zoom, c, s);
    const float hw = static_cast<float>(project->PLAYW) / 2.0f;
    const float hh = static_cast<float>(project->PLAYH) / 2.0f;
    const float px = o.World.Pos.x;
    const float py = o.World.Pos.y;
    const std::uint32_t mul = ZT_ColourWord(o.World.Mul);
    const std::uint32_t add = ZT_ColourWord(o.World.Add);
    // Rotates a corner offset about the object's position. With c = 1 and s = 0, a play width of
    // 640 puts the left edge at px - 320.
    auto corner = [&](float x, float y, float u, float v) {
        return ZT_VERTEX{px + x * c - y * s, py + x * s + y * c, 0.0f, 1.0f, mul, add, u, v};
    };
    // Strip order: top left, bottom left, top right, bottom right, so that the two triangles share
    // the middle two corners.
    const ZT_VERTEX quad[4] = {corner(-hw, -hh, 0, 0), corner(-hw, hh, 0, 1), corner(hw, -hh, 1, 0),
                               corner(hw, hh, 1, 1)};
    device.SetSamplerState(o.Filter, o.AddressMode);
    device.SetBlendMode(o.Blend);
    device.DrawPrimitives(ZT_PRIM_STRIP, 2, quad);
    // Later draws expect texture 0, so it is put back on this path too.
    device.UseScreenTexture(0);
}
