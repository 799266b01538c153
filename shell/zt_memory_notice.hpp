#pragma once
// The notice that tells the player that the memory limit left part of the game out: how much the
// game asks, the limit, and how to raise it. Made once the refusals of a start are over (no file
// refused for a while), shown over the screen for a few seconds and written to the log; made
// again only for a higher figure, or once its figure first becomes a floor. The figure is of the
// limit's kind: what the ledger holds, its headroom with it, and what the refused files would
// take, or the whole game as its project names it when that is more. Made again, too, for a
// limit that moved since (the kernel's limits are read again while the game plays) once a file is
// refused under it. The log names each refused file as well.
// Application thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/core/base/memory_ledger.hpp"
#include "shell/zt_memory_limit.hpp"
#include "framework/core/text/string.hpp"

// The notice's lines for a game that asks `askedBytes` in all, or `atLeast` that when the figure
// is a floor, under `limitBytes`; `enoughBytes` is the advised limit (ZT_EnoughMemory). When the
// advice passes `hard`, a limit the kernel holds the process to (a cgroup's, RLIMIT_AS),
// HALVERN_MEMORY_LIMIT cannot take effect: the second line names that limit instead.
std::vector<hvn::String> ZT_MemoryNoticeLines(std::int64_t limitBytes, std::int64_t askedBytes, std::int64_t enoughBytes,
                                              bool atLeast = false,
                                              const std::optional<hvn::HardMemoryLimit>& hard = std::nullopt);

// `lines` broken at spaces so that each fits `width`, `measure` giving a text's width: whole, in a
// window of any size. A word wider than `width` stands on a line of its own.
std::vector<hvn::String> ZT_WrapNoticeLines(std::span<const hvn::String> lines, double width,
                                            const std::function<double(const hvn::String&)>& measure);

// The notice's lines as ZT_WrapNoticeLines wraps them, kept while neither the lines nor the width
// change: wrapped again when either does (a new notice's higher advice, a window resized).
class ZT_WRAPPED_NOTICE {
public:
    std::span<const hvn::String> Lines(std::span<const hvn::String> lines, double width,
                                       const std::function<double(const hvn::String&)>& measure);

private:
    std::vector<hvn::String> m_source; // the lines last wrapped
    double m_width = 0.0;              // to this width
    std::vector<hvn::String> m_wrapped;
};

// The next limit past `limitBytes` that holds `askedBytes` (the headroom in them), in the unit
// that says it best: whole MiB below 1 GiB, whole GiB from there.
std::int64_t ZT_EnoughMemory(std::int64_t limitBytes, std::int64_t askedBytes);
// A limit ZT_EnoughMemory gave, as HALVERN_MEMORY_LIMIT takes it ("476M", "2G"), or, `spaced`,
// as text ("476 MiB", "2 GiB").
std::string ZT_MemoryLimitText(std::int64_t bytes, bool spaced);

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
    // The whole game's need as its project names it (ZT_WholeGameNeed), and whether every file
    // stated its size; asked once, when the notice is first made.
    struct WHOLE_GAME {
        std::int64_t bytes = 0;
        bool complete = false;
        std::int64_t peak = 0; // of bytes, what a picture holds beyond its texture while made (ZT_GAME_NEED)
    };
    using COUNT_WHOLE_GAME = std::function<WHOLE_GAME()>;
    // The limit the kernel holds the process to, when one does (ZT_HardMemoryLimit).
    using HARD_LIMIT = std::optional<hvn::HardMemoryLimit> (*)();

    ZT_MEMORY_NOTICE(const hvn::MemoryLedger& ledger, REFUSED_FILES refusedFiles, REFUSED_UNREAD unread = nullptr,
                     COUNT_WHOLE_GAME wholeGame = nullptr, HARD_LIMIT hard = nullptr)
        : m_ledger(ledger), m_refusedFiles(refusedFiles), m_unread(unread), m_countWholeGame(std::move(wholeGame)),
          m_hard(hard) {}

    // A frame. The lines to draw this frame; none before a refusal, while files are still being
    // refused, or once they have been shown their time.
    std::span<const hvn::String> Frame();

private:
    const hvn::MemoryLedger& m_ledger;
    const REFUSED_FILES m_refusedFiles;
    const REFUSED_UNREAD m_unread;
    const COUNT_WHOLE_GAME m_countWholeGame;
    const HARD_LIMIT m_hard;
    std::vector<hvn::String> m_lines;
    std::int32_t m_framesLeft = 0;
    std::int64_t m_refusedSeen = -1; // the refused files' figure when last looked at
    bool m_refusedAny = false;       // whether the ledger had refused anything then
    std::int32_t m_quiet = 0;        // frames since either changed
    bool m_wholeCounted = false;
    WHOLE_GAME m_whole;
    std::int64_t m_advisedBytes = 0; // the limit the last notice advised
    std::int64_t m_toldLimit = 0;    // the limit the last notice named
    bool m_toldAtLeast = false;    // whether a notice told its figure as a floor
};
