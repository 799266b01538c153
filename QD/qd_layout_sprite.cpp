/*
 * Stores, copies and links the sprite, gauge, power-up and weapon parts. Load leaves a reference
 * as a GUID with a null pointer, and Link fills the pointer in later through the layout. Sprites
 * also go on the layout's referenced list, through which they receive Acquire and the other media
 * calls, while players are only resolved. Copying takes over GUID and pointer together but does
 * not touch that list.
 */
#include "QD/qd_layout_sprite.hpp"

#include <string>

#include "QD/qd_layout.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

namespace {

// Serves the player references as well as the sprites. An absent key gives GUID 0, and the null
// pointer drops whatever an earlier Link had set.
QD_MNG_REF ReadSpriteRef(const QD_NODE& node, const char* key) { return {QD_ReadInt(node, key, 0), nullptr}; }

// Row 3, slot 5 gives INDEX3_05. Load and Save both build their slot keys here, which keeps the
// stored names the same.
std::string SlotKey(std::int32_t row, std::int32_t slot) { return QD_KeyName("INDEX%d_%02d", row, slot); }

} // namespace

// A sprite that resolves to null is still appended; the layout skips null entries when forwarding.
void QD_LAYOUT_SPRITE::Link(QD_LAYOUT& layout) { layout.Reference(layout.Resolve(sprite)); }

void QD_LAYOUT_SPRITE::Load(const QD_NODE& node) {
    QD_LAYOUT_PARTS::Load(node);
    PTNNO = QD_ReadInt(node, "PTNNO", 0);
    ANGLE = QD_ReadInt(node, "ANGLE", 0);
    // An absent ZOOM loads as 0 percent, not as the 100 of a newly made part.
    ZOOM = QD_ReadInt(node, "ZOOM", 0);
    sprite = ReadSpriteRef(node, "SPRITEGUID");
}

void QD_LAYOUT_SPRITE::Save(QD_NODE& node) const {
    QD_LAYOUT_PARTS::Save(node);
    node.WriteInt("PTNNO", PTNNO);
    node.WriteInt("ANGLE", ANGLE);
    node.WriteInt("ZOOM", ZOOM);
    node.WriteInt("SPRITEGUID", sprite.GUID);
}

void QD_LAYOUT_SPRITE::CopyOwn(const QD_LAYOUT_PARTS& other) {
    const auto& from = static_cast<const QD_LAYOUT_SPRITE&>(other);
    PTNNO = from.PTNNO;
    ANGLE = from.ANGLE;
    ZOOM = from.ZOOM;
    sprite = from.sprite;
}

void QD_LAYOUT_GAUGE::Link(QD_LAYOUT& layout) { layout.Reference(layout.Resolve(sprite)); }

void QD_LAYOUT_GAUGE::Load(const QD_NODE& node) {
    QD_LAYOUT_PARTS::Load(node);
    GAUGENO = QD_ReadInt(node, "GAUGENO", 0);
    // Absent pattern keys load as 0, the reference that shows nothing, although a new gauge starts
    // with 1 for both.
    SPRITEIN = QD_ReadInt(node, "SPRITEIN", 0);
    SPRITEOUT = QD_ReadInt(node, "SPRITEOUT", 0);
    sprite = ReadSpriteRef(node, "SPRITEGUID");
    DIR = QD_ReadInt(node, "DIR", 0);
}

void QD_LAYOUT_GAUGE::Save(QD_NODE& node) const {
    QD_LAYOUT_PARTS::Save(node);
    node.WriteInt("GAUGENO", GAUGENO);
    node.WriteInt("SPRITEIN", SPRITEIN);
    node.WriteInt("SPRITEOUT", SPRITEOUT);
    node.WriteInt("SPRITEGUID", sprite.GUID);
    node.WriteInt("DIR", DIR);
}

void QD_LAYOUT_GAUGE::CopyOwn(const QD_LAYOUT_PARTS& other) {
    const auto& from = static_cast<const QD_LAYOUT_GAUGE&>(other);
    GAUGENO = from.GAUGENO;
    SPRITEIN = from.SPRITEIN;
    SPRITEOUT = from.SPRITEOUT;
    sprite = from.sprite;
    DIR = from.DIR;
}

void QD_LAYOUT_POW::Link(QD_LAYOUT& layout) { layout.Resolve(player); }

void QD_LAYOUT_POW::Load(const QD_NODE& node) {
    QD_LAYOUT_PARTS::Load(node);
    // The key names a sprite but the GUID is the player's; Save uses the same key, so both must
    // change together.
    player = ReadSpriteRef(node, "SPRITEGUID");
}

void QD_LAYOUT_POW::Save(QD_NODE& node) const {
    QD_LAYOUT_PARTS::Save(node);
    node.WriteInt("SPRITEGUID", player.GUID);
}

void QD_LAYOUT_POW::CopyOwn(const QD_LAYOUT_PARTS& other) { player = static_cast<const QD_LAYOUT_POW&>(other).player; }

void QD_LAYOUT_WEAPON::Link(QD_LAYOUT& layout) {
    layout.Resolve(sprite);
    layout.Resolve(player);
    // Reads the pointer that Resolve has just set, so it has to follow it.
    layout.Reference(sprite.mng);
}

void QD_LAYOUT_WEAPON::Load(const QD_NODE& node) {
    QD_LAYOUT_PARTS::Load(node);
    COLORS[0] = static_cast<std::uint32_t>(QD_ReadInt(node, "COLOR0", 0));
    COLORS[1] = static_cast<std::uint32_t>(QD_ReadInt(node, "COLOR1", 0));
    COLORS[2] = static_cast<std::uint32_t>(QD_ReadInt(node, "COLOR2", 0));
    // The pairing is easily swapped: WEAPONGUID holds the sprite of the slots and SPRITEGUID the
    // player. Save has to match it.
    sprite = ReadSpriteRef(node, "WEAPONGUID");
    player = ReadSpriteRef(node, "SPRITEGUID");
    POSENABLED = QD_ReadBool(node, "POSENABLED", false);
    WEAPONKIND = QD_ReadInt(node, "WEAPONKIND", 0);
    // Covers all 5 x 8 = 40 slots, and an absent key writes 0, so no slot keeps a value from an
    // earlier load.
    for (std::int32_t row = 0; row < kRows; ++row) {
        for (std::int32_t slot = 0; slot < kSlots; ++slot) {
            SLOTS[row][slot] = QD_ReadInt(node, SlotKey(row, slot), 0);
        }
    }
}

void QD_LAYOUT_WEAPON::Save(QD_NODE& node) const {
    QD_LAYOUT_PARTS::Save(node);
    node.WriteInt("COLOR0", static_cast<std::int32_t>(COLORS[0]));
    node.WriteInt("COLOR1", static_cast<std::int32_t>(COLORS[1]));
    node.WriteInt("COLOR2", static_cast<std::int32_t>(COLORS[2]));
    node.WriteInt("WEAPONGUID", sprite.GUID);
    node.WriteInt("SPRITEGUID", player.GUID);
    node.WriteInt("WEAPONKIND", WEAPONKIND);
    node.WriteBool("POSENABLED", POSENABLED);
    for (std::int32_t row = 0; row < kRows; ++row) {
        for (std::int32_t slot = 0; slot < kSlots; ++slot) {
            node.WriteInt(SlotKey(row, slot), SLOTS[row][slot]);
        }
    }
}

void QD_LAYOUT_WEAPON::CopyOwn(const QD_LAYOUT_PARTS& other) {
    const auto& from = static_cast<const QD_LAYOUT_WEAPON&>(other);
    // COLORS and SLOTS are std::array members, so plain assignment copies their contents and the
    // two parts share no storage.
    COLORS = from.COLORS;
    sprite = from.sprite;
    player = from.player;
    WEAPONKIND = from.WEAPONKIND;
    POSENABLED = from.POSENABLED;
    SLOTS = from.SLOTS;
}
