// Stage start and end and the timeline.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "QD/qd_group.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_danmak.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_layout.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_load.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_services.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

// Draw depths: each layer lies 300 deeper than the one before it; within a layer its objects lie
// at 1000, their shadows at 1100 and the layer's own background at 1200.
constexpr std::int32_t kLayerDepthStep = 300;
constexpr std::int32_t kObjectDepth = 1000;
constexpr std::int32_t kShadowDepth = 1100;
constexpr std::int32_t kBackgroundDepth = 1200;

// The layout definition of a stage: its own, the project's main one, else the built-in one.
const QD_LAYOUT* StageLayout(const QD_PROJECT& project, const QD_STAGE& stage) {
    if (const auto* own = stage.LAYOUT.Get<QD_LAYOUT>()) {
        return own;
    }
    if (const auto* main = project.MAINLAYOUT.Get<QD_LAYOUT>()) {
        return main;
    }
    return project.FindMngAs<QD_LAYOUT>(QD_GUID_LAYOUT);
}

// The layout rectangle: 640 x 480, or the MAIN part's rectangle; all 0 without a layout.
std::array<std::int32_t, 4> LayoutRect(const QD_LAYOUT* layout) {
    if (layout == nullptr) {
        return {};
    }
    std::array<std::int32_t, 4> rect{0, 0, 640, 480};
    for (const QD_LAYOUT_PARTS* part : layout->Parts()) {
        if (part != nullptr && part->type == QD_PART_MAIN) {
            rect = {part->RECTX, part->RECTY, part->RECTW, part->RECTH};
        }
    }
    return rect;
}

} // namespace

void ZT_GAME::StartStage(QD_STAGE* next) {
    if (next == nullptr) {
        return;
    }
    // Both pools zeroed.
    OpenRelease();
    for (std::int32_t pool = 0; pool < 2; ++pool) {
        for (std::int32_t i = 0; i < m_pools[pool].Built(); ++i) {
            ZT_POOL_SLOT& slot = m_pools[pool][i];
            if (slot.InUse != 0) {
                FreeObject(&slot.Object);
            }
            slot.InUse = 0;
        }
        lists.lastIndex[pool] = 0;
        lists.liveCount[pool] = 0;
    }
    CloseRelease();
    lists.objects.Clear();
    const auto room = static_cast<std::size_t>(project->MAXNORMAL + project->MAXCRITICAL + 100);
    draw.layerDrawList.reserve(room);
    draw.optimisedDrawList.reserve(room);
    draw.drawEntries.reserve(room);
    // The stage's step state starts afresh; object serial numbers restart at 1.
    step.StartStage();
    host->SetDrawSuppression(next->DRAWSUPPRESS > 0);
    // The play area is per stage; its rectangle is set below, once the layout is known.
    area = {};
    scene.request = ZT_SCENE_REQUEST::None;
    scene.requestTarget = nullptr;
    stage.firstTimelinePass = true;
    draw.drawingEnabled = true;
    lists.nextSerial = 1;
    ++search.chainStamp;
    stage.current = next;
    stage.mainLayer = nullptr;
    lists.lifeGaugeObject = nullptr;
    stage.nextOverride = -1;
    // A new physics world when the project uses physics.
    stage.physics.reset();
    budget.SetContacts(0); // gone with the world
    if (project->physics) {
        stage.physics = std::make_unique<ZT_PHYSICS>(this, *project);
    }

    // The layout's rectangle becomes the play rectangle and the size of the play targets.
    hud.layout = StageLayout(*project, *next);
    hud.instance = hud.layout != nullptr ? std::make_unique<ZT_LAYOUT>(*this, *hud.layout) : nullptr;
    hud.rect = LayoutRect(hud.layout);
    hud.StartStage();
    project->playX = hud.rect[0];
    project->playY = hud.rect[1];
    project->PLAYW = hud.rect[2];
    project->PLAYH = hud.rect[3];
    RequestPlayTargets(hud.rect[2], hud.rect[3], true);
    // The stage's events and objects, and the assets they use.
    stage.mainLayer = next->MainLayer();
    next->PrepareEvents(0, 0, 0);
    next->CollectObjects();
    // The stages ended in this step let go only once this one holds its media: what they share
    // is taken over as it is, and the rest is freed before this stage's pictures are decoded.
    next->Acquire();
    ReleaseEndedStages();
    ZT_FinishLoad(*next);
    // Layer depths and the scrolling layers' controllers.
    stage.collisionLayers.clear();
    for (std::size_t i = 0; i < next->layers.size(); ++i) {
        QD_STAGE_PRIO& layer = *next->layers[i];
        const auto n = static_cast<std::int32_t>(i);
        layer.bgDepth = static_cast<float>(std::clamp(kBackgroundDepth + kLayerDepthStep * n, 0, 65535));
        layer.objDepth = static_cast<float>(std::clamp(kObjectDepth + kLayerDepthStep * n, 0, 65535));
        layer.objDepth2 = static_cast<float>(kShadowDepth + kLayerDepthStep * n);
        layer.objects[0].Clear();
        layer.objects[1].Clear();
        const auto* map = layer.SCROLLGUID.Get<QD_SCROLL>();
        if (layer.KIND == QD_STAGE_PRIO::kScrollMapKind && map != nullptr) {
            auto bg = std::make_unique<ZT_BG>(this, map, &layer);
            bg->Depth = layer.bgDepth;
            layer.background = bg.get();
            stage.collisionLayers.push_back(bg.get());
            stage.backgrounds.push_back(std::move(bg));
        }
    }
    // The play area starts as the play rectangle; the first fade covers it.
    area.left = 0;
    area.top = 0;
    area.right = project->PLAYW;
    area.bottom = project->PLAYH;
    draw.fades[0].rect = {0, 0, project->PLAYW, project->PLAYH};
    // The players' ships spawn unless the stage's PLAYER flag keeps them out.
    if (!next->PLAYER) {
        for (ZT_PLAYER* p : lists.players) {
            p->SpawnShip();
        }
    }
    // A freely scrolling main layer widens the area to its map, along the stage's direction.
    if (stage.mainLayer != nullptr && stage.mainLayer->FREEX && stage.mainLayer->background != nullptr) {
        const QD_SCROLL& map = *stage.mainLayer->background->Map;
        if (next->STAGEDIR == 0) {
            area.right = map.SIZEX * map.TIPSIZEX;
        } else if (next->STAGEDIR == 1) {
            area.bottom = map.SIZEY * map.TIPSIZEY;
        }
    }
    // The stage's music starts unless its MUSIC flag keeps what plays.
    if (!next->MUSIC) {
        PlayBgm(next->MAINBGM.Get<QD_MUSIC>(), 0, 0, 1, 0);
    }
    // What is due at frame 0 is there before the first step.
    step.timeStop = false;
    stage.frame = 0;
    UpdateTimeline();
    SpawnPending();
    // A timeline marker for the stage, outside demo play.
    if (!replay.demo) {
        host->AddTimeline(next->TITLE, "steam_marker");
    }
}

void ZT_GAME::EndStage() {
    warnings.Flush();
    if (stage.current == nullptr) {
        return;
    }
    lists.killList.Clear();
    draw.screenList1.clear();
    draw.screenList2.clear();
    stage.collisionLayers.clear();
    lists.attackers.Clear();
    lists.defenders.Clear();
    lists.spare.Clear();
    lists.wallObjects.Clear();
    ClearPending();
    for (ZT_PLAYER* p : lists.players) {
        if (p->ship != nullptr) {
            p->startLife = p->ship->Life;
        }
        p->ship = nullptr;
        for (ZT_OPTION_SLOT& slot : p->options) {
            slot.object = nullptr;
        }
    }
    std::vector<ZT_OBJECT*> live(lists.objects.begin(), lists.objects.end());
    lists.objects.Clear();
    OpenRelease();
    for (ZT_OBJECT* o : live) {
        FreeObject(o);
    }
    CloseRelease();
    DeleteEmitters();
    for (auto& layer : stage.current->layers) {
        layer->objects[0].Clear();
        layer->objects[1].Clear();
        layer->background = nullptr;
    }
    stage.backgrounds.clear();
    hud.instance.reset();
    hud.layout = nullptr;
    if (!stage.current->MUSIC) {
        PlayBgm(nullptr, 0, 0, 0, 0);
    }
    stage.endedThisStep.push_back(stage.current);
    stage.physics.reset();
    budget.SetContacts(0); // gone with the world
    StopAllSe();
    DeletePlayTargets();
    stage.current = nullptr;
    stage.mainLayer = nullptr;
    step.timeStop = false;
    lists.lifeGaugeObject = nullptr;
}

void ZT_GAME::ReleaseEndedStages() {
    for (QD_STAGE* ended : std::exchange(stage.endedThisStep, {})) {
        ended->Release();
    }
}

void ZT_GAME::UpdateTimeline() {
    if (stage.current == nullptr) {
        return;
    }
    // The first pass after a start queues what is due regardless of QUICK; the regular pass
    // follows in the same call.
    for (std::int32_t pass = stage.firstTimelinePass ? 0 : 1; pass < 2; ++pass) {
        const bool quickRule = pass == 1;
        stage.firstTimelinePass = false;
        auto queue = [&](const QD_STAGE_PLACE* place, float ox, float oy) {
            if (quickRule && place->QUICK == 1 && step.quickCount > 0) {
                return;
            }
            auto record = place->MODE != 0 ? NewFormation(place->GROUPGUID.Get<QD_GROUP>()) : std::make_unique<ZT_PENDING>();
            if (record == nullptr) {
                return; // past the run-time budget
            }
            record->place = place;
            record->offsetX = ox;
            record->offsetY = oy;
            if (place->MODE != 0) {
                record->bonus = place->ITEMGUID.Get<QD_OBJECT>();
                QueueFormation(std::move(record));
            } else {
                stage.pendingSingles.push_back(std::move(record));
            }
        };
        auto& times = stage.current->timeList;
        while (stage.current->timeCursor < times.Count()) {
            const QD_STAGE_PLACE* place = times[stage.current->timeCursor];
            if (place != nullptr && place->TIME > stage.frame) {
                break;
            }
            if (place != nullptr) {
                queue(place, 0.0f, 0.0f);
            }
            ++stage.current->timeCursor;
        }
        const ZT_BG* bg = stage.mainLayer != nullptr ? stage.mainLayer->background : nullptr;
        if (bg == nullptr) {
            continue;
        }
        auto& line = stage.current->positionList;
        const float cx = bg->ScrollPos.x;
        const float cy = bg->ScrollPos.y;
        while (stage.current->positionCursor < line.Count()) {
            const QD_STAGE_PLACE* place = line[stage.current->positionCursor];
            if (place != nullptr) {
                const auto px = static_cast<float>(place->POSX);
                const auto py = static_cast<float>(place->POSY);
                if (stage.current->STAGEDIR == 1) {
                    if (px > static_cast<float>(area.right) + cx + kEdge) {
                        break;
                    }
                    queue(place, px - cx - static_cast<float>(area.right) - kEdge, 0.0f);
                } else if (stage.current->STAGEDIR == 0) {
                    if (py < cy - kEdge) {
                        break;
                    }
                    queue(place, 0.0f, py - cy + kEdge);
                } else {
                    queue(place, 0.0f, 0.0f);
                }
            }
            ++stage.current->positionCursor;
        }
    }
}
