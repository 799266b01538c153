// Stage start and end, the timeline, pending spawns and formations.
#include <algorithm>
#include <cstring>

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

constexpr float kEdge = 32.0f; // placements appear this far outside the play area

// The layout definition of a stage: its own, the project's main one, else the built-in one.
const QD_LAYOUT* StageLayout(const QD_PROJECT& project, const QD_STAGE& stage) {
    if (const auto* own = stage.LAYOUT.Get<QD_LAYOUT>()) {
        return own;
    }
    if (const auto* main = project.MAINLAYOUT.Get<QD_LAYOUT>()) {
        return main;
    }
    return project.FindMngAs<QD_LAYOUT>(-2);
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
    for (std::int32_t pool = 0; pool < 2; ++pool) {
        for (std::int32_t i = 0; i < m_poolSize[pool]; ++i) {
            ZT_POOL_SLOT& slot = m_pools[pool][i];
            if (slot.InUse != 0) {
                FreeObject(&slot.Object);
            }
            slot.InUse = 0;
        }
        lastIndex[pool] = 0;
        liveCount[pool] = 0;
    }
    objects.Clear();
    const auto room = static_cast<std::size_t>(project->MAXNORMAL + project->MAXCRITICAL + 100);
    layerDrawList.reserve(room);
    optimisedDrawList.reserve(room);
    drawEntries.reserve(room);
    // The stage's step state starts afresh; object serial numbers restart at 1.
    stepRepeat = 1;
    stepRate = 1.0;
    host->SetDrawSuppression(next->DRAWSUPPRESS > 0);
    movedRegion = false;
    objectsFollow = false;
    regionMoveX = regionMoveY = 0;
    offsetFlag = false;
    regionOffsetX = regionOffsetY = 0;
    sceneRequest = -1;
    sceneRequestTarget = nullptr;
    firstTimelinePass = true;
    halted = false;
    drawingEnabled = true;
    nextSerial = 1;
    stage = next;
    mainLayer = nullptr;
    lifeGaugeObject = nullptr;
    nextStageOverride = -1;
    quickCount = 0;
    followX = followY = 0.0f;
    shakeX = shakeY = 0;
    loadSum = 0;
    // A new physics world when the project uses physics.
    physics.reset();
    if (project->physics) {
        physics = std::make_unique<ZT_PHYSICS>(this, *project);
    }

    // The layout's rectangle becomes the play rectangle and the size of the play targets.
    layout = StageLayout(*project, *next);
    hud = layout != nullptr ? std::make_unique<ZT_LAYOUT>(*this, *layout) : nullptr;
    layoutRect = LayoutRect(layout);
    layoutHighlight = -1;
    layoutNameEntry = false;
    layoutCountdown = 0;
    project->playX = layoutRect[0];
    project->playY = layoutRect[1];
    project->PLAYW = layoutRect[2];
    project->PLAYH = layoutRect[3];
    host->CreatePlayTargets(layoutRect[2], layoutRect[3]);
    // The stage's events and objects, and the assets they use.
    mainLayer = next->MainLayer();
    next->PrepareEvents(0, 0, 0);
    next->CollectObjects();
    ZT_LoadAsset(*next);
    // Layer depths and the scrolling layers' controllers.
    collisionLayers.clear();
    for (std::size_t i = 0; i < next->layers.size(); ++i) {
        QD_STAGE_PRIO& layer = *next->layers[i];
        const auto n = static_cast<std::int32_t>(i);
        layer.bgDepth = static_cast<float>(std::clamp(1200 + 300 * n, 0, 65535));
        layer.objDepth = static_cast<float>(std::clamp(1000 + 300 * n, 0, 65535));
        layer.objDepth2 = static_cast<float>(1100 + 300 * n);
        layer.objects[0].Clear();
        layer.objects[1].Clear();
        const auto* map = layer.SCROLLGUID.Get<QD_SCROLL>();
        if (layer.KIND == 0 && map != nullptr) {
            auto bg = std::make_unique<ZT_BG>(this, map, &layer);
            bg->Depth = layer.bgDepth;
            layer.background = bg.get();
            collisionLayers.push_back(bg.get());
            backgrounds.push_back(std::move(bg));
        }
    }
    // The play area starts as the play rectangle; the first fade covers it.
    areaLeft = 0;
    areaTop = 0;
    areaRight = project->PLAYW;
    areaBottom = project->PLAYH;
    fades[0].rect = {0, 0, project->PLAYW, project->PLAYH};
    // The players' ships spawn unless the stage's PLAYER flag keeps them out.
    if (!next->PLAYER) {
        for (ZT_PLAYER* p : players) {
            p->SpawnShip();
        }
    }
    // A freely scrolling main layer widens the area to its map, along the stage's direction.
    if (mainLayer != nullptr && mainLayer->FREEX && mainLayer->background != nullptr) {
        const QD_SCROLL& map = *mainLayer->background->Map;
        if (next->STAGEDIR == 0) {
            areaRight = map.SIZEX * map.TIPSIZEX;
        } else if (next->STAGEDIR == 1) {
            areaBottom = map.SIZEY * map.TIPSIZEY;
        }
    }
    // The stage's music starts unless its MUSIC flag keeps what plays.
    if (!next->MUSIC) {
        PlayBgm(next->MAINBGM.Get<QD_MUSIC>(), 0, 0, 1, 0);
    }
    // What is due at frame 0 is there before the first step.
    timeStop = false;
    stageFrame = 0;
    UpdateTimeline();
    SpawnPending();
    // A timeline marker for the stage, outside demo play.
    if (!demo) {
        host->AddTimeline(next->TITLE, "steam_marker");
    }
}

void ZT_GAME::EndStage() {
    if (stage == nullptr) {
        return;
    }
    killList.Clear();
    screenList1.clear();
    screenList2.clear();
    collisionLayers.clear();
    attackers.Clear();
    defenders.Clear();
    spare.Clear();
    wallObjects.Clear();
    ClearPending();
    for (ZT_PLAYER* p : players) {
        if (p->ship != nullptr) {
            p->startLife = p->ship->Life;
        }
        p->ship = nullptr;
        for (ZT_OPTION_SLOT& slot : p->options) {
            slot.object = nullptr;
        }
    }
    std::vector<ZT_OBJECT*> live(objects.begin(), objects.end());
    objects.Clear();
    for (ZT_OBJECT* o : live) {
        FreeObject(o);
    }
    for (ZT_DANMAK* d : emitters) {
        delete d;
    }
    emitters.Clear();
    for (auto& layer : stage->layers) {
        layer->objects[0].Clear();
        layer->objects[1].Clear();
        layer->background = nullptr;
    }
    backgrounds.clear();
    hud.reset();
    layout = nullptr;
    if (!stage->MUSIC) {
        PlayBgm(nullptr, 0, 0, 0, 0);
    }
    stage->Release();
    physics.reset();
    StopAllSe();
    host->DeletePlayTargets();
    stage = nullptr;
    mainLayer = nullptr;
    timeStop = false;
    lifeGaugeObject = nullptr;
}

void ZT_GAME::UpdateTimeline() {
    if (stage == nullptr) {
        return;
    }
    // The first pass after a start queues what is due regardless of QUICK; the regular pass
    // follows in the same call.
    for (std::int32_t pass = firstTimelinePass ? 0 : 1; pass < 2; ++pass) {
        const bool quickRule = pass == 1;
        firstTimelinePass = false;
        auto queue = [&](const QD_STAGE_PLACE* place, float ox, float oy) {
            if (quickRule && place->QUICK == 1 && quickCount > 0) {
                return;
            }
            auto record = std::make_unique<ZT_PENDING>();
            record->place = place;
            record->offsetX = ox;
            record->offsetY = oy;
            if (place->MODE != 0) {
                record->bonus = place->ITEMGUID.Get<QD_OBJECT>();
                pendingFormations.push_back(std::move(record));
            } else {
                pendingSingles.push_back(std::move(record));
            }
        };
        auto& times = stage->timeList;
        while (stage->timeCursor < times.Count()) {
            const QD_STAGE_PLACE* place = times[stage->timeCursor];
            if (place != nullptr && place->TIME > stageFrame) {
                break;
            }
            if (place != nullptr) {
                queue(place, 0.0f, 0.0f);
            }
            ++stage->timeCursor;
        }
        const ZT_BG* bg = mainLayer != nullptr ? mainLayer->background : nullptr;
        if (bg == nullptr) {
            continue;
        }
        auto& line = stage->positionList;
        const float cx = bg->ScrollPos.x;
        const float cy = bg->ScrollPos.y;
        while (stage->positionCursor < line.Count()) {
            const QD_STAGE_PLACE* place = line[stage->positionCursor];
            if (place != nullptr) {
                const auto px = static_cast<float>(place->POSX);
                const auto py = static_cast<float>(place->POSY);
                if (stage->STAGEDIR == 1) {
                    if (px > static_cast<float>(areaRight) + cx + kEdge) {
                        break;
                    }
                    queue(place, px - cx - static_cast<float>(areaRight) - kEdge, 0.0f);
                } else if (stage->STAGEDIR == 0) {
                    if (py < cy - kEdge) {
                        break;
                    }
                    queue(place, 0.0f, py - cy + kEdge);
                } else {
                    queue(place, 0.0f, 0.0f);
                }
            }
            ++stage->positionCursor;
        }
    }
}

void ZT_GAME::SpawnPending() {
    const ZT_BG* bg = mainLayer != nullptr ? mainLayer->background : nullptr;
    const float cx = bg != nullptr ? bg->ScrollPos.x : 0.0f;
    const float cy = bg != nullptr ? bg->ScrollPos.y : 0.0f;
    const std::int32_t dir = stage != nullptr ? stage->STAGEDIR : 0;

    std::vector<std::unique_ptr<ZT_PENDING>> singles;
    singles.swap(pendingSingles);
    for (auto& record : singles) {
        const QD_STAGE_PLACE* place = record->place;
        const auto* def = place != nullptr ? place->OBJECTGUID.Get<QD_OBJECT>() : nullptr;
        ZT_OBJECT* o = CreateObject(def);
        if (o == nullptr) {
            continue;
        }
        const auto xc = static_cast<float>(def->PARAM[8]);
        const auto yc = static_cast<float>(def->PARAM[9]);
        if (dir == 1) {
            o->Pos = {xc + static_cast<float>(areaRight) + kEdge, yc + static_cast<float>(place->POSY) - cy};
        } else {
            o->Pos = {xc + static_cast<float>(place->POSX) - cx, yc - kEdge};
        }
        o->Pos.x += record->offsetX;
        o->Pos.y += record->offsetY;
        o->DropItem = place->ITEMGUID.Get<QD_OBJECT>();
        o->ParamA = place->PARAMA;
        o->ParamB = place->PARAMB;
        // Its joint segments take the placement's parameters too.
        if (o->Joints != nullptr) {
            for (const ZT_JOINT& joint : o->Joints->Joints) {
                ZT_OBJECT* segment = FindSerial(static_cast<std::int32_t>(joint.SegmentSerial));
                if (joint.SegmentSerial != 0 && segment != nullptr) {
                    segment->ParamA = place->PARAMA;
                    segment->ParamB = place->PARAMB;
                }
            }
        }
        o->SyncWorld();
    }

    for (auto& record : pendingFormations) {
        if (!record->finished && !SpawnFormation(*record)) {
            record.reset();
        }
    }
    std::erase(pendingFormations, nullptr);
}

ZT_PENDING::~ZT_PENDING() {
    // The task that started a script formation forgets it with it, so its wait can end.
    if (script != nullptr && script->Task != nullptr && script->Task->Formation == script.get()) {
        script->Task->Formation = nullptr;
    }
}

bool ZT_GAME::SpawnFormation(ZT_PENDING& record) {
    const QD_STAGE_PLACE* place = record.place;
    const QD_GROUP* group = record.scriptGroup;
    if (group == nullptr && place != nullptr) {
        group = place->GROUPGUID.Get<QD_GROUP>();
    }
    if (group == nullptr) {
        return false;
    }
    // Members still to come after the owner is gone appear where it was last seen.
    if (record.owner != nullptr && record.ownerSerial != 0 &&
        FindSerial(static_cast<std::int32_t>(record.ownerSerial)) != record.owner) {
        record.owner = nullptr;
    }
    if (record.owner != nullptr) {
        record.ownerPos = record.owner->World.Pos;
    }
    const ZT_BG* bg = mainLayer != nullptr ? mainLayer->background : nullptr;
    const float cx = bg != nullptr ? bg->ScrollPos.x : 0.0f;
    const float cy = bg != nullptr ? bg->ScrollPos.y : 0.0f;
    const std::int32_t dir = stage != nullptr ? stage->STAGEDIR : 0;
    const auto right = static_cast<float>(areaRight);
    for (;;) {
        if (record.next >= static_cast<std::int32_t>(group->members.size())) {
            record.finished = true;
            if (record.script != nullptr) {
                record.script->Finished = 1;
            }
            break;
        }
        if (--record.delay > 0) {
            break;
        }
        const QD_GROUP_FORM& m = group->members[static_cast<std::size_t>(record.next)];
        if (ZT_OBJECT* o = CreateObject(m.object, m.script)) {
            const auto xc = static_cast<float>(m.object->PARAM[8]);
            const auto yc = static_cast<float>(m.object->PARAM[9]);
            const auto ox = static_cast<float>(m.OFFSETX);
            const auto oy = static_cast<float>(m.OFFSETY);
            if (record.scriptGroup != nullptr) {
                const ZT_FLOAT2 at = record.ownerPos;
                o->Pos = {at.x + record.ownOffset.x + xc + ox, at.y + record.ownOffset.y + yc + oy};
                const bool fromOwner = record.ownerParams && record.owner != nullptr;
                o->ParamA = fromOwner ? record.owner->ParamA : record.paramA;
                o->ParamB = fromOwner ? record.owner->ParamB : record.paramB;
            } else {
                const auto px = static_cast<float>(place->POSX);
                const auto py = static_cast<float>(place->POSY);
                if (place->TYPE != 0 && group->SYNCBG) {
                    if (record.next == 0) {
                        record.offsetX = dir == 1 ? right + kEdge : px - cx;
                        record.offsetY = dir == 1 ? py - cy : -kEdge;
                    }
                    o->Pos = {xc + ox, yc + oy};
                } else if (dir == 1) {
                    o->Pos = {xc + right + ox + kEdge, yc + oy + py - cy};
                } else {
                    o->Pos = {xc + px + ox - cx, yc + oy - kEdge};
                }
                o->ParamA = place->PARAMA;
                o->ParamB = place->PARAMB;
            }
            o->Pos.x += record.offsetX;
            o->Pos.y += record.offsetY;
            record.score = group->SCORE;
            record.members.Add(static_cast<std::int32_t>(o->Serial));
            o->FormationIndex = record.next;
            o->State |= ZT_STATE_FORMATION;
            o->SyncWorld();
        }
        ++record.next;
        record.delay = m.DELAY;
    }
    if (group->SYNCBG && bg != nullptr) {
        record.offsetX += bg->ScrollSpeed.x;
        record.offsetY += bg->ScrollSpeed.y;
    }
    return true;
}

void ZT_GAME::ClearPending() {
    pendingSingles.clear();
    pendingFormations.clear();
}

void ZT_GAME::OnFormationKill(ZT_OBJECT* killer, ZT_OBJECT* dead) {
    if (dead == nullptr || (dead->State & ZT_STATE_FORMATION) == 0) {
        return;
    }
    const auto serial = static_cast<std::int32_t>(dead->Serial);
    for (auto& record : pendingFormations) {
        std::int32_t left = 0;
        bool listed = false;
        for (std::int32_t& member : record->members) {
            if (member == serial) {
                member = 0;
                listed = true;
            }
            left += member != 0 ? 1 : 0;
        }
        // Only the formation the member belonged to is lost by its leaving.
        if (killer == nullptr && listed) {
            record->lost = true;
            if (record->script != nullptr) {
                record->script->Lost = 1;
            }
        }
        if (left != 0 || !record->finished) {
            continue;
        }
        if (killer != nullptr && listed && !record->lost) {
            if (ZT_OBJECT* item = CreateObject(record->bonus)) {
                item->Pos = dead->World.Pos;
                item->SyncWorld();
            }
            if (ZT_PLAYER* p = killer->OwnerPlayer) {
                p->score = ZT_AddScore(p->score, p->combo, record->score, project->PARAM[3]);
            }
        }
        record.reset();
    }
    std::erase(pendingFormations, nullptr);
}
