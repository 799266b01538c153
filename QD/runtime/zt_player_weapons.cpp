// The player's weapon rows: binding the definition, selection, firing, shots and swings.
#include <algorithm>
#include <cmath>

#include "QD/qd_game_arith.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_sound.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/runtime/zt_units.hpp"

namespace {

// Selection gives up after this many candidates (every weapon skipped).
constexpr std::int32_t kSelectTries = 256;

// Whether the bullet's count limits forbid another shot with n of them alive.
bool LimitReached(const QD_PLAYER_SHOT& bullet, std::int32_t n) noexcept {
    // Both limits must be positive to count at all. With SHOTMAX 6 and SHOTMIN 2, four alive leave
    // room for 2 and allow a shot; five leave room for only 1 and forbid it.
    return bullet.SHOTMAX > 0 && bullet.SHOTMIN > 0 && (n >= bullet.SHOTMAX || bullet.SHOTMAX - n < bullet.SHOTMIN);
}

// A SWINGTIME of 0 or less sweeps in one step instead of dividing by zero.
float SwingStep(const QD_PLAYER_SHOT& bullet) noexcept {
    // The step is a share of the whole sweep: a SWINGTIME of 20 advances the phase by 0.05 a step.
    return bullet.SWINGTIME > 0 ? 1.0f / static_cast<float>(bullet.SWINGTIME) : 1.0f;
}

// Puts the sweep back at its start angle. FireWeapon does this on a press, so each press it
// accepts sweeps from the beginning. The slot must have a bullet.
void RestartSwing(ZT_SHOT_SLOT& slot) noexcept {
    slot.swingStart = static_cast<float>(slot.bullet->SWINGS) * ZT_kDegreesToRadians;
    slot.swingEnd = static_cast<float>(slot.bullet->SWINGE) * ZT_kDegreesToRadians;
    slot.swingPhase = 0.0f;
    slot.swingStep = SwingStep(*slot.bullet);
    slot.swingAngle = slot.swingStart;
}

} // namespace

// Binds a definition and clears the state of the previous run; one that is null or has no object
// leaves the player untouched. The rows and options keep pointers into the definition, so it must
// outlive them. `game` has to be set before, since SelectWeapon uses it, and the ship and option
// objects are left null for later.
void ZT_PLAYER::InitWeapons(const QD_PLAYER* definition) {
    if (definition == nullptr || definition->OBJGUID.Get<QD_OBJECT>() == nullptr) {
        return;
    }
    def = definition;
    ship = nullptr;
    gaugeBlock = {};
    for (std::int32_t k = 0; k < kOptions; ++k) {
        ZT_OPTION_SLOT& slot = options[static_cast<std::size_t>(k)];
        const bool used = k < OptionCount();
        // Only the first INITOPTION of the used slots begin switched on; slots past OptionCount()
        // get no definition and stay off.
        slot.enabled = used && k < definition->INITOPTION;
        slot.def = used ? &definition->options[static_cast<std::size_t>(k)] : nullptr;
        slot.object = nullptr;
    }
    ClearHistories();
    score = remains = bombs = money = continues = combo = 0;
    hitTimer = graze = previousGraze = 0;
    mainCooldown = subCooldown = optionCooldown = stepsSinceShot = 0;
    baseXp = speedLevel = 0;
    powerUpCursor = -1;
    for (ZT_WEAPON_ROW& row : rows) {
        row.count = 0;
        row.selected = 0;
        row.current = nullptr;
        row.level = 0;
        row.levels.RemoveAll();
        row.weapons.RemoveAll();
        row.slots.RemoveAll();
        row.slotsDue = false;
        // These tables were read from the old definition's bullets and are marked as made, so
        // keeping them would carry old thresholds over.
        row.levelTables.clear();
        row.thresholds.fill(0);
        row.restUp = row.restDown = row.restStill = false;
    }
    // KIND chooses the row, and a weapon with a KIND outside the rows is left out. `weapons` and
    // `levels` grow together, so one index serves both.
    for (const auto& weapon : definition->weapons) {
        if (weapon == nullptr || weapon->KIND < 0 || weapon->KIND >= kRows) {
            continue;
        }
        ZT_WEAPON_ROW& row = rows[static_cast<std::size_t>(weapon->KIND)];
        row.weapons.Add(weapon.get());
        row.levels.Add(0);
        ++row.count;
    }
    maxLife = startLife = definition->OBJGUID.Get<QD_OBJECT>()->PARAM[QD_OBJPARAM_LIFE];
    // A row without weapons is passed over: its `current` stays null and Slots gives an empty list
    // for it.
    for (std::int32_t r = 0; r < kRows; ++r) {
        SelectWeapon(r, 0, false);
    }
}

// Makes weapon `index` of a row the current one and returns the index really chosen, or 0 for a
// bad or empty row. With `skip`, weapons marked SKIP that are still at level 0 are stepped over.
// The row's level, thresholds and gauge choice are copied here, so this has to run again whenever
// the selected weapon's level changes.
std::int32_t ZT_PLAYER::SelectWeapon(std::int32_t r, std::int32_t index, bool skip) {
    if (def == nullptr || r < 0 || r >= kRows || rows[static_cast<std::size_t>(r)].count <= 0) {
        return 0;
    }
    ZT_WEAPON_ROW& row = rows[static_cast<std::size_t>(r)];
    std::int32_t i = std::max(index, 0);
    std::int32_t j = 0;
    bool found = false;
    for (std::int32_t n = 0; n < kSelectTries; ++n) {
        // An index past the end wraps to the first weapon: in a row of three, 3 becomes 0.
        j = i < row.count ? i : 0;
        if (!skip || !row.weapons[j]->SKIP || row.levels[j] > 0) {
            found = true;
            break;
        }
        i = j + 1;
    }
    // If every weapon is skipped, the one after the last candidate is taken anyway. In a row of
    // three started at 0, the 256th try is weapon 0, so weapon 1 is chosen.
    if (!found) {
        j = j + 1 < row.count ? j + 1 : 0;
    }
    const QD_PLAYER_WEAPON& weapon = *row.weapons[j];
    const std::int32_t level = row.levels[j];
    // The weapon's levels are read from its bullets once; a level outside 0..7 is never used.
    row.levelTables.resize(static_cast<std::size_t>(row.count));
    ZT_WEAPON_ROW::LEVELS& table = row.levelTables[static_cast<std::size_t>(j)];
    if (!table.made) {
        table.made = true;
        for (const auto& bullet : weapon.shots) {
            if (bullet == nullptr || bullet->LEVEL < 0 || bullet->LEVEL >= ZT_WEAPON_ROW::kLevels) {
                continue;
            }
            const auto l = static_cast<std::size_t>(bullet->LEVEL);
            // When several bullets share a level, the last one in the list sets its threshold and
            // gauge.
            table.thresholds[l] = bullet->GAUGE;
            table.gaugeSelect[l] = bullet->GAUGESEL;
            table.used[l] = true;
        }
        game->search.visits += static_cast<std::int64_t>(weapon.shots.size());
    }
    row.thresholds = table.thresholds;
    // A level that no bullet uses leaves the row's earlier gauge choice standing.
    if (level >= 0 && level < ZT_WEAPON_ROW::kLevels && table.used[static_cast<std::size_t>(level)]) {
        row.gaugeSelect = table.gaugeSelect[static_cast<std::size_t>(level)];
    }
    // The slots are only marked here and rebuilt at the next call of Slots, so several selections
    // in a row cost one rebuild. The rebuild starts new slots, which drops running delays and
    // swings even if the same weapon was selected.
    row.slotsDue = true;
    row.selected = j;
    row.level = level;
    row.current = &weapon;
    return j;
}

// Builds the row's slots on first use after a selection and returns the kept list otherwise. The
// caller must pass a valid row, and the slots it gets last only until the next rebuild.
QD_ARRAY<ZT_SHOT_SLOT>& ZT_PLAYER::Slots(std::int32_t r) {
    ZT_WEAPON_ROW& row = rows[static_cast<std::size_t>(r)];
    if (!row.slotsDue) {
        return row.slots;
    }
    row.slotsDue = false;
    row.slots.RemoveAll();
    if (row.current == nullptr) {
        return row.slots;
    }
    for (const auto& bullet : row.current->shots) {
        // The level must match exactly: at level 2 only the bullets with LEVEL 2 fire, not those
        // of 0 and 1 as well.
        if (bullet == nullptr || bullet->LEVEL != row.level) {
            continue;
        }
        ZT_SHOT_SLOT slot;
        slot.bullet = bullet.get();
        // The option row's slots fire from the options, marked 0; those of the other rows fire
        // from the ship, marked -1.
        slot.emitter = r == kOptionWeapon ? 0 : -1;
        slot.swingStart = static_cast<float>(bullet->SWINGS) * ZT_kDegreesToRadians;
        slot.swingEnd = static_cast<float>(bullet->SWINGE) * ZT_kDegreesToRadians;
        slot.swingStep = SwingStep(*bullet);
        row.slots.Add(slot);
    }
    game->search.visits += static_cast<std::int64_t>(row.current->shots.size());
    return row.slots;
}

// Runs one step of a row's trigger and returns the serial of the last shot made, or 0 if there was
// none. Delays count down by one per call, so the call rate sets the rate of fire.
std::int32_t ZT_PLAYER::FireWeapon(ZT_OBJECT* from, std::int32_t r, bool throughOptions, bool isPressed, bool isHeld) {
    if (r < 0 || r >= kRows) {
        return 0;
    }
    ZT_WEAPON_ROW& row = rows[static_cast<std::size_t>(r)];
    QD_ARRAY<ZT_OBJECT*>& shipList = shots[static_cast<std::size_t>(r)];
    // This call also brings `row.slots` up to date, which the rest of the method then reads
    // directly.
    if (Slots(r).Count() == 0) {
        return 0;
    }
    // The first bullet's limits, held against the ship's own shots, decide for the whole row,
    // options included. This return and the gauge test below come before the slots are walked, so
    // delays stand still meanwhile.
    const QD_PLAYER_SHOT* first = row.slots[0].bullet;
    if (first != nullptr && LimitReached(*first, shipList.Count())) {
        return 0;
    }
    // A choice of 0 needs no gauge, and n reads gauge n - 1. With 2 and a threshold of 50, gauge 1
    // must hold at least 50; nothing is taken from it here.
    if (row.gaugeSelect > 0) {
        const std::int32_t threshold =
            row.level >= 0 && row.level < ZT_WEAPON_ROW::kLevels ? row.thresholds[static_cast<std::size_t>(row.level)] : 0;
        if (Gauge(row.gaugeSelect - 1) < threshold) {
            return 0;
        }
    }
    // Lists grow after the pass, so every slot sees the same live counts.
    QD_ARRAY<ZT_OBJECT*> shipShots;
    std::array<QD_ARRAY<ZT_OBJECT*>, kOptions> optionShots;
    std::int32_t last = 0;
    // `common` chooses which options take part: those marked COMMON repeat the ship's weapons, the
    // others fire the option row. Each option is held to the bullet's limits by its own list.
    auto emitFromOptions = [&](ZT_SHOT_SLOT& slot, bool common) {
        for (std::int32_t k = 0; k < OptionCount(); ++k) {
            ZT_OPTION_SLOT& option = options[static_cast<std::size_t>(k)];
            if (!option.enabled || option.object == nullptr || option.def == nullptr || option.def->COMMON != common ||
                LimitReached(*slot.bullet, option.shots[static_cast<std::size_t>(r)].Count())) {
                continue;
            }
            if (ZT_OBJECT* shot = SpawnShot(slot, option.object)) {
                option.TurnShot(*this, shot);
                optionShots[static_cast<std::size_t>(k)].Add(shot);
                last = static_cast<std::int32_t>(shot->Serial);
            }
        }
    };
    for (ZT_SHOT_SLOT& slot : row.slots) {
        if (slot.bullet == nullptr) {
            continue;
        }
        // A waiting slot counts down whether or not the button is held, and it does not see a
        // press made meanwhile.
        if (slot.delay > 0) {
            --slot.delay;
            continue;
        }
        const QD_PLAYER_SHOT& bullet = *slot.bullet;
        if (isPressed) {
            // A DELAY of 0 or 1 lets the shot out in this same call. With 3 the delay becomes 2,
            // two calls count it down, and the third call after the press can fire.
            slot.delay = bullet.DELAY - 1;
            RestartSwing(slot);
            if (slot.delay > 0) {
                continue;
            }
        } else if (bullet.REPEAT == -1) {
            // REPEAT -1 fires on the press alone, so holding the button adds nothing.
            continue;
        }
        if (!isHeld) {
            continue;
        }
        if (slot.emitter == -1) {
            if (throughOptions) {
                emitFromOptions(slot, true);
            }
            if (ZT_OBJECT* shot = SpawnShot(slot, from)) {
                shipShots.Add(shot);
                last = static_cast<std::int32_t>(shot->Serial);
            }
        } else if (slot.emitter == 0) {
            emitFromOptions(slot, false);
        }
        // Set even if no shot could be made. A REPEAT of 4 waits five calls and fires on the
        // sixth.
        slot.delay = bullet.REPEAT + 1;
    }
    for (std::int32_t k = 0; k < kOptions; ++k) {
        for (ZT_OBJECT* shot : optionShots[static_cast<std::size_t>(k)]) {
            options[static_cast<std::size_t>(k)].shots[static_cast<std::size_t>(r)].Add(shot);
        }
    }
    for (ZT_OBJECT* shot : shipShots) {
        shipList.Add(shot);
    }
    return last;
}

// Creates and aims one shot, or returns null if something it needs is absent or no object could be
// made. It does not enter the shot in any list; FireWeapon does that after its pass.
ZT_OBJECT* ZT_PLAYER::SpawnShot(ZT_SHOT_SLOT& slot, ZT_OBJECT* emitter) {
    if (emitter == nullptr || slot.bullet == nullptr || game == nullptr) {
        return nullptr;
    }
    const QD_PLAYER_SHOT& bullet = *slot.bullet;
    ZT_OBJECT* shot = game->CreateObject(bullet.OBJGUID.Get<QD_OBJECT>());
    if (shot == nullptr) {
        return nullptr;
    }
    const bool turned = rotation == 1;
    // The offset is from the ship, also for an option's shot; steering moves it to the option.
    const ZT_FLOAT2 origin = ship != nullptr ? ship->Pos : emitter->Pos;
    shot->Pos = {origin.x + static_cast<float>(turned ? bullet.rotatedOffsetX : bullet.OFFSETX),
                 origin.y + static_cast<float>(turned ? bullet.rotatedOffsetY : bullet.OFFSETY)};
    // Speeds are stored in hundredths: 250 becomes 2.5.
    float vx = static_cast<float>(turned ? bullet.rotatedSpeedX : bullet.SPEEDX) * 0.01f;
    float vy = static_cast<float>(turned ? bullet.rotatedSpeedY : bullet.SPEEDY) * 0.01f;
    const float a = std::atan2(-vy, -vx);
    shot->MoveDir = 16384 + QD_FloatToInt(a * ZT_kAngleUnitsPerRadian);
    shot->PatternCode = bullet.PTNNO;
    shot->AttackPower = bullet.POWER;
    shot->OwnerPlayer = this;
    shot->Shooter = emitter;
    shot->ParentId = static_cast<std::int32_t>(emitter->Serial);
    shot->FollowMask = static_cast<std::uint32_t>(bullet.WINDER);
    // The bit is written in both cases, so it depends on WINDER alone and not on what the new
    // object came with.
    if (bullet.WINDER != 0) {
        shot->State |= ZT_STATE_FOLLOW_SHOOTER;
    } else {
        shot->State &= ~ZT_STATE_FOLLOW_SHOOTER;
    }
    if (bullet.SWING != 0) {
        const float r = std::sqrt(vx * vx + vy * vy);
        // `a` is the angle of the reversed velocity, and the quarter turn fits it to the sine and
        // cosine below. A shot of (0, -4) has a = pi/2, so a swing angle of 0 gives b = pi and
        // again (0, -4): the swing turns the shot and keeps its speed.
        const float b = a + ZT_kPi / 2.0f + slot.swingAngle;
        vx = -std::sin(b) * r;
        vy = std::cos(b) * r;
        shot->MoveDir = QD_FloatToInt(b * ZT_kAngleUnitsPerRadian);
    }
    shot->Vel = {vx, vy};
    shot->World.Pos = shot->Pos;
    game->PlaySe(bullet.SNDGUID.Get<QD_SOUND>(), 0, 0, 0);
    return shot;
}

// The lists hold plain pointers and their counts feed the shot limits, so a shot that is gone must
// leave them or it would go on using up a place. All lists are searched, as the shot's row and
// option are not passed in.
void ZT_PLAYER::RemoveShot(const ZT_OBJECT* shot) {
    auto same = [shot](const ZT_OBJECT* o) { return o == shot; };
    for (auto& list : shots) {
        list.RemoveIf(same);
    }
    for (std::int32_t k = 0; k < OptionCount(); ++k) {
        for (auto& list : options[static_cast<std::size_t>(k)].shots) {
            list.RemoveIf(same);
        }
    }
}

// Moves every swinging slot on by one step, whether or not it fires. Going through Slots means a
// row with a pending selection is rebuilt first.
void ZT_PLAYER::AdvanceSwings() {
    for (std::int32_t r = 0; r < kRows; ++r) {
        for (ZT_SHOT_SLOT& slot : Slots(r)) {
            if (slot.bullet == nullptr || slot.bullet->SWING == 0) {
                continue;
            }
            const std::int32_t kind = slot.bullet->SWING;
            slot.swingPhase += slot.swingStep;
            if (slot.swingPhase >= 1.0f) {
                // Kinds 3 and 4 start over and drop any overshoot; the others stop at the end.
                slot.swingPhase = kind == 3 || kind == 4 ? 0.0f : 1.0f;
            }
            float v = slot.swingPhase;
            // Kinds 2 and 4 go out and back within one phase: 0.25 gives 0.5, 0.5 gives 1, and
            // 0.75 gives 0.5 again. Kind 2 therefore comes to rest at its start angle.
            if (kind == 2 || kind == 4) {
                v = slot.swingPhase < 0.5f ? 2.0f * slot.swingPhase : 2.0f - 2.0f * slot.swingPhase;
            }
            slot.swingAngle = (1.0f - v) * slot.swingStart + v * slot.swingEnd;
        }
    }
}
