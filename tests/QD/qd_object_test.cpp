// Character definitions with their joints, physics shapes and drawing-effect settings.
#include "QD/qd_object.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "QD/qd_font.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "mng_round_trip.hpp"

namespace {

// The object is loaded on its own, without a project and without Link, so tests that use this
// helper see plain loaded values and no resolved references.
std::unique_ptr<QD_OBJECT> Loaded(const QD_NODE& node) {
    auto object = std::make_unique<QD_OBJECT>();
    object->Load(node);
    return object;
}

// A sprite that records the media calls it gets.
class LoggingSprite : public QD_SPRITE {
public:
    // The log is held by reference, so several sprites can write to one list and the order of
    // calls between them can be checked. The vector has to stay alive as long as the sprite makes
    // calls.
    LoggingSprite(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void Acquire() override { m_log.push_back("acquire " + m_name); }
    void Release() override { m_log.push_back("release " + m_name); }
    // The query itself is logged too, which lets a test see where a caller stopped asking.
    bool IsReady() override {
        m_log.push_back("ready? " + m_name);
        return ready;
    }
    void Finish() override { m_log.push_back("finish " + m_name); }
    // Public so that a test can switch the answer between two calls.
    bool ready = true;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

} // namespace

// Fields get values that differ from what a load without keys would give, so a key lost on saving
// or loading shows up as a changed value or as different bytes.
TEST(QD_OBJECT, SaveLoadSaveGivesTheSameBytes) {
    QD_OBJECT object;
    object.GUID = 31;
    object.TITLE = "boss";
    object.ATTRIB = 0x00FF0013u;
    object.role = QD_OBJKIND_USER;
    object.KINDATK = 0xFFFF;
    object.KINDPRIO = 9;
    object.PARAM[1] = 500;
    object.PARAM[10] = -3;
    object.items[15] = {true, -7};
    object.STRING = "ITEM BONUS %5d";
    // The middle value 3 would not survive the migration of older data, which puts 65 there, so
    // the saved version must be one that is loaded without that step.
    object.STRWORK = {64, 3, 65};
    object.ASPILSPEED = 12;
    object.MOVFILE = "intro.qdmv";
    object.B2_ENABLE = true;
    object.B2_DENSITY = 2.5f;
    // Only the GUID matters here, since the pointer is filled in by Link. The negative GUID stands
    // for a project default and must be stored as it is, not resolved or clamped.
    object.sprites.Add({5, nullptr});
    object.sprites.Add({-20, nullptr});
    object.scripts.Add({9, nullptr});
    object.BORN.CONTROL = QD_OBJECT_BORN::kTrace;
    // Joint 0 keeps its creation values on purpose. Its MAXDIS of 1000 must come back below, while
    // a joint whose key is absent loads 0, so the saver has to write creation values as well.
    object.BORN.joints.resize(2);
    object.BORN.joints[1].OBJECTGUID = 44;
    object.EFFDIVX = 4;
    object.EFFDIVY = 2;
    // The loop index is the effect kind, so the effect at position 3 is the aspect one, as the
    // cast further down relies on.
    for (std::int32_t kind = 0; kind < 4; ++kind) {
        object.effects.push_back(QD_OBJECT_EFF::Create(kind));
    }
    object.effects[1]->enabled = false;
    QD_OBJECT_SHAPE polygon;
    polygon.TYPE = QD_OBJECT_SHAPE::kPolygon;
    // Five points are in use but all eight pairs are filled, so the pairs past NUM are tested as
    // well. For k = 7 the pair is (8, -7).
    polygon.NUM = 5;
    for (std::int32_t k = 0; k < 8; ++k) {
        polygon.SX[k] = k + 1;
        polygon.SY[k] = -k;
    }
    object.shapes.Add(polygon);

    const auto loaded = ExpectStableRoundTrip(object);
    EXPECT_EQ(loaded->ATTRIB, object.ATTRIB);
    EXPECT_EQ(loaded->KINDATK, 0xFFFF);
    EXPECT_EQ(loaded->items[15].value, -7);
    ASSERT_EQ(loaded->sprites.Count(), 2);
    EXPECT_EQ(loaded->sprites[1].GUID, -20);
    ASSERT_EQ(loaded->BORN.joints.size(), 2u);
    EXPECT_EQ(loaded->BORN.joints[0].MAXDIS, 1000);
    EXPECT_EQ(loaded->BORN.joints[1].OBJECTGUID, 44);
    ASSERT_EQ(loaded->effects.size(), 4u);
    EXPECT_FALSE(loaded->effects[1]->enabled);
    EXPECT_EQ(loaded->effects[3]->INDEX, QD_OBJECT_EFF::kAspect);
    EXPECT_EQ(static_cast<QD_OBJECT_ASPECT&>(*loaded->effects[3]).PARAM[0], 100);
    ASSERT_EQ(loaded->shapes.Count(), 1);
    EXPECT_EQ(loaded->shapes[0].SX[7], 8); // every pair is kept, used or not
    EXPECT_EQ(loaded->shapes[0].SY[7], -7);
}

// Defaults for absent keys belong to the loader and may differ from those of a new object:
// KINDPRIO is 3 after construction but 0 after loading an empty node. Making the two agree would
// change how sparse data loads.
TEST(QD_OBJECT, AbsentKeysGiveTheLoadersDefaults) {
    QD_NODE empty;
    const auto object = Loaded(empty);
    EXPECT_EQ(object->KINDPRIO, 0); // a new one has 3
    EXPECT_EQ(object->ASPILSPEED, 6);
    EXPECT_EQ(object->EFFDIVX, 0);
    EXPECT_EQ(object->B2_MASK, 0xFFFF);
    EXPECT_EQ(object->B2_CATE, 1);
    EXPECT_EQ(object->B2_RIGID, 2);
    EXPECT_FLOAT_EQ(object->B2_FRICTION, 0.5f);
    EXPECT_EQ(object->sprites.Count(), 0);
    EXPECT_TRUE(object->BORN.joints.empty());
    EXPECT_EQ(QD_OBJECT().KINDPRIO, 3);
}

// Two separate steps are covered. Below version 2 the first two STRWORK values are replaced by 64
// and 65, and below version 3 attribute bit 23 is added to the input used here, which has bit 17
// set. Version 2 data therefore keeps 16 and 17 but still gains the bit, and version 3 data passes
// unchanged.
TEST(QD_OBJECT, OlderVersionsAreMigrated) {
    struct Case {
        const char* what;
        std::int32_t version; // 0: no key
        std::int32_t work0, work1;
        std::uint32_t attrib;
    };
    const Case cases[] = {
        {"no VER", 0, 64, 65, (1u << 17) | (1u << 23) | 1u},
        {"VER 1", 1, 64, 65, (1u << 17) | (1u << 23) | 1u},
        {"VER 2", 2, 16, 17, (1u << 17) | (1u << 23) | 1u},
        {"VER 3", 3, 16, 17, (1u << 17) | 1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QD_NODE node;
        // Version 0 leaves the key out instead of writing a zero, so the first case covers data
        // without any version, which must load like version 1.
        if (c.version != 0) {
            node.WriteInt("VER", c.version);
        }
        node.WriteInt("STRWORK0", 16);
        node.WriteInt("STRWORK1", 17);
        node.WriteInt("STRWORK2", 18);
        node.WriteInt("ATTRIB", (1 << 17) | 1);
        const auto object = Loaded(node);
        EXPECT_EQ(object->STRWORK[0], c.work0);
        EXPECT_EQ(object->STRWORK[1], c.work1);
        // The third value lies outside the migration and stays 18 in all four cases.
        EXPECT_EQ(object->STRWORK[2], 18);
        EXPECT_EQ(object->ATTRIB, c.attrib);
    }
}

TEST(QD_OBJECT, ModelAndVideoSettingsAreNeverTakenFromTheData) {
    QD_PROJECT project;
    // The model really exists in the same project, so a null pointer after Link means that the
    // loader dropped the reference, not that the lookup found nothing.
    auto* model = project.CreateMng(QD_KIND_MODEL);
    QD_NODE node;
    node.WriteInt("VER", 3);
    node.WriteBool("ENABLE3D", true);
    node.WriteBool("ENABLEMOV", true);
    node.WriteInt("MODEL3D", model->GUID);
    auto* object = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
    object->Load(node);
    object->Link();
    EXPECT_FALSE(object->ENABLE3D);
    EXPECT_FALSE(object->ENABLEMOV);
    EXPECT_EQ(object->MODEL3D, 0);
    EXPECT_EQ(object->model, nullptr);
    QD_NODE saved;
    object->Save(saved);
    // The fallbacks here and below are the opposite of the expected values, so a key missing from
    // the saved node fails the test instead of passing by default.
    EXPECT_FALSE(QD_ReadBool(saved, "ENABLE3D", true));
    EXPECT_FALSE(QD_ReadBool(saved, "ENABLEMOV", true));
    EXPECT_EQ(QD_ReadInt(saved, "MODEL3D", -1), 0);
}

TEST(QD_OBJECT, LegacyShapeComesFirst) {
    struct Case {
        const char* what;
        bool enable;
        bool hasShape;
        std::int32_t shape;
        std::int32_t count;
    };
    // The single B2_SHAPE key adds one shape in front of the two listed ones, giving three, but
    // only if the body is enabled, the key is present and its value is not -2. In the other cases
    // the two listed shapes remain alone.
    const Case cases[] = {
        {"enabled circle", true, true, 1, 3},
        {"disabled body", false, true, 1, 2},
        {"no legacy key", true, false, 0, 2},
        {"legacy none", true, true, -2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QD_NODE node;
        node.WriteBool("B2_ENABLE", c.enable);
        if (c.hasShape) {
            node.WriteInt("B2_SHAPE", c.shape);
        }
        node.WriteInt("B2_SIZE_X", 20);
        node.WriteInt("B2_SHAPENUM", 2);
        // The indexed children share their base name with the single legacy key, and the loader
        // must keep the two apart.
        node.CreateIndexedChild("B2_SHAPE", 0)->WriteInt("TYPE", 2);
        node.CreateIndexedChild("B2_SHAPE", 1)->WriteInt("TYPE", 0);
        const auto object = Loaded(node);
        ASSERT_EQ(object->shapes.Count(), c.count);
        if (c.count == 3) {
            EXPECT_EQ(object->shapes[0].TYPE, QD_OBJECT_SHAPE::kCircle);
            EXPECT_EQ(object->shapes[0].SX[0], 20);
            // No vertical size is stored in this node, so 32 is the loader's default, while 20
            // comes from B2_SIZE_X.
            EXPECT_EQ(object->shapes[0].SY[0], 32);
            EXPECT_EQ(object->shapes[0].X, 0);
        }
        // This index finds the first listed shape whether or not a legacy one precedes it: 3 - 2 =
        // 1 behind the circle, 2 - 2 = 0 without it.
        EXPECT_EQ(object->shapes[c.count - 2].TYPE, QD_OBJECT_SHAPE::kPolygon);
    }
}

// Shapes the data does not hold are default ones, also where the object held others before its
// load: few (inline) and many (on the heap), after the legacy shape.
TEST(QD_OBJECT, ShapesPastTheDataAreDefaults) {
    for (const std::int32_t count : {3, 40}) {
        SCOPED_TRACE(count);
        QD_NODE full;
        full.WriteInt("B2_SHAPENUM", count);
        for (std::int32_t i = 0; i < count; ++i) {
            QD_NODE* shape = full.CreateIndexedChild("B2_SHAPE", i);
            shape->WriteInt("TYPE", 1);
            // The last coordinate pair is filled so that a partly cleared shape would be noticed
            // after the second load.
            shape->WriteInt("SY7", 9);
        }
        QD_NODE sparse;
        sparse.WriteBool("B2_ENABLE", true);
        sparse.WriteInt("B2_SHAPE", 1);
        sparse.WriteInt("B2_SHAPENUM", count);
        // Child 1 ends up at position 2, because the legacy circle takes position 0 and moves the
        // listed shapes up by one.
        sparse.CreateIndexedChild("B2_SHAPE", 1)->WriteInt("X", 5);
        QD_OBJECT object;
        object.Load(full);
        // Loading into the same object again must replace the old shapes. If storage were reused
        // without a reset, TYPE 1 and SY7 = 9 from the first load would show through where the
        // sparse data has no keys.
        object.Load(sparse);
        ASSERT_EQ(object.shapes.Count(), count + 1);
        EXPECT_EQ(object.shapes[0].TYPE, QD_OBJECT_SHAPE::kCircle);
        EXPECT_EQ(object.shapes[2].X, 5);
        // Starts at 1 to pass over the legacy circle and runs to count inclusive, since the list
        // is one longer than its count key says.
        for (std::int32_t i = 1; i <= count; ++i) {
            const QD_OBJECT_SHAPE& shape = object.shapes[i];
            EXPECT_EQ(shape.TYPE, 0) << i;
            EXPECT_EQ(shape.SY[7], 0) << i;
            EXPECT_EQ(shape.X, i == 2 ? 5 : 0) << i;
        }
    }
}

// Stored speeds are forced into the range 1 to 20, both ends included: 0 and -9 become 1, 25
// becomes 20, and 7 stays as it is.
TEST(QD_OBJECT, AttractionSpeedIsClamped) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 1}, {-9, 1}, {1, 1}, {20, 20}, {25, 20}, {7, 7}};
    for (auto [stored, loaded] : cases) {
        QD_NODE node;
        node.WriteInt("ASPILSPEED", stored);
        EXPECT_EQ(Loaded(node)->ASPILSPEED, loaded) << stored;
    }
}

TEST(QD_OBJECT, EffectDivisionsAboveTheBoundAreCutEachSideAlone) {
    constexpr std::int32_t kMax = QD_OBJECT_EFF::kMaxDivisions;
    struct Case {
        std::int32_t x, y, loadedX, loadedY;
    };
    // Values above the bound drop to the bound and negative ones become 0. Each side is handled
    // without regard to the other, so {65535, 2} keeps its 2 and {3, 65536} keeps its 3.
    const Case cases[] = {{65535, 2, kMax, 2}, {3, 65536, 3, kMax}, {kMax, -4, kMax, 0}, {INT32_MAX, INT32_MIN, kMax, 0}};
    for (const Case& c : cases) {
        QD_NODE node;
        node.WriteInt("EFFDIVX", c.x);
        node.WriteInt("EFFDIVY", c.y);
        node.WriteInt("EFFECTNUM", 1);
        node.CreateIndexedChild("EFFECT", 0)->WriteInt("INDEX", QD_OBJECT_EFF::kRasX);
        const auto object = Loaded(node);
        EXPECT_EQ(object->EFFDIVX, c.loadedX) << c.x;
        EXPECT_EQ(object->EFFDIVY, c.loadedY) << c.y;
        ASSERT_EQ(object->effects.size(), 1u);
        // The effect must receive the bounded divisions, not the stored ones, so the limit has to
        // be applied before the values are handed on.
        EXPECT_EQ(object->effects[0]->divX, c.loadedX);
        EXPECT_EQ(object->effects[0]->divY, c.loadedY);
    }
}

TEST(QD_OBJECT, ListsFollowTheirCountKeys) {
    QD_NODE node;
    // The count decides the length of the list. Key 0001 is missing, yet its entry is kept with
    // GUID 0, so the entry after it stays at position 2.
    node.WriteInt("SPRGUIDNUM", 3);
    node.WriteInt("SPRGUID0000", 4);
    node.WriteInt("SPRGUID0002", 6);
    node.WriteInt("SCTGUID0000", 8); // no count: no scripts
    node.WriteInt("EFFDIVX", 4);
    node.WriteInt("EFFDIVY", 2);
    node.WriteInt("EFFECTNUM", 4);
    node.CreateIndexedChild("EFFECT", 0)->WriteInt("INDEX", 2);
    // Kind 4 does not exist, so this slot yields no effect at all. Four slots become three effects
    // and the later ones move down: slot 2 loads as effects[1] and slot 3 as effects[2].
    node.CreateIndexedChild("EFFECT", 1)->WriteInt("INDEX", 4);
    QD_NODE* aspect = node.CreateIndexedChild("EFFECT", 2);
    aspect->WriteInt("INDEX", 3);
    aspect->WriteBool("ENABLED", true);
    aspect->WriteInt("PARAM01", 150);
    // EFFECT 3 is missing: a disabled horizontal raster with zero parameters
    QD_NODE* born = node.CreateChild("BORN");
    born->WriteInt("JOINTNUM", 2);
    born->CreateIndexedChild("JOINT", 0)->WriteInt("PTNNO", 5);

    const auto object = Loaded(node);
    ASSERT_EQ(object->sprites.Count(), 3);
    EXPECT_EQ(object->sprites[1].GUID, 0);
    EXPECT_EQ(object->sprites[2].GUID, 6);
    EXPECT_EQ(object->scripts.Count(), 0);

    ASSERT_EQ(object->effects.size(), 3u);
    EXPECT_EQ(object->effects[0]->INDEX, QD_OBJECT_EFF::kUvScroll);
    EXPECT_FALSE(object->effects[0]->enabled);
    // A cast to a reference throws if the effect has another type, so a wrong kind fails the test
    // here instead of reading foreign memory.
    const auto& loadedAspect = dynamic_cast<const QD_OBJECT_ASPECT&>(*object->effects[1]);
    EXPECT_TRUE(loadedAspect.enabled);
    // A newly created aspect effect has 100 here. PARAM00 is absent from the data, so the loader
    // must write 0 over it.
    EXPECT_EQ(loadedAspect.PARAM[0], 0); // creation values never survive a load
    EXPECT_EQ(loadedAspect.PARAM[1], 150);
    const auto& raster = dynamic_cast<const QD_OBJECT_RASX&>(*object->effects[2]);
    EXPECT_FALSE(raster.enabled);
    EXPECT_EQ(raster.PARAM[0], 0);
    for (const auto& effect : object->effects) {
        EXPECT_EQ(effect->divX, 4);
        EXPECT_EQ(effect->divY, 2);
    }

    ASSERT_EQ(object->BORN.joints.size(), 2u);
    EXPECT_EQ(object->BORN.joints[0].PTNNO, 5);
    // The same rule holds for joints: a new one has 1000, but a missing key loads as 0.
    EXPECT_EQ(object->BORN.joints[0].MAXDIS, 0);
    EXPECT_EQ(object->BORN.joints[1].MINANGLE, 0);
    EXPECT_EQ(object->BORN.joints[1].TRACESPAN, 0);
}

// A joint node without JOINTNUM is ignored, while the other keys of BORN are still read.
TEST(QD_OBJECT, JointsNeedTheirCountKey) {
    QD_NODE node;
    QD_NODE* born = node.CreateChild("BORN");
    born->WriteInt("CONTROL", 4);
    born->CreateIndexedChild("JOINT", 0);
    const auto object = Loaded(node);
    EXPECT_EQ(object->BORN.CONTROL, 4);
    EXPECT_TRUE(object->BORN.joints.empty());

    QD_NODE huge;
    // A count from the data must not decide the allocation unchecked. The largest 32-bit value is
    // held to at most 65536 entries, and a negative count gives an empty list.
    huge.WriteInt("SPRGUIDNUM", 0x7FFFFFFF);
    huge.WriteInt("EFFECTNUM", -5);
    const auto bounded = Loaded(huge);
    EXPECT_LE(bounded->sprites.Count(), 1 << 16);
    EXPECT_TRUE(bounded->effects.empty());
}

// Kinds outside 0 to 3 give a null pointer, which callers have to check before use. Valid ones
// start enabled and with their own parameter defaults.
TEST(QD_OBJECT_EFF, CreateAndCopy) {
    EXPECT_EQ(QD_OBJECT_EFF::Create(4), nullptr);
    EXPECT_EQ(QD_OBJECT_EFF::Create(-1), nullptr);
    const auto rasY = QD_OBJECT_EFF::Create(QD_OBJECT_EFF::kRasY);
    ASSERT_NE(dynamic_cast<QD_OBJECT_RASY*>(rasY.get()), nullptr);
    EXPECT_TRUE(rasY->enabled);
    EXPECT_EQ(static_cast<QD_OBJECT_RAS&>(*rasY).PARAM[2], 100);
    EXPECT_EQ(rasY->divX, 0);

    auto source = QD_OBJECT_EFF::Create(QD_OBJECT_EFF::kUvScroll);
    auto& scroll = static_cast<QD_OBJECT_UVSCR&>(*source);
    scroll.PARAM[3] = -40;
    scroll.enabled = false;
    scroll.divX = 9;
    auto target = QD_OBJECT_EFF::Create(QD_OBJECT_EFF::kUvScroll);
    EXPECT_TRUE(target->CopyFrom(*source));
    EXPECT_EQ(static_cast<QD_OBJECT_UVSCR&>(*target).PARAM[3], -40);
    EXPECT_FALSE(target->enabled);
    // Parameters and the enabled flag are copied but the divisions are not: the source has 9 and
    // the target keeps its 0. Divisions reach an effect through the load of its object.
    EXPECT_EQ(target->divX, 0);

    auto other = QD_OBJECT_EFF::Create(QD_OBJECT_EFF::kRasX);
    EXPECT_FALSE(other->CopyFrom(*rasY)); // another kind: nothing copied
    EXPECT_EQ(other->INDEX, QD_OBJECT_EFF::kRasX);
}

class QD_OBJECT_Link : public testing::Test {
protected:
    void SetUp() override {
        debug = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
        explosion = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
        seExp = static_cast<QD_SOUND*>(project.CreateMng(QD_KIND_SOUND));
        font = static_cast<QD_FONT*>(project.CreateMng(QD_KIND_FONT));
        layout = static_cast<QD_LAYOUT*>(project.CreateMng(QD_KIND_LAYOUT));
        object = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
        // The defaults are named by GUID like any other reference. Characters reach them through
        // reserved negative numbers: -20 for the explosion, -21 for its sound and -22 for the
        // debug character.
        project.DEBUGTAMA.GUID = debug->GUID;
        project.DEFEXPLOSION.GUID = explosion->GUID;
        project.DEFSEEXP.GUID = seExp->GUID;
    }

    // The sprite is built by hand because CreateMng would not make the logging type. It therefore
    // needs its GUID, its owner and its place in the project's managers set here before a Link can
    // find it.
    QD_SPRITE* AddSprite(const char* name, std::int32_t guid) {
        auto* sprite = new LoggingSprite(name, log);
        sprite->GUID = guid;
        sprite->owner = &project;
        project.managers.Add(sprite);
        return sprite;
    }

    QD_PROJECT project;
    std::vector<std::string> log;
    QD_OBJECT* debug = nullptr;
    QD_OBJECT* explosion = nullptr;
    QD_SOUND* seExp = nullptr;
    QD_FONT* font = nullptr;
    QD_LAYOUT* layout = nullptr;
    QD_OBJECT* object = nullptr;
};

TEST_F(QD_OBJECT_Link, ResolvesEveryReferenceIncludingTheProjectDefaults) {
    object->sprites.Add({-20, nullptr});
    object->sprites.Add({-21, nullptr});
    object->sprites.Add({-22, nullptr});
    // No manager has this GUID, so the entry stays in the list with a null pointer and users of
    // the list must expect that.
    object->sprites.Add({12345, nullptr});
    object->scripts.Add({-22, nullptr});
    object->BORN.joints.resize(2);
    object->BORN.joints[0].OBJECTGUID = -20;
    // A joint accepts a character only, so a GUID that exists but belongs to a sound resolves to
    // null. The sprite list is less strict and takes the sound and the characters above.
    object->BORN.joints[1].OBJECTGUID = seExp->GUID; // not a character
    object->FONTGUID = font->GUID;
    object->SHOPLAYOUT = layout->GUID;
    project.Link();

    EXPECT_EQ(object->sprites[0].mng, explosion);
    EXPECT_EQ(object->sprites[1].mng, seExp);
    EXPECT_EQ(object->sprites[2].mng, debug);
    EXPECT_EQ(object->sprites[3].mng, nullptr);
    EXPECT_EQ(object->scripts[0].mng, debug);
    EXPECT_EQ(object->BORN.joints[0].object, explosion);
    EXPECT_EQ(object->BORN.joints[1].object, nullptr);
    EXPECT_EQ(object->font, font);
    EXPECT_EQ(object->shopLayout, layout);

    // The font was resolved before, so this also shows that linking again clears a stale pointer
    // when the new GUID is of the wrong kind.
    object->FONTGUID = layout->GUID; // a layout is no font
    object->Link();
    EXPECT_EQ(object->font, nullptr);
}

TEST_F(QD_OBJECT_Link, MediaGoToTheSpritesInListOrder) {
    EXPECT_TRUE(object->IsReady()); // nothing to wait for
    AddSprite("a", 900);
    auto* b = static_cast<LoggingSprite*>(AddSprite("b", 901));
    // The list order is the reverse of the order in which the sprites joined the project, so the
    // log tells which of the two is followed.
    object->sprites.Add({901, nullptr});
    object->sprites.Add({seExp->GUID, nullptr}); // not a sprite: skipped
    object->sprites.Add({900, nullptr});
    object->Link();

    object->Acquire();
    b->ready = false;
    // The query stops at the first sprite that is not ready, so a is not asked this time. That is
    // why the expected log has two entries for b but one for a.
    EXPECT_FALSE(object->IsReady());
    b->ready = true;
    EXPECT_TRUE(object->IsReady());
    object->Finish();
    object->Release();
    const std::vector<std::string> expected = {"acquire b", "acquire a", "ready? b", "ready? b", "ready? a",
                                               "finish b",  "finish a",  "release b", "release a"};
    EXPECT_EQ(log, expected);

    QD_FILE_LIST files;
    object->CollectFiles(files);
    // An empty MOVFILE must not add an empty name to the list.
    EXPECT_TRUE(files.empty());
    object->MOVFILE = "op.qdmv";
    object->CollectFiles(files);
    EXPECT_EQ(files, QD_FILE_LIST{"op.qdmv"});
}

TEST(QD_OBJECT, ProjectLoadsAndLinksCharactersWithTheirScripts) {
    // The road from the project data: a script whose shot fires the default explosion, and a
    // character that runs the script.
    QD_NODE root;
    // Names the second character saved below, which makes -20 in the shot lead to GUID 20.
    root.WriteInt("DEFEXPLOSION", 20);
    root.WriteInt("MNGNUM_09", 1);
    root.WriteInt("MNGNUM_10", 2);
    {
        QD_SCRIPT script;
        script.GUID = 10;
        QD_LOGIC& shot = script.sheets[0].cells[0];
        shot.GROUP = QD_LOGIC_ATTACK;
        // This parameter of an attack holds the GUID of what is fired, and after linking it
        // appears as refA of the cell.
        shot.PARAM[8] = -20;
        script.sheets[0].GATEX = 0;
        script.Save(*root.CreateChild("MNG_09_0000"));
        QD_OBJECT enemy;
        enemy.GUID = 11;
        enemy.scripts.Add({10, nullptr});
        enemy.Save(*root.CreateChild("MNG_10_0000"));
        QD_OBJECT explosion;
        explosion.GUID = 20;
        explosion.Save(*root.CreateChild("MNG_10_0001"));
    }
    // Going through the byte image, instead of handing the tree over directly, puts the parser on
    // the tested path as well.
    const std::vector<std::uint8_t> image = ImageOf(root);
    QD_NODE parsed(QD_NODE::NoBuffer{});
    parsed.Parse(image.data(), image.size());

    QD_PROJECT project;
    // Set before loading and linking, because the last check depends on it: at run time a sheet
    // without content holds no cells.
    project.runtimeMode = true;
    project.Load(parsed);
    // Must follow the load of the whole project, since the script and the character refer to
    // managers by GUID and the explosion comes last in the data.
    project.Link();
    auto* script = project.FindMngAs<QD_SCRIPT>(10);
    auto* enemy = project.FindMngAs<QD_OBJECT>(11);
    auto* explosion = project.FindMngAs<QD_OBJECT>(20);
    ASSERT_NE(script, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(enemy->scripts[0].Get<QD_SCRIPT>(), script);
    EXPECT_EQ(script->sheets[0].cells[0].refA, explosion);
    EXPECT_NE(script->gates[0].cell, nullptr);
    EXPECT_EQ(script->sheets[1].Count(), 0); // empty sheets carry no cells at run time
}
