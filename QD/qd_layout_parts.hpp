#pragma once
// QD_LAYOUT_PARTS: the base of the 14 kinds of HUD layout part, with the two kinds that hold no
// reference (the screen and the play area) and the part factory.
//
// A part's node begins with the base records VISIBLE, INDEX, COLOR, RECTX, RECTY, RECTW, RECTH;
// every kind's Load and Save handle the base keys first, then their own. A kind's constructor
// gives the values of a new part; Load replaces every field its keys cover, with its own defaults
// for absent keys (so a part node without VISIBLE loads invisible).
//
// Application thread only.
#include <cstdint>
#include <memory>

class QD_LAYOUT;
class QD_NODE;

// Part kinds: the key INDEX of a part's node and QD_LAYOUT_PARTS::type.
enum QD_LAYOUT_PART_TYPE : std::int32_t {
    QD_PART_SCREEN = 0,
    QD_PART_TEXT = 1,
    QD_PART_MAIN = 2,
    QD_PART_SPRITE = 3,
    QD_PART_SCORE = 4,
    QD_PART_LEFT = 5,
    QD_PART_BOMB = 6,
    QD_PART_GAUGE = 7,
    QD_PART_RANKING = 8,
    QD_PART_WEAPON = 9,
    QD_PART_POW = 10,
    QD_PART_COMBO = 11,
    QD_PART_WORK = 12,
    QD_PART_SHOPITEM = 13,
};
inline constexpr std::int32_t QD_PART_TYPE_COUNT = 14;

class QD_LAYOUT_PARTS {
public:
    explicit QD_LAYOUT_PARTS(std::int32_t partType) noexcept : type(partType) {}
    QD_LAYOUT_PARTS(const QD_LAYOUT_PARTS&) = delete;
    QD_LAYOUT_PARTS& operator=(const QD_LAYOUT_PARTS&) = delete;
    virtual ~QD_LAYOUT_PARTS() = default;

    // Resolves the part's GUIDs and appends the assets the layout forwards the media protocol to.
    virtual void Link(QD_LAYOUT& /*layout*/) {}
    // Returns the kind's own fields to their defaults.
    virtual void Reset() {}
    // Copies the base fields, then the kind's own, from a part of the same class; resolved
    // pointers are copied as they are. Throws std::invalid_argument for a part of another class.
    void CopyFrom(const QD_LAYOUT_PARTS& other);
    virtual void Load(const QD_NODE& node);
    virtual void Save(QD_NODE& node) const;

    std::int32_t type;         // INDEX; a stored type outside 0 to 13 is kept as read
    std::int32_t RECTX = 0;    // screen pixels
    std::int32_t RECTY = 0;
    std::int32_t RECTW = 200;
    std::int32_t RECTH = 24;
    bool VISIBLE = true;
    std::uint32_t COLOR = 0xFFFFFFFF; // ARGB the part is drawn with

protected:
    // The kind's own part of CopyFrom; other is of this part's class.
    virtual void CopyOwn(const QD_LAYOUT_PARTS& /*other*/) {}
};

// The whole screen area; not drawn.
class QD_LAYOUT_SCREEN : public QD_LAYOUT_PARTS {
public:
    QD_LAYOUT_SCREEN() noexcept : QD_LAYOUT_PARTS(QD_PART_SCREEN) {}
};

// Where the runtime shows the play area.
class QD_LAYOUT_MAIN : public QD_LAYOUT_PARTS {
public:
    QD_LAYOUT_MAIN() noexcept : QD_LAYOUT_PARTS(QD_PART_MAIN) {
        RECTW = 384;
        RECTH = 480;
    }
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;

    std::int32_t PLAYER = 0;

protected:
    void CopyOwn(const QD_LAYOUT_PARTS& other) override;
};

// A new part of the type with the factory's values, or null for a type outside 0 to 13.
std::unique_ptr<QD_LAYOUT_PARTS> QD_CreateLayoutPart(std::int32_t type);
