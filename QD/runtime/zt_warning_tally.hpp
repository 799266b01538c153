#pragma once
// Warnings a game's data can raise at every object or every step: the first of each text goes to
// the log, the rest are counted and said once, with their count, when the tally is flushed (when a
// stage ends and when the game is cleaned up). 400 physics bodies a step with an out-of-range friction wrote
// 48,000 lines a minute before.
#include <cstdint>
#include <map>
#include <string>

class ZT_WARNING_TALLY {
public:
    ZT_WARNING_TALLY() = default;
    ZT_WARNING_TALLY(const ZT_WARNING_TALLY&) = delete;
    ZT_WARNING_TALLY& operator=(const ZT_WARNING_TALLY&) = delete;
    ~ZT_WARNING_TALLY() { Flush(); }

    // Logs text as a warning the first time since the last flush; counts it after.
    void Say(const std::string& text);
    // "<text> (N more times)" for each text said again since the last flush; then every text
    // counts as new.
    void Flush();

private:
    // The texts said since the last flush (a fixed set of the code's own), and how often each was
    // said again.
    std::map<std::string, std::uint64_t> m_repeats;
};
