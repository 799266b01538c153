/*
 * Formats a line into a fixed buffer, measures it, then walks it again, placing one quad per
 * character along a pen that follows the turned baseline. Both walks use the same pattern lookup
 * and advance, so the measured width matches what is drawn. Triangles gather in a local buffer and
 * go to the device in runs.
 */
#include "QD/runtime/zt_text_param.hpp"

#include <cstdarg>
#include <cstdio>

#include "QD/qd_font.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_device.hpp"
#include "QD/runtime/zt_sprite_param.hpp"

void ZT_TEXT_PARAM::Draw(ZT_DEVICE& device, const char* format, ...) {
    char text[kMaxText + 1];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the uncut length, so an overlong text still passes here and is drawn cut;
    // only a formatting error is negative.
    if (length < 0 || font == nullptr || font->sprite == nullptr) {
        return;
    }
    const QD_SPRITE& sprite = *font->sprite;
    device.SetSamplerState(filter, addressMode);
    device.SetBlendMode(blend);

    const auto patternOf = [&](char ch) -> const QD_SPRITE_PATTERN* {
        // The signed cast gives bytes from 0x80 up negative values on every platform. With
        // STARTPTN 100, 'A' (65) is pattern 132 and byte 0xE0 (-32) is pattern 35.
        const std::int64_t index = static_cast<std::int64_t>(static_cast<signed char>(ch)) + font->STARTPTN - 33;
        return index >= 0 && index < static_cast<std::int64_t>(sprite.patterns.size())
                   ? &sprite.patterns[static_cast<std::size_t>(index)]
                   : nullptr;
    };
    const auto advanceOf = [&](const QD_SPRITE_PATTERN& p) {
        return p.RW + letterSpacing + static_cast<float>(font->KERNINGX);
    };

    float w = 0.0f;
    for (const char* ch = text; *ch != '\0'; ++ch) {
        if (const QD_SPRITE_PATTERN* p = patternOf(*ch)) {
            w += advanceOf(*p);
        }
    }
    const float h = static_cast<float>(font->cellHeight) + lineSpacing + static_cast<float>(font->KERNINGY);
    float c = 0.0f;
    float s = 0.0f;
    ZT_RotationOf(angle, zoom, c, s);
    float penX = x;
    float penY = y + h / 2.0f;
    // Steps back from the centre by half the width and height, turned and zoomed like the text.
    // Unturned at zoom 65536, w 100 and h 20 start the pen at (x - 50, y).
    if (centre) {
        penX = x - (w / 2.0f * c - h / 2.0f * s);
        penY = y + h / 2.0f - (h / 2.0f * c + w / 2.0f * s);
    }

    ZT_VERTEX vertices[kVertices];
    std::int32_t n = 0;
    bool first = true;
    for (const char* ch = text; *ch != '\0'; ++ch) {
        const QD_SPRITE_PATTERN* p = patternOf(*ch);
        if (p == nullptr) {
            continue;
        }
        // Half an advance is taken on each side of a character, so advances of 10 and 14 put the
        // pivots 12 apart.
        const float half = advanceOf(*p) / 2.0f;
        if (!first) {
            penX += half * c;
            penY += half * s;
        }
        first = false;
        ZT_VERTEX quad[4];
        ZT_BuildPatternQuad(*p, penX, penY, depth, c, s, mul, offset, 1.0f, 1.0f, quad);
        ZT_QuadToTriangles(quad, vertices + n);
        n += 6;
        device.texture = ZT_BankTexture(sprite, p->BANK);
        penX += half * c;
        penY += half * s;
        // n grows by six, so this fires at 1020, after 170 quads; at 1014 one more quad still fits
        // in the 1024 vertices.
        if (n >= kFlushAt) {
            device.DrawPrimitives(ZT_PRIM_LIST, n / 3, vertices);
            n = 0;
        }
    }
    if (n > 0) {
        device.DrawPrimitives(ZT_PRIM_LIST, n / 3, vertices);
    }
}
