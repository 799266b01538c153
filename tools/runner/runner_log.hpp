#pragma once
// The runner's log: it runs without the engine, whose log would drop every entry. Its errors,
// failures and warnings go to stderr as the player's do ("[error] " and the text, a line each),
// through the writer that never waits (sys/win/debug_output.hpp); the player's other lines, and
// its log page, are not the runner's. Set while it lives (hvn::SetLoggerWithoutEngine); any thread
// may log meanwhile.
#include <cstdint>
#include <mutex>
#include <set>

#include "framework/core/api/logger.hpp"

namespace runner {

class RunnerLog final : public hvn::IHalvernLogger {
public:
    RunnerLog();
    ~RunnerLog() override;
    RunnerLog(const RunnerLog&) = delete;
    RunnerLog& operator=(const RunnerLog&) = delete;

    void setOutputLevel(hvn::int32 /*level*/) override {}
    bool writes(hvn::LogKind kind) const override;
    void write(hvn::LogKind kind, const hvn::String& text) override;
    void writeOnce(hvn::LogKind kind, hvn::uint32 id, const hvn::String& text) override;
    void writeRawHTML(std::string_view /*utf8*/) override {}

private:
    std::mutex m_lock;
    std::set<hvn::uint32> m_written; // writeOnce's ids
};

} // namespace runner
