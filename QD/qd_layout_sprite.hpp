#pragma once
// HUD layout parts drawn with sprite patterns: a single pattern or animation, a gauge, the first
// player's power-up list and the first player's weapon slots.
//
// A pattern reference n > 0 is the sprite's pattern n (counted from 1), 0 is nothing, and
// -(k + 1) plays the sprite's animation k.
//
// Application thread only.
#include <array>
#include <cstdint>

#include "QD/qd_layout_parts.hpp"
#include "QD/qd_mng.hpp"

// One pattern or animation at the part's top-left corner, rotated and scaled, in the part's colour.
class QD_LAYOUT_SPRITE : public QD_LAYOUT_PARTS {
public:
    QD_LAYOUT_SPRITE() : QD_LAYOUT_PARTS(QD_PART_SPRITE) {}
    void Link(QD_LAYOUT& layout) override;
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;

    std::int32_t PTNNO = 0;  // pattern reference
    std::int32_t ANGLE = 0;  // degrees
    std::int32_t ZOOM = 100; // percent
    QD_MNG_REF sprite;       // SPRITEGUID: a QD_SPRITE

protected:
    void CopyOwn(const QD_LAYOUT_PARTS& other) override;
};

// A gauge: the frame pattern, then the fill pattern cut to the ratio in the direction DIR.
class QD_LAYOUT_GAUGE : public QD_LAYOUT_PARTS {
public:
    QD_LAYOUT_GAUGE() : QD_LAYOUT_PARTS(QD_PART_GAUGE) {}
    void Link(QD_LAYOUT& layout) override;
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;

    // 0 to 2: the first player's gauge of that number; 3 and 4: the runtime's two life ratios;
    // anything else shows nothing.
    std::int32_t GAUGENO = 0;
    std::int32_t SPRITEIN = 1;  // pattern reference of the fill
    std::int32_t SPRITEOUT = 1; // pattern reference of the frame, drawn under the fill
    QD_MNG_REF sprite;          // SPRITEGUID: a QD_SPRITE
    std::int32_t DIR = 0;       // the fill grows from 0 the left, 1 the right, 2 the top, 3 the bottom

protected:
    void CopyOwn(const QD_LAYOUT_PARTS& other) override;
};

// The first player's power-up list, drawn with the player definition's own sprite and colours.
class QD_LAYOUT_POW : public QD_LAYOUT_PARTS {
public:
    QD_LAYOUT_POW() : QD_LAYOUT_PARTS(QD_PART_POW) {}
    // Resolves the player; references nothing.
    void Link(QD_LAYOUT& layout) override;
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;

    QD_MNG_REF player; // SPRITEGUID: a QD_PLAYER; when set the part shows only for that player

protected:
    void CopyOwn(const QD_LAYOUT_PARTS& other) override;
};

// The first player's weapon slots of one weapon set.
class QD_LAYOUT_WEAPON : public QD_LAYOUT_PARTS {
public:
    static constexpr std::int32_t kRows = 5;
    static constexpr std::int32_t kSlots = 8;

    QD_LAYOUT_WEAPON() : QD_LAYOUT_PARTS(QD_PART_WEAPON) {}
    // Resolves the sprite and the player; references only the sprite.
    void Link(QD_LAYOUT& layout) override;
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;

    // COLOR0 to COLOR2: ARGB of a skipped slot, of an unselected one and of the selected one.
    std::array<std::uint32_t, 3> COLORS = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    QD_MNG_REF sprite;           // WEAPONGUID: the QD_SPRITE of the slots; nothing is shown without it
    QD_MNG_REF player;           // SPRITEGUID: a QD_PLAYER; when set the part shows only for it
    std::int32_t WEAPONKIND = 0; // the weapon set shown
    bool POSENABLED = false;     // slots placed by rows 3 and 4 instead of side by side
    // "INDEX%d_%02d" of row and slot: rows 0 to 2 the pattern (from 1) of each slot in the three
    // states, rows 3 and 4 the slot's x and y from the part's top-left corner.
    std::array<std::array<std::int32_t, kSlots>, kRows> SLOTS{};

protected:
    void CopyOwn(const QD_LAYOUT_PARTS& other) override;
};
