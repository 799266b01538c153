#pragma once
// The life-cycle lines every engine subsystem logs:
//   "CNetwork::init()" (trace), "ℹ️ CNetwork initialized" (info), "CNetwork::~CNetwork()" (trace).
#include "framework/core/text/string_view.hpp"

namespace hvn::detail {

void LogInitStarted(StringView className);
void LogInitialized(StringView className);
void LogDestroyed(StringView className);

} // namespace hvn::detail

namespace hvn::detail {

// A subsystem's life-cycle lines, kept as a member: its destructor logs the destructor line.
class SubsystemLog {
public:
    explicit SubsystemLog(const char32_t* className) noexcept : m_className(className) {}
    ~SubsystemLog() { LogDestroyed(m_className); }
    SubsystemLog(const SubsystemLog&) = delete;
    SubsystemLog& operator=(const SubsystemLog&) = delete;

    // Both init lines, for an init with nothing to do in between.
    void initEmpty() const {
        LogInitStarted(m_className);
        LogInitialized(m_className);
    }

private:
    const char32_t* m_className;
};

} // namespace hvn::detail
