// The HUD and the screens' layouts. Parts draw last to first, so the play area closes each one.
#include <memory>
#include <utility>

#include "QD/qd_layout.hpp"
#include "QD/qd_layout_ranking.hpp"
#include "QD/qd_layout_sprite.hpp"
#include "QD/qd_layout_text.hpp"
#include "tools/demogame/demo_assets.hpp"
#include "tools/demogame/demo_game.hpp"

namespace demogame {

using namespace guid;

namespace {

// A negative `w` leaves the part's own default size and ignores `h`; 0 counts as a given size. The
// reference is taken before the move, which empties `part` but leaves the object where it is, so
// callers can go on filling in its fields.
template <class T>
T& AddPart(QD_LAYOUT& layout, std::int32_t x, std::int32_t y, std::int32_t w = -1, std::int32_t h = -1) {
    auto part = std::make_unique<T>();
    part->RECTX = x;
    part->RECTY = y;
    if (w >= 0) {
        part->RECTW = w;
        part->RECTH = h;
    }
    T& ref = *part;
    layout.AddPart(std::move(part));
    return ref;
}

// Gives no size, so (x, y) is all that places the text.
void Text(QD_LAYOUT& layout, const char* text, std::int32_t x, std::int32_t y) {
    QD_LAYOUT_TEXT& part = AddPart<QD_LAYOUT_TEXT>(layout, x, y);
    part.STRING = text;
    part.font = {FONT_MAIN, nullptr};
}

// T alone decides which value is shown; it must be a layout part with a `font` member.
template <class T>
void Counter(QD_LAYOUT& layout, std::int32_t x, std::int32_t y) {
    AddPart<T>(layout, x, y).font = {FONT_MAIN, nullptr};
}

// Position across and size are fixed, so all the gauges line up with the labels at x 440. `colour`
// is ARGB, with the alpha in the top byte.
void Gauge(QD_LAYOUT& layout, std::int32_t gauge, std::int32_t y, std::uint32_t colour) {
    QD_LAYOUT_GAUGE& part = AddPart<QD_LAYOUT_GAUGE>(layout, 440, y, 160, 8);
    part.GAUGENO = gauge;
    part.COLOR = colour;
    part.DIR = 0;
}

// The full screen and the play area; parts draw last to first, so these close every layout.
void Frame(QD_LAYOUT& layout, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // Call Frame after all the other parts are added: a part added later would be drawn before the
    // play area.
    AddPart<QD_LAYOUT_SCREEN>(layout, 0, 0, 640, 480);
    AddPart<QD_LAYOUT_MAIN>(layout, x, y, w, h);
}

// Clears whatever parts a new layout starts with, so its list holds just what is added here, in
// this order.
QD_LAYOUT& NewLayout(QD_PROJECT& project, std::int32_t id, const char* title) {
    QD_LAYOUT& layout = Make<QD_LAYOUT>(project, id, title);
    layout.ClearParts();
    return layout;
}

} // namespace

// Builds the four layouts one after another, each opened by NewLayout and closed by Frame. The
// HUD's play area ends at x 32 + 384 = 416, so its column of labels and gauges at 440 stays beside
// it.
void AddLayouts(QD_PROJECT& project) {
    QD_LAYOUT& hud = NewLayout(project, LY_MAIN, "LY_MAIN");
    Text(hud, "SCORE", 440, 40);
    Counter<QD_LAYOUT_SCORE>(hud, 440, 60);
    Text(hud, "PLAYER", 440, 100);
    Counter<QD_LAYOUT_LEFT>(hud, 528, 100);
    Text(hud, "BOMB", 440, 124);
    Counter<QD_LAYOUT_BOMB>(hud, 528, 124);
    Text(hud, "POWER", 440, 160);
    Gauge(hud, 0, 180, 0xFF40C0FFu);
    Text(hud, "BOSS", 440, 220);
    Gauge(hud, 3, 240, 0xFFFF4040u);
    // Pattern 1 of the main sheet is the ship. Its y of 108 is the middle of the PLAYER row, which
    // starts at 100 and has glyph cells 16 high.
    QD_LAYOUT_SPRITE& icon = AddPart<QD_LAYOUT_SPRITE>(hud, 600, 108);
    icon.PTNNO = 1;
    icon.sprite = {SPR_MAIN, nullptr};
    icon.ANGLE = 0;
    icon.ZOOM = 100;
    Frame(hud, 32, 16, 384, 448);

    QD_LAYOUT& title = NewLayout(project, LY_TITLE, "LY_TITLE");
    // Texts on these screens are centred by hand for 8-pixel glyphs: 12 characters are 96 wide,
    // and (640 - 96) / 2 = 272. A changed string needs a new x.
    Text(title, "DEMO SHOOTER", 272, 180);
    Text(title, "PUSH Z KEY", 280, 300);
    Text(title, "C RANKING", 284, 330);
    Frame(title, 0, 0, 640, 480);

    QD_LAYOUT& ranking = NewLayout(project, LY_RANKING, "LY_RANKING");
    Text(ranking, "RANKING", 292, 48);
    QD_LAYOUT_RANKING& table = AddPart<QD_LAYOUT_RANKING>(ranking, 80, 96, 480, 260);
    table.font = {FONT_MAIN, nullptr};
    table.cursorSound = {SE_CURSOR, nullptr};
    table.okSound = {SE_OK, nullptr};
    table.cancelSound = {SE_CANCEL, nullptr};
    // Ten lines at a spacing of 24 take 240 of the table's 260 pixels in height.
    table.DISPNUM = 10;
    table.ALLNUM = 10;
    table.LINESPACE = 24;
    table.NAMESIZE = 8;
    // Switch all columns off first, so a column that is not in the list below stays hidden.
    for (QD_LAYOUT_RANKING_COLUMN& column : table.columns) {
        column.ENABLE = false;
    }
    // Each entry is a column index, its x offset and its printf format. The offsets leave room for
    // the widths: the score's 8 digits are 64 pixels and run from 32 to 96, before the name at
    // 112. The name's %8s goes with NAMESIZE.
    const std::pair<std::int32_t, std::pair<std::int32_t, const char*>> columns[] = {
        {QD_LAYOUT_RANKING::RANK, {0, "%02d"}},    {QD_LAYOUT_RANKING::SCORE, {32, "%08d"}},
        {QD_LAYOUT_RANKING::NAME, {112, "%8s"}},   {QD_LAYOUT_RANKING::STAGE, {200, "%02d"}},
        {QD_LAYOUT_RANKING::REPLAY, {248, "%02d"}}};
    for (const auto& [index, column] : columns) {
        QD_LAYOUT_RANKING_COLUMN& c = table.columns[static_cast<std::size_t>(index)];
        c.ENABLE = true;
        c.POSX = column.first;
        c.POSY = 0;
        c.FORMAT = column.second;
        c.COLOR = 0xFFFFFFFFu;
    }
    Frame(ranking, 0, 0, 640, 480);

    QD_LAYOUT& ending = NewLayout(project, LY_ENDING, "LY_ENDING");
    Text(ending, "CONGRATULATIONS", 260, 200);
    Text(ending, "THANK YOU FOR PLAYING", 236, 240);
    Frame(ending, 0, 0, 640, 480);
}

} // namespace demogame
