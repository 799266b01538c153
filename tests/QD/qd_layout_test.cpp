// QD_LAYOUT: factory defaults, load and save of every part kind, linking and media forwarding.
#include "QD/qd_layout.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "QD/qd_font.hpp"
#include "QD/qd_layout_ranking.hpp"
#include "QD/qd_layout_shop.hpp"
#include "QD/qd_layout_sprite.hpp"
#include "QD/qd_layout_text.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"

namespace {

// The node's serialised image, 4-byte aligned so that it can be parsed back.
std::vector<std::uint32_t> Image(const QD_NODE& node) {
    // Rounds the byte size up to whole words, so 10 bytes take 3 words. The vector starts zeroed,
    // which keeps the spare bytes of the last word equal when two images are compared.
    std::vector<std::uint32_t> words((static_cast<std::size_t>(node.GetSize()) + 3) / 4);
    node.Serialize(reinterpret_cast<std::uint8_t*>(words.data()));
    return words;
}

// The cast is unchecked and relies on CreateMng giving a QD_LAYOUT for this kind. The tests do not
// delete the result.
QD_LAYOUT* NewLayout(QD_PROJECT& project) { return static_cast<QD_LAYOUT*>(project.CreateMng(QD_KIND_LAYOUT)); }

template <class T>
T* AddPart(QD_LAYOUT& layout) {
    auto part = std::make_unique<T>();
    // The pointer is taken before the move, which leaves part empty. The layout owns the part from
    // then on, so the returned pointer lasts until the layout drops its parts, as ClearParts and
    // Load do.
    T* raw = part.get();
    layout.AddPart(std::move(part));
    return raw;
}

// A layout holding one part of every kind, each with values other than its defaults.
void FillEveryKind(QD_LAYOUT& layout) {
    // A new layout already holds a screen and a main part. They must go first, because the tests
    // below look parts up by kind number, so the additions here have to stay in the order of the
    // kinds, one each.
    layout.ClearParts();
    layout.PORTRAIT = true;
    layout.MEMO = "memo";
    AddPart<QD_LAYOUT_SCREEN>(layout)->RECTW = 641;
    auto* text = AddPart<QD_LAYOUT_TEXT>(layout);
    // Holds a byte equal to a backslash and a lone percent sign at the end; both must be stored as
    // plain text.
    text->STRING = "\x83\x5C 100%";
    text->font.GUID = 3;
    auto* main = AddPart<QD_LAYOUT_MAIN>(layout);
    main->PLAYER = 2;
    main->VISIBLE = false;
    auto* sprite = AddPart<QD_LAYOUT_SPRITE>(layout);
    // A negative value checks that the sign survives storage, as do SPRITEOUT and RECTY further
    // down.
    sprite->PTNNO = -2;
    sprite->ANGLE = 45;
    sprite->ZOOM = 150;
    sprite->sprite.GUID = 4;
    AddPart<QD_LAYOUT_SCORE>(layout)->font.GUID = 3;
    AddPart<QD_LAYOUT_LEFT>(layout)->sprite.GUID = 4;
    AddPart<QD_LAYOUT_BOMB>(layout)->COLOR = 0x80FF0000;
    auto* gauge = AddPart<QD_LAYOUT_GAUGE>(layout);
    gauge->GAUGENO = 2;
    gauge->SPRITEIN = 3;
    gauge->SPRITEOUT = -1;
    gauge->DIR = 3;
    gauge->sprite.GUID = 4;
    auto* ranking = AddPart<QD_LAYOUT_RANKING>(layout);
    ranking->DISPNUM = 5;
    ranking->NODEFAULT = true;
    ranking->columns[QD_LAYOUT_RANKING::NAME].FORMAT = "%-8s";
    ranking->cancelSound.GUID = 9;
    ranking->cursorCharacter.GUID = 6;
    ranking->CSRCOLOR1 = 0x12345678;
    ranking->CSRHEIGHT1 = 3;
    ranking->RECTY = -4;
    auto* weapon = AddPart<QD_LAYOUT_WEAPON>(layout);
    weapon->COLORS = {1, 2, 3};
    weapon->POSENABLED = true;
    weapon->WEAPONKIND = 1;
    // Row 4, slot 7 and row 0, slot 0 are the two ends of the slot table, so an off-by-one in
    // either loop of Save or Load would lose one of them.
    weapon->SLOTS[4][7] = 99;
    weapon->SLOTS[0][0] = 1;
    weapon->sprite.GUID = 4;
    weapon->player.GUID = 5;
    AddPart<QD_LAYOUT_POW>(layout)->player.GUID = 5;
    auto* combo = AddPart<QD_LAYOUT_COMBO>(layout);
    combo->SUPPRESS2 = true;
    combo->font.GUID = 3;
    combo->sprite.GUID = 4;
    auto* work = AddPart<QD_LAYOUT_WORK>(layout);
    work->STRING = " %%%5d ";
    work->WORK = 17;
    work->OPTION = 12;
    work->font.GUID = 3;
    auto* shop = AddPart<QD_LAYOUT_SHOPITEM>(layout);
    shop->NUMX = 3;
    shop->items.Add({{4, nullptr}, 100, 2, 7});
    // An item with GUID 0 still counts as an item and must be stored; the tests below expect two.
    shop->items.Add({{0, nullptr}, 5, 0, 0});
}

} // namespace

TEST(QD_LAYOUT, FactoryLayoutHasTheScreenAndThePlayArea) {
    QD_PROJECT project;
    // The play area has to be set before the layout is created, since the main part takes its
    // rectangle from the project at that moment.
    project.playX = 16;
    project.playY = 8;
    project.PLAYW = 320;
    project.PLAYH = 448;
    project.SCREENW = 800; // the SCREEN part is 640 x 480 whatever the project's screen
    QD_LAYOUT* layout = NewLayout(project);
    EXPECT_EQ(layout->TITLE, "New Title");
    EXPECT_FALSE(layout->PORTRAIT);
    ASSERT_EQ(layout->Parts().Count(), 2);

    const auto* screen = dynamic_cast<const QD_LAYOUT_SCREEN*>(layout->Parts()[0]);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->type, QD_PART_SCREEN);
    EXPECT_EQ(std::vector<std::int32_t>({screen->RECTX, screen->RECTY, screen->RECTW, screen->RECTH}),
              std::vector<std::int32_t>({0, 0, 640, 480}));
    EXPECT_TRUE(screen->VISIBLE);
    EXPECT_EQ(screen->COLOR, 0xFFFFFFFFu);

    const auto* main = dynamic_cast<const QD_LAYOUT_MAIN*>(layout->Parts()[1]);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->type, QD_PART_MAIN);
    EXPECT_EQ(std::vector<std::int32_t>({main->RECTX, main->RECTY, main->RECTW, main->RECTH}),
              std::vector<std::int32_t>({16, 8, 320, 448}));
    EXPECT_TRUE(main->VISIBLE);
    EXPECT_EQ(main->COLOR, 0xFFFFFFFFu);
    EXPECT_EQ(main->PLAYER, 0);
}

TEST(QD_LAYOUT, PartFactoryValues) {
    // Runs through each kind number, so a new kind is covered as soon as the count grows. Kinds
    // share the same starting values except for the size: the main part is 384 x 480, the others
    // 200 x 24.
    for (std::int32_t type = 0; type < QD_PART_TYPE_COUNT; ++type) {
        SCOPED_TRACE(type);
        auto part = QD_CreateLayoutPart(type);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->type, type);
        EXPECT_TRUE(part->VISIBLE);
        EXPECT_EQ(part->COLOR, 0xFFFFFFFFu);
        EXPECT_EQ(part->RECTW, type == QD_PART_MAIN ? 384 : 200);
        EXPECT_EQ(part->RECTH, type == QD_PART_MAIN ? 480 : 24);
    }
    // Kinds run from 0 to 13, so these are the nearest numbers outside the range on each side. The
    // factory answers null instead of a substitute part, unlike a layout's Load.
    EXPECT_EQ(QD_CreateLayoutPart(-1), nullptr);
    EXPECT_EQ(QD_CreateLayoutPart(14), nullptr);

    // The temporary part lives until the end of the full statement, which is long enough to read
    // its STRING. The parts read more than once below are held in variables. A cast to the wrong
    // class would throw and fail the test.
    EXPECT_EQ(dynamic_cast<QD_LAYOUT_TEXT&>(*QD_CreateLayoutPart(QD_PART_TEXT)).STRING, "TEXT");
    EXPECT_EQ(dynamic_cast<QD_LAYOUT_WORK&>(*QD_CreateLayoutPart(QD_PART_WORK)).STRING, "%d");
    EXPECT_EQ(dynamic_cast<QD_LAYOUT_SPRITE&>(*QD_CreateLayoutPart(QD_PART_SPRITE)).ZOOM, 100);
    const auto gauge = QD_CreateLayoutPart(QD_PART_GAUGE);
    EXPECT_EQ(dynamic_cast<QD_LAYOUT_GAUGE&>(*gauge).SPRITEIN, 1);
    EXPECT_EQ(dynamic_cast<QD_LAYOUT_GAUGE&>(*gauge).SPRITEOUT, 1);
    const auto shop = QD_CreateLayoutPart(QD_PART_SHOPITEM);
    const auto& grid = dynamic_cast<QD_LAYOUT_SHOPITEM&>(*shop);
    EXPECT_EQ(std::vector<std::int32_t>({grid.NUMX, grid.NUMY, grid.WIDTH, grid.HEIGHT}),
              std::vector<std::int32_t>({2, 4, 128, 32}));
    const auto ranking = QD_CreateLayoutPart(QD_PART_RANKING);
    EXPECT_EQ(dynamic_cast<QD_LAYOUT_RANKING&>(*ranking).DISPNUM, 10);
    EXPECT_EQ(dynamic_cast<QD_LAYOUT_RANKING&>(*ranking).columns[QD_LAYOUT_RANKING::TYPE].FORMAT, "65");
}

// Goes from objects to a node, to bytes, to a parsed node, to new objects and back to bytes. Equal
// bytes at both ends show that no stored value changes on the way, including those without a check
// of their own.
TEST(QD_LAYOUT, EveryKindSavesLoadsAndSavesToTheSameBytes) {
    QD_PROJECT project;
    QD_LAYOUT* original = NewLayout(project);
    FillEveryKind(*original);
    ASSERT_EQ(original->Parts().Count(), QD_PART_TYPE_COUNT);

    QD_NODE first;
    original->Save(first);
    const std::vector<std::uint32_t> image = Image(first);

    QD_NODE parsed(QD_NODE::NoBuffer{});
    // The length passed is the padded one in bytes, so Parse has to accept up to three spare zero
    // bytes after the serialised data.
    parsed.Parse(image.data(), image.size() * 4);
    QD_LAYOUT* loaded = NewLayout(project);
    // The target already holds the two parts of a new layout. Load must replace them, or the count
    // below would be 16 instead of 14.
    loaded->Load(parsed);

    ASSERT_EQ(loaded->Parts().Count(), QD_PART_TYPE_COUNT);
    for (std::int32_t i = 0; i < QD_PART_TYPE_COUNT; ++i) {
        const QD_LAYOUT_PARTS& part = *loaded->Parts()[i];
        const QD_LAYOUT_PARTS& made = *original->Parts()[i];
        // Applied to a reference to a polymorphic base, typeid gives the class of the actual
        // object, so this compares the real part classes.
        EXPECT_EQ(typeid(part), typeid(made)) << "part " << i;
    }
    EXPECT_TRUE(loaded->PORTRAIT);
    EXPECT_EQ(dynamic_cast<QD_LAYOUT_WORK&>(*loaded->Parts()[QD_PART_WORK]).STRING, " %%%5d ");
    EXPECT_EQ(dynamic_cast<QD_LAYOUT_WEAPON&>(*loaded->Parts()[QD_PART_WEAPON]).SLOTS[4][7], 99);
    EXPECT_EQ(dynamic_cast<QD_LAYOUT_SHOPITEM&>(*loaded->Parts()[QD_PART_SHOPITEM]).items.Count(), 2);
    EXPECT_FALSE(loaded->Parts()[QD_PART_MAIN]->VISIBLE);

    QD_NODE second;
    loaded->Save(second);
    EXPECT_EQ(Image(second), image);
}

// The stored keys, written out literally, so that a misspelt key cannot pass as it would in a
// save-load round trip (the same spelling on both sides).
TEST(QD_LAYOUT, SavedKeysAreTheFileFormats) {
    QD_PROJECT project;
    QD_LAYOUT* layout = NewLayout(project);
    FillEveryKind(*layout);
    QD_NODE root;
    layout->Save(root);

    ASSERT_NE(root.Find("PORTRAIT"), nullptr);
    EXPECT_TRUE(root.Find("PORTRAIT")->Bool());
    ASSERT_NE(root.Find("PARTSNUM"), nullptr);
    EXPECT_EQ(root.Find("PARTSNUM")->Int(), 14);

    // part (its position, which FillEveryKind makes equal to its kind), key, stored value.
    const struct {
        std::int32_t part;
        const char* key;
        std::int32_t value;
    } ints[] = {
        {0, "INDEX", 0}, {0, "RECTW", 641}, {0, "VISIBLE", 1}, {0, "RECTX", 0}, {0, "RECTY", 0}, {0, "RECTH", 24},
        {1, "INDEX", 1}, {1, "FONTGUID", 3},
        {2, "INDEX", 2}, {2, "PLAYER", 2}, {2, "VISIBLE", 0},
        {3, "INDEX", 3}, {3, "PTNNO", -2}, {3, "ANGLE", 45}, {3, "ZOOM", 150}, {3, "SPRITEGUID", 4},
        {4, "INDEX", 4}, {4, "FONTGUID", 3}, {4, "SPRITEGUID", 0},
        {5, "INDEX", 5}, {5, "FONTGUID", 0}, {5, "SPRITEGUID", 4},
        {6, "INDEX", 6}, {6, "COLOR", static_cast<std::int32_t>(0x80FF0000u)},
        {7, "INDEX", 7}, {7, "GAUGENO", 2}, {7, "SPRITEIN", 3}, {7, "SPRITEOUT", -1}, {7, "SPRITEGUID", 4}, {7, "DIR", 3},
        {8, "INDEX", 8}, {8, "RECTY", -4}, {8, "VERSION", 4}, {8, "DISPNUM", 5}, {8, "NODEFAULT", 1},
        {8, "CANCELGUID", 9}, {8, "CSRCHRGUID", 6}, {8, "CSRCOLOR1", 0x12345678}, {8, "CSRHEIGHT1", 3},
        {8, "FONTGUID", 0}, {8, "CURSORGUID", 0}, {8, "OKGUID", 0}, {8, "CSRCOLOR0", 0x40FFFF00}, {8, "CSRHEIGHT0", 0},
        {8, "CSRCHRNO", 1}, {8, "ALLNUM", 100}, {8, "LINESPACE", 30}, {8, "NAMESIZE", 8},
        {9, "INDEX", 9}, {9, "COLOR0", 1}, {9, "COLOR1", 2}, {9, "COLOR2", 3}, {9, "WEAPONGUID", 4},
        {9, "SPRITEGUID", 5}, {9, "POSENABLED", 1}, {9, "WEAPONKIND", 1}, {9, "INDEX0_00", 1}, {9, "INDEX4_07", 99},
        {9, "INDEX2_05", 0},
        {10, "INDEX", 10}, {10, "SPRITEGUID", 5},
        {11, "INDEX", 11}, {11, "FONTGUID", 3}, {11, "SPRITEGUID", 4}, {11, "SUPPRESS2", 1},
        {12, "INDEX", 12}, {12, "FONTGUID", 3}, {12, "WORK", 17}, {12, "OPTION", 12},
        {13, "INDEX", 13}, {13, "NUMX", 3}, {13, "NUMY", 4}, {13, "WIDTH", 128}, {13, "HEIGHT", 32},
        {13, "ITEM00", 4}, {13, "COST00", 100}, {13, "BASE00", 2}, {13, "WORK00", 7},
        {13, "ITEM01", 0}, {13, "COST01", 5}, {13, "BASE01", 0}, {13, "WORK01", 0},
    };
    // Watch the rows of part 9: the weapon's sprite is stored as WEAPONGUID and its player as
    // SPRITEGUID. Part 10 stores its player as SPRITEGUID too. Renaming these keys to match the
    // members would break stored layouts. Rows with value 0 show that unset references are still
    // written.
    for (const auto& row : ints) {
        SCOPED_TRACE(testing::Message() << "part " << row.part << " " << row.key);
        const QD_NODE* part = root.FindIndexedChild("PARTS", row.part);
        // A failed ASSERT leaves the whole test, so the rows after a missing part or key are not
        // checked; it also keeps the next line from using a null pointer.
        ASSERT_NE(part, nullptr);
        const QD_NODE_RECORD* record = part->Find(row.key);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Int(), row.value); // a fresh bool record reads as 0 or 1 too
    }

    const struct {
        std::int32_t part;
        const char* child; // null: the part's own node
        const char* key;
        const char* text;
    } strings[] = {
        {1, nullptr, "STRING", "\x83\x5C 100%"},
        {12, nullptr, "STRING", " %%%5d "},
        {8, "NAME", "FORMAT", "%-8s"},
        {8, "RANK", "FORMAT", "%02d"},
    };
    for (const auto& row : strings) {
        SCOPED_TRACE(testing::Message() << "part " << row.part << " " << (row.child ? row.child : "") << " " << row.key);
        const QD_NODE* node = root.FindIndexedChild("PARTS", row.part);
        ASSERT_NE(node, nullptr);
        // Ranking formats lie one level deeper, in a child named after the column. The check after
        // this line covers a missing child.
        if (row.child) node = node->FindChild(row.child);
        ASSERT_NE(node, nullptr);
        const QD_NODE_RECORD* record = node->Find(row.key);
        ASSERT_NE(record, nullptr);
        // Compares the characters up to the terminating zero and also fails if the record gives a
        // null string.
        EXPECT_STREQ(record->String(), row.text);
    }

    // Every ranking column is a named child with its five keys.
    const QD_NODE* ranking = root.FindIndexedChild("PARTS", 8);
    ASSERT_NE(ranking, nullptr);
    for (const char* column : {"RANK", "SCORE", "NAME", "STAGE", "TYPE", "REPLAY", "REPLAYA", "REPLAYB", "REPLAYC"}) {
        const QD_NODE* child = ranking->FindChild(column);
        ASSERT_NE(child, nullptr) << column;
        for (const char* key : {"ENABLE", "POSX", "POSY", "FORMAT", "COLOR"}) {
            EXPECT_NE(child->Find(key), nullptr) << column << " " << key;
        }
    }
}

TEST(QD_LAYOUT, LoadMakesPartsByIndex) {
    QD_NODE node;
    // The count decides how many parts are made, not the children present: five are announced and
    // four are written.
    node.WriteInt("PARTSNUM", 5);
    node.CreateIndexedChild("PARTS", 0)->WriteInt("INDEX", QD_PART_SCORE);
    node.CreateIndexedChild("PARTS", 1)->WriteInt("RECTX", 7); // no INDEX: a screen part
    node.CreateIndexedChild("PARTS", 2)->WriteInt("INDEX", 99); // no such kind: a screen part keeping 99
    // A negative kind is handled like one that is too large: a screen part is made and the stored
    // number is kept. So type can disagree with the class, and code that casts a loaded part must
    // not go by type alone.
    node.CreateIndexedChild("PARTS", 3)->WriteInt("INDEX", -1);
    // Child 4 is missing: an empty screen part.

    QD_PROJECT project;
    QD_LAYOUT* layout = NewLayout(project);
    layout->Load(node);
    ASSERT_EQ(layout->Parts().Count(), 5);
    const QD_LAYOUT_PARTS& first = *layout->Parts()[0];
    EXPECT_EQ(typeid(first), typeid(QD_LAYOUT_SCORE));
    for (std::int32_t i = 1; i < 5; ++i) {
        const QD_LAYOUT_PARTS& part = *layout->Parts()[i];
        EXPECT_EQ(typeid(part), typeid(QD_LAYOUT_SCREEN)) << "part " << i;
    }
    EXPECT_EQ(layout->Parts()[1]->RECTX, 7);
    EXPECT_EQ(layout->Parts()[2]->type, 99);
    EXPECT_EQ(layout->Parts()[3]->type, -1);
    // Load defaults, not the factory's: invisible, empty, colour 0.
    const QD_LAYOUT_PARTS& empty = *layout->Parts()[4];
    EXPECT_FALSE(empty.VISIBLE);
    EXPECT_EQ(empty.COLOR, 0u);
    EXPECT_EQ(empty.RECTW, 0);

    // An absent PARTSNUM reads as 0. Loading into the same layout also shows that the five earlier
    // parts are dropped.
    QD_NODE none;
    layout->Load(none);
    EXPECT_EQ(layout->Parts().Count(), 0);
}

TEST(QD_LAYOUT, LoadPastTheInlineSlotsAndBoundsTheCount) {
    QD_NODE node;
    node.WriteInt("PARTSNUM", 20);
    for (std::int32_t i = 0; i < 20; ++i) {
        QD_NODE* child = node.CreateIndexedChild("PARTS", i);
        child->WriteInt("INDEX", QD_PART_SPRITE);
        // RECTX carries the position, so the check below notices parts that are lost, doubled or
        // reordered while the list grows.
        child->WriteInt("RECTX", i);
    }
    QD_PROJECT project;
    QD_LAYOUT* layout = NewLayout(project);
    layout->Load(node);
    ASSERT_EQ(layout->Parts().Count(), 20);
    for (std::int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(layout->Parts()[i]->RECTX, i);
    }

    // A negative count gives no parts, and a huge one is cut to kMaxParts before parts are made.
    // The node has no children, so the capped load consists of empty parts.
    for (const std::int32_t count : {-5, 0x7FFFFFFF}) {
        SCOPED_TRACE(count);
        QD_NODE damaged;
        damaged.WriteInt("PARTSNUM", count);
        layout->Load(damaged);
        EXPECT_EQ(layout->Parts().Count(), count < 0 ? 0 : QD_LAYOUT::kMaxParts);
    }
}

// References are stored as GUIDs. Link turns them into pointers and gathers some of them in
// Referenced(), the list through which the layout passes media calls on.
TEST(QD_LAYOUT, LinkCollectsReferencesAndForwardsTheMediaProtocol) {
    QD_PROJECT project;
    QD_MNG* font = project.CreateMng(QD_KIND_FONT);
    QD_MNG* sprite = project.CreateMng(QD_KIND_SPRITE);
    QD_MNG* sound = project.CreateMng(QD_KIND_SOUND);
    QD_MNG* player = project.CreateMng(QD_KIND_PLAYER);
    QD_LAYOUT* layout = NewLayout(project);
    layout->ClearParts();
    auto* score = AddPart<QD_LAYOUT_SCORE>(*layout);
    score->sprite.GUID = sprite->GUID; // no font: a null entry, then the sprite
    auto* ranking = AddPart<QD_LAYOUT_RANKING>(*layout);
    ranking->font.GUID = font->GUID;
    ranking->okSound.GUID = sound->GUID; // resolved, not referenced
    auto* pow = AddPart<QD_LAYOUT_POW>(*layout);
    pow->player.GUID = player->GUID; // resolved, not referenced
    auto* weapon = AddPart<QD_LAYOUT_WEAPON>(*layout);
    weapon->sprite.GUID = sprite->GUID;
    weapon->player.GUID = player->GUID;
    auto* shop = AddPart<QD_LAYOUT_SHOPITEM>(*layout);
    shop->items.Add({{12345, nullptr}, 0, 0, 0}); // names nothing

    layout->Link();
    // The list follows the order of the parts. A sprite used by two parts appears twice, and
    // unresolved references stay in as null, so code that walks the list must expect both.
    const std::vector<QD_MNG*> expected = {nullptr, sprite, font, nullptr, sprite, nullptr};
    EXPECT_EQ(std::vector<QD_MNG*>(layout->Referenced().begin(), layout->Referenced().end()), expected);
    EXPECT_EQ(ranking->okSound.mng, sound);
    EXPECT_EQ(pow->player.mng, player);
    // Get checks the kind of the linked object: asking for the matching class returns the pointer,
    // asking for another returns null.
    EXPECT_EQ(weapon->player.Get<QD_PLAYER>(), player);
    EXPECT_EQ(score->sprite.Get<QD_FONT>(), nullptr) << "a typed read of another kind is none";

    // The next game start links again without stacking the references.
    layout->Link();
    EXPECT_EQ(layout->Referenced().Count(), 6);

    // The list still holds null entries here, so these calls also show that forwarding passes over
    // them. Acquire, Finish and Release have no result to check; the test is that they return.
    EXPECT_TRUE(layout->IsReady());
    layout->Acquire();
    layout->Finish();
    layout->Release();
    // Loading empties the list.
    QD_NODE empty;
    // Load must clear the links along with the parts, or the list would still name objects that
    // the new parts do not use.
    layout->Load(empty);
    EXPECT_EQ(layout->Referenced().Count(), 0);
}

TEST(QD_LAYOUT, ForwardingThatLeadsBackToTheLayoutStops) {
    QD_PROJECT project;
    QD_LAYOUT* layout = NewLayout(project);
    QD_LAYOUT* other = NewLayout(project);
    // A part whose font GUID names a layout: A -> B -> A.
    AddPart<QD_LAYOUT_TEXT>(*layout)->font.GUID = other->GUID;
    AddPart<QD_LAYOUT_TEXT>(*other)->font.GUID = layout->GUID;
    AddPart<QD_LAYOUT_TEXT>(*layout)->font.GUID = layout->GUID; // and itself
    // Links the whole project, because both layouts need their pointers for the loop to close.
    // Linking one alone would leave the other's references unresolved.
    project.Link();
    // Without a stop on re-entry, this call would go from the first layout to the second and back
    // without end. The three calls after it follow the same references and need the same stop.
    layout->Acquire();
    // A layout reached again while it is being asked has to count as ready; if it counted as not
    // ready, a loop could not become ready at all.
    EXPECT_TRUE(layout->IsReady());
    layout->Finish();
    layout->Release();
}

TEST(QD_LAYOUT, CopyFromCopiesPartsOfTheSameKindOnly) {
    QD_PROJECT project;
    QD_LAYOUT* layout = NewLayout(project);
    FillEveryKind(*layout);
    for (std::int32_t type = 0; type < QD_PART_TYPE_COUNT; ++type) {
        SCOPED_TRACE(type);
        const QD_LAYOUT_PARTS& source = *layout->Parts()[type];
        // The copy starts from factory values while the source was filled with others, so a field
        // that CopyFrom misses shows up as a difference. The new shop part has no items, so
        // appending gives the same list as the source.
        auto copy = QD_CreateLayoutPart(type);
        copy->CopyFrom(source);
        // Comparing saved images spares a comparison for each class, but it sees just the values
        // that Save writes. A member that is not stored needs its own check.
        QD_NODE a, b;
        source.Save(a);
        copy->Save(b);
        EXPECT_EQ(Image(a), Image(b));
    }
    QD_LAYOUT_TEXT text;
    // A part of another class is refused with an exception instead of copying just the common base
    // values.
    EXPECT_THROW(text.CopyFrom(QD_LAYOUT_WORK()), std::invalid_argument);
    QD_LAYOUT_SCORE score;
    // Both of these kinds store a font and a sprite, yet the copy is still refused: having the
    // same keys is not enough, the kind must match.
    EXPECT_THROW(score.CopyFrom(QD_LAYOUT_LEFT()), std::invalid_argument);
}
