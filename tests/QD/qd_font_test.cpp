// QD_FONT: keys, the link to its sprite, the forwarded media protocol and the cell measurement.
#include "QD/qd_font.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "mng_round_trip.hpp"

namespace {

// A sprite that counts the protocol calls reaching it.
class CountingSprite : public QD_SPRITE {
public:
    // These overrides count without calling the base class, so the tests see the forwarded calls
    // and no sprite media is involved.
    void Acquire() override { ++acquires; }
    void Release() override { ++releases; }
    void Finish() override { ++finishes; }
    bool IsReady() override { return ready; }

    int acquires = 0, releases = 0, finishes = 0;
    bool ready = false;
};

// Stands in for CreateMng where a test needs its own subclass or a fixed GUID. The owner has to be
// set by hand here, since CreateMng is bypassed.
template <class T>
T* AddManager(QD_PROJECT& project, std::int32_t guid) {
    auto* mng = new T;
    mng->GUID = guid;
    mng->owner = &project;
    project.managers.Add(mng); // owned by the project
    return mng;
}

} // namespace

TEST(QD_FONT, DefaultsOfTheFactoryAndOfAnEmptyNode) {
    QD_PROJECT project;
    auto* font = QD_MngCast<QD_FONT>(project.CreateMng(QD_KIND_FONT));
    EXPECT_EQ(font->SPRITEGUID, 0);
    EXPECT_EQ(font->STARTPTN, 1);
    EXPECT_EQ(font->ENDPTN, 96);
    EXPECT_EQ(font->KERNINGX, 0);
    EXPECT_EQ(font->sprite, nullptr);
    EXPECT_EQ(font->cellWidth, 0);

    // Values other than the defaults go in first, so the checks after Load show that an empty node
    // resets them. STARTPTN returns to 1, not to 0.
    font->SPRITEGUID = 5;
    font->STARTPTN = 7;
    font->KERNINGY = 3;
    font->Load(QD_NODE::Empty());
    EXPECT_EQ(font->SPRITEGUID, 0);
    EXPECT_EQ(font->STARTPTN, 1);
    EXPECT_EQ(font->ENDPTN, 96);
    EXPECT_EQ(font->KERNINGY, 0);
}

TEST(QD_FONT, SaveLoadSaveGivesTheSameBytes) {
    QD_FONT font;
    font.TITLE = "score";
    font.SPRITEGUID = 44;
    // A start of 0 and a negative count are unusable for measuring, yet they must be stored as
    // they are; the limits apply in MeasureCell, not in Save or Load.
    font.STARTPTN = 0;
    font.ENDPTN = -2;
    font.KERNINGX = -1;
    font.KERNINGY = 6;
    const auto copy = ExpectStableRoundTrip(font);
    EXPECT_EQ(copy->SPRITEGUID, 44);
    EXPECT_EQ(copy->STARTPTN, 0) << "a stored 0 is not the absent key's 1";
    EXPECT_EQ(copy->ENDPTN, -2);
    EXPECT_EQ(copy->KERNINGX, -1);
    EXPECT_EQ(copy->KERNINGY, 6);

    QD_NODE saved;
    font.Save(saved);
    EXPECT_TRUE(EndsWithKeys(saved, {"EDIT", "SPRITEGUID", "STARTPTN", "ENDPTN", "KERNINGX", "KERNINGY"}));
}

// The cell is the box around all measured patterns once their centres are laid on one point. A
// pattern spans -CX to RW - CX across and -CY to RH - CY down. For the whole list that gives -6 to
// 16, a width of 22, and -9 to 25, a height of 34, which is larger than any single pattern.
TEST(QD_FONT, CellMeasurement) {
    // 50 patterns, all 8 x 10 centred at (4, 5) except pattern 50, which reaches further right and
    // down, and pattern 3, which reaches further left and up.
    std::vector<QD_FONT_PATTERN> fifty(50, QD_FONT_PATTERN{8, 10, 4, 5});
    fifty[2] = {8, 10, 6, 9};   // left -6, top -9
    fifty[49] = {20, 30, 4, 5}; // right 16, bottom 25
    // The first pattern spans -5 to 5 and the second 0 to 12, so together they are 17 wide
    // although neither exceeds 12.
    const std::vector<QD_FONT_PATTERN> pair = {{10, 4, 5, 0}, {12, 4, 0, 0}};
    constexpr float kHuge = std::numeric_limits<float>::max();
    const std::vector<QD_FONT_PATTERN> wild = {{kHuge, kHuge, -kHuge, -kHuge}}; // right and bottom overflow
    // 2^31 - 128, the float below 2^31.
    const std::vector<QD_FONT_PATTERN> edge = {{2147483520.0f, 2147483520.0f, 0.0f, 0.0f}};
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

    struct Case {
        const char* name;
        const std::vector<QD_FONT_PATTERN>* patterns;
        // start counts patterns from 1, so 50 is the last usable start in a list of fifty. count
        // is a number of patterns, not the index of the last one, although it is stored in ENDPTN.
        std::int32_t start, count;
        std::int32_t width, height;
    };
    const Case cases[] = {
        {"stops at the first missing pattern", &fifty, 1, 96, 22, 34},
        {"count limits the patterns", &fifty, 1, 2, 8, 10},
        {"start past the left-most pattern", &fifty, 4, 96, 20, 30},
        {"start 0 measures nothing", &fifty, 0, 96, 0, 0},
        {"negative start measures nothing", &fifty, -3, 96, 0, 0},
        {"count 0 measures nothing", &fifty, 1, 0, 0, 0},
        {"start beyond the patterns", &fifty, 51, 96, 0, 0},
        {"from -5 to 12", &pair, 1, 96, 17, 4},
        {"no overflow at the int32 end", &fifty, kMax, kMax, 0, 0},
        {"sizes beyond int32 convert to INT_MIN", &wild, 1, 1, kMin, kMin},
        {"the largest size that converts", &edge, 1, 1, 2147483520, 2147483520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QD_FONT font;
        font.STARTPTN = c.start;
        font.ENDPTN = c.count;
        // 77 is no expected result, so the zero cases prove that MeasureCell writes both sizes
        // even when it measures nothing.
        font.cellWidth = font.cellHeight = 77;
        font.MeasureCell(*c.patterns);
        EXPECT_EQ(font.cellWidth, c.width);
        EXPECT_EQ(font.cellHeight, c.height);
    }
}

TEST(QD_FONT, LinksOnlyToASpriteAndForwardsTheProtocolToIt) {
    QD_PROJECT project;
    auto* sprite = AddManager<CountingSprite>(project, 10);
    auto* sound = AddManager<QD_SOUND>(project, 11);
    sound->SOUNDNAME = "se.wav";
    auto* font = QD_MngCast<QD_FONT>(project.CreateMng(QD_KIND_FONT));

    // Without a sprite: always ready, nothing forwarded.
    font->Acquire();
    font->Finish();
    font->Release();
    EXPECT_TRUE(font->IsReady());

    // Setting the GUID alone changes nothing; the pointer used for forwarding is looked up in
    // Link, which has to run again after each change of SPRITEGUID.
    font->SPRITEGUID = 10;
    font->cellWidth = 9;
    font->Link();
    EXPECT_EQ(font->sprite, sprite);
    EXPECT_EQ(font->cellWidth, 0) << "Link starts the cell afresh";
    font->Acquire();
    font->Acquire();
    // The answer comes from the sprite at the time of the call, so changing its flag changes the
    // font's answer without a new Link.
    EXPECT_FALSE(font->IsReady());
    sprite->ready = true;
    EXPECT_TRUE(font->IsReady());
    font->Finish();
    font->Release();
    EXPECT_EQ(sprite->acquires, 2) << "the font holds no count of its own";
    EXPECT_EQ(sprite->finishes, 1);
    EXPECT_EQ(sprite->releases, 1);

    // A GUID that names a sound is none: nothing reaches the sound.
    font->SPRITEGUID = 11;
    font->Link();
    EXPECT_EQ(font->sprite, nullptr);
    font->Acquire();
    // The lookup finds a manager with this GUID but of the wrong kind, so the link stays null, the
    // count stays at 0 and the font behaves as it does without a sprite.
    EXPECT_EQ(sound->media.References(), 0);
    EXPECT_TRUE(font->IsReady());

    // A font naming itself is none too, so the protocol cannot recurse.
    font->SPRITEGUID = font->GUID;
    font->Link();
    EXPECT_EQ(font->sprite, nullptr);
    // With a link to itself this call would forward to itself without end; returning at all is the
    // check.
    font->Acquire();

    QD_FONT orphan; // no project
    orphan.SPRITEGUID = 10;
    // Without an owner there is no list of managers to search, so Link must cope with a null
    // project and leave the sprite null.
    orphan.Link();
    EXPECT_EQ(orphan.sprite, nullptr);
}

TEST(QD_FONT, MeasuresTheLinkedSpritesPatternsThroughTheProjectReader) {
    // Patterns 2 and 3 are measured (STARTPTN 2, ENDPTN 2); patterns 1 and 4 would widen the cell.
    QD_NODE root;
    {
        // The editor project lives in its own block and is destroyed before the second one loads,
        // so what the second project knows has to come from the node tree.
        QD_PROJECT editor;
        auto* sheet = QD_MngCast<QD_SPRITE>(editor.CreateMng(QD_KIND_SPRITE));
        // Pattern 2 spans -5 to 5 and 0 to 4, pattern 3 spans 0 to 12 and -1 to 5, which gives the
        // 17 by 6 checked at the end. Including pattern 1 would stretch the left edge to -50, and
        // pattern 4 the right edge to 90.
        for (const QD_FONT_PATTERN& size : {QD_FONT_PATTERN{100, 100, 50, 50}, QD_FONT_PATTERN{10, 4, 5, 0},
                                            QD_FONT_PATTERN{12, 6, 0, 1}, QD_FONT_PATTERN{90, 90, 0, 0}}) {
            QD_SPRITE_PATTERN& pattern = sheet->patterns.emplace_back();
            pattern.RW = size.RW;
            pattern.RH = size.RH;
            pattern.CX = size.CX;
            pattern.CY = size.CY;
        }
        auto* font = QD_MngCast<QD_FONT>(editor.CreateMng(QD_KIND_FONT));
        // The link is saved as a number, so the loaded sprite must come back with the same GUID
        // for the font to find it.
        font->SPRITEGUID = sheet->GUID;
        font->STARTPTN = 2;
        font->ENDPTN = 2;
        sheet->Save(*root.CreateChild("MNG_01_0000"));
        font->Save(*root.CreateChild("MNG_12_0000"));
        // Each count goes with the children that carry the same two digits: one MNG_01 child for
        // the sprite and one MNG_12 child for the font.
        root.WriteInt("MNGNUM_01", 1);
        root.WriteInt("MNGNUM_12", 1);
    }
    QD_PROJECT project;
    project.runtimeMode = true;
    project.Load(root);
    // The pointer and the cell size are not among the font's saved keys, so both have to be worked
    // out again after Load.
    project.Link();
    ASSERT_EQ(project.managers.Count(), 2);
    auto* font = QD_MngCast<QD_FONT>(project.managers[1]);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->sprite, project.managers[0]);
    EXPECT_EQ(font->cellWidth, 17) << "from -5 to 12";
    EXPECT_EQ(font->cellHeight, 6) << "from -1 to 5";
}
