/*
 * Keeps a per-thread chain of line holds and writes lists of lines through Logger in their given
 * order.
 */
#include "framework/core/api/log_line_hold.hpp"

namespace hvn {

namespace detail {
thread_local LogLineHold* CurrentLogLineHold = nullptr;
} // namespace detail

// The previous hold is remembered for the destructor, so holds must end innermost first.
LogLineHold::LogLineHold() noexcept : m_outer(detail::CurrentLogLineHold) { detail::CurrentLogLineHold = this; }

LogLineHold::~LogLineHold() { detail::CurrentLogLineHold = m_outer; }

void WriteLogLines(const std::vector<HeldLogLine>& lines) {
    for (const HeldLogLine& line : lines) {
        if (line.once) {
            Logger.writeOnce(line.kind, line.id, line.text);
        } else {
            Logger.write(line.kind, line.text);
        }
    }
}

} // namespace hvn
