#pragma once
// hvn::LogLineHold: while one lives, what its thread writes to the log is kept in it instead of
// written. Work done on a worker thread for another thread that takes it up in order writes its
// lines when it is taken up (WriteLogLines), so the log reads as if it had been done there.
#include <vector>

#include "framework/core/api/logger.hpp"

namespace hvn {

struct HeldLogLine {
    LogKind kind = LogKind::App;
    String text;
    bool once = false; // written with writeOnce and this id
    uint32 id = 0;
};

class LogLineHold {
public:
    LogLineHold() noexcept;
    LogLineHold(const LogLineHold&) = delete;
    LogLineHold& operator=(const LogLineHold&) = delete;
    // Stops holding; lines not taken are dropped.
    ~LogLineHold();

    // The lines held so far, in the order written; holding goes on.
    std::vector<HeldLogLine> take() noexcept { return std::move(m_lines); }

private:
    friend class LoggerType;
    std::vector<HeldLogLine> m_lines;
    LogLineHold* m_outer; // the hold it stands in for on this thread, if any
};

// Writes held lines as they were first written.
void WriteLogLines(const std::vector<HeldLogLine>& lines);

} // namespace hvn
