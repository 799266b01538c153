#pragma once
// HUD layout parts drawn as text with a bitmap font (the part's font, or the project's system font
// when it has none): a fixed text, the first player's score, lives, bombs and combo count, and a
// work variable's value. Fonts and sprites are referenced by GUID and resolved by Link.
//
// Application thread only.
#include <cstdint>
#include <string>

#include "QD/qd_layout_parts.hpp"
#include "QD/qd_mng.hpp"

// A fixed text.
class QD_LAYOUT_TEXT : public QD_LAYOUT_PARTS {
public:
    QD_LAYOUT_TEXT() : QD_LAYOUT_PARTS(QD_PART_TEXT) {}
    void Link(QD_LAYOUT& layout) override;
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;

    std::string STRING = "TEXT"; // code page 932 bytes
    QD_MNG_REF font;             // FONTGUID: a QD_FONT

protected:
    void CopyOwn(const QD_LAYOUT_PARTS& other) override;
};

// A number of the first player shown with a fixed format; the base of the score, lives, bomb and
// combo parts.
class QD_LAYOUT_COUNTER : public QD_LAYOUT_PARTS {
public:
    using QD_LAYOUT_PARTS::QD_LAYOUT_PARTS;
    // Links the font, then the sprite, and references both in that order.
    void Link(QD_LAYOUT& layout) override;
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;

    QD_MNG_REF font;   // FONTGUID: a QD_FONT
    QD_MNG_REF sprite; // SPRITEGUID: acquired with the layout

protected:
    void CopyOwn(const QD_LAYOUT_PARTS& other) override;
};

// The first player's score.
class QD_LAYOUT_SCORE : public QD_LAYOUT_COUNTER {
public:
    static constexpr const char* FORMAT = "%08d";
    QD_LAYOUT_SCORE() : QD_LAYOUT_COUNTER(QD_PART_SCORE) {}
};

// The first player's remaining lives.
class QD_LAYOUT_LEFT : public QD_LAYOUT_COUNTER {
public:
    static constexpr const char* FORMAT = "%02d";
    QD_LAYOUT_LEFT() : QD_LAYOUT_COUNTER(QD_PART_LEFT) {}
};

// The first player's bombs.
class QD_LAYOUT_BOMB : public QD_LAYOUT_COUNTER {
public:
    static constexpr const char* FORMAT = "%02d";
    QD_LAYOUT_BOMB() : QD_LAYOUT_COUNTER(QD_PART_BOMB) {}
};

// The first player's combo count.
class QD_LAYOUT_COMBO : public QD_LAYOUT_COUNTER {
public:
    static constexpr const char* FORMAT = "%03d";
    QD_LAYOUT_COMBO() : QD_LAYOUT_COUNTER(QD_PART_COMBO) {}
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;

    // The text for a combo count: empty while SUPPRESS2 hides counts below 2.
    std::string Text(std::int32_t combo) const;

    bool SUPPRESS2 = false; // hide the count while it is below 2

protected:
    void CopyOwn(const QD_LAYOUT_PARTS& other) override;
};

// Where a work part's value comes from (QD_LAYOUT_WORK::Source).
struct QD_WORK_SOURCE {
    enum Kind : std::int32_t {
        None,         // nothing to read: the part shows 0
        ObjectWork,   // the first player's object's work variable `index`
        GlobalTable0, // entry `index` of the first global variable table
        GlobalTable1, // entry `index` of the second
    };
    Kind kind = None;
    std::int32_t index = 0;
};

// One integer shown with a format from the data.
class QD_LAYOUT_WORK : public QD_LAYOUT_PARTS {
public:
    // Entries of each global variable table.
    static constexpr std::int32_t kGlobalCount = 256;

    QD_LAYOUT_WORK() : QD_LAYOUT_PARTS(QD_PART_WORK) {}
    void Link(QD_LAYOUT& layout) override;
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;

    // The variable WORK and OPTION name: WORK 0 to 15 is the object's work variable of that number,
    // 16 and 17 entry OPTION of the first and second global table, 18 and above the object's work
    // variable WORK - 2. An index outside the object's objectWorkCount variables or the tables'
    // kGlobalCount entries, and a negative WORK, give None.
    QD_WORK_SOURCE Source(std::int32_t objectWorkCount) const noexcept;
    // The value written with STRING when it is a safe integer format, else plainly.
    std::string Text(std::int32_t value) const;

    std::string STRING = "%d"; // printf-style format of one integer, as stored
    QD_MNG_REF font;           // FONTGUID: a QD_FONT
    std::int32_t WORK = 0;     // source
    std::int32_t OPTION = 0;   // global table entry for sources 16 and 17

protected:
    void CopyOwn(const QD_LAYOUT_PARTS& other) override;
};
