#pragma once
// ZT_PLAYER: the runtime state of one player during a game, owned by the runtime manager's
// player list: the ship it steers, five weapon rows, eight option slots, three gauges and its
// counters. The manager spawns the ship at every stage start and updates the player once per step;
// the update reads the buttons, moves the ship inside the play area and drives firing, gauges and
// options.
// Application thread only.
#include <array>
#include <cstdint>
#include <vector>

#include "QD/qd_array.hpp"
#include "QD/runtime/zt_option_slot.hpp"
#include "QD/runtime/zt_units.hpp"

class QD_OBJECT;
class QD_PLAYER;
class ZT_GAME;
struct QD_PLAYER_SHOT;
struct QD_PLAYER_WEAPON;
struct ZT_OBJECT;

// One bullet of the selected weapon at its current level, turned into shots.
struct ZT_SHOT_SLOT {
    std::int32_t delay = 0; // steps until the slot may fire again
    const QD_PLAYER_SHOT* bullet = nullptr;
    std::int32_t emitter = -1; // -1 the ship (and common options), 0 options without COMMON
    float swingStart = 0.0f, swingEnd = 0.0f; // radians
    float swingPhase = 0.0f, swingStep = 0.0f;
    float swingAngle = 0.0f; // radians
};

// The weapons of one kind: main, sub, bomb, option weapon or counter weapon.
struct ZT_WEAPON_ROW {
    static constexpr std::int32_t kLevels = 8;

    std::int32_t count = 0;
    std::int32_t selected = 0;
    const QD_PLAYER_WEAPON* current = nullptr;
    std::int32_t target = 0; // scratch of CanApplyItem
    std::int32_t level = 0;  // of the selected weapon
    QD_ARRAY<std::int32_t> levels; // per weapon, in weapon order
    std::array<std::int32_t, kLevels> thresholds{}; // gauge amount per level of the selected weapon
    std::int32_t gaugeSelect = 0; // 0 none, 1 to 3 gauge 0 to 2, for the current level
    QD_ARRAY<const QD_PLAYER_WEAPON*> weapons;
    // The selected weapon's shots of its level. A selection only marks them due: they are made
    // when next used (ZT_PLAYER::Slots), so that selecting again and again costs no walk of the
    // weapon's bullets each time.
    QD_ARRAY<ZT_SHOT_SLOT> slots;
    bool slotsDue = false; // made from `current` at `level` when next used
    // Per weapon, in weapon order: its gauge thresholds and gauge choice per level, made at its
    // first selection.
    struct LEVELS {
        bool made = false;
        std::array<std::int32_t, kLevels> thresholds{};
        std::array<std::int32_t, kLevels> gaugeSelect{};
        std::array<bool, kLevels> used{}; // some bullet has the level
    };
    std::vector<LEVELS> levelTables;
    // What a change of every weapon's level at once (power-up type 0) would leave as it is, as
    // the last such change found the row: every level at its top (MAXPOWER, 0 when below), so a
    // rise changes none; every level 0, so a fall changes none; every level within 0 and its top,
    // so a change by 0 changes none. Then an item need not walk the weapons to change nothing.
    // Writing one weapon's level (SetLevel) clears them.
    bool restUp = false, restDown = false, restStill = false;

    // Weapon w's level, as a script or a charged shot sets it.
    void SetLevel(std::int32_t w, std::int32_t level) {
        levels[w] = level;
        restUp = restDown = restStill = false;
    }
};

// The 16 item effects of an item character, a power-up entry or the item when dead.
struct ZT_ITEM_BLOCK {
    static constexpr std::int32_t kEffects = 16;
    std::array<bool, kEffects> enabled{};
    std::array<std::int32_t, kEffects> param{};
};
ZT_ITEM_BLOCK ZT_ItemBlockOf(const QD_OBJECT& item);

class ZT_PLAYER {
public:
    static constexpr std::int32_t kHistory = 256;
    static constexpr std::int32_t kOptions = 8;
    static constexpr std::int32_t kRows = 5;
    static constexpr std::int32_t kGauges = 3;
    // Weapon rows.
    enum Row : std::int32_t { kMain = 0, kSub = 1, kBomb = 2, kOptionWeapon = 3, kCounter = 4 };
    // Button keys of the definition (BUTTON00 to BUTTON14).
    enum Button : std::int32_t {
        kButtonMain = 0,
        kButtonSub = 1,
        kButtonBomb = 2,
        kButtonSlow = 3,
        kButtonFast = 4,
        kButtonSpeedUp = 5,
        kButtonSpeedDown = 6,
        kButtonOptionWeapon = 7,
        kButtonSwitch = 8,
        kButtonSelectMain = 9,
        kButtonSelectSub = 10,
        kButtonSelectOption = 11,
        kButtonSelectBomb = 12,
        kButtonPowerUp = 13,
        kButtonReverse = 14,
    };
    // Play-area margin the ship keeps, pixels.
    static constexpr float kMargin = 8.0f;
    // The hit timer a shot's hit sets.
    static constexpr std::int32_t kHitTimer = 10;

    // A zeroed player bound to its owner; binds the definition (InitWeapons).
    ZT_PLAYER(ZT_GAME* owner, const QD_PLAYER* definition);
    ZT_PLAYER(const ZT_PLAYER&) = delete;
    ZT_PLAYER& operator=(const ZT_PLAYER&) = delete;

    // ---- ship
    // Makes the ship (and the options' objects) below the play area for the current stage.
    void SpawnShip();
    // One game step: buttons, movement, firing, gauges, histories, options, swings.
    void Update();

    // ---- weapons
    // Binds the definition: rows, levels, option slots, counters; nothing when it has no ship
    // character.
    void InitWeapons(const QD_PLAYER* definition);
    // Selects a weapon of a row (with `skip`, SKIP weapons at level 0 are passed over) and
    // rebuilds its shot slots; the index selected, 0 when the row is empty.
    std::int32_t SelectWeapon(std::int32_t row, std::int32_t index, bool skip);
    // The row's shot slots, made first when a selection left them due.
    QD_ARRAY<ZT_SHOT_SLOT>& Slots(std::int32_t row);
    // Fires a row from the ship (and options); the serial of the last shot made, 0 none.
    std::int32_t FireWeapon(ZT_OBJECT* ship, std::int32_t row, bool throughOptions, bool pressed, bool held);
    // One shot of the slot from the emitting object (the ship or an option); null when none.
    ZT_OBJECT* SpawnShot(ZT_SHOT_SLOT& slot, ZT_OBJECT* emitter);
    // Forgets a dying object in every live-shot list.
    void RemoveShot(const ZT_OBJECT* shot);
    // Advances the swing of every shot slot by one step.
    void AdvanceSwings();

    // ---- gauges, items, death
    void AddGauge(std::int32_t g, std::int32_t delta);
    void AddItemGauges(const ZT_OBJECT& destroyed);
    void ApplyItem(const ZT_ITEM_BLOCK& block, std::int32_t gauge, bool pickup);
    bool CanApplyItem(const ZT_ITEM_BLOCK& block);
    void ChangeWeaponLevels(std::int32_t delta, std::int32_t mask);
    void OnDeath();
    // The value of gauge g (0 to 2); 0 outside.
    std::int32_t Gauge(std::int32_t g) const noexcept;

    // ---- option steering support
    // Fills both position histories with (-9999, 9999).
    void ClearHistories() noexcept;
    // Pushes a position into history A (every step) or B (when the ship moved), newest first.
    void PushHistoryA(ZT_FLOAT2 pos) noexcept;
    void PushHistoryB(ZT_FLOAT2 pos) noexcept;
    // The position `delay` entries back (0 newest); the oldest kept one beyond the history.
    ZT_FLOAT2 HistoryA(std::int32_t delay) const noexcept;
    ZT_FLOAT2 HistoryB(std::int32_t delay) const noexcept;
    // Whether the definition's button key k (a button number 1 to 24, else none) is in the mask.
    bool ButtonIn(std::uint32_t mask, std::int32_t key) const noexcept;

    std::int32_t baseXp = 0;
    std::int32_t speedLevel = 0;
    ZT_OBJECT* ship = nullptr;
    ZT_FLOAT2 stepVel;
    ZT_FLOAT2 previousPos;
    std::int32_t motionAngle = 0;
    std::int32_t rotation = 0;    // 0, or 1 for a ship turned by 90 degrees
    std::int32_t orientation = 0; // the stage's STAGEDIR
    std::uint32_t held = 0, pressed = 0, released = 0, previousHeld = 0;
    std::array<ZT_WEAPON_ROW, kRows> rows;
    std::array<QD_ARRAY<ZT_OBJECT*>, kRows> shots; // live shots of the ship, per row
    std::int32_t mainCooldown = 0, subCooldown = 0, optionCooldown = 0;
    std::int32_t stepsSinceShot = 0;
    std::int32_t mainHold = 0, slowHold = 0, fastHold = 0;
    const QD_PLAYER* def = nullptr;
    ZT_GAME* game = nullptr;
    std::int32_t maxLife = 0, startLife = 0;
    std::int32_t score = 0, remains = 0, bombs = 0, money = 0, continues = 0;
    std::int32_t powerUpCursor = -1;
    std::int32_t combo = 0;
    std::int32_t hitTimer = 0;
    std::int32_t graze = 0, previousGraze = 0;
    std::array<std::int32_t, 4> gaugeBlock{}; // graze bits, then gauges 0 to 2
    std::array<ZT_OPTION_SLOT, kOptions> options;
    std::int32_t bombSerial = 0;

private:
    // The number of option slots in use: MAXOPTION within 0 to 8.
    std::int32_t OptionCount() const noexcept;
    void RunGaugeEffects(std::int32_t g, bool atMax);
    // Every weapon's level of the row += delta within 0 and its MAXPOWER (power-up type 0).
    void ChangeAllLevels(ZT_WEAPON_ROW& row, std::int32_t delta);
    // Weapons looked at, counted with the game's searches.
    void CountVisits(std::int32_t weapons) noexcept;
    void SpawnOptions();
    // The hold counters, the speed and movement, the clamp and the pattern of a controlled step.
    void Move(std::uint32_t direction);
    void FireRows();
    void UpdateGauges();
    void UpdateHistories(bool controlled, std::uint32_t direction);

    std::array<ZT_FLOAT2, kHistory> m_historyA{};
    std::array<ZT_FLOAT2, kHistory> m_historyB{};
};
