/*
 * Overwrites the player settings in one pass: button entries pairwise, then the project's flags
 * and values, then fixed numbers for the display effects. The project is the source, but with all
 * set it is written as well; the fields written there are not among those copied above, so the two
 * halves do not affect each other.
 */
#include "shell/zt_settings_reset.hpp"

#include "QD/qd_project.hpp"

std::int32_t ZT_ResetSettings(ZT_PLAYER_SETTINGS& settings, QD_PROJECT& project, bool all) {
    // The shorter list ends the copy, so surplus settings buttons keep what they had.
    for (std::size_t k = 0; k < settings.Buttons.size() && k < project.buttons.size(); ++k) {
        const QD_BUTTON& from = project.buttons[k];
        ZT_BUTTON_CONFIG& to = settings.Buttons[k];
        to.FuncName0 = from.nameEnglish;
        to.FuncName1 = from.nameJapanese;
        to.Pad = from.pad;
        to.Key = from.key;
        to.Enabled = from.enabled ? 1 : 0;
    }
    // The sense is inverted: VSYNC true gives NoVSync 0 and a return of 1.
    settings.NoVSync = project.VSYNC ? 0 : 1;
    settings.FullScreen = project.FULLSCREEN ? 1 : 0;
    settings.Lang = project.LANG;
    settings.SizeScale = project.SIZESCALE;
    settings.AnalogSens = project.ANALOGSENS;
    settings.VolBgm = project.VOLBGM;
    settings.VolSe = project.VOLSE;

    settings.CrtEffect = 0;
    settings.Flicker = 0;
    settings.ColorShiftN = 0;
    settings.OverscanN = 0;
    settings.SurfaceN = 0;
    settings.ScanlineN = 0;
    settings.ScanlineE = 0;
    settings.Adjust = 0;
    settings.Brightness = 50;
    settings.Contrast = 50;
    settings.Saturate = 50;
    settings.FilterA = 0;
    settings.FilterB = 0;

    if (all) {
        project.VIBRATION = true;
        project.MONITORRES = true;
        project.BACKGROUND = true;
        project.TYPEPAD = 0;
        project.MOVEPAD = 0;
        project.MOVEKEY = 0;
    }
    return project.VSYNC ? 1 : 0;
}
