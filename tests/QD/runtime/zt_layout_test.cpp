// HUD layout instances: the counters, the ranking table, the gauges and the name entry.
#include <gtest/gtest.h>

#include <string>

#include "QD/qd_font.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_layout_ranking.hpp"
#include "QD/qd_layout_sprite.hpp"
#include "QD/qd_layout_text.hpp"
#include "QD/qd_player.hpp"
#include "QD/runtime/zt_layout.hpp"
#include "QD/runtime/zt_player.hpp"
#include "game_fixture.hpp"
#include "runtime_fixture.hpp"

namespace {

// A host whose ranking tables are in memory.
class RankingHost : public FakeHost {
public:
    bool ScoreRow(std::int32_t type, std::int32_t row, ZT_RANK_ROW& out) const override {
        if (type != 0 || row < 0 || row >= 100) {
            return false;
        }
        out = rows[static_cast<std::size_t>(row)];
        return true;
    }
    char* ScoreName(std::int32_t type, std::int32_t row) override {
        return type == 0 && row >= 0 && row < 100 ? rows[static_cast<std::size_t>(row)].name.data() : nullptr;
    }
    std::array<ZT_RANK_ROW, 100> rows{};
};

class ZtLayout : public GameTest {
protected:
    ZtLayout() {
        game->host = &ranks;
        // One glyph per character from '!' to '~', told apart by their texture column.
        for (int i = 0; i < 94; ++i) {
            QD_SPRITE_PATTERN p = MakePattern(8, 8, 0, 0);
            p.u = static_cast<float>(i) / 128.0f;
            glyphs.patterns.push_back(p);
        }
        font.sprite = &glyphs;
        font.STARTPTN = 0;
        font.ENDPTN = 94;
        game->hud.systemFont = &font;
        player = new ZT_PLAYER(game.get(), nullptr);
        game->lists.players.Add(player);
    }

    template <class Part>
    Part& AddPart(std::int32_t x = 0, std::int32_t y = 0) {
        auto part = std::make_unique<Part>();
        part->RECTX = x;
        part->RECTY = y;
        Part& ref = *part;
        def.AddPart(std::move(part));
        return ref;
    }

    void Build() { hud = std::make_unique<ZT_LAYOUT>(*game, def); }

    // The texts drawn, one per text call, read back from the glyphs' texture columns.
    std::vector<std::string> DrawnTexts() const {
        std::vector<std::string> out;
        for (const RecordedCall& c : device.calls) {
            if (c.kind != ZT_PRIM_LIST) {
                continue;
            }
            std::string text;
            for (std::size_t v = 0; v < c.vertices.size(); v += 6) {
                text += static_cast<char>(33 + static_cast<int>(c.vertices[v].u * 128.0f + 0.5f));
            }
            out.push_back(text);
        }
        return out;
    }

    std::vector<std::string> DrawTexts() {
        device.calls.clear();
        hud->Draw(device);
        return DrawnTexts();
    }

    RankingHost ranks;
    QD_SPRITE glyphs;
    QD_FONT font;
    QD_LAYOUT def;
    std::unique_ptr<ZT_LAYOUT> hud;
    ZT_PLAYER* player = nullptr;
    RecordingDevice device;
};

using TextList = std::vector<std::string>;

// The first player's ship with a power-up sheet of two icons, 16 and 24 pixels wide; the second
// is BASEPTNNO, shown for an entry that cannot be taken.
class PowerUpPanel : public ZtLayout {
protected:
    PowerUpPanel() {
        icons.patterns = {MakePattern(16, 16, 0, 0), MakePattern(24, 16, 0, 0)};
        ship.POWSPRITE = QD_MNG_REF{0, &icons};
        ship.BASEPTNNO = 2;
        player->def = &ship;
        player->ship = &shipObject;
    }
    ~PowerUpPanel() override {
        player->ship = nullptr;
        player->def = nullptr;
    }
    QD_SPRITE icons;
    QD_PLAYER ship;
    ZT_OBJECT shipObject{};
};

} // namespace

TEST_F(ZtLayout, CountersDrawLastPartFirst) {
    AddPart<QD_LAYOUT_SCORE>();
    AddPart<QD_LAYOUT_LEFT>();
    AddPart<QD_LAYOUT_BOMB>();
    Build();
    player->score = 1234;
    player->remains = 3;
    player->bombs = 12;
    EXPECT_EQ(DrawTexts(), (TextList{"12", "03", "00001234"}));
    // Translucent exactly when the colour's alpha is not 255.
    EXPECT_EQ(device.calls[0].blend, ZT_BLEND_OPAQUE);
    def.Parts()[0]->COLOR = 0xFEFFFFFFu;
    DrawTexts();
    EXPECT_EQ(device.calls[2].blend, ZT_BLEND_TRANSLUCENT);
    // Without a player the counters show nothing.
    game->lists.players.Clear();
    EXPECT_TRUE(DrawTexts().empty());
    delete player;
    player = nullptr;
}

TEST_F(ZtLayout, TextPartsAreMadeOnceAndCutToWhatShows) {
    AddPart<QD_LAYOUT_TEXT>().STRING = std::string(1 << 20, 'a');
    AddPart<QD_LAYOUT_TEXT>().STRING = "100%% %s";
    AddPart<QD_LAYOUT_TEXT>().STRING = "%d"; // asks for a number: shown as it stands
    Build();
    for (int frame = 0; frame < 10; ++frame) {
        TextList texts = DrawTexts(); // a long text comes in several draws
        ASSERT_GE(texts.size(), 3u);
        std::string last;
        for (std::size_t i = 2; i < texts.size(); ++i) last += texts[i];
        ASSERT_EQ(texts[0], "%d");
        ASSERT_EQ(texts[1], "100%");
        ASSERT_EQ(last, std::string(ZT_LAYOUT::kMaxText, 'a'));
    }
    for (const auto& part : hud->parts) {
        EXPECT_EQ(dynamic_cast<const ZT_LAYOUT_TEXT&>(*part).made, 1) << "made with the part, not at each draw";
    }
}

TEST_F(ZtLayout, ComboWithSuppress2HidesCountsBelowTwo) {
    AddPart<QD_LAYOUT_COMBO>().SUPPRESS2 = true;
    Build();
    for (const auto& [combo, shown] : {std::pair{0, TextList{}}, std::pair{1, TextList{}}, std::pair{2, TextList{"002"}},
                                       std::pair{15, TextList{"015"}}}) {
        player->combo = combo;
        EXPECT_EQ(DrawTexts(), shown) << combo;
    }
}

TEST_F(ZtLayout, WorkPartFormatsItsVariableSafely) {
    auto& work = AddPart<QD_LAYOUT_WORK>();
    Build();
    game->vars.systemData[3] = 42;
    work.WORK = 16;
    work.OPTION = 3;
    work.STRING = "V%03d";
    EXPECT_EQ(DrawTexts(), (TextList{"V042"}));
    work.STRING = "%s%s"; // not a format of one integer: the value plainly
    EXPECT_EQ(DrawTexts(), (TextList{"42"}));
    work.OPTION = 300;
    EXPECT_EQ(DrawTexts(), (TextList{"0"}));
}

TEST_F(ZtLayout, RankingColumnsAndTheRankLetterFormat) {
    auto& r = AddPart<QD_LAYOUT_RANKING>(10, 20);
    for (auto& column : r.columns) {
        column.ENABLE = false;
    }
    r.DISPNUM = 2;
    r.columns[QD_LAYOUT_RANKING::RANK] = {true, 0, 0, "65", 0xFFFFFFFFu};
    r.columns[QD_LAYOUT_RANKING::SCORE] = {true, 40, 0, "%06d", 0xFFFFFFFFu};
    r.columns[QD_LAYOUT_RANKING::STAGE] = {true, 80, 0, "%d", 0xFFFFFFFFu};
    r.columns[QD_LAYOUT_RANKING::NAME] = {true, 120, 0, "%s", 0xFFFFFFFFu};
    ranks.rows[0] = {500, -1, 0, {}, -1, {'A', 'B'}};
    ranks.rows[1] = {400, 3, 0, {}, -1, {'C', '%', 'd'}};
    Build();
    // Rows top to bottom, columns in their order (rank, score, name, stage); rank 1 shows "B" (65 + 1); a name is shown as it is.
    EXPECT_EQ(DrawTexts(), (TextList{"B", "000500", "AB", "ALL", "C", "000400", "C%d", "3"}));
    // The row cursor follows the texts.
    ASSERT_FALSE(device.calls.empty());
    EXPECT_EQ(device.calls.back().kind, ZT_PRIM_STRIP);
    EXPECT_EQ(device.calls.back().vertices[0].mul, 0x40FFFF00u);
    EXPECT_FLOAT_EQ(device.calls.back().vertices[0].y, 19.0f);
}

TEST_F(ZtLayout, RankingPagesWrapAround) {
    auto& r = AddPart<QD_LAYOUT_RANKING>();
    r.DISPNUM = 10;
    r.ALLNUM = 100;
    Build();
    r.firstShown = 90;
    hud->words.repeat = 1u << 19; // right
    hud->Update();
    EXPECT_EQ(r.firstShown, 0);
    hud->words.repeat = 1u << 18; // left
    hud->Update();
    EXPECT_EQ(r.firstShown, 90);
    hud->words.repeat = 1u << 16; // up from row 0
    hud->Update();
    EXPECT_EQ(r.highlightedRow, 9);
    EXPECT_EQ(game->hud.highlight, 99);
    // A script's ranking command moves the cursor and is cleared.
    hud->words = {};
    game->ranking.command = 9;
    hud->Update();
    EXPECT_EQ(r.highlightedRow, 0);
    EXPECT_EQ(game->ranking.command, 0);
}

TEST_F(ZtLayout, NameEntryStepsLettersAndClosesAfterTheCountdown) {
    project.FPS = 60;
    project.NAMEINPUT = true;
    auto& r = AddPart<QD_LAYOUT_RANKING>();
    r.NAMESIZE = 2;
    Build();
    game->hud.nameEntry = true;
    ranks.rows[0].name = {'&', ' '};
    const std::uint32_t left = 1u << 18, right = 1u << 19;
    const std::uint32_t decide = 1u << (project.BUTTON[4] - 1), cancel = 1u << (project.BUTTON[5] - 1);
    hud->words.repeat = left;
    hud->Update();
    EXPECT_EQ(ranks.rows[0].name[0], '$') << "'%' is skipped";
    // The last letter wraps up to a space.
    ranks.rows[0].name[0] = static_cast<char>(font.ENDPTN + 31);
    hud->words.repeat = right;
    hud->Update();
    EXPECT_EQ(ranks.rows[0].name[0], ' ');
    ranks.rows[0].name[0] = 'Q';
    // Decide: the next position takes a copy of the letter before it.
    hud->words = {0, decide, 0, 0};
    hud->Update();
    EXPECT_EQ(hud->nameCursor, 1);
    EXPECT_EQ(ranks.rows[0].name[1], 'Q');
    // Deciding the last letter starts 90 steps of countdown; cancel stops it.
    hud->Update();
    EXPECT_EQ(game->hud.countdown, 90);
    hud->words = {0, cancel, 0, 0};
    hud->Update();
    EXPECT_EQ(game->hud.countdown, 0);
    EXPECT_EQ(hud->nameCursor, 1);
    hud->words = {0, decide, 0, 0};
    hud->Update();
    hud->words = {};
    for (int i = 0; i < 89; ++i) {
        hud->Update();
    }
    EXPECT_TRUE(game->hud.nameEntry);
    hud->Update();
    EXPECT_FALSE(game->hud.nameEntry);
}

TEST_F(ZtLayout, PlainGaugesCutTheOtherWayVertically) {
    auto& gauge = AddPart<QD_LAYOUT_GAUGE>(100, 200);
    gauge.RECTW = 40;
    gauge.RECTH = 20;
    gauge.GAUGENO = 3;
    Build();
    hud->Update();
    EXPECT_TRUE(DrawTexts().empty());
    EXPECT_TRUE(device.calls.empty()) << "hidden while no life-gauge object lives";

    ZT_OBJECT boss{};
    boss.Life = 5;
    boss.MaxLife = 10;
    game->lists.lifeGaugeObject = &boss;
    struct Case {
        std::int32_t dir;
        float top, bottom, left, right;
    };
    for (const Case& c : {Case{0, 200, 220, 100, 120}, Case{1, 200, 220, 120, 140}, Case{2, 210, 220, 100, 140},
                          Case{3, 200, 210, 100, 140}}) {
        gauge.DIR = c.dir;
        hud->Update();
        device.calls.clear();
        hud->Draw(device);
        ASSERT_EQ(device.calls.size(), 1u);
        const auto& v = device.calls[0].vertices;
        EXPECT_FLOAT_EQ(v[0].y, c.top) << c.dir;
        EXPECT_FLOAT_EQ(v[3].y, c.bottom) << c.dir;
        EXPECT_FLOAT_EQ(v[0].x, c.left) << c.dir;
        EXPECT_FLOAT_EQ(v[3].x, c.right) << c.dir;
    }
    game->lists.lifeGaugeObject = nullptr;
}

TEST_F(ZtLayout, SpriteGaugeKeepsTheUpperHalfGoingDown) {
    ZT_VERTEX q[4] = {{0, 0, 0, 1, 0, 0, 0.0f, 0.0f},
                      {0, 10, 0, 1, 0, 0, 0.0f, 1.0f},
                      {20, 0, 0, 1, 0, 0, 1.0f, 0.0f},
                      {20, 10, 0, 1, 0, 0, 1.0f, 1.0f}};
    ZT_CutGaugeQuad(q, 2, 0.5f);
    EXPECT_FLOAT_EQ(q[1].y, 5.0f);
    EXPECT_FLOAT_EQ(q[1].v, 0.5f);
    EXPECT_FLOAT_EQ(q[0].y, 0.0f);
    EXPECT_FLOAT_EQ(q[3].v, 0.5f);
}

// The power-up panel: entries left to right, each the width of its icon; the cursor's entry in
// COLOR1; one that cannot be taken shows BASEPTNNO. Panels that run past the screen draw only the
// entries that show, however many panels and entries there are.
TEST_F(PowerUpPanel, DrawsOnlyTheEntriesThatShow) {
    ship.COLOR0 = 0x80FFFFFFu;
    ship.COLOR1 = 0x80FF0000u;
    auto entries = [&](std::size_t n, std::size_t unusable) {
        ship.pows.clear();
        for (std::size_t i = 0; i < n; ++i) {
            auto& entry = *ship.pows.emplace_back(std::make_unique<QD_PLAYER_POW>());
            entry.PTNNO = 1;
            entry.ITEM_ENABLED[0] = i != unusable; // a score effect can always be taken
        }
    };
    player->powerUpCursor = 1;
    auto drawnAt = [&] {
        std::vector<std::pair<float, std::uint32_t>> out; // left edge, colour
        for (const RecordedCall& c : device.calls) {
            out.emplace_back(c.vertices[0].x, c.vertices[0].mul);
        }
        return out;
    };

    AddPart<QD_LAYOUT_POW>(10, 20);
    Build();
    entries(3, 1);
    device.calls.clear();
    hud->Draw(device);
    using Drawn = std::vector<std::pair<float, std::uint32_t>>;
    EXPECT_EQ(drawnAt(), (Drawn{{10.0f, 0x80FFFFFFu}, {26.0f, 0x80FF0000u}, {50.0f, 0x80FFFFFFu}}));
    EXPECT_EQ(device.calls[1].texture, icons.banks[0].get());

    // 64 panels of 1,000 entries from x = -100 on a 640-pixel screen: 41 show in each.
    def.Parts()[0]->RECTX = -100;
    for (int n = 1; n < 64; ++n) {
        AddPart<QD_LAYOUT_POW>(-100, 20);
    }
    Build();
    entries(1000, 1000);
    device.calls.clear();
    hud->Draw(device);
    ASSERT_EQ(device.calls.size(), 64u * 41u);
    EXPECT_FLOAT_EQ(device.calls[0].vertices[0].x, -4.0f);
    EXPECT_FLOAT_EQ(device.calls[40].vertices[0].x, 636.0f);
}

// Whether an entry can be taken is asked again each frame: a life entry shows BASEPTNNO (24 wide)
// while the ship's life is full, its own icon (16 wide) once the ship is hurt.
TEST_F(PowerUpPanel, IconsFollowWhatCanBeTakenFromFrameToFrame) {
    for (int i = 0; i < 2; ++i) {
        auto& entry = *ship.pows.emplace_back(std::make_unique<QD_PLAYER_POW>());
        entry.PTNNO = 1;
        entry.ITEM_ENABLED[2] = true; // life
        entry.ITEM_PARAM[2] = 1;
    }
    player->maxLife = 3;
    AddPart<QD_LAYOUT_POW>(10, 20);
    Build();
    auto secondAt = [&] {
        device.calls.clear();
        hud->Draw(device);
        return device.calls.size() == 2 ? device.calls[1].vertices[0].x : -1.0f;
    };
    const struct {
        std::int32_t life;
        float secondAt;
    } frames[] = {{3, 34.0f}, {2, 26.0f}, {3, 34.0f}};
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.life);
        shipObject.Life = frame.life;
        EXPECT_FLOAT_EQ(secondAt(), frame.secondAt);
    }
}

TEST_F(ZtLayout, WeaponIconsStayWithinTheScreenCoordinatesWhateverTheData) {
    // Icons far past the int32 range, by a slot's offset or by the widths before it, are kept at
    // its edge instead of wrapping round to the other side.
    QD_SPRITE icons;
    icons.patterns = {MakePattern(16, 16, 0, 0), MakePattern(16, 16, 0, 0)};
    icons.patterns[0].RW = 3.0e38f;
    QD_PLAYER_WEAPON weapon;
    ZT_WEAPON_ROW& row = player->rows[0];
    for (int i = 0; i < 3; ++i) {
        row.weapons.Add(&weapon);
        row.levels.Add(1);
    }
    row.count = 3;
    QD_LAYOUT_WEAPON& part = AddPart<QD_LAYOUT_WEAPON>(10, 20);
    part.sprite = QD_MNG_REF{0, &icons};
    part.SLOTS[0] = part.SLOTS[1] = part.SLOTS[2] = {1, 1, 2};
    Build();
    auto lefts = [&] {
        device.calls.clear();
        hud->Draw(device);
        std::vector<float> out;
        for (const RecordedCall& c : device.calls) {
            out.push_back(c.vertices[0].x);
        }
        return out;
    };
    const auto edge = static_cast<float>(INT32_MAX);
    EXPECT_EQ(lefts(), (std::vector<float>{10.0f, edge, edge}));

    part.POSENABLED = true;
    part.SLOTS[3] = {INT32_MAX, INT32_MIN, 5};
    part.SLOTS[4] = {0, INT32_MIN, 0};
    EXPECT_EQ(lefts(), (std::vector<float>{edge, static_cast<float>(INT32_MIN), 15.0f}));
    EXPECT_EQ(device.calls[1].vertices[0].y, static_cast<float>(INT32_MIN));
    row.weapons.RemoveAll();
    row.levels.RemoveAll();
    row.count = 0;
}
