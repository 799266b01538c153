// The project data's STAGE, ETC, EXEC and CATEGORY children.
#include <algorithm>
#include <cstring>

#include "QD/qd_button.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"

namespace {

// Appends `countKey`'s number of GUIDs read from entryFormat keys (an absent entry appends 0).
// Every entry is a record of the node, and a record takes at least 8 bytes, so a count above
// that cannot be right; bounding it keeps a damaged count from growing the list without end.
void ReadGuidList(const QD_NODE& node, const char* countKey, const char* entryFormat, QD_ARRAY<QD_MNG_REF>& list) {
    // Without a count record the list is left untouched, not emptied; entries read below go behind
    // those it already holds.
    const QD_NODE_RECORD* count = node.Find(countKey);
    if (count == nullptr) {
        return;
    }
    // The cast matters: sizeof alone would turn the quotient into size_t, and std::min needs both
    // arguments of one type. A negative count passes the min and makes the loop run zero times.
    const std::int32_t n = std::min(count->Int(), node.Used() / static_cast<std::int32_t>(sizeof(QD_NODE_RECORD)));
    for (std::int32_t i = 0; i < n; ++i) {
        // Only the GUID comes from the data; the pointer beside it starts as null.
        list.Add({QD_ReadInt(node, QD_KeyName(entryFormat, i), 0), nullptr});
    }
}

} // namespace

void QD_PROJECT::LoadStages(const QD_NODE& node) {
    // The first element is spelled std::pair to give the braced list its type, and the bare braces
    // after it convert to that type. A target added here must therefore have the same type as
    // STAGETITLE.
    for (auto [key, ref] : {std::pair{"STAGETITLE", &STAGETITLE}, {"STAGERANKING", &STAGERANKING},
                            {"STAGEPLAYER", &STAGEPLAYER}, {"STAGEOP", &STAGEOP}, {"STAGEED", &STAGEED},
                            {"STAGEOVER", &STAGEOVER}}) {
        ref->GUID = QD_ReadInt(node, key, 0);
    }
    // An absent count reads as 0, so no stages.
    ReadGuidList(node, "STAGENUM", "STAGE%04d", stages);
}

void QD_PROJECT::LoadEtc(const QD_NODE& node) {
    // Read ahead of the buttons because it decides how their values are numbered. Without "VER"
    // the data counts as version 0, the old numbering.
    const std::int32_t version = QD_ReadInt(node, "VER", 0);
    ReadGuidList(node, "SPRITENUM", "SPRITE%04d", sprites);
    ReadGuidList(node, "PLAYERNUM", "PLAYER%04d", players);
    // The loop below indexes this table up to PARAM.size(), so it needs a default for each PARAM
    // entry.
    constexpr std::int32_t kParamDefaults[] = {2, 3, 3, 2000000000};
    for (std::size_t i = 0; i < PARAM.size(); ++i) {
        PARAM[i] = QD_ReadInt(node, QD_KeyName("PARAM%04zu", i), kParamDefaults[i]);
    }
    for (std::size_t i = 0; i < BUTTON.size(); ++i) {
        // A missing key falls back to the value the button already holds.
        const std::int32_t value = QD_ReadInt(node, QD_KeyName("BUTTON%02zu", i), BUTTON[i]);
        BUTTON[i] = version < 2 ? QD_RenumberButton(value) : value;
    }
    // This check and the next run after the loop, so a 0 is replaced whether it was stored, kept
    // as the fallback or produced by the renumbering.
    if (BUTTON[4] == 0) {
        BUTTON[4] = 1;
    }
    if (BUTTON[5] == 0) {
        BUTTON[5] = 2;
    }
}

void QD_PROJECT::LoadExec(const QD_NODE& node) {
    QD_EXEC& e = EXEC;
    // The switches and the integers need separate loops, since one braced list holds pairs of a
    // single pointer type. A switch that is absent reads as false, an absent integer in the second
    // loop as 0.
    for (auto [key, field] : {std::pair{"ENABLED", &e.ENABLED}, {"DISPLAY", &e.DISPLAY}, {"DISPDEBUG", &e.DISPDEBUG},
                              {"UPDATENO", &e.UPDATENO}, {"MUTEKI", &e.MUTEKI}, {"MUTE", &e.MUTE}, {"HIT", &e.HIT},
                              {"KEY", &e.KEY}, {"SCRIPTCMD", &e.SCRIPTCMD}, {"LOGEN", &e.LOGEN},
                              {"WATCHEN", &e.WATCHEN}}) {
        *field = QD_ReadBool(node, key, false);
    }
    for (auto [key, field] :
         {std::pair{"APPEARPOS", &e.APPEARPOS}, {"WINDOWX", &e.WINDOWX}, {"WINDOWY", &e.WINDOWY},
          {"WINDOWW", &e.WINDOWW}, {"WINDOWH", &e.WINDOWH}, {"DEBUGX", &e.DEBUGX}, {"DEBUGY", &e.DEBUGY},
          {"DEBUGW", &e.DEBUGW}, {"DEBUGH", &e.DEBUGH}, {"SYSTEMX", &e.SYSTEMX}, {"SYSTEMY", &e.SYSTEMY},
          {"SYSTEMW", &e.SYSTEMW}, {"SYSTEMH", &e.SYSTEMH}, {"BUILDX", &e.BUILDX}, {"BUILDY", &e.BUILDY},
          {"BUILDW", &e.BUILDW}, {"BUILDH", &e.BUILDH}, {"DEBUGHEX", &e.DEBUGHEX}}) {
        *field = QD_ReadInt(node, key, 0);
    }
    // Kept out of the loop above because its default is 8, not 0.
    e.DEBUGNUM = QD_ReadInt(node, "DEBUGNUM", 8);
    e.DEBUGSCALE = QD_ReadInt(node, "DEBUGSCALE", 0);
    e.STARTTIME = QD_ReadInt(node, "STARTTIME", 0);
    e.ENDTIME = QD_ReadInt(node, "ENDTIME", 0);
    for (auto [key, ref] : {std::pair{"STAGEGUID", &e.STAGEGUID}, {"CHARAGUID", &e.CHARAGUID},
                            {"GROUPGUID", &e.GROUPGUID}, {"DANMAKGUID", &e.DANMAKGUID}}) {
        ref->GUID = QD_ReadInt(node, key, 0);
    }
    e.DEBUGMODE = QD_ReadInt(node, "DEBUGMODE", 0);
    // Copies at most WATCH.size() bytes, so a longer payload is cut. A shorter one overwrites only
    // the front, and with no record or no payload WATCH keeps its contents.
    if (const QD_NODE_RECORD* watch = node.Find("WATCH"); watch != nullptr && watch->HasPayload()) {
        std::memcpy(e.WATCH.data(), watch->Payload(), std::min<std::size_t>(watch->Size(), e.WATCH.size()));
    }
    // Test play always starts at time 0, whatever the editor stored.
    e.STARTTIME = 0;
}

void QD_PROJECT::LoadCategories(const QD_NODE& node) {
    CATEGORY = QD_ReadInt(node, "CATEGORY", 0);
    // An absent category and a stored 0 both become 1.
    if (CATEGORY == 0) {
        CATEGORY = 1;
    }
    for (std::size_t i = 0; i < categoryNames.size(); ++i) {
        std::string name = QD_ReadString(node, QD_KeyName("C_S%04zu", i), "");
        // An empty or missing name leaves the one already in the table, so names set before
        // loading survive.
        if (!name.empty()) {
            categoryNames[i] = std::move(name);
        }
    }
}
