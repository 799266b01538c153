/*
 * Loads, saves and links a player ship definition and prepares the list of assets it needs for
 * play. Load reads references as bare GUIDs, Link resolves them, and CollectObjects then skips the
 * shot, gauge and option characters that are still unresolved, so the three have to run in that
 * order. CollectObjects leaves its result in assets, which Acquire, IsReady, Finish and Release
 * hand to the shared helpers. Save writes the keys Load reads, under the current version number.
 */
#include "QD/qd_player.hpp"

#include "QD/qd_button.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_read_bounded.hpp"

// A new ship has its first button function on button 1, the others on none, and full speed in
// every direction. These values do not outlast a Load, where a missing BUTTON key reads as 0
// rather than 1.
QD_PLAYER::QD_PLAYER() {
    kind = KIND;
    BUTTON[0] = 1;
    SPDRATIO.fill(100);
}

void QD_PLAYER::Clear() {
    OBJGUID = {};
    DEADITEMGUID = {};
    POWSPRITE = {};
    weapons.clear();
    pows.clear();
    for (QD_PLAYER_GAUGE& gauge : gauges) {
        gauge.OBJGUID = {};
        gauge.MINOBJGUID = {};
    }
    for (QD_PLAYER_OPTION& option : options) {
        option.Reset();
    }
    objects.Clear();
    // The assets are derived from the objects and go with them. Release walks this list, so after
    // this point it finds nothing to release.
    assets.clear();
}

void QD_PLAYER::Load(const QD_NODE& node) {
    // Weapons and panel entries are appended below, so without this a second Load on the same ship
    // would keep both sets.
    Clear();
    QD_MNG::Load(node);

    // Data without VER counts as version 0, so its button numbers are renumbered below.
    const std::int32_t version = QD_ReadInt(node, "VER", 0);
    OBJGUID = {QD_ReadInt(node, "OBJGUID", 0), nullptr};
    DEADITEMGUID = {QD_ReadInt(node, "DEADITEMGUID", 0), nullptr};
    // Levels count from 0, so the limit is the last index of speeds and a stored 9 loads as 7. The
    // option values below are amounts, so they may reach the full 8.
    MAXSPEED = QD_ClampLoaded(QD_ReadInt(node, "MAXSPEED", 0), 0, kSpeedLevels - 1, "MAXSPEED");
    MAXPOWER = QD_ReadInt(node, "MAXPOWER", 0);
    SUPMAIN = QD_ReadInt(node, "SUPMAIN", 0);
    SUPALL = QD_ReadInt(node, "SUPALL", 0);
    BOMBMUTEK = QD_ReadInt(node, "BOMBMUTEK", 0);
    DEADMUTEK = QD_ReadInt(node, "DEADMUTEK", 0);
    MAXOPTION = QD_ClampLoaded(QD_ReadInt(node, "MAXOPTION", 0), 0, QD_kPlayerOptions, "MAXOPTION");
    INITOPTION = QD_ClampLoaded(QD_ReadInt(node, "INITOPTION", 0), 0, QD_kPlayerOptions, "INITOPTION");
    POWERUPTYPE = QD_ReadInt(node, "POWERUPTYPE", 0);
    POWSPRITE = {QD_ReadInt(node, "POWSPRITE", 0), nullptr};
    BASEPTNNO = QD_ReadInt(node, "BASEPTNNO", 0);
    BTNPRESS = QD_ReadInt(node, "BTNPRESS", 0);
    BTNSLOW = QD_ReadInt(node, "BTNSLOW", 0);
    BTNBURST = QD_ReadInt(node, "BTNBURST", 0);
    // The default of -1 has all 32 bits set, so a missing colour becomes 0xFFFFFFFF, opaque white.
    // The cast keeps the bits of a negative stored number.
    COLOR0 = static_cast<std::uint32_t>(QD_ReadInt(node, "COLOR0", -1));
    COLOR1 = static_cast<std::uint32_t>(QD_ReadInt(node, "COLOR1", -1));
    SPEEDLOOP = QD_ReadBool(node, "SPEEDLOOP", false);
    POWDIS = QD_ReadBool(node, "POWDIS", false);
    DISABLE90 = QD_ReadBool(node, "DISABLE90", true);

    for (std::int32_t i = 0; i < kSpeedLevels; ++i) {
        Speed& speed = speeds[static_cast<std::size_t>(i)];
        speed.normal = QD_ReadInt(node, QD_KeyName("SPDNOR%02d", i), 0);
        // SPDMIN holds the slow speed and SPDMAX the fast one. Level 3 reads SPDNOR03, SPDMIN03
        // and SPDMAX03.
        speed.slow = QD_ReadInt(node, QD_KeyName("SPDMIN%02d", i), 0);
        speed.fast = QD_ReadInt(node, QD_KeyName("SPDMAX%02d", i), 0);
    }
    for (std::int32_t i = 0; i < kDirections; ++i) {
        PATTERN[static_cast<std::size_t>(i)] = QD_ReadInt(node, QD_KeyName("PATTERN%02d", i), 0);
        // A missing ratio reads as 100 percent, which leaves the speed in that direction unscaled.
        SPDRATIO[static_cast<std::size_t>(i)] = QD_ReadInt(node, QD_KeyName("SPDRATIO%02d", i), 100);
    }
    for (std::int32_t i = 0; i < kButtons; ++i) {
        const std::int32_t button = QD_ReadInt(node, QD_KeyName("BUTTON%02d", i), 0);
        BUTTON[static_cast<std::size_t>(i)] = version < 2 ? QD_RenumberButton(button) : button;
    }

    // The charge covers each record and the pointer the vector keeps for it, and is made before
    // any weapon is built. The loop runs to the returned count, not to the stored one.
    const std::int32_t weaponCount =
        ChargedRecords(QD_ReadCount(node, "WEAPONNUM"), sizeof(QD_PLAYER_WEAPON) + sizeof(void*), "player weapons");
    for (std::int32_t i = 0; i < weaponCount; ++i) {
        auto weapon = std::make_unique<QD_PLAYER_WEAPON>();
        // The budget goes along because the charge above does not cover the weapon's shots, whose
        // number is known only once its node is read.
        weapon->Load(*node.FindIndexedChild("WEAPON", i), LoadBudget());
        // The runtime keeps one weapon row per kind; a weapon of no row could never be used.
        if (QD_ReplaceLoaded(weapon->KIND, 0, QD_PLAYER_WEAPON::kKinds - 1, -1, "weapon KIND") < 0) {
            // A skipped weapon leaves no gap. Kinds 0, 7 and 2 give two weapons, and Save then
            // writes them as children 0 and 1 with a WEAPONNUM of 2.
            continue;
        }
        weapons.push_back(std::move(weapon));
    }
    const std::int32_t powCount =
        ChargedRecords(QD_ReadCount(node, "POWNUM"), sizeof(QD_PLAYER_POW) + sizeof(void*), "power-up panels");
    for (std::int32_t i = 0; i < powCount; ++i) {
        auto pow = std::make_unique<QD_PLAYER_POW>();
        pow->Load(*node.FindIndexedChild("POW", i));
        pows.push_back(std::move(pow));
    }
    // Gauges and options are fixed arrays with no stored count, so every slot is overwritten here.
    for (std::int32_t i = 0; i < QD_kPlayerGauges; ++i) {
        gauges[static_cast<std::size_t>(i)].Load(*node.FindIndexedChild("GAUGE", i));
    }
    for (std::int32_t i = 0; i < QD_kPlayerOptions; ++i) {
        options[static_cast<std::size_t>(i)].Load(*node.FindIndexedChild("OPTION", i));
    }
}

void QD_PLAYER::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    // The current version is written, not the one that was read. Load has already renumbered old
    // buttons, and a lower number here would have them renumbered a second time.
    node.WriteInt("VER", kVersion);
    node.WriteInt("OBJGUID", OBJGUID.GUID);
    node.WriteInt("DEADITEMGUID", DEADITEMGUID.GUID);
    node.WriteInt("MAXSPEED", MAXSPEED);
    node.WriteInt("MAXPOWER", MAXPOWER);
    node.WriteInt("SUPMAIN", SUPMAIN);
    node.WriteInt("SUPALL", SUPALL);
    node.WriteInt("BOMBMUTEK", BOMBMUTEK);
    node.WriteInt("DEADMUTEK", DEADMUTEK);
    node.WriteInt("MAXOPTION", MAXOPTION);
    node.WriteInt("INITOPTION", INITOPTION);
    node.WriteInt("POWERUPTYPE", POWERUPTYPE);
    node.WriteInt("POWSPRITE", POWSPRITE.GUID);
    node.WriteInt("BASEPTNNO", BASEPTNNO);
    node.WriteInt("BTNPRESS", BTNPRESS);
    node.WriteInt("BTNSLOW", BTNSLOW);
    node.WriteInt("BTNBURST", BTNBURST);
    // The cast keeps the bits, so 0xFFFFFFFF is stored as -1, the same value Load assumes for a
    // missing key.
    node.WriteInt("COLOR0", static_cast<std::int32_t>(COLOR0));
    node.WriteInt("COLOR1", static_cast<std::int32_t>(COLOR1));
    node.WriteBool("SPEEDLOOP", SPEEDLOOP);
    node.WriteBool("POWDIS", POWDIS);
    node.WriteBool("DISABLE90", DISABLE90);
    for (std::int32_t i = 0; i < kSpeedLevels; ++i) {
        const Speed& speed = speeds[static_cast<std::size_t>(i)];
        node.WriteInt(QD_KeyName("SPDNOR%02d", i), speed.normal);
        node.WriteInt(QD_KeyName("SPDMIN%02d", i), speed.slow);
        node.WriteInt(QD_KeyName("SPDMAX%02d", i), speed.fast);
    }
    for (std::int32_t i = 0; i < kDirections; ++i) {
        node.WriteInt(QD_KeyName("PATTERN%02d", i), PATTERN[static_cast<std::size_t>(i)]);
        node.WriteInt(QD_KeyName("SPDRATIO%02d", i), SPDRATIO[static_cast<std::size_t>(i)]);
    }
    for (std::int32_t i = 0; i < kButtons; ++i) {
        node.WriteInt(QD_KeyName("BUTTON%02d", i), BUTTON[static_cast<std::size_t>(i)]);
    }
    node.WriteInt("WEAPONNUM", static_cast<std::int32_t>(weapons.size()));
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        weapons[i]->Save(*node.CreateIndexedChild("WEAPON", static_cast<std::int32_t>(i)));
    }
    node.WriteInt("POWNUM", static_cast<std::int32_t>(pows.size()));
    for (std::size_t i = 0; i < pows.size(); ++i) {
        pows[i]->Save(*node.CreateIndexedChild("POW", static_cast<std::int32_t>(i)));
    }
    for (std::int32_t i = 0; i < QD_kPlayerGauges; ++i) {
        gauges[static_cast<std::size_t>(i)].Save(*node.CreateIndexedChild("GAUGE", i));
    }
    for (std::int32_t i = 0; i < QD_kPlayerOptions; ++i) {
        options[static_cast<std::size_t>(i)].Save(*node.CreateIndexedChild("OPTION", i));
    }
}

// Every reference held by the ship or its records is visited by hand. One added to a record needs
// a line here, and a character also needs one in CollectObjects.
void QD_PLAYER::Link() {
    QD_Link(*this, OBJGUID);
    QD_Link(*this, DEADITEMGUID);
    QD_Link(*this, POWSPRITE);
    for (const auto& weapon : weapons) {
        for (const auto& shot : weapon->shots) {
            QD_Link(*this, shot->OBJGUID);
            QD_Link(*this, shot->SNDGUID);
        }
    }
    for (QD_PLAYER_GAUGE& gauge : gauges) {
        QD_Link(*this, gauge.OBJGUID);
        QD_Link(*this, gauge.MINOBJGUID);
    }
    for (QD_PLAYER_OPTION& option : options) {
        QD_Link(*this, option.OBJECTGUID0);
    }
    for (const auto& pow : pows) {
        QD_Link(*this, pow->SEGUID);
    }
}

// Takes the list as CollectObjects last built it. Before that call the list is empty and nothing
// is acquired.
void QD_PLAYER::Acquire() {
    QD_AcquireAll(assets);
}

// Expects the list that Acquire used, so CollectObjects must not rebuild it between the two calls.
void QD_PLAYER::Release() {
    QD_ReleaseAll(assets);
}

bool QD_PLAYER::IsReady() {
    return QD_AllReady(assets);
}

void QD_PLAYER::Finish() {
    QD_FinishAll(assets);
}

void QD_PLAYER::CollectObjects() {
    objects.Clear();
    const auto add = [this](const QD_GUIDREF& ref) { QD_CollectAndExpand(objects, ref, QD_COLLECT_TEXT_FONTS::No); };
    // The ship itself, its dead item and its panel sprite stand in the list even when unresolved.
    add(OBJGUID);
    add(DEADITEMGUID);
    // The panel sprite is added directly, without the expansion the characters get.
    objects.Add(POWSPRITE);
    for (const auto& weapon : weapons) {
        for (const auto& shot : weapon->shots) {
            // From here on a character is listed only if Link has resolved it, so an unset GUID
            // adds no empty entry.
            if (shot->OBJGUID.mng != nullptr) {
                add(shot->OBJGUID);
            }
        }
    }
    for (const QD_PLAYER_GAUGE& gauge : gauges) {
        if (gauge.OBJGUID.mng != nullptr) {
            add(gauge.OBJGUID);
        }
        if (gauge.MINOBJGUID.mng != nullptr) {
            add(gauge.MINOBJGUID);
        }
    }
    for (const QD_PLAYER_OPTION& option : options) {
        if (option.OBJECTGUID0.mng != nullptr) {
            add(option.OBJECTGUID0);
        }
    }
    // This has to come last, when the object list is complete. Shots that share a bullet character
    // still yield its asset once.
    assets = QD_DistinctAssets(objects);
}
