#pragma once
// QD_PROJECT: the root of a game's data. It holds the game's settings and owns every asset manager
// of the game in one list. The player has one, made by the shell after the archive is mounted,
// filled by Load, linked by the runtime at every game start and destroyed at game end.
//
// Field names that are data keys keep the key's spelling. Texts are code page 932 bytes, kept as
// stored. The constructor's defaults and the reader's defaults for absent keys differ in a few
// places on purpose (SHOOTBORDER, AUTORESO, CRTEFFECT, VELOCITYIT, POSITIONIT, RANKINGDEFAULT,
// SAVEFOLDER, GUIDCOUNTER).
//
// Application thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "QD/qd_array.hpp"
#include "QD/qd_load_budget.hpp"
#include "QD/qd_mng.hpp"
#include "QD/qd_project_defaults.hpp"
#include "QD/qd_project_records.hpp"
#include "QD/qd_random.hpp"
#include "QD/qd_screen_size.hpp"

class QD_NODE;

// GUIDs that stand for the project's built-in assets instead of a manager.
inline constexpr std::int32_t QD_GUID_DEBUGTAMA = -22;    // the debug bullet (a character)
inline constexpr std::int32_t QD_GUID_DEFSEEXP = -21;     // the default explosion sound
inline constexpr std::int32_t QD_GUID_DEFEXPLOSION = -20; // the default explosion (a character)

// GUIDs the kit gives its built-in assets: ordinary managers that FindMng finds in the list; the
// runtime falls back to them where the project names none, and loads all five at game start.
inline constexpr std::int32_t QD_GUID_ROOTSCRIPT = -1;  // the script every inheritance chain ends in
inline constexpr std::int32_t QD_GUID_LAYOUT = -2;      // the layout when neither stage nor project has one
inline constexpr std::int32_t QD_GUID_STAGE = -3;       // the stage when the sequence has none
inline constexpr std::int32_t QD_GUID_SYSTEMFONT = -4;  // the font when SYSTEMFONT names none
inline constexpr std::int32_t QD_GUID_BUILTIN_LOWEST = -5;

// Indices of QD_PROJECT::PARAM (PARAM0000 to PARAM0003).
enum QD_PROJECT_PARAM : std::int32_t {
    QD_PROJPARAM_REMAINS = 0,    // a new player's remains
    QD_PROJPARAM_BOMBS = 1,      // a new player's bombs
    QD_PROJPARAM_CONTINUES = 2,  // a new player's continues
    QD_PROJPARAM_SCORELIMIT = 3, // scores are clamped to it
};

class QD_PROJECT {
public:
    QD_PROJECT();
    QD_PROJECT(const QD_PROJECT&) = delete;
    QD_PROJECT& operator=(const QD_PROJECT&) = delete;
    ~QD_PROJECT();

    // Deletes every manager and empties the stage, player and sprite lists, the achievements and
    // the leaderboards; sets the GUIDs of the project's asset settings to 0 (DEFSTAGE's and every
    // other setting stay) and clears every resolved pointer, since they named deleted managers.
    void Clear();

    // Fills the project from the root node of the project data; begins with Clear. Absent keys and
    // children take the reader's defaults; never fails on the data's values.
    void Load(const QD_NODE& root);

    // A new manager of the kind (1 to 15) with its defaults, titled "New Title", given the next
    // GUID and appended to the manager list; null for any other kind (no GUID is used then).
    QD_MNG* CreateMng(std::int32_t kind);

    // The manager a GUID names: null for 0; the current DEBUGTAMA, DEFSEEXP or DEFEXPLOSION
    // pointer for -22, -21, -20; else the first manager in list order with that GUID, or null.
    // No kind test: use FindMngAs where a given kind is expected.
    QD_MNG* FindMng(std::int32_t guid) const noexcept;
    template <class T>
    T* FindMngAs(std::int32_t guid) const noexcept {
        return QD_MngCast<T>(FindMng(guid));
    }

    // The project's link pass: resolves its own asset settings and lists, then links every manager
    // in list order. A GUID that names a manager of the wrong kind for its setting resolves to null.
    void Link();

    // ---- data --------------------------------------------------------------------------------

    std::string PROJECTPATH, PROJECTNAME, OUTPUTPATH, OUTPUTNAME;

    QD_ARRAY<QD_MNG*> managers; // owned, in load order (the order FindMng searches)
    std::int32_t GUIDCOUNTER = 1; // the GUID the next created manager gets
    std::array<QD_RANDOM, 3> random;
    // Set by the shell right after construction: managers then skip their editor-only keys.
    bool runtimeMode = false;
    // What the current Load may still allocate for its managers (QD_MNG::ChargeLoad); unlimited
    // outside Load.
    QD_LOAD_BUDGET loadBudget;

    std::string TITLE, EXENAME, ICONNAME, SPLASHNAME;
    std::string SAVEFOLDER = "savedata";
    // Set by a program that runs the game, never by its data: when not empty, the folder saves go
    // to as it is (an absolute path too), in place of SAVEFOLDER.
    std::string trustedSaveFolder;
    std::string CONFIGNAME;
    std::string GAMEOVER = "GAME OVER";
    // CONTINUE and COUNTDOWN are printf formats of one integer: show them with QD_FormatInt.
    std::string CONTINUE = "CONTINUE? %d";
    std::string COUNTDOWN = "%02d";
    std::string PAUSE = "PAUSE";

    std::int32_t MAXNORMAL = 5000;   // object pool sizes
    std::int32_t MAXCRITICAL = 1000;
    std::int32_t OGGBUFFER = 65536;  // music stream buffer, bytes
    std::int32_t OUTOFBORDER = 8;    // pixels
    std::int32_t SHOOTBORDER = -8;   // pixels
    std::int32_t ICONIDX = 0;

    // Play area in pixels; the runtime moves it during play (no keys for x and y).
    std::int32_t playX = 0, playY = 0;
    std::int32_t PLAYW = 384, PLAYH = 480;
    std::int32_t screenX = 0, screenY = 0;
    std::int32_t SCREENW = 640, SCREENH = 480, SCREENR = 0;
    std::int32_t FPS = 60;

    QD_MNG_REF MAINLAYOUT, MAINLAYOUTV; // layouts
    QD_MNG_REF SYSTEMFONT;              // font
    QD_MNG_REF DEFSCRIPT;               // script
    QD_MNG_REF DEBUGTAMA;               // character
    QD_MNG_REF DEFEXPLOSION;            // character
    QD_MNG_REF DEFSEEXP;                // sound
    QD_MNG_REF DEFSTAGE, STAGETITLE, STAGERANKING, STAGEPLAYER, STAGEOP, STAGEED, STAGEOVER; // stages

    QD_ARRAY<QD_MNG_REF> stages;  // STAGE%04d
    QD_ARRAY<QD_MNG_REF> players; // PLAYER%04d
    QD_ARRAY<QD_MNG_REF> sprites; // SPRITE%04d

    bool SCRCENTER = false;
    bool NOFADEIN = false;
    bool NAMEINPUT = true;
    bool EXECREPLAY = true;
    bool saveScores = true; // the runtime writes "score.bin" only when set
    bool DISABLEUPDATE = false;
    bool CONT_BGM = false;

    std::string RANKINGDEFAULT = "NO ENTRY";
    std::int32_t SCOREDEFAULT = 1000;
    std::int32_t RANKINGMETHOD = 0;
    std::int32_t TYPEPAD = 0, MOVEPAD = 0, MOVEKEY = 0;

    std::array<std::int32_t, 8> BUTTON = {7, 0, 0, 0, 1, 2, 8, 3}; // BUTTON00 to BUTTON07

    QD_MNG_REF SEPAUSE; // sound
    QD_MNG_REF OVERBGM; // music
    std::int32_t OVERSEQ = 0; // a GUID that no link pass resolves

    bool AUTORESO = true;
    std::int32_t MOUSECLIP = 0;
    bool physics = false; // the runtime runs the physics world only when set

    float GRAVITYX = 0.0f, GRAVITYY = 9.8f;
    std::int32_t VELOCITYIT = 0, POSITIONIT = 0;

    bool AUTODEMO = false, NODEMOSOUND = false;
    std::int32_t AUTOSEC = 10, DEMOSEC = 30;
    std::int32_t LANG = -1;
    std::int32_t VOLBGM = 30, VOLSE = 30;
    std::int32_t SIZESCALE = 0;
    std::int32_t ANALOGSENS = 1;
    std::int32_t BTNNUM = 16;

    bool VSYNC = false, VIBRATION = true, VIBRATIONDB = true, FULLSCREEN = true, GUITRANS = false,
         GUIWAKU = true, CRTEFFECT = false, RANKINGEX = false, MONITORRES = true, BACKGROUND = false;

    std::string VERSION = "0.0.0";

    bool STEAM = false, bAPPID = false;
    std::int32_t APPID = 0;
    std::vector<QD_ACHIEVEMENT> achievements;
    std::vector<QD_LEADERBOARD> leaderboards;

    std::array<QD_BUTTON, QD_BUTTON_COUNT> buttons = QD_DefaultButtons();

    std::int32_t CATEGORY = 1; // category count
    std::array<std::string, QD_CATEGORY_NAME_COUNT> categoryNames; // C_S0000 to C_S0031

    std::array<std::int32_t, 4> PARAM = {2, 3, 3, 2000000000}; // PARAM0000 to PARAM0003, by QD_PROJECT_PARAM

    QD_EXEC EXEC; // test-play settings

    std::array<std::array<std::string, 256>, 2> SYSSTR; // SYSSTR0_000 to SYSSTR1_255

    // Set by the shell's options form: a folder and a file the user chose.
    std::string userFolder, userFile;
    // The replay browser's folder: no project key; "score.bin" carries it.
    std::string REPLAYPATH;
    // What the shell asks a game to start on, resolved by the game start, and its start time.
    QD_MNG_REF startTarget;
    std::int32_t startTime = 0;

private:
    void LoadRoot(const QD_NODE& root);
    void LoadStages(const QD_NODE& node);
    void LoadEtc(const QD_NODE& node);
    void LoadExec(const QD_NODE& node);
    void LoadCategories(const QD_NODE& node);
    class ChildIndex;
    void LoadMngs(const QD_NODE& root, const ChildIndex& children, std::int32_t kind);
};
