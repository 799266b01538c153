/*
 * Gives scripts the sheets they lack by copying them from the scripts they inherit from, in one
 * pass over the project's managers. The gates array shows both what a script lacks and what a
 * donor can offer, so a script handled later sees its donors in the state the pass has left them.
 */
#include "QD/qd_script_inheritance.hpp"

#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"

void QD_ApplyScriptInheritance(QD_PROJECT& project) {
    constexpr std::int32_t kBaseGuid = -1;
    constexpr std::int32_t kMaxCandidates = 8;
    QD_SCRIPT* base = nullptr;
    for (QD_MNG* mng : project.managers) {
        if (mng->GUID == kBaseGuid) {
            base = QD_MngCast<QD_SCRIPT>(mng);
            break;
        }
    }
    if (base == nullptr) {
        return;
    }
    const QD_MNG* defaultScript = project.DEFSCRIPT.mng;
    for (QD_MNG* mng : project.managers) {
        QD_SCRIPT* script = QD_MngCast<QD_SCRIPT>(mng);
        if (script == nullptr || script == base || script == defaultScript) {
            continue;
        }
        for (std::int32_t n = 0; n < QD_SCRIPT::kSheets; ++n) {
            if (script->gates[n].cell != nullptr) {
                continue;
            }
            // Up the chain of inherited scripts; the base script stands in for a missing link
            // and ends the search.
            const QD_SCRIPT* donor = nullptr;
            const QD_SCRIPT* from = script;
            // The bound also ends the walk when scripts inherit from one another in a ring.
            for (std::int32_t tried = 0; tried < kMaxCandidates; ++tried) {
                const QD_SCRIPT* next = from->inherited;
                const QD_SCRIPT* candidate = next != nullptr ? next : base;
                if (candidate->gates[n].cell != nullptr) {
                    donor = candidate;
                    break;
                }
                if (next == nullptr) {
                    break;
                }
                from = candidate;
            }
            if (donor != nullptr && donor != script) {
                script->sheets[n].Assign(donor->sheets[n]);
            }
        }
        // Assign replaces a sheet's cells, so whatever the script derived from them is built again
        // before a later script looks at it as a donor.
        script->RebuildGates();
    }
}
