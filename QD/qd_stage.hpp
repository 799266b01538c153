#pragma once
// QD_STAGE: one stage of the game (asset kind 6): its settings, its background layers and its
// placements (the enemies, groups and items that appear at a time or at a scroll coordinate).
//
// At each start of the stage the runtime calls PrepareEvents, CollectObjects, then Acquire,
// IsReady until true and Finish; during play it walks the time and position lists through their
// cursors; at the end it calls Release. Application thread only.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "QD/qd_array.hpp"
#include "QD/qd_collect.hpp"
#include "QD/qd_guidref.hpp"
#include "QD/qd_mng.hpp"

struct ZT_OBJECT; // the runtime's objects
class ZT_BG;      // the runtime's background of a kind-0 layer

// One placement (a "PLACE" child).
struct QD_STAGE_PLACE {
    static constexpr std::int32_t kVersion = 1;

    std::int32_t VER = kVersion;
    std::int32_t DIR = 0;   // handed to the runtime with the spawn
    std::int32_t TYPE = 0;  // 0 at a time, else at a coordinate
    std::int32_t MODE = 0;  // 0 one character (OBJECTGUID), else a group (GROUPGUID)
    std::int32_t QUICK = 0; // appearance option
    std::int32_t TIME = 0;  // frames from the stage start
    std::int32_t POSX = 0, POSY = 0;     // pixels
    std::int32_t PARAMA = 0, PARAMB = 0; // handed to the spawned object
    QD_GUIDREF OBJECTGUID; // character
    QD_GUIDREF GROUPGUID;  // group
    QD_GUIDREF ITEMGUID;   // item character coming with the placement

    void Load(const QD_NODE& node);
    void Save(QD_NODE& node) const;
};

// One background layer (a "PRIO" child). The runtime keeps layers and objects in one draw list
// and tells a layer by its nonzero tag.
struct QD_STAGE_PRIO {
    static constexpr std::int32_t kScrollMapKind = 0; // the KIND of a layer that draws its scroll map

    std::int32_t tag = 1;   // never 0 for a layer; not stored
    float bgDepth = 0.0f;   // run time
    std::int32_t ID = 0;    // the number task scripts name the layer by
    std::int32_t KIND = 0;  // 0 draws the scroll map; objects of draw priority KIND draw here
    QD_GUIDREF SCROLLGUID;  // scroll map of a kind-0 layer
    std::int32_t INITPOSX = 0, INITPOSY = 0;     // scroll position at time 0, pixels
    std::int32_t SCROLLSPDX = 0, SCROLLSPDY = 0; // hundredths of a pixel per frame
    std::uint32_t DRAWCOLOR = 0xFFFFFFFFu;       // ARGB
    std::int32_t DRAWFUNC = 0;
    bool WRAPAROUND = false;
    bool IGNORETIMESTOP = false;
    bool FREEX = false;
    std::int32_t HITMY = 0, HITENE = 0, HITTAMA = 0; // tile collisions, 0 off
    std::int32_t POWER = 1;
    float objDepth = 0.0f, objDepth2 = 0.0f; // run time
    ZT_BG* background = nullptr;             // run time, owned by the runtime
    QD_ARRAY<ZT_OBJECT*> objects[2];         // run time: the objects drawn in this layer

    // Reads a layer; absent keys read as 0 (so DRAWCOLOR and POWER differ from a new layer's).
    void Load(const QD_NODE& node);
    void Save(QD_NODE& node) const;
};

// The last exchange sort of one of a stage's event lists: its input (each placement with the key it
// was sorted by) and its result. The sort's result depends on that input alone, so an equal input
// takes the remembered result.
struct QD_STAGE_SORT_MEMO {
    std::vector<std::pair<const QD_STAGE_PLACE*, std::int64_t>> input;
    std::vector<QD_STAGE_PLACE*> result;
};

class QD_STAGE : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_STAGE;
    static constexpr std::int32_t kVersion = 1;
    static constexpr std::int32_t kNewLayers = 9;
    // Every game step visits each layer for each object: far above the ten kinds the editor
    // makes, far below what would make a step of a full object pool crawl.
    static constexpr std::int32_t kMaxLayers = 64;

    QD_STAGE() { kind = KIND; }
    ~QD_STAGE() override { Clear(); }

    // A new stage from the factory: nine layers of KIND 1 to 9.
    void InitNew() {
        for (std::int32_t i = 1; i <= kNewLayers; ++i) {
            auto layer = std::make_unique<QD_STAGE_PRIO>();
            layer->KIND = i;
            layers.push_back(std::move(layer));
        }
    }

    // Deletes the layers and placements and empties the run-time lists; MAINBGM and LAYOUT become
    // none; the other settings keep their values.
    void Clear();

    // Reads the stage. A version-0 stage has its layer kinds renumbered and the layers of kinds 2,
    // 3, 6 and 7 inserted. Counts are bounded by QD_ReadCount, the layers' by kMaxLayers; missing
    // children read as defaults.
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;
    // Resolves MAINBGM, LAYOUT, every layer's scroll map and every placement's references.
    void Link() override;
    // The layout (when LAYOUT names one), then every collected asset in order, each once.
    void Acquire() override;
    void Release() override;
    bool IsReady() override;
    void Finish() override;

    // Inserts a new layer of kind k before the first layer of kind `before`; nothing when there is
    // none. The main layer index keeps naming the same layer.
    void InsertLayer(std::int32_t k, std::int32_t before);

    // Fills the time list (TYPE 0, by TIME ascending) and the position list (other TYPEs, in
    // scroll order: y descending with STAGEDIR 0, x ascending with STAGEDIR 1, empty otherwise)
    // and sets both cursors to 0. With a start time t other than 0, placements already passed are
    // left out: times below t, and positions beyond (sx, sy) in the scroll direction.
    void PrepareEvents(std::int32_t t, std::int32_t sx, std::int32_t sy);
    // Fills the collected list with every asset play of this stage needs, and the assets.
    void CollectObjects();
    // Expands a character reference into the collected list (see QD_CollectObjectRefs) and
    // makes the assets again.
    void CollectObjectRefs(const QD_GUIDREF& ref, std::int32_t depth);

    // The layer at MAINPRIO, or null when the index is outside the layer list.
    QD_STAGE_PRIO* MainLayer() const noexcept;

    std::vector<std::unique_ptr<QD_STAGE_PRIO>> layers;  // back to front
    std::vector<std::unique_ptr<QD_STAGE_PLACE>> places; // stored order
    std::int32_t MAINPRIO = -1;   // index of the layer that drives the scroll
    std::int32_t STAGEDIR = 0;    // 0 upward, 1 rightward
    std::int32_t TOTALTIME = 3600;
    QD_GUIDREF MAINBGM; // music
    QD_GUIDREF LAYOUT;  // the stage's own HUD layout
    bool SHADOWED = true;
    std::int32_t SHADOWALPHA = 128;
    std::int32_t SHADOWSCALE = 50;
    std::int32_t SHADOWPOSX = 40, SHADOWPOSY = 40;
    bool PAUSE = false;  // pause disabled
    bool BUTTON = false; // buttons disabled
    bool PLAYER = false; // no player ships spawned at the start
    bool MUSIC = false;  // the main music is not started
    QD_ARRAY<QD_STAGE_PLACE*> timeList;     // run time, not owned
    QD_ARRAY<QD_STAGE_PLACE*> positionList; // run time, not owned
    std::int32_t timeCursor = 0, positionCursor = 0;
    // Run time: the last unordered time and position lists sorted, and the placements compared
    // (by order, or with a remembered input) in sorting the event lists so far, for tests.
    QD_STAGE_SORT_MEMO timeSort, positionSort;
    std::int64_t sortComparisons = 0;
    // The comparisons of the unordered lists' n^2 sorts made on this thread so far: a first start
    // of a large unordered stage is slow by design (docs/player.md), and a measure of a step's
    // time allows for it.
    static std::int64_t ExchangeComparisons() noexcept;
    std::int32_t SNAP = 0, OFFSET = 0; // editor options
    std::int32_t DRAWSUPPRESS = 0;
    bool DRAWTIMELINE = true, DRAWOBJECT = true, DRAWLINKLINE = true, DRAWMAINBG = true; // editor
    QD_REF_LIST collected; // run time
    QD_ASSET_LIST assets;  // run time: collected's assets, each once
};
