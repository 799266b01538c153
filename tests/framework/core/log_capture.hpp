#pragma once
// An engine holding only a logger (level 2, every kind) and a profiler, with the debugger output
// collected, for tests of subsystems that log.
#include "engine_test_support.hpp"
#include "framework/core/engine.hpp"
#include "framework/core/engine_logger.hpp"
#include "framework/core/engine_profiler.hpp"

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
    // Lines logged so far, as "[kind] text"; the profiler's destructor line is not among them.
    std::vector<std::string> take() { return m_capture.take(); }

private:
    // Started first, so that it also holds the engine's last lines until take().
    StderrCapture m_capture;
    HalvernEngine m_engine;
};

} // namespace hvn::test
