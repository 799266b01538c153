/*
 * Makes itself the process's logger for as long as it lives and passes errors, failures and
 * warnings on as prefixed lines, dropping every other kind.
 */
#include "tools/runner/runner_log.hpp"

#include <string>

#include "sys/win/debug_output.hpp"

namespace runner {

RunnerLog::RunnerLog() { hvn::SetLoggerWithoutEngine(this); }

RunnerLog::~RunnerLog() { hvn::SetLoggerWithoutEngine(nullptr); }

bool RunnerLog::writes(hvn::LogKind kind) const {
    return kind == hvn::LogKind::Error || kind == hvn::LogKind::Fail || kind == hvn::LogKind::Warning;
}

void RunnerLog::write(hvn::LogKind kind, const hvn::String& text) {
    if (!writes(kind)) return;
    const char* prefix = kind == hvn::LogKind::Error ? "[error] " : kind == hvn::LogKind::Fail ? "[fail] " : "[warning] ";
    hvn::sys::win::WriteDebugOutput(prefix + text.toUTF8() + "\n");
}

void RunnerLog::writeOnce(hvn::LogKind kind, hvn::uint32 id, const hvn::String& text) {
    if (!writes(kind)) return;
    {
        // The lock guards only the ids and is released before the write. Dropped kinds return
        // earlier, so they never use up an id.
        const std::lock_guard lock(m_lock);
        if (!m_written.insert(id).second) return;
    }
    write(kind, text);
}

} // namespace runner
