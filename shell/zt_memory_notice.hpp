#pragma once
// The notice that tells the player, once a run, that the memory limit left part of the game out:
// how much the game asked, the limit, and how to raise it. Shown over the screen for a few
// seconds from the first frame after the first refusal, and written to the log; the log names
// each refused file as well.
// Application thread only.
#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/text/string.hpp"

namespace hvn {
class MemoryLedger;
}

// The notice's lines for a game that asked `refusedBytes` more than the ledger's `limitBytes`
// allowed while it held `heldBytes`.
std::vector<hvn::String> ZT_MemoryNoticeLines(std::int64_t limitBytes, std::int64_t heldBytes, std::int64_t refusedBytes);

class ZT_MEMORY_NOTICE {
public:
    // Frames the notice stays: ten seconds at 60 frames a second.
    static constexpr std::int32_t kFramesShown = 600;

    explicit ZT_MEMORY_NOTICE(const hvn::MemoryLedger& ledger) : m_ledger(ledger) {}

    // A frame: the first one after the first refusal makes the notice and logs it. The lines to
    // draw this frame; none once they have been shown their time, or before any refusal.
    std::span<const hvn::String> Frame();

private:
    const hvn::MemoryLedger& m_ledger;
    std::vector<hvn::String> m_lines;
    std::int32_t m_framesLeft = 0;
    bool m_made = false;
};
