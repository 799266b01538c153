#pragma once
// Warnings a game's data can raise at every object or every step: the first of each kind goes to
// the log, the rest are counted and said once, with their count, when the tally is flushed (when a
// stage ends and when the game is cleaned up). 400 physics bodies a step with an out-of-range friction wrote
// 48,000 lines a minute before; a script setting SCREENW -1 in every task 47,500 a step.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "QD/qd_read_bounded.hpp"

// A correction sink (QD_CORRECTION_SINK) too: a value corrected again is counted before its text
// is made.
class ZT_WARNING_TALLY final : public QD_CORRECTION_SINK {
public:
    // What the tally was asked to say, over the game: lines it wrote and warnings it counted. A
    // caller takes the difference over its own work to charge it (ZT_SCRIPT_WORK::WarningCells).
    struct COUNTS {
        std::int64_t lines = 0;
        std::int64_t repeats = 0;
    };

    ZT_WARNING_TALLY() = default;
    ZT_WARNING_TALLY(const ZT_WARNING_TALLY&) = delete;
    ZT_WARNING_TALLY& operator=(const ZT_WARNING_TALLY&) = delete;
    ~ZT_WARNING_TALLY() { Flush(); }

    // Logs text as a warning the first time since the last flush; counts it after.
    void Say(const std::string& text) { Say(text, text); }
    // The same for warnings of one kind whose texts differ (a value named by `kind`, said with the
    // value it had): the first text is logged, every later one of the kind counted.
    void Say(std::string_view kind, const std::string& text) override;
    // Counts a warning of `kind` when one was said since the last flush: true then, and the
    // caller need not make its text.
    bool Counted(std::string_view kind) override;
    // "<first text> (N more times)" for each kind said again since the last flush ("N more like
    // it" for a kind of differing texts); then every kind counts as new.
    void Flush();

    COUNTS Counts() const noexcept { return m_counts; }

private:
    struct SAID {
        std::string first;
        std::uint64_t repeats = 0;
    };
    // The kinds said since the last flush (a fixed set of the code's own names and texts), with
    // the first text of each and how often the kind was said again.
    std::map<std::string, SAID, std::less<>> m_said;
    COUNTS m_counts;
};
