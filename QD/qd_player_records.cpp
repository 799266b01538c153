/*
 * Reads and writes the records that make up a player ship: shots, weapons, panel entries, gauges
 * and options. Each Load sets the stored fields from a node, using a default where a key is
 * absent, and Save writes the same keys back. A weapon also creates its shots, one for each
 * indexed child, after charging them to the load budget. Several values that serve as indexes or
 * limits are brought into range while loading. Shots and options finish by deriving their copies
 * turned by 90 degrees, and references stay bare GUIDs until the ship's Link resolves them.
 */
#include "QD/qd_player_records.hpp"

#include <algorithm>
#include <cstdint>

#include "QD/qd_load_budget.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_read_bounded.hpp"
#include "framework/core/values/int_arith.hpp"

namespace {

// Makes an unresolved reference: the stored GUID with a null pointer. An absent key gives GUID 0,
// the same as a cleared reference.
QD_MNG_REF ReadRef(const QD_NODE& node, std::string_view key) {
    return {QD_ReadInt(node, key, 0), nullptr};
}

// The rotated copies turn stored values that may be any 32-bit number; like every sum of the
// game's values they wrap at 32 bits (-INT_MIN is INT_MIN).
using hvn::detail::WrapAdd;
using hvn::detail::WrapNeg;

} // namespace

// ---- shot --------------------------------------------------------------------------------------

void QD_PLAYER_SHOT::Load(const QD_NODE& node) {
    OBJGUID = ReadRef(node, "OBJGUID");
    SNDGUID = ReadRef(node, "SNDGUID");
    LEVEL = QD_ReadInt(node, "LEVEL", 0);
    REPEAT = QD_ReadInt(node, "REPEAT", 0);
    DELAY = QD_ReadInt(node, "DELAY", 0);
    PTNNO = QD_ReadInt(node, "PTNNO", 0);
    OFFSETX = QD_ReadInt(node, "OFFSETX", 0);
    OFFSETY = QD_ReadInt(node, "OFFSETY", 0);
    SPEEDX = QD_ReadInt(node, "SPEEDX", 0);
    SPEEDY = QD_ReadInt(node, "SPEEDY", 0);
    POWER = QD_ReadInt(node, "POWER", 0);
    WINDER = QD_ReadInt(node, "WINDER", 0);
    SWING = QD_ReadInt(node, "SWING", 0);
    SWINGS = QD_ReadInt(node, "SWINGS", 0);
    SWINGE = QD_ReadInt(node, "SWINGE", 0);
    SWINGTIME = QD_ReadInt(node, "SWINGTIME", 0);
    SHOTMAX = QD_ReadInt(node, "SHOTMAX", 0);
    SHOTMIN = QD_ReadInt(node, "SHOTMIN", 0);
    GAUGE = QD_ReadInt(node, "GAUGE", 0);
    // The runtime indexes its gauges by GAUGESEL - 1: an unknown gauge requires none.
    GAUGESEL = QD_ReplaceLoaded(QD_ReadInt(node, "GAUGESEL", 0), 0, QD_kPlayerGauges, 0, "GAUGESEL");
    // Both coordinates must have been read before this point. An offset of (10, -20) turns into
    // (20, 10), and a speed of (0, -800) into (800, 0). Code that changes an offset or speed after
    // loading has to derive these again.
    rotatedOffsetX = WrapNeg(OFFSETY);
    rotatedOffsetY = OFFSETX;
    rotatedSpeedX = WrapNeg(SPEEDY);
    rotatedSpeedY = SPEEDX;
}

void QD_PLAYER_SHOT::Save(QD_NODE& node) const {
    node.WriteInt("OBJGUID", OBJGUID.GUID);
    node.WriteInt("SNDGUID", SNDGUID.GUID);
    node.WriteInt("LEVEL", LEVEL);
    node.WriteInt("REPEAT", REPEAT);
    node.WriteInt("DELAY", DELAY);
    node.WriteInt("PTNNO", PTNNO);
    node.WriteInt("OFFSETX", OFFSETX);
    node.WriteInt("OFFSETY", OFFSETY);
    node.WriteInt("SPEEDX", SPEEDX);
    node.WriteInt("SPEEDY", SPEEDY);
    node.WriteInt("POWER", POWER);
    node.WriteInt("WINDER", WINDER);
    node.WriteInt("SWING", SWING);
    node.WriteInt("SWINGS", SWINGS);
    node.WriteInt("SWINGE", SWINGE);
    node.WriteInt("SWINGTIME", SWINGTIME);
    node.WriteInt("SHOTMAX", SHOTMAX);
    node.WriteInt("SHOTMIN", SHOTMIN);
    node.WriteInt("GAUGE", GAUGE);
    // A value that Load replaced is stored as replaced: a GAUGESEL of 5 in the data comes back out
    // as 0.
    node.WriteInt("GAUGESEL", GAUGESEL);
}

// ---- weapon ------------------------------------------------------------------------------------

void QD_PLAYER_WEAPON::Load(const QD_NODE& node, QD_LOAD_BUDGET* budget) {
    // Shots are appended below, so those of an earlier Load have to go first.
    Clear();
    NAME = QD_ReadString(node, "NAME", "");
    MAXPOWER = QD_ReadInt(node, "MAXPOWER", 0);
    // The kind is taken as stored, without a range check. QD_PLAYER::Load makes that check
    // afterwards and drops the weapon if it fails, so any other caller has to do the same.
    KIND = QD_ReadInt(node, "KIND", 0);
    SUBTYPE = QD_ReadInt(node, "SUBTYPE", 0);
    OPTIONID = QD_ReadInt(node, "OPTIONID", 0);
    SKIP = QD_ReadBool(node, "SKIP", false);
    // Shot children absent from the data still make shots, so the count alone decides the cost.
    const std::int32_t count = QD_ChargedRecords(budget, QD_ReadCount(node, "BULLETNUM"),
                                                 sizeof(QD_PLAYER_SHOT) + sizeof(void*), "weapon shots");
    // Space is reserved from the charged count, not from the raw BULLETNUM. The count must not be
    // negative, since the cast would turn -1 into an enormous size.
    shots.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        auto shot = std::make_unique<QD_PLAYER_SHOT>();
        // No shot is skipped, so position i in the vector matches child i, unlike the weapons of a
        // ship.
        shot->Load(*node.FindIndexedChild("BULLET", i));
        shots.push_back(std::move(shot));
    }
}

void QD_PLAYER_WEAPON::Save(QD_NODE& node) const {
    node.WriteString("NAME", NAME);
    node.WriteInt("MAXPOWER", MAXPOWER);
    node.WriteInt("KIND", KIND);
    node.WriteInt("SUBTYPE", SUBTYPE);
    node.WriteInt("OPTIONID", OPTIONID);
    node.WriteBool("SKIP", SKIP);
    // The count and the child indexes both come from the vector. If the budget cut the list from
    // five shots to three, BULLETNUM is written as 3 with children 0 to 2.
    node.WriteInt("BULLETNUM", static_cast<std::int32_t>(shots.size()));
    for (std::size_t i = 0; i < shots.size(); ++i) {
        shots[i]->Save(*node.CreateIndexedChild("BULLET", static_cast<std::int32_t>(i)));
    }
}

// ---- power-up panel entry ----------------------------------------------------------------------

void QD_PLAYER_POW::Load(const QD_NODE& node) {
    NAME.clear();
    SEGUID = {};
    PTNNO = QD_ReadInt(node, "PTNNO", 0);
    SEGUID = ReadRef(node, "SEGUID");
    // This counts gauges from 0, so a stored 3 is clamped to 2. A shot's GAUGESEL counts from 1
    // with 0 for none, and there an unknown number is replaced by 0 instead of moving to the
    // nearest gauge.
    ITEMGAUGE = QD_ClampLoaded(QD_ReadInt(node, "ITEMGAUGE", 0), 0, QD_kPlayerGauges - 1, "ITEMGAUGE");
    NAME = QD_ReadString(node, "NAME", "");
    // The parameter is read even when its effect is off, so a disabled item keeps its number
    // through a load and a save. Item 5 uses ITEM_ENABLED05 and ITEM_PARAM05.
    for (std::int32_t i = 0; i < kItems; ++i) {
        const auto at = static_cast<std::size_t>(i);
        ITEM_ENABLED[at] = QD_ReadBool(node, QD_KeyName("ITEM_ENABLED%02d", i), false);
        ITEM_PARAM[at] = QD_ReadInt(node, QD_KeyName("ITEM_PARAM%02d", i), 0);
    }
}

void QD_PLAYER_POW::Save(QD_NODE& node) const {
    node.WriteInt("PTNNO", PTNNO);
    node.WriteInt("SEGUID", SEGUID.GUID);
    node.WriteInt("ITEMGAUGE", ITEMGAUGE);
    node.WriteString("NAME", NAME);
    for (std::int32_t i = 0; i < kItems; ++i) {
        const auto at = static_cast<std::size_t>(i);
        node.WriteBool(QD_KeyName("ITEM_ENABLED%02d", i), ITEM_ENABLED[at]);
        node.WriteInt(QD_KeyName("ITEM_PARAM%02d", i), ITEM_PARAM[at]);
    }
}

// ---- gauge -------------------------------------------------------------------------------------

void QD_PLAYER_GAUGE::Load(const QD_NODE& node) {
    ENABLED = QD_ReadBool(node, "ENABLED", false);
    SUPPRESSDEC = QD_ReadBool(node, "SUPPRESSDEC", false);
    TITLE = QD_ReadString(node, "TITLE", "");
    MAX = QD_ReadInt(node, "MAX", 0);
    // Both characters are read whatever the ENABLED flags say. QD_PLAYER links and collects them
    // without looking at those flags, so a disabled gauge still brings in its characters' assets.
    OBJGUID = ReadRef(node, "OBJGUID");
    MINOBJGUID = ReadRef(node, "MINOBJGUID");
    ENABLEDMAX = QD_ReadBool(node, "ENABLEDMAX", false);
    ENABLEDMIN = QD_ReadBool(node, "ENABLEDMIN", false);
    // The effects at the maximum and at 0 are parallel arrays of the same length and share this
    // loop. The increments have a length of their own and need a second one.
    for (std::int32_t i = 0; i < kEffects; ++i) {
        const auto at = static_cast<std::size_t>(i);
        EFFECT[at] = QD_ReadBool(node, QD_KeyName("EFFECT%02d", i), false);
        MINEFFECT[at] = QD_ReadBool(node, QD_KeyName("MINEFFECT%02d", i), false);
    }
    for (std::int32_t i = 0; i < kIncrements; ++i) {
        INCREMENT[static_cast<std::size_t>(i)] = QD_ReadInt(node, QD_KeyName("INCREMENT%02d", i), 0);
    }
}

void QD_PLAYER_GAUGE::Save(QD_NODE& node) const {
    node.WriteBool("ENABLED", ENABLED);
    node.WriteBool("SUPPRESSDEC", SUPPRESSDEC);
    node.WriteString("TITLE", TITLE);
    node.WriteInt("MAX", MAX);
    node.WriteInt("OBJGUID", OBJGUID.GUID);
    node.WriteInt("MINOBJGUID", MINOBJGUID.GUID);
    node.WriteBool("ENABLEDMAX", ENABLEDMAX);
    node.WriteBool("ENABLEDMIN", ENABLEDMIN);
    for (std::int32_t i = 0; i < kEffects; ++i) {
        const auto at = static_cast<std::size_t>(i);
        node.WriteBool(QD_KeyName("EFFECT%02d", i), EFFECT[at]);
        node.WriteBool(QD_KeyName("MINEFFECT%02d", i), MINEFFECT[at]);
    }
    for (std::int32_t i = 0; i < kIncrements; ++i) {
        node.WriteInt(QD_KeyName("INCREMENT%02d", i), INCREMENT[static_cast<std::size_t>(i)]);
    }
}

// ---- option ------------------------------------------------------------------------------------

void QD_PLAYER_OPTION::Rotate() {
    // The result is computed from placements alone, so calling this twice does not turn anything
    // further. It has to run again after any change to placements.
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const Placement& p = placements[i];
        // The first default placement, 32 pixels along x at angle 0, becomes (0, 32) at angle 90.
        // Angles are not brought back below 360, so 300 gives 390. The speed is a rate of
        // rotation, which a turn of the whole ship leaves as it is.
        rotated[i] = {WrapNeg(p.y), p.x, WrapAdd(p.angle, 90), p.speed};
    }
}

void QD_PLAYER_OPTION::Load(const QD_NODE& node) {
    COMMON = QD_ReadBool(node, "COMMON", false);
    AUTOROLL = QD_ReadBool(node, "AUTOROLL", false);
    PRESSB = QD_ReadBool(node, "PRESSB", false);
    PARAMB = QD_ReadBool(node, "PARAMB", false);
    ADJUSTPOS = QD_ReadBool(node, "ADJUSTPOS", false);
    ADJUSTANG = QD_ReadBool(node, "ADJUSTANG", false);
    TYPE = QD_ReadInt(node, "TYPE", 0);
    DIR = QD_ReadInt(node, "DIR", 0);
    MOVEDELAY = QD_ReadInt(node, "MOVEDELAY", 0);
    TRACEDELAY = QD_ReadInt(node, "TRACEDELAY", 0);
    SWITCHNUM = QD_ReadInt(node, "SWITCHNUM", 0);
    OBJECTGUID0 = ReadRef(node, "OBJECTGUID0");
    PARAM_A = QD_ReadInt(node, "PARAM_A", 0);
    PARAM_B = QD_ReadInt(node, "PARAM_B", 0);
    // Zero, a negative number or an absent key means all four placements. This has to come before
    // the clamp, which would raise such a value to 1 instead.
    if (SWITCHNUM <= 0) {
        SWITCHNUM = kPlacements;
    }
    // The runtime indexes the placements below SWITCHNUM.
    SWITCHNUM = QD_ClampLoaded(SWITCHNUM, 1, kPlacements, "SWITCHNUM");
    // All four placements are read even when SWITCHNUM is lower, so the unused ones survive a load
    // and a save.
    for (std::int32_t i = 0; i < kPlacements; ++i) {
        Placement& p = placements[static_cast<std::size_t>(i)];
        p.x = QD_ReadInt(node, QD_KeyName("OFFSET_X%02d", i), 0);
        p.y = QD_ReadInt(node, QD_KeyName("OFFSET_Y%02d", i), 0);
        p.angle = QD_ReadInt(node, QD_KeyName("OFFSET_ANG%02d", i), 0);
        p.speed = QD_ReadInt(node, QD_KeyName("OFFSET_SPD%02d", i), 0);
    }
    // The constructor has already turned the default placements. Without this call the rotated
    // copies would still hold those defaults and not the positions just read.
    Rotate();
}

void QD_PLAYER_OPTION::Save(QD_NODE& node) const {
    node.WriteBool("COMMON", COMMON);
    node.WriteBool("AUTOROLL", AUTOROLL);
    node.WriteBool("PRESSB", PRESSB);
    node.WriteBool("PARAMB", PARAMB);
    node.WriteBool("ADJUSTPOS", ADJUSTPOS);
    node.WriteBool("ADJUSTANG", ADJUSTANG);
    node.WriteInt("TYPE", TYPE);
    node.WriteInt("DIR", DIR);
    node.WriteInt("MOVEDELAY", MOVEDELAY);
    node.WriteInt("TRACEDELAY", TRACEDELAY);
    // After a Load this lies between 1 and 4, so data that left it out or held 0 is written back
    // with an explicit 4.
    node.WriteInt("SWITCHNUM", SWITCHNUM);
    node.WriteInt("OBJECTGUID0", OBJECTGUID0.GUID);
    node.WriteInt("PARAM_A", PARAM_A);
    node.WriteInt("PARAM_B", PARAM_B);
    // The unturned placements are the ones stored. Writing the rotated copies in their place would
    // turn them once more on the next load.
    for (std::int32_t i = 0; i < kPlacements; ++i) {
        const Placement& p = placements[static_cast<std::size_t>(i)];
        node.WriteInt(QD_KeyName("OFFSET_X%02d", i), p.x);
        node.WriteInt(QD_KeyName("OFFSET_Y%02d", i), p.y);
        node.WriteInt(QD_KeyName("OFFSET_ANG%02d", i), p.angle);
        node.WriteInt(QD_KeyName("OFFSET_SPD%02d", i), p.speed);
    }
}
