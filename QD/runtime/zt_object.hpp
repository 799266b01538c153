#pragma once
// ZT_OBJECT: the runtime record behind every live thing on the play field (enemies, bullets,
// items, ships, options, HUD characters, children, joint segments). Records live in the runtime
// manager's pools and are never allocated alone: ZT_GAME::AllocObject hands them out,
// ZT_GAME::CreateObject fills them from a character definition, ZT_GAME::KillObject queues them
// for release. Objects refer to each other by Serial (0 none).
//
// Units: positions and velocities are floats in pixels and pixels per frame; angles int32 with
// 65536 to a turn; zoom 16.16; colour factors floats in the order blue, green, red, alpha.
// Application thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "QD/qd_array.hpp"
#include "QD/qd_llist.hpp"
#include "QD/runtime/zt_anim.hpp"
#include "QD/runtime/zt_hitset.hpp"
#include "QD/runtime/zt_run_budget.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/runtime/zt_units.hpp"

class QD_OBJECT;
class QD_SCRIPT;
class QD_SPRITE;
class QD_TEXTURE;
class ZT_BODY;
struct ZT_DANMAK;
struct ZT_PENDING;
class ZT_GAME;
class ZT_JOINTSET;
class ZT_DEVICE;
class ZT_OBJECT_EFF;
class ZT_PLAYER;
struct ZT_SPRITE_PARAM;

// Attribute bits (Attrib), from the character's ATTRIB.
enum ZT_ATTRIB : std::uint32_t {
    ZT_ATTR_ATTACK = 1u << 0,
    ZT_ATTR_DEFENCE = 1u << 1,
    ZT_ATTR_BG_SYNC = 1u << 2,
    ZT_ATTR_ANGLE_TO_MOVE = 1u << 3,
    ZT_ATTR_JOINTS = 1u << 4,
    ZT_ATTR_OUTSIDE_GAME = 1u << 5,
    ZT_ATTR_TIME_STOP = 1u << 6,
    ZT_ATTR_NEVER_REMOVED = 1u << 7,
    ZT_ATTR_HIDDEN = 1u << 8,
    ZT_ATTR_GOD = 1u << 9,
    ZT_ATTR_PLAYER_CONTROL = 1u << 10,
    ZT_ATTR_NOSYNC_ANGLE = 1u << 11,
    ZT_ATTR_SHADOW = 1u << 12,
    ZT_ATTR_FLASH = 1u << 13,
    ZT_ATTR_LIFE_GAUGE = 1u << 14,
    ZT_ATTR_BATCHED = 1u << 15,
    ZT_ATTR_NO_PLAYER_ANIM = 1u << 16,  // on a player ship
    ZT_ATTR_CAPTURE_AT_ONCE = 1u << 16, // the same bit on a capturing object: captured where it draws
    ZT_ATTR_NOSYNC_POS = 1u << 17,
    ZT_ATTR_NOSYNC_COLOUR = 1u << 18,
    ZT_ATTR_QUICK = 1u << 19,
    ZT_ATTR_NO_HOMING = 1u << 20,
    ZT_ATTR_IMPORTANT = 1u << 21,
    ZT_ATTR_OWN_PRIORITY = 1u << 22,
    ZT_ATTR_NOSYNC_SCALE = 1u << 23,
};

// Runtime state bits (State).
enum ZT_STATE : std::uint32_t {
    ZT_STATE_NEW_FRAME = 1u << 0,
    ZT_STATE_DESTROYED = 1u << 1,
    ZT_STATE_NO_BODY_SYNC = 1u << 2,
    ZT_STATE_ATTACK_OK = 1u << 22,
    ZT_STATE_DEFENCE_OK = 1u << 23,
    ZT_STATE_SHIP = 1u << 24,
    ZT_STATE_INSIDE = 1u << 25,
    ZT_STATE_ENTERED = 1u << 26,
    ZT_STATE_EFFECT = 1u << 27,
    ZT_STATE_SUSPENDED = 1u << 28,
    ZT_STATE_FOLLOW_SHOOTER = 1u << 29,
    ZT_STATE_FORMATION = 1u << 30,
    ZT_STATE_WALL = 1u << 31,
};

// The block the update computes from the local fields: what drawing, collision and children read.
struct ZT_WORLD {
    ZT_FLOAT2 Pos;
    ZT_FLOAT2 Vel;
    ZT_FLOAT2 PhysVel;
    std::int32_t Angle = 0;
    std::int32_t Zoom = 0;
    ZT_COLOR4 Mul{}; // product of the multiply sets
    ZT_COLOR4 Add{}; // sum of the add sets
    ZT_COLOR4 MulB{}; // copies of the second sets
    ZT_COLOR4 AddB{};
};

// An object serial remembered by a task-script command.
struct ZT_LINK {
    std::int32_t serial = 0;
    ZT_OBJECT* ref = nullptr;
};

// One signal slot of CTRL "Send sig." / "Recv sig.".
struct ZT_SIGNAL {
    std::uint8_t Received;
    std::int32_t Value;
};

// The leading part of the record: plain data, zeroed whenever the slot is handed out.
class QD_FONT;

// A caption to draw: its font, whether it is centred, and the formatted text.
struct ZT_CAPTION {
    const QD_FONT* font = nullptr;
    bool centre = false;
    std::string text;
};

struct ZT_OBJECT_HEAD {
    static constexpr std::int32_t kLinks = 16;
    static constexpr std::int32_t kLocalVars = 64;

    float Depth;
    std::uint32_t Serial;
    std::uint8_t Dying;
    std::uint8_t ApplyForce;
    std::uint8_t ScriptOwed; // the step's script limit made its script wait (ZT_SCRIPT_WORK)
    std::int32_t Priority;
    std::uint32_t Attrib;
    std::uint32_t State;
    std::int32_t SyncFlags; // bit 0 follows the parent, bit 1 rides a parent's joint
    std::int32_t JointIndex;
    std::int32_t ChildPriority;
    std::int32_t TargetId;
    ZT_FLOAT2 JointTarget;
    std::int32_t ParentId;
    std::array<ZT_LINK, kLinks> Links;

    // From LocalVars to the world position: the 92 words scripts index by number.
    std::array<std::int32_t, kLocalVars> LocalVars;
    std::int32_t MoveDir;  // word 64
    std::int32_t TrackDir; // word 65
    // Local block: what scripts write; relative to the parent for children.
    ZT_FLOAT2 Pos;
    ZT_FLOAT2 Vel;
    ZT_FLOAT2 PhysVel;
    std::int32_t Angle;
    std::int32_t Zoom;
    ZT_COLOR4 MulA;
    ZT_COLOR4 AddA;
    ZT_COLOR4 MulB;
    ZT_COLOR4 AddB;
    ZT_WORLD World;      // world Pos is words 90 and 91
    ZT_WORLD StartWorld; // as it stood when the update began
    ZT_WORLD PrevWorld;  // as it stood after the previous update's direction step

    ZT_FLOAT2 ShadowPos;
    float Age; // seconds
    float ShadowDepth;
    std::int32_t DepthOffset;
    std::int32_t Life;
    std::int32_t MaxLife;
    std::int32_t AttackPower;
    std::int32_t DefencePower;
    std::int32_t Invincible; // frames left
    std::int32_t Score;
    std::int32_t Filter;      // 0 point, 1 bilinear
    std::int32_t Blend;       // ZT_BLEND
    std::int32_t AddressMode; // 0 clamp, 1 repeat, 2 mirror
    std::int32_t SpriteIndex;
    std::int32_t PatternCode; // > 0 pattern number, < 0 animation -1-code, 0 nothing
    std::int32_t OutsideFrames;
    std::int32_t EmitterCount; // emitters in the chain at Emitters
    ZT_ANIM Anim;
    std::int32_t Pattern; // 1-based
    std::uint32_t AttackMask;
    std::uint32_t DefenceGroup;
    std::int32_t ParamA;
    std::int32_t ParamB;
    ZT_GAME* Game;
    const QD_OBJECT* Def;
    ZT_SCRIPT* Script;
    const QD_SCRIPT* StringScript;
    const QD_LOGIC* StringCell; // the DRAW "String" cell whose text the object shows
    ZT_JOINTSET* Joints;
    ZT_PLAYER* OwnerPlayer;
    ZT_OBJECT* Shooter;
    std::uint32_t FollowMask; // bit 0, bit 1: follow the shooter along one axis each
    ZT_BODY* Body;
    ZT_FLOAT2 Force;
    std::uint8_t* OwnedBlock; // new[]; freed at release
    std::int32_t CaptureId;
    std::uint32_t* SlotWord; // the pool slot's in-use word
    std::array<ZT_SIGNAL, 16> Signals; // task-script signal slots
    std::uint32_t SavedSync;           // Attrib & 0x820800 saved by ATTACK "Relationship"
    std::int32_t FormationIndex; // member index in its formation (State bit 30)
    const QD_OBJECT* DropItem;     // made where the object is destroyed; null none
    const QD_OBJECT* ItemContents; // an item's effects when a script set them; null: its own
    ZT_RUN_CHARGE Charge;          // what the run-time budget holds for the object's parts
    // The topmost ancestor of the object's parent chain (itself when it has no parent), valid
    // while ChainStamp equals the game's (ZT_SEARCH_WORK::chainStamp).
    std::int64_t ChainStamp;
    std::uint32_t ChainTop;
    ZT_DANMAK* Emitters;           // the first of its emitters not removed; null none
    ZT_PENDING* Formations;        // the first script formation it started and still owns; null none
};
static_assert(std::is_trivially_copyable_v<ZT_OBJECT_HEAD>);

struct ZT_OBJECT : ZT_OBJECT_HEAD {
    // Runs one frame: the task script, movement, world block, parent rule, shapes, border test.
    // False when the object died in this update or its script ended its processing this frame.
    bool Update();
    // Target lookup: 0 the first player's ship, 1 the parent, 2 the object in link slot `slot`,
    // 3/4/5 a homing target among aerial, ground or either enemies. Null when none.
    ZT_OBJECT* FindTarget(std::int32_t kind, std::int32_t slot);
    // The world block from the local block: position, velocities, angle, zoom and the products
    // and sums of the colour sets.
    void SyncWorld() noexcept;
    // The world block from the local block placed in the parent's frame: angle, position, zoom,
    // colours and shadow, each unless the object's Attrib bit for it says otherwise.
    void FollowParent(const ZT_OBJECT& parent) noexcept;
    // Free what the object owns when its slot is recycled, in two halves: ZT_GAME::FreeObject
    // frees the object's children between them.
    void ReleaseBeforeChildren();
    void ReleaseAfterChildren();

    // The character's sprite at SpriteIndex, null when out of range or not a sprite.
    const QD_SPRITE* CurrentSprite() const noexcept;
    // Asks the cache for the parts of the record that Update reads first: the object pass calls
    // it an object or two ahead, since a full pool's records lie kilobytes apart and each of them
    // would otherwise be waited for. Changes nothing.
    void PrefetchUpdate() const noexcept;

    // ---- drawing (zt_object_draw.cpp)
    // The sprite request of this frame: pattern, position less the follow offset, world angle,
    // zoom and colours, the object's states.
    ZT_SPRITE_PARAM SpriteRequest() const noexcept;
    // The object with its children: priority below 0 behind it, 0 and above over it. Children
    // take the parent's depths. Nothing for a suspended object.
    void DrawTree(ZT_DEVICE& device);
    void DrawShadowTree(ZT_DEVICE& device);
    // The collision boxes of the tree, attack in red and defence in cyan.
    void DrawHitTree(ZT_DEVICE& device);
    // The sprite (or the placeholder square of a character without one), the capture and the
    // caption.
    void Draw(ZT_DEVICE& device);
    // Into the device's open batch (optimised objects).
    void DrawBatched(ZT_DEVICE& device);
    void DrawShadow(ZT_DEVICE& device);
    // Script word n (0 to 91) of the words from LocalVars to the world position; 0 outside.
    std::int32_t ScriptWord(std::int32_t n) const noexcept;
    // The text the object shows over its sprite: from its DRAW "String" cell when a script set
    // one, else from the character's own settings; none when nothing is shown.
    std::optional<ZT_CAPTION> Caption() const;

    ZT_HITSET AttackSet;
    ZT_HITSET DefenceSet;
    ZT_HITSET PickupSet;
    QD_LLIST<ZT_OBJECT*> Children;
    QD_ARRAY<ZT_OBJECT_EFF*> Effects; // owned
    ZT_SCRIPT ScriptContext;
    std::shared_ptr<const QD_TEXTURE> Capture; // the screen capture shown, shared by number and file

private:
    void DrawPlaceholder(ZT_DEVICE& device, const ZT_SPRITE_PARAM& r, std::uint32_t colour) const;
    void DrawCapture(ZT_DEVICE& device, const ZT_SPRITE_PARAM& r) const;
    void DrawCaption(ZT_DEVICE& device, const ZT_SPRITE_PARAM& r) const;
    std::int32_t CaptionValue(std::int32_t source, std::int32_t option) const noexcept;
};

// Colour factors (blue, green, red, alpha) as an ARGB word, each clamped to 0..1.
std::uint32_t ZT_ColourWord(const ZT_COLOR4& bgra) noexcept;

inline constexpr std::int32_t ZT_kScriptWords = 92;
// The 92 script words end on the world position.
static_assert(offsetof(ZT_OBJECT_HEAD, World) - offsetof(ZT_OBJECT_HEAD, LocalVars) == 90 * sizeof(std::int32_t));

// Divides (x, y) by its length and returns the length; a pair with x*x + y*y exactly 0 becomes
// (0, 0) and gives 0.
float NormalizeVector(float& x, float& y) noexcept;
