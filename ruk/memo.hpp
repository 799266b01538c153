#pragma once
// ruk::MEMO: the multi-line text field. Enter breaks the line; a horizontal and a vertical scroll
// bar appear when the text is wider or taller than the field. It reports every change at once
// (no numeric mode, no finish or cancel) and keeps the caret where it was when it gets the focus.
#include "ruk/component.hpp"
#include "ruk/texteditor.hpp"

namespace ruk {

class SCROLL;

class MEMO : public COMPONENT {
public:
    MEMO(COMPONENT* owner, COMPONENT* parent);
    ~MEMO() override;

    void OnEvent(EVENT& event, COMPONENT* sender) override;
    // The text field's claim of the clipboard and undo shortcuts.
    bool OnKey(hvn::uint32 key) override;
    void Paint() override;
    void OnSetFocus() override;
    void OnKillFocus() override;

    virtual const hvn::String& GetMemoText() const { return MemoText; }
    RUK_GETTER(hvn::int32, SpareValue)
    RUK_GETTER(bool, SpareFlag)
    // Take effect at the next text change.
    RUK_PROPERTY(bool, HScrollAllowed)
    RUK_PROPERTY(bool, VScrollAllowed)

    // Sets the editor's text and the memo's, and fits the scroll bars to it, without an event.
    void SetMemoText(const hvn::String& text);
    // Shows each bar while the text reaches the field's extent on its axis (and the bar is
    // allowed) with its range set to the text; hides it otherwise and scrolls that axis home.
    void UpdateScrollBars();

    SCROLL* VScrollBar = nullptr;
    SCROLL* HScrollBar = nullptr;
    TEXTEDITOR* Editor = nullptr;
    bool Active = false;
    bool Modified = false;
    hvn::int32 RealignGuard = 0;
    hvn::String MemoText;
    hvn::int32 SpareValue = 0;
    bool SpareFlag = false;
    bool HScrollAllowed = true;
    bool VScrollAllowed = true;
    EVENT SpareEvent1, SpareEvent2, EditChangeEvent;

private:
    bool IsCaptured() const;
    void FitBar(SCROLL* bar, hvn::int32 content, hvn::int32 client, bool allowed, hvn::int32& scroll);
};

} // namespace ruk
