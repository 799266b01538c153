// Drawing runtime objects and the draw passes: the tree walk, the placeholder, captions, the sort
// of the play area's list and the order of the screen layer around the HUD.
#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "../asset_test_support.hpp"
#include "QD/qd_font.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_layout_text.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_caption.hpp"
#include "QD/runtime/zt_layout.hpp"
#include "QD/runtime/zt_sprite_param.hpp"
#include "runtime_fixture.hpp"
#include "tests/support/thread_wait.hpp"

namespace {

class ZtDrawPass : public RuntimeTest {
protected:
    // An object of a sprite-less character at (x, y): it draws a 32 x 32 placeholder there.
    ZT_OBJECT* Marker(float x, float y, float depth, std::uint32_t attrib = 0) {
        auto def = std::make_unique<QD_OBJECT>();
        def->ATTRIB = attrib;
        def->role = QD_OBJKIND_ENEMY_AIR;
        defs.push_back(std::move(def));
        ZT_OBJECT* o = game->CreateObject(defs.back().get());
        o->Pos = {x, y};
        o->SyncWorld();
        o->Depth = depth;
        return o;
    }

    // The centre x of each untextured strip drawn, in order.
    std::vector<float> MarkerOrder() const {
        std::vector<float> xs;
        for (const RecordedCall& c : device.calls) {
            if (c.texture == nullptr && c.kind == ZT_PRIM_STRIP) {
                xs.push_back((c.vertices[0].x + c.vertices[3].x) / 2.0f);
            }
        }
        return xs;
    }

    RecordingDevice device;
};

} // namespace

TEST_F(ZtDrawPass, ChildrenBehindAndOverTheirParent) {
    ZT_OBJECT* parent = Marker(100, 50, 700);
    ZT_OBJECT* behind = Marker(10, 0, 0);
    ZT_OBJECT* over = Marker(20, 0, 0);
    ZT_OBJECT* zero = Marker(30, 0, 0);
    parent->Children.Insert(over, 1);
    parent->Children.Insert(zero, 0);
    parent->Children.Insert(behind, -1);
    parent->DrawTree(device);
    EXPECT_EQ(MarkerOrder(), (std::vector<float>{10, 100, 30, 20}));
    EXPECT_FLOAT_EQ(behind->Depth, 700.0f) << "children take the parent's depth";
    EXPECT_FLOAT_EQ(device.calls[0].vertices[0].z, 700.0f / 65535.0f);

    device.calls.clear();
    parent->State |= ZT_STATE_SUSPENDED;
    parent->DrawTree(device);
    EXPECT_TRUE(device.calls.empty());
}

// Objects that show their number in each pass: the sprite at x = id, the shadow at x = id and
// an attack box at x = id.
class ZtDrawTree : public ZtDrawPass {
protected:
    using Pass = void (ZT_OBJECT::*)(ZT_DEVICE&);
    struct PassCase {
        const char* name;
        Pass pass;
    };
    static constexpr PassCase kPasses[] = {{"DrawTree", &ZT_OBJECT::DrawTree},
                                           {"DrawShadowTree", &ZT_OBJECT::DrawShadowTree},
                                           {"DrawHitTree", &ZT_OBJECT::DrawHitTree}};

    ZtDrawTree() {
        stage.SHADOWPOSX = stage.SHADOWPOSY = 0;
        game->stage.current = &stage;
    }
    ~ZtDrawTree() override { game->stage.current = nullptr; }

    ZT_OBJECT* Numbered(const QD_OBJECT& def, float id, ZT_OBJECT* parent = nullptr, std::int32_t priority = 0) {
        ZT_OBJECT* o = Spawn(def, id, 0);
        o->SyncWorld();
        o->Attrib |= ZT_ATTR_SHADOW;
        o->ShadowPos = {id, 0};
        o->AttackSet.Boxes.Add({id, 0, 1, 1});
        if (parent != nullptr) {
            parent->Children.Insert(o, priority);
        }
        return o;
    }

    // The number of each object drawn, in order.
    std::vector<float> Drawn() const {
        std::vector<float> ids;
        for (const RecordedCall& c : device.calls) {
            ids.push_back(c.kind == ZT_PRIM_STRIP ? (c.vertices[0].x + c.vertices[3].x) / 2.0f : c.vertices[0].x);
        }
        return ids;
    }

    QD_STAGE stage;
};

TEST_F(ZtDrawTree, EachPassDrawsBehindChildrenSelfThenChildrenOverAtEveryLevel) {
    project.MAXNORMAL = 20;
    game = std::make_unique<ZT_GAME>(project);
    game->stage.current = &stage;
    const QD_OBJECT& def = Character();
    ZT_OBJECT* root = Numbered(def, 100);
    root->Depth = 700.0f;
    root->ShadowDepth = 70.0f;
    ZT_OBJECT* a = Numbered(def, 10, root, -2);
    Numbered(def, 2, a, 2);
    Numbered(def, 1, a, -1);
    Numbered(def, 20, root, -1);
    ZT_OBJECT* c = Numbered(def, 30, root, 0);
    ZT_OBJECT* d = Numbered(def, 40, root, 1);
    ZT_OBJECT* d1 = Numbered(def, 41, d, 0);
    ZT_OBJECT* d1a = Numbered(def, 42, d1, -1);
    // Suspended: left out with its subtree by the sprite and shadow passes, still outlined.
    ZT_OBJECT* c1 = Numbered(def, 31, c, -5);
    ZT_OBJECT* c1a = Numbered(def, 32, c1, 0);
    c1->State |= ZT_STATE_SUSPENDED;
    c1a->Depth = 5.0f;

    const std::vector<float> drawn{1, 10, 2, 20, 100, 30, 40, 42, 41};
    const std::vector<float> outlined{1, 10, 2, 20, 100, 31, 32, 30, 40, 42, 41};
    for (const PassCase& p : kPasses) {
        device.calls.clear();
        (root->*p.pass)(device);
        EXPECT_EQ(Drawn(), p.pass == &ZT_OBJECT::DrawHitTree ? outlined : drawn) << p.name;
    }
    for (const ZT_OBJECT* o : {a, c, c1, d1a}) {
        EXPECT_FLOAT_EQ(o->Depth, 700.0f) << o->Pos.x;
        EXPECT_FLOAT_EQ(o->ShadowDepth, 70.0f) << o->Pos.x;
    }
    EXPECT_FLOAT_EQ(c1a->Depth, 5.0f) << "below a suspended object nothing is passed down";
}

namespace {

// Runs f on a thread of a 512 KiB stack, so that a walk as deep as the data overflows in every
// build. A walk that does not end (a loop in the tree) still uses the test's data: past the
// deadline the test fails and the program ends.
template <class F>
void OnSmallStack(F&& f) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 * 1024), 0);
    pthread_t thread;
    auto run = [](void* p) -> void* {
        (*static_cast<F*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &f), 0);
    pthread_attr_destroy(&attr);
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += hvn::test::ThreadDeadline.count();
    const int joined = pthread_timedjoin_np(thread, nullptr, &deadline);
    if (joined == ETIMEDOUT) {
        ADD_FAILURE() << "the walk on a small stack did not end within " << hvn::test::ThreadDeadline.count() << " s";
        std::abort();
    }
    ASSERT_EQ(joined, 0);
}

} // namespace

TEST_F(ZtDrawTree, AChainAsLongAsThePoolDrawsInOrderOnASmallStack) {
    project.MAXNORMAL = ZT_GAME::kMaxPool;
    game = std::make_unique<ZT_GAME>(project);
    game->stage.current = &stage;
    const QD_OBJECT& def = Character();
    // Each link behind its parent or over it in turn: the order a recursion would draw.
    std::deque<float> order;
    ZT_OBJECT* root = Numbered(def, 0);
    ZT_OBJECT* parent = root;
    std::vector<bool> behind;
    for (std::int32_t i = 1; i < ZT_GAME::kMaxPool; ++i) {
        behind.push_back(i % 3 != 0);
        parent = Numbered(def, static_cast<float>(i), parent, behind.back() ? -1 : 1);
    }
    order.push_back(static_cast<float>(ZT_GAME::kMaxPool - 1));
    for (std::int32_t i = ZT_GAME::kMaxPool - 2; i >= 0; --i) {
        if (behind[static_cast<std::size_t>(i)]) {
            order.push_back(static_cast<float>(i));
        } else {
            order.push_front(static_cast<float>(i));
        }
    }
    const std::vector<float> expected(order.begin(), order.end());
    for (const PassCase& p : kPasses) {
        device.calls.clear();
        OnSmallStack([&] { (root->*p.pass)(device); });
        EXPECT_EQ(Drawn(), expected) << p.name;
    }
}

TEST_F(ZtDrawPass, PlaceholderOfCharactersWithoutASprite) {
    ZT_OBJECT* none = Marker(100, 50, 0);
    none->Draw(device);
    ASSERT_EQ(device.calls.size(), 1u);
    const RecordedCall& red = device.calls[0];
    EXPECT_EQ(red.vertices[0].mul, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(red.vertices[0].x, 84.0f);
    EXPECT_FLOAT_EQ(red.vertices[3].y, 66.0f);
    EXPECT_EQ(red.vertices[0].offset, 0u);

    // A pattern asked of a sprite index past the list: green; a sprite in range draws the sprite.
    ZT_OBJECT* past = Spawn(Character(), 10, 10);
    past->SyncWorld();
    past->PatternCode = 1;
    past->SpriteIndex = 1;
    device.calls.clear();
    past->Draw(device);
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].vertices[0].mul, 0xFF00FF00u);
    past->SpriteIndex = 0;
    device.calls.clear();
    past->Draw(device);
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_FLOAT_EQ(device.calls[0].vertices[0].x, 2.0f) << "the 16 x 16 pattern around (10, 10)";

    // Hidden objects draw nothing.
    none->Attrib |= ZT_ATTR_HIDDEN;
    device.calls.clear();
    none->Draw(device);
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(ZtDrawPass, RequestSubtractsTheFollowOffsetAndPacksColours) {
    ZT_OBJECT* o = Spawn(Character(), 100.7f, 50.2f);
    o->SyncWorld();
    o->World.Mul = {1.0f, 0.5f, 0.0f, 2.0f}; // blue, green, red, alpha
    o->World.Add = {-1.0f, 0.0f, 1.0f, 0.0f};
    game->area.followX = 10.9f;
    game->area.followY = 3.0f;
    ZT_SPRITE_PARAM r = o->SpriteRequest();
    EXPECT_EQ(r.x, 90);
    EXPECT_EQ(r.y, 47);
    EXPECT_EQ(r.mul, 0xFF007FFFu);
    EXPECT_EQ(r.offset, 0x00FF0000u);
    // Outside the game: the world position, moved with the region only while both flags are set.
    o->Attrib |= ZT_ATTR_OUTSIDE_GAME;
    game->area.movedRegion = true;
    game->area.regionMoveX = 5;
    EXPECT_EQ(o->SpriteRequest().x, 100);
    game->area.objectsFollow = true;
    EXPECT_EQ(o->SpriteRequest().x, 105);
    // A position from the data out of range or not a number saturates (NaN reads as 0).
    o->Attrib &= ~ZT_ATTR_OUTSIDE_GAME;
    game->area.followX = 0.0f;
    o->World.Pos = {3.0e9f, std::nanf("")};
    EXPECT_EQ(o->SpriteRequest().x, INT32_MAX);
    EXPECT_EQ(o->SpriteRequest().y, -3);
}

TEST_F(ZtDrawPass, ScriptStringCellReplacesTheCharactersCaption) {
    QD_FONT systemFont;
    QD_FONT cellFont;
    game->hud.systemFont = &systemFont;
    ZT_OBJECT* o = Marker(0, 0, 0);
    auto* def = const_cast<QD_OBJECT*>(o->Def);
    def->STRENABLED = true;
    def->STRING = "own %d";
    o->LocalVars[3] = 7;
    ASSERT_TRUE(o->Caption().has_value());
    EXPECT_EQ(o->Caption()->text, "own 0");
    QD_SCRIPT script;
    script.strings = {"first", "L%d S%d R%d"};
    game->vars.systemData[5] = 11;
    game->vars.reservedData[6] = 12;
    struct Case {
        const char* name;
        std::int32_t p0, p1, p2, p3;
        QD_FONT* font;
        bool shown;
        const char* text;
        const QD_FONT* drawnWith;
        bool centre;
    };
    // p0: shown (byte 0), centring (byte 1), first source (high half); p1: second and third
    // sources; p2 low, p2 high and p3 low: the three values' global word numbers; p3 high: the
    // string number.
    const Case cases[] = {
        {"hidden", 0x0000, 0, 0, 2 << 16, nullptr, false, "", nullptr, false},
        {"first string", 0x0001, 0, 0, 1 << 16, nullptr, true, "first", &systemFont, false},
        {"local, system, reserved", 0x0003'0101, 64 | (65 << 16), 5 << 16, 6 | (2 << 16), &cellFont, true,
         "L7 S11 R12", &cellFont, true},
        {"string 0", 0x0001, 0, 0, 0, nullptr, true, "", &systemFont, false},
        {"string past the end", 0x0001, 0, 0, 3 << 16, nullptr, true, "", &systemFont, false},
        {"global number outside the table", 0x0040'0001, 0, 300, 2 << 16, nullptr, true, "L0 S0 R0", &systemFont,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QD_LOGIC cell;
        cell.PARAM[0] = c.p0;
        cell.PARAM[1] = c.p1;
        cell.PARAM[2] = c.p2;
        cell.PARAM[3] = c.p3;
        cell.SetParamRef(6, c.font);
        o->StringScript = &script;
        o->StringCell = &cell;
        const std::optional<ZT_CAPTION> caption = o->Caption();
        ASSERT_EQ(caption.has_value(), c.shown);
        if (caption) {
            EXPECT_EQ(caption->text, c.text);
            EXPECT_EQ(caption->font, c.drawnWith);
            EXPECT_EQ(caption->centre, c.centre);
        }
    }
}

TEST_F(ZtDrawPass, CaptionFormatsEachConversionSafely) {
    struct Case {
        const char* format;
        std::array<std::int32_t, 3> values;
        const char* text;
    };
    for (const Case& c : {Case{"%d/%d", {1, 2, 3}, "1/2"}, Case{"HP %03d%%", {7, 0, 0}, "HP 007%"},
                          Case{"%s!", {5, 0, 0}, "5"}, Case{"%d %d %d %d", {1, 2, 3}, "1 2 3 0"},
                          Case{"%*d", {9, 0, 0}, "9"}, Case{"plain", {1, 2, 3}, "plain"}}) {
        EXPECT_EQ(ZT_FormatCaption(c.format, c.values), c.text) << c.format;
    }
}

// The play area with one tile-map layer at depth 1200, whose bank image the registry decodes.
class ZtPlayArea : public ZtDrawPass {
protected:
    ZtPlayArea() {
        map.SIZEX = map.SIZEY = map.ALLSIZEX = map.ALLSIZEY = 8;
        map.TIPSIZEX = map.TIPSIZEY = 32;
        map.tips.assign(64, QD_SCROLL_TIP{});
        map.tips[0].bits = 1;
        map.Bank(0).IMAGENAME = "bank.png";
        map.Bank(0).Embed(qd_test::Encoded(qd_test::KeyedPicture(32, 32), hvn::ImageFormat::PNG));
        map.Bank(0).Acquire();
        map.Bank(0).Finish();
        auto layer = std::make_unique<QD_STAGE_PRIO>();
        layer->KIND = 0;
        layer->bgDepth = 1200.0f;
        bg = std::make_unique<ZT_BG>(game.get(), &map, layer.get());
        layer->background = bg.get();
        game->draw.layerDraws.push_back(layer.get());
        stage.layers.push_back(std::move(layer));
        game->stage.current = &stage;
    }
    ~ZtPlayArea() override {
        game->stage.current = nullptr;
        map.Bank(0).Release();
    }

    hvn::test::TestEngine engine;
    QD_SCROLL map;
    QD_STAGE stage;
    std::unique_ptr<ZT_BG> bg;
};

TEST_F(ZtPlayArea, LargerKeysFirstAndEqualKeysInStepOrder) {
    game->draw.layerDrawList = {Marker(10, 0, 1199), Marker(20, 0, 1300), Marker(30, 0, 500), Marker(40, 0, 500),
                           Marker(50, 0, 1300)};
    // The step lists an object on its layer too; it is still drawn once.
    stage.layers[0]->objects[0].Add(game->draw.layerDrawList[0]);
    game->DrawPlayArea(device);
    EXPECT_EQ(MarkerOrder(), (std::vector<float>{20, 50, 10, 30, 40}));
    // The tile map (key 1200) comes between the keys 1300 and 1199.
    ASSERT_EQ(device.calls.size(), 6u);
    EXPECT_EQ(device.calls[2].texture, &map.Bank(0));

    // Drawing disabled: only the first fade remains.
    device.calls.clear();
    game->draw.drawingEnabled = false;
    game->draw.fades[0] = {{0, 0, 384, 480}, 1, 1, 0, 255, 128, 0x00112233u};
    game->DrawPlayArea(device);
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].vertices[0].mul, 0x80112233u);
}

TEST_F(ZtPlayArea, HitBoxDisplayOutlinesTheListedObjectsWhenSwitchedOn) {
    ZT_OBJECT* o = Marker(10, 0, 500);
    o->AttackSet.Build({{-4, -4, 8, 8}}, 10, 0, 0x10000, 0);
    o->DefenceSet.Build({{-2, -2, 4, 4}}, 10, 0, 0x10000, 0);
    game->draw.layerDrawList = {o};
    auto outlines = [&](std::uint32_t colour) {
        std::int32_t n = 0;
        for (const RecordedCall& c : device.calls) {
            n += c.kind == -1 && c.vertices[0].mul == colour ? 1 : 0;
        }
        return n;
    };
    for (const std::uint8_t on : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(on));
        device.calls.clear();
        project.EXEC.HIT = on;
        game->DrawPlayArea(device);
        EXPECT_EQ(outlines(0xFFFF0000u), on); // attack boxes in red, defence boxes in cyan
        EXPECT_EQ(outlines(0xFF00FFFFu), on);
    }
    // More background layers outline the same boxes once, not once a layer.
    QD_STAGE_PRIO plain;
    game->draw.layerDraws.insert(game->draw.layerDraws.end(), 3, &plain);
    device.calls.clear();
    game->DrawPlayArea(device);
    EXPECT_EQ(outlines(0xFFFF0000u), 1);
    EXPECT_EQ(outlines(0xFF00FFFFu), 1);
}

TEST_F(ZtDrawPass, ScreenLayerDrawsKeysAbove100BeforeTheHud) {
    QD_SPRITE glyphs;
    glyphs.patterns.push_back(MakePattern(8, 8, 4, 4));
    QD_FONT font;
    font.sprite = &glyphs;
    font.STARTPTN = 0;
    QD_LAYOUT layoutDef;
    auto text = std::make_unique<QD_LAYOUT_TEXT>();
    text->STRING = "!";
    text->font = QD_MNG_REF{0, &font};
    layoutDef.AddPart(std::move(text));
    game->hud.layout = &layoutDef;
    game->hud.instance = std::make_unique<ZT_LAYOUT>(*game, layoutDef);
    game->draw.screenList2 = {Marker(10, 0, 100.0f, ZT_ATTR_OUTSIDE_GAME)};
    game->draw.screenList1 = {Marker(20, 0, 100.5f, ZT_ATTR_OUTSIDE_GAME)};
    game->DrawScreenLayer(device);
    ASSERT_EQ(device.calls.size(), 3u);
    EXPECT_EQ(device.calls[0].texture, nullptr);
    EXPECT_EQ(device.calls[1].texture, glyphs.banks[0].get()) << "the HUD's text";
    EXPECT_EQ(device.calls[2].texture, nullptr);
    EXPECT_EQ(MarkerOrder(), (std::vector<float>{20, 10}));
    game->hud.instance.reset();
    game->hud.layout = nullptr;
}
