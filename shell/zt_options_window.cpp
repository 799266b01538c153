/*
 * Creates the options window, lays out its tabs and button panel, and routes control events to the
 * page code or the play form. Setup stores the play form, project and settings before Build, since
 * the builders read them, and then fills the controls. OnEvent sorts events by name; OnButtonEvent
 * sorts button events by the sender's Id and passes ids it does not handle to the play form. The
 * window and the play form point at each other, a link made at creation and undone in the
 * destructor. The optional background picture is loaded last in Build, drawn in Paint and released
 * in the destructor.
 */
#include "shell/zt_options_window.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "QD/qd_project.hpp"
#include "QD/qd_texture.hpp"
#include "framework/media/texture.hpp"
#include "ruk/button.hpp"
#include "ruk/caption.hpp"
#include "ruk/checkbox.hpp"
#include "ruk/combobox.hpp"
#include "ruk/edit.hpp"
#include "ruk/editbox.hpp"
#include "ruk/grid.hpp"
#include "ruk/label.hpp"
#include "ruk/page.hpp"
#include "ruk/panel.hpp"
#include "ruk/number_text.hpp"
#include "shell/zt_options_controls.hpp"
#include "shell/zt_play_form.hpp"

namespace ruk {

void ZT_NUMBER_FIELD::Apply(hvn::int32 value) {
    // A range of 0 to 0 means no limits. Otherwise the value is clamped: 90 in a field of 20 to 80
    // is stored as 80.
    Value = (Min == 0 && Max == 0) ? value : std::clamp(value, Min, Max);
    // Before its edit box exists, a field only stores the value.
    if (Box != nullptr) {
        Box->Edit->Value = Value;
        Box->Edit->ApplyNumber(false);
    }
}

hvn::int32 ZT_NUMBER_FIELD::Read() {
    if (Box != nullptr) {
        // The edit's number is taken as it is, without clamping to Min and Max. With no box, the
        // last stored value is returned.
        Value = Box->Edit->Value;
    }
    return Value;
}

void MakeTransparent(COMPONENT* component) {
    if (component == nullptr) {
        return;
    }
    // The component's own styles are cleared before the popup test, so a popup loses its own face
    // while the recursion stops short of its children.
    component->SetFrameStyle(0);
    component->SetBevelStyle(0);
    if (component->Name == U"COMBOPOPUP") {
        return;
    }
    for (COMPONENT* child : component->Children) {
        MakeTransparent(child);
    }
}

UCONFIG* ZT_CreateOptionsWindow(COMPONENT* desktop, UEXEC2* playForm, QD_PROJECT& project,
                                ZT_PLAYER_SETTINGS& settings) {
    auto* window = new UCONFIG(desktop, desktop);
    // The window draws its own face: no caption bar, no client pane, no frame.
    delete window->Caption;
    // Cleared together with the delete, so that no later code can reach the destroyed caption
    // through the window; the same goes for Client.
    window->Caption = nullptr;
    delete window->Client;
    window->Client = nullptr;
    window->FrameWidth = 0;
    window->BevelWidth = 0;
    // Provisional bounds: Build sets the final size once the project's frame switch has been read.
    window->SetBounds({100, 100, 100, 100});
    window->SetFrameKind(0);
    window->SetHideFrame(true);
    if (playForm != nullptr) {
        playForm->OptionsWindow = window;
    }
    window->Setup(playForm, project, settings);
    return window;
}

UCONFIG::UCONFIG(COMPONENT* owner, COMPONENT* parent) : UCOMMON(owner, parent) { Name = U"UCONFIG"; }

void UCONFIG::LoadBackground() {
    // Without a picture name m_background stays null, which Paint and the destructor both test.
    if (m_project->CONFIGNAME.empty()) {
        return;
    }
    m_background = std::make_unique<QD_TEXTURE>();
    m_background->IMAGENAME = m_project->CONFIGNAME;
    m_background->Acquire();
    // The archive's loader answers within milliseconds; one that never does must not hang the
    // game, so the wait is bounded and the window then opens without its picture.
    constexpr int kMaxWaitMs = 5000;
    // The wait ends when the picture is ready, when Request returns a negative value, or after
    // 5000 rounds. Each sleep lasts at least 1 ms and may last longer, so the limit is a count of
    // rounds and the real time can exceed five seconds.
    for (int waited = 0; waited < kMaxWaitMs && m_background->Request() >= 0 && !m_background->IsReady(); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Finish runs only on a ready picture. Otherwise the object is kept, so the destructor still
    // pairs its Release with the Acquire above.
    if (m_background->IsReady()) {
        m_background->Finish();
    }
}

UCONFIG::~UCONFIG() {
    if (m_background) {
        m_background->Release();
    }
    // The link is cleared only if it still names this window; a newer window that has taken its
    // place keeps its own link.
    if (PlayForm != nullptr && PlayForm->OptionsWindow == this) {
        PlayForm->OptionsWindow = nullptr;
    }
}

void UCONFIG::Setup(UEXEC2* playForm, QD_PROJECT& project, ZT_PLAYER_SETTINGS& settings) {
    // OnEvent drops effect events while the window is updating, so filling the controls does not
    // apply the Effect page halfway through.
    BeginUpdate();
    PlayForm = playForm;
    m_project = &project;
    m_settings = &settings;
    DataObject = &project;
    Build();
    WriteControls();
    EndUpdate();
}

void UCONFIG::BuildButtonPanel() {
    ButtonPanel = new PANEL(this, this);
    ButtonPanel->SetBounds({326, 250, 180, 75});
    ButtonPanel->FrameStyle = 0;
    ButtonPanel->FrameWidth = 0;
    ButtonPanel->BevelStyle = 1;
    ButtonPanel->BevelWidth = 0;
    struct Spec {
        RECT bounds;
        const char32_t* key;
        hvn::int32 id;
    };
    // Two columns at x 0 and 100 and two rows at y 0 and 30. The ids belong to the play form, so
    // OnButtonEvent hands these four on through its default case.
    for (const Spec& s : {Spec{{0, 0, 80, 25}, U"COMMON.DECIDE", UEXEC2::CloseApplyButton},
                          Spec{{100, 0, 80, 25}, U"COMMON.CANCEL", UEXEC2::CloseButtonId},
                          Spec{{0, 30, 80, 25}, U"GAME.CONFIG_RESET", UEXEC2::ResetButton},
                          Spec{{100, 30, 80, 25}, U"GAME.CONFIG_EXIT", UEXEC2::ExitButton}}) {
        ZT_MakeButton(this, ButtonPanel, s.bounds, LanguageText(s.key), s.id);
    }
    ZT_MakeLabel(this, ButtonPanel, {0, 55, 80, 20}, LanguageText(U"GAME.CONFIG_ABXY"), 4);
}

void UCONFIG::Build() {
    QD_PROJECT& project = *m_project;
    BuildButtonPanel();

    Pages = new PAGE(this, this);
    Pages->SetBounds({0, 0, 100, 100});
    Pages->AlignMode = 5;
    Pages->FrameStyle = 0;
    Pages->BevelStyle = 1;
    Pages->TabGloss = false;
    // The order is the page index used throughout: Base, Effect, Achievement, LeaderBoard, Replay.
    // A page that is switched off is still added and built, with a tab width of 0, so indices and
    // control pointers hold in every setup.
    const std::array<bool, PageCount> shown{true, project.CRTEFFECT, project.STEAM, project.STEAM, project.EXECREPLAY};
    for (hvn::int32 page = 0; page < PageCount; ++page) {
        // The page number becomes one digit of the text key, such as GAME.CONFIG_PAGE3 for page 3.
        // This works for at most ten pages.
        const hvn::String key = hvn::String(U"GAME.CONFIG_PAGE") + static_cast<char32_t>(U'0' + page);
        Pages->AddPage(LanguageText(key.c_str()), shown[static_cast<std::size_t>(page)] ? 90 : 0);
    }
    EVENT::Bind(Pages->PageChangeEvent, this, "OnPageChanged");
    for (hvn::int32 page = 0; page < PageCount; ++page) {
        PANEL* panel = new PANEL(this, Pages->GetSheet(page));
        panel->SetBounds(page == 0 ? RECT{0, 0, 512, 480} : RECT{0, 0, 100, 100});
        panel->AlignMode = 5;
        panel->FrameStyle = 0;
        panel->FrameWidth = 0;
        panel->BevelStyle = 1;
        panel->BevelWidth = 0;
        if (page == 0) {
            panel->SetZOrder(1);
        } else {
            EVENT::Bind(panel->PaintEvent, this, "ConfigPaint");
        }
        PagePanels[static_cast<std::size_t>(page)] = panel;
    }
    BuildBasePage(PagePanels[0]);
    BuildEffectPage(PagePanels[1]);
    BuildSteamPages(PagePanels[2], PagePanels[3]);
    BuildReplayPage(PagePanels[4]);

    // The window's frame follows the project's frame switch.
    const hvn::int32 h = RowLayout.height;
    // Without the frame the window is 12 smaller each way, 528 wide and not 540, and the button
    // panel moves from (326, 250) to (320, 244) to match.
    if (!project.GUIWAKU) {
        RECT panel = ButtonPanel->Rect;
        panel.x -= 6;
        panel.y -= 6;
        ButtonPanel->SetBounds(panel);
        SetBounds({100, 100, 528, h});
        SetFrameKind(0);
        SetHideFrame(true);
    } else {
        SetBounds({100, 100, 540, h + 12});
        SetFrameKind(1);
        SetHideFrame(false);
    }
    Align(Rect);
    Realign();
    // Must follow the alignment above, because it reads the height the grid was given there.
    FitLeaderboardGrid();
    Pages->SetPageIndex(0);
    // Done after all pages are built, since MakeTransparent reaches only the children that exist
    // when it runs.
    if (project.GUITRANS) {
        MakeTransparent(Pages);
        MakeTransparent(ButtonPanel);
    }
    LoadBackground();
}

void UCONFIG::FitLeaderboardGrid() {
    // A grid too small for a header and a row keeps the rows it has.
    const hvn::int32 height = LeaderboardGrid->Rect.h;
    // Whole rows only: a height of 400 gives 400 / 33 = 12 rows, one header and 11 entries.
    const hvn::int32 rows = height / RowHeight;
    if (rows < 2) {
        return;
    }
    LeaderboardGrid->SetRowCount(rows);
    LeaderboardGrid->ApplySize();
    // RowsPerPage and the size of LeaderboardRows change together; paging, fetching and the grid
    // all count on one header plus RowsPerPage rows.
    RowsPerPage = rows - 1;
    LeaderboardRows.resize(static_cast<std::size_t>(rows));
    for (hvn::int32 j = 0; j < RowsPerPage; ++j) {
        LeaderboardRows[static_cast<std::size_t>(j) + 1][0] = IntToString(FirstShown + j + 1, 0);
    }
    ZT_FillGrid(LeaderboardGrid, LeaderboardRows);
}

void UCONFIG::OnEvent(EVENT& event, COMPONENT* sender) {
    static const hvn::uint32 ButtonEvent = EventId("ButtonEvent");
    static const hvn::uint32 PageChanged = EventId("OnPageChanged");
    static const hvn::uint32 ChangePad = EventId("OnChangePad");
    static const hvn::uint32 Effect = EventId("OnEffect");
    static const hvn::uint32 EffectL = EventId("OnEffectL");
    static const hvn::uint32 EffectR = EventId("OnEffectR");
    static const hvn::uint32 DoubleClick = EventId("OnDblClk");
    static const hvn::uint32 PaintAchieve = EventId("PaintAchieve");
    static const hvn::uint32 PaintRanking = EventId("PaintRanking");
    if (event.Id == ButtonEvent) {
        OnButtonEvent(sender);
    } else if (event.Id == PageChanged) {
        const hvn::int32 page = Pages != nullptr ? Pages->PageIndex : 0;
        if (ButtonPanel != nullptr) {
            // Decide, Cancel, Reset and Quit are shown only on the Base and Effect pages.
            ButtonPanel->SetShown(page == 0 || page == 1, 2);
        }
        if (page == 4) {
            // The folder is listed afresh each time the Replay page is opened, so files added
            // meanwhile appear.
            RefreshReplayList();
        }
    } else if (event.Id == DoubleClick) {
        if (sender == ReplayGrid && ReplayGrid != nullptr) {
            OnReplayDoubleClick(ReplayGrid->CurCol, ReplayGrid->CurRow);
        }
    } else if (event.Id == PaintAchieve) {
        PaintAchievementIcons();
    } else if (event.Id == PaintRanking) {
        PaintLeaderboardAvatars();
    } else if (event.Id == ChangePad) {
        OnChangePad();
    } else if ((event.Id == Effect || event.Id == EffectL || event.Id == EffectR) && !IsUpdating()) {
        // The play form applies the page, and holds it back while it is updating itself.
        const hvn::int32 step = event.Id == EffectL ? -10 : 10;
        // Without a play form the window applies or steps the effect itself. The step is -10 for
        // the left button and 10 for the right; a plain Effect event does not use it.
        if (PlayForm == nullptr) {
            if (event.Id == Effect) {
                ApplyEffectPage();
            } else if (sender != nullptr) {
                StepEffect(sender->Id, step);
            }
        } else if (event.Id == Effect) {
            PlayForm->ApplyEffectPreview();
        } else {
            PlayForm->StepEffect(sender, step);
        }
    }
    // The base class gets every event, including those already handled above.
    UCOMMON::OnEvent(event, sender);
}

// Also called directly by OnReplayDoubleClick with a temporary Decide button, so the sender need
// not be a control of this window and only its Id matters here.
void UCONFIG::OnButtonEvent(COMPONENT* sender) {
    if (sender == nullptr) {
        return;
    }
    switch (sender->Id) {
    case AchievementShowId: ShowAchievements(); break;
    case LeaderboardShowId: ShowLeaderboard(); break;
    case FirstPageId: StepLeaderboard(ZT_PAGE_STEP::First); break;
    case PreviousPageId: StepLeaderboard(ZT_PAGE_STEP::Previous); break;
    case NextPageId: StepLeaderboard(ZT_PAGE_STEP::Next); break;
    case LastPageId: StepLeaderboard(ZT_PAGE_STEP::Last); break;
    // Caught here so that the rank edit's id does not fall through to the play form.
    case RankEditId: break;
    case UpdateId:
    case HomeId:
    case UpId:
    case DriveId: OnReplayButton(sender); break;
    default:
        if (PlayForm != nullptr) {
            PlayForm->OnOptionsButton(sender);
        }
        break;
    }
}

bool UCONFIG::AnyListOpen() const {
    // The search covers the objects the window owns, on whichever page they sit, and takes a combo
    // box with a non-null Popup as open.
    for (const COMPONENT* component : OwnedObjects) {
        if (const auto* combo = dynamic_cast<const COMBOBOX*>(component); combo != nullptr && combo->Popup != nullptr) {
            return true;
        }
    }
    return false;
}

void UCONFIG::Paint() {
    UCOMMON::Paint();
    // The base form is painted first, then drawing is limited to the client area, so a picture
    // larger than the window is cut off at its edges.
    ApplyClientScissor();
    // The texture is tested as well as the object, because a load that gave up leaves an object
    // that may hold no texture. The picture is drawn unscaled from the client area's top left
    // corner.
    if (m_background && m_background->GetTexture() != nullptr) {
        const hvn::Point origin = AbsoluteOrigin();
        m_background->GetTexture()->draw(origin.x + ClientRect.x, origin.y + ClientRect.y);
    }
}

} // namespace ruk
