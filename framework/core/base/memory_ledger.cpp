/*
 * Counts held bytes in lock-free atomics and refuses a charge that would pass the limit. The held
 * total is the sum of the explicit charges and two corrections, one for resident memory and one
 * for mapped memory that the charges do not explain; each correction is also kept apart, so a new
 * reading changes the total only by the difference. Large charges refresh the corrections before
 * they are tested. LedgerCharge ties an amount to an owner and releases it on destruction, and the
 * text helpers read and print sizes.
 */
#include "framework/core/base/memory_ledger.hpp"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <limits>
#include <utility>

#include "sys/machine/process_memory.hpp"

namespace hvn {

MemoryLedger& MemoryLedger::Process() noexcept {
    static MemoryLedger ledger;
    return ledger;
}

bool MemoryLedger::tryCharge(int64 bytes) noexcept {
    if (bytes <= 0) return true;
    // Refreshed before the total is loaded, so that the test below sees the corrected figure.
    if (bytes >= ResidentCheckBytes) checkResident();
    int64 held = m_held.load(std::memory_order_relaxed);
    for (;;) {
        const int64 limit = m_limit.load(std::memory_order_relaxed);
        // Subtracting from the limit avoids the overflow that held + bytes could meet. The first
        // test covers a total already past the limit, which charge() or a lowered limit can bring
        // about.
        if (held > limit || bytes > limit - held) {
            noteRefusal(bytes);
            return false;
        }
        // A failed exchange reloads held, and the loop then tests the limit again against the new
        // total.
        if (m_held.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed)) {
            raisePeak(held + bytes);
            return true;
        }
    }
}

void MemoryLedger::charge(int64 bytes) noexcept {
    if (bytes <= 0) return;
    // fetch_add returns the total before the addition, so bytes is added once more to get the
    // total this charge reached.
    raisePeak(m_held.fetch_add(bytes, std::memory_order_relaxed) + bytes);
}

// Amounts of 0 or less are ignored. Nothing here compares the amount with what is held, so a
// caller gives back only what it charged.
void MemoryLedger::release(int64 bytes) noexcept {
    if (bytes > 0) m_held.fetch_sub(bytes, std::memory_order_relaxed);
}

int64 MemoryLedger::room() const noexcept { return std::max<int64>(0, limit() - held()); }

void MemoryLedger::noteRefusal(int64 bytes) noexcept {
    m_refusals.fetch_add(1, std::memory_order_relaxed);
    m_refusedBytes.fetch_add(std::max<int64>(bytes, 0), std::memory_order_relaxed);
    // A refusal from room() alone asked more than the room: at least a byte past the limit.
    const int64 held = m_held.load(std::memory_order_relaxed);
    const int64 limit = m_limit.load(std::memory_order_relaxed);
    bytes = std::max<int64>(bytes, 0);
    // Saturates at NoLimit instead of overflowing. With a limit of 100, 60 held and 30 refused,
    // asked is 90, which the next line lifts to 101 so that the report still shows a figure past
    // the limit.
    int64 asked = held > NoLimit - bytes ? NoLimit : held + bytes;
    if (limit < NoLimit) asked = std::max(asked, limit + 1);
    int64 most = m_mostAsked.load(std::memory_order_relaxed);
    while (asked > most && !m_mostAsked.compare_exchange_weak(most, asked, std::memory_order_relaxed)) {
    }
}

void MemoryLedger::watchResident(int64 floor, ResidentReader resident) noexcept {
    m_unseenFloor.store(std::max<int64>(floor, 0), std::memory_order_relaxed);
    m_resident.store(resident, std::memory_order_relaxed);
    int64 unseen = m_unseen.load(std::memory_order_relaxed);
    const int64 least = m_unseenFloor.load(std::memory_order_relaxed);
    // A successful exchange leaves the old value in unseen, so the line after the loop charges
    // just the missing part of the floor. When the correction already reaches the floor, nothing
    // is added.
    while (unseen < least && !m_unseen.compare_exchange_weak(unseen, least, std::memory_order_relaxed)) {
    }
    if (unseen < least) raisePeak(m_held.fetch_add(least - unseen, std::memory_order_relaxed) + least - unseen);
    checkResident();
}

void MemoryLedger::watchAddressSpace(int64 allowed, ResidentReader mappedNotResident) noexcept {
    m_addressSpace.store(allowed, std::memory_order_relaxed);
    m_mapped.store(mappedNotResident, std::memory_order_relaxed);
    // Without a reader checkMapped() returns early and would leave the old correction in the
    // total, so it is taken out here.
    if (mappedNotResident == nullptr) release(m_mappedUnseen.exchange(0, std::memory_order_relaxed));
    checkResident();
}

namespace {
std::int64_t SteadyNs() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void MemoryLedger::watchLimit(LimitReader reader, std::chrono::milliseconds period) noexcept {
    m_limitPeriodNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(period).count(),
                          std::memory_order_relaxed);
    // Counts as a read made now, so an unforced checkLimit() first calls the reader a full period
    // later.
    m_limitReadAtNs.store(SteadyNs(), std::memory_order_relaxed);
    m_limitReader.store(reader, std::memory_order_relaxed);
}

void MemoryLedger::checkLimit(bool now) noexcept {
    const LimitReader reader = m_limitReader.load(std::memory_order_relaxed);
    if (reader == nullptr) return;
    const std::int64_t at = SteadyNs();
    if (!now && at - m_limitReadAtNs.load(std::memory_order_relaxed) < m_limitPeriodNs.load(std::memory_order_relaxed)) {
        return;
    }
    // Stamped before the call, so a reader that throws also waits out the period before the next
    // unforced try.
    m_limitReadAtNs.store(at, std::memory_order_relaxed);
    // This function is noexcept: an exception leaving it would end the process.
    try {
        reader();
    } catch (...) {
        // A read that could not be had (memory short, as when it is asked): the limit stays.
    }
}

void MemoryLedger::checkMapped() noexcept {
    const ResidentReader mapped = m_mapped.load(std::memory_order_relaxed);
    if (mapped == nullptr) return;
    // What the limit leaves below the address space may be mapped without being held; past it, a
    // mapping takes room the ledger would otherwise give a charge.
    const int64 slack = std::max<int64>(m_addressSpace.load(std::memory_order_relaxed) - limit(), 0);
    // With 1000 allowed and a limit of 800 the slack is 200; 350 mapped gives 150 wanted. If 100
    // was held before, the total rises by 50.
    const int64 wanted = std::max<int64>(mapped() - slack, 0);
    // The exchange gives each caller the value it replaced, so the differences of concurrent
    // callers add up to the last value stored.
    const int64 before = m_mappedUnseen.exchange(wanted, std::memory_order_relaxed);
    if (wanted != before) raisePeak(m_held.fetch_add(wanted - before, std::memory_order_relaxed) + wanted - before);
}

void MemoryLedger::checkResident() noexcept {
    checkMapped();
    const ResidentReader resident = m_resident.load(std::memory_order_relaxed);
    if (resident == nullptr) return;
    const int64 bytes = resident();
    // An unknown reading keeps the correction as it stands.
    if (bytes <= 0) return;
    // What the charges leave unexplained of the resident figure. A charge made before its memory
    // is touched counts as seen already; what was given back and is still resident does not.
    int64 unseen = m_unseen.load(std::memory_order_relaxed);
    int64 wanted = 0;
    do {
        // Both corrections are taken out to leave the explicit charges. With 500 held, of which
        // 100 unseen and 50 mapped, seen is 350; a resident figure of 480 and a floor of 64 give
        // 130 wanted, and the total rises by 30.
        const int64 seen = m_held.load(std::memory_order_relaxed) - unseen - m_mappedUnseen.load(std::memory_order_relaxed);
        wanted = std::max(m_unseenFloor.load(std::memory_order_relaxed), bytes - seen);
        if (wanted == unseen) return;
    } while (!m_unseen.compare_exchange_weak(unseen, wanted, std::memory_order_relaxed));
    raisePeak(m_held.fetch_add(wanted - unseen, std::memory_order_relaxed) + wanted - unseen);
}

// With 500 held, of which 130 unseen and 50 mapped, the charges are 320; at 480 resident the
// result is 160. The unseen part drops to a floor of 64, so the total falls by 66 to 434 until the
// caller charges the 160.
int64 MemoryLedger::claimUnseen() noexcept {
    const ResidentReader resident = m_resident.load(std::memory_order_relaxed);
    if (resident == nullptr) return 0;
    const int64 bytes = resident();
    int64 unseen = m_unseen.load(std::memory_order_relaxed);
    int64 past = 0;
    int64 floor = 0;
    do {
        past = bytes - (m_held.load(std::memory_order_relaxed) - unseen - m_mappedUnseen.load(std::memory_order_relaxed));
        floor = m_unseenFloor.load(std::memory_order_relaxed);
        if (past <= 0 || unseen < floor) return 0;
    } while (!m_unseen.compare_exchange_weak(unseen, floor, std::memory_order_relaxed));
    m_held.fetch_sub(unseen - floor, std::memory_order_relaxed);
    return past;
}

void MemoryLedger::raisePeak(int64 total) noexcept {
    int64 peak = m_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a total at
    // least as high.
    while (total > peak && !m_peak.compare_exchange_weak(peak, total, std::memory_order_relaxed)) {
    }
}

// The source keeps its ledger but holds 0 bytes, so its destructor releases nothing.
LedgerCharge::LedgerCharge(LedgerCharge&& other) noexcept
    : m_ledger(other.m_ledger), m_bytes(std::exchange(other.m_bytes, 0)), m_ok(other.m_ok) {}

LedgerCharge& LedgerCharge::operator=(LedgerCharge&& other) noexcept {
    if (this != &other) {
        // Gives back the old bytes while m_ledger still names the ledger they were charged to.
        reset();
        m_ledger = other.m_ledger;
        m_bytes = std::exchange(other.m_bytes, 0);
        m_ok = other.m_ok;
    }
    return *this;
}

LedgerCharge LedgerCharge::Try(int64 bytes, MemoryLedger& ledger) noexcept {
    LedgerCharge charge(ledger);
    // A refused resize leaves 0 bytes. Only this call sets ok(); a later refused resize does not
    // change it.
    charge.m_ok = charge.resize(bytes);
    return charge;
}

bool LedgerCharge::resize(int64 bytes) noexcept {
    bytes = std::max<int64>(bytes, 0);
    if (bytes > m_bytes) {
        // Asks only for the growth, as the bytes already held are in the ledger's total.
        if (!m_ledger->tryCharge(bytes - m_bytes)) return false;
    } else {
        m_ledger->release(m_bytes - bytes);
    }
    m_bytes = bytes;
    return true;
}

void LedgerCharge::force(int64 bytes) noexcept {
    bytes = std::max<int64>(bytes, 0);
    if (bytes > m_bytes) {
        m_ledger->charge(bytes - m_bytes);
    } else {
        m_ledger->release(m_bytes - bytes);
    }
    m_bytes = bytes;
}

void LedgerCharge::moveTo(LedgerCharge& to, int64 bytes) noexcept {
    bytes = std::clamp<int64>(bytes, 0, m_bytes);
    // Between two ledgers the receiver is charged first, whatever its limit, and this side
    // released after, so the bytes are briefly counted in both.
    if (to.m_ledger != m_ledger) {
        to.force(to.m_bytes + bytes);
        force(m_bytes - bytes);
        return;
    }
    // Within one ledger only the owners' shares change; its total is not touched.
    m_bytes -= bytes;
    to.m_bytes += bytes;
}

void LedgerCharge::reset() noexcept {
    if (m_bytes > 0) m_ledger->release(m_bytes);
    m_bytes = 0;
}

std::optional<int64> ParseMemorySize(std::string_view text) noexcept {
    std::size_t i = 0;
    int64 value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        const int digit = text[i] - '0';
        // Tests before multiplying, so that value * 10 + digit stays within int64.
        if (value > (std::numeric_limits<int64>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
        ++i;
    }
    if (i == 0) return std::nullopt;
    int shift = 0;
    if (i < text.size()) {
        switch (std::toupper(static_cast<unsigned char>(text[i]))) {
        case 'K': shift = 10; break;
        case 'M': shift = 20; break;
        case 'G': shift = 30; break;
        case 'T': shift = 40; break;
        // A unit letter must come first after the digits, so "512B" is rejected.
        default: return std::nullopt;
        }
        ++i;
        std::string_view rest = text.substr(i);
        // The "i" may also stand without a "B": "512Mi" reads like "512MiB".
        if (!rest.empty() && (rest[0] == 'i' || rest[0] == 'I')) rest.remove_prefix(1);
        if (rest != "" && rest != "B" && rest != "b") return std::nullopt;
    }
    // Shifting the maximum down tests the result without overflowing: for T the largest value is
    // 8388607, as 8388608 would give 2 to the power 63.
    if (value == 0 || value > (std::numeric_limits<int64>::max() >> shift)) return std::nullopt;
    return value << shift;
}

std::string FormatMemorySize(int64 bytes) {
    char text[48];
    if (bytes >= (int64{1} << 30)) {
        std::snprintf(text, sizeof(text), "%.1f GiB", static_cast<double>(bytes) / double(int64{1} << 30));
    } else if (bytes >= (int64{1} << 20)) {
        // Adding half a MiB rounds to the nearest, so 1.5 MiB prints as "2 MiB". The KiB branch
        // rounds up instead, so a single byte prints as "1 KiB".
        std::snprintf(text, sizeof(text), "%lld MiB", static_cast<long long>((bytes + (int64{1} << 19)) >> 20));
    } else {
        std::snprintf(text, sizeof(text), "%lld KiB", static_cast<long long>((bytes + 1023) >> 10));
    }
    return text;
}

std::string PastTheMemoryLimit() {
    const MemoryLedger& ledger = MemoryLedger::Process();
    const char* hard = ledger.hardLimitName();
    return "past its limit of " + FormatMemorySize(ledger.limit()) +
           (ledger.limitIsHard() ? " (what " + std::string(hard != nullptr ? hard : "the system's own limit") +
                                       " leaves: HALVERN_MEMORY_LIMIT cannot raise it)"
                                 : std::string(" (HALVERN_MEMORY_LIMIT sets it)"));
}

int64 ResidentBytes() noexcept {
    // statm, not status: one short line, read at every large charge, without an allocation.
    return sys::machine::ReadStatm().resident * sys::machine::PageBytes();
}

int64 MappedNotResidentBytes() noexcept {
    // One reading supplies both figures, so their difference belongs to the same moment.
    const sys::machine::StatmPages statm = sys::machine::ReadStatm();
    return std::max<int64>(statm.size - statm.resident, 0) * sys::machine::PageBytes();
}

int64 PeakResidentBytes() { return sys::machine::PeakResidentBytes(); }

} // namespace hvn
