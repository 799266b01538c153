// The options window's Base page: the button rows, the pad and key choosers, volumes, language,
// window scale, sensitivity and the four switches; written back only by Decide.
#include <algorithm>

#include "QD/qd_project.hpp"
#include "ruk/checkbox.hpp"
#include "ruk/button.hpp"
#include "ruk/combobox.hpp"
#include "ruk/edit.hpp"
#include "ruk/editbox.hpp"
#include "ruk/label.hpp"
#include "ruk/language.hpp"
#include "ruk/panel.hpp"
#include "ruk/sjis.hpp"
#include "shell/zt_key_names.hpp"
#include "shell/zt_options_controls.hpp"
#include "shell/zt_options_window.hpp"

namespace ruk {

namespace {

constexpr hvn::int32 RightCentre = 5;
constexpr hvn::int32 Centre = 4;

// Keeps the table's order, so an entry's index in a chooser filled from it is also its index in
// the table. KeyIndex and KeyCode depend on that for the key choosers.
std::vector<hvn::String> Names(std::span<const ZT_KEY_NAME> table) {
    std::vector<hvn::String> names;
    names.reserve(table.size());
    for (const ZT_KEY_NAME& entry : table) {
        names.push_back(entry.name);
    }
    return names;
}

// Looks the keys up at the time of the call: the choosers built from the result hold the texts
// themselves, not the keys.
std::vector<hvn::String> Texts(std::initializer_list<const char32_t*> keys) {
    std::vector<hvn::String> texts;
    for (const char32_t* key : keys) {
        texts.push_back(LanguageText(key));
    }
    return texts;
}

// The key table's position of a virtual-key code, or -1.
hvn::int32 KeyIndex(hvn::int32 code) {
    const std::span<const ZT_KEY_NAME> keys = ZT_KeyNames();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].code == code) {
            return static_cast<hvn::int32>(i);
        }
    }
    return -1;
}

// The reverse of KeyIndex. An index outside the table, such as the -1 of a chooser without a
// selection, gives code 0.
hvn::int32 KeyCode(hvn::int32 index) {
    const std::span<const ZT_KEY_NAME> keys = ZT_KeyNames();
    return index >= 0 && static_cast<std::size_t>(index) < keys.size() ? keys[static_cast<std::size_t>(index)].code : 0;
}

// The language chooser's entry (Auto, English, Japanese) for a stored language: the one the texts
// follow, as they take any number limited to -1..1.
hvn::int32 LanguageEntry(hvn::int32 lang) {
    // A stored 7 is limited to 1 and shown as entry 1 - (-1) = 2, Japanese; -1 is entry 0, Auto.
    return std::clamp(lang, LANGUAGE::Automatic, LANGUAGE::Japanese) - LANGUAGE::Automatic;
}

// Falls back to English when there is no language object, so a page can still pick its button
// names.
hvn::int32 EffectiveLanguage() {
    const LANGUAGE* language = LANGUAGE::Instance();
    return language != nullptr ? language->GetLanguage() : LANGUAGE::English;
}

} // namespace

// Makes the edit box of one number field and ties the two together through field.Box. The field's
// Id, Value, Min, Max and Step must be set before the call, as they are read here. With `spinner`
// the box gets "<" and ">" buttons and reports its changes to the window; without it, it has
// neither.
void UCONFIG::MakeNumberBox(ZT_NUMBER_FIELD& field, COMPONENT* parent, const RECT& bounds, const char32_t* key,
                            bool spinner) {
    auto* box = new EDITBOX(this, parent);
    box->SetBounds(bounds);
    // The box carries its field's Id, the number by which EffectField finds a field again.
    box->Id = field.Id;
    box->Label->SetBounds({0, 0, 80, bounds.h});
    box->Label->SetTextAlign(RightCentre);
    box->Label->SetCaption(LanguageText(key));
    box->SetLabelPosition(2);
    box->SetBevelStyle(0);
    if (spinner) {
        box->SetGlyphButtonVisible(true);
        box->GlyphButton->SetGlyph(0);
        box->GlyphButton->SetCaption(U"<");
        box->DotsButton->SetCaption(U">");
        // Neither arrow button takes the focus when it is used.
        box->GlyphButton->SetCanFocus(false);
        box->DotsButton->SetCanFocus(false);
        EVENT::Bind(box->GlyphClickEvent, this, "OnEffectL");
        EVENT::Bind(box->DotsClickEvent, this, "OnEffectR");
        // The double-click events are left without a handler name, so that only the click events
        // step the value.
        box->GlyphDblClickEvent.Name.clear();
        box->DotsDblClickEvent.Name.clear();
        EVENT::Bind(box->Edit->EditFinishEvent, this, "OnEffect");
        EVENT::Bind(box->Edit->EditChangeEvent, this, "OnEffect");
    } else {
        // No event is bound for a plain box: the volumes reach the settings when ApplyBasePage
        // reads the fields.
        box->SetButtonVisible(false);
    }
    box->Edit->SetIntRange(field.Value, field.Min, field.Max, field.Step);
    field.Box = box;
}

// Replaces a row's pad names with those of the project's current pad type, so TYPEPAD must be set
// first. The popup is closed and both indices are reset to -1 before the new items go in, so that
// no index into the old list outlives it; then `pad` is selected.
void UCONFIG::FillPadCombo(COMBOBOX* combo, hvn::int32 pad) {
    combo->ClosePopup();
    combo->ClearItems();
    combo->ItemIndex = -1;
    combo->ShownIndex = -1;
    combo->SetItems(Names(ZT_PadNames(m_project->TYPEPAD)));
    combo->SetItemIndex(pad);
}

// Creates the page's controls and keeps pointers to those that are read or written later.
// WriteControls, OnChangePad and ApplyBasePage use these pointers without a null test, so the page
// must be built before any of them runs. The buttons' first pads and keys come from the project;
// WriteControls then puts the player's settings over them.
void UCONFIG::BuildBasePage(PANEL* panel) {
    const QD_PROJECT& project = *m_project;
    ZT_MakeLabel(this, panel, {10, 5, 120, 20}, LanguageText(U"GAME.CONFIG_FUNC0"), RightCentre);
    ZT_MakeLabel(this, panel, {135, 5, 70, 20}, LanguageText(U"GAME.CONFIG_FUNC1"), Centre);
    ZT_MakeLabel(this, panel, {210, 5, 90, 20}, LanguageText(U"GAME.CONFIG_FUNC2"), Centre);
    ZT_MakeLabel(this, panel, {10, 25, 120, 20}, LanguageText(U"GAME.CONFIG_TYPE"), RightCentre);
    PadType = ZT_MakeCombo(this, panel, {135, 25, 70, 20}, {U"Xbox", U"PlayStation"}, "OnChangePad");
    MoveKeys = ZT_MakeCombo(this, panel, {210, 25, 90, 20},
                            Texts({U"GAME.CONFIG_MOVE_KEY0", U"GAME.CONFIG_MOVE_KEY1"}), nullptr);
    ZT_MakeLabel(this, panel, {300, 5, 200, 20},
                 LanguageText(U"GAME.CONFIG_VER") + U" " + SjisToString(project.VERSION), RightCentre);
    ZT_MakeLabel(this, panel, {300, 25, 98, 20}, LanguageText(U"MAIN.CUSTOM_LANG"), RightCentre);
    Language = ZT_MakeCombo(this, panel, {400, 25, 100, 20}, {U"Auto", U"English", U"\u65E5\u672C\u8A9E"}, nullptr);
    MakeNumberBox(MusicVolume, panel, {299, 49, 202, 22}, U"GAME.CONFIG_VOL_BGM", false);
    MakeNumberBox(EffectVolume, panel, {299, 74, 202, 22}, U"GAME.CONFIG_VOL_SE", false);
    ZT_MakeLabel(this, panel, {300, 100, 98, 20}, LanguageText(U"GAME.CONFIG_SCREEN"), RightCentre);
    WindowScale = ZT_MakeCombo(this, panel, {400, 100, 100, 20},
                               Texts({U"GAME.SYSTEM_RATIO_DEFAULT", U"GAME.SYSTEM_RATIO_00", U"GAME.SYSTEM_RATIO_01",
                                      U"GAME.SYSTEM_RATIO_02", U"GAME.SYSTEM_RATIO_03", U"GAME.SYSTEM_RATIO_04",
                                      U"GAME.SYSTEM_RATIO_05", U"GAME.SYSTEM_RATIO_06", U"GAME.SYSTEM_RATIO_07"}),
                               nullptr);
    ZT_MakeLabel(this, panel, {300, 125, 98, 20}, LanguageText(U"GAME.CONFIG_THRESHOLD"), RightCentre);
    Sensitivity = ZT_MakeCombo(
        this, panel, {400, 125, 100, 20},
        Texts({U"GAME.CONFIG_THRESHOLD0", U"GAME.CONFIG_THRESHOLD1", U"GAME.CONFIG_THRESHOLD2"}), nullptr);
    VSyncBox = ZT_MakeCheck(this, panel, {340, 150, 100, 16}, LanguageText(U"GAME.CONFIG_VSYNC"), nullptr);
    VibrationBox = ZT_MakeCheck(this, panel, {440, 150, 100, 16}, LanguageText(U"GAME.CONFIG_VIB"), nullptr);
    FullScreenBox = ZT_MakeCheck(this, panel, {340, 170, 100, 16}, LanguageText(U"GAME.CONFIG_FULL"), nullptr);
    BackgroundBox = ZT_MakeCheck(this, panel, {340, 190, 100, 16}, LanguageText(U"GAME.CONFIG_BACK"), nullptr);

    std::array<bool, ZT_BUTTON_COUNT> enabled{};
    // The loop is bounded by both arrays; a row the project has no button for stays false and is
    // not shown.
    for (std::size_t k = 0; k < enabled.size() && k < project.buttons.size(); ++k) {
        enabled[k] = project.buttons[k].enabled;
    }
    RowLayout = ZT_LayoutOptionRows(enabled, project.BTNNUM);
    const hvn::int32 language = EffectiveLanguage();
    const std::vector<hvn::String> keyNames = Names(ZT_KeyNames());
    // Controls are made for the hidden rows too, so that later loops can go over all of ButtonRows
    // and a hidden row keeps its pad and key through a save.
    for (std::size_t k = 0; k < ButtonRows.size(); ++k) {
        BUTTON_ROW& row = ButtonRows[k];
        const QD_BUTTON& button = project.buttons[k];
        const hvn::int32 y = RowLayout.y[k];
        // A hidden row has y -1 and is placed at 0 instead, then made invisible below. The third
        // shown row stands at 50 + 25 * 2 = 100.
        row.Row = ZT_MakePanel(this, panel, {10, std::max(y, 0), 300, 25}, 0);
        row.Row->BevelStyle = 0;
        row.Function = ZT_MakeLabel(this, row.Row, {0, 0, 120, 20},
                                    SjisToString(language == LANGUAGE::Japanese ? button.nameJapanese
                                                                                : button.nameEnglish),
                                    RightCentre);
        row.Pad = ZT_MakeCombo(this, row.Row, {125, 0, 70, 20}, Names(ZT_PadNames(project.TYPEPAD)), nullptr);
        row.Pad->SetStyle(2);
        row.Pad->SetReadOnly(true);
        row.Pad->SetItemIndex(button.pad);
        row.Key = ZT_MakeCombo(this, row.Row, {200, 0, 90, 20}, keyNames, nullptr);
        row.Key->SetStyle(1);
        row.Key->SetReadOnly(true);
        row.Key->SetItemIndex(KeyIndex(button.key));
        if (y < 0) {
            row.Row->SetVisible(false, 2);
        }
    }
}

// Copies the settings and the project's switches into the controls of the Base and Effect pages,
// so both must have been built. ApplyBasePage and ApplyEffectPage are the way back.
void UCONFIG::WriteControls() {
    const ZT_PLAYER_SETTINGS& s = *m_settings;
    QD_PROJECT& project = *m_project;
    for (std::size_t k = 0; k < ButtonRows.size(); ++k) {
        ButtonRows[k].Pad->SetItemIndex(s.Buttons[k].Pad);
        // A stored code that the key table lacks leaves the row's chooser as it was, at first on
        // the project's own key from BuildBasePage, instead of clearing it.
        if (const hvn::int32 key = KeyIndex(s.Buttons[k].Key); key >= 0) {
            ButtonRows[k].Key->SetItemIndex(key);
        }
    }
    PadType->SetItemIndex(project.TYPEPAD);
    MoveKeys->SetItemIndex(project.MOVEKEY);
    // The setting is the negative of the box: NoVSync 0 shows as checked. ApplyBasePage turns it
    // round again.
    VSyncBox->SetChecked(s.NoVSync == 0 ? 1 : 0);
    FullScreenBox->SetChecked(s.FullScreen != 0 ? 1 : 0);
    BackgroundBox->SetChecked(project.BACKGROUND ? 1 : 0);
    Language->SetItemIndex(LanguageEntry(s.Lang));
    WindowScale->SetItemIndex(s.SizeScale);
    Sensitivity->SetItemIndex(s.AnalogSens);
    VibrationBox->SetChecked(project.VIBRATION ? 1 : 0);
    MusicVolume.Apply(s.VolBgm);
    EffectVolume.Apply(s.VolSe);
    WriteEffectPage();
    FillBoardChooser();
    // A replay folder already set is kept; the default one is filled in only for an empty path.
    if (project.REPLAYPATH.empty()) {
        SetReplayFolder(ZT_ReplayHome(project));
    }
}

// Changes that arrive while the window is updating are ignored, as they do not come from a choice
// of the player.
void UCONFIG::OnChangePad() {
    if (IsUpdating()) {
        return;
    }
    // The type goes into the project at once, before the loop, because FillPadCombo takes the
    // names from there. Each row then selects the pad stored in the settings.
    m_project->TYPEPAD = PadType->ItemIndex;
    for (std::size_t k = 0; k < ButtonRows.size(); ++k) {
        FillPadCombo(ButtonRows[k].Pad, m_settings->Buttons[k].Pad);
    }
}

// Reads the page's controls back into the settings and the project, the reverse of WriteControls
// for this page, and then puts the chosen language into effect. The Effect page's filters are
// written by ApplyEffectPage.
void UCONFIG::ApplyBasePage() {
    ZT_PLAYER_SETTINGS& s = *m_settings;
    QD_PROJECT& project = *m_project;
    for (std::size_t k = 0; k < ButtonRows.size(); ++k) {
        s.Buttons[k].Pad = ButtonRows[k].Pad->ItemIndex;
        // The chooser holds a table position while the settings hold the key's code; no selection
        // is stored as 0.
        s.Buttons[k].Key = KeyCode(ButtonRows[k].Key->ItemIndex);
    }
    project.TYPEPAD = PadType->ItemIndex;
    project.MOVEKEY = MoveKeys->ItemIndex;
    s.NoVSync = VSyncBox->Checked != 0 ? 0 : 1;
    s.FullScreen = FullScreenBox->Checked != 0 ? 1 : 0;
    // A number a script stored beyond the entries stays unless another entry was chosen.
    if (const hvn::int32 entry = Language->ItemIndex;
        entry >= 0 && entry < static_cast<hvn::int32>(Language->Items.size()) && entry != LanguageEntry(s.Lang)) {
        // With 7 stored the chooser shows entry 2: leaving it there keeps the 7, while choosing
        // entry 1 stores 1 - 1 = 0, English.
        s.Lang = entry + LANGUAGE::Automatic;
    }
    s.SizeScale = WindowScale->ItemIndex;
    // A chooser without a selection has index -1, which is stored as 0.
    s.AnalogSens = std::clamp(Sensitivity->ItemIndex, 0, 2);
    s.VolBgm = MusicVolume.Read();
    s.VolSe = EffectVolume.Read();
    project.VIBRATION = VibrationBox->Checked != 0;
    project.BACKGROUND = BackgroundBox->Checked != 0;
    // Comes after s.Lang is settled, as it is read here. The limit to -1..1 applies to the
    // language object only, so a stored number beyond it stays in the settings.
    if (LANGUAGE* language = LANGUAGE::Instance()) {
        language->SetIndex(std::clamp(s.Lang, -1, 1));
        language->Load();
    }
}

} // namespace ruk
