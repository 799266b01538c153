/*
 * Bounds the memory that one load may request, with a limit derived from the image size. Charge
 * deducts from what is left, and QD_ChargedRecords turns a refusal into a count of 0. A refused
 * charge spends nothing, so a smaller one after it can still succeed.
 */
#include "QD/qd_load_budget.hpp"

#include <string>

#include "QD/qd_archive_log.hpp"

QD_LOAD_BUDGET QD_LOAD_BUDGET::ForImage(std::uint64_t imageBytes) noexcept {
    // From this size on the limit saturates instead of wrapping round to a small number. A 1 MiB
    // image gets 8 + 64 = 72 MiB.
    constexpr std::uint64_t kMaxImage = (std::numeric_limits<std::uint64_t>::max() - kAllowance) / kPerImageByte;
    return QD_LOAD_BUDGET(imageBytes < kMaxImage ? imageBytes * kPerImageByte + kAllowance
                                                 : std::numeric_limits<std::uint64_t>::max());
}

std::int32_t QD_ChargedRecords(QD_LOAD_BUDGET* budget, std::int32_t count, std::uint64_t recordBytes, const char* what) {
    if (count <= 0) {
        return 0;
    }
    return budget == nullptr || budget->Charge(static_cast<std::uint64_t>(count), recordBytes, what) ? count : 0;
}

bool QD_LOAD_BUDGET::Charge(std::uint64_t count, std::uint64_t recordBytes, const char* what) {
    const std::uint64_t left = m_limit - m_spent;
    // Dividing avoids the overflow that count * recordBytes could cause: with 100 bytes left and
    // 30-byte records, 3 fit and 4 are refused. The zero test must come first, as it guards the
    // division.
    if (recordBytes == 0 || count <= left / recordBytes) {
        m_spent += count * recordBytes;
        return true;
    }
    if (!m_refused) {
        m_refused = true;
        QD_LogArchive(hvn::LogKind::Error, "Project data asks for more memory than its size allows (" + std::string(what) +
                                               ": " + std::to_string(count) + " records of " +
                                               std::to_string(recordBytes) + " bytes, " + std::to_string(left) +
                                               " bytes left of " + std::to_string(m_limit) +
                                               "); this and later items over the limit load empty");
    }
    return false;
}
