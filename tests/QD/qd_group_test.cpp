// QD_GROUP: members as counted indexed children, their links and the forwarded media protocol.
#include "QD/qd_group.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "QD/qd_node_read.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_sound.hpp"
#include "mng_round_trip.hpp"

namespace {

// A character that records the protocol calls reaching it.
class RecordingObject : public QD_OBJECT {
public:
    // The log is borrowed, not owned. Several objects can share one, which records the order of
    // calls across objects and not just their number.
    explicit RecordingObject(std::vector<std::string>* log) : m_log(log) {}
    void Acquire() override { m_log->push_back("acquire " + TITLE); }
    void Release() override { m_log->push_back("release " + TITLE); }
    void Finish() override { m_log->push_back("finish " + TITLE); }
    bool IsReady() override {
        // The question itself is logged, so a test can see how many objects the group asked before
        // it had its answer.
        m_log->push_back("ready? " + TITLE);
        return ready;
    }
    bool ready = true;

private:
    std::vector<std::string>* m_log;
};

// Takes the five stored values and leaves out the object and script pointers, which Link fills in
// and a saved node does not contain.
std::array<std::int32_t, 5> Keys(const QD_GROUP_FORM& m) {
    return {m.OFFSETX, m.OFFSETY, m.DELAY, m.OBJECTGUID, m.SCRIPTGUID};
}

} // namespace

TEST(QD_GROUP, DefaultsOfTheFactoryAndOfAnEmptyNode) {
    QD_PROJECT project;
    auto* group = QD_MngCast<QD_GROUP>(project.CreateMng(QD_KIND_GROUP));
    EXPECT_TRUE(group->members.empty());
    EXPECT_FALSE(group->SYNCBG);
    EXPECT_EQ(group->SCORE, 0);

    // The factory state is already empty, so the fields are changed first; otherwise a Load that
    // did nothing would pass.
    group->members.resize(2);
    group->SYNCBG = true;
    group->SCORE = 5;
    group->Load(QD_NODE::Empty());
    EXPECT_TRUE(group->members.empty());
    EXPECT_FALSE(group->SYNCBG);
    EXPECT_EQ(group->SCORE, 0);
}

TEST(QD_GROUP, FormnumDecidesTheMembers) {
    QD_NODE withChildren;
    withChildren.CreateIndexedChild("FORM", 0)->WriteInt("OFFSETX", 3);
    QD_GROUP group;
    group.Load(withChildren);
    EXPECT_TRUE(group.members.empty()) << "no FORMNUM: no members, whatever the children";

    QD_NODE three;
    three.WriteInt("FORMNUM", 3);
    QD_NODE* first = three.CreateIndexedChild("FORM", 0);
    for (const char* key : {"OFFSETX", "OFFSETY", "DELAY", "OBJECTGUID", "SCRIPTGUID"}) {
        // Each key stores the length of its own name, which gives 7, 7, 5, 10, 10 in the order
        // used by Keys.
        first->WriteInt(key, static_cast<std::int32_t>(std::string(key).size()));
    }
    // Five members are there before a load of three, so leftovers or appending would give a size
    // other than 3.
    group.members.resize(5);
    group.Load(three);
    ASSERT_EQ(group.members.size(), 3u) << "a load replaces the members";
    EXPECT_EQ(Keys(group.members[0]), (std::array<std::int32_t, 5>{7, 7, 5, 10, 10}));
    // Members 1 and 2 have no FORM child. They still exist because FORMNUM counts them, and their
    // values are all 0.
    EXPECT_EQ(Keys(group.members[1]), (std::array<std::int32_t, 5>{}));
    EXPECT_EQ(Keys(group.members[2]), (std::array<std::int32_t, 5>{}));

    // A negative count gives an empty list, and a huge one is cut to kMaxMembers, so a damaged
    // file cannot ask for some two thousand million members.
    for (const auto& [formnum, expected] : {std::pair{-1, 0}, std::pair{0x7FFFFFFF, QD_GROUP::kMaxMembers}}) {
        QD_NODE node;
        node.WriteInt("FORMNUM", formnum);
        group.Load(node);
        EXPECT_EQ(group.members.size(), static_cast<std::size_t>(expected)) << formnum;
    }
}

TEST(QD_GROUP, TwentyMembersSaveAndLoadInOrder) {
    QD_GROUP group;
    group.TITLE = "wave";
    group.SYNCBG = true;
    group.SCORE = 5000;
    for (std::int32_t i = 0; i < 20; ++i) {
        // The initialiser follows the field order: offsets, delay, object GUID and pointer, script
        // GUID and pointer. Member 3 becomes 3, -3, 13, 103 and 203, so members in the wrong order
        // or mixed-up fields would not match.
        group.members.push_back({i, -i, 10 + i, 100 + i, nullptr, 200 + i, nullptr});
    }
    const auto copy = ExpectStableRoundTrip(group);
    ASSERT_EQ(copy->members.size(), 20u);
    for (std::int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(Keys(copy->members[static_cast<std::size_t>(i)]), Keys(group.members[static_cast<std::size_t>(i)]));
    }
    EXPECT_TRUE(copy->SYNCBG);
    EXPECT_EQ(copy->SCORE, 5000);

    QD_NODE saved;
    group.Save(saved);
    EXPECT_TRUE(EndsWithKeys(saved, {"EDIT", "SYNCBG", "SCORE", "FORMNUM"}));
    EXPECT_EQ(QD_ReadInt(saved, "FORMNUM", 0), 20);
    ASSERT_EQ(saved.Children().Count(), 20);
    const QD_NODE* last = saved.FindIndexedChild("FORM", 19);
    EXPECT_EQ(last, saved.Children()[19]);
    EXPECT_TRUE(EndsWithKeys(*last, {"OFFSETX", "OFFSETY", "DELAY", "OBJECTGUID", "SCRIPTGUID"}));
    // Five integer keys take 8 each, 40 in all, so nothing beyond these keys is stored for a
    // member.
    EXPECT_EQ(last->Used(), 5 * 8);
}

TEST(QD_GROUP, LinkResolvesOnlyTheRightKinds) {
    QD_PROJECT project;
    std::vector<std::string> log;
    // These objects are created directly because CreateMng could not return the recording
    // subclass. They get fixed GUIDs that the member list below can name.
    auto* object = new RecordingObject(&log);
    object->GUID = 30;
    auto* explosion = new RecordingObject(&log);
    explosion->GUID = 31;
    project.managers.Add(object);
    project.managers.Add(explosion);
    auto* script = QD_MngCast<QD_SCRIPT>(project.CreateMng(QD_KIND_SCRIPT));
    auto* sound = QD_MngCast<QD_SOUND>(project.CreateMng(QD_KIND_SOUND));
    // The two defaults name an object and a sound. A member may hold a reserved GUID such as
    // QD_GUID_DEFEXPLOSION, which leads through the project's default to the real manager. The
    // kind check still applies after that step, so the default that leads to a sound is refused as
    // a member's object.
    project.DEFEXPLOSION.GUID = 31;
    project.DEFSEEXP.GUID = sound->GUID;
    auto* group = QD_MngCast<QD_GROUP>(project.CreateMng(QD_KIND_GROUP));
    group->members = {
        {0, 0, 0, 30, nullptr, script->GUID, nullptr},
        {0, 0, 0, QD_GUID_DEFEXPLOSION, nullptr, 0, nullptr},
        {0, 0, 0, sound->GUID, nullptr, 30, nullptr},          // a sound and a character: wrong kinds
        {0, 0, 0, QD_GUID_DEFSEEXP, nullptr, 999, nullptr},    // a sound; a GUID of nothing
        {0, 0, 0, group->GUID, nullptr, group->GUID, nullptr}, // itself
    };
    project.Link(); // resolves DEFEXPLOSION, then links every manager

    EXPECT_EQ(group->members[0].object, object);
    EXPECT_EQ(group->members[0].script, script);
    EXPECT_EQ(group->members[1].object, explosion);
    EXPECT_EQ(group->members[1].script, nullptr);
    // In these three members both links must be null: a GUID that finds the wrong kind gives the
    // same result as one that finds nothing.
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(group->members[i].object, nullptr) << i;
        EXPECT_EQ(group->members[i].script, nullptr) << i;
    }

    QD_GROUP orphan; // no project
    orphan.members = {{0, 0, 0, 30, nullptr, 0, nullptr}};
    // A group without a project has nowhere to look up GUID 30, so Link must leave the pointer
    // null instead of using the owner.
    orphan.Link();
    EXPECT_EQ(orphan.members[0].object, nullptr);
}

TEST(QD_GROUP, ForwardsTheProtocolToTheMembersObjects) {
    std::vector<std::string> log;
    RecordingObject a(&log), b(&log);
    a.TITLE = "a";
    b.TITLE = "b";
    QD_GROUP group;
    EXPECT_TRUE(group.IsReady()) << "no members";
    // Members without an object must be skipped in each protocol call. The middle one stays empty
    // below, so forwarding also has to step over a gap.
    group.members = {{}, {}, {}};
    EXPECT_TRUE(group.IsReady()) << "members without objects count as ready";

    // The pointers are set directly, without Link or a project. Object b goes before a, so the
    // expected log shows that calls follow the order of the members, not the order of names or
    // creation.
    group.members[0].object = &b;
    group.members[2].object = &a;
    group.Acquire();
    group.Finish();
    group.Release();
    EXPECT_EQ(log, (std::vector<std::string>{"acquire b", "acquire a", "finish b", "finish a", "release b", "release a"}));

    // The log is cleared so that it holds nothing but this readiness check. Object a is ready, but
    // it must not be asked once b has said no.
    log.clear();
    b.ready = false;
    EXPECT_FALSE(group.IsReady());
    EXPECT_EQ(log, (std::vector<std::string>{"ready? b"})) << "the first object not ready ends the test";
    b.ready = true;
    EXPECT_TRUE(group.IsReady());
}
