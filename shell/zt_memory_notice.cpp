#include "shell/zt_memory_notice.hpp"

#include <algorithm>
#include <string>

#include "framework/core/api/logger.hpp"
#include "framework/core/text/unicode.hpp"

std::vector<hvn::String> ZT_MemoryNoticeLines(std::int64_t limitBytes, std::int64_t askedBytes, std::int64_t enoughBytes,
                                              bool atLeast, const std::optional<hvn::HardMemoryLimit>& hard) {
    // Shown rounded up past the limit when it rounds to the limit's figure: it is past it.
    std::int64_t shown = askedBytes;
    for (std::int64_t step = std::int64_t{1} << 20;
         shown > limitBytes && hvn::FormatMemorySize(shown) == hvn::FormatMemorySize(limitBytes);) {
        shown += limitBytes >= (std::int64_t{1} << 30) ? step * 102 : step;
    }
    const std::string first = std::string("The game asks for ") + (atLeast ? "at least " : "") +
                              hvn::FormatMemorySize(shown) +
                              " of memory, past the limit of " + hvn::FormatMemorySize(limitBytes) +
                              ": some pictures or sounds are left out.";
    std::string second;
    if (hard && enoughBytes > hard->left()) {
        second = "To play it whole, it needs " + std::string(atLeast ? "at least " : "") +
                 ZT_MemoryLimitText(enoughBytes, true) + ", past " + hard->shown() +
                 ", which holds the player: HALVERN_MEMORY_LIMIT cannot raise it.";
    } else {
        second = "To play it whole, start the player with HALVERN_MEMORY_LIMIT=" + ZT_MemoryLimitText(enoughBytes, false) +
                 " (or more).";
    }
    return {hvn::Unicode::FromUTF8(first), hvn::Unicode::FromUTF8(second)};
}

std::vector<hvn::String> ZT_WrapNoticeLines(std::span<const hvn::String> lines, double width,
                                            const std::function<double(const hvn::String&)>& measure) {
    std::vector<hvn::String> out;
    for (const hvn::String& line : lines) {
        hvn::String current;
        std::size_t start = 0;
        while (start <= line.size()) {
            const std::size_t space = std::min(line.find(U' ', start), line.size());
            const hvn::String word = line.substr(start, space - start);
            hvn::String longer = current.empty() ? word : current + U" " + word;
            if (!current.empty() && measure(longer) > width) {
                out.push_back(std::move(current));
                longer = word;
            }
            current = std::move(longer);
            start = space + 1;
        }
        out.push_back(std::move(current));
    }
    return out;
}

std::span<const hvn::String> ZT_WRAPPED_NOTICE::Lines(std::span<const hvn::String> lines, double width,
                                                     const std::function<double(const hvn::String&)>& measure) {
    if (width != m_width || !std::equal(lines.begin(), lines.end(), m_source.begin(), m_source.end())) {
        m_source.assign(lines.begin(), lines.end());
        m_width = width;
        m_wrapped = ZT_WrapNoticeLines(lines, width, measure);
    }
    return m_wrapped;
}

std::int64_t ZT_EnoughMemory(std::int64_t limitBytes, std::int64_t askedBytes) {
    const std::int64_t mib = std::int64_t{1} << 20;
    const std::int64_t gib = std::int64_t{1} << 30;
    // The headroom is a fixed figure, in what is asked already. The next whole MiB past the limit
    // and the asked figure, while that is under 1 GiB; past it, MiB would read as false precision.
    const std::int64_t inMiB = std::max((askedBytes + mib - 1) / mib, limitBytes / mib + 1) * mib;
    if (inMiB < gib) {
        return inMiB;
    }
    return std::max((askedBytes + gib - 1) / gib, limitBytes / gib + 1) * gib;
}

std::string ZT_MemoryLimitText(std::int64_t bytes, bool spaced) {
    const std::int64_t gib = std::int64_t{1} << 30;
    const bool inGiB = bytes % gib == 0;
    const std::int64_t count = inGiB ? bytes / gib : bytes >> 20;
    return std::to_string(count) + (spaced ? (inGiB ? " GiB" : " MiB") : (inGiB ? "G" : "M"));
}

std::span<const hvn::String> ZT_MEMORY_NOTICE::Frame() {
    const std::int64_t refusedFiles = m_refusedFiles != nullptr ? m_refusedFiles() : 0;
    const bool refused = m_ledger.refusals() > 0;
    if (refusedFiles != m_refusedSeen || refused != m_refusedAny) {
        m_refusedSeen = refusedFiles;
        m_refusedAny = refused;
        m_quiet = 0;
    } else if (m_quiet <= kQuietFrames) {
        ++m_quiet;
    }
    if (m_quiet == kQuietFrames && refused) {
        if (!m_wholeCounted && m_countWholeGame) {
            m_whole = m_countWholeGame();
        }
        m_wholeCounted = true;
        // Of the limit's kind: the ledger's total holds its headroom. What is refused has to come
        // on top of it; the whole game, as its project names it, may ask more than the refusals
        // show (pictures of a stage that was never reached); a refusal other than a file's (a
        // frame's geometry) asked past the limit when it came, whatever is held now.
        // At the peak: the refused files beside what is held, and the picture made last holding its
        // file and pixels beside its texture; the whole game with what the player's own grew by
        // past the headroom since its start, as measured.
        // The growth measured under this limit is a floor of the growth with the whole game held
        // (the allocator's spread over more pictures): a 32nd of the whole game's content is added.
        const std::int64_t grown = std::max<std::int64_t>(m_ledger.unseen() - m_ledger.unseenFloor(), 0);
        const std::int64_t wholeGame = m_whole.bytes + m_whole.bytes / 32 + grown;
        const std::int64_t asked = std::max({m_ledger.held() + refusedFiles + (refusedFiles > 0 ? m_whole.peak : 0),
                                             wholeGame, m_ledger.mostAsked()});
        const std::int64_t enough = ZT_EnoughMemory(m_ledger.limit(), asked);
        // A floor when a refused file was never read, unless the whole game was counted from its
        // files' headers.
        const bool atLeast = m_unread != nullptr && m_unread() && !(m_whole.complete && wholeGame >= asked);
        // Told again for a higher limit, once the figure first becomes a floor, or for a limit
        // the kernel's moved since the last was told (read again while the game plays).
        const bool limitMoved = m_toldLimit > 0 && ZT_MemoryLimitMoved(m_toldLimit, m_ledger.limit());
        if (enough > m_advisedBytes || (atLeast && !m_toldAtLeast) || limitMoved) {
            m_advisedBytes = limitMoved ? enough : std::max(enough, m_advisedBytes);
            m_toldLimit = m_ledger.limit();
            m_toldAtLeast = m_toldAtLeast || atLeast;
            m_lines = ZT_MemoryNoticeLines(m_ledger.limit(), asked, m_advisedBytes, atLeast,
                                           m_hard != nullptr ? m_hard() : std::nullopt);
            m_framesLeft = kFramesShown;
            for (const hvn::String& line : m_lines) {
                hvn::Logger.write(hvn::LogKind::Warning, U"Memory notice: " + line);
            }
        }
    }
    if (m_framesLeft <= 0) {
        return {};
    }
    --m_framesLeft;
    return m_lines;
}
