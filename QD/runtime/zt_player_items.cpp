// The player's gauges, item effects, weapon levels and death.
#include <algorithm>

#include "QD/qd_game_arith.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_player.hpp"

namespace {

// Item effects.
enum : std::int32_t {
    // These numbers index both arrays of a ZT_ITEM_BLOCK, so a value may not be moved without
    // changing the stored items' meaning. Number 4 has no effect here.
    kScore = 0,
    kRemains = 1,
    kLife = 2,
    kBombs = 3,
    kMoney = 5,
    kBaseXp = 6,
    kWeaponXp = 7,
    kSpeedXp = 8,
    kSelectMain = 9,
    kSelectSub = 10,
    kSelectBomb = 11,
    kAddOptions = 12,
    kSelectOption = 13,
    kCursor = 14,
    kGauge = 15,
};

// The weapon rows the select effects switch, with their effect numbers.
constexpr std::array<std::pair<std::int32_t, std::int32_t>, 4> kSelects{
    {{kSelectMain, 0}, {kSelectSub, 1}, {kSelectBomb, 2}, {kSelectOption, 3}}};

// Gauge effects, in the order they run.
constexpr std::array<std::int32_t, 6> kEffectOrder{1, 2, 5, 3, 4, 0};

// The counters' sums wrap at 32 bits, as on the platform: a sum past INT_MAX wraps negative and
// so reads as 0 here.

// value + delta, not below 0.
std::int32_t AddNotBelowZero(std::int32_t value, std::int32_t delta) noexcept {
    return std::max(hvn::detail::WrapAdd(value, delta), 0);
}

// value + delta, then at most `high`, then at least 0.
std::int32_t AddWithin(std::int32_t value, std::int32_t delta, std::int32_t high) noexcept {
    // The floor is applied last, so it wins over a negative `high`: 2 + 1 with a high of -3 gives
    // -3, then 0. std::clamp would be undefined for such bounds.
    return std::max(std::min(hvn::detail::WrapAdd(value, delta), high), 0);
}

} // namespace

// Copies as many effects as both arrays can hold, so an item with fewer entries is never read past
// its end; the block's other entries keep what ZT_ITEM_BLOCK starts with.
ZT_ITEM_BLOCK ZT_ItemBlockOf(const QD_OBJECT& item) {
    ZT_ITEM_BLOCK block;
    for (std::size_t i = 0; i < block.enabled.size() && i < item.items.size(); ++i) {
        block.enabled[i] = item.items[i].enabled;
        block.param[i] = item.items[i].value;
    }
    return block;
}

std::int32_t ZT_PLAYER::Gauge(std::int32_t g) const noexcept {
    // Gauge g lives at index g + 1 of the block. A number outside the gauges reads as 0 instead of
    // failing.
    return g >= 0 && g < kGauges ? gaugeBlock[static_cast<std::size_t>(g) + 1] : 0;
}

// A delta of 0 returns before the tests below, so an unchanged gauge that rests at a bound does
// not run its effects again.
void ZT_PLAYER::AddGauge(std::int32_t g, std::int32_t delta) {
    if (def == nullptr || g < 0 || g >= kGauges || delta == 0) {
        return;
    }
    const QD_PLAYER_GAUGE& gauge = def->gauges[static_cast<std::size_t>(g)];
    if (!gauge.ENABLED) {
        return;
    }
    std::int32_t& value = gaugeBlock[static_cast<std::size_t>(g) + 1];
    const std::int32_t old = value;
    // Here the upper bound is applied last, unlike in AddWithin. With a MAX of 100, 90 + 20 gives
    // 100, and 10 - 30 gives 0.
    value = std::min(std::max(hvn::detail::WrapAdd(old, delta), 0), gauge.MAX);
    // Both tests are made before any effect runs, because effect 0 empties the gauge that `value`
    // refers to and would otherwise look like a fall to zero. Going from 100 to 100 at a MAX of
    // 100 counts only with ENABLEDMAX; going from 95 to 100 counts without it.
    const bool atMax = (old < gauge.MAX || gauge.ENABLEDMAX) && value == gauge.MAX;
    const bool atZero = (old > 0 || gauge.ENABLEDMIN) && value == 0;
    if (atMax) {
        RunGaugeEffects(g, true);
    }
    if (atZero) {
        RunGaugeEffects(g, false);
    }
}

// Relies on AddGauge having checked `def` and g. The order matters where effects meet: 5 comes
// after 2, so with both set the combo ends at 0, and the gauge itself is emptied after everything
// else.
void ZT_PLAYER::RunGaugeEffects(std::int32_t g, bool atMax) {
    const QD_PLAYER_GAUGE& gauge = def->gauges[static_cast<std::size_t>(g)];
    const auto& effects = atMax ? gauge.EFFECT : gauge.MINEFFECT;
    const QD_OBJECT* character = (atMax ? gauge.OBJGUID : gauge.MINOBJGUID).Get<QD_OBJECT>();
    for (const std::int32_t e : kEffectOrder) {
        if (!effects[static_cast<std::size_t>(e)]) {
            continue;
        }
        switch (e) {
        case 0:
            // Written directly and not through AddGauge, so emptying the gauge this way does not
            // start its at-zero effects.
            gaugeBlock[static_cast<std::size_t>(g) + 1] = 0;
            break;
        case 1:
            bombs = AddNotBelowZero(bombs, 1);
            break;
        case 2:
            combo = AddNotBelowZero(combo, 1);
            break;
        case 3:
            if (game != nullptr) {
                // Only a request is left here, and there is room for one: a later flash replaces
                // the object of an earlier one.
                game->requests.flash = true;
                game->requests.flashObject = character;
            }
            break;
        case 4:
            if (game != nullptr) {
                if (ZT_OBJECT* o = game->CreateObject(character)) {
                    o->OwnerPlayer = this;
                    o->Pos = {192.0f, -16.0f};
                }
            }
            break;
        case 5:
            combo = 0;
            break;
        default:
            break;
        }
    }
}

// EFFGAUGE 0 feeds every gauge, and any other number n feeds gauge n - 1 alone: 3 reaches only g =
// 2. The amount comes from the player's gauge, not from the destroyed object.
void ZT_PLAYER::AddItemGauges(const ZT_OBJECT& destroyed) {
    if (def == nullptr || destroyed.Def == nullptr) {
        return;
    }
    const std::int32_t e = destroyed.Def->EFFGAUGE;
    for (std::int32_t g = 0; g < kGauges; ++g) {
        if (e == 0 || e == g + 1) {
            AddGauge(g, def->gauges[static_cast<std::size_t>(g)].INCREMENT[4]);
        }
    }
}

// Works in two parts. Counters, cursor and gauge apply in any case; selection, experience, speed,
// life and options come after the POWDIS test, which can stop a pickup there. OnDeath passes false
// for `pickup`, so its item is applied whole.
void ZT_PLAYER::ApplyItem(const ZT_ITEM_BLOCK& block, std::int32_t gauge, bool pickup) {
    if (def == nullptr) {
        return;
    }
    auto on = [&](std::int32_t e) { return block.enabled[static_cast<std::size_t>(e)]; };
    auto p = [&](std::int32_t e) { return block.param[static_cast<std::size_t>(e)]; };
    if (on(kScore)) {
        score = AddNotBelowZero(score, p(kScore));
    }
    if (on(kRemains)) {
        remains = AddNotBelowZero(remains, p(kRemains));
    }
    if (on(kBombs)) {
        bombs = AddNotBelowZero(bombs, p(kBombs));
    }
    if (on(kMoney)) {
        money = AddNotBelowZero(money, p(kMoney));
    }
    const auto powCount = static_cast<std::int64_t>(def->pows.size());
    // The count test keeps the remainder from dividing by 0. With 5 entries a cursor of 4 moved by
    // 1 returns to 0, and the starting -1 moved by 1 gives 0 too.
    if (on(kCursor) && powCount > 0) {
        // The remainder keeps the dividend's sign, as C++ gives it.
        powerUpCursor = QD_Mod(hvn::detail::WrapAdd(powerUpCursor, p(kCursor)), static_cast<std::int32_t>(powCount));
    }
    if (on(kGauge)) {
        AddGauge(gauge, p(kGauge));
    }
    if (pickup && def->POWDIS) {
        return;
    }
    // Selection runs before the level change, so the experience goes to the weapons just selected.
    // The mask gathers their rows: main and bomb give 1 | 4 = 5. A mask left at 0 means no row was
    // named, and ChangeWeaponLevels then takes them all.
    std::int32_t mask = 0;
    for (const auto& [effect, row] : kSelects) {
        if (on(effect)) {
            SelectWeapon(row, p(effect), false);
            mask |= 1 << row;
        }
    }
    if (on(kBaseXp) && baseXp < def->MAXPOWER) {
        baseXp = hvn::detail::WrapAdd(baseXp, p(kBaseXp));
    }
    if (on(kWeaponXp)) {
        ChangeWeaponLevels(p(kWeaponXp), mask);
    }
    if (on(kSpeedXp)) {
        speedLevel = AddWithin(speedLevel, p(kSpeedXp), def->MAXSPEED);
    }
    if (on(kLife) && ship != nullptr) {
        ship->Life = std::min(hvn::detail::WrapAdd(ship->Life, p(kLife)), maxLife);
    }
    if (on(kAddOptions)) {
        // Each repetition switches one slot; more than the slots there are change nothing more.
        // -INT_MIN wraps to INT_MIN: no repetition.
        const std::int32_t count = p(kAddOptions);
        const std::int32_t repeats = std::min(count < 0 ? hvn::detail::WrapNeg(count) : count, kOptions);
        const std::int32_t top = OptionCount();
        // A negative count cannot switch off the options the player starts with. With INITOPTION 2
        // and four slots, -3 turns off slot 3, then slot 2, and the third repetition finds
        // nothing.
        const std::int32_t floor = std::clamp(def->INITOPTION, 0, kOptions);
        for (std::int32_t n = 0; n < repeats; ++n) {
            if (count > 0) {
                // A rise fills the lowest ready slot that is off. The break holds each repetition
                // to one slot.
                for (std::int32_t k = 0; k < top; ++k) {
                    ZT_OPTION_SLOT& slot = options[static_cast<std::size_t>(k)];
                    if (slot.def != nullptr && slot.object != nullptr && !slot.enabled) {
                        slot.enabled = true;
                        // The option's object exists whether the slot is on or off, so its
                        // suspended bit has to change together with `enabled`.
                        slot.object->State &= ~ZT_STATE_SUSPENDED;
                        break;
                    }
                }
            } else {
                for (std::int32_t k = top - 1; k >= floor; --k) {
                    ZT_OPTION_SLOT& slot = options[static_cast<std::size_t>(k)];
                    if (slot.def != nullptr && slot.object != nullptr && slot.enabled) {
                        slot.enabled = false;
                        slot.object->State |= ZT_STATE_SUSPENDED;
                        break;
                    }
                }
            }
        }
    }
}

// Answers whether an item would have any effect, stopping at the first one that would. It is not a
// pure question: it also stores the item's weapon choice in the rows' `target`, though only if no
// earlier effect has already given true.
bool ZT_PLAYER::CanApplyItem(const ZT_ITEM_BLOCK& block) {
    if (ship == nullptr || def == nullptr) {
        return false;
    }
    auto on = [&](std::int32_t e) { return block.enabled[static_cast<std::size_t>(e)]; };
    auto p = [&](std::int32_t e) { return block.param[static_cast<std::size_t>(e)]; };
    // These count as useful whatever their parameter and the present value are.
    if (on(kScore) || on(kRemains) || on(kBombs) || on(kMoney) || on(kGauge) || on(kBaseXp) ||
        (on(kCursor) && !def->pows.empty())) {
        return true;
    }
    if (on(kSpeedXp) && ((p(kSpeedXp) >= 0 && speedLevel < def->MAXSPEED) || (p(kSpeedXp) < 0 && speedLevel > 0))) {
        return true;
    }
    if (on(kAddOptions)) {
        std::int32_t active = 0;
        for (std::int32_t k = 0; k < OptionCount(); ++k) {
            const ZT_OPTION_SLOT& slot = options[static_cast<std::size_t>(k)];
            active += slot.def != nullptr && slot.object != nullptr && slot.enabled ? 1 : 0;
        }
        if ((p(kAddOptions) >= 0 && active < OptionCount()) || (p(kAddOptions) < 0 && active > 0)) {
            return true;
        }
    }
    if (on(kLife) && ship->Life < maxLife) {
        return true;
    }
    std::int32_t switched = 0;
    for (const auto& [effect, row] : kSelects) {
        if (!on(effect)) {
            continue;
        }
        ZT_WEAPON_ROW& target = rows[static_cast<std::size_t>(row)];
        target.target = p(effect);
        switched |= 1 << row;
        // Switching to another weapon is already a change. Past this loop, each switched row's
        // target therefore equals its selected weapon, and only the levels remain to be tested.
        if (p(effect) != target.selected) {
            return true;
        }
    }
    if (!on(kWeaponXp)) {
        return false;
    }
    if (p(kWeaponXp) < 0) {
        return true;
    }
    // Without a select effect all four rows are examined, matching what ChangeWeaponLevels does
    // with an empty mask.
    const std::int32_t examined = switched != 0 ? switched : 0xF;
    for (std::int32_t r = 0; r < 4; ++r) {
        const ZT_WEAPON_ROW& row = rows[static_cast<std::size_t>(r)];
        // With POWERUPTYPE 0 a level change reaches every weapon of every row, so the mask is
        // ignored here and one weapon below its top is enough.
        if (def->POWERUPTYPE == 0) {
            if (row.restUp) {
                continue; // every level at its top: none below its MAXPOWER
            }
            CountVisits(row.count);
            for (std::int32_t w = 0; w < row.count; ++w) {
                if (row.levels[w] < row.weapons[w]->MAXPOWER) {
                    return true;
                }
            }
            continue;
        }
        if ((examined & (1 << r)) == 0 || row.count <= 0) {
            continue;
        }
        std::int32_t w = (switched & (1 << r)) != 0 ? row.target : row.selected;
        if (w < 0 || w >= row.count) {
            w = 0;
        }
        if (row.levels[w] < row.weapons[w]->MAXPOWER) {
            return true;
        }
    }
    return false;
}

// With POWERUPTYPE 0 all weapons of all rows change and the mask plays no part; otherwise only the
// selected weapon of each row in the mask does.
void ZT_PLAYER::ChangeWeaponLevels(std::int32_t delta, std::int32_t mask) {
    if (def == nullptr) {
        return;
    }
    const std::int32_t rowsOf = mask == 0 ? 0xF : mask;
    for (std::int32_t r = 0; r < 4; ++r) {
        ZT_WEAPON_ROW& row = rows[static_cast<std::size_t>(r)];
        if (row.count <= 0) {
            continue;
        }
        if (def->POWERUPTYPE == 0) {
            ChangeAllLevels(row, delta);
            // The row keeps its own copy of the selected weapon's level, and its shot slots are
            // built from that copy. Selecting the same weapon again refreshes both; without it the
            // row would go on firing the old level's bullets.
            SelectWeapon(r, row.selected, false);
            continue;
        }
        if ((rowsOf & (1 << r)) == 0) {
            continue;
        }
        const std::int32_t w = row.selected;
        row.SetLevel(w, AddWithin(row.levels[w], delta, row.weapons[w]->MAXPOWER));
        // A weapon marked SKIP that falls to level 0 gives way to the row's first: level 1 with a
        // delta of -1 ends with weapon 0 selected.
        const bool skipped = row.levels[w] == 0 && row.weapons[w]->SKIP;
        SelectWeapon(r, skipped ? 0 : w, false);
    }
}

// Keeps a running total of the records that scans go through. Callers add a row's count just
// before scanning it, so a row passed over by its rest flags adds nothing.
void ZT_PLAYER::CountVisits(std::int32_t weapons) noexcept {
    if (game != nullptr) {
        game->search.visits += weapons;
    }
}

void ZT_PLAYER::ChangeAllLevels(ZT_WEAPON_ROW& row, std::int32_t delta) {
    // A rise changes exactly the levels not at their top, a fall those not 0, a change by 0
    // those outside 0 and their top: a row the last change left at rest for it stays as it is.
    if ((delta > 0 && row.restUp) || (delta < 0 && row.restDown) || (delta == 0 && row.restStill)) {
        return;
    }
    CountVisits(row.count);
    bool up = true;
    bool down = true;
    for (std::int32_t w = 0; w < row.count; ++w) {
        // A negative MAXPOWER makes AddWithin return 0, so the top has to be 0 as well or `up`
        // could never hold. For tops 2 and 3 with levels 1 and 3, a rise by 1 gives 2 and 3:
        // `restUp` is set, and the next rise returns at once.
        const std::int32_t top = std::max(row.weapons[w]->MAXPOWER, 0);
        const std::int32_t level = AddWithin(row.levels[w], delta, row.weapons[w]->MAXPOWER);
        row.levels[w] = level;
        up = up && level == top;
        down = down && level == 0;
    }
    row.restUp = up;
    row.restDown = down;
    row.restStill = true; // every level is now within 0 and its top
}

// The order decides what survives a death. The item and the gauges come first, so bombs they give
// are kept, while life and combo they change are overwritten further down.
void ZT_PLAYER::OnDeath() {
    if (ship == nullptr || def == nullptr) {
        return;
    }
    if (const QD_OBJECT* item = def->DEADITEMGUID.Get<QD_OBJECT>()) {
        ApplyItem(ZT_ItemBlockOf(*item), item->ITEMGAUGE, false);
    }
    // The same ship lives on. Its "can be hit" attribute stays as the hit left it: the ship's
    // own scripts restore it, as stored games expect.
    ship->State &= ~ZT_STATE_DESTROYED;
    ship->Invincible = def->DEADMUTEK;
    for (std::int32_t g = 0; g < kGauges; ++g) {
        AddGauge(g, def->gauges[static_cast<std::size_t>(g)].INCREMENT[5]);
    }
    // Tested after the item has run: with no remains left, a death item that gives one raises the
    // count to 1, this takes it back to 0, and the continue screen stays away.
    if (remains > 0) {
        --remains;
    } else if (game != nullptr) {
        game->continueScreen.showing = true;
        game->continueScreen.phase = 0;
        // The counter falls back to 1 so that it does not start at 0 when the project has no frame
        // rate.
        game->continueScreen.counter = game->project->FPS != 0 ? game->project->FPS : 1;
    }
    ship->Life = maxLife;
    // A negative cursor, such as the -1 set by InitWeapons, stays as it is; any other goes back to
    // the first entry.
    if (powerUpCursor >= 0) {
        powerUpCursor = 0;
    }
    combo = 0;
    hitTimer = 0;
    graze = 0;
    ClearHistories();
    if (game != nullptr && game->host != nullptr) {
        game->host->AddTimeline(def->TITLE, "steam_death");
    }
}
