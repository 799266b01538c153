/*
 * Keeps a formation's members as GUIDs, resolves them to characters and scripts, and passes the
 * media calls on to the characters. Load builds members without links, so Link has to run before a
 * forwarded call reaches any character. A character named by several members is called once for
 * each of them; Acquire and Release therefore balance only while the members and their links stay
 * the same between the two.
 */
#include "QD/qd_group.hpp"

#include <algorithm>

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_record_count.hpp"
#include "QD/qd_script.hpp"

namespace {

// Calls op on every member's linked character, in member order.
template <class Op>
void ForEachObject(std::vector<QD_GROUP_FORM>& members, Op op) {
    for (QD_GROUP_FORM& member : members) {
        if (member.object != nullptr) {
            op(*member.object);
        }
    }
}

} // namespace

void QD_GROUP_FORM::Load(const QD_NODE& node) {
    OFFSETX = QD_ReadInt(node, "OFFSETX", 0);
    OFFSETY = QD_ReadInt(node, "OFFSETY", 0);
    DELAY = QD_ReadInt(node, "DELAY", 0);
    OBJECTGUID = QD_ReadInt(node, "OBJECTGUID", 0);
    SCRIPTGUID = QD_ReadInt(node, "SCRIPTGUID", 0);
}

void QD_GROUP_FORM::Save(QD_NODE& node) const {
    node.WriteInt("OFFSETX", OFFSETX);
    node.WriteInt("OFFSETY", OFFSETY);
    node.WriteInt("DELAY", DELAY);
    node.WriteInt("OBJECTGUID", OBJECTGUID);
    node.WriteInt("SCRIPTGUID", SCRIPTGUID);
}

void QD_GROUP::Load(const QD_NODE& node) {
    // The old members have to go before the resize below, which would keep existing elements, and
    // QD_GROUP_FORM::Load leaves their pointers alone. Emptied first, the list gets new members
    // with null pointers.
    Clear();
    QD_MNG::Load(node);
    SYNCBG = QD_ReadBool(node, "SYNCBG", false);
    SCORE = QD_ReadInt(node, "SCORE", 0);
    const std::int32_t count =
        ChargedRecords(QD_ReadRecordCount(node, "FORMNUM", kMaxMembers), sizeof(QD_GROUP_FORM), "formation members");
    members.resize(static_cast<std::size_t>(count));
    // Without children every member keeps its zero keys: no key names to make for them.
    if (node.Children().Count() == 0) {
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        members[static_cast<std::size_t>(i)].Load(*node.FindIndexedChild("FORM", i));
    }
}

void QD_GROUP::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    node.WriteBool("SYNCBG", SYNCBG);
    node.WriteInt("SCORE", SCORE);
    node.WriteInt("FORMNUM", static_cast<std::int32_t>(members.size()));
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Children are numbered from 0 in list order, as Load looks them up, so the order of
        // appearance survives a save and a load.
        members[i].Save(*node.CreateIndexedChild("FORM", static_cast<std::int32_t>(i)));
    }
}

void QD_GROUP::Link() {
    for (QD_GROUP_FORM& member : members) {
        // Without an owner there is nothing to search, so both pointers become null instead of
        // keeping an earlier result.
        member.object = owner != nullptr ? owner->FindMngAs<QD_OBJECT>(member.OBJECTGUID) : nullptr;
        member.script = owner != nullptr ? owner->FindMngAs<QD_SCRIPT>(member.SCRIPTGUID) : nullptr;
    }
}

void QD_GROUP::Acquire() {
    ForEachObject(members, [](QD_MNG& object) { object.Acquire(); });
}

void QD_GROUP::Release() {
    ForEachObject(members, [](QD_MNG& object) { object.Release(); });
}

void QD_GROUP::CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) {
    ForEachObject(members, [&pictures](QD_MNG& object) { object.CollectPictures(pictures); });
}

void QD_GROUP::Finish() {
    ForEachObject(members, [](QD_MNG& object) { object.Finish(); });
}

bool QD_GROUP::IsReady() {
    // Stops at the first linked character that is not ready, so those after it are not asked. A
    // formation without members is ready.
    return std::all_of(members.begin(), members.end(), [](const QD_GROUP_FORM& member) {
        return member.object == nullptr || member.object->IsReady();
    });
}
