#pragma once
// ruk::UCONFIG: the in-game options window. A tab control with up to five pages (Base, Effect,
// Achievement, LeaderBoard, Replay) and a panel of four buttons (Decide, Cancel, Reset, Quit).
// The Base page is written back only by Decide; the Effect page applies each change at once
// through the play form. Its push buttons all fire "ButtonEvent" and are told apart by Id.
// Application thread only.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "ruk/image.hpp"
#include "shell/zt_common_form.hpp"
#include "shell/zt_option_rows.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/zt_replay_folder.hpp"

class QD_PROJECT;
class QD_TEXTURE;
class ZT_GAME;

namespace ruk {

class BUTTON;
class CHECKBOX;
class COMBOBOX;
class EDIT;
class EDITBOX;
class GRID;
class LABEL;
class PAGE;
class PANEL;
class UEXEC2;

// A number field of the window: an edit box in integer mode over the value's range and step.
struct ZT_NUMBER_FIELD {
    hvn::int32 Value = 0;
    hvn::int32 Min = 0;
    hvn::int32 Max = 100;
    hvn::int32 Step = 10;
    hvn::int32 Id = 0;
    EDITBOX* Box = nullptr;
    // Value clamped into the range and shown.
    void Apply(hvn::int32 value);
    // The edit's committed value.
    hvn::int32 Read();
};

// One row of a three-column list page (achievements, leaderboard, replays).
using ZT_GRID_ROW = std::array<hvn::String, 3>;

class UCONFIG : public UCOMMON {
public:
    // Button ids beyond the play form's four (0 Decide, 1 Cancel, 2 Quit, 3 Reset).
    static constexpr hvn::int32 AchievementShowId = 12;
    static constexpr hvn::int32 LeaderboardShowId = 13;
    static constexpr hvn::int32 FirstPageId = 14;
    static constexpr hvn::int32 PreviousPageId = 15;
    static constexpr hvn::int32 NextPageId = 16;
    static constexpr hvn::int32 LastPageId = 17;
    static constexpr hvn::int32 RankEditId = 18;
    static constexpr hvn::int32 UpdateId = 19;
    static constexpr hvn::int32 HomeId = 20;
    static constexpr hvn::int32 UpId = 21;
    static constexpr hvn::int32 DriveId = 22;
    static constexpr hvn::int32 PageCount = 5;
    static constexpr hvn::int32 RowHeight = 33;

    UCONFIG(COMPONENT* owner, COMPONENT* parent);
    ~UCONFIG() override;

    void OnEvent(EVENT& event, COMPONENT* sender) override;
    void Paint() override;

    // Builds the window over the project and settings (kept by reference for its life) and
    // writes the settings into its controls.
    void Setup(UEXEC2* playForm, QD_PROJECT& project, ZT_PLAYER_SETTINGS& settings);
    void OnButtonEvent(COMPONENT* sender);

    // Decide's write-back of the Base page into the settings and the project.
    void ApplyBasePage();
    // The Effect page's copy into the settings (and the project's three switches).
    void ApplyEffectPage();
    // "<" or ">" of an effect field: its value moves by delta, clamped.
    void StepEffect(hvn::int32 id, hvn::int32 delta);

    // True while any combo box of the window has its list open.
    bool AnyListOpen() const;

    void ShowAchievements();
    // After the achievement grid painted: each row's icon, 32 x 32 in its Icon cell.
    void PaintAchievementIcons();
    // After the leaderboard grid painted: each row's avatar at its own size in its Icon cell.
    void PaintLeaderboardAvatars();
    void ShowLeaderboard();
    void StepLeaderboard(ZT_PAGE_STEP step);
    void RefreshReplayList();
    // Update, Home, Up and the drive chooser.
    void OnReplayButton(COMPONENT* sender);
    // A double click on the replay list at grid cell (column, row).
    void OnReplayDoubleClick(hvn::int32 column, hvn::int32 row);

    // --- Controls
    UEXEC2* PlayForm = nullptr;
    // The game a chosen replay plays in; null: the running game.
    ZT_GAME* ReplayGame = nullptr;
    PAGE* Pages = nullptr;
    PANEL* ButtonPanel = nullptr;
    std::array<PANEL*, PageCount> PagePanels{};
    struct BUTTON_ROW {
        PANEL* Row = nullptr;
        LABEL* Function = nullptr;
        COMBOBOX* Pad = nullptr;
        COMBOBOX* Key = nullptr;
    };
    std::array<BUTTON_ROW, ZT_BUTTON_COUNT> ButtonRows{};
    ZT_OPTION_ROWS RowLayout;
    COMBOBOX* PadType = nullptr;
    COMBOBOX* MoveKeys = nullptr;
    COMBOBOX* Language = nullptr;
    COMBOBOX* WindowScale = nullptr;
    COMBOBOX* Sensitivity = nullptr;
    CHECKBOX* VSyncBox = nullptr;
    CHECKBOX* VibrationBox = nullptr;
    CHECKBOX* FullScreenBox = nullptr;
    CHECKBOX* BackgroundBox = nullptr;
    ZT_NUMBER_FIELD MusicVolume{50, 0, 100, 1};
    ZT_NUMBER_FIELD EffectVolume{50, 0, 100, 1};

    // Effect page.
    CHECKBOX* CrtBox = nullptr;
    CHECKBOX* FlickerBox = nullptr;
    CHECKBOX* AdjustBox = nullptr;
    CHECKBOX* MonitorResBox = nullptr;
    COMBOBOX* ScanlineType = nullptr;
    COMBOBOX* FilterA = nullptr;
    COMBOBOX* FilterB = nullptr;
    ZT_NUMBER_FIELD Surface{0, 0, 100, 10, 4};
    ZT_NUMBER_FIELD Scanline{0, 0, 100, 10, 5};
    ZT_NUMBER_FIELD Overscan{0, 0, 100, 10, 6};
    ZT_NUMBER_FIELD ColorShift{0, 0, 100, 10, 7};
    ZT_NUMBER_FIELD Brightness{50, 20, 80, 10, 8};
    ZT_NUMBER_FIELD Contrast{50, 20, 80, 10, 9};
    ZT_NUMBER_FIELD Saturate{50, 0, 100, 10, 10};

    // Achievement and leaderboard pages: each grid shows its rows (header included).
    GRID* AchievementGrid = nullptr;
    GRID* LeaderboardGrid = nullptr;
    std::vector<ZT_GRID_ROW> AchievementRows;
    COMBOBOX* BoardChooser = nullptr;
    LABEL* CountLabel = nullptr;
    EDIT* RankEdit = nullptr;
    std::vector<hvn::int32> BoardMap;
    std::vector<ZT_GRID_ROW> LeaderboardRows;
    hvn::int32 RowsPerPage = 7;
    hvn::int32 FirstShown = 0;
    hvn::int32 SelectedBoard = -1;
    hvn::int32 EntryCount = 0;
    // The pictures of the rows, loaded when the rows are filled and drawn on every paint: one
    // per achievement row and one per leaderboard row with an entry, in row order.
    std::vector<std::unique_ptr<STEAM_IMAGE>> AchievementIcons;
    std::vector<std::unique_ptr<STEAM_IMAGE>> LeaderboardAvatars;

    // Replay page.
    COMBOBOX* DriveChooser = nullptr;
    GRID* ReplayGrid = nullptr;
    std::vector<ZT_REPLAY_ENTRY> ReplayList;
    // The grid's rows: the header and one per entry: number, "D" or "F", the name.
    std::vector<ZT_GRID_ROW> ReplayRows;

private:
    void Build();
    void BuildButtonPanel();
    void BuildBasePage(PANEL* panel);
    void BuildEffectPage(PANEL* panel);
    void BuildSteamPages(PANEL* achievements, PANEL* leaderboard);
    void BuildReplayPage(PANEL* panel);
    void WriteControls();
    void LoadBackground();
    void WriteEffectPage();
    void FillBoardChooser();
    void OnChangePad();
    void DownloadLeaderboard();
    // The rows of the current page from the wrapper's downloaded entries.
    void FetchLeaderboard();
    // The rank edit shows the first rank of the page.
    void ShowRank();
    // The leaderboard grid's rows follow its height once the window is laid out.
    void FitLeaderboardGrid();
    void FillPadCombo(COMBOBOX* combo, hvn::int32 pad);
    // An edit box with its label on the left; `spinner` adds the "<" and ">" buttons of the
    // Effect page, else the side buttons stay hidden.
    void MakeNumberBox(ZT_NUMBER_FIELD& field, COMPONENT* parent, const RECT& bounds, const char32_t* key,
                       bool spinner);
    ZT_NUMBER_FIELD* EffectField(hvn::int32 id);
    std::filesystem::path ReplayFolder() const;
    void SetReplayFolder(const hvn::String& folder);
    void SetReplayFolder(const std::filesystem::path& folder);

    QD_PROJECT* m_project = nullptr;
    ZT_PLAYER_SETTINGS* m_settings = nullptr;
    // The project's CONFIGNAME picture behind the controls; null without one.
    std::unique_ptr<QD_TEXTURE> m_background;
};

// A new options window on the desktop, without the form's caption bar and client pane, linked
// with the play form (may be null) and set up over the project and settings. The caller places
// it and adds it to the desktop's forms.
UCONFIG* ZT_CreateOptionsWindow(COMPONENT* desktop, UEXEC2* playForm, QD_PROJECT& project,
                                ZT_PLAYER_SETTINGS& settings);

// Makes the component and all its children paint no face (frame and bevel style 0); a combo
// popup gets the styles but its children are left alone.
void MakeTransparent(COMPONENT* component);

} // namespace ruk
