// The demo project: its own settings, then every asset.
#include "QD/qd_project.hpp"
#include "tools/demogame/demo_canvas.hpp"
#include "tools/demogame/demo_media.hpp"
#include "tools/demogame/demo_assets.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/demogame/demo_large.hpp"

namespace demogame {

using namespace guid;

namespace {

// Fills an empty project in memory with the whole demo game. BuildDemoProject applies Settings
// first and then calls one helper for each group of assets. Settings can refer to stages, sounds
// and layouts that do not exist yet, because a reference is stored as a GUID with a null pointer.
void Settings(QD_PROJECT& p) {
    p.TITLE = "DEMO SHOOTER";
    p.EXENAME = kExeName;
    p.SAVEFOLDER = "savedata";
    p.GAMEOVER = "GAME OVER";
    p.CONTINUE = "CONTINUE? %d";
    p.COUNTDOWN = "%02d";
    p.PAUSE = "PAUSE";
    p.MAXNORMAL = 2000;
    p.MAXCRITICAL = 32;
    p.OGGBUFFER = 32768;
    p.OUTOFBORDER = 16;
    p.SHOOTBORDER = -16;
    p.PLAYW = 384;
    p.PLAYH = 448;
    p.SCREENW = 640;
    p.SCREENH = 480;
    p.SCREENR = 0;
    p.FPS = 60;
    p.SCOREDEFAULT = 1000;
    p.RANKINGMETHOD = 0;
    p.RANKINGDEFAULT = "NONAME";
    p.MOUSECLIP = 0;
    p.VELOCITYIT = 6;
    p.POSITIONIT = 2;
    p.AUTOSEC = 10;
    p.DEMOSEC = 30;
    p.LANG = 0;
    p.VOLBGM = 60;
    p.VOLSE = 60;
    p.BTNNUM = 10;
    p.VERSION = "1.0.0";
    p.SYSTEMFONT = {FONT_MAIN, nullptr};
    p.MAINLAYOUT = {LY_MAIN, nullptr};
    p.DEFSEEXP = {SE_EXPL, nullptr};
    p.SEPAUSE = {SE_PAUSE, nullptr};
    p.OVERBGM = {};
    p.DEFSCRIPT = {};
    p.NAMEINPUT = p.EXECREPLAY = p.AUTODEMO = p.NODEMOSOUND = p.VSYNC = true;
    p.FULLSCREEN = p.CRTEFFECT = p.SCRCENTER = p.NOFADEIN = p.STEAM = false;
    p.AUTORESO = false;
    p.GRAVITYX = 0.0f;
    p.GRAVITYY = 0.0f;

    p.STAGETITLE = {ST_TITLE, nullptr};
    p.STAGERANKING = {ST_RANKING, nullptr};
    p.STAGEED = {ST_ENDING, nullptr};
    p.STAGEPLAYER = {};
    p.STAGEOP = {};
    p.STAGEOVER = {};
    // Cleared before adding, so that running this on a project that already has stages replaces
    // the list instead of extending it. The order of the Add calls is the order in which the
    // project writer numbers the entries.
    p.stages.Clear();
    p.stages.Add({ST_STAGE1, nullptr});
    p.stages.Add({ST_STAGE2, nullptr});
    // Preloaded by the game start: the font first, so its glyphs stay acquired.
    p.sprites.Clear();
    p.sprites.Add({SPR_FONT, nullptr});
    p.sprites.Add({SPR_MAIN, nullptr});
    p.players.Clear();
    p.players.Add({PL_FIGHTER, nullptr});
    p.PARAM = {2, 3, 2, 99999999}; // lives, bombs, continues, score cap
    p.BUTTON = {7, 0, 0, 0, 1, 2, 8, 3}; // pause Space, decide Z, cancel X, ranking C
}

} // namespace

// A large value of 0 leaves the large art out; any other value is handed on to AddLargeArt as it
// is.
void BuildDemoProject(QD_PROJECT& project, std::int32_t large) {
    Settings(project);
    AddMainSprite(project);
    // The font sheet is drawn and encoded here, and the sprite receives the finished PNG bytes.
    AddFontSprite(project, EncodePng(DrawFontSheet()));
    AddSounds(project);
    AddPlayer(project);
    AddScrollMaps(project);
    AddStages(project);
    AddBarrages(project);
    AddScripts(project);
    AddCharacters(project);
    AddGroups(project);
    AddFont(project);
    AddLayouts(project);
    AddPaths(project);
    // A fixed constant, not a count of what was added above, so it does not move by itself when an
    // asset is added.
    project.GUIDCOUNTER = kGuidCounter;
    if (large != 0) {
        AddLargeArt(project, large);
    }
}

} // namespace demogame
