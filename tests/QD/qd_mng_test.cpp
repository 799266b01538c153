// QD_MNG's base keys and QD_PROJECT::CreateMng.
#include "QD/qd_mng.hpp"

#include <gtest/gtest.h>

#include <typeinfo>

#include "QD/qd_danmak.hpp"
#include "QD/qd_effect.hpp"
#include "QD/qd_font.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_model.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_path.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"

namespace {

// Writes values that differ from what a manager holds when a key is not read: 5 against 1 for
// CATEGORY2, 4 against 0 for WINDOWH, true against false for B_MEMO and EDIT. A skipped key
// therefore shows up in the expectations.
void WriteEditorKeys(QD_NODE& node) {
    node.WriteInt("MNGID", 2);
    node.WriteInt("GUID", 41);
    node.WriteString("TITLE", "\x83\x5C\x83\x93\x83\x68"); // code page 932, 0x5C as a trail byte
    node.WriteString("MEMO", "x");
    node.WriteBool("B_MEMO", true);
    node.WriteInt("CATEGORY2", 5);
    node.WriteBool("DISPLAY", true);
    node.WriteBool("ENABLED", true);
    node.WriteBool("DOCK", true);
    node.WriteBool("EDIT", true);
    node.WriteInt("WINDOWX", 1);
    node.WriteInt("WINDOWY", 2);
    node.WriteInt("WINDOWW", 3);
    node.WriteInt("WINDOWH", 4);
}

} // namespace

// Loads one node into a manager per mode. MNGID, GUID and TITLE arrive in both modes, while MEMO,
// CATEGORY2, B_MEMO, EDIT and WINDOWH keep their defaults in runtime mode although the node holds
// them.
TEST(QD_MNG, RuntimeModeSkipsTheEditorKeys) {
    QD_NODE node;
    WriteEditorKeys(node);
    for (const bool runtime : {true, false}) {
        SCOPED_TRACE(runtime ? "runtime mode" : "editor mode");
        QD_PROJECT project;
        // The mode belongs to the project, not to Load, so it is set before the manager is made
        // and loaded.
        project.runtimeMode = runtime;
        QD_MNG* mng = project.CreateMng(QD_KIND_SOUND);
        mng->Load(node);
        EXPECT_EQ(mng->kind, 2);
        EXPECT_EQ(mng->GUID, 41);
        EXPECT_EQ(mng->TITLE, "\x83\x5C\x83\x93\x83\x68");
        EXPECT_EQ(mng->MEMO, runtime ? "" : "x");
        EXPECT_EQ(mng->CATEGORY2, runtime ? 1 : 5);
        EXPECT_EQ(mng->B_MEMO, !runtime);
        EXPECT_EQ(mng->EDIT, !runtime);
        EXPECT_EQ(mng->WINDOWH, runtime ? 0 : 4);
    }
}

// Load overwrites what the factory set: with the keys absent, the stage kind, the assigned GUID
// and "New Title" give way to 0, 0 and an empty text. CATEGORY2 is the exception, as an absent key
// and a stored 0 both end up as 1.
TEST(QD_MNG, LoadFromTheEmptyNodeAndCategoryZero) {
    QD_PROJECT project;
    QD_MNG* mng = project.CreateMng(QD_KIND_STAGE);
    mng->Load(QD_NODE::Empty());
    EXPECT_EQ(mng->kind, 0);
    EXPECT_EQ(mng->GUID, 0);
    EXPECT_EQ(mng->TITLE, "");
    EXPECT_EQ(mng->CATEGORY2, 1);
    EXPECT_NE(QD_MngCast<QD_STAGE>(mng), nullptr) << "the class stays a stage whatever the stored kind";

    QD_NODE zero;
    zero.WriteInt("CATEGORY2", 0);
    mng->Load(zero);
    EXPECT_EQ(mng->CATEGORY2, 1);
}

// The source node holds GUID before TITLE, while Save must put TITLE and MEMO before GUID. The
// order checked here is thus Save's own and not the order in which the keys were loaded.
TEST(QD_MNG, SaveWritesTheBaseKeysInOrderAndLoadsBack) {
    QD_PROJECT project;
    QD_NODE source;
    WriteEditorKeys(source);
    QD_MNG* original = project.CreateMng(QD_KIND_SOUND);
    original->Load(source);

    QD_NODE saved;
    original->Save(saved);
    // Records lie back to back; collect their tags to check the order.
    std::vector<std::uint32_t> tags;
    for (std::int32_t offset = 0; offset < saved.Used();) {
        const auto* record = reinterpret_cast<const QD_NODE_RECORD*>(saved.Data() + offset);
        tags.push_back(record->tag);
        // The footprint covers the whole record, payload and padding included, so the sum lands on
        // the next record's tag. A wrong size would make the walk take payload bytes for tags.
        offset += static_cast<std::int32_t>(record->Footprint());
    }
    std::vector<std::uint32_t> expected;
    for (const char* key : {"MNGID", "TITLE", "MEMO", "GUID", "CATEGORY2", "WINDOWX", "WINDOWY", "WINDOWW",
                            "WINDOWH", "DISPLAY", "ENABLED", "DOCK", "EDIT"}) {
        // The tag comes from the stored record instead of a fresh hash of the key, because its
        // lowest bit also tells whether the record has a payload, as TITLE and MEMO have and the
        // numbers have not.
        expected.push_back(saved.Find(key)->tag);
    }
    // Resizing a list that is too short would pad it with zeros, so the length is checked first
    // and a failure stops the test here.
    ASSERT_GE(tags.size(), expected.size());
    tags.resize(expected.size()); // the kind's own keys follow the base keys
    EXPECT_EQ(tags, expected);
    // B_MEMO was loaded from the source, but Save does not write it, so its value is lost over a
    // save and load.
    EXPECT_EQ(saved.Find("B_MEMO"), nullptr);

    QD_MNG* copy = project.CreateMng(QD_KIND_SOUND);
    copy->Load(saved);
    EXPECT_EQ(copy->TITLE, original->TITLE);
    EXPECT_EQ(copy->GUID, 41);
    EXPECT_EQ(copy->MEMO, "x");
    EXPECT_EQ(copy->WINDOWY, 2);
    EXPECT_TRUE(copy->DOCK);
}

// One Acquire is answered by two Releases: the surplus one must leave the manager as ready as
// before, since readiness of this kind does not hang on the count.
TEST(QD_MNG, BaseIsAlwaysReady) {
    QD_PROJECT project;
    QD_MNG* mng = project.CreateMng(QD_KIND_PLAYER);
    EXPECT_TRUE(mng->IsReady());
    mng->Acquire();
    EXPECT_TRUE(mng->IsReady());
    mng->Finish();
    mng->Release();
    mng->Release();
    EXPECT_TRUE(mng->IsReady());
}

TEST(QD_PROJECT_CreateMng, EveryKindGetsItsClassTitleGuidAndOwner) {
    struct Case {
        std::int32_t kind;
        const std::type_info& type;
    };
    const Case cases[] = {
        {1, typeid(QD_SPRITE)}, {2, typeid(QD_SOUND)},   {3, typeid(QD_MUSIC)},   {4, typeid(QD_PLAYER)},
        {5, typeid(QD_SCROLL)}, {6, typeid(QD_STAGE)},   {7, typeid(QD_EFFECT)},  {8, typeid(QD_DANMAK)},
        {9, typeid(QD_SCRIPT)}, {10, typeid(QD_OBJECT)}, {11, typeid(QD_GROUP)},  {12, typeid(QD_FONT)},
        {13, typeid(QD_LAYOUT)}, {14, typeid(QD_PATH)},  {15, typeid(QD_MODEL)},
    };
    QD_PROJECT project;
    // With the counter at 100, kind 1 gets GUID 100 = 99 + 1 and kind 15 gets 114, which leaves
    // the counter at 115. The sum holds only while the table lists the kinds from 1 upwards
    // without a gap.
    project.GUIDCOUNTER = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QD_MNG* mng = project.CreateMng(c.kind);
        ASSERT_NE(mng, nullptr);
        EXPECT_EQ(typeid(*mng), c.type);
        EXPECT_EQ(mng->kind, c.kind);
        EXPECT_EQ(mng->TITLE, "New Title");
        EXPECT_EQ(mng->GUID, 99 + c.kind);
        EXPECT_EQ(mng->owner, &project);
        EXPECT_EQ(mng->CATEGORY2, 1);
        EXPECT_EQ(project.managers[project.managers.Count() - 1], mng);
    }
    EXPECT_EQ(project.GUIDCOUNTER, 115);
    EXPECT_EQ(project.managers.Count(), 15);
}

// 0 and 16 lie just outside the valid kinds 1 to 15. A refused kind must neither join the manager
// list nor use up a number, so the sound made afterwards still gets GUID 7.
TEST(QD_PROJECT_CreateMng, UnknownKindsGiveNullAndUseNoGuid) {
    QD_PROJECT project;
    project.GUIDCOUNTER = 7;
    for (const std::int32_t kind : {0, 16, -1, 1000}) {
        EXPECT_EQ(project.CreateMng(kind), nullptr) << kind;
    }
    EXPECT_EQ(project.GUIDCOUNTER, 7);
    EXPECT_EQ(project.managers.Count(), 0);

    auto* sound = QD_MngCast<QD_SOUND>(project.CreateMng(QD_KIND_SOUND));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GUID, 7);
    EXPECT_EQ(sound->VOLUME, 100);
    EXPECT_EQ(sound->SOUNDNAME, "");
    EXPECT_EQ(project.GUIDCOUNTER, 8);
}

TEST(QD_PROJECT_CreateMng, KindDefaults) {
    QD_PROJECT project;

    auto* stage = QD_MngCast<QD_STAGE>(project.CreateMng(QD_KIND_STAGE));
    ASSERT_EQ(stage->layers.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(stage->layers[i].KIND, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(stage->layers[i].ID, 0);
        EXPECT_EQ(stage->layers[i].DRAWCOLOR, 0xFFFFFFFFu);
        EXPECT_EQ(stage->layers[i].POWER, 1);
        EXPECT_EQ(stage->layers[i].SCROLLGUID, 0);
    }
    EXPECT_TRUE(QD_STAGE().layers.empty()) << "the constructor leaves the layers to the factory";

    auto* scroll = QD_MngCast<QD_SCROLL>(project.CreateMng(QD_KIND_SCROLL));
    // The extra parentheses are needed: without them the preprocessor would split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ((std::array{scroll->SIZEX, scroll->SIZEY, scroll->ALLSIZEX, scroll->ALLSIZEY}),
              (std::array{256, 256, 256, 256}));
    EXPECT_EQ(scroll->TIPSIZEX, 32);
    EXPECT_EQ(scroll->TIPSIZEY, 32);
    EXPECT_EQ(scroll->SPLITSIZE, 258);
    ASSERT_EQ(scroll->tips.size(), 256u * 256u);
    EXPECT_EQ(scroll->tips.back().bits, 0u);
    EXPECT_TRUE(QD_SCROLL().tips.empty());

    auto* danmak = QD_MngCast<QD_DANMAK>(project.CreateMng(QD_KIND_DANMAK));
    EXPECT_EQ((std::array{danmak->SPEED.mode, danmak->SPEED.min, danmak->SPEED.max}), (std::array{0, 200, 200}));
    EXPECT_EQ((std::array{danmak->ANGLE.min, danmak->ANGLE.max}), (std::array{-10, 10}));
    EXPECT_EQ((std::array{danmak->INTERVAL.min, danmak->INTERVAL.max}), (std::array{10, 10}));
    EXPECT_EQ((std::array{danmak->SHOOTNUM.min, danmak->SHOOTNUM.max}), (std::array{1, 1}));
    EXPECT_EQ(danmak->LIFEFRAME, 60);

    auto* font = QD_MngCast<QD_FONT>(project.CreateMng(QD_KIND_FONT));
    EXPECT_EQ(font->STARTPTN, 1);
    EXPECT_EQ(font->ENDPTN, 96);

    auto* music = QD_MngCast<QD_MUSIC>(project.CreateMng(QD_KIND_MUSIC));
    EXPECT_EQ(music->VOLUME, 100);

    auto* path = QD_MngCast<QD_PATH>(project.CreateMng(QD_KIND_PATH));
    EXPECT_EQ(path->COMPMODE, 1);
    EXPECT_FLOAT_EQ(path->TENSION, 0.5f);

    auto* group = QD_MngCast<QD_GROUP>(project.CreateMng(QD_KIND_GROUP));
    EXPECT_FALSE(group->SYNCBG);
    EXPECT_EQ(group->SCORE, 0);
}
