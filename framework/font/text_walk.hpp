#pragma once
// The one walk over text that both font kinds (bitmap and distance-field) lay out with: where
// each character goes, and the lines and boxes that measuring reports. A font hands the walk its
// glyph lookup and each glyph's box in the walk's units (already scaled to the drawn size); the
// rectangle a caller returns from the results stays the font's own.
#include "framework/core/base/types.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/font/text_char_class.hpp"

#include <algorithm>

namespace hvn::detail {

// A glyph as the walk places it: the pen to its top-left, the box it covers (an empty glyph
// covers its advance) and the pen's advance.
struct GlyphBox {
    double offsetX = 0, offsetY = 0;
    double boundsWidth = 0, boundsHeight = 0;
    double xAdvance = 0;
};

struct TextStep {
    double line = 0; // from one line's top to the next's
    double tab = 0;  // a tab's advance
};

// Lines begun (a line counts once a drawable glyph or a line break is met), the right edge
// reached, and whether anything took room (a glyph or a tab).
struct TextRun {
    int32 lines = 0;
    double right = SmallestNormal;
    bool any = false;
};

// Walks text from origin: find(ch) gives the glyph record (null: treated like a control),
// box(record) its GlyphBox; place(record, box, x, y) is called with the glyph's top-left for
// every glyph placed. The run's right edge is the furthest glyph's left plus its advance.
template <class Text, class Find, class Box, class Place>
TextRun PlaceText(const Text& text, const Vec2& origin, const TextStep& step, Find find, Box box, Place place) {
    Vec2 pen = origin;
    TextRun run;
    for (const char32_t ch : text) {
        switch (Classify(ch)) {
        case CharClass::LineBreak:
            ++run.lines;
            pen.x = origin.x;
            pen.y += step.line;
            break;
        case CharClass::Tab:
            pen.x += step.tab;
            run.right = std::max(run.right, pen.x);
            run.any = true;
            break;
        case CharClass::Control: break;
        case CharClass::Drawable: {
            const auto* record = find(ch);
            if (!record) break;
            const GlyphBox b = box(*record);
            const double x = pen.x + b.offsetX;
            place(*record, b, x, pen.y + b.offsetY);
            run.right = std::max(run.right, x + b.xAdvance);
            if (run.lines == 0) run.lines = 1;
            run.any = true;
            pen.x += b.xAdvance;
            break;
        }
        }
    }
    return run;
}

// The run of text measured from x = 0: its right edge is the furthest pen position.
template <class Text, class Find, class Box>
TextRun MeasureText(const Text& text, const TextStep& step, Find find, Box box) {
    double x = 0;
    TextRun run;
    for (const char32_t ch : text) {
        switch (Classify(ch)) {
        case CharClass::LineBreak:
            ++run.lines;
            x = 0;
            break;
        case CharClass::Tab:
            x += step.tab;
            run.right = std::max(run.right, x);
            run.any = true;
            break;
        case CharClass::Control: break;
        case CharClass::Drawable: {
            const auto* record = find(ch);
            if (!record) break;
            if (run.lines == 0) run.lines = 1;
            x += box(*record).xAdvance;
            run.right = std::max(run.right, x);
            run.any = true;
            break;
        }
        }
    }
    return run;
}

// The box the glyphs cover, from the first line's top at y = 0; a tab covers its advance from
// the line's ascent down to its top. Empty when nothing covers anything.
template <class Text, class Find, class Box>
RectF TextBounds(const Text& text, const TextStep& step, double ascent, Find find, Box box) {
    double x = 0, y = 0;
    double left = LargestDouble, top = LargestDouble, right = SmallestNormal, bottom = SmallestNormal;
    for (const char32_t ch : text) {
        switch (Classify(ch)) {
        case CharClass::LineBreak:
            x = 0;
            y += step.line;
            break;
        case CharClass::Tab:
            left = std::min(left, x);
            top = std::min(top, y + ascent);
            bottom = std::max(bottom, y);
            x += step.tab;
            right = std::max(right, x);
            break;
        case CharClass::Control: break;
        case CharClass::Drawable: {
            const auto* record = find(ch);
            if (!record) break;
            const GlyphBox b = box(*record);
            const double gx = x + b.offsetX, gy = y + b.offsetY;
            left = std::min(left, gx);
            top = std::min(top, gy);
            right = std::max(right, gx + b.boundsWidth);
            bottom = std::max(bottom, gy + b.boundsHeight);
            x += b.xAdvance;
            break;
        }
        }
    }
    if (left == LargestDouble && top == LargestDouble) return RectF(0, 0, 0, 0);
    return RectF(left, top, right - left, bottom - top);
}

} // namespace hvn::detail
