// QD_PROJECT: constructor defaults, Clear, GUID lookup and the link pass.
#include "QD/qd_project.hpp"

#include <gtest/gtest.h>

#include "QD/qd_font.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"
#include "framework/core/text/unicode.hpp"

namespace {

// Turns code page 932 bytes into UTF-8, so that stored names can be compared with the Japanese
// literals written in this file.
std::string FromCp932(const std::string& bytes) {
    return hvn::Unicode::ToUTF8(hvn::Unicode::FromCodePage(bytes, "CP932"));
}

// A manager of the given kind with a chosen GUID.
QD_MNG* Make(QD_PROJECT& project, std::int32_t kind, std::int32_t guid) {
    // CreateMng also enters the manager in the project's list, which is how FindMng and Link reach
    // it. The GUID is then overwritten, so a test can choose a fixed number or even give two
    // managers the same one.
    QD_MNG* mng = project.CreateMng(kind);
    mng->GUID = guid;
    return mng;
}

} // namespace

TEST(QD_PROJECT, ConstructorDefaults) {
    QD_PROJECT p;
    EXPECT_EQ(p.GUIDCOUNTER, 1);
    EXPECT_FALSE(p.runtimeMode);
    EXPECT_EQ(p.managers.Count(), 0);
    EXPECT_EQ(p.SAVEFOLDER, "savedata");
    EXPECT_EQ(p.GAMEOVER, "GAME OVER");
    EXPECT_EQ(p.CONTINUE, "CONTINUE? %d");
    EXPECT_EQ(p.COUNTDOWN, "%02d");
    EXPECT_EQ(p.PAUSE, "PAUSE");
    EXPECT_EQ(p.RANKINGDEFAULT, "NO ENTRY");
    EXPECT_EQ(p.VERSION, "0.0.0");
    // Grouping the fields in arrays checks them in one statement. The outer parentheses are needed
    // because the macro would otherwise split at the commas inside the braces.
    EXPECT_EQ((std::array{p.MAXNORMAL, p.MAXCRITICAL, p.OGGBUFFER, p.OUTOFBORDER, p.SHOOTBORDER}),
              (std::array{5000, 1000, 65536, 8, -8}));
    EXPECT_EQ((std::array{p.PLAYW, p.PLAYH, p.SCREENW, p.SCREENH, p.SCREENR, p.FPS}),
              (std::array{384, 480, 640, 480, 0, 60}));
    EXPECT_EQ(p.BUTTON, (std::array{7, 0, 0, 0, 1, 2, 8, 3}));
    EXPECT_EQ(p.PARAM, (std::array{2, 3, 3, 2000000000}));
    EXPECT_TRUE(p.AUTORESO);
    EXPECT_FALSE(p.CRTEFFECT);
    EXPECT_FALSE(p.physics);
    EXPECT_TRUE(p.saveScores);
    EXPECT_EQ(p.VELOCITYIT, 0);
    EXPECT_EQ(p.POSITIONIT, 0);
    EXPECT_FLOAT_EQ(p.GRAVITYY, 9.8f);
    EXPECT_EQ(p.LANG, -1);
    EXPECT_EQ(p.BTNNUM, 16);
    EXPECT_EQ(p.CATEGORY, 1);
    EXPECT_EQ(p.EXEC.DEBUGNUM, 8);
    // 3499211612 is the first output of the standard 32-bit Mersenne Twister for seed 5489, so
    // this checks the algorithm as well as the seed.
    EXPECT_EQ(p.random[0].Next(), 3499211612u) << "each generator starts seeded with 5489";
}

TEST(QD_PROJECT, DefaultButtonsAndCategoryNamesAreCodePage932) {
    const QD_PROJECT p;
    const QD_BUTTON& six = p.buttons[6];
    EXPECT_EQ(six.nameEnglish, "Button 06");
    EXPECT_EQ(FromCp932(six.nameJapanese), "ボタン 06");
    // The pad number is the button's index plus one here and for button 9, but that does not hold
    // for the whole table: button 15 has pad 0 and key 0.
    EXPECT_EQ(six.pad, 7);
    EXPECT_EQ(six.key, 32);
    EXPECT_TRUE(six.enabled);
    EXPECT_EQ(p.buttons[0].key, 'Z');
    EXPECT_EQ(p.buttons[9].key, 17);
    EXPECT_EQ(p.buttons[9].pad, 10);
    EXPECT_EQ(p.buttons[15].nameEnglish, "Button 15");
    EXPECT_EQ(FromCp932(p.buttons[15].nameJapanese), "ボタン 15");
    EXPECT_EQ(p.buttons[15].pad, 0);
    EXPECT_EQ(p.buttons[15].key, 0);

    EXPECT_EQ(FromCp932(p.categoryNames[0]), "全て");
    EXPECT_EQ(FromCp932(p.categoryNames[1]), "システム");
    EXPECT_EQ(FromCp932(p.categoryNames[2]), "予約");
    EXPECT_EQ(FromCp932(p.categoryNames[3]), "予約");
    // From index 4 on, the names share one label; the four before it are checked singly.
    for (std::size_t i = 4; i < p.categoryNames.size(); ++i) {
        EXPECT_EQ(FromCp932(p.categoryNames[i]), "ユーザー設定") << i;
    }
}

TEST(QD_PROJECT, FindMngTakesTheFirstManagerWithTheGuidOfAnyKind) {
    QD_PROJECT p;
    QD_MNG* first = Make(p, QD_KIND_SOUND, 9);
    Make(p, QD_KIND_STAGE, 9);
    EXPECT_EQ(p.FindMng(0), nullptr);
    EXPECT_EQ(p.FindMng(12345), nullptr);
    EXPECT_EQ(p.FindMng(9), first);
    EXPECT_EQ(p.FindMngAs<QD_SOUND>(9), first);
    // The typed lookup finds the first manager with the GUID and then tests its class. It does not
    // search on for a match, so the stage that also has GUID 9 is not returned.
    EXPECT_EQ(p.FindMngAs<QD_STAGE>(9), nullptr) << "the first with the GUID is a sound";
}

TEST(QD_PROJECT, ClearDeletesManagersAndResetsAssetSettings) {
    QD_PROJECT p;
    Make(p, QD_KIND_LAYOUT, 3);
    Make(p, QD_KIND_OBJECT, 4);
    p.MAINLAYOUT.GUID = 3;
    p.DEBUGTAMA.GUID = 4;
    p.DEFSTAGE.GUID = 77;
    p.OVERSEQ = 5;
    p.stages.Add({1, nullptr});
    p.achievements.push_back({"s", "a"});
    p.TITLE = "game";
    p.FPS = 30;
    // Link fills the pointers first, and the assertion after it proves that one was set. Without
    // that, the null checks after Clear would pass even if Clear left pointers alone.
    p.Link();
    ASSERT_NE(p.DEBUGTAMA.mng, nullptr);

    p.Clear();
    EXPECT_EQ(p.managers.Count(), 0);
    EXPECT_EQ(p.stages.Count(), 0);
    EXPECT_TRUE(p.achievements.empty());
    EXPECT_EQ(p.MAINLAYOUT.GUID, 0);
    EXPECT_EQ(p.DEBUGTAMA.GUID, 0);
    EXPECT_EQ(p.OVERSEQ, 0);
    EXPECT_EQ(p.DEFSTAGE.GUID, 77) << "DEFSTAGE is not one of the settings Clear resets";
    EXPECT_EQ(p.TITLE, "game");
    EXPECT_EQ(p.FPS, 30);
    // The managers are gone, so no pointer to them may survive.
    EXPECT_EQ(p.MAINLAYOUT.mng, nullptr);
    EXPECT_EQ(p.DEBUGTAMA.mng, nullptr);
    // The special GUID is answered from the DEBUGTAMA setting, not from the manager list, so a
    // pointer left there would hand out a deleted object.
    EXPECT_EQ(p.FindMng(QD_GUID_DEBUGTAMA), nullptr);
}

TEST(QD_PROJECT, LinkResolvesSpecialGuidsInPassOrder) {
    QD_PROJECT p;
    QD_MNG* bullet = Make(p, QD_KIND_OBJECT, 5);
    QD_MNG* explosion = Make(p, QD_KIND_OBJECT, 6);
    QD_MNG* sound = Make(p, QD_KIND_SOUND, 7);
    p.DEBUGTAMA.GUID = QD_GUID_DEFEXPLOSION; // sees the previous pass's DEFEXPLOSION
    p.DEFEXPLOSION.GUID = 6;
    p.DEFSEEXP.GUID = QD_GUID_DEFSEEXP;      // sees itself as it was
    p.MAINLAYOUT.GUID = QD_GUID_DEBUGTAMA;    // a character is not a layout
    p.SEPAUSE.GUID = QD_GUID_DEFSEEXP;        // the default-sound pass sees the new DEFSEEXP
    p.DEFSTAGE.GUID = QD_GUID_DEBUGTAMA;      // a character is not a stage

    // DEBUGTAMA is resolved before DEFEXPLOSION, so in this pass it finds nothing, while
    // DEFEXPLOSION finds GUID 6 by ordinary lookup. DEFSEEXP names itself and stays null, and
    // SEPAUSE, resolved after it, gets that null.
    p.Link();
    EXPECT_EQ(p.DEBUGTAMA.mng, nullptr) << "no DEFEXPLOSION before the first pass";
    EXPECT_EQ(p.DEFEXPLOSION.mng, explosion);
    EXPECT_EQ(p.DEFSEEXP.mng, nullptr);
    EXPECT_EQ(p.MAINLAYOUT.mng, nullptr);
    EXPECT_EQ(p.SEPAUSE.mng, nullptr);

    p.DEFEXPLOSION.GUID = QD_GUID_DEBUGTAMA; // sees the DEBUGTAMA of this pass
    p.DEFSEEXP.GUID = 7;
    // DEBUGTAMA now picks up the explosion left by the first pass, and DEFEXPLOSION, which points
    // back at DEBUGTAMA, receives it in turn. The circular reference settles because each setting
    // reads whatever pointer is there at its moment in the pass.
    p.Link();
    EXPECT_EQ(p.DEBUGTAMA.mng, explosion);
    EXPECT_EQ(p.DEFEXPLOSION.mng, explosion);
    EXPECT_EQ(p.DEFSEEXP.mng, sound);
    EXPECT_EQ(p.SEPAUSE.mng, sound);
    EXPECT_EQ(p.DEFSTAGE.mng, nullptr);
    EXPECT_EQ(p.FindMng(QD_GUID_DEBUGTAMA), explosion) << "FindMng itself makes no kind test";

    // With an ordinary GUID in DEBUGTAMA, one pass is enough: DEFEXPLOSION comes later and follows
    // it to the bullet.
    p.DEBUGTAMA.GUID = 5;
    p.Link();
    EXPECT_EQ(p.DEBUGTAMA.mng, bullet);
    EXPECT_EQ(p.DEFEXPLOSION.mng, bullet);
    EXPECT_EQ(p.FindMng(QD_GUID_DEFEXPLOSION), bullet);
}

TEST(QD_PROJECT, LinkTreatsAGuidOfTheWrongKindAsNone) {
    QD_PROJECT p;
    QD_MNG* stage = Make(p, QD_KIND_STAGE, 1);
    Make(p, QD_KIND_SOUND, 2);
    QD_MNG* sprite = Make(p, QD_KIND_SPRITE, 3);
    Make(p, QD_KIND_FONT, 4);
    QD_MNG* layout = Make(p, QD_KIND_LAYOUT, 5);
    // A manager whose stored kind number lies about its class still resolves by its class.
    stage->kind = QD_KIND_SOUND;
    p.STAGETITLE.GUID = 1;
    p.DEFSEEXP.GUID = 1;
    p.SYSTEMFONT.GUID = 5;
    p.MAINLAYOUT.GUID = 5;
    p.OVERBGM.GUID = 2;
    p.stages.Add({1, nullptr});
    p.stages.Add({2, nullptr});
    p.sprites.Add({3, nullptr});
    p.sprites.Add({4, nullptr});
    // GUID 3 exists but is a sprite, so the player entry keeps its GUID and gets a null pointer,
    // while the sprites list accepts the same GUID.
    p.players.Add({3, nullptr});

    p.Link();
    EXPECT_EQ(p.STAGETITLE.mng, stage);
    EXPECT_EQ(p.DEFSEEXP.mng, nullptr);
    EXPECT_EQ(p.SYSTEMFONT.mng, nullptr);
    EXPECT_EQ(p.MAINLAYOUT.mng, layout);
    EXPECT_EQ(p.OVERBGM.mng, nullptr) << "a sound is not music";
    EXPECT_EQ(p.stages[0].mng, stage);
    EXPECT_EQ(p.stages[1].mng, nullptr);
    EXPECT_EQ(p.sprites[0].mng, sprite);
    EXPECT_EQ(p.sprites[1].mng, nullptr);
    EXPECT_EQ(p.players[0].mng, nullptr);
    EXPECT_EQ(p.sprites[0].Get<QD_SPRITE>(), sprite);
}

namespace {

// Records its Link and what the project had resolved by then.
class LinkProbe : public QD_MNG {
public:
    // The vector is held by reference, so it must still exist whenever Link runs.
    LinkProbe(std::vector<int>& order, int id) : m_order(order), m_id(id) {}
    void Link() override {
        m_order.push_back(m_id);
        // Reads through owner and the first stage entry, so the test has to set both before
        // calling Link.
        sawStage = owner->stages[0].mng;
    }
    QD_MNG* sawStage = nullptr;

private:
    std::vector<int>& m_order;
    int m_id;
};

} // namespace

TEST(QD_PROJECT, LinkRunsManagerLinksInListOrderAfterTheSettings) {
    QD_PROJECT p;
    std::vector<int> order;
    QD_MNG* stage = Make(p, QD_KIND_STAGE, 1);
    auto* a = new LinkProbe(order, 1);
    auto* b = new LinkProbe(order, 2);
    for (LinkProbe* probe : {a, b}) {
        // The probes bypass CreateMng, so the owner must be set by hand before Link reads through
        // it. The project's list then holds the pointers, and the test does not delete them.
        probe->owner = &p;
        p.managers.Add(probe);
    }
    p.stages.Add({1, nullptr});
    p.Link();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // A null here would mean that the manager links ran before the stage list was resolved.
    EXPECT_EQ(a->sawStage, stage);
}
