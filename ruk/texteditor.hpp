#pragma once
// ruk::TEXTEDITOR: the editing engine behind the toolkit's text fields. It keeps the text laid
// out glyph by glyph and, once per painted frame, reads keys, mouse, clipboard and the IME
// through the desktop's input source, moves the caret and the selection, edits the text and
// keeps the caret in view; then it draws the selection, the visible lines, the caret and the
// composition. The owning widget copies the text back when Update reports a change.
#include <optional>
#include <vector>

#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/font/font.hpp"
#include "ruk/clock.hpp"

namespace ruk {

class TEXTEDITOR {
public:
    explicit TEXTEDITOR(const hvn::Font* font);

    // Replaces the text (also the undo text) and drops the selection; the caret stays, clamped.
    void SetText(const hvn::String& text);
    // One frame of input; true when the text changed in it.
    bool Update(bool active, bool captured);
    void Draw();
    // The character index at `p` (content coordinates), clamped into the view.
    hvn::int32 HitTest(hvn::Point p) const;
    void DeleteSelection();
    void Undo();
    void Layout();

    hvn::int32 ContentWidth() const noexcept { return m_contentWidth; }
    hvn::int32 ContentHeight() const noexcept { return m_contentHeight; }
    hvn::int32 Length() const noexcept { return static_cast<hvn::int32>(Text.size()); }
    hvn::int32 FontHeight() const;
    // Where the caret stands in content pixels, and its line.
    hvn::Point CaretPos() const noexcept { return {m_caretX, m_caretY}; }
    hvn::int32 CaretLine() const noexcept { return m_caretLine; }

    const hvn::Font* Font = nullptr;
    hvn::String Text;
    hvn::String EditingText;
    hvn::String UndoText;
    hvn::Rect ViewRect{300, 100, 150, 120};
    hvn::Point Scroll{0, 0};
    hvn::int32 SelStart = 0;
    hvn::int32 SelLength = 0;
    hvn::int32 Caret = 0;
    bool Composing = false;
    bool ScrollLocked = false;
    bool IgnoreMouseUntilRelease = false;
    bool Focused = false;
    bool Editable = true;
    bool MultiLine = true;

private:
    // Whether the key acts this frame: went down, or held past the repeat delay with the repeat
    // interval gone by.
    bool Repeats(hvn::uint8 code) const;
    void SelectAll();
    void ReplaceSelection(hvn::int32 typedFrom);
    // Content-pixel position just before character `index`.
    hvn::Point PositionOf(hvn::int32 index) const;
    void MoveVertically(hvn::int32 targetLine);
    void ExtendSelection(hvn::int32 from, hvn::int32 to);
    void ScrollFollow();
    void DrawSelection(const hvn::Point& origin) const;
    void DrawVisibleText(const hvn::Point& origin) const;
    void DrawComposition(const hvn::Point& origin) const;

    hvn::String m_previousText;
    // The text bound to the font; none without a font.
    std::optional<hvn::DrawableText> m_drawable;
    hvn::int32 m_contentWidth = 0, m_contentHeight = 0;
    hvn::Point m_selStartPos{0, 0}, m_selEndPos{0, 0};
    hvn::int32 m_marginX = 1, m_marginY = 1;
    hvn::int32 m_previousCaret = 0;
    hvn::int32 m_caretColumn = 0, m_caretLine = 0;
    hvn::int32 m_caretX = 0, m_caretY = 0;
    hvn::int32 m_hit = 0;
    hvn::int32 m_anchor = 0;
    hvn::Point m_mouse{0, 0};
    std::vector<hvn::Rect> m_glyphRects;
    std::vector<hvn::int32> m_lineStarts;
    STOPWATCH m_repeatWatch, m_clickWatch, m_doubleClickWatch;
    bool m_left = false, m_right = false, m_up = false, m_down = false;
    bool m_shift = false, m_control = false, m_home = false, m_end = false;
    bool m_mouseSelecting = false;
    bool m_dragging = false;
    bool m_active = false;
};

} // namespace ruk
