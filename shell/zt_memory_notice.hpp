#pragma once
// The notice that tells the player that the memory limit left part of the game out: how much the
// game asks, the limit, and how to raise it. Made once the refusals of a start are over (no file
// refused for a while), shown over the screen for a few seconds and written to the log; made
// again only if later refusals ask for a higher limit, or make its figure a floor (a file
// refused unread). The log names
// each refused file as well.
// Application thread only.
#include <cstdint>
#include <span>
#include <vector>

#include "framework/core/text/string.hpp"

namespace hvn {
class MemoryLedger;
}

// The notice's lines for a game that asks `askedBytes` in all (held and refused), or `atLeast`
// that when a refused file was never read, under `limitBytes`; `enoughGiB` is the advised limit.
std::vector<hvn::String> ZT_MemoryNoticeLines(std::int64_t limitBytes, std::int64_t askedBytes, std::int64_t enoughGiB,
                                              bool atLeast = false);

// The least whole GiB of limit that holds `askedBytes` beside the headroom it keeps, and more than
// `limitBytes`.
std::int64_t ZT_EnoughMemoryGiB(std::int64_t limitBytes, std::int64_t askedBytes);

class ZT_MEMORY_NOTICE {
public:
    // Frames the notice stays: ten seconds at 60 frames a second.
    static constexpr std::int32_t kFramesShown = 600;
    // Frames without a file newly refused before the notice is made: a start's decodes are over.
    static constexpr std::int32_t kQuietFrames = 30;

    // What the refused files would hold, each counted once (QD_RefusedFileBytes in the player).
    using REFUSED_FILES = std::int64_t (*)();
    // Whether a refused file was never read (QD_RefusedFilesUnread): its figure is its file's.
    using REFUSED_UNREAD = bool (*)();
    ZT_MEMORY_NOTICE(const hvn::MemoryLedger& ledger, REFUSED_FILES refusedFiles, REFUSED_UNREAD unread = nullptr)
        : m_ledger(ledger), m_refusedFiles(refusedFiles), m_unread(unread) {}

    // A frame. The lines to draw this frame; none before a refusal, while files are still being
    // refused, or once they have been shown their time.
    std::span<const hvn::String> Frame();

private:
    const hvn::MemoryLedger& m_ledger;
    const REFUSED_FILES m_refusedFiles;
    const REFUSED_UNREAD m_unread;
    std::vector<hvn::String> m_lines;
    std::int32_t m_framesLeft = 0;
    std::int64_t m_refusedSeen = -1; // the refused files' figure when last looked at
    bool m_refusedAny = false;       // whether the ledger had refused anything then
    std::int32_t m_quiet = 0;        // frames since either changed
    std::int64_t m_advisedGiB = 0;   // the limit the last notice advised
    bool m_toldAtLeast = false;      // whether it told its figure as a floor
};
