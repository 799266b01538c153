#include "QD/runtime/zt_script_work.hpp"

#include "QD/qd_archive_log.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_object_list.hpp"
#include "QD/interpreter/zt_script.hpp"

static_assert(ZT_SCRIPT_WORK::kObjectCells == ZT_SCRIPT::kTasks * ZT_SCRIPT::kCellBudget,
              "an object's most cells a step: every task at its cell limit");

void ZT_SCRIPT_WORK::BeginPass(const ZT_OBJECT_LIST& objects) noexcept {
    m_seeking = false;
    m_cells += static_cast<std::int64_t>(objects.Count()) * kObjectUpdateCells;
    if (m_ranOut) {
        // The window starts at the first marked object; none left (they died): at the head.
        for (const ZT_OBJECT* o : objects) {
            if (o->ScriptOwed != 0) {
                m_seeking = true;
                break;
            }
        }
    }
    m_ranOut = false;
}

bool ZT_SCRIPT_WORK::Admit(ZT_OBJECT& object) {
    if (m_seeking) {
        if (object.ScriptOwed == 0) {
            return false; // it ran in the step before; its turn comes when the window wraps
        }
        m_seeking = false;
    }
    if (m_cells >= kStepCells) {
        object.ScriptOwed = 1;
        if (m_refusals++ == 0) {
            QD_LogArchive(hvn::LogKind::Warning,
                          "The scripts ask for more than a step's cells: objects past the limit run their "
                          "tasks in a later step");
        }
        m_ranOut = true;
        return false;
    }
    object.ScriptOwed = 0;
    return true;
}
