// QD_PLAYER and its records: stored form, older buttons, derived rotations, bounds, links and the
// object list.
#include "QD/qd_player.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "mng_round_trip.hpp"
#include "counting_mng.hpp"
#include "ref_list_guids.hpp"

namespace {

// The shot lives behind a unique_ptr, so the returned reference stays valid when the vector grows.
// It ends when the shot is removed or the weapon is loaded again.
QD_PLAYER_SHOT& AddShot(QD_PLAYER_WEAPON& weapon, std::int32_t character) {
    weapon.shots.push_back(std::make_unique<QD_PLAYER_SHOT>());
    weapon.shots.back()->OBJGUID.GUID = character;
    return *weapon.shots.back();
}

QD_PLAYER_WEAPON& AddWeapon(QD_PLAYER& ship, std::int32_t kind) {
    ship.weapons.push_back(std::make_unique<QD_PLAYER_WEAPON>());
    ship.weapons.back()->KIND = kind;
    return *ship.weapons.back();
}

} // namespace

// Fills single slots well inside the tables and not just slot 0, so that a key written with the
// wrong index shows up as a lost value.
TEST(QD_PLAYER, SaveLoadSaveGivesTheSameBytes) {
    QD_PLAYER ship;
    ship.GUID = 30;
    ship.TITLE = "ship";
    ship.OBJGUID.GUID = 31;
    ship.DEADITEMGUID.GUID = 32;
    ship.POWSPRITE.GUID = 33;
    ship.MAXSPEED = 3;
    ship.MAXOPTION = 4;
    ship.INITOPTION = 1;
    // The top bit is set, so the value lies above INT32_MAX and must come back without losing or
    // changing that bit.
    ship.COLOR1 = 0x80FF00FFu;
    ship.SPEEDLOOP = true;
    // An absent DISABLE90 loads as true, so false survives only if Save writes the key.
    ship.DISABLE90 = false;
    ship.speeds[2] = {150, 300, 450};
    ship.PATTERN[8] = 9;
    ship.SPDRATIO[5] = 71;
    ship.BUTTON[14] = 24;
    QD_PLAYER_WEAPON& main = AddWeapon(ship, 0);
    main.SKIP = true;
    QD_PLAYER_SHOT& shot = AddShot(main, 40);
    shot.OFFSETX = -3;
    shot.SPEEDY = -800;
    shot.GAUGESEL = 2;
    AddShot(main, 41).SNDGUID.GUID = 42;
    AddWeapon(ship, 2).NAME = "bomb";
    ship.pows.push_back(std::make_unique<QD_PLAYER_POW>());
    ship.pows[0]->ITEM_ENABLED[15] = true;
    ship.pows[0]->ITEM_PARAM[15] = -5;
    ship.pows[0]->ITEMGAUGE = 2;
    ship.gauges[1].TITLE = "heat";
    ship.gauges[1].MINEFFECT[5] = true;
    ship.gauges[1].INCREMENT[10] = 3;
    ship.options[7].TYPE = 3;
    ship.options[7].SWITCHNUM = 2;
    // The order is x, y, angle, speed.
    ship.options[7].placements[3] = {-1, 2, 270, 150};

    const std::unique_ptr<QD_PLAYER> loaded = ExpectStableRoundTrip(ship);
    ASSERT_EQ(loaded->weapons.size(), 2u);
    ASSERT_EQ(loaded->weapons[0]->shots.size(), 2u);
    EXPECT_EQ(loaded->weapons[0]->shots[1]->SNDGUID.GUID, 42);
    EXPECT_EQ(loaded->weapons[1]->NAME, "bomb");
    EXPECT_EQ(loaded->weapons[1]->KIND, 2);
    EXPECT_EQ(loaded->speeds[2].fast, 450);
    EXPECT_EQ(loaded->SPDRATIO[5], 71);
    EXPECT_EQ(loaded->BUTTON[14], 24) << "a version-2 ship keeps its buttons";
    EXPECT_EQ(loaded->COLOR1, 0x80FF00FFu);
    EXPECT_FALSE(loaded->DISABLE90);
    EXPECT_EQ(loaded->pows[0]->ITEM_PARAM[15], -5);
    EXPECT_EQ(loaded->gauges[1].TITLE, "heat");
    EXPECT_EQ(loaded->options[7].placements[3].angle, 270);

    // A new ship has defaults that differ from what absent keys load as, for example BOMBMUTEK 120
    // against 0. Its untouched values must therefore be written out as well.
    QD_PLAYER fresh;
    ExpectStableRoundTrip(fresh);
}

// There are two sets of defaults that must not be merged: the values of a newly constructed
// record, and those a loader uses for a key the data leaves out. The first half checks
// construction, the second loads a nearly empty node.
TEST(QD_PLAYER, AbsentKeysDifferFromANewShip) {
    const QD_PLAYER fresh;
    EXPECT_EQ(fresh.BOMBMUTEK, 120);
    EXPECT_EQ(fresh.DEADMUTEK, 120);
    EXPECT_EQ(fresh.BUTTON[0], 1);
    EXPECT_EQ(fresh.BUTTON[1], 0);
    EXPECT_EQ(fresh.gauges[0].MAX, 100);
    EXPECT_EQ(fresh.options[1].placements[1].x, 64);
    // The rotated copy already matches on construction, before any Load: x = 64 becomes y = 64
    // under the quarter turn (-y, x).
    EXPECT_EQ(fresh.options[1].rotated[1].y, 64);
    const QD_PLAYER_WEAPON weapon;
    EXPECT_EQ(weapon.NAME, "\x90\x56\x95\x90\x8A\xED");
    EXPECT_EQ(weapon.MAXPOWER, 7);
    const QD_PLAYER_SHOT shot;
    EXPECT_EQ(shot.POWER, 1);
    EXPECT_EQ(shot.SWINGTIME, 60);

    QD_NODE node;
    node.WriteInt("WEAPONNUM", 1);
    node.WriteInt("POWNUM", 1);
    // The weapon announces one shot and the ship one POW record, but neither child exists. Both
    // records must still be made, with the values for absent keys.
    node.CreateIndexedChild("WEAPON", 0)->WriteInt("BULLETNUM", 1);
    QD_PLAYER ship;
    ship.Load(node);
    EXPECT_EQ(ship.BOMBMUTEK, 0);
    EXPECT_EQ(ship.BUTTON[0], 0);
    // These keys do not fall back to 0 when absent: DISABLE90 is true, COLOR0 has all bits set,
    // each speed ratio is 100 and SWITCHNUM is 4.
    EXPECT_TRUE(ship.DISABLE90);
    EXPECT_EQ(ship.COLOR0, 0xFFFFFFFFu);
    for (std::int32_t ratio : ship.SPDRATIO) {
        EXPECT_EQ(ratio, 100);
    }
    EXPECT_EQ(ship.gauges[2].MAX, 0);
    EXPECT_EQ(ship.options[0].SWITCHNUM, 4);
    EXPECT_EQ(ship.options[0].TRACEDELAY, 0);
    EXPECT_EQ(ship.options[0].placements[1].x, 0);
    ASSERT_EQ(ship.weapons.size(), 1u);
    EXPECT_EQ(ship.weapons[0]->NAME, "");
    EXPECT_EQ(ship.weapons[0]->MAXPOWER, 0);
    ASSERT_EQ(ship.weapons[0]->shots.size(), 1u);
    EXPECT_EQ(ship.weapons[0]->shots[0]->POWER, 0);
    EXPECT_EQ(ship.weapons[0]->shots[0]->SWINGTIME, 0);
    ASSERT_EQ(ship.pows.size(), 1u);
    EXPECT_EQ(ship.pows[0]->NAME, "");
}

TEST(QD_PLAYER, OldButtonNumbersAreRenumbered) {
    // The samples sit at the edges of the ranges. Up to 10 a number stays, 11 to 18 move up by 6
    // (11 to 17, 18 to 24), 19 to 24 move down by 8 (19 to 11, 24 to 16), and the values outside,
    // 25 and -1, become 0.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0}, {10, 10}, {11, 17}, {12, 18}, {18, 24}, {19, 11}, {20, 12}, {24, 16}, {25, 0}, {-1, 0},
    };
    for (const auto& [stored, loaded] : cases) {
        for (const std::int32_t version : {0, 1, 2}) {
            QD_NODE node;
            // For version 0 the key is left out, so a ship without VER must be treated as an old
            // one.
            if (version > 0) {
                node.WriteInt("VER", version);
            }
            node.WriteInt("BUTTON03", stored);
            QD_PLAYER ship;
            ship.Load(node);
            // From version 2 on, the stored number is kept as it is, even 25 or -1; only older
            // data goes through the renumbering.
            EXPECT_EQ(ship.BUTTON[3], version < 2 ? loaded : stored) << stored << " version " << version;
        }
    }
}

TEST(QD_PLAYER, RotatedCopiesAreDerivedOnLoad) {
    QD_NODE node;
    node.WriteInt("OFFSETX", 10);
    node.WriteInt("OFFSETY", -20);
    node.WriteInt("SPEEDX", 0);
    node.WriteInt("SPEEDY", -800);
    QD_PLAYER_SHOT shot;
    shot.Load(node);
    // A quarter turn takes (x, y) to (-y, x): offset (10, -20) gives (20, 10) and speed (0, -800)
    // gives (800, 0).
    EXPECT_EQ((std::pair{shot.rotatedOffsetX, shot.rotatedOffsetY}), (std::pair{20, 10}));
    EXPECT_EQ((std::pair{shot.rotatedSpeedX, shot.rotatedSpeedY}), (std::pair{800, 0}));

    QD_NODE optionNode;
    optionNode.WriteInt("OFFSET_X01", 40);
    optionNode.WriteInt("OFFSET_Y01", -8);
    optionNode.WriteInt("OFFSET_ANG01", 30);
    optionNode.WriteInt("OFFSET_SPD01", 250);
    QD_PLAYER_OPTION option;
    option.Load(optionNode);
    const QD_PLAYER_OPTION::Placement& rotated = option.rotated[1];
    // The position turns from (40, -8) to (8, 40) and the angle grows by 90, from 30 to 120. The
    // speed has no direction of its own and stays 250.
    EXPECT_EQ((std::array{rotated.x, rotated.y, rotated.angle, rotated.speed}), (std::array{8, 40, 120, 250}));
    // Placement 0 has no keys, so its angle reads as 0 and the rotated copy still gets its 90.
    EXPECT_EQ(option.rotated[0].angle, 90);
}

TEST(QD_PLAYER, RotationOfExtremeValuesWrapsAt32Bits) {
    // (-y, x) and angle + 90 in 32 bits, as the platform computes them: -INT_MIN is INT_MIN and
    // INT_MAX + 90 wraps to INT_MIN + 89.
    struct Case {
        // The stored value is written to both x and y, so one load shows both halves of the turn:
        // the new x is the negated value, the new y is the value itself.
        std::int32_t stored, negated, plus90;
    };
    // The expected results are written out because negating INT32_MIN or adding past INT32_MAX in
    // a signed int is undefined in C++. The last two rows sit on either side of the wrap:
    // INT32_MAX - 90 plus 90 just fits, INT32_MAX - 89 plus 90 does not.
    const Case cases[] = {
        {0, 0, 90},
        {INT32_MIN, INT32_MIN, INT32_MIN + 90},
        {INT32_MIN + 1, INT32_MAX, INT32_MIN + 91},
        {INT32_MAX, -INT32_MAX, INT32_MIN + 89},
        {INT32_MAX - 89, -(INT32_MAX - 89), INT32_MIN},
        {INT32_MAX - 90, -(INT32_MAX - 90), INT32_MAX},
    };
    for (const Case& c : cases) {
        QD_NODE shotNode;
        shotNode.WriteInt("OFFSETX", c.stored);
        shotNode.WriteInt("OFFSETY", c.stored);
        shotNode.WriteInt("SPEEDY", c.stored);
        QD_PLAYER_SHOT shot;
        shot.Load(shotNode);
        EXPECT_EQ((std::array{shot.rotatedOffsetX, shot.rotatedOffsetY, shot.rotatedSpeedX}),
                  (std::array{c.negated, c.stored, c.negated}))
            << c.stored;

        QD_NODE optionNode;
        optionNode.WriteInt("OFFSET_X03", c.stored);
        optionNode.WriteInt("OFFSET_Y03", c.stored);
        optionNode.WriteInt("OFFSET_ANG03", c.stored);
        QD_PLAYER_OPTION option;
        option.Load(optionNode);
        const auto& last = option.rotated[3];
        EXPECT_EQ((std::array{last.x, last.y, last.angle}), (std::array{c.negated, c.stored, c.plus90})) << c.stored;
    }
}

TEST(QD_PLAYER, TableIndicesFromTheDataAreBounded) {
    // SWITCHNUM: 0 or less reads as 4, above 4 as 4.
    for (const auto& [stored, loaded] : {std::pair{-1, 4}, {0, 4}, {1, 1}, {4, 4}, {9, 4}}) {
        QD_NODE node;
        node.WriteInt("SWITCHNUM", stored);
        QD_PLAYER_OPTION option;
        option.Load(node);
        EXPECT_EQ(option.SWITCHNUM, loaded) << stored;
    }
    // GAUGESEL outside 0 to 3 requires no gauge; ITEMGAUGE is clamped to the three gauges.
    for (const auto& [stored, loaded] : {std::pair{-1, 0}, {3, 3}, {4, 0}}) {
        QD_NODE node;
        node.WriteInt("GAUGESEL", stored);
        QD_PLAYER_SHOT shot;
        shot.Load(node);
        EXPECT_EQ(shot.GAUGESEL, loaded) << stored;
    }
    for (const auto& [stored, loaded] : {std::pair{-2, 0}, {2, 2}, {3, 2}}) {
        QD_NODE node;
        node.WriteInt("ITEMGAUGE", stored);
        QD_PLAYER_POW pow;
        pow.Load(node);
        EXPECT_EQ(pow.ITEMGAUGE, loaded) << stored;
    }

    QD_NODE node;
    node.WriteInt("VER", 2);
    node.WriteInt("MAXSPEED", 9);
    node.WriteInt("MAXOPTION", 12);
    node.WriteInt("INITOPTION", -3);
    // Kinds 5 and -1 have no row and must be dropped, while 0, 4 and 1 stay. OPTIONID holds the
    // stored position, so the survivors can be told apart: 0, 2 and 4.
    const std::int32_t kinds[] = {0, 5, 4, -1, 1};
    node.WriteInt("WEAPONNUM", 5);
    for (std::int32_t i = 0; i < 5; ++i) {
        QD_NODE* weapon = node.CreateIndexedChild("WEAPON", i);
        weapon->WriteInt("KIND", kinds[i]);
        weapon->WriteInt("OPTIONID", i);
    }
    QD_PLAYER ship;
    ship.Load(node);
    // The three limits are clamped instead of rejected: 9 becomes 7, 12 becomes 8 and -3 becomes
    // 0.
    EXPECT_EQ(ship.MAXSPEED, 7);
    EXPECT_EQ(ship.MAXOPTION, 8);
    EXPECT_EQ(ship.INITOPTION, 0);
    // Weapons of no weapon row are left out; the others keep their order.
    ASSERT_EQ(ship.weapons.size(), 3u);
    EXPECT_EQ(ship.weapons[0]->OPTIONID, 0);
    EXPECT_EQ(ship.weapons[1]->OPTIONID, 2);
    EXPECT_EQ(ship.weapons[2]->OPTIONID, 4);
}

TEST(QD_PLAYER, WeaponWithoutBulletCountHasNoShots) {
    QD_NODE node;
    // The child is there but BULLETNUM is not, and the count decides. The shot added by hand below
    // must vanish too, since Load replaces the list.
    node.CreateIndexedChild("BULLET", 0)->WriteInt("OBJGUID", 5);
    QD_PLAYER_WEAPON weapon;
    AddShot(weapon, 1);
    weapon.Load(node);
    EXPECT_TRUE(weapon.shots.empty());
}

TEST(QD_PLAYER, LinkAndObjectListDriveTheMediaProtocol) {
    QD_PROJECT project;
    auto* character = new COUNTING_MNG<>(500);
    auto* bullet = new COUNTING_MNG<>(501);
    auto* sound = new COUNTING_MNG<>(502);
    auto* sprite = new COUNTING_MNG<>(503);
    auto* option = new COUNTING_MNG<>(504);
    auto* gaugeMin = new COUNTING_MNG<>(505);
    for (QD_MNG* mng : std::initializer_list<QD_MNG*>{character, bullet, sound, sprite, option, gaugeMin}) {
        // These managers are made with new, so the test sets the owner and adds them to the
        // project itself. The ship from CreateMng gets neither step here.
        mng->owner = &project;
        project.managers.Add(mng);
    }
    auto* ship = QD_MngCast<QD_PLAYER>(project.CreateMng(QD_KIND_PLAYER));
    ship->OBJGUID.GUID = 500;
    ship->DEADITEMGUID.GUID = 999; // names nothing, listed anyway
    ship->POWSPRITE.GUID = 503;
    QD_PLAYER_WEAPON& weapon = AddWeapon(*ship, 0);
    AddShot(weapon, 501).SNDGUID.GUID = 502;
    AddShot(weapon, 501);
    AddShot(weapon, 998); // unresolved shot character: left out
    ship->gauges[1].MINOBJGUID.GUID = 505;
    ship->options[6].OBJECTGUID0.GUID = 504;
    ship->pows.push_back(std::make_unique<QD_PLAYER_POW>());
    ship->pows[0]->SEGUID.GUID = 502;

    EXPECT_TRUE(ship->IsReady()) << "an empty object list is ready";
    // Link turns the GUIDs into pointers and has to run before CollectObjects, which leaves out a
    // shot whose character did not resolve.
    project.Link();
    EXPECT_EQ(ship->OBJGUID.mng, character);
    EXPECT_EQ(ship->weapons[0]->shots[0]->SNDGUID.mng, sound);
    EXPECT_EQ(ship->pows[0]->SEGUID.mng, sound);
    EXPECT_EQ(ship->gauges[1].MINOBJGUID.mng, gaugeMin);

    ship->CollectObjects();
    // The order is the ship's own three references, then the shots, the gauges and the options.
    // The unresolved 999 stays because it is the ship's own reference, while the shot's 998 is
    // dropped; 501 appears once per shot.
    EXPECT_EQ(Guids(ship->objects), (std::vector<std::int32_t>{500, 999, 503, 501, 501, 505, 504}));
    ship->Acquire();
    EXPECT_EQ(bullet->acquired, 1) << "once for the list, however often it names it";
    EXPECT_EQ(sound->acquired, 0) << "fire sounds are not collected";
    // The bullet stands before the option in the list, so polling has to end before it reaches the
    // option.
    bullet->ready = false;
    EXPECT_FALSE(ship->IsReady());
    EXPECT_EQ(option->polled, 0) << "stops at the first asset not ready";
    bullet->ready = true;
    EXPECT_TRUE(ship->IsReady());
    ship->Finish();
    ship->Release();
    // Finish and Release follow the same rule as Acquire: one call per manager, although the list
    // names the bullet twice.
    EXPECT_EQ(bullet->finished, 1);
    EXPECT_EQ(bullet->released, 1);
    EXPECT_EQ(sprite->released, 1);

    ship->Clear();
    EXPECT_EQ(ship->OBJGUID.GUID, 0);
    EXPECT_EQ(ship->gauges[1].MINOBJGUID.GUID, 0);
    EXPECT_EQ(ship->options[6].OBJECTGUID0.GUID, 0);
    EXPECT_TRUE(ship->weapons.empty());
    EXPECT_EQ(ship->objects.Count(), 0);
}
