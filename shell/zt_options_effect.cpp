// The options window's Effect page: the display filters, applied to the settings on every
// change so the paused game screen behind the window shows them at once.
#include "QD/qd_project.hpp"
#include "ruk/checkbox.hpp"
#include "ruk/combobox.hpp"
#include "ruk/label.hpp"
#include "ruk/panel.hpp"
#include "shell/zt_options_controls.hpp"
#include "shell/zt_options_window.hpp"

namespace ruk {

// Creates the filter controls. The check boxes and choosers report to OnEffect, and the number
// boxes are made with arrows, which report to OnEffectL and OnEffectR. WriteEffectPage and
// ApplyEffectPage use the controls without a null test, so this must run before them.
void UCONFIG::BuildEffectPage(PANEL* panel) {
    constexpr hvn::int32 RightCentre = 5;
    const auto check = [&](const RECT& bounds, const char32_t* key) {
        CHECKBOX* box = ZT_MakeCheck(this, panel, bounds, LanguageText(key), "OnEffect");
        // Undoes the automatic width ZT_MakeCheck sets: the box keeps the 98 of its bounds, and
        // its text can be aligned to the right within it.
        box->SetAutoWidth(false);
        box->SetTextAlign(RightCentre);
        return box;
    };
    CrtBox = check({0, 10, 98, 20}, U"GAME.CONFIG_CONF11");
    MakeNumberBox(Surface, panel, {0, 30, 160, 20}, U"GAME.CONFIG_CONF12", true);
    MakeNumberBox(ColorShift, panel, {0, 50, 160, 20}, U"GAME.CONFIG_CONF13", true);
    MakeNumberBox(Overscan, panel, {0, 70, 160, 20}, U"GAME.CONFIG_CONF14", true);
    MakeNumberBox(Scanline, panel, {0, 100, 160, 20}, U"GAME.CONFIG_CONF15", true);
    ZT_MakeLabel(this, panel, {0, 120, 80, 20}, LanguageText(U"GAME.CONFIG_CONF16"), RightCentre);
    ScanlineType = ZT_MakeCombo(this, panel, {81, 120, 78, 20}, {U"Type-A", U"Type-B", U"Type-C(omit)"}, "OnEffect");
    FlickerBox = check({0, 140, 98, 20}, U"GAME.CONFIG_CONF17");
    AdjustBox = check({0, 180, 98, 20}, U"GAME.CONFIG_CONF21");
    MakeNumberBox(Brightness, panel, {0, 200, 160, 20}, U"GAME.CONFIG_CONF18", true);
    MakeNumberBox(Contrast, panel, {0, 220, 160, 20}, U"GAME.CONFIG_CONF19", true);
    MakeNumberBox(Saturate, panel, {0, 240, 160, 20}, U"GAME.CONFIG_CONF20", true);
    // Both filter choosers offer the same two entries, and the settings store the index, so the
    // order here must stay.
    const std::vector<hvn::String> filters{LanguageText(U"GAME.CONFIG_CONF25"), LanguageText(U"GAME.CONFIG_CONF26")};
    ZT_MakeLabel(this, panel, {210, 10, 100, 20}, LanguageText(U"GAME.CONFIG_CONF23"), 3)->SetAutoWidth(true);
    FilterA = ZT_MakeCombo(this, panel, {210, 30, 100, 20}, filters, "OnEffect");
    ZT_MakeLabel(this, panel, {210, 55, 100, 20}, LanguageText(U"GAME.CONFIG_CONF24"), 3)->SetAutoWidth(true);
    FilterB = ZT_MakeCombo(this, panel, {210, 75, 100, 20}, filters, "OnEffect");
    // Made without the helper above, so it keeps its automatic width and default text alignment.
    MonitorResBox = ZT_MakeCheck(this, panel, {210, 120, 250, 60}, LanguageText(U"GAME.CONFIG_CONF28"), "OnEffect");
    MonitorResBox->Id = 11;
}

// Shows the stored filters in the controls. A filter added to the page needs a line both here and
// in ApplyEffectPage, or its control and its setting drift apart.
void UCONFIG::WriteEffectPage() {
    const ZT_PLAYER_SETTINGS& s = *m_settings;
    CrtBox->SetChecked(s.CrtEffect != 0 ? 1 : 0);
    Surface.Apply(s.SurfaceN);
    ColorShift.Apply(s.ColorShiftN);
    Overscan.Apply(s.OverscanN);
    Scanline.Apply(s.ScanlineN);
    ScanlineType->SetItemIndex(s.ScanlineE);
    FlickerBox->SetChecked(s.Flicker != 0 ? 1 : 0);
    AdjustBox->SetChecked(s.Adjust != 0 ? 1 : 0);
    Brightness.Apply(s.Brightness);
    Contrast.Apply(s.Contrast);
    Saturate.Apply(s.Saturate);
    FilterA->SetItemIndex(s.FilterA);
    FilterB->SetItemIndex(s.FilterB);
    MonitorResBox->SetChecked(m_project->MONITORRES ? 1 : 0);
}

// Stores the whole page, not just the control that changed, so every control must already hold its
// proper value when this runs.
void UCONFIG::ApplyEffectPage() {
    ZT_PLAYER_SETTINGS& s = *m_settings;
    s.CrtEffect = CrtBox->Checked != 0 ? 1 : 0;
    s.Flicker = FlickerBox->Checked != 0 ? 1 : 0;
    s.ColorShiftN = ColorShift.Read();
    s.OverscanN = Overscan.Read();
    s.SurfaceN = Surface.Read();
    s.ScanlineN = Scanline.Read();
    s.ScanlineE = ScanlineType->ItemIndex;
    s.Adjust = AdjustBox->Checked != 0 ? 1 : 0;
    s.Brightness = Brightness.Read();
    s.Contrast = Contrast.Read();
    s.Saturate = Saturate.Read();
    s.FilterA = FilterA->ItemIndex;
    s.FilterB = FilterB->ItemIndex;
    // These two boxes are on the Base page, so that page must be built as well. Their state goes
    // to the project here too, without waiting for ApplyBasePage.
    m_project->VIBRATION = VibrationBox->Checked != 0;
    m_project->BACKGROUND = BackgroundBox->Checked != 0;
    m_project->MONITORRES = MonitorResBox->Checked != 0;
}

// Finds the field whose box has this Id among the seven filter numbers. Any other id, the volumes'
// included, gives null; a new number on this page has to be added to the list to be stepped.
ZT_NUMBER_FIELD* UCONFIG::EffectField(hvn::int32 id) {
    for (ZT_NUMBER_FIELD* field : {&Surface, &Scanline, &Overscan, &ColorShift, &Brightness, &Contrast, &Saturate}) {
        if (field->Id == id) {
            return field;
        }
    }
    return nullptr;
}

// Moves one number by `delta`, starting from what its box now reads: a box at 5 with delta -1 is
// given 4. The page is stored afterwards even when no field has this id.
void UCONFIG::StepEffect(hvn::int32 id, hvn::int32 delta) {
    if (ZT_NUMBER_FIELD* field = EffectField(id)) {
        field->Apply(field->Read() + delta);
    }
    ApplyEffectPage();
}

} // namespace ruk
