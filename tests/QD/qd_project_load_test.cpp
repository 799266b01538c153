// QD_PROJECT::Load: root keys, the STAGE, ETC, EXEC and CATEGORY children, and the managers.
#include "QD/qd_project.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_sound.hpp"

namespace {

// Sets runtimeMode before Load and hands back the same object, so the call can sit inside an
// expectation. The project is not reset here: a second call loads over whatever the first one
// left, which several tests below depend on.
QD_PROJECT& LoadedProject(QD_PROJECT& project, const QD_NODE& root) {
    project.runtimeMode = true;
    project.Load(root);
    return project;
}

// A manager child of the project data for kind and index, holding its base keys.
void AddLoadMng(QD_NODE& root, std::int32_t kind, std::int32_t index, std::int32_t guid) {
    // The name is built from both numbers: kind 2 and index 1 give "MNG_02_0001". A repeated pair
    // adds a second child of the same name. The matching MNGNUM count is not written here, so each
    // test has to store it on the root itself.
    QD_NODE* child = root.CreateChild(QD_KeyName("MNG_%02d_%04d", kind, index));
    child->WriteInt("MNGID", kind);
    child->WriteInt("GUID", guid);
    child->WriteString("TITLE", QD_KeyName("asset %d", guid));
}

} // namespace

TEST(QD_PROJECT_Load, EmptyRootGivesTheReadersDefaultsNotTheConstructors) {
    // The getter returns double so that int, bool and float fields fit one table. The comparison
    // stays exact: 2000000000 is representable in a double, and 9.8f is widened the same way on
    // both sides.
    struct Case {
        const char* field;
        std::function<double(const QD_PROJECT&)> get;
        double fresh;
        double loaded;
    };
    // Rows whose two numbers differ carry the point of the test, such as SHOOTBORDER with -8 after
    // construction and -16 after Load. For those fields an absent key replaces the constructor's
    // value instead of keeping it, so changing one default must not be assumed to change the
    // other.
    const Case cases[] = {
        {"MAXNORMAL", [](const QD_PROJECT& p) { return p.MAXNORMAL; }, 5000, 5000},
        {"MAXCRITICAL", [](const QD_PROJECT& p) { return p.MAXCRITICAL; }, 1000, 1000},
        {"OGGBUFFER", [](const QD_PROJECT& p) { return p.OGGBUFFER; }, 65536, 65536},
        {"OUTOFBORDER", [](const QD_PROJECT& p) { return p.OUTOFBORDER; }, 8, 8},
        {"SHOOTBORDER", [](const QD_PROJECT& p) { return p.SHOOTBORDER; }, -8, -16},
        {"FPS", [](const QD_PROJECT& p) { return p.FPS; }, 60, 60},
        {"PLAYW", [](const QD_PROJECT& p) { return p.PLAYW; }, 384, 384},
        {"PLAYH", [](const QD_PROJECT& p) { return p.PLAYH; }, 480, 480},
        {"SCREENW", [](const QD_PROJECT& p) { return p.SCREENW; }, 640, 640},
        {"SCREENH", [](const QD_PROJECT& p) { return p.SCREENH; }, 480, 480},
        {"GRAVITYY", [](const QD_PROJECT& p) { return p.GRAVITYY; }, 9.8f, 9.8f},
        {"AUTORESO", [](const QD_PROJECT& p) { return p.AUTORESO; }, 1, 0},
        {"CRTEFFECT", [](const QD_PROJECT& p) { return p.CRTEFFECT; }, 0, 1},
        {"VELOCITYIT", [](const QD_PROJECT& p) { return p.VELOCITYIT; }, 0, 6},
        {"POSITIONIT", [](const QD_PROJECT& p) { return p.POSITIONIT; }, 0, 2},
        {"physics", [](const QD_PROJECT& p) { return p.physics; }, 0, 1},
        {"saveScores", [](const QD_PROJECT& p) { return p.saveScores; }, 1, 1},
        {"GUIDCOUNTER", [](const QD_PROJECT& p) { return p.GUIDCOUNTER; }, 1, 0},
        {"managers", [](const QD_PROJECT& p) { return p.managers.Count(); }, 0, 0},
        {"CATEGORY", [](const QD_PROJECT& p) { return p.CATEGORY; }, 1, 1},
        {"BUTTON04", [](const QD_PROJECT& p) { return p.BUTTON[4]; }, 1, 1},
        {"BUTTON05", [](const QD_PROJECT& p) { return p.BUTTON[5]; }, 2, 2},
        {"PARAM0003", [](const QD_PROJECT& p) { return p.PARAM[3]; }, 2000000000, 2000000000},
        {"DEBUGNUM", [](const QD_PROJECT& p) { return p.EXEC.DEBUGNUM; }, 8, 8},
        {"LANG", [](const QD_PROJECT& p) { return p.LANG; }, -1, -1},
    };
    // Two objects are needed because Load overwrites its target; the first one stays as
    // constructed for the left column.
    QD_PROJECT fresh;
    QD_PROJECT loaded;
    LoadedProject(loaded, QD_NODE::Empty());
    for (const Case& c : cases) {
        EXPECT_EQ(c.get(fresh), c.fresh) << c.field;
        EXPECT_EQ(c.get(loaded), c.loaded) << c.field;
    }
    // The two defaults differ only in the final full stop, so they must not be merged into one
    // constant.
    EXPECT_EQ(fresh.RANKINGDEFAULT, "NO ENTRY");
    EXPECT_EQ(loaded.RANKINGDEFAULT, "NO ENTRY.");
    EXPECT_EQ(fresh.SAVEFOLDER, "savedata");
    EXPECT_EQ(loaded.SAVEFOLDER, "");
    EXPECT_EQ(loaded.VERSION, "0.0.0");
    EXPECT_EQ(loaded.GAMEOVER, "GAME OVER");
    EXPECT_EQ(loaded.CONTINUE, "CONTINUE? %d");
    EXPECT_EQ(loaded.stages.Count(), 0);
    EXPECT_EQ(loaded.STAGETITLE.GUID, 0);
    EXPECT_EQ(loaded.buttons[6].nameEnglish, "Button 06");
    // Category names behave differently from the root keys above: with no CATEGORY child, the
    // constructor's name stays in place.
    EXPECT_EQ(loaded.categoryNames[1], fresh.categoryNames[1]);
}

TEST(QD_PROJECT_Load, LimitsAndListCountsAreClamped) {
    struct Case {
        const char* key;
        std::int32_t stored;
        std::function<std::int32_t(const QD_PROJECT&)> get;
        std::int32_t expected;
    };
    // Getters used by more than one row get a name; the others are written inside their row.
    auto maxNormal = [](const QD_PROJECT& p) { return p.MAXNORMAL; };
    auto oggBuffer = [](const QD_PROJECT& p) { return p.OGGBUFFER; };
    auto shootBorder = [](const QD_PROJECT& p) { return p.SHOOTBORDER; };
    auto achievements = [](const QD_PROJECT& p) { return static_cast<std::int32_t>(p.achievements.size()); };
    auto leaderboards = [](const QD_PROJECT& p) { return static_cast<std::int32_t>(p.leaderboards.size()); };
    // Most rows store a value just outside or far outside a range and expect the nearest bound,
    // while 777, 3 and 45 lie inside and must come through unchanged. For the seconds, INT_MAX /
    // 60 is 35791394, and 35791394 * 60 = 2147483640 still fits in 32 bits, where one second more
    // would overflow. The lower bound is the same number negated.
    const Case cases[] = {
        {"MAXNORMAL", 5, maxNormal, 10},
        {"MAXNORMAL", 20000, maxNormal, 10000},
        {"MAXNORMAL", 777, maxNormal, 777},
        {"MAXCRITICAL", INT_MIN, [](const QD_PROJECT& p) { return p.MAXCRITICAL; }, 10},
        {"OGGBUFFER", 100, oggBuffer, 16384},
        {"OGGBUFFER", 70000, oggBuffer, 65536},
        {"OUTOFBORDER", -1, [](const QD_PROJECT& p) { return p.OUTOFBORDER; }, 0},
        {"OUTOFBORDER", 300, [](const QD_PROJECT& p) { return p.OUTOFBORDER; }, 256},
        {"SHOOTBORDER", -300, shootBorder, -256},
        {"SHOOTBORDER", 300, shootBorder, 256},
        {"A_LIST_NUM", 150, achievements, 100},
        {"A_LIST_NUM", 3, achievements, 3},
        {"L_LIST_NUM", -3, leaderboards, 0},
        {"L_LIST_NUM", INT_MAX, leaderboards, 10},
        // Counted in frames (times 60) by the title and the demo: once past the 32-bit range.
        {"AUTOSEC", INT_MAX, [](const QD_PROJECT& p) { return p.AUTOSEC; }, INT_MAX / 60},
        {"DEMOSEC", INT_MIN, [](const QD_PROJECT& p) { return p.DEMOSEC; }, -(INT_MAX / 60)},
        {"DEMOSEC", 45, [](const QD_PROJECT& p) { return p.DEMOSEC; }, 45},
    };
    for (const Case& c : cases) {
        // A new node and project for each row keep an earlier row's value from hiding a missing
        // clamp.
        QD_NODE root;
        root.WriteInt(c.key, c.stored);
        QD_PROJECT project;
        EXPECT_EQ(c.get(LoadedProject(project, root)), c.expected) << c.key << " = " << c.stored;
    }
}

// In ASCII the two trail bytes are a backslash and a vertical bar, so any step that handled the
// text byte by byte as escapes or separators would damage it. The title is therefore sent through
// several different string keys.
TEST(QD_PROJECT_Load, TextsPassThroughAsCodePage932Bytes) {
    // 0x5C and 0x7C as trail bytes must survive untouched.
    const std::string title = "\x83\x5C\x83\x74\x83\x67 \x95\x7C\x82\xA2";
    QD_NODE root;
    root.WriteString("TITLE", title);
    root.WriteString("RANKINGDEFAULT", "---");
    // The digit before the underscore picks the row and the three digits after it the entry, so
    // this lands in SYSSTR[1][255].
    root.WriteString("SYSSTR1_255", title);
    root.WriteString("SYSSTR0_000", "first");
    root.WriteString("BTN_FUNC_1_03", title);
    // The count decides the list's size, not the keys present: entry 00 gets no keys here but
    // still takes its place ahead of entry 01.
    root.WriteInt("A_LIST_NUM", 2);
    root.WriteString("A_LIST_STATS01", "stat");
    root.WriteString("A_LIST_ACHIV01", title);
    root.WriteInt("L_LIST_NUM", 1);
    root.WriteString("L_LIST_NAME00", "board");
    root.WriteBool("L_LIST_HIDE00", true);
    QD_PROJECT project;
    LoadedProject(project, root);
    EXPECT_EQ(project.TITLE, title);
    EXPECT_EQ(project.RANKINGDEFAULT, "---");
    EXPECT_EQ(project.SYSSTR[1][255], title);
    EXPECT_EQ(project.SYSSTR[0][0], "first");
    EXPECT_EQ(project.SYSSTR[0][1], "");
    EXPECT_EQ(project.buttons[3].nameJapanese, title);
    ASSERT_EQ(project.achievements.size(), 2u);
    EXPECT_EQ(project.achievements[0].stats, "");
    EXPECT_EQ(project.achievements[1].stats, "stat");
    EXPECT_EQ(project.achievements[1].achievement, title);
    ASSERT_EQ(project.leaderboards.size(), 1u);
    EXPECT_EQ(project.leaderboards[0].name, "board");
    EXPECT_TRUE(project.leaderboards[0].hidden);
}

TEST(QD_PROJECT_Load, AbsentButtonKeysFallBackOnTheDefaultTable) {
    QD_NODE root;
    root.WriteInt("BTN_KEY02", 'Q');
    root.WriteBool("BTN_EN02", false);
    QD_PROJECT project;
    // These values are set before Load so that the result can tell two fallbacks apart. If absent
    // keys kept the current field, 99 and "changed" would survive; the expected 'V' and "Button
    // 03" can only come from the table.
    project.buttons[3].key = 99;
    project.buttons[3].nameEnglish = "changed";
    LoadedProject(project, root);
    EXPECT_EQ(project.buttons[2].key, 'Q');
    EXPECT_FALSE(project.buttons[2].enabled);
    // The fallback works key by key: button 2 has its key and enabled flag stored, yet its pad
    // number still comes from the table.
    EXPECT_EQ(project.buttons[2].pad, 3);
    EXPECT_EQ(project.buttons[3].key, 'V') << "the table, not the field's current value";
    EXPECT_EQ(project.buttons[3].nameEnglish, "Button 03");
}

TEST(QD_PROJECT_Load, ManagersAreReadInTheFixedKindOrder) {
    // Stored in reverse kind order; the list still follows 1, 2, 3, 4, 8, 9, 5, 6, 7, 10 ... 15.
    QD_NODE root;
    for (std::int32_t kind = 15; kind >= 1; --kind) {
        // Each kind gets two managers with GUIDs kind * 100 and kind * 100 + 1, so a GUID such as
        // 801 tells both the kind and the index. That exposes a wrong order between kinds as well
        // as within one.
        root.WriteInt(QD_KeyName("MNGNUM_%02d", kind), 2);
        AddLoadMng(root, kind, 0, kind * 100);
        AddLoadMng(root, kind, 1, kind * 100 + 1);
    }
    QD_PROJECT project;
    LoadedProject(project, root);
    std::vector<std::int32_t> guids;
    for (const QD_MNG* mng : project.managers) {
        guids.push_back(mng->GUID);
    }
    std::vector<std::int32_t> expected;
    // Kinds 8 and 9 come before 5, 6 and 7, so the expected list runs 400, 401, 800, 801, 900,
    // 901, 500 and so on. The order matters because FindMng returns the first match in the list.
    for (const std::int32_t kind : {1, 2, 3, 4, 8, 9, 5, 6, 7, 10, 11, 12, 13, 14, 15}) {
        expected.push_back(kind * 100);
        expected.push_back(kind * 100 + 1);
    }
    EXPECT_EQ(guids, expected);
    EXPECT_EQ(project.managers[0]->TITLE, "asset 100");
    EXPECT_EQ(project.managers[0]->owner, &project);
}

TEST(QD_PROJECT_Load, MissingManagerChildStillMakesADefaultManager) {
    QD_NODE root;
    // This child brings the root to three children, equal to the manager count asked for below.
    // The damaged-count test expects no more managers than the root has children, so two manager
    // children alone would not leave room for the third.
    root.CreateChild("STAGE");
    root.WriteInt("MNGNUM_02", 3);
    AddLoadMng(root, 2, 0, 10);
    AddLoadMng(root, 2, 2, 12);
    QD_PROJECT project;
    LoadedProject(project, root);
    // The gap at index 1 must be filled, not skipped; otherwise GUID 12 would move up to
    // managers[1].
    ASSERT_EQ(project.managers.Count(), 3);
    EXPECT_EQ(project.managers[0]->GUID, 10);
    EXPECT_EQ(project.managers[1]->GUID, 0);
    EXPECT_EQ(project.managers[1]->kind, 0);
    EXPECT_EQ(project.managers[1]->TITLE, "");
    // The stored kind is 0 because the empty node has no MNGID, yet the object is a sound: its
    // class follows from the MNGNUM_02 count being read, not from the child's own data.
    EXPECT_NE(QD_MngCast<QD_SOUND>(project.managers[1]), nullptr);
    EXPECT_EQ(QD_MngCast<QD_SOUND>(project.managers[1])->VOLUME, 0) << "loaded from the empty node";
    EXPECT_EQ(project.managers[2]->GUID, 12);
}

TEST(QD_PROJECT_Load, DamagedCountsAreBoundedByWhatTheNodeCanHold) {
    QD_NODE root;
    root.WriteInt("MNGNUM_05", INT_MAX); // scroll maps, the largest new managers
    // Kind 1 is read before kind 5, so if a negative count produced even one manager, managers[0]
    // would no longer be the one with GUID 50.
    root.WriteInt("MNGNUM_01", -5);
    AddLoadMng(root, 5, 0, 50);
    QD_NODE* stage = root.CreateChild("STAGE");
    // The count claims far more records than the node holds. Load has to cut it down from the
    // node's used bytes, taking 8 as the least size of a record, before it makes any entries, or
    // the allocation would be enormous.
    stage->WriteInt("STAGENUM", INT_MAX);
    stage->WriteInt("STAGE0000", 7);
    QD_NODE* etc = root.CreateChild("ETC");
    etc->WriteInt("SPRITENUM", 1 << 30);
    etc->WriteInt("PLAYERNUM", -1);

    QD_PROJECT project;
    LoadedProject(project, root);
    // One manager child per manager at most, one record per list entry at most.
    EXPECT_LE(project.managers.Count(), root.Children().Count());
    EXPECT_EQ(project.managers[0]->GUID, 50);
    EXPECT_LE(project.stages.Count(), stage->Used() / 8);
    // The bound is only an upper limit, so this also checks that the one genuine record is still
    // read.
    EXPECT_EQ(project.stages[0].GUID, 7);
    EXPECT_LE(project.sprites.Count(), etc->Used() / 8);
    EXPECT_EQ(project.players.Count(), 0);
}

TEST(QD_PROJECT_Load, LoadingTwiceKeepsOneSetAndTheGuidCounterComesLast) {
    QD_NODE root;
    root.WriteInt("MNGNUM_02", 2);
    AddLoadMng(root, 2, 0, 1);
    AddLoadMng(root, 2, 1, 2);
    root.WriteInt("GUIDCOUNTER", 57);
    QD_NODE* stage = root.CreateChild("STAGE");
    stage->WriteInt("STAGENUM", 1);
    stage->WriteInt("STAGE0000", 3);
    QD_PROJECT project;
    LoadedProject(project, root);
    // GUID 1 belongs to the first of the two managers, and Link stores a pointer to it. The second
    // Load deletes that manager, so it has to clear the pointer too, or DEFSEEXP would be left
    // dangling.
    project.DEFSEEXP.GUID = 1;
    project.Link();
    LoadedProject(project, root);
    EXPECT_EQ(project.managers.Count(), 2);
    EXPECT_EQ(project.stages.Count(), 1);
    EXPECT_EQ(project.GUIDCOUNTER, 57) << "restored after the managers were created";
    EXPECT_EQ(project.DEFSEEXP.mng, nullptr) << "the old pointer named a deleted manager";
}

TEST(QD_PROJECT_Load, StageChild) {
    QD_NODE root;
    QD_NODE* stage = root.CreateChild("STAGE");
    stage->WriteInt("STAGETITLE", 11);
    stage->WriteInt("STAGEOVER", 16);
    // The count is 3 but STAGE0001 is never written. That entry reads as GUID 0 and keeps its
    // slot, so 23 remains at index 2.
    stage->WriteInt("STAGENUM", 3);
    stage->WriteInt("STAGE0000", 21);
    stage->WriteInt("STAGE0002", 23);
    QD_PROJECT project;
    LoadedProject(project, root);
    EXPECT_EQ(project.STAGETITLE.GUID, 11);
    EXPECT_EQ(project.STAGERANKING.GUID, 0);
    EXPECT_EQ(project.STAGEOVER.GUID, 16);
    ASSERT_EQ(project.stages.Count(), 3);
    EXPECT_EQ(project.stages[0].GUID, 21);
    EXPECT_EQ(project.stages[1].GUID, 0);
    EXPECT_EQ(project.stages[2].GUID, 23);
}

TEST(QD_PROJECT_Load, EtcButtonsBeforeVersion2AreRemapped) {
    struct Case {
        std::int32_t stored;
        std::int32_t before2;
    };
    // The rows sit on the edges of the old numbering: 0 to 10 stay, 11 to 18 move up by 6 (11
    // becomes 17), 19 to 24 move down by 8 (19 becomes 11), and anything else becomes 0.
    const Case cases[] = {{0, 0}, {10, 10}, {11, 17}, {12, 18}, {18, 24}, {19, 11},
                          {20, 12}, {24, 16}, {25, 0}, {30, 0}, {-1, 0}, {INT_MIN, 0}};
    for (const Case& c : cases) {
        for (const std::int32_t version : {0, 1, 2, 3}) {
            QD_NODE root;
            QD_NODE* etc = root.CreateChild("ETC");
            // Version 0 stands for a node without a VER key, which must be treated as older than
            // 2. From version 2 on, the stored number passes through as it is, even -1 or INT_MIN.
            if (version != 0) {
                etc->WriteInt("VER", version);
            }
            // Index 2 is used because it has no lower limit; BUTTON04 and BUTTON05 turn a 0 into 1
            // and 2, which would blur the remapped result.
            etc->WriteInt("BUTTON02", c.stored);
            QD_PROJECT project;
            LoadedProject(project, root);
            EXPECT_EQ(project.BUTTON[2], version < 2 ? c.before2 : c.stored)
                << "BUTTON02 = " << c.stored << ", VER " << version;
        }
    }
}

TEST(QD_PROJECT_Load, EtcListsParametersAndButtonFloor) {
    QD_NODE root;
    QD_NODE* etc = root.CreateChild("ETC");
    // Without this version the button remapping would apply, and the 30 stored for BUTTON07 would
    // come out as 0.
    etc->WriteInt("VER", 2);
    etc->WriteInt("SPRITENUM", 2);
    etc->WriteInt("SPRITE0001", 44);
    etc->WriteInt("PLAYERNUM", 1);
    etc->WriteInt("PLAYER0000", 55);
    etc->WriteInt("PARAM0001", -9);
    etc->WriteInt("BUTTON04", 0);
    etc->WriteInt("BUTTON05", 0);
    etc->WriteInt("BUTTON07", 30);
    QD_PROJECT project;
    project.BUTTON[6] = 13; // an absent key keeps the field's current value
    LoadedProject(project, root);
    ASSERT_EQ(project.sprites.Count(), 2);
    EXPECT_EQ(project.sprites[0].GUID, 0);
    EXPECT_EQ(project.sprites[1].GUID, 44);
    ASSERT_EQ(project.players.Count(), 1);
    EXPECT_EQ(project.players[0].GUID, 55);
    // Only PARAM0001 is stored, so the other three show their defaults, and -9 shows that
    // negatives are accepted. The extra parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(project.PARAM, (std::array{2, -9, 3, 2000000000}));
    EXPECT_EQ(project.BUTTON[4], 1);
    EXPECT_EQ(project.BUTTON[5], 2);
    EXPECT_EQ(project.BUTTON[6], 13);
    EXPECT_EQ(project.BUTTON[7], 30);
}

TEST(QD_PROJECT_Load, ExecChild) {
    QD_NODE root;
    QD_NODE* exec = root.CreateChild("EXEC");
    exec->WriteBool("ENABLED", true);
    exec->WriteBool("WATCHEN", true);
    exec->WriteInt("BUILDH", 480);
    exec->WriteInt("DEBUGNUM", 3);
    exec->WriteInt("STARTTIME", 300);
    exec->WriteInt("ENDTIME", 900);
    exec->WriteInt("DANMAKGUID", 12);
    exec->WriteInt("DEBUGMODE", 2);
    // 600 bytes is deliberately longer than the 512-byte WATCH field, so the copy has to stop at
    // the field's end. As 7 is odd, the pattern repeats only after 256 bytes, and a copy shifted
    // by a few bytes would not match.
    std::vector<std::uint8_t> watch(600);
    for (std::size_t i = 0; i < watch.size(); ++i) {
        watch[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    exec->WriteArray("WATCH", watch.data(), static_cast<std::int32_t>(watch.size()));
    QD_PROJECT project;
    LoadedProject(project, root);
    const QD_EXEC& e = project.EXEC;
    EXPECT_TRUE(e.ENABLED);
    EXPECT_TRUE(e.WATCHEN);
    EXPECT_FALSE(e.MUTEKI);
    EXPECT_EQ(e.BUILDH, 480);
    EXPECT_EQ(e.DEBUGNUM, 3);
    EXPECT_EQ(e.STARTTIME, 0) << "test play always starts at 0";
    EXPECT_EQ(e.ENDTIME, 900);
    EXPECT_EQ(e.DANMAKGUID.GUID, 12);
    EXPECT_EQ(e.STAGEGUID.GUID, 0);
    EXPECT_EQ(e.DEBUGMODE, 2);
    // The comparison runs over the field's length, leaving the last 88 source bytes out.
    EXPECT_TRUE(std::equal(e.WATCH.begin(), e.WATCH.end(), watch.begin())) << "the first 512 bytes";
}

TEST(QD_PROJECT_Load, ShortOrMissingWatchKeepsTheRestOfTheBlock) {
    QD_PROJECT project;
    // 0xAA marks bytes that Load has not written. Three stored bytes replace indexes 0 to 2, and
    // the marker must still be at index 3.
    project.EXEC.WATCH.fill(0xAA);
    QD_NODE root;
    QD_NODE* exec = root.CreateChild("EXEC");
    const std::uint8_t bytes[3] = {1, 2, 3};
    exec->WriteArray("WATCH", bytes, 3);
    LoadedProject(project, root);
    EXPECT_EQ(project.EXEC.WATCH[2], 3);
    EXPECT_EQ(project.EXEC.WATCH[3], 0xAA);

    QD_NODE plain;
    plain.CreateChild("EXEC")->WriteInt("WATCH", 400); // no payload: not a byte array
    // The same project is loaded again, so the expected bytes are those of the first Load: a WATCH
    // key of the wrong type leaves the whole block alone.
    LoadedProject(project, plain);
    EXPECT_EQ(project.EXEC.WATCH[0], 1);
    EXPECT_EQ(project.EXEC.WATCH[3], 0xAA);
}

TEST(QD_PROJECT_Load, CategoryChild) {
    QD_NODE root;
    QD_NODE* category = root.CreateChild("CATEGORY");
    category->WriteInt("CATEGORY", 0);
    category->WriteString("C_S0001", "");
    category->WriteString("C_S0031", "\x83\x65\x83\x58\x83\x67");
    QD_PROJECT project;
    // Taken before Load, because the name at index 1 must come out the same even though the child
    // carries a C_S0001 key.
    const std::string system = project.categoryNames[1];
    LoadedProject(project, root);
    // The stored 0 is raised to 1, while the 5 in the second node is kept.
    EXPECT_EQ(project.CATEGORY, 1);
    EXPECT_EQ(project.categoryNames[1], system);
    EXPECT_EQ(project.categoryNames[31], "\x83\x65\x83\x58\x83\x67");

    QD_NODE five;
    five.CreateChild("CATEGORY")->WriteInt("CATEGORY", 5);
    LoadedProject(project, five);
    EXPECT_EQ(project.CATEGORY, 5);
    EXPECT_EQ(project.categoryNames[31], "\x83\x65\x83\x58\x83\x67") << "an absent name keeps its value";
}

TEST(QD_PROJECT_Load, ManagersReadTheFirstChildOfTheirName) {
    // Two children of one name: the first holds the manager, as a linear scan would find it.
    QD_NODE root;
    root.WriteInt("MNGNUM_02", 2);
    AddLoadMng(root, 2, 0, 10);
    AddLoadMng(root, 2, 1, 11);
    // This repeats the name "MNG_02_0000" from the first call. A lookup table that let later
    // children overwrite earlier ones would return GUID 12 for managers[0] instead of 10.
    AddLoadMng(root, 2, 0, 12);
    QD_PROJECT project;
    LoadedProject(project, root);
    ASSERT_EQ(project.managers.Count(), 2);
    EXPECT_EQ(project.managers[0]->GUID, 10);
    EXPECT_EQ(project.managers[1]->GUID, 11);
}
