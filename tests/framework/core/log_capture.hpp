#pragma once
// An engine holding only a logger (level 2, every kind) and a profiler, with the debugger output
// collected, for tests of subsystems that log.
#include <optional>

#include "engine_test_support.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_logger.hpp"
#include "framework/core/engine/engine_profiler.hpp"

namespace hvn::test {

inline HalvernEngine::Factories LoggerAndProfiler() {
    HalvernEngine::Factories factories;
    factories.createProfiler = []() -> IHalvernProfiler* { return new CProfiler; };
    factories.createLogger = []() -> IHalvernLogger* {
        auto* logger = new CLogger;
        logger->setOutputLevel(2);
        return logger;
    };
    return factories;
}

class LogCapture {
public:
    LogCapture() : m_engine(LoggerAndProfiler()) {}

    HalvernEngine& engine() { return m_engine; }
    // Lines logged since the last take, as "[kind] text"; collecting goes on afterwards.
    std::vector<std::string> take() {
        std::vector<std::string> lines = m_capture->take();
        m_capture.emplace();
        return lines;
    }

private:
    // Started first, so that it also holds the engine's last lines.
    std::optional<StderrCapture> m_capture{std::in_place};
    HalvernEngine m_engine;
};

} // namespace hvn::test
