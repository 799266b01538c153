/*
 * Builds a labelled text field with two optional buttons and turns their events into its own. The
 * buttons and the EDIT sit in Panel, the label beside it, and the box binds itself as receiver of
 * the clicks and the finished edit. OnEvent picks the outgoing event from the record's Id and the
 * sender's Id, while a finished edit passes through FormatHex before FinishEvent fires.
 */
#include "ruk/editbox.hpp"

#include "ruk/button.hpp"
#include "ruk/edit.hpp"
#include "ruk/label.hpp"
#include "ruk/number_text.hpp"

namespace ruk {

namespace {

// These must be made from the same strings the constructor passes to EVENT::Bind, since OnEvent
// compares the numbers and a differing name would fall through to the base class.
const hvn::uint32 BoxButtonClickId = EventId("ButtonClick");
const hvn::uint32 ButtonDblClkId = EventId("ButtonDblClk");
const hvn::uint32 EditFinishId = EventId("EditFinish");

constexpr hvn::int32 GlyphButtonId = 1;

BUTTON* MakeButton(COMPONENT* owner, COMPONENT* parent, hvn::int32 id, hvn::int32 align) {
    auto* b = new BUTTON(owner, parent);
    b->Id = id;
    b->AlignMode = align;
    b->Gloss = false;
    b->BevelStyle = 3;
    b->ShadowStyle = 0;
    b->FrameStyle = 0;
    return b;
}

} // namespace

EDITBOX::EDITBOX(COMPONENT* owner, COMPONENT* parent) : COMPONENT(owner, parent) {
    Name = U"EDITBOX";
    Panel = new COMPONENT(owner, this);
    Panel->AlignMode = 5;
    Panel->ShadowStyle = 0;
    Panel->FrameStyle = 0;
    Panel->SetBounds(RECT{0, 0, 100, 20});

    GlyphButton = MakeButton(owner, Panel, GlyphButtonId, 3);
    GlyphButton->Glyph = 8;
    ShowButton(GlyphButton, false);

    DotsButton = MakeButton(owner, Panel, 2, 4);
    DotsButton->SetCaption(U"...");
    ShowButton(DotsButton, true);

    Edit = new EDIT(owner, Panel);
    Edit->Id = 0;
    Edit->AlignMode = 5;
    Edit->SetZOrder(1);

    Label = new LABEL(owner, this);
    Label->SetCaption(U"Label");
    Label->SetBounds(RECT{0, 0, 100, 20});
    // Aligned before the panel, which takes what the label leaves.
    InsertChild(this, Label);

    for (BUTTON* b : {GlyphButton, DotsButton}) {
        EVENT::Bind(b->ClickEvent, this, "ButtonClick");
        EVENT::Bind(b->DblClickEvent, this, "ButtonDblClk");
    }
    EVENT::Bind(Edit->EditFinishEvent, this, "EditFinish");
    SetLabelPosition(0);
}

EDITBOX::~EDITBOX() = default;

void EDITBOX::ShowButton(BUTTON* button, bool value) {
    button->SetShown(value, 2);
    button->SetVisible(value, 2);
    button->SetEnabled(value);
    // A hidden button gets width 0 in both rectangles, so neither one holds room for it beside the
    // text field.
    const RECT r{0, 0, value ? 20 : 0, 20};
    button->Rect = r;
    button->DesignRect = r;
}

void EDITBOX::SetLabelPosition(const hvn::int32& position) {
    LabelPosition = position;
    static constexpr hvn::int32 Aligns[4] = {1, 2, 3, 4};
    static constexpr hvn::int32 TextAligns[4] = {7, 1, 5, 3};
    // A position outside the tables leaves the label where it was; 2 gives AlignMode 3 and
    // TextAlign 5.
    if (position < 0 || position > 3) return;
    Label->AlignMode = Aligns[position];
    Label->TextAlign = TextAligns[position];
}

void EDITBOX::SetButtonVisible(const bool& value) {
    DotsButtonVisible = value;
    ShowButton(DotsButton, value);
}

void EDITBOX::SetGlyphButtonVisible(const bool& value) {
    GlyphButtonVisible = value;
    ShowButton(GlyphButton, value);
}

void EDITBOX::Paint() {
    if (IsDrawable()) COMPONENT::Paint();
}

void EDITBOX::SetVisible(const bool& value, hvn::int32) {
    Visible = value;
    Panel->SetVisible(value, 2);
    Label->SetVisible(value, 2);
    Edit->SetVisible(value, 2);
    // Showing the box must not reveal a button that was switched off: with GlyphButtonVisible
    // false the result is false for either value.
    GlyphButton->SetVisible(GlyphButtonVisible && value, 2);
    DotsButton->SetVisible(DotsButtonVisible && value, 2);
}

void EDITBOX::OnEvent(EVENT& event, COMPONENT* sender) {
    // Both buttons are bound under the same names, so the sender's Id tells them apart; a null
    // sender counts as the dots button.
    const bool glyph = sender && sender->Id == GlyphButtonId;
    if (event.Id == BoxButtonClickId) {
        (glyph ? GlyphClickEvent : DotsClickEvent).Fire(this);
    } else if (event.Id == ButtonDblClkId) {
        (glyph ? GlyphDblClickEvent : DotsDblClickEvent).Fire(this);
    } else if (event.Id == EditFinishId) {
        FormatHex();
    } else {
        COMPONENT::OnEvent(event, sender);
    }
}

void EDITBOX::FormatHex() {
    if (HexMode) {
        const hvn::int32 number = ParseInt(Edit->GetEditText());
        const bool colour = Label->Tag != 0;
        // The colour form drops the top byte: 305419896 (0x12345678) is kept as 0x345678 and shown
        // with 6 digits, while the plain form keeps the whole number and shows 8. SetText fires no
        // event, so the rewrite does not lead back here.
        Tag = colour ? (number & 0xFFFFFF) : number;
        Edit->SetText(hvn::String(U"0x") + HexToString(Tag, colour ? 6 : 8));
    }
    FinishEvent.Fire(this);
}

} // namespace ruk
