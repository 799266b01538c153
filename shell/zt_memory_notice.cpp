#include "shell/zt_memory_notice.hpp"

#include <algorithm>
#include <string>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_memory_limit.hpp"

std::vector<hvn::String> ZT_MemoryNoticeLines(std::int64_t limitBytes, std::int64_t askedBytes, std::int64_t enoughGiB,
                                              bool atLeast) {
    const std::string first = std::string("The game asks for ") + (atLeast ? "at least " : "") +
                              hvn::FormatMemorySize(askedBytes) +
                              " of memory, past the limit of " + hvn::FormatMemorySize(limitBytes) +
                              ": some pictures or sounds are left out.";
    const std::string second = "To play it whole, start the player with HALVERN_MEMORY_LIMIT=" +
                               std::to_string(enoughGiB) + "G (or more).";
    return {hvn::Unicode::FromUTF8(first), hvn::Unicode::FromUTF8(second)};
}

std::int64_t ZT_EnoughMemoryGiB(std::int64_t limitBytes, std::int64_t askedBytes) {
    const std::int64_t gib = std::int64_t{1} << 30;
    // A limit L keeps L / divisor as headroom: L - L / divisor must hold what is asked.
    const std::int64_t needed = askedBytes / (ZT_MEMORY_HEADROOM_DIVISOR - 1) * ZT_MEMORY_HEADROOM_DIVISOR;
    return std::max((needed + gib - 1) / gib, limitBytes / gib + 1);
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
        const std::int64_t held = std::max<std::int64_t>(m_ledger.held() - m_ledger.unseenFloor(), 0);
        const std::int64_t asked = held + refusedFiles;
        const std::int64_t enough = ZT_EnoughMemoryGiB(m_ledger.limit(), asked);
        const bool atLeast = m_unread != nullptr && m_unread();
        // Told again for a higher limit, or once the figure has become a floor.
        if (enough > m_advisedGiB || (atLeast && !m_toldAtLeast)) {
            m_advisedGiB = std::max(enough, m_advisedGiB);
            m_toldAtLeast = atLeast;
            m_lines = ZT_MemoryNoticeLines(m_ledger.limit(), asked, m_advisedGiB, atLeast);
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
