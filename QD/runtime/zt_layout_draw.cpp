// HUD layout instances: the per-frame draw of every part kind.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "QD/qd_font.hpp"
#include "QD/qd_game_arith.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_layout_ranking.hpp"
#include "QD/qd_layout_sprite.hpp"
#include "QD/qd_layout_text.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_read_bounded.hpp"
#include "QD/qd_safe_format.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_device.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_layout.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/runtime/zt_sprite_param.hpp"
#include "QD/runtime/zt_text_param.hpp"
#include "framework/core/values/int_arith.hpp"

namespace {

// Only a top byte of 0xFF counts as opaque: 0xFFFFFFFF gives false and 0x80FFFFFF gives true.
bool Translucent(std::uint32_t colour) { return (colour >> 24) != 0xFFu; }

const QD_FONT* FontOr(const QD_FONT* font, const QD_FONT* fallback) { return font != nullptr ? font : fallback; }

// An untextured rectangle in one colour.
void DrawRect(ZT_DEVICE& device, float l, float t, float r, float b, std::uint32_t colour, std::uint32_t offset) {
    // Vertices take the depth divided by 65535, so 100 becomes about 0.0015; the main region and
    // the plain gauge bar scale it the same way.
    const float z = ZT_LAYOUT::kDepth / 65535.0f;
    const ZT_VERTEX quad[4] = {{l, t, z, 1.0f, colour, offset, 0, 0},
                               {l, b, z, 1.0f, colour, offset, 0, 1},
                               {r, t, z, 1.0f, colour, offset, 1, 0},
                               {r, b, z, 1.0f, colour, offset, 1, 1}};
    // Without this the rectangle would be drawn with whatever texture the part before it had set.
    // The blend mode is not touched here, so the caller must have chosen it.
    device.texture = nullptr;
    device.DrawPrimitives(ZT_PRIM_STRIP, 2, quad);
}

// The text of a NUL-padded 16-byte name.
std::string NameText(const std::array<char, 16>& name) {
    // A name that fills all 16 bytes has no NUL; find then returns the end and the whole array is
    // taken, with no read past it.
    const auto end = std::find(name.begin(), name.end(), '\0');
    return std::string(name.begin(), end);
}

// Whether a quad's edges a and b along one axis can cover some of 0..size: it is not empty and
// not wholly beyond either end. Unknown edges (NaN) count as covering.
bool Spans(float a, float b, std::int32_t size) noexcept {
    const auto end = static_cast<float>(size);
    // The edges may come in either order, as a negative width swaps them. With size 640, edges -10
    // and 0 give false, -10 and 1 give true, 640 and 700 give false. With a NaN edge the rejecting
    // tests fail unless the other edge alone could not decide, so the quad is kept.
    return !(a == b || (a <= 0.0f && b <= 0.0f) || (a >= end && b >= end));
}

// Whether a pattern drawn unturned at full size with its pivot at (x, y) can show on the screen.
bool OnScreen(const QD_SPRITE_PATTERN& p, std::int32_t x, std::int32_t y, const ZT_DEVICE& device) noexcept {
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    // The pivot lies CX to the right of the left edge: x 100, CX 16 and RW 32 cover 84 to 116.
    return Spans(fx - p.CX, fx + p.RW - p.CX, device.ScreenW()) && Spans(fy - p.CY, fy + p.RH - p.CY, device.ScreenH());
}

// The most a pattern of the sheet lies left of its pivot (its CX, as no width is negative); NaN
// when a width is negative or a size unknown, as a panel of such patterns may run back left.
float LeftReach(const QD_SPRITE& sprite) noexcept {
    // Starting from minus infinity and not 0 keeps the true maximum when every CX is negative. An
    // empty sheet returns minus infinity, which ends a power-up panel at its first entry.
    float reach = -std::numeric_limits<float>::infinity();
    for (const QD_SPRITE_PATTERN& p : sprite.patterns) {
        // Written as a negated comparison so that a NaN width fails it too.
        if (!(p.RW >= 0.0f) || !std::isfinite(p.RW) || !std::isfinite(p.CX)) {
            return std::numeric_limits<float>::quiet_NaN();
        }
        reach = std::max(reach, p.CX);
    }
    return reach;
}

// A part position moved by a run of pattern widths, within the int32 range.
std::int32_t Moved(std::int32_t x, float advance) noexcept {
    // The sum is made in 64 bits, so a position near the int32 limit is clamped instead of
    // wrapping round.
    return QD_Saturated(std::int64_t{x} + hvn::detail::TruncToInt32(advance));
}

// A TEXT part's STRING: a format without arguments; one that asks for any is shown as it stands.
std::string FixedText(const std::string& text) {
    return QD_IsSafeFormat(text, QD_FORMAT_ARG::Text) ? QD_FormatText(text, "") : text;
}

} // namespace

void ZT_LAYOUT_TEXT::Init() {
    // The cast is unchecked, so this kind of part may only be made for a TEXT definition. The cut
    // counts bytes and uses the same limit as DrawText, so nothing more is lost when the text is
    // drawn.
    shown = FixedText(static_cast<const QD_LAYOUT_TEXT&>(*part).STRING).substr(0, ZT_LAYOUT::kMaxText);
    ++made;
}

// Each direction holds one edge still and pulls the two corners of the opposite edge towards it.
// With direction 0, left 100, right 300 and ratio 0.25, both right corners move to x 150, and a u
// range of 0 to 1 ends at 0.25. At ratio 1 the quad is unchanged and at 0 it has no area. The
// ratio is not clamped here.
void ZT_CutGaugeQuad(ZT_VERTEX q[4], std::int32_t dir, float ratio) noexcept {
    // Only position and texture coordinates are interpolated; depth and colours stay those of the
    // moved corner.
    auto lerp = [](ZT_VERTEX& moved, const ZT_VERTEX& from, const ZT_VERTEX& to, float t) {
        moved.x = from.x + (to.x - from.x) * t;
        moved.y = from.y + (to.y - from.y) * t;
        moved.u = from.u + (to.u - from.u) * t;
        moved.v = from.v + (to.v - from.v) * t;
    };
    // Corners: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right.
    switch (dir) {
    // The end point is passed as a copy because it is the very corner being rewritten.
    case 0: lerp(q[2], q[0], ZT_VERTEX(q[2]), ratio); lerp(q[3], q[1], ZT_VERTEX(q[3]), ratio); break;
    case 1: lerp(q[0], q[2], ZT_VERTEX(q[0]), ratio); lerp(q[1], q[3], ZT_VERTEX(q[1]), ratio); break;
    case 2: lerp(q[1], q[0], ZT_VERTEX(q[1]), ratio); lerp(q[3], q[2], ZT_VERTEX(q[3]), ratio); break;
    case 3: lerp(q[0], q[1], ZT_VERTEX(q[0]), ratio); lerp(q[2], q[3], ZT_VERTEX(q[2]), ratio); break;
    // An unknown direction leaves the quad whole, so the gauge shows as full.
    default: break;
    }
}

void ZT_LAYOUT::DrawText(ZT_DEVICE& device, const QD_FONT* font, std::int32_t x, std::int32_t y, std::uint32_t colour,
                         const std::string& text) const {
    font = FontOr(font, game->hud.systemFont);
    // With neither a font of its own nor a system font, a text is left out without any error.
    if (font == nullptr || text.empty()) {
        return;
    }
    ZT_TEXT_PARAM t;
    t.font = font;
    t.x = static_cast<float>(x);
    t.y = static_cast<float>(y);
    t.depth = kDepth;
    t.mul = colour;
    t.blend = Translucent(colour) ? ZT_BLEND_TRANSLUCENT : ZT_BLEND_OPAQUE;
    // The text is handed over as the argument of "%s" and not as the format, so a percent sign in
    // it is shown and not interpreted.
    t.Draw(device, "%s", text.substr(0, kMaxText).c_str());
}

void ZT_LAYOUT::DrawPattern(ZT_DEVICE& device, const QD_SPRITE* sprite, std::int32_t pattern, std::int32_t x,
                            std::int32_t y, std::uint32_t colour, bool translucent) const {
    // Pattern numbers are 1-based and anything below 1 means none, so pattern 1 becomes index 0
    // below. Blending is a parameter of its own because the power-up panel asks for it whatever
    // the colour's alpha is.
    if (sprite == nullptr || pattern < 1) {
        return;
    }
    ZT_SPRITE_PARAM r;
    r.sprite = sprite;
    r.patternIndex = pattern - 1;
    r.x = x;
    r.y = y;
    r.depth = kDepth;
    r.mul = colour;
    r.blend = translucent ? ZT_BLEND_TRANSLUCENT : ZT_BLEND_OPAQUE;
    r.Draw(device);
}

void ZT_LAYOUT::Draw(ZT_DEVICE& device) {
    if (!visible || def == nullptr) {
        return;
    }
    // The answers about usable power-ups hold only for the player's state in this frame, so they
    // are dropped before any panel asks again.
    m_pow = {};
    // Parts are drawn from the last in the list to the first. They share one depth, so this order
    // decides which part covers which.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        DrawPart(device, **it);
    }
}

// The type number picks the drawing code. Sprites and gauges have state of their own and draw
// themselves through the virtual Draw; the other kinds are drawn by the layout from their
// definition. An unknown type draws nothing.
void ZT_LAYOUT::DrawPart(ZT_DEVICE& device, ZT_LAYOUT_PARTS& p) {
    const QD_LAYOUT_PARTS& d = *p.part;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // Used by the text and counter cases; the other kinds that need a position ask PartPosition
    // themselves.
    PartPosition(d, x, y);
    const ZT_PLAYER* player = FirstPlayer();
    switch (p.type) {
    case QD_PART_TEXT:
        // The cast of the part is checked because the type is a plain number; the definition is
        // then cast without a check, relying on a text part having a TEXT definition.
        if (const auto* text = dynamic_cast<const ZT_LAYOUT_TEXT*>(&p)) {
            DrawText(device, static_cast<const QD_LAYOUT_TEXT&>(d).font.Get<QD_FONT>(), x, y, d.COLOR, text->shown);
        }
        break;
    case QD_PART_MAIN:
        DrawMain(device, d);
        break;
    case QD_PART_SPRITE:
    case QD_PART_GAUGE:
        p.Draw(device);
        break;
    case QD_PART_SCORE:
    case QD_PART_LEFT:
    case QD_PART_BOMB:
    case QD_PART_COMBO: {
        const auto* counter = dynamic_cast<const QD_LAYOUT_COUNTER*>(&d);
        // Without a player the counter disappears; it does not fall back to showing 0.
        if (counter == nullptr || player == nullptr) {
            break;
        }
        std::string text;
        if (p.type == QD_PART_SCORE) {
            text = QD_FormatInt(QD_LAYOUT_SCORE::FORMAT, player->score);
        } else if (p.type == QD_PART_LEFT) {
            text = QD_FormatInt(QD_LAYOUT_LEFT::FORMAT, player->remains);
        } else if (p.type == QD_PART_BOMB) {
            text = QD_FormatInt(QD_LAYOUT_BOMB::FORMAT, player->bombs);
        } else if (const auto* combo = dynamic_cast<const QD_LAYOUT_COMBO*>(&d)) {
            // A combo makes its text from its own definition, while the three counters above use a
            // format fixed for their class. An empty result is dropped by DrawText.
            text = combo->Text(player->combo);
        }
        DrawText(device, counter->font.Get<QD_FONT>(), x, y, d.COLOR, text);
        break;
    }
    case QD_PART_RANKING:
        if (const auto* ranking = dynamic_cast<const QD_LAYOUT_RANKING*>(&d)) {
            DrawRanking(device, *ranking);
        }
        break;
    case QD_PART_WEAPON:
        DrawWeaponIcons(device, d);
        break;
    case QD_PART_POW:
        DrawPowerUps(device, d);
        break;
    case QD_PART_WORK:
        DrawVariable(device, d);
        break;
    default:
        break;
    }
}

void ZT_LAYOUT::DrawMain(ZT_DEVICE& device, const QD_LAYOUT_PARTS& d) {
    // Both ways out call UseScreenTexture(0), the failed one included, so the state set for this
    // quad does not reach the parts drawn next.
    if (!device.UseScreenTexture(1)) {
        device.UseScreenTexture(0);
        return;
    }
    device.SetBlendMode(ZT_BLEND_OPAQUE);
    device.SetSamplerState(0, 0);
    // While the region is moved, the whole rectangle (x, y, width, height) comes from the manager
    // and the part's own RECT values are ignored.
    const bool moved = game->area.movedRegion;
    const auto& rect = game->hud.rect;
    // Shake is held in hundredths: a shakeX of 250 shifts the quad by 2.5. It is added to the left
    // and top edges, from which the others are derived, so the size does not change.
    const float sx = static_cast<float>(game->area.shakeX) * 0.01f;
    const float sy = static_cast<float>(game->area.shakeY) * 0.01f;
    const float l = static_cast<float>(moved ? rect[0] : d.RECTX) + sx;
    const float t = static_cast<float>(moved ? rect[1] : d.RECTY) + sy;
    const float r = l + static_cast<float>(moved ? rect[2] : d.RECTW);
    const float b = t + static_cast<float>(moved ? rect[3] : d.RECTH);
    const float z = kDepth / 65535.0f;
    const ZT_VERTEX quad[4] = {{l, t, z, 1.0f, d.COLOR, 0, 0, 0},
                               {l, b, z, 1.0f, d.COLOR, 0, 0, 1},
                               {r, t, z, 1.0f, d.COLOR, 0, 1, 0},
                               {r, b, z, 1.0f, d.COLOR, 0, 1, 1}};
    device.DrawPrimitives(ZT_PRIM_STRIP, 2, quad);
    device.UseScreenTexture(0);
}

void ZT_LAYOUT_SPRITE::Draw(ZT_DEVICE& device) {
    const auto& d = static_cast<const QD_LAYOUT_SPRITE&>(*part);
    const QD_SPRITE* sprite = d.sprite.Get<QD_SPRITE>();
    if (sprite == nullptr || pattern < 1) {
        return;
    }
    ZT_SPRITE_PARAM r;
    r.sprite = sprite;
    r.patternIndex = pattern - 1;
    layout->PartPosition(d, r.x, r.y);
    r.depth = ZT_LAYOUT::kDepth;
    // Degrees become 65536ths of a turn: 90 gives 16384. The product wraps from 32768 degrees on.
    r.angle = QD_Div(hvn::detail::WrapMul(d.ANGLE, 65536), 360); // in 32 bits
    // Percent becomes a factor with 65536 as full size: 100 gives 65536 and 150 gives 98304.
    r.zoom = QD_Div(hvn::detail::WrapMul(d.ZOOM, 65536), 100);
    r.mul = d.COLOR;
    r.blend = Translucent(d.COLOR) ? ZT_BLEND_TRANSLUCENT : ZT_BLEND_OPAQUE;
    r.Draw(device);
}

void ZT_LAYOUT_GAUGE::Draw(ZT_DEVICE& device) {
    if (!shown) {
        return;
    }
    const auto& d = static_cast<const QD_LAYOUT_GAUGE&>(*part);
    std::int32_t x = 0;
    std::int32_t y = 0;
    layout->PartPosition(d, x, y);
    const QD_SPRITE* sprite = d.sprite.Get<QD_SPRITE>();
    if (sprite == nullptr) {
        // A plain bar fills the other way on the vertical directions.
        const std::int32_t dir = d.DIR == 2 ? 3 : (d.DIR == 3 ? 2 : d.DIR);
        ZT_VERTEX q[4];
        const auto l = static_cast<float>(x);
        const auto t = static_cast<float>(y);
        const auto r = l + static_cast<float>(d.RECTW);
        const auto b = t + static_cast<float>(d.RECTH);
        const float z = ZT_LAYOUT::kDepth / 65535.0f;
        q[0] = {l, t, z, 1.0f, d.COLOR, 0, 0, 0};
        q[1] = {l, b, z, 1.0f, d.COLOR, 0, 0, 1};
        q[2] = {r, t, z, 1.0f, d.COLOR, 0, 1, 0};
        q[3] = {r, b, z, 1.0f, d.COLOR, 0, 1, 1};
        // With DIR 2 the cut uses direction 3: a bar from y 100 to 140 at ratio 0.25 keeps its
        // bottom part, 130 to 140.
        ZT_CutGaugeQuad(q, dir, ratio);
        device.texture = nullptr;
        device.DrawPrimitives(ZT_PRIM_STRIP, 2, q);
        return;
    }
    const std::int32_t blend = Translucent(d.COLOR) ? ZT_BLEND_TRANSLUCENT : ZT_BLEND_OPAQUE;
    auto drawPattern = [&](std::int32_t number, bool cut) {
        ZT_SPRITE_PARAM r;
        r.sprite = sprite;
        r.patternIndex = number - 1;
        r.x = x;
        r.y = y;
        r.depth = ZT_LAYOUT::kDepth;
        r.mul = d.COLOR;
        ZT_VERTEX q[4];
        // The quad and r.pattern are used only after BuildQuad has succeeded; a missing pattern
        // skips this layer and leaves the other one to be drawn.
        if (number < 1 || !r.BuildQuad(q)) {
            return;
        }
        if (cut) {
            // Cutting the finished quad trims the picture along with the shape, where a narrower
            // quad alone would squeeze it.
            ZT_CutGaugeQuad(q, d.DIR, ratio);
        }
        device.SetBlendMode(blend);
        device.texture = ZT_BankTexture(*sprite, r.pattern->BANK);
        device.DrawPrimitives(ZT_PRIM_STRIP, 2, q);
    };
    // The outer pattern goes first and whole, so the cut inner one lies over it.
    drawPattern(outer, false);
    drawPattern(inner, true);
}

void ZT_LAYOUT::DrawRanking(ZT_DEVICE& device, const QD_LAYOUT_RANKING& r) {
    // The fallback is settled here as well as in DrawText because the cursors below measure the
    // font's glyphs.
    const QD_FONT* font = FontOr(r.font.Get<QD_FONT>(), game->hud.systemFont);
    if (font == nullptr || game->host == nullptr) {
        return;
    }
    const std::int32_t type = RankingType();
    const std::int32_t page = r.firstShown;
    // Both counts are held to 0..100, which bounds the row loop whatever the data says.
    const std::int32_t all = std::clamp(r.ALLNUM, 0, 100);
    const std::int32_t rows = std::clamp(r.DISPNUM, 0, 100);
    std::int32_t ox = 0;
    std::int32_t oy = 0;
    PartPosition(r, ox, oy);
    using Col = QD_LAYOUT_RANKING;
    // Stops at the end of the page or of the table, whichever comes first: firstShown 8, ALLNUM 10
    // and DISPNUM 5 show two rows, ranks 9 and 10.
    for (std::int32_t i = 0; i < rows && page + i < all; ++i) {
        ZT_RANK_ROW entry;
        // A row the host cannot supply leaves a gap; later rows keep their places, as their height
        // comes from i.
        if (!game->host->ScoreRow(type, page + i, entry)) {
            continue;
        }
        const std::int32_t rowY = oy + i * r.LINESPACE;
        for (std::int32_t c = 0; c < Col::kColumnCount; ++c) {
            const QD_LAYOUT_RANKING_COLUMN& column = r.columns[static_cast<std::size_t>(c)];
            if (!column.ENABLE) {
                continue;
            }
            std::string text;
            switch (c) {
            case Col::RANK: text = column.FormatValue(page + i + 1); break;
            case Col::SCORE: text = column.FormatValue(entry.score); break;
            case Col::TYPE: text = column.FormatValue(entry.type); break;
            case Col::REPLAYA: text = column.FormatValue(entry.replayABC[0]); break;
            case Col::REPLAYB: text = column.FormatValue(entry.replayABC[1]); break;
            case Col::REPLAYC: text = column.FormatValue(entry.replayABC[2]); break;
            // A stage of -1 is shown as a fixed word and skips the column's format, as a replay of
            // -1 does below.
            case Col::STAGE: text = entry.stage == -1 ? "ALL" : column.FormatValue(entry.stage); break;
            case Col::REPLAY: text = entry.replay == -1 ? "--" : column.FormatValue(entry.replay); break;
            case Col::NAME: text = column.FormatName(NameText(entry.name)); break;
            default: break;
            }
            DrawText(device, font, ox + column.POSX, rowY + column.POSY, column.COLOR, text);
        }
    }
    // The row cursor, flashing while the name entry closes.
    std::int32_t autoHeight = 0;
    // STARTPTN is 1-based and must lie inside the sheet before its pattern is read; otherwise the
    // automatic height stays 0.
    if (font->sprite != nullptr && font->STARTPTN >= 1 &&
        static_cast<std::size_t>(font->STARTPTN) <= font->sprite->patterns.size()) {
        autoHeight = QD_FloatToInt(font->sprite->patterns[static_cast<std::size_t>(font->STARTPTN - 1)].RH) + 2;
    }
    const float rowTop = static_cast<float>(oy + r.highlightedRow * r.LINESPACE - 1);
    // A CSRHEIGHT0 of 0 asks for the automatic height: a first glyph 16 high gives 18.
    const float h0 = static_cast<float>(r.CSRHEIGHT0 != 0 ? r.CSRHEIGHT0 : autoHeight);
    // DrawRect leaves blending alone, so this one call serves both cursors.
    device.SetBlendMode(ZT_BLEND_TRANSLUCENT);
    // Odd counts add white and even counts add nothing, so the bar flickers as the count runs
    // down. At rest the countdown is 0, which is even.
    const std::uint32_t flash = (game->hud.countdown & 1) != 0 ? 0x00FFFFFFu : 0u;
    const float left = static_cast<float>(ox);
    DrawRect(device, left, rowTop, left + static_cast<float>(r.RECTW), rowTop + h0, r.CSRCOLOR0, flash);

    // The letter cursor of the name entry.
    if (!game->hud.nameEntry || game->hud.countdown != 0 || font->sprite == nullptr) {
        return;
    }
    ZT_RANK_ROW entry;
    // hud.highlight is the row's index in the table the host keeps, while highlightedRow, used for
    // the height, is its line on the page.
    if (!game->host->ScoreRow(type, game->hud.highlight, entry)) {
        return;
    }
    const QD_LAYOUT_RANKING_COLUMN& nameColumn = r.columns[Col::NAME];
    const QD_SPRITE& glyphs = *font->sprite;
    auto glyph = [&](char ch) -> const QD_SPRITE_PATTERN* {
        // The space character maps to pattern STARTPTN: with STARTPTN 1 it is index 0 and 'A' is
        // index 33. Bytes from 0x80 up count as negative, and the 64-bit sum with the range test
        // turns unusable results into null.
        const std::int64_t index = static_cast<std::int64_t>(static_cast<signed char>(ch)) + font->STARTPTN - 33;
        return index >= 0 && index < static_cast<std::int64_t>(glyphs.patterns.size())
                   ? &glyphs.patterns[static_cast<std::size_t>(index)]
                   : nullptr;
    };
    float pen = static_cast<float>(ox + nameColumn.POSX);
    float centre = pen;
    float width = 0.0f;
    // Each glyph moves the pen half its advance before and half after its centre is noted, so
    // centre ends on the letter at nameCursor. With the pen at 0, RW 10, KERNINGX 2 and nameCursor
    // 1, centre is 18 and the cursor runs from 13 to 25. A character without a glyph takes no
    // room. The limit of 16 is the length of the name.
    for (std::int32_t k = 0; k <= nameCursor && k < 16; ++k) {
        const QD_SPRITE_PATTERN* p = glyph(entry.name[static_cast<std::size_t>(k)]);
        if (p == nullptr) {
            continue;
        }
        const float half = (p->RW + static_cast<float>(font->KERNINGX)) / 2.0f;
        pen += half;
        centre = pen;
        width = p->RW;
        pen += half;
    }
    const float top = static_cast<float>(oy + nameColumn.POSY + r.highlightedRow * r.LINESPACE - 1);
    const float h1 = static_cast<float>(r.CSRHEIGHT1 != 0 ? r.CSRHEIGHT1 : autoHeight);
    const float l = centre - width / 2.0f;
    DrawRect(device, l, top, l + width + 2.0f, top + h1, r.CSRCOLOR1, 0);
}

void ZT_LAYOUT::DrawWeaponIcons(ZT_DEVICE& device, const QD_LAYOUT_PARTS& d) {
    const auto* w = dynamic_cast<const QD_LAYOUT_WEAPON*>(&d);
    const ZT_PLAYER* player = FirstPlayer();
    if (w == nullptr || player == nullptr) {
        return;
    }
    const QD_SPRITE* sprite = w->sprite.Get<QD_SPRITE>();
    const QD_PLAYER* target = w->player.Get<QD_PLAYER>();
    // A part without a player of its own serves whichever player is first; one that names a player
    // shows only for that definition. WEAPONKIND is checked here because it indexes the player's
    // rows below.
    if (sprite == nullptr || (target != nullptr && target != player->def) || w->WEAPONKIND < 0 ||
        w->WEAPONKIND >= ZT_PLAYER::kRows) {
        return;
    }
    std::int32_t x = 0;
    std::int32_t y = 0;
    PartPosition(d, x, y);
    const ZT_WEAPON_ROW& row = player->rows[static_cast<std::size_t>(w->WEAPONKIND)];
    float advance = 0.0f;
    // Three limits apply because the slot table, the row's count and its weapon list can differ in
    // length.
    for (std::int32_t i = 0; i < QD_LAYOUT_WEAPON::kSlots && i < row.count && i < row.weapons.Count(); ++i) {
        const QD_PLAYER_WEAPON* weapon = row.weapons[i];
        const std::int32_t level = i < row.levels.Count() ? row.levels[i] : 0;
        // The state picks the pattern row and the colour: 0 for a SKIP weapon at level 0, 2 for
        // the selected one, 1 for the rest. The SKIP test comes first, so such a weapon never
        // looks selected.
        std::size_t state = 1;
        if (weapon != nullptr && weapon->SKIP && level == 0) {
            state = 0;
        } else if (i == row.selected) {
            state = 2;
        }
        const std::int32_t pattern = w->SLOTS[state][static_cast<std::size_t>(i)];
        const std::uint32_t colour = w->COLORS[state];
        std::int32_t px = x;
        std::int32_t py = y;
        if (w->POSENABLED) {
            // Rows 3 and 4 of SLOTS hold x and y offsets from the part's position, not patterns.
            px = QD_Saturated(std::int64_t{x} + w->SLOTS[3][static_cast<std::size_t>(i)]);
            py = QD_Saturated(std::int64_t{y} + w->SLOTS[4][static_cast<std::size_t>(i)]);
        } else {
            px = Moved(x, advance);
        }
        DrawPattern(device, sprite, pattern, px, py, colour, Translucent(colour));
        // An icon with no pattern takes no room: after widths 32 and 24 the third icon starts 56
        // right of the part, and an empty second slot would put it at 32.
        if (pattern >= 1 && static_cast<std::size_t>(pattern) <= sprite->patterns.size()) {
            advance += sprite->patterns[static_cast<std::size_t>(pattern - 1)].RW;
        }
    }
}

void ZT_LAYOUT::DrawPowerUps(ZT_DEVICE& device, const QD_LAYOUT_PARTS& d) {
    const auto* pow = dynamic_cast<const QD_LAYOUT_POW*>(&d);
    ZT_PLAYER* player = FirstPlayer();
    if (pow == nullptr || player == nullptr || player->def == nullptr) {
        return;
    }
    const QD_SPRITE* sprite = player->def->POWSPRITE.Get<QD_SPRITE>();
    const QD_PLAYER* target = pow->player.Get<QD_PLAYER>();
    // The sheet belongs to the player's definition, not to the part, so a panel without one has
    // nothing to draw.
    if (sprite == nullptr || (target != nullptr && target != player->def)) {
        return;
    }
    std::int32_t x = 0;
    std::int32_t y = 0;
    PartPosition(d, x, y);
    // The sheet is measured once and the result shared by the frame's later panels; another sheet
    // replaces it.
    if (m_pow.sprite != sprite) {
        m_pow.sprite = sprite;
        m_pow.reach = LeftReach(*sprite);
    }
    // A panel only draws what shows: entries off the screen are passed over, and where no width
    // is negative the panel only runs right, so it ends once the next pivot is beyond the screen
    // by more than any pattern reaches back.
    const bool runsRight = !std::isnan(m_pow.reach);
    float advance = 0.0f;
    const auto& entries = player->def->pows;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::int32_t px = Moved(x, advance);
        // With a screen 640 wide and a reach of 16, the panel ends once a pivot comes to 656,
        // since no pattern from there on could touch the screen.
        if (runsRight && static_cast<float>(px) - m_pow.reach >= static_cast<float>(device.ScreenW())) {
            break;
        }
        // An entry the player cannot use now still has its place, shown with the common base
        // pattern.
        const std::int32_t pattern = PowerUpUsable(*player, i) ? entries[i]->PTNNO : player->def->BASEPTNNO;
        if (pattern < 1 || static_cast<std::size_t>(pattern) > sprite->patterns.size()) {
            continue; // draws nothing and takes no room
        }
        const QD_SPRITE_PATTERN& shape = sprite->patterns[static_cast<std::size_t>(pattern - 1)];
        if (OnScreen(shape, px, y, device)) {
            const bool selected = static_cast<std::int32_t>(i) == player->powerUpCursor;
            const std::uint32_t colour = selected ? player->def->COLOR1 : player->def->COLOR0;
            DrawPattern(device, sprite, pattern, px, y, colour, true);
        }
        // Entries off the screen add their width too, or those after them would slide into the
        // wrong place.
        advance += shape.RW;
    }
}

bool ZT_LAYOUT::PowerUpUsable(ZT_PLAYER& player, std::size_t i) {
    const auto& entries = player.def->pows;
    // The first question of a frame finds the list empty and marks every entry as not asked.
    if (m_pow.usable.size() != entries.size()) {
        m_pow.usable.assign(entries.size(), -1);
    }
    std::int8_t& usable = m_pow.usable[i];
    if (usable < 0) {
        // The entry is put in the form of an item so that the player's own item rule decides.
        ZT_ITEM_BLOCK block;
        block.enabled = entries[i]->ITEM_ENABLED;
        block.param = entries[i]->ITEM_PARAM;
        usable = player.CanApplyItem(block) ? 1 : 0;
    }
    return usable != 0;
}

// Shows one number chosen by WORK. Values 0 to 15 read the ship's script words, 16 and 17 read the
// game's system and reserved tables at OPTION, and 18 to 93 go on with the ship's words. Without a
// ship, or with a number out of range, 0 is shown; the text is still drawn.
void ZT_LAYOUT::DrawVariable(ZT_DEVICE& device, const QD_LAYOUT_PARTS& d) {
    const auto* work = dynamic_cast<const QD_LAYOUT_WORK*>(&d);
    if (work == nullptr) {
        return;
    }
    const ZT_PLAYER* player = FirstPlayer();
    const ZT_OBJECT* ship = player != nullptr ? player->ship : nullptr;
    std::int32_t v = 0;
    const bool option = work->OPTION >= 0 && work->OPTION < ZT_GAME::kSystemWords;
    if (work->WORK == 16) {
        v = option ? game->vars.systemData[static_cast<std::size_t>(work->OPTION)] : 0;
    } else if (work->WORK == 17) {
        v = option ? game->vars.reservedData[static_cast<std::size_t>(work->OPTION)] : 0;
    } else if (ship != nullptr && work->WORK >= 0 && work->WORK < 16) {
        v = ship->ScriptWord(work->WORK);
    } else if (ship != nullptr && work->WORK >= 18 && work->WORK <= 93) {
        // Two numbers went to the game's tables, so 18 reads script word 16 and 93 reads word 91.
        v = ship->ScriptWord(work->WORK - 2);
    }
    std::int32_t x = 0;
    std::int32_t y = 0;
    PartPosition(d, x, y);
    DrawText(device, work->font.Get<QD_FONT>(), x, y, d.COLOR, work->Text(v));
}
