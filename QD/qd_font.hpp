#pragma once
// QD_FONT: a bitmap font made of one sprite's patterns (asset kind 12). The character with code c
// is pattern STARTPTN + c - 32; Link measures one cell that holds every glyph. The font has no
// media of its own: the media protocol goes to its sprite, and it holds no count of its own.
//
// Application thread only.
#include <cstdint>
#include <span>

#include "QD/qd_mng.hpp"

class QD_SPRITE;

// What the font reads of a sprite pattern: its size and the centre placed at the drawing position,
// in pixels.
struct QD_FONT_PATTERN {
    float RW = 0.0f;
    float RH = 0.0f;
    float CX = 0.0f;
    float CY = 0.0f;
};

class QD_FONT : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_FONT;

    QD_FONT() { kind = KIND; }

    // A new font: patterns 1 to 96 (the characters from the space to code 127).
    void InitNew() {
        STARTPTN = 1;
        ENDPTN = 96;
    }

    // The base keys, then SPRITEGUID (0), STARTPTN (1), ENDPTN (96), KERNINGX and KERNINGY (0),
    // defaults in brackets. The sprite and the cell keep their values until the next Link.
    void Load(const QD_NODE& node) override;
    // The base keys, then SPRITEGUID, STARTPTN, ENDPTN, KERNINGX, KERNINGY.
    void Save(QD_NODE& node) const override;
    // Resolves SPRITEGUID (an asset of another kind is none) and measures the cell from it.
    void Link() override;
    // Forwarded to the linked sprite; nothing without one.
    void Acquire() override;
    void Release() override;
    void Finish() override;
    void CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) override;
    // The linked sprite's answer; true without one.
    bool IsReady() override;

    // Sets the cell to the box around patterns STARTPTN onward, at most ENDPTN of them, stopping
    // at the first number below 1 or beyond the list; patterns[i] is pattern i + 1. The cell is
    // 0 x 0 when no pattern is measured.
    void MeasureCell(std::span<const QD_FONT_PATTERN> patterns);

    std::int32_t SPRITEGUID = 0;  // the sprite whose patterns are the glyphs; 0 none
    QD_SPRITE* sprite = nullptr;  // what SPRITEGUID resolves to; not owned, set by Link
    std::int32_t STARTPTN = 0;    // pattern (from 1) of the space character, code 32
    std::int32_t ENDPTN = 0;      // how many patterns from STARTPTN the cell is measured over
    std::int32_t KERNINGX = 0;    // pixels added to every advance after the pattern's width
    std::int32_t KERNINGY = 0;    // pixels added to the line height
    std::int32_t cellWidth = 0;   // the common cell, pixels, set by Link
    std::int32_t cellHeight = 0;  // the line height is cellHeight + KERNINGY
};
