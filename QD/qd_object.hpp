#pragma once
// QD_OBJECT: the definition of a character (asset kind 10), whatever its role in play: enemies
// and their bullets, the player ship, its options and shots, bombs, items and obstacles. The
// runtime makes a runtime object from it at every spawn; the task interpreter reads its fields.
//
// Field names that are data keys keep the key's spelling. References are stored as GUIDs and
// resolved by Link; the sprite and script lists keep whatever asset a GUID names (users take them
// through QD_GUIDREF::Get), the single references only an asset of the expected kind.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QD/qd_array.hpp"
#include "QD/qd_guidref.hpp"
#include "QD/qd_mng.hpp"
#include "QD/qd_object_born.hpp"
#include "QD/qd_object_eff.hpp"
#include "QD/qd_object_shape.hpp"

class QD_FONT;
class QD_LAYOUT;
class QD_MODEL;

// Roles (KIND); each gives the runtime object its collision bits.
enum QD_OBJECT_KIND : std::int32_t {
    QD_OBJKIND_ENEMY_AIR = 0,
    QD_OBJKIND_ENEMY_GROUND = 1,
    QD_OBJKIND_BULLET = 2,
    QD_OBJKIND_BULLET_SPECIAL = 3,
    QD_OBJKIND_PLAYER = 4,
    QD_OBJKIND_OPTION = 5,
    QD_OBJKIND_ATTACK_BOTH = 6,
    QD_OBJKIND_ATTACK_GROUND = 7,
    QD_OBJKIND_BOMB = 8,
    QD_OBJKIND_ITEM = 9,
    QD_OBJKIND_ATTACK_AIR = 10,
    QD_OBJKIND_OBSTACLE = 11,
    QD_OBJKIND_USER = 12, // KINDATK, KINDDEF and KINDPRIO apply
};

// Indices of PARAM (PARAM00 to PARAM10).
enum QD_OBJECT_PARAM : std::int32_t {
    QD_OBJPARAM_PATTERN = 0,  // the first sprite pattern
    QD_OBJPARAM_LIFE = 1,     // life and maximum life
    QD_OBJPARAM_ATTACK = 2,
    QD_OBJPARAM_DEFENCE = 3,
    QD_OBJPARAM_SCORE = 4,
    QD_OBJPARAM_MONEY = 5,
    QD_OBJPARAM_EXPERIENCE = 6,
    QD_OBJPARAM_DEPTH = 7,    // added to the draw depth
    QD_OBJPARAM_SPAWNX = 8,   // added to a placement's spawn position
    QD_OBJPARAM_SPAWNY = 9,
    QD_OBJPARAM_LOAD = 10,    // the load factor
};

// Attribute bits (ATTRIB) the data model itself relies on.
inline constexpr std::uint32_t QD_ATTRIB_JOINTS = 1u << 4;      // the joint chain is built
inline constexpr std::uint32_t QD_ATTRIB_NOSYNC_POS = 1u << 17; // position not synchronised with the parent
inline constexpr std::uint32_t QD_ATTRIB_NOSYNC_SCALE = 1u << 23;

class QD_OBJECT : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_OBJECT;
    static constexpr std::int32_t kVersion = 3;
    static constexpr std::int32_t kParams = 11;
    static constexpr std::int32_t kItems = 16;
    static constexpr std::int32_t kCaptionArgs = 3;
    static constexpr std::int32_t kStrWorkGlobal0 = 64; // STRWORK naming the global variable tables
    static constexpr std::int32_t kStrWorkGlobal1 = 65;
    // Most entries a load makes of each list (sprites, scripts, effects, shapes).
    static constexpr std::int32_t kMaxRecords = 65536;

    struct ITEM {
        bool enabled = false;
        std::int32_t value = 0;
    };

    QD_OBJECT() { kind = KIND; }

    // Empties the lists, joints, effects and shapes, and zeroes ATTRIB, the three single GUIDs,
    // their pointers and the visit mark. Other fields keep their values.
    void Clear();
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;
    void Link() override;
    void CollectFiles(QD_FILE_LIST& files) const override;
    // Forwarded to the font, then the sprites in list order, then the model.
    void Acquire() override;
    void Release() override;
    bool IsReady() override;
    void Finish() override;
    void CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) override;

    // Not stored: the budget with which a spawn-collecting walk last expanded the character.
    std::int32_t visitMark = 0;
    // Not stored: the effects' grid vertices the runtime prices every object made of the character
    // with, -1 until counted. Clear (and so Load) resets it, as must whoever edits the effects.
    mutable std::int64_t effectVertices = -1;

    std::array<std::int32_t, kParams> PARAM{}; // indexed by QD_OBJECT_PARAM
    std::array<ITEM, kItems> items{};           // ITEM_ENABLEDnn, ITEM_PARAMnn
    std::int32_t ATKDEFEX = 0;                  // 0 the parent's judgement, 1 all parents', 2 none
    std::uint32_t ATTRIB = 0;
    std::int32_t role = 0; // "KIND": QD_OBJECT_KIND
    std::int32_t EFFGAUGE = 0;
    std::int32_t WALLHIT = 0; // 0 none, 1 damage, 2 impassable
    std::uint16_t KINDATK = 0;
    std::uint16_t KINDDEF = 0;
    std::uint16_t KINDPRIO = 3;

    QD_ARRAY<QD_GUIDREF> sprites; // SPRGUID%04d: QD_SPRITE
    QD_ARRAY<QD_GUIDREF> scripts; // SCTGUID%04d: QD_SCRIPT; the runtime starts the first

    QD_OBJECT_BORN BORN;

    bool STRENABLED = false;
    bool STRCENTER = false;
    std::int32_t FONTGUID = 0;
    QD_FONT* font = nullptr;
    std::string STRING; // printf-style caption, up to three arguments
    std::array<std::int32_t, kCaptionArgs> STRWORK{};
    std::array<std::int32_t, kCaptionArgs> STROPT{};

    std::int32_t EFFDIVX = 8;
    std::int32_t EFFDIVY = 8;
    std::vector<std::unique_ptr<QD_OBJECT_EFF>> effects;

    std::int32_t ASPILRANGE0 = 0; // item attraction, pixels
    std::int32_t ASPILRANGE1 = 0;
    std::int32_t ASPILSPAN = 0;   // frames
    std::int32_t ASPILSPEED = 6;  // pixels per frame, 1..20
    std::int32_t ITEMGAUGE = 0;
    std::int32_t SHOPLAYOUT = 0;
    QD_LAYOUT* shopLayout = nullptr;
    bool SHOPEXEC = false;
    bool ASPILIGNORE = false;
    bool ENABLEBLUR = false;
    bool IGNOREFREE = false;
    bool ENABLE3D = false; // never read: the player draws no model
    bool ENABLEMOV = false; // never read: the player plays no video
    bool MOVPAUSE = false;
    bool MOVLOOP = false;
    std::int32_t MODEL3D = 0; // never read
    QD_MODEL* model = nullptr;
    std::string MOVFILE;
    bool ENABLECAPTURE = false;
    std::int32_t CAPTUREID = 0;

    bool B2_ENABLE = false;
    bool B2_PHYSICS = false;
    bool B2_BULLET = false;
    bool B2_FIXEDROT = false;
    std::int32_t B2_GROUP = 0;
    std::int32_t B2_MASK = 0xFFFF;
    std::int32_t B2_CATE = 1;
    std::int32_t B2_RIGID = 2; // 0 static, 1 kinematic, 2 dynamic, 3 static child
    std::int32_t B2_PREVIEW = 0;
    float B2_DENSITY = 1.0f;
    float B2_FRICTION = 0.5f;
    float B2_RESTITUTION = 0.5f;
    float B2_GRAVITY = 1.0f;
    QD_ARRAY<QD_OBJECT_SHAPE> shapes;

private:
    // The media assets the character forwards the media protocol to, in order.
    std::vector<QD_MNG*> Media() const;
};
