// The options window's Replay page: a small browser of the replay folder's sub-folders and
// ".bin" files; a double click opens a folder or starts a replay through Decide. It opens in the
// save folder, where the game writes its replays, and its chooser offers the file-system root, the
// home folder and the save folder (a program's folder holds no replays here, and drive letters
// mean nothing).
#include <sys/stat.h>

#include <system_error>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_driver.hpp"
#include "QD/runtime/zt_game.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/text/unicode.hpp"
#include "ruk/button.hpp"
#include "ruk/combobox.hpp"
#include "ruk/grid.hpp"
#include "ruk/number_text.hpp"
#include "ruk/panel.hpp"
#include "ruk/sjis.hpp"
#include "shell/zt_options_controls.hpp"
#include "shell/zt_options_window.hpp"
#include "shell/zt_play_form.hpp"
#include "shell/zt_replay_folder.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_shell_state.hpp"

namespace ruk {

namespace {

hvn::String PathText(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return hvn::Unicode::FromUTF8(std::string(utf8.begin(), utf8.end()));
}

// The save folder the running game holds, when folder is it: listed and read through it, never by
// a path walked again. Null for any other folder (the user's own browsing) or without a game.
hvn::FileSystem::SharedFolder HeldSaveFolderAt(const std::filesystem::path& folder) {
    ZT_SHELL_HOST* host = ZT_Shell().host;
    return host != nullptr ? host->HeldSaveFolderAt(folder) : nullptr;
}

} // namespace

void UCONFIG::BuildReplayPage(PANEL* panel) {
    PANEL* bar = ZT_MakePanel(this, panel, {0, 0, 100, 20}, 1);
    ZT_MakeButton(this, bar, {0, 0, 80, 20}, LanguageText(U"GAME.CONFIG_UPDATE"), UpdateId);
    ZT_MakeButton(this, bar, {81, 0, 80, 20}, LanguageText(U"GAME.CONFIG_HOME"), HomeId);
    ZT_MakeButton(this, bar, {162, 0, 80, 20}, LanguageText(U"GAME.CONFIG_UP"), UpId);
    std::vector<hvn::String> places;
    for (const ZT_REPLAY_PLACE& place : ZT_ReplayPlaces(*m_project)) {
        places.push_back(hvn::Unicode::FromUTF8(place.label));
    }
    DriveChooser = ZT_MakeCombo(this, bar, {243, 0, 80, 20}, places, "ButtonEvent");
    DriveChooser->Id = DriveId;
    ReplayGrid = ZT_MakeGrid(this, panel, {33, 33, 432}, 2, 10, 18, true, 2);
    ReplayGrid->SetBounds({20, 80, 504, 270});
    ReplayGrid->AlignMode = 5;
    EVENT::Bind(ReplayGrid->DblClickEvent, this, "OnDblClk");
    ReplayRows.assign(1, ZT_GRID_ROW{hvn::String(), U"Attr", U"FileName"});
    for (hvn::int32 col = 0; col < 3; ++col) {
        ReplayGrid->Cell(col, 0) = ReplayRows[0][static_cast<std::size_t>(col)];
    }
}

std::filesystem::path UCONFIG::ReplayFolder() const {
    const std::string utf8 = SjisToUtf8(m_project->REPLAYPATH);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void UCONFIG::SetReplayFolder(const hvn::String& folder) { m_project->REPLAYPATH = StringToSjis(folder); }

void UCONFIG::SetReplayFolder(const std::filesystem::path& folder) { SetReplayFolder(PathText(folder)); }

void UCONFIG::RefreshReplayList() {
    const std::filesystem::path folder = ReplayFolder();
    const hvn::FileSystem::SharedFolder held = HeldSaveFolderAt(folder);
    ReplayList = held != nullptr ? ZT_ListReplayFolderIn(*held, folder) : ZT_ListReplayFolder(folder);
    ReplayRows.assign(1, ZT_GRID_ROW{hvn::String(), U"Attr", PathText(folder)});
    for (std::size_t i = 0; i < ReplayList.size(); ++i) {
        std::error_code ec;
        struct stat info {};
        // Read again: an entry gone since the listing shows as a file.
        const bool isFolder =
            held != nullptr ? held->Stat(ReplayList[i].path.filename().string(), info) && S_ISDIR(info.st_mode)
                            : std::filesystem::is_directory(ReplayList[i].path, ec);
        const hvn::String name = PathText(ReplayList[i].path.filename());
        ReplayRows.push_back(ZT_GRID_ROW{IntToString(static_cast<hvn::int32>(i), 0), isFolder ? U"D" : U"F",
                                         isFolder ? U"<" + name + U">" : name});
    }
    ZT_FillGrid(ReplayGrid, ReplayRows);
}

void UCONFIG::OnReplayButton(COMPONENT* sender) {
    switch (sender->Id) {
    case HomeId: SetReplayFolder(ZT_ReplayHome(*m_project)); break;
    case UpId: {
        const hvn::String parent = hvn::FileSystem::ParentPath(hvn::Unicode::FromUTF8(SjisToUtf8(m_project->REPLAYPATH)), 0);
        if (!parent.empty()) {
            SetReplayFolder(parent);
        }
        break;
    }
    case DriveId: {
        const std::vector<ZT_REPLAY_PLACE> places = ZT_ReplayPlaces(*m_project);
        const hvn::int32 index = DriveChooser->ItemIndex;
        const bool known = index >= 1 && static_cast<std::size_t>(index) < places.size();
        SetReplayFolder(places[known ? static_cast<std::size_t>(index) : 0].folder);
        break;
    }
    default: break;
    }
    RefreshReplayList();
}

void UCONFIG::OnReplayDoubleClick(hvn::int32 column, hvn::int32 row) {
    if (column != 2 || row < 1 || static_cast<std::size_t>(row) > ReplayList.size()) {
        return;
    }
    const ZT_REPLAY_ENTRY entry = ReplayList[static_cast<std::size_t>(row) - 1];
    if (entry.folder) {
        SetReplayFolder(entry.path);
        RefreshReplayList();
        return;
    }
    // Anything but a whole replay is left alone: the game is asked to play only what it can.
    ZT_GAME* game = ReplayGame != nullptr ? ReplayGame : ZT_CurrentGame();
    const hvn::FileSystem::SharedFolder held = HeldSaveFolderAt(entry.path.parent_path());
    if (game == nullptr || !(held != nullptr ? ZT_IsReplayFileIn(*held, entry.path.filename().string())
                                             : ZT_IsReplayFile(entry.path))) {
        return;
    }
    // The replay scene does not use the stage; a project without a player-select stage must
    // still get its request through (the scene step drops a request without a target).
    game->RequestReplayFile(m_project->STAGEPLAYER.mng != nullptr ? static_cast<const void*>(m_project->STAGEPLAYER.mng)
                                                                  : static_cast<const void*>(m_project));
    m_project->userFile = StringToSjis(PathText(entry.path));
    BUTTON decide(nullptr, nullptr);
    decide.Id = UEXEC2::CloseApplyButton;
    OnButtonEvent(&decide);
}

} // namespace ruk
