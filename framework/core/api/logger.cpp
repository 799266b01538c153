/*
 * Routes log calls to this thread's LogHold if there is one, else to the engine's logger, else to
 * the logger set for use without an engine. Only entries are held; level changes, raw HTML and
 * file writes go to the logger at once.
 */
#include "framework/core/api/logger.hpp"

#include <atomic>

#include "framework/core/api/log_hold.hpp"
#include "framework/core/engine/engine.hpp"

namespace hvn {

namespace {
std::atomic<IHalvernLogger*> withoutEngine{nullptr};

// Without an engine, the program's own or null: logging then drops the entry instead of crashing.
IHalvernLogger* activeLogger() noexcept {
    // An engine takes precedence even when its logger is null; the other logger is then not tried.
    HalvernEngine* engine = HalvernEngine::instance;
    return engine ? engine->getLogger() : withoutEngine.load(std::memory_order_acquire);
}
} // namespace

// Release pairs with the acquire above, so a thread that sees the pointer also sees the logger's
// earlier set-up.
void SetLoggerWithoutEngine(IHalvernLogger* logger) noexcept { withoutEngine.store(logger, std::memory_order_release); }

LoggerBuffer::~LoggerBuffer() {
    if (m_data) {
        Logger.write(LogKind::App, m_data->text);
    }
}

void LoggerType::write(LogKind kind, const String& text) const {
    // Tested before the logger, so entries are kept even while no logger exists.
    if (LogHold* hold = LogHold::OfThisThread()) {
        hold->add(kind, std::nullopt, text);
        return;
    }
    if (IHalvernLogger* logger = activeLogger()) logger->write(kind, text);
}

void LoggerType::writeln(const String& text) const {
    write(LogKind::App, text);
}

void LoggerType::writeOnce(LogKind kind, uint32 id, const String& text) const {
    if (LogHold* hold = LogHold::OfThisThread()) {
        // The id travels with the entry, and writeOnce is called with it when the hold is written.
        hold->add(kind, id, text);
        return;
    }
    if (IHalvernLogger* logger = activeLogger()) logger->writeOnce(kind, id, text);
}

void LoggerType::setOutputLevel(OutputLevel level) const {
    if (IHalvernLogger* logger = activeLogger()) logger->setOutputLevel(static_cast<int32>(level));
}

bool LoggerType::writes(LogKind kind) const {
    IHalvernLogger* logger = activeLogger();
    // A hold's entries are written later, through the logger then running.
    if (!logger) return LogHold::OfThisThread() != nullptr;
    return logger->writes(kind);
}

void LoggerType::writeRawHTML(std::string_view utf8) const {
    if (IHalvernLogger* logger = activeLogger()) logger->writeRawHTML(utf8);
}

void LoggerType::writeFileNow() const {
    if (IHalvernLogger* logger = activeLogger()) logger->writeFileNow();
}

} // namespace hvn
