// The player's ship: spawn, and the per-step update of buttons, movement and firing.
#include "QD/qd_game_arith.hpp"
#include "QD/runtime/zt_player.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "QD/qd_object.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_units.hpp"

namespace {

// Each game step turns a player's button masks into ship movement, shots, gauge changes and option
// placement. SpawnShip makes the ship for the stage and then its options; Update does nothing
// until that has succeeded. Within Update the order carries meaning: cooldowns and hold counters
// run first, then weapon switching, movement, row firing and gauges if the ship is
// player-controlled. The histories and option steering follow, so they see the position the ship
// has just reached, and the option weapon fires once the options are in place. Cooldowns, hold
// counters and gauges carry the outcome of one step into the next.
constexpr std::int32_t kDirectionShift = 16;

// Indexed by the held direction bits: bit 0 up, 1 down, 2 left, 3 right.
constexpr std::array<std::int32_t, 16> kClassTable{0, 3, 4, 0, 1, 5, 7, 1, 2, 6, 8, 2, 0, 3, 4, 0};
// Used in place of the class when the stage's STAGEDIR is not 0: right alone (8) gives pattern 3
// here but class 2 above. Opposite directions held together count as neither in both tables.
constexpr std::array<std::int32_t, 16> kRightwardPatternTable{0, 1, 2, 0, 4, 7, 8, 4, 3, 5, 6, 3, 0, 1, 2, 0};
// Angle units, 65536 to a turn, with 0 pointing down and growing clockwise on screen: left is
// 16384, up 32768, right 49152, and up-left 24576 lies halfway between its neighbours.
constexpr std::array<std::int32_t, 16> kMotionAngleTable{0,     32768, 0,     0,     16384, 24576, 8192,  16384,
                                                         49152, 40960, 57344, 49152, 0,     0,     32768, 0};

void Push(std::array<ZT_FLOAT2, ZT_PLAYER::kHistory>& history, ZT_FLOAT2 pos) noexcept {
    // The ranges overlap, so this must be memmove. The oldest entry drops off the end.
    std::memmove(&history[1], &history[0], sizeof(ZT_FLOAT2) * (history.size() - 1));
    history[0] = pos;
}

// The hold counter of a button with a hold limit: -1 when no holding is needed, 0 once the
// button has been held for `limit` steps.
void CountHold(std::int32_t& counter, std::int32_t limit, bool held) noexcept {
    if (limit < 1) {
        counter = -1;
    } else if (held) {
        // With a limit of 3 the held steps read 2, 1, 0, and it stays at 0 until release. A
        // counter still at 0 from the spawn counts as fully held if the button is already down.
        counter = counter > 0 ? counter - 1 : 0;
    } else {
        counter = limit;
    }
}

} // namespace

ZT_PLAYER::ZT_PLAYER(ZT_GAME* owner, const QD_PLAYER* definition) : game(owner) {
    ClearHistories();
    InitWeapons(definition);
}

// The clamp keeps every loop over the options inside the array, whatever MAXOPTION says; without a
// definition there are none.
std::int32_t ZT_PLAYER::OptionCount() const noexcept {
    return def != nullptr ? std::clamp(def->MAXOPTION, 0, kOptions) : 0;
}

void ZT_PLAYER::ClearHistories() noexcept {
    // A delayed read gives this filler until enough steps have been pushed. It also differs from
    // any ordinary ship position, so the first update after a spawn enters history B even if the
    // ship stands still.
    m_historyA.fill(ZT_FLOAT2{-9999.0f, 9999.0f});
    m_historyB.fill(ZT_FLOAT2{-9999.0f, 9999.0f});
}

void ZT_PLAYER::PushHistoryA(ZT_FLOAT2 pos) noexcept { Push(m_historyA, pos); }
void ZT_PLAYER::PushHistoryB(ZT_FLOAT2 pos) noexcept { Push(m_historyB, pos); }

// A delay from the data past the history reads the oldest entry rather than past the end.
ZT_FLOAT2 ZT_PLAYER::HistoryA(std::int32_t delay) const noexcept {
    // A negative delay reads the newest entry.
    return m_historyA[static_cast<std::size_t>(std::clamp(delay, 0, kHistory - 1))];
}
ZT_FLOAT2 ZT_PLAYER::HistoryB(std::int32_t delay) const noexcept {
    return m_historyB[static_cast<std::size_t>(std::clamp(delay, 0, kHistory - 1))];
}

bool ZT_PLAYER::ButtonIn(std::uint32_t mask, std::int32_t key) const noexcept {
    if (def == nullptr || key < 0 || key >= QD_PLAYER::kButtons) {
        return false;
    }
    const std::int32_t button = def->BUTTON[static_cast<std::size_t>(key)];
    // Button 1 is bit 0, so button 5 tests 0x10. The range test comes first because it also keeps
    // the shift count within 0 to 23.
    return button >= 1 && button <= 24 && (mask & (1u << (button - 1))) != 0;
}

void ZT_PLAYER::SpawnShip() {
    // Cleared before the early returns, so that a failed spawn leaves Update idle instead of
    // working on the previous stage's ship.
    ship = nullptr;
    mainCooldown = subCooldown = optionCooldown = 0;
    mainHold = slowHold = fastHold = 0;
    if (game == nullptr || game->stage.current == nullptr || def == nullptr) {
        return;
    }
    orientation = game->stage.current->STAGEDIR;
    // With DISABLE90 the ship and its option placements stay unrotated, while orientation still
    // holds the stage's direction.
    rotation = def->DISABLE90 ? 0 : orientation;
    ship = game->CreateObject(def->OBJGUID.Get<QD_OBJECT>());
    if (ship == nullptr) {
        return;
    }
    ship->State |= ZT_STATE_NO_BODY_SYNC;
    if (orientation == 0) {
        ship->LocalVars[7] = 9000;
    } else if (orientation == 1) {
        ship->LocalVars[7] = 9001;
        ship->Angle = rotation == 1 ? 16384 : 0;
    }
    ship->Life = startLife;
    // Centred below the visible area; the ship's scripts bring it in.
    ship->Pos = {0.5f * static_cast<float>(game->area.right), 1.2f * static_cast<float>(game->area.bottom)};
    ship->State |= ZT_STATE_SHIP;
    ship->SyncWorld();
    ship->OwnerPlayer = this;
    ship->PatternCode = def->PATTERN[0];
    // Needs the ship made and placed: each option starts at the ship's position.
    SpawnOptions();
    ClearHistories();
}

void ZT_PLAYER::SpawnOptions() {
    for (std::int32_t k = 0; k < OptionCount(); ++k) {
        ZT_OPTION_SLOT& slot = options[static_cast<std::size_t>(k)];
        if (slot.def == nullptr) {
            continue;
        }
        // A slot whose character is not made holds no object rather than last stage's.
        slot.object = game->CreateObject(slot.def->OBJECTGUID0.Get<QD_OBJECT>());
        if (slot.object == nullptr) {
            continue;
        }
        ZT_OBJECT& o = *slot.object;
        o.Pos = ship->Pos;
        o.SyncWorld();
        o.OwnerPlayer = this;
        o.ParamA = slot.def->PARAM_A;
        o.ParamB = slot.def->PARAM_B;
        // A disabled slot gets its object too, only suspended.
        if (slot.enabled) {
            o.State &= ~ZT_STATE_SUSPENDED;
        } else {
            o.State |= ZT_STATE_SUSPENDED;
        }
        const std::int32_t type = slot.def->TYPE;
        // Other types, or a placement index out of range, keep the offset and angle the slot
        // already had.
        if ((type == 0 || type == 1 || type == 3) && slot.placement >= 0 &&
            slot.placement < QD_PLAYER_OPTION::kPlacements) {
            const auto& placements = rotation == 1 ? slot.def->rotated : slot.def->placements;
            const QD_PLAYER_OPTION::Placement& p = placements[static_cast<std::size_t>(slot.placement)];
            const auto x = static_cast<float>(p.x);
            const auto y = static_cast<float>(p.y);
            slot.optionX = x;
            slot.optionY = y;
            slot.optionAngle = static_cast<float>(p.angle) * ZT_kDegreesToRadians;
            if (type == 3) {
                // Both signs are flipped and a quarter turn added so that phase 0 lies below the
                // ship, as in the motion angles. A placement of (0, -32), straight above, gives
                // atan2(32, 0) = pi/2, plus pi/2 is pi, about 32768 units, with radius 32.
                slot.phase = QD_FloatToInt((std::atan2(-y, -x) + ZT_kPi / 2.0f) * ZT_kAngleUnitsPerRadian);
                slot.radius = std::sqrt(x * x + y * y);
            }
        }
        o.Angle = 0;
        // Target equal to the current place and progress at 1 mean that no placement switch is
        // under way.
        slot.targetX = slot.optionX;
        slot.targetY = slot.optionY;
        slot.targetAngle = slot.optionAngle;
        slot.progress = 1.0f;
    }
}

void ZT_PLAYER::Update() {
    if (ship == nullptr || def == nullptr) {
        return;
    }
    if (ship->Body != nullptr) {
        ship->Body->Sync();
    }
    // Counted down before firing is tried. A switch that sets 3 blocks the row in this step and
    // the next two, and the row can fire again in the third step after it.
    if (mainCooldown > 0) {
        --mainCooldown;
    }
    if (subCooldown > 0) {
        --subCooldown;
    }
    if (optionCooldown > 0) {
        --optionCooldown;
    }
    ++stepsSinceShot;
    // Counted even while the ship is not player-controlled, so a button held through that time has
    // already served its hold.
    CountHold(mainHold, def->BTNPRESS, ButtonIn(held, kButtonMain));
    CountHold(slowHold, def->BTNSLOW, ButtonIn(held, kButtonSlow));
    CountHold(fastHold, def->BTNBURST, ButtonIn(held, kButtonFast));
    if ((ship->Attrib & ZT_ATTR_NO_PLAYER_ANIM) == 0) {
        // The resting pattern; Move replaces it in a controlled step.
        ship->PatternCode = def->PATTERN[0];
    }
    const bool controlled = (ship->Attrib & ZT_ATTR_PLAYER_CONTROL) != 0;
    // The four directions sit in bits 16 to 19 of the mask; shifted down they index the 16-entry
    // tables.
    const std::uint32_t direction = (held >> kDirectionShift) & 0xFu;
    if (controlled) {
        // Weapon switching.
        if (ButtonIn(pressed, kButtonSelectMain)) {
            SelectWeapon(kMain, rows[kMain].selected + 1, true);
            mainCooldown = def->SUPALL;
        }
        if (ButtonIn(pressed, kButtonSelectSub)) {
            SelectWeapon(kSub, rows[kSub].selected + 1, true);
            subCooldown = def->SUPALL;
        }
        if (ButtonIn(pressed, kButtonSelectOption)) {
            SelectWeapon(kOptionWeapon, rows[kOptionWeapon].selected + 1, true);
            optionCooldown = def->SUPALL;
        }
        if (ButtonIn(pressed, kButtonSelectBomb)) {
            SelectWeapon(kBomb, rows[kBomb].selected + 1, true);
        }
        // Power up.
        if (ButtonIn(pressed, kButtonPowerUp) && powerUpCursor >= 0 &&
            powerUpCursor < static_cast<std::int32_t>(def->pows.size())) {
            const QD_PLAYER_POW& pow = *def->pows[static_cast<std::size_t>(powerUpCursor)];
            ZT_ITEM_BLOCK block;
            block.enabled = pow.ITEM_ENABLED;
            block.param = pow.ITEM_PARAM;
            // An entry that cannot be applied leaves the cursor where it is, so the button can be
            // tried again later.
            if (CanApplyItem(block)) {
                ApplyItem(block, pow.ITEMGAUGE, false);
                game->PlaySe(pow.SEGUID.Get<QD_SOUND>(), 0, 0, 0);
                powerUpCursor = -1;
            }
        }
        // Moving first lets the rows fire from the ship's new, clamped position.
        Move(direction);
        FireRows();
        UpdateGauges();
    } else {
        motionAngle = 0;
    }
    UpdateHistories(controlled, direction);
    for (std::int32_t k = 0; k < OptionCount(); ++k) {
        options[static_cast<std::size_t>(k)].Steer(*this, controlled);
    }
    if (controlled && optionCooldown <= 0) {
        FireWeapon(ship, kOptionWeapon, false, ButtonIn(pressed, kButtonOptionWeapon),
                   ButtonIn(held, kButtonOptionWeapon));
    }
    // Runs after all firing and also without player control, so swings go on while the ship is
    // steered by something else.
    AdvanceSwings();
}

void ZT_PLAYER::Move(std::uint32_t direction) {
    ship->Vel = {0.0f, 0.0f};
    stepVel = {0.0f, 0.0f};
    // At least 0, so the modulus below is at least 1.
    const std::int32_t top = std::clamp(def->MAXSPEED, 0, QD_PLAYER::kSpeedLevels - 1);
    if (ButtonIn(pressed, kButtonSpeedUp)) {
        if (def->SPEEDLOOP) {
            speedLevel = (speedLevel + 1) % (top + 1);
        } else if (speedLevel < top) {
            ++speedLevel;
        }
    }
    if (ButtonIn(pressed, kButtonSpeedDown)) {
        if (def->SPEEDLOOP) {
            // Adding top steps one level down without going negative: with top 3, level 0 becomes
            // (0 + 3) % 4 = 3.
            speedLevel = (speedLevel + top) % (top + 1);
        } else if (speedLevel > 0) {
            --speedLevel;
        }
    }
    // A level a script set out of range reads the nearest one.
    const QD_PLAYER::Speed& speeds = def->speeds[static_cast<std::size_t>(std::clamp(speedLevel, 0, QD_PLAYER::kSpeedLevels - 1))];
    const std::int32_t cls = kClassTable[direction];
    std::int32_t base = speeds.normal;
    if (slowHold <= 0 && ButtonIn(held, kButtonSlow)) {
        base = speeds.slow;
    }
    // Tested after slow, so fast wins when both are held. A hold counter of -1 passes at once, 0
    // after the full hold.
    if (fastHold <= 0 && ButtonIn(held, kButtonFast)) {
        base = speeds.fast;
    }
    // An int32 product: past INT_MAX it wraps, as on the platform.
    const std::int32_t product = hvn::detail::WrapMul(def->SPDRATIO[static_cast<std::size_t>(cls)], base);
    // Ratio 100 and speed 300 give 30000 * 0.0001 = 3 pixels per step. Diagonals apply this to
    // both axes in full, so only the ratios of classes 5 to 8 can even them out.
    const float speed = static_cast<float>(product) * 0.0001f;
    float vx = 0.0f;
    float vy = 0.0f;
    if ((direction & 1u) != 0) {
        vy = -speed;
    }
    if ((direction & 2u) != 0) {
        vy = speed; // down wins over up
    }
    if ((direction & 4u) != 0) {
        vx = -speed;
    }
    if ((direction & 8u) != 0) {
        vx = speed; // right wins over left
    }
    // Taken before the clamp: a ship pressed against the border keeps its full step here although
    // its position does not change.
    stepVel = {vx, vy};
    previousPos = ship->Pos;
    ship->Pos.x += vx;
    ship->Pos.y += vy;
    // With no direction held the last angle stays.
    if (direction != 0) {
        motionAngle = kMotionAngleTable[direction];
    }
    // In this order: a play area narrower than the margins ends on its right and bottom limits.
    ship->Pos.y = std::max(ship->Pos.y, static_cast<float>(game->area.top) + kMargin);
    ship->Pos.y = std::min(ship->Pos.y, static_cast<float>(game->area.bottom) - kMargin);
    ship->Pos.x = std::max(ship->Pos.x, static_cast<float>(game->area.left) + kMargin);
    ship->Pos.x = std::min(ship->Pos.x, static_cast<float>(game->area.right) - kMargin);
    if ((ship->Attrib & ZT_ATTR_NO_PLAYER_ANIM) == 0) {
        const bool upward = game->stage.current == nullptr || game->stage.current->STAGEDIR == 0;
        const std::int32_t pattern = upward ? cls : kRightwardPatternTable[direction];
        ship->PatternCode = def->PATTERN[static_cast<std::size_t>(pattern)];
    }
}

void ZT_PLAYER::FireRows() {
    // The main row fires while its hold counter is -1 or still running. At 0 it stops, and a sub
    // weapon of type 0 takes over the main button below.
    if (mainCooldown <= 0 && mainHold != 0 &&
        FireWeapon(ship, kMain, true, ButtonIn(pressed, kButtonMain), ButtonIn(held, kButtonMain)) != 0) {
        stepsSinceShot = 0;
    }
    ZT_WEAPON_ROW& sub = rows[kSub];
    if (subCooldown <= 0 && sub.current != nullptr) {
        const std::int32_t type = sub.current->SUBTYPE;
        if (type == 0) {
            const std::int32_t key = mainHold == 0 ? kButtonMain : kButtonSub;
            if (FireWeapon(ship, kSub, true, ButtonIn(pressed, key), ButtonIn(held, key)) != 0) {
                // The main row was already tried this step, so this acts from the next one: a
                // value of 3 holds it back for two steps.
                mainCooldown = def->SUPMAIN;
                stepsSinceShot = 0;
                for (std::int32_t g = 0; g < kGauges; ++g) {
                    AddGauge(g, def->gauges[static_cast<std::size_t>(g)].INCREMENT[1]);
                }
            }
        } else if ((type == 1 || type == 2) && sub.gaugeSelect != 0) {
            // The highest level whose gauge amount the selected gauge holds.
            std::int32_t level = -1;
            // Searched from the top, skipping levels with no threshold: amounts 100, 200, 300 and
            // a gauge of 250 pick level 1.
            for (std::int32_t l = ZT_WEAPON_ROW::kLevels - 1; l >= 0; --l) {
                const std::int32_t threshold = sub.thresholds[static_cast<std::size_t>(l)];
                if (threshold != 0 && threshold <= Gauge(sub.gaugeSelect - 1)) {
                    level = l;
                    break;
                }
            }
            const bool trigger = type == 1 ? ButtonIn(released, kButtonSub) : ButtonIn(pressed, kButtonSub);
            if (level >= 0 && trigger) {
                // The level must be written before the selection, which marks the shot slots to be
                // rebuilt from it. Passing false keeps this same weapon even if it is marked SKIP.
                sub.SetLevel(sub.selected, level);
                SelectWeapon(kSub, sub.selected, false);
                if (FireWeapon(ship, kSub, true, true, true) != 0) {
                    for (std::int32_t g = 0; g < kGauges; ++g) {
                        AddGauge(g, def->gauges[static_cast<std::size_t>(g)].INCREMENT[10]);
                    }
                    mainCooldown = def->SUPMAIN;
                }
            }
        }
    }
    // A new bomb waits until the last shot of the previous one is gone. A serial of 0 means
    // nothing was fired, and then no bomb is spent.
    if (bombs > 0 && game->FindSerial(bombSerial) == nullptr) {
        bombSerial = FireWeapon(ship, kBomb, false, ButtonIn(pressed, kButtonBomb), ButtonIn(held, kButtonBomb));
        if (bombSerial != 0) {
            ship->Invincible = def->BOMBMUTEK;
            --bombs;
        }
    }
    // Grazing acts as this row's button: the first step of a graze is the press. UpdateGauges
    // overwrites previousGraze later in the step, so here it still tells of the step before.
    if (FireWeapon(ship, kCounter, false, graze > 0 && previousGraze <= 0, graze > 0) != 0) {
        stepsSinceShot = 0;
    }
}

void ZT_PLAYER::UpdateGauges() {
    const bool mainHeld = ButtonIn(held, kButtonMain);
    const bool subHeld = ButtonIn(held, kButtonSub);
    for (std::int32_t g = 0; g < kGauges; ++g) {
        const QD_PLAYER_GAUGE& gauge = def->gauges[static_cast<std::size_t>(g)];
        if (!gauge.ENABLED) {
            continue;
        }
        if (!gauge.SUPPRESSDEC || hitTimer <= 0) {
            AddGauge(g, gauge.INCREMENT[0]);
        }
        AddGauge(g, gauge.INCREMENT[mainHeld ? 6 : 7]);
        AddGauge(g, gauge.INCREMENT[subHeld ? 8 : 9]);
    }
    // Lowered after the loop so that all gauges see the same value; a timer of 10 holds back the
    // first increment for ten controlled steps.
    if (hitTimer > 0) {
        --hitTimer;
    }
    // Must be saved before graze is zeroed below, or the counter weapon would see every grazing
    // step as a new press.
    previousGraze = graze;
    if (graze > 0) {
        for (std::int32_t g = 0; g < kGauges; ++g) {
            if ((gaugeBlock[0] & (1 << g)) != 0) {
                AddGauge(g, def->gauges[static_cast<std::size_t>(g)].INCREMENT[2]);
            }
        }
        gaugeBlock[0] = 0;
        graze = 0;
    }
}

void ZT_PLAYER::UpdateHistories(bool controlled, std::uint32_t direction) {
    const ZT_FLOAT2 pos = ship->Pos;
    PushHistoryA(pos);
    const ZT_FLOAT2 newest = m_historyB[0];
    // A held direction adds an entry even when the border stops the ship, so options trailing
    // through history B still catch up with it.
    if ((controlled && direction != 0) || pos.x != newest.x || pos.y != newest.y) {
        PushHistoryB(pos);
    }
}
