/*
 * Each line is built as a new String and goes straight to Logger, which must therefore still be
 * usable when the last SubsystemLog is destroyed.
 */
#include "framework/core/engine/subsystem_log.hpp"

#include "framework/core/api/logger.hpp"

namespace hvn::detail {

void LogInitStarted(StringView className) {
    Logger.write(LogKind::Trace, String(className) + U"::init()");
}

void LogInitialized(StringView className) {
    Logger.write(LogKind::Info, U"ℹ️ " + String(className) + U" initialized");
}

void LogDestroyed(StringView className) {
    Logger.write(LogKind::Trace, String(className) + U"::~" + String(className) + U"()");
}

} // namespace hvn::detail
