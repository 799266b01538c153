#include "shell/zt_memory_notice.hpp"

#include <algorithm>
#include <string>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/text/unicode.hpp"

std::vector<hvn::String> ZT_MemoryNoticeLines(std::int64_t limitBytes, std::int64_t heldBytes,
                                              std::int64_t refusedBytes) {
    // A limit that would have held it all, in whole GiB.
    const std::int64_t gib = std::int64_t{1} << 30;
    const std::int64_t asked = heldBytes + refusedBytes;
    const std::int64_t enough = (std::max(asked, limitBytes) + gib) / gib;
    const std::string first = "The game asks for " + hvn::FormatMemorySize(asked) + " of memory, past the limit of " +
                              hvn::FormatMemorySize(limitBytes) + ": some pictures or sounds are left out.";
    const std::string second = "To play it whole, start the player with HALVERN_MEMORY_LIMIT=" + std::to_string(enough) +
                               "G (or more).";
    return {hvn::Unicode::FromUTF8(first), hvn::Unicode::FromUTF8(second)};
}

std::span<const hvn::String> ZT_MEMORY_NOTICE::Frame() {
    if (!m_made && m_ledger.refusals() > 0) {
        m_made = true;
        m_lines = ZT_MemoryNoticeLines(m_ledger.limit(), m_ledger.held(), m_ledger.refusedBytes());
        m_framesLeft = kFramesShown;
        for (const hvn::String& line : m_lines) {
            hvn::Logger.write(hvn::LogKind::Warning, U"Memory notice: " + line);
        }
    }
    if (m_framesLeft <= 0) {
        return {};
    }
    --m_framesLeft;
    return m_lines;
}
