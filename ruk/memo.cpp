/*
 * Wraps a TEXTEDITOR in a component with two scroll bars. The editor runs inside Paint: after a
 * reported change the text is copied to MemoText, the bars are refitted and EditChangeEvent fires,
 * all before the text is drawn. Scrolling goes both ways: UpdateScrollBars sets the bars from the
 * editor's content and scroll, and a bar's ScrollChange event writes its position back to the
 * editor. RealignGuard cuts that loop during layout.
 */
#include "ruk/memo.hpp"

#include <algorithm>
#include <utility>

#include "framework/core/engine/engine.hpp"
#include "ruk/desktop.hpp"
#include "ruk/edit.hpp"
#include "ruk/scroll.hpp"

namespace ruk {

namespace {

// Must be built from the same name the constructor passes to EVENT::Bind, or OnEvent would hand
// the bars' events to the base class.
const hvn::uint32 MemoScrollChangeId = EventId("ScrollChange");
constexpr hvn::int32 BarWidth = 18;

void ShowMemoBar(SCROLL* bar, bool value) {
    bar->SetShown(value, 2);
    bar->SetVisible(value, 2);
    bar->SetEnabled(value);
}

} // namespace

MEMO::MEMO(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"MEMO";
    VScrollBar = new SCROLL(owner, this);
    VScrollBar->SetOrientation(1);
    VScrollBar->SetBounds(RECT{0, 0, BarWidth, 60});
    VScrollBar->AlignMode = 4;
    HScrollBar = new SCROLL(owner, this);
    HScrollBar->SetOrientation(0);
    HScrollBar->SetBounds(RECT{0, 0, 60, BarWidth});
    HScrollBar->AlignMode = 2;
    HScrollBar->Margins.right = BarWidth;
    // The horizontal bar takes the bottom first; the vertical one the right of what is left.
    InsertChild(this, HScrollBar);
    // No text yet: no bars until the text needs them.
    ShowMemoBar(VScrollBar, false);
    ShowMemoBar(HScrollBar, false);

    Editor = new TEXTEDITOR(hvn::HalvernEngine::instance ? GetFont() : nullptr);
    Editor->MultiLine = true;
    TabStop = true;
    CanFocus = true;
    EVENT::Bind(VScrollBar->ChangeEvent, this, "ScrollChange");
    EVENT::Bind(HScrollBar->ChangeEvent, this, "ScrollChange");
}

MEMO::~MEMO() {
    delete Editor;
    Editor = nullptr;
}

bool MEMO::OnKey(hvn::uint32 key) { return ClaimEditKey(*this, key); }

void MEMO::OnSetFocus() {
    Active = true;
    Editor->Focused = true;
}

void MEMO::OnKillFocus() {
    Active = false;
    Editor->Focused = false;
}

void MEMO::SetMemoText(const hvn::String& text) {
    Editor->SetText(text);
    MemoText = text;
    UpdateScrollBars();
}

void MEMO::Paint() {
    if (!IsDrawable()) return;
    const hvn::Point o = AbsoluteOrigin();
    COMPONENT::Paint();
    if (RunEditor(*this, *Editor, hvn::Rect{o.x, o.y, ClientRect.w, ClientRect.h}, Active)) {
        // MemoText and the bars are brought up to date first, so a handler of EditChangeEvent
        // reads the new text.
        MemoText = Editor->Text;
        UpdateScrollBars();
        Modified = true;
        EditChangeEvent.Fire(this);
    }
    Editor->Draw();
    DrawFocus(RECT{o.x + 1, o.y + 1, ClientRect.w - 2, ClientRect.h - 2});
}

// With content 300, client 100 and scroll 350 the bar gets the range 0 to 300, page 100 and
// position 300. Content equal to the client extent already shows the bar.
void MEMO::FitBar(SCROLL* bar, hvn::int32 content, hvn::int32 client, bool allowed, hvn::int32& scroll) {
    if (content >= client && allowed) {
        ShowMemoBar(bar, true);
        bar->Min = 0;
        bar->Max = content;
        if (bar->Max < bar->Min) std::swap(bar->Min, bar->Max);
        bar->Page = std::clamp(client, 1, 100000);
        bar->Position = std::clamp(scroll, bar->Min, bar->Max);
        bar->ChangeEvent.Fire(bar);
    } else {
        ShowMemoBar(bar, false);
        bar->Position = std::clamp(0, std::min(bar->Min, bar->Max), std::max(bar->Min, bar->Max));
        bar->ChangeEvent.Fire(bar);
        // ShowMemoBar has disabled the bar, so OnEvent ignores its event and the scroll has to be
        // zeroed directly.
        scroll = 0;
    }
}

void MEMO::UpdateScrollBars() {
    FitBar(HScrollBar, Editor->ContentWidth(), ClientRect.w, HScrollAllowed, Editor->Scroll.x);
    FitBar(VScrollBar, Editor->ContentHeight(), ClientRect.h, VScrollAllowed, Editor->Scroll.y);
    if (RealignGuard != 0) return;
    // While this is set, OnEvent drops bar events raised by the layout, and a nested call of this
    // method stops before a second Realign.
    RealignGuard = 1;
    Realign();
    RealignGuard = 0;
}

void MEMO::OnEvent(EVENT& event, COMPONENT* sender) {
    if (event.Id != MemoScrollChangeId) {
        COMPONENT::OnEvent(event, sender);
        return;
    }
    auto* bar = dynamic_cast<SCROLL*>(sender);
    if (!bar || !bar->Enabled || RealignGuard != 0) return;
    (bar == HScrollBar ? Editor->Scroll.x : Editor->Scroll.y) = bar->Position;
    Editor->ScrollLocked = true;
}

} // namespace ruk
