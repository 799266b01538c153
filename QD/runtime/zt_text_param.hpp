#pragma once
// ZT_TEXT_PARAM: a line of bitmap-font text. The character ch (a signed byte) is pattern
// ch + STARTPTN - 33 (0-based) of the font's sprite; characters without a pattern are skipped and
// take no room. The text turns and scales around its start, or its centre when centred.
#include <cstdint>

class QD_FONT;
class ZT_DEVICE;

struct ZT_TEXT_PARAM {
    // Longest text drawn, bytes.
    static constexpr std::int32_t kMaxText = 1023;
    // The text's own vertex buffer; it is drawn when this many minus one quad are pending.
    static constexpr std::int32_t kVertices = 1024;
    static constexpr std::int32_t kFlushAt = 1018;

    const QD_FONT* font = nullptr;
    float x = 0.0f, y = 0.0f;
    float letterSpacing = 0.0f; // pixels added to every advance
    float lineSpacing = 0.0f;   // pixels added to the line height
    float depth = 0.0f;
    std::int32_t angle = 0;
    std::int32_t zoom = 0x10000;
    std::int32_t blend = 0;
    std::int32_t filter = 0;
    std::int32_t addressMode = 0;
    bool centre = false;
    std::uint32_t mul = 0xFFFFFFFFu;
    std::uint32_t offset = 0;

    // Formats with printf rules (cut to kMaxText bytes) and draws the text as triangle lists.
    void Draw(ZT_DEVICE& device, const char* format, ...) __attribute__((format(printf, 3, 4)));
};
