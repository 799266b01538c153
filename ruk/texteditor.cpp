/*
 * Edits a text with a caret, one selection, one undo step, the clipboard and input method
 * composition. Update reads the input, edits Text, lays it out again if it changed, then moves the
 * caret and the view; Draw uses the positions Update left, so Update comes first. Caret and
 * SelStart are character indices from 0 to Length(), and m_glyphRects has one rectangle more than
 * Text so that Length() is a valid index too. m_previousCaret is how the steps tell a caret moved
 * by keys from one placed by other edits.
 */
#include "ruk/texteditor.hpp"

#include <algorithm>
#include <optional>

#include "framework/core/api/text_input.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "ruk/component.hpp"
#include "ruk/desktop.hpp"
#include "ruk/virtual_keys.hpp"

namespace ruk {

namespace {

constexpr hvn::int64 RepeatDelayMicrosec = 150'000;
constexpr hvn::int64 RepeatIntervalMicrosec = 40'000;
constexpr hvn::int64 DoubleClickMicrosec = 300'000;
constexpr hvn::int64 DragPauseMicrosec = 200'000;
// The end rectangle's width, and the width a line feed counts as when hit.
constexpr hvn::int32 EndWidth = 10000;

hvn::ColorF TextColour() {
    const hvn::Color& c = ColorScheme()[18];
    return hvn::ColorF(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0);
}

// A rectangle filled with a vertical gradient.
void FillSelectionGradient(const hvn::RectF& r, const hvn::ColorF& top, const hvn::ColorF& bottom) {
    const hvn::ColorF colours[4] = {top, top, bottom, bottom};
    r.draw(colours);
}

hvn::Rect Overlap(const hvn::Rect& a, const hvn::Rect& b) {
    const hvn::int32 x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const hvn::int32 x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return hvn::Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// A rectangle of the toolkit's coordinates in render-target pixels.
hvn::Rect ToTarget(const hvn::Rect& r) {
    const DESKTOP* desktop = DESKTOP::Instance();
    const double s = desktop ? desktop->UIScale : 1.0;
    return hvn::Rect{static_cast<hvn::int32>(r.x * s), static_cast<hvn::int32>(r.y * s),
                     static_cast<hvn::int32>(r.w * s), static_cast<hvn::int32>(r.h * s)};
}

hvn::String WithoutLineFeeds(hvn::String text) {
    std::erase(text, U'\n');
    return text;
}

} // namespace

TEXTEDITOR::TEXTEDITOR(const hvn::Font* font) : Font(font) {
    m_repeatWatch.Restart();
    m_clickWatch.Restart();
    m_doubleClickWatch.Restart();
    // Gives even an empty editor its end rectangle, which HitTest relies on for its fallback
    // result.
    Layout();
}

hvn::int32 TEXTEDITOR::FontHeight() const { return Font && *Font ? Font->ascent() + Font->descent() : 0; }

void TEXTEDITOR::SetText(const hvn::String& text) {
    Text = text;
    // Undo starts from the new text, so it cannot bring back the text that was replaced here.
    UndoText = text;
    Layout();
    SelStart = SelLength = 0;
    Caret = m_previousCaret = std::clamp(Caret, 0, Length());
    ScrollLocked = false;
}

// Walks Text with a pen position, giving each character a rectangle in content coordinates, before
// scrolling. For "ab", a line feed and "c", with advances of 10 and height 20, the rectangles
// start at (0,0), (10,0), (20,0) and (0,20), the end rectangle at (10,20), and the lines at
// indices 0 and 3.
void TEXTEDITOR::Layout() {
    const bool hasFont = Font && *Font;
    // Without a font (or an engine) every character is an empty glyph.
    m_drawable.reset();
    if (hasFont) m_drawable.emplace((*Font)(Text));
    m_contentWidth = m_contentHeight = 0;
    m_glyphRects.clear();
    m_lineStarts.assign(1, 0);
    const hvn::int32 h = FontHeight();
    hvn::int32 x = 0, y = 0;
    std::optional<hvn::GlyphIterator> it;
    if (hasFont) it = m_drawable->begin();
    for (hvn::int32 index = 0; index < Length(); ++index) {
        const char32_t ch = Text[static_cast<size_t>(index)];
        hvn::int32 advance = 0;
        if (it) {
            if (ch != U'\n') advance = (**it).xAdvance;
            // Steps for a line feed as well, so the iterator stays on the same index as Text.
            ++*it;
        }
        m_glyphRects.push_back(hvn::Rect{x, y, advance, h});
        m_contentWidth = std::max(m_contentWidth, x + advance);
        m_contentHeight = std::max(m_contentHeight, y + h);
        if (ch == U'\n') {
            y += h;
            x = 0;
            m_lineStarts.push_back(index + 1);
        } else {
            x += advance;
        }
    }
    // The end rectangle, after the last character (at the origin for an empty text).
    hvn::Rect end{0, 0, EndWidth, h};
    if (!m_glyphRects.empty()) {
        const hvn::Rect& last = m_glyphRects.back();
        end.x = last.x + last.w;
        end.y = last.y;
    }
    m_glyphRects.push_back(end);
}

// Takes content coordinates and first pulls the point into the visible part, so a drag outside the
// view hits what lies at its edge. The result is the character under the point, whichever half was
// hit; right of a line it is that line's line feed, and with no match it is Length().
hvn::int32 TEXTEDITOR::HitTest(hvn::Point p) const {
    if (p.x < Scroll.x) p.x = std::max(Scroll.x, 0);
    if (p.x >= Scroll.x + ViewRect.w) p.x = Scroll.x + ViewRect.w - 1;
    if (p.y < Scroll.y) p.y = std::max(Scroll.y, 0);
    if (p.y >= Scroll.y + ViewRect.h) p.y = Scroll.y + ViewRect.h - 1;
    const hvn::int32 n = static_cast<hvn::int32>(m_glyphRects.size());
    for (hvn::int32 i = 0; i < n; ++i) {
        const hvn::Rect& r = m_glyphRects[static_cast<size_t>(i)];
        const bool lineFeed = i < Length() && Text[static_cast<size_t>(i)] == U'\n';
        const hvn::int32 w = lineFeed ? EndWidth : r.w;
        if (r.x <= p.x && p.x < r.x + w && r.y <= p.y && p.y < r.y + r.h) return i;
    }
    return n - 1;
}

// True on the press itself, then again once the key has been held over 150 ms and the watch has
// passed 40 ms. The watch is shared by the arrows, Delete and Backspace, and it is the caller who
// must restart it after acting. Needs a live desktop.
bool TEXTEDITOR::Repeats(hvn::uint8 code) const {
    INPUT_SOURCE& in = DESKTOP::Instance()->Input();
    return in.KeyDown(code) ||
           (in.KeyHeldMicrosec(code) > RepeatDelayMicrosec && m_repeatWatch.ElapsedMicrosec() > RepeatIntervalMicrosec);
}

void TEXTEDITOR::SelectAll() {
    SelStart = 0;
    SelLength = Length();
    // m_previousCaret moves along, or the next Update could take this for a key move and drop the
    // selection.
    Caret = m_previousCaret = Length();
}

// Without a selection this removes the character at the caret, as the Delete key does, so callers
// that mean only the selection check SelLength first. The layout is left stale until Update
// notices that Text changed.
void TEXTEDITOR::DeleteSelection() {
    if (SelLength > 0) {
        Text.erase(static_cast<size_t>(SelStart), static_cast<size_t>(SelLength));
        Caret = SelStart;
        SelLength = 0;
    } else if (Caret < Length()) {
        Text.erase(static_cast<size_t>(Caret), 1);
    }
}

void TEXTEDITOR::Undo() {
    // Swapping makes a second Undo a redo. Here SetText, cut and paste fill UndoText; typing does
    // not, so it is undone together with the last of those.
    std::swap(Text, UndoText);
    Layout();
    Caret = m_previousCaret = std::clamp(Caret, 0, Length());
    SelStart = SelLength = 0;
    ScrollLocked = false;
}

// Typed characters go in at the caret while the selected ones are still there; this takes the
// latter out. With "ell" of "hello" selected and X typed, a caret at 1 gives "hXello" and the
// erase starts at 2; a caret at 4 gives "hellXo" and it starts at 1. Both end as "hXo" with the
// caret at 2.
void TEXTEDITOR::ReplaceSelection(hvn::int32 lengthBefore) {
    const hvn::int32 n = Length() - lengthBefore;
    if (n >= 1 && SelStart >= m_previousCaret) {
        // The characters went in before the selection, which moved right by as many.
        SelStart += n;
        Text.erase(static_cast<size_t>(SelStart), static_cast<size_t>(SelLength));
    } else {
        Text.erase(static_cast<size_t>(SelStart), static_cast<size_t>(SelLength));
        Caret = SelStart + n;
    }
    SelLength = 0;
    m_previousCaret = Caret;
}

// Content coordinates of a caret at `index`, stopping at the text's end. Reads the glyph widths,
// so the layout must match Text.
hvn::Point TEXTEDITOR::PositionOf(hvn::int32 index) const {
    hvn::int32 x = 0, line = 0;
    for (hvn::int32 i = 0; i < index && i < Length(); ++i) {
        if (Text[static_cast<size_t>(i)] == U'\n') {
            x = 0;
            ++line;
        } else {
            x += m_glyphRects[static_cast<size_t>(i)].w;
        }
    }
    return {x, line * FontHeight()};
}

// Columns are counted in characters, not pixels, and a shorter line gives its end: from column 3
// of "abcd" down to "xy" the caret lands after the y. A target line outside the text leaves the
// caret alone.
void TEXTEDITOR::MoveVertically(hvn::int32 targetLine) {
    if (targetLine < 0) return;
    hvn::int32 line = 0, column = 0;
    // The text with a line feed appended: the last line ends like the others.
    for (hvn::int32 i = 0; i <= Length(); ++i) {
        const bool lineEnd = i == Length() || Text[static_cast<size_t>(i)] == U'\n';
        if (line == targetLine && (column == m_caretColumn || lineEnd)) {
            Caret = i;
            return;
        }
        if (lineEnd) {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
}

// p is the caret before the move and c after it. With 3 to 6 selected, a caret going from 6 to 7
// lengthens the selection to 4, while one going from 3 to 2 moves the start and keeps the end at
// 6.
void TEXTEDITOR::ExtendSelection(hvn::int32 p, hvn::int32 c) {
    const hvn::int32 start = SelStart, end = SelStart + SelLength;
    if (SelLength <= 0) {
        SelStart = std::min(p, c);
        SelLength = std::abs(c - p);
    } else if (p == start) {
        if (c > end) {
            SelStart = start;
            SelLength = c - start;
        } else {
            SelStart = c;
            SelLength = end - c;
        }
    } else if (c < start) {
        SelStart = c;
        SelLength = end - c;
    } else {
        SelLength += c - p;
    }
}

// Scrolls just far enough to keep the caret a margin away from the view's edges: view 100 wide,
// margin 4, caret at 150 and no scroll give Scroll.x = 54, which shows the caret at 96. Near the
// line's start Scroll.x may go negative, which is why HitTest holds the point at 0 or more.
void TEXTEDITOR::ScrollFollow() {
    const hvn::int32 h = FontHeight();
    const hvn::int32 dx = m_caretX - Scroll.x;
    if (dx - m_marginX < 0) Scroll.x = m_caretX - m_marginX;
    if (ViewRect.w < dx + m_marginX) Scroll.x += dx + m_marginX - ViewRect.w;
    // A view too low for a line and both margins could not meet both tests below, so it stays at
    // the top.
    if (ViewRect.h < h + 2 * m_marginY) {
        Scroll.y = 0;
        return;
    }
    const hvn::int32 dy = m_caretY - Scroll.y;
    if (dy - m_marginY < 0) Scroll.y += dy - m_marginY;
    if (ViewRect.h < m_marginY + h + dy) Scroll.y += dy + h + m_marginY - ViewRect.h;
}

// Returns whether Text differs from what it was on entry; `captured` lets a mouse selection go on
// outside the view.
bool TEXTEDITOR::Update(bool active, bool captured) {
    m_previousText = Text;
    m_active = active;
    DESKTOP* desktop = DESKTOP::Instance();
    if (!desktop) return false;
    INPUT_SOURCE& in = desktop->Input();
    const hvn::Point cursor = desktop->CursorPos;
    const bool inView = ViewRect.x <= cursor.x && cursor.x < ViewRect.x + ViewRect.w && ViewRect.y <= cursor.y &&
                        cursor.y < ViewRect.y + ViewRect.h;
    const hvn::int32 h = FontHeight();

    // Cleared even when inactive, since the caret code further down runs either way and would act
    // on old keys.
    m_left = m_right = m_up = m_down = m_shift = m_control = m_home = m_end = false;
    if (active) {
        m_left = Repeats(vk::Left) || in.WheelH() < 0;
        m_right = Repeats(vk::Right) || in.WheelH() > 0;
        m_up = Repeats(vk::Up) || in.Wheel() < 0;
        m_down = Repeats(vk::Down) || in.Wheel() > 0;
        m_home = in.KeyDown(vk::Home);
        m_end = in.KeyDown(vk::End);
        m_shift = in.KeyHeld(vk::Shift);
        m_control = in.KeyHeld(vk::Control);

        m_mouseSelecting = (captured || inView) && in.ButtonHeld(0);
        // A button already down when the flag was set must be let go before the mouse can select.
        if (IgnoreMouseUntilRelease) {
            if (in.ButtonHeld(0)) m_mouseSelecting = false;
            else IgnoreMouseUntilRelease = false;
        }

        // Still the state of the previous Update: while a composition is open, these keys belong
        // to the input method.
        if (!Composing) {
            // Right after a double click the button is often still held; without this pause it
            // would start a drag and undo the SelectAll.
            if (m_doubleClickWatch.ElapsedMicrosec() < DragPauseMicrosec) m_mouseSelecting = false;
            if (m_left || m_right || m_up || m_down) m_repeatWatch.Restart();
            if (in.ButtonDown(0) && inView) {
                if (m_clickWatch.ElapsedMicrosec() < DoubleClickMicrosec) {
                    SelectAll();
                    m_clickWatch.Restart();
                    m_doubleClickWatch.Restart();
                    m_mouseSelecting = m_dragging = false;
                } else {
                    m_clickWatch.Restart();
                }
            }
            if (Editable) {
                if (Repeats(vk::Delete)) {
                    DeleteSelection();
                    m_repeatWatch.Restart();
                }
                if (Repeats(vk::Backspace)) {
                    if (SelLength > 0) {
                        DeleteSelection();
                    } else if (Caret > 0 && Caret <= Length()) {
                        Text.erase(static_cast<size_t>(Caret - 1), 1);
                        --Caret;
                    }
                    m_repeatWatch.Restart();
                }
                if (m_control && in.KeyDown(vk::KeyX) && SelLength > 0) {
                    UndoText = Text;
                    in.SetClipboardText(Text.substr(static_cast<size_t>(SelStart), static_cast<size_t>(SelLength)));
                    DeleteSelection();
                }
                hvn::String pasted;
                if (m_control && in.KeyDown(vk::KeyV) && in.GetClipboardText(pasted) && !pasted.empty()) {
                    UndoText = Text;
                    // UndoText was saved before this, so one Undo brings back the replaced
                    // selection as well. The check matters, as DeleteSelection would otherwise
                    // remove the character after the caret.
                    if (SelLength > 0) DeleteSelection();
                    Caret = std::clamp(Caret, 0, Length());
                    Text.insert(static_cast<size_t>(Caret), pasted);
                    Caret += static_cast<hvn::int32>(pasted.size());
                }
            }
            if (m_control && in.KeyDown(vk::KeyA)) SelectAll();
            if (m_control && in.KeyDown(vk::KeyC) && SelLength > 0)
                in.SetClipboardText(Text.substr(static_cast<size_t>(SelStart), static_cast<size_t>(SelLength)));
            if (m_control && in.KeyDown(vk::KeyZ)) Undo();

            m_mouse = {Scroll.x + cursor.x - ViewRect.x, Scroll.y + cursor.y - ViewRect.y};
            if (m_mouseSelecting) {
                // A single-line editor ignores the cursor's height by testing near the top of the
                // content.
                m_hit = HitTest({m_mouse.x, MultiLine ? m_mouse.y : 1});
                if (!m_dragging) {
                    if (m_hit >= 0) {
                        // The first pass of a press fixes the anchor; later ones select between it
                        // and the hit, in either direction: anchor 5 and hit 2 give start 2,
                        // length 3.
                        m_anchor = Caret = m_previousCaret = SelStart = m_hit;
                        SelLength = 0;
                        ScrollLocked = false;
                    }
                    m_dragging = true;
                } else if (m_hit >= 0) {
                    Caret = m_hit;
                    SelStart = std::min(m_hit, m_anchor);
                    SelLength = std::abs(m_hit - m_anchor);
                }
            } else {
                m_dragging = false;
            }
        }
        if (Caret != m_previousCaret) ScrollLocked = false;
        // Taken after the mouse and clipboard edits, so those do not count as key moves below, and
        // before typing, so ReplaceSelection can see on which side of the selection the text went
        // in.
        m_previousCaret = Caret;

        if (Editable) {
            const hvn::String before = Text;
            Caret = std::clamp(Caret, 0, Length());
            Caret = static_cast<hvn::int32>(
                in.UpdateText(Text, static_cast<size_t>(Caret), MultiLine ? hvn::TextInputMode::AllowEnter : 0));
            // UpdateText is given only the text and caret, so replacing the selection has to
            // follow it.
            if (Text != before && SelLength > 0) ReplaceSelection(static_cast<hvn::int32>(before.size()));
        }
    }
    EditingText = active ? WithoutLineFeeds(in.EditingText()) : hvn::String{};

    const bool changed = Text != m_previousText;
    // Has to precede the caret code, which looks up a glyph rectangle for each character of the
    // new Text.
    if (changed) Layout();
    Caret = std::clamp(Caret, 0, Length());

    hvn::int32 targetLine = -1;
    if (!Composing) {
        if (m_left) {
            if (Caret > 0) --Caret;
        } else if (m_right) {
            if (Caret < Length()) ++Caret;
        }
        if (m_home) {
            if (m_control) Caret = 0;
            else
                while (Caret > 0 && Text[static_cast<size_t>(Caret - 1)] != U'\n') --Caret;
        }
        if (m_end) {
            if (m_control) Caret = Length();
            else
                while (Caret < Length() && Text[static_cast<size_t>(Caret)] != U'\n') ++Caret;
        }
        // Also covers a caret already at either end of the text, where the comparison with
        // m_previousCaret sees no move.
        if ((m_left || m_right || m_up || m_down) && !m_shift) SelLength = 0;
    }

    const auto caretPlace = [this] {
        m_caretColumn = m_caretLine = m_caretX = 0;
        for (hvn::int32 i = 0; i < Caret; ++i) {
            if (Text[static_cast<size_t>(i)] == U'\n') {
                m_caretColumn = m_caretX = 0;
                ++m_caretLine;
            } else {
                ++m_caretColumn;
                m_caretX += m_glyphRects[static_cast<size_t>(i)].w;
            }
        }
    };
    caretPlace();
    // Up on the first line gives -1, which the next test drops.
    if (!Composing && (m_up || m_down)) targetLine = m_up ? m_caretLine - 1 : m_caretLine + 1;
    if (targetLine >= 0) {
        const hvn::int32 before = Caret;
        MoveVertically(targetLine);
        // The column is taken afresh from where the caret landed, so passing a short line shortens
        // it for later moves.
        if (Caret != before) caretPlace();
    }
    m_caretY = m_caretLine * h;

    // Kept apart from caret moves so that typing capitals with Shift held does not extend a
    // selection.
    if (changed) {
        ScrollLocked = false;
    } else if (Caret != m_previousCaret) {
        // A caret moved by the keys ends a scroll lock too, so the view follows it at once.
        ScrollLocked = false;
        if (!m_shift) SelLength = 0;
        else ExtendSelection(m_previousCaret, Caret);
    }
    m_previousCaret = Caret;
    // The end is worked out before SelStart is clamped: start 3 and length 4 in a text now 5 long
    // give end 5 and length 2.
    const hvn::int32 end = std::clamp(SelStart + SelLength, 0, Length());
    SelStart = std::clamp(SelStart, 0, Length());
    SelLength = std::max(0, end - SelStart);

    if (SelLength > 0) {
        m_selStartPos = PositionOf(SelStart);
        m_selEndPos = PositionOf(SelStart + SelLength);
    }
    if (!ScrollLocked) ScrollFollow();
    // Set last, so the key that closes a composition does not also move the caret or edit in the
    // same pass.
    Composing = !EditingText.empty();
    return Text != m_previousText;
}

void TEXTEDITOR::DrawSelection(const hvn::Point& origin) const {
    const hvn::int32 h = FontHeight();
    const auto fill = [&](double x, double y, double w, const hvn::ColorF& top, const hvn::ColorF& bottom) {
        FillSelectionGradient(hvn::RectF(origin.x + x, origin.y + y, w, h), top, bottom);
    };
    if (m_selStartPos.y == m_selEndPos.y) {
        const hvn::ColorF top = Focused ? hvn::ColorF(1.0, 0.95, 0.6, 1.0) : hvn::ColorF(0.8, 0.7, 0.4, 1.0);
        const hvn::ColorF bottom = Focused ? hvn::ColorF(0.95, 0.9, 0.3, 1.0) : hvn::ColorF(0.75, 0.65, 0.2, 1.0);
        fill(m_selStartPos.x, m_selStartPos.y, m_selEndPos.x - m_selStartPos.x, top, bottom);
        return;
    }
    const hvn::ColorF top = Focused ? hvn::ColorF(1.0, 0.95, 0.4, 1.0) : hvn::ColorF(0.8, 0.7, 0.2, 1.0);
    const hvn::ColorF bottom = Focused ? hvn::ColorF(0.95, 0.9, 0.2, 1.0) : hvn::ColorF(0.7, 0.6, 0.1, 1.0);
    // The loop below steps by h and could not end with a step of zero.
    if (h <= 0) return;
    // Three parts: the first line from the selection's start, whole lines between, and the last
    // line up to its end. EndWidth reaches far past the text, and Draw's scissor rectangle cuts it
    // off at the view.
    fill(m_selStartPos.x, m_selStartPos.y, EndWidth, top, bottom);
    for (hvn::int32 y = m_selStartPos.y + h; y < m_selEndPos.y; y += h) fill(0, y, EndWidth, top, bottom);
    fill(0, m_selEndPos.y, m_selEndPos.x, top, bottom);
}

void TEXTEDITOR::DrawVisibleText(const hvn::Point& origin) const {
    if (!Font || !*Font || Text.empty()) return;
    hvn::int32 first = -1, last = Length();
    for (const hvn::int32 start : m_lineStarts) {
        if (start > Length()) break;
        const hvn::int32 top = m_glyphRects[static_cast<size_t>(start)].y - Scroll.y;
        if (first < 0) {
            if (top < -8) continue;
            first = start;
        }
        if (top > ViewRect.h - 8) {
            // last is exclusive: start - 1 is the line feed before this line, which needs no
            // drawing.
            last = start - 1;
            break;
        }
    }
    if (first < 0 || last <= first) return;
    const hvn::Rect& at = m_glyphRects[static_cast<size_t>(first)];
    (*Font)(Text.substr(static_cast<size_t>(first), static_cast<size_t>(last - first)))
        .draw(hvn::Vec2(origin.x + at.x, origin.y + at.y), TextColour());
}

void TEXTEDITOR::DrawComposition(const hvn::Point& origin) const {
    if (!Font || !*Font) return;
    INPUT_SOURCE& in = DESKTOP::Instance()->Input();
    const hvn::Vec2 at(origin.x + m_caretX, origin.y + m_caretY);
    const hvn::DrawableText composition = (*Font)(EditingText);
    FillSelectionGradient(composition.region(at), hvn::ColorF(1.0, 1.0, 0.8, 1.0), hvn::ColorF(0.9, 0.9, 0.7, 1.0));
    const auto [start, length] = in.EditingTarget();
    const hvn::Array<hvn::int32> advances = composition.getXAdvances();
    const hvn::int32 count = static_cast<hvn::int32>(advances.size());
    // x adds up the advances before the target clause and w those inside it: advances 10, 12, 14
    // with start 1 and length 1 give x = 10, w = 12.
    hvn::int32 x = 0, w = 0;
    for (hvn::int32 i = 0; i < count; ++i) {
        if (i < start) x += advances[static_cast<size_t>(i)];
        else if (i < start + length) w += advances[static_cast<size_t>(i)];
    }
    if (length > 0) hvn::RectF(at.x + x, at.y, w, FontHeight()).draw(hvn::ColorF(1.0, 1.0, 0.0, 1.0));
    composition.draw(at, TextColour());

    // The input method's candidate list, and its own windows, below the caret.
    in.DrawCandidateWindow(*Font, hvn::Vec2(at.x, at.y + FontHeight() + 1), hvn::ColorF(220 / 255.0, 220 / 255.0, 220 / 255.0, 1.0),
                           hvn::ColorF(1.0, 1.0, 0.0, 1.0), hvn::ColorF(105 / 255.0, 105 / 255.0, 105 / 255.0, 1.0),
                           hvn::ColorF(5 / 255.0, 5 / 255.0, 5 / 255.0, 1.0));
}

void TEXTEDITOR::Draw() {
    const hvn::Rect saved = hvn::Graphics2D::GetScissorRect();
    // Intersected with the current rectangle, so the editor cannot draw outside a clip its caller
    // has set.
    hvn::Graphics2D::SetScissorRect(Overlap(saved, ToTarget(ViewRect)));
    // Where the content's (0,0) falls on screen; the drawing helpers add content positions to it.
    const hvn::Point origin{ViewRect.x - Scroll.x, ViewRect.y - Scroll.y};
    if (SelLength > 0) DrawSelection(origin);
    DrawVisibleText(origin);
    if (m_active) hvn::RectF(origin.x + m_caretX, origin.y + m_caretY, 1, FontHeight()).draw(TextColour());
    // The composition and candidate list may reach beyond the view, so the clip widens to the
    // whole desktop before they are drawn.
    if (const DESKTOP* desktop = DESKTOP::Instance()) hvn::Graphics2D::SetScissorRect(ToTarget(desktop->ClientRect));
    if (m_active && Composing) DrawComposition(origin);
    hvn::Graphics2D::SetScissorRect(saved);
}

} // namespace ruk
