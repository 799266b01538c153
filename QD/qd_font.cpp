/*
 * Turns a linked sprite's patterns into one common glyph cell and passes the media calls on to
 * that sprite. Load stores only the GUID and the numbers, so Link has to follow it before the
 * sprite and the cell match them. The media calls go to whatever the last Link found: a Link that
 * changes the sprite between Acquire and Release would send the two to different sprites.
 */
#include "QD/qd_font.hpp"

#include <algorithm>
#include <vector>

#include "QD/qd_game_arith.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"

namespace {

// What the cell measurement reads of the sprite's patterns, in order.
std::vector<QD_FONT_PATTERN> PatternsOf(const QD_SPRITE& sprite) {
    std::vector<QD_FONT_PATTERN> patterns;
    patterns.reserve(sprite.patterns.size());
    for (const QD_SPRITE_PATTERN& pattern : sprite.patterns) {
        patterns.push_back({pattern.RW, pattern.RH, pattern.CX, pattern.CY});
    }
    return patterns;
}

} // namespace

void QD_FONT::Load(const QD_NODE& node) {
    QD_MNG::Load(node);
    SPRITEGUID = QD_ReadInt(node, "SPRITEGUID", 0);
    STARTPTN = QD_ReadInt(node, "STARTPTN", 1);
    ENDPTN = QD_ReadInt(node, "ENDPTN", 96);
    KERNINGX = QD_ReadInt(node, "KERNINGX", 0);
    KERNINGY = QD_ReadInt(node, "KERNINGY", 0);
}

void QD_FONT::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    node.WriteInt("SPRITEGUID", SPRITEGUID);
    node.WriteInt("STARTPTN", STARTPTN);
    node.WriteInt("ENDPTN", ENDPTN);
    node.WriteInt("KERNINGX", KERNINGX);
    node.WriteInt("KERNINGY", KERNINGY);
}

void QD_FONT::Link() {
    // Cleared first, so a GUID that resolves to nothing leaves no cell from an earlier sprite.
    cellWidth = 0;
    cellHeight = 0;
    sprite = owner != nullptr ? owner->FindMngAs<QD_SPRITE>(SPRITEGUID) : nullptr;
    if (sprite != nullptr) {
        MeasureCell(PatternsOf(*sprite));
    }
}

void QD_FONT::MeasureCell(std::span<const QD_FONT_PATTERN> patterns) {
    cellWidth = 0;
    cellHeight = 0;
    float left = 99999.0f;
    float top = 99999.0f;
    float right = -99999.0f;
    float bottom = -99999.0f;
    bool seen = false;
    // In 64 bits: STARTPTN + ENDPTN can pass the int32 range.
    const std::int64_t first = STARTPTN;
    // n - first counts the patterns visited: STARTPTN 5 with ENDPTN 3 takes 5, 6 and 7, and an
    // ENDPTN of 0 or less takes none.
    for (std::int64_t n = first; n - first < ENDPTN; ++n) {
        if (n < 1 || n > static_cast<std::int64_t>(patterns.size())) {
            break;
        }
        const QD_FONT_PATTERN& pattern = patterns[static_cast<std::size_t>(n - 1)];
        // Relative to the drawing position a pattern spans -CX to RW - CX. Widths 16 and 20 with
        // centres 8 and 4 span -8 to 8 and -4 to 16, so the cell is 24 wide, more than either.
        left = std::min(left, -pattern.CX);
        top = std::min(top, -pattern.CY);
        right = std::max(right, pattern.RW - pattern.CX);
        bottom = std::max(bottom, pattern.RH - pattern.CY);
        seen = true;
    }
    // With nothing measured the bounds are still inverted, and the width would come out as
    // -199998.
    if (seen) {
        cellWidth = QD_FloatToInt(right - left);
        cellHeight = QD_FloatToInt(bottom - top);
    }
}

void QD_FONT::Acquire() {
    if (sprite != nullptr) {
        sprite->Acquire();
    }
}

void QD_FONT::Release() {
    if (sprite != nullptr) {
        sprite->Release();
    }
}

void QD_FONT::CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) {
    if (sprite != nullptr) {
        sprite->CollectPictures(pictures);
    }
}

void QD_FONT::Finish() {
    if (sprite != nullptr) {
        sprite->Finish();
    }
}

bool QD_FONT::IsReady() { return sprite == nullptr || sprite->IsReady(); }
