#pragma once
// QD_GROUP: an enemy formation (asset kind 11). A stage placement that names it brings its members
// on one after another, each a character driven by a task script, at offsets from the formation's
// origin; when every member is destroyed the bonus is awarded.
//
// The formation forwards the media protocol to its members' characters (not their scripts).
// Application thread only.
#include <cstdint>
#include <vector>

#include "QD/qd_mng.hpp"

class QD_OBJECT;
class QD_SCRIPT;

// One member of a formation; a new member is all zeros and null pointers.
struct QD_GROUP_FORM {
    std::int32_t OFFSETX = 0; // pixels from the formation's origin
    std::int32_t OFFSETY = 0;
    std::int32_t DELAY = 0;      // frames from this member's appearance to the next one's
    std::int32_t OBJECTGUID = 0; // the member's character; 0 none
    QD_OBJECT* object = nullptr; // what OBJECTGUID resolves to; not owned, null until linked
    std::int32_t SCRIPTGUID = 0; // the task script that drives the member; 0 none
    QD_SCRIPT* script = nullptr; // what SCRIPTGUID resolves to; not owned, null until linked

    // Reads the five keys, each 0 when absent; the pointers stay as they are.
    void Load(const QD_NODE& node);
    // OFFSETX, OFFSETY, DELAY, OBJECTGUID, SCRIPTGUID.
    void Save(QD_NODE& node) const;
};

class QD_GROUP : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_GROUP;
    // Most members a load makes; far beyond what a formation holds.
    static constexpr std::int32_t kMaxMembers = 65536;

    QD_GROUP() { kind = KIND; }

    // Deletes every member.
    void Clear() { members.clear(); }

    // Clear, the base keys, SYNCBG, SCORE, then FORMNUM members from the indexed children "FORM"
    // (none when FORMNUM is absent; a missing child gives an all-zero member).
    void Load(const QD_NODE& node) override;
    // The base keys, SYNCBG, SCORE, FORMNUM, then one indexed child "FORM" per member.
    void Save(QD_NODE& node) const override;
    // Resolves every member's character and script. A GUID that names an asset of another kind
    // resolves to none.
    void Link() override;
    // Forwarded to every member's linked character, in member order.
    void Acquire() override;
    void Release() override;
    void Finish() override;
    void CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) override;
    // True when every member's linked character is ready; members without one count as ready.
    bool IsReady() override;

    std::vector<QD_GROUP_FORM> members; // in order of appearance
    bool SYNCBG = false;    // the origin moves with the background scroll while members come on
    std::int32_t SCORE = 0; // bonus when every member has been destroyed
};
