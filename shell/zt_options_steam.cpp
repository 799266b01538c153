// The options window's Achievement and LeaderBoard pages: viewers of what the Steam wrapper
// holds, filled only when their "Show" button is pressed. Without a wrapper the achievement
// list stays empty and a leaderboard download only renumbers the rank column.
#include <algorithm>
#include <memory>

#include "QD/qd_project.hpp"
#include "framework/core/text/unicode.hpp"
#include "ruk/button.hpp"
#include "ruk/combobox.hpp"
#include "ruk/edit.hpp"
#include "ruk/grid.hpp"
#include "ruk/image.hpp"
#include "ruk/label.hpp"
#include "ruk/number_text.hpp"
#include "ruk/panel.hpp"
#include "ruk/sjis.hpp"
#include "shell/zt_options_controls.hpp"
#include "shell/zt_options_window.hpp"
#include "shell/zt_steam.hpp"

namespace ruk {

// Both pages are built once, even when their tabs are hidden, so the grid and chooser pointers
// used by the paint and download code are set in either case. Each grid starts with its header row
// alone or with blank rows; nothing is asked of the wrapper here.
void UCONFIG::BuildSteamPages(PANEL* achievements, PANEL* leaderboard) {
    const hvn::String show = LanguageText(U"GAME.STEAM_DOWNLOAD");
    PANEL* bar = ZT_MakePanel(this, achievements, {0, 0, 100, 20}, 1);
    ZT_MakeButton(this, bar, {0, 0, 80, 20}, show, AchievementShowId);
    AchievementGrid = ZT_MakeGrid(this, achievements, {34, 70, 400}, 1, 11, 34, true, 1);
    EVENT::Bind(AchievementGrid->PaintEvent, this, "PaintAchieve");
    AchievementRows.assign(1, ZT_GRID_ROW{U"Icon", U"Progress", U"Name\nDescription"});
    for (hvn::int32 col = 0; col < 3; ++col) {
        AchievementGrid->Cell(col, 0) = AchievementRows[0][static_cast<std::size_t>(col)];
    }

    bar = ZT_MakePanel(this, leaderboard, {0, 0, 100, 20}, 1);
    ZT_MakeButton(this, bar, {0, 0, 80, 20}, show, LeaderboardShowId);
    // No event name is passed, so choosing a board downloads nothing by itself: FetchLeaderboard
    // reads the chooser when Show or a paging button is pressed.
    BoardChooser = ZT_MakeCombo(this, bar, {85, 0, 160, 20}, {}, nullptr);
    ZT_MakeButton(this, bar, {250, 0, 20, 20}, U"<<", FirstPageId);
    ZT_MakeButton(this, bar, {270, 0, 20, 20}, U"<", PreviousPageId);
    RankEdit = new EDIT(this, bar);
    RankEdit->SetBounds({290, 0, 40, 20});
    RankEdit->SetIntRange(0, 0, 0, 10);
    RankEdit->SetReadOnly(true);
    RankEdit->Id = RankEditId;
    EVENT::Bind(RankEdit->EditFinishEvent, this, "EditFinish");
    ZT_MakeButton(this, bar, {330, 0, 20, 20}, U">", NextPageId);
    ZT_MakeButton(this, bar, {350, 0, 20, 20}, U">>", LastPageId);
    CountLabel = ZT_MakeLabel(this, bar, {375, 0, 40, 20}, U"MAX:0", 3);
    CountLabel->SetAutoWidth(true);
    CountLabel->SetCaption(U"MAX:0");
    LeaderboardGrid = ZT_MakeGrid(this, leaderboard, {33, 33, 432}, 2, RowsPerPage + 1, RowHeight, false, 2);
    EVENT::Bind(LeaderboardGrid->PaintEvent, this, "PaintRanking");
    // One header plus RowsPerPage entries, so 8 rows at the default of 7. FitLeaderboardGrid
    // changes both numbers together once the grid's height is known.
    LeaderboardRows.assign(static_cast<std::size_t>(RowsPerPage) + 1, ZT_GRID_ROW{});
    LeaderboardRows[0] = ZT_GRID_ROW{U"Rank", U"Icon", U"Score\nName"};
    ZT_FillGrid(LeaderboardGrid, LeaderboardRows);
}

// BoardMap turns a chooser position into an index in the project's board list. With boards 0, 1
// and 2 and board 1 hidden it holds {0, 2}, so the second item selects board 2. Items and map
// entries must be added in pairs.
void UCONFIG::FillBoardChooser() {
    BoardChooser->ClearItems();
    // With no item chosen, FetchLeaderboard finds an index below 0 and leaves SelectedBoard at -1.
    BoardChooser->ItemIndex = -1;
    BoardChooser->ShownIndex = -1;
    BoardMap.clear();
    const std::vector<QD_LEADERBOARD>& boards = m_project->leaderboards;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        if (!boards[i].hidden) {
            BoardMap.push_back(static_cast<hvn::int32>(i));
            BoardChooser->AddItem(hvn::Unicode::FromUTF8(SjisToUtf8(boards[i].name)));
        }
    }
}

// Rows and icons are rebuilt together: the icon at index k belongs to grid row k + 1, because row
// 0 is the header.
void UCONFIG::ShowAchievements() {
    AchievementIcons.clear();
    AchievementRows.resize(1);
    const STEAM* steam = STEAM::Instance();
    if (steam == nullptr) {
        ZT_FillGrid(AchievementGrid, AchievementRows);
        return;
    }
    for (const STEAM_ACHIEVEMENT& a : steam->Achievements()) {
        AchievementRows.push_back(
            ZT_GRID_ROW{hvn::String(), ZT_ProgressText(a.statValue, a.progressMax), a.displayName + U"\n" + a.description});
        // An entry is added whether or not the load yields a texture, which keeps the later icons
        // in step with their rows. The painter tests Texture before drawing.
        LoadSteamImage(*AchievementIcons.emplace_back(std::make_unique<STEAM_IMAGE>()), a.icon);
    }
    ZT_FillGrid(AchievementGrid, AchievementRows);
}

void UCONFIG::PaintAchievementIcons() {
    const GRID* grid = AchievementGrid;
    if (grid == nullptr) {
        return;
    }
    const hvn::Point origin = grid->AbsoluteOrigin();
    // Icon positions are worked out from the grid's absolute origin, not relative to a cell.
    const double left = origin.x + grid->ClientRect.x;
    // The bottom edge of each shown row, from the fixed rows down.
    double bottom = origin.y + grid->ClientRect.y;
    const hvn::int32 rows = static_cast<hvn::int32>(grid->RowHeights.size());
    for (hvn::int32 row = 0; row < std::min(grid->FixedRows, rows); ++row) {
        bottom += grid->RowHeights[static_cast<std::size_t>(row)];
    }
    // Starting at row 1 or later keeps row - 1 from wrapping round when it becomes an unsigned
    // index. Rows scrolled off above TopRow add no height, so the first visible row sits right
    // under the fixed ones.
    for (hvn::int32 row = std::max(grid->TopRow, 1); row < rows; ++row) {
        bottom += grid->RowHeights[static_cast<std::size_t>(row)];
        const std::size_t k = static_cast<std::size_t>(row) - 1;
        if (k >= AchievementIcons.size()) {
            break;
        }
        const STEAM_IMAGE& icon = *AchievementIcons[k];
        // The centre lies 17 in from the left and 17 above the row's bottom edge. With a 34-high
        // header and rows, the first row ends at 68 and its icon is centred at 51. A 64-pixel icon
        // gets the scale 32 / 64 = 0.5.
        if (icon.Texture) {
            DrawScaledAt(icon.Texture->uv(0, 0, 1, 1), hvn::Vec2(left + 17, bottom - 17), 32.0 / icon.Width,
                         32.0 / icon.Height);
        }
    }
}

void UCONFIG::PaintLeaderboardAvatars() {
    const GRID* grid = LeaderboardGrid;
    if (grid == nullptr) {
        return;
    }
    const hvn::Point origin = grid->AbsoluteOrigin();
    // The Icon column is the second of two 33-wide columns, so it spans 33 to 66 with its middle
    // at about 49. The first entry row spans the same range downwards, below the 33-high header.
    const double x = origin.x + grid->ClientRect.x + 49;
    const double y = origin.y + grid->ClientRect.y + 49;
    hvn::int32 visited = 0;
    // The avatar list has no header entry, hence TopRow - 1. With TopRow 3 the loop starts at
    // avatar 2 and draws it in the first place under the header, since the height follows visited
    // and not the index.
    for (std::size_t i = static_cast<std::size_t>(std::max(grid->TopRow - 1, 0)); i < LeaderboardAvatars.size();
         ++i, ++visited) {
        if (const STEAM_IMAGE& avatar = *LeaderboardAvatars[i]; avatar.Texture) {
            avatar.Texture->drawAt(x, y + RowHeight * visited);
        }
    }
}

void UCONFIG::ShowLeaderboard() {
    // Reset before the download, because the rank numbers and the requested range are both counted
    // from FirstShown.
    FirstShown = 0;
    DownloadLeaderboard();
    // DownloadLeaderboard has just set SelectedBoard. Without a chosen board the label, the rank
    // edit and EntryCount keep their former values.
    if (SelectedBoard >= 0) {
        const STEAM* steam = STEAM::Instance();
        // The project's board index is used on the wrapper's list too, so both lists must keep the
        // same order. A missing wrapper or an index past its list counts as 0 entries.
        const hvn::int32 count =
            steam != nullptr && static_cast<std::size_t>(SelectedBoard) < steam->Leaderboards().size()
                ? steam->Leaderboards()[static_cast<std::size_t>(SelectedBoard)].entryCount
                : 0;
        CountLabel->SetCaption(U"MAX:" + IntToString(count, 0));
        ShowRank();
        FirstShown = 0;
        EntryCount = count;
    }
}

void UCONFIG::ShowRank() {
    // FirstShown counts from 0 and ranks from 1: a page starting at 7 shows rank 8.
    RankEdit->Value = FirstShown + 1;
    RankEdit->ApplyNumber(false);
}

void UCONFIG::StepLeaderboard(ZT_PAGE_STEP step) {
    // EntryCount is the count stored by the last ShowLeaderboard. The new start must be set before
    // the download, which reads it.
    FirstShown = ZT_StepLeaderboardPage(step, FirstShown, EntryCount, RowsPerPage);
    ShowRank();
    DownloadLeaderboard();
}

void UCONFIG::DownloadLeaderboard() {
    // The grid is refilled even when the fetch returns early, so the new rank numbers appear
    // without any entries.
    FetchLeaderboard();
    ZT_FillGrid(LeaderboardGrid, LeaderboardRows);
}

void UCONFIG::FetchLeaderboard() {
    LeaderboardRows.resize(static_cast<std::size_t>(RowsPerPage) + 1);
    for (hvn::int32 j = 0; j < RowsPerPage; ++j) {
        // Whole rows are replaced, which also clears the scores and names of the previous page.
        // With FirstShown 7 and 7 rows per page the ranks run from 8 to 14.
        LeaderboardRows[static_cast<std::size_t>(j) + 1] = ZT_GRID_ROW{IntToString(FirstShown + j + 1, 0), hvn::String(), hvn::String()};
    }
    LeaderboardAvatars.clear();
    SelectedBoard = -1;
    const hvn::int32 chosen = BoardChooser->ItemIndex;
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= BoardMap.size()) {
        return;
    }
    // Set before the wrapper is checked, so ShowLeaderboard still updates its label, to 0 entries,
    // when there is no wrapper.
    SelectedBoard = BoardMap[static_cast<std::size_t>(chosen)];
    STEAM* steam = STEAM::Instance();
    if (steam == nullptr || STEAM::Mode() == STEAM::kModeOff) {
        return;
    }
    STEAM::DownloadLeaderboard(SelectedBoard, FirstShown + 1, FirstShown + RowsPerPage + 1);
    const std::vector<STEAM_LEADERBOARD_ROW>& rows = steam->DownloadedRows();
    // The copy is capped at the page size, as LeaderboardRows has no room for more. A short result
    // leaves the remaining rows with their rank only.
    const std::size_t n = std::min(rows.size(), static_cast<std::size_t>(RowsPerPage));
    for (std::size_t j = 0; j < n; ++j) {
        LeaderboardRows[j + 1][2] = IntToString(rows[j].score, 0) + U"\n" + hvn::Unicode::FromUTF8(rows[j].userName);
        // One picture per copied entry keeps avatar j beside row j + 1, as PaintLeaderboardAvatars
        // expects.
        LoadSteamImage(*LeaderboardAvatars.emplace_back(std::make_unique<STEAM_IMAGE>()), STEAM::SmallAvatar(rows[j].user));
    }
}

} // namespace ruk
