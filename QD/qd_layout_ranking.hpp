#pragma once
// QD_LAYOUT_RANKING: the HUD's ranking table and name entry: its font, sounds, cursors, row and
// entry counts and nine columns. Its stored form is versioned: Save writes version 4 and Load
// brings versions 1 to 3 up to date.
//
// Application thread only.
#include <array>
#include <cstdint>
#include <string>

#include "QD/qd_layout_parts.hpp"
#include "QD/qd_mng.hpp"

// One column of the table, drawn on every row at the part's RECTX + POSX, RECTY + POSY + row x
// LINESPACE.
struct QD_LAYOUT_RANKING_COLUMN {
    bool ENABLE = false;
    std::int32_t POSX = 0; // pixels from the part's left edge
    std::int32_t POSY = 0; // pixels from the row's top
    std::string FORMAT;    // how the value is written (FormatValue, FormatName)
    std::uint32_t COLOR = 0; // ARGB

    void Load(const QD_NODE& node);
    void Save(QD_NODE& node) const;

    // A number as the column shows it: a FORMAT holding '%' is a printf format of the value (used
    // only when safe, QD_FormatInt); any other FORMAT is read as a decimal number N and the column
    // shows the one character of code N + value ("65" shows A for 0, B for 1), nothing when that
    // code is outside 1 to 255.
    std::string FormatValue(std::int32_t value) const;
    // A name as the column shows it: FORMAT as a printf format of the text, when safe.
    std::string FormatName(const std::string& name) const;
};

class QD_LAYOUT_RANKING : public QD_LAYOUT_PARTS {
public:
    static constexpr std::int32_t kVersion = 4;

    enum Column : std::int32_t { RANK, SCORE, NAME, STAGE, TYPE, REPLAY, REPLAYA, REPLAYB, REPLAYC, kColumnCount };
    // The child node names of the columns, in column order.
    static constexpr std::array<const char*, kColumnCount> kColumnNames = {
        "RANK", "SCORE", "NAME", "STAGE", "TYPE", "REPLAY", "REPLAYA", "REPLAYB", "REPLAYC"};

    QD_LAYOUT_RANKING() : QD_LAYOUT_PARTS(QD_PART_RANKING) { Reset(); }
    // Resolves the font, the three sounds and the cursor character; references the font, then the
    // cursor character.
    void Link(QD_LAYOUT& layout) override;
    // The own fields' defaults; the base fields, NODEFAULT and the runtime state stay.
    void Reset() override;
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;

    QD_MNG_REF font;            // FONTGUID: a QD_FONT; none uses the project's system font
    QD_MNG_REF cursorSound;     // CURSORGUID: a QD_SOUND, played when a cursor moves
    QD_MNG_REF okSound;         // OKGUID: a QD_SOUND, played when the name entry accepts
    QD_MNG_REF cancelSound;     // CANCELGUID: a QD_SOUND, played when the name entry cancels
    QD_MNG_REF cursorCharacter; // CSRCHRGUID: acquired with the layout
    std::int32_t CSRCHRNO = 1;
    std::uint32_t CSRCOLOR0 = 0x40FFFF00; // ARGB of the bar over the highlighted row
    std::uint32_t CSRCOLOR1 = 0x40FF0000; // ARGB of the box around the name character entered
    std::int32_t CSRHEIGHT0 = 0; // pixels; 0 is the font's first pattern's height + 2
    std::int32_t CSRHEIGHT1 = 0;
    std::int32_t DISPNUM = 10;   // rows shown at once; the table pages by this many
    std::int32_t ALLNUM = 100;   // entries of the table
    std::int32_t LINESPACE = 30; // pixels from one row to the next
    std::int32_t NAMESIZE = 8;   // characters of a name
    bool NODEFAULT = false;
    std::array<QD_LAYOUT_RANKING_COLUMN, kColumnCount> columns;

    // Runtime state, not stored or copied.
    std::int32_t highlightedRow = 0; // within the rows shown
    std::int32_t firstShown = 0;     // entry shown in the top row

protected:
    void CopyOwn(const QD_LAYOUT_PARTS& other) override;

private:
    void ResetReplayColumns();
};
