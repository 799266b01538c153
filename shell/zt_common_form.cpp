/*
 * Builds a form with a toolbar, an information bar, a memo and a splitter, and carries edits made
 * there to the target being edited. The constructor binds the controls to event names; OnEvent
 * recognizes the name and memo events and passes the text, through StringToSjis, to StoreName or
 * StoreMemo. Keys are offered to the child components before the form's own undo and redo. Texts
 * come from LanguageText by key.
 */
#include "shell/zt_common_form.hpp"

#include <array>

#include "ruk/button.hpp"
#include "ruk/caption.hpp"
#include "ruk/edit.hpp"
#include "ruk/editbox.hpp"
#include "ruk/label.hpp"
#include "ruk/language.hpp"
#include "ruk/memo.hpp"
#include "ruk/sjis.hpp"

namespace ruk {

namespace {

// A null key leaves the button without a text, as for the glyph button. The buttons are all bound
// to the same "CommonClick" event, so the Id is what a handler can tell them apart by.
BUTTON* MakeToolButton(UCOMMON* form, COMPONENT* parent, const RECT& bounds, hvn::int32 align, const char32_t* key,
                       hvn::int32 id) {
    auto* button = new BUTTON(form, parent);
    button->SetBounds(bounds);
    button->AlignMode = align;
    if (key != nullptr) {
        button->Text = LanguageText(key);
    }
    button->Id = id;
    EVENT::Bind(button->ClickEvent, form, "CommonClick");
    return button;
}

// The information bar's labelled boxes: the label on the left as wide as its text, no buttons.
EDITBOX* MakeInfoBox(UCOMMON* form, COMPONENT* parent, hvn::int32 align, const char32_t* key) {
    auto* box = new EDITBOX(form, parent);
    box->SetBounds({0, 0, 200, 24});
    box->AlignMode = align;
    box->Margins = {4, 4, 6, 6};
    box->GetLabel()->AutoWidth = true;
    box->GetLabel()->SetCaption(LanguageText(key));
    box->SetLabelPosition(2);
    box->SetGlyphButtonVisible(false);
    box->SetButtonVisible(false);
    return box;
}

// A plain component under its own name: the frame's panels and splitter.
COMPONENT* MakePart(UCOMMON* form, COMPONENT* parent, const RECT& bounds, hvn::int32 align, const char32_t* name) {
    auto* part = new COMPONENT(form, parent);
    part->SetBounds(bounds);
    part->AlignMode = align;
    part->Name = name;
    return part;
}

} // namespace

// With no language object the text is empty, so a form can still be built, with blank captions.
hvn::String LanguageText(const char32_t* key) {
    LANGUAGE* language = LANGUAGE::Instance();
    return language != nullptr ? language->GetText(key) : hvn::String();
}

UCOMMON::UCOMMON(COMPONENT* owner, COMPONENT* parent) : FORM(owner, parent) {
    Name = U"UCOMMON";
    // The common form has no title-bar system buttons.
    for (BUTTON** button : {&MinimizeButton, &MaximizeButton, &CloseButton, &SystemButton3}) {
        // The loop holds the members' addresses so that the member itself becomes null after the
        // delete; nulling a copy would leave the form with a dangling pointer.
        delete *button;
        *button = nullptr;
    }
    constexpr hvn::int32 Top = 1, Left = 3, Right = 4, Client = 5;
    COMPONENT* client = this->Client;
    Toolbar = MakePart(this, client, {0, 0, 100, 30}, Top, U"PANEL");
    InfoBar = MakePart(this, client, {0, 0, 100, 30}, Top, U"PANEL");
    SaveButton = MakeToolButton(this, Toolbar, {0, 0, 70, 24}, Left, U"COMMON.SAVEEXIT", SaveId);
    DiscardButton = MakeToolButton(this, Toolbar, {0, 0, 70, 24}, Left, U"COMMON.NOSAVEEXIT", DiscardId);
    CategoryButton = MakeToolButton(this, Toolbar, {0, 0, 80, 24}, Left, U"COMMON.CATEGORY", CategoryId);
    UndoButton = MakeToolButton(this, Toolbar, {0, 0, 60, 24}, Left, U"MAIN.EDIT_UNDO", UndoId);
    RedoButton = MakeToolButton(this, Toolbar, {0, 0, 60, 24}, Left, U"MAIN.EDIT_REDO", RedoId);
    GlyphButton = MakeToolButton(this, Toolbar, {0, 0, 40, 24}, Right, nullptr, GlyphId);
    GlyphButton->Glyph = 8;
    MemoButton = MakeToolButton(this, Toolbar, {0, 0, 60, 24}, Right, U"SCRIPT.MEMO", MemoId);
    // Both buttons are aligned to the right, so their relative order is set here. It is read from
    // the glyph button, which therefore has to be made first.
    MemoButton->SetZOrder(GlyphButton->ZOrder - 1);
    GuidBox = MakeInfoBox(this, InfoBar, Right, U"COMMON.GUID");
    GuidBox->GetEdit()->SetReadOnly(true);
    NameBox = MakeInfoBox(this, InfoBar, Client, U"COMMON.NAME");
    NameBox->SetZOrder(NameBox->ZOrder - 2);
    // The event name is matched as text: it has to stay the same as the one OnEvent passes to
    // EventId, or the edited name is never stored.
    EVENT::Bind(NameBox->GetEdit()->EditFinishEvent, this, "NamaeFinish");
    Memo = new MEMO(this, client);
    Memo->SetBounds({0, 0, 100, 50});
    Memo->AlignMode = Top;
    Memo->BevelStyle = 2;
    Memo->SetShown(false, 0);
    EVENT::Bind(Memo->EditChangeEvent, this, "MemoFinish");
    Splitter = MakePart(this, client, {0, 0, 100, 4}, Top, U"SPLITTER");
}

void UCOMMON::OnEvent(EVENT& event, COMPONENT* sender) {
    static const hvn::uint32 NamaeFinish = EventId("NamaeFinish");
    static const hvn::uint32 MemoFinish = EventId("MemoFinish");
    if (event.Id == NamaeFinish) {
        SetModified();
        if (void* target = GetEditTarget(); target != nullptr && NameBox != nullptr) {
            StoreName(target, StringToSjis(NameBox->GetEdit()->GetEditText()));
        }
    } else if (event.Id == MemoFinish) {
        // With no target there is nowhere to store the memo, and the form is not marked as
        // modified for it.
        if (void* target = GetEditTarget(); target != nullptr && Memo != nullptr) {
            SetModified();
            StoreMemo(target, StringToSjis(Memo->GetMemoText()));
        }
    }
    // The base class gets each event, including the two handled above and the toolbar's
    // "CommonClick".
    FORM::OnEvent(event, sender);
}

bool UCOMMON::OnKey(hvn::uint32 key) {
    // Loops over a copy of the list, because a child that adds or removes components while
    // handling the key would invalidate iterators into Children. The first child to take the key
    // ends the search.
    for (COMPONENT* child : std::vector<COMPONENT*>(Children)) {
        if (child->OnKey(key)) {
            return true;
        }
    }
    if (key != CtrlZ && key != CtrlShiftZ) {
        return false;
    }
    if (FocusedControl != nullptr && (FocusedControl->Name == U"EDIT" || FocusedControl->Name == U"MEMO")) {
        // Reported as handled without calling OnUndo or OnRedo, so one key press does not also
        // undo a step of the form.
        return true; // the text control's own undo
    }
    if (key == CtrlZ) {
        OnUndo();
    } else {
        OnRedo();
    }
    return true;
}

void UCOMMON::SetEditorCaption(hvn::int32 kind) {
    // Built on the first call and kept, so texts looked up here do not follow a later change of
    // language. Entry 0 is left empty and also serves a kind outside 0 to 15.
    static const std::array<hvn::String, 16> names = [] {
        std::array<hvn::String, 16> table;
        for (int i = 1; i < 16; ++i) {
            char32_t key[] = U"MAIN.PANEL_00";
            // The key's number is one less than the kind, as two digits: kind 1 reads
            // MAIN.PANEL_00 and kind 12 reads MAIN.PANEL_11. Positions 11 and 12 are the two zeros
            // of the literal.
            key[11] = static_cast<char32_t>(U'0' + (i - 1) / 10);
            key[12] = static_cast<char32_t>(U'0' + (i - 1) % 10);
            table[static_cast<std::size_t>(i)] = LanguageText(key);
        }
        return table;
    }();
    const hvn::String& name = kind >= 0 && kind < 16 ? names[static_cast<std::size_t>(kind)] : names[0];
    // Both endings are three characters long, so the caption keeps its length when the modified
    // mark comes or goes.
    SetText(name + LanguageText(U"MAIN.EDITOR") + (m_modified != 0 ? U" * " : U"   "));
}

} // namespace ruk
