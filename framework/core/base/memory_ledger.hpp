#pragma once
// hvn::MemoryLedger: one count of what a game's data makes the process hold (its holders are listed
// once, in docs/player.md's table "What is charged"), held against one limit. Each holder charges before it takes and gives back when it lets go. A charge
// that would take the total past the limit is refused, whichever holder asks: no kind has a share
// of its own. What a file makes a library spend beyond its content (tables, sample lists, stated
// sizes) stays bounded where it is read; the ledger counts content.
//
// Holdings that cannot be refused (the process itself, the object pools whose bounds replays rely
// on) are charged unconditionally, so what is left for content is what the limit leaves them.
//
// The process's resident memory may be the check as well (watchResident): the ledger then holds,
// beside its charges, what the resident figure shows past them (what the allocator keeps after a
// free, the graphics driver's copies, threads' stacks), at least a floor of it, read again at each
// large charge. A charge is refused when the resident memory, not only the ledger's own sum, would
// pass the limit.
//
// Thread-safe: decodes charge from worker threads, the log page from its writer.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/base/types.hpp"

namespace hvn {

class MemoryLedger {
public:
    static constexpr int64 NoLimit = INT64_MAX;

    explicit MemoryLedger(int64 limit = NoLimit) noexcept : m_limit(limit) {}
    MemoryLedger(const MemoryLedger&) = delete;
    MemoryLedger& operator=(const MemoryLedger&) = delete;

    // The process's ledger; without a limit set it refuses nothing.
    static MemoryLedger& Process() noexcept;

    // Charges bytes when the total stays within the limit; false, charging nothing and counting the
    // refusal, when it would not.
    [[nodiscard]] bool tryCharge(int64 bytes) noexcept;
    // Charges bytes whatever the limit: what cannot be refused.
    void charge(int64 bytes) noexcept;
    void release(int64 bytes) noexcept;

    int64 held() const noexcept { return m_held.load(std::memory_order_relaxed); }
    int64 peak() const noexcept { return m_peak.load(std::memory_order_relaxed); }
    // The peak starts again at what is held now: the most one stretch of work made it hold.
    void restartPeak() noexcept { m_peak.store(held(), std::memory_order_relaxed); }
    int64 limit() const noexcept { return m_limit.load(std::memory_order_relaxed); }
    // What a charge may still take; 0 when the total is at or past the limit.
    int64 room() const noexcept;
    // `hard`: the limit is what a limit of the kernel's leaves (a cgroup's, RLIMIT_AS), which
    // HALVERN_MEMORY_LIMIT cannot raise; the refusals' messages say so, naming it by `hardName`
    // (a text that lives as long as the program: "the address space RLIMIT_AS allows") when given.
    void setLimit(int64 bytes, bool hard = false, const char* hardName = nullptr) noexcept {
        m_limit.store(bytes, std::memory_order_relaxed);
        m_hardName.store(hard ? hardName : nullptr, std::memory_order_relaxed);
        m_hardLimit.store(hard, std::memory_order_relaxed);
    }
    bool limitIsHard() const noexcept { return m_hardLimit.load(std::memory_order_relaxed); }
    // The kernel's limit that holds it, when named; null when not.
    const char* hardLimitName() const noexcept { return m_hardName.load(std::memory_order_relaxed); }

    // The limits the kernel holds the process to may change while it runs (a cgroup's written
    // again, prlimit): `reader` reads them again and sets what they leave (setLimit). From now on
    // checkLimit() calls it when `period` has passed since it last did, or at once when asked;
    // called from one thread (the application thread), never from within a charge.
    using LimitReader = void (*)();
    void watchLimit(LimitReader reader, std::chrono::milliseconds period) noexcept;
    void checkLimit(bool now = false) noexcept;

    // Refusals so far, and the bytes they asked for (a file asked again is counted again).
    int64 refusals() const noexcept { return m_refusals.load(std::memory_order_relaxed); }
    int64 refusedBytes() const noexcept { return m_refusedBytes.load(std::memory_order_relaxed); }
    // Counts a refusal made from room() alone, before a charge was tried (a decode handed what is
    // left that found the picture larger).
    void noteRefusal(int64 bytes) noexcept;
    // The most a refused charge would have taken the total to (past the limit then), 0 before a
    // refusal: what a report of the refusals compares with the limit.
    int64 mostAsked() const noexcept { return m_mostAsked.load(std::memory_order_relaxed); }

    // The process's resident bytes, or 0 when unknown.
    using ResidentReader = int64 (*)();
    // From now on the ledger holds what `resident` shows past its charges, at least `floor`; it
    // reads it again before each charge of ResidentCheckBytes or more, and at checkResident().
    void watchResident(int64 floor, ResidentReader resident) noexcept;
    void checkResident() noexcept;
    static constexpr int64 ResidentCheckBytes = int64{1} << 20;
    // What the ledger holds for memory it does not see: 0 unwatched, else the floor or more.
    int64 unseen() const noexcept { return m_unseen.load(std::memory_order_relaxed); }
    int64 unseenFloor() const noexcept { return m_unseenFloor.load(std::memory_order_relaxed); }
    // For a holder that charges as its own what the resident figure shows past the charges (the
    // player's measured memory): reads the figure, returns that part (0 unwatched) and gives back
    // what the ledger held for it, so that it is not counted twice once the holder charges it. The
    // unseen is the floor again, on top of it.
    int64 claimUnseen() noexcept;

    // Under an address-space limit (RLIMIT_AS, `allowed` bytes) what the process maps without
    // holding (threads' stacks, the allocator's arenas, a library's reservations) is spent as much
    // as what it holds. From now on the ledger also holds what `mappedNotResident` shows past
    // `allowed` less the limit (the room the limit leaves below the address space), read with the
    // resident figure: a charge is refused when the address space mapped, not only what is
    // resident, would pass `allowed`. Set after the limit.
    // A null reader stops it, giving back what was held for it.
    void watchAddressSpace(int64 allowed, ResidentReader mappedNotResident) noexcept;
    // What the ledger holds for that: 0 unwatched.
    int64 mappedUnseen() const noexcept { return m_mappedUnseen.load(std::memory_order_relaxed); }
    bool watchesAddressSpace() const noexcept { return m_mapped.load(std::memory_order_relaxed) != nullptr; }

private:
    void raisePeak(int64 total) noexcept;
    void checkMapped() noexcept;

    std::atomic<int64> m_limit;
    std::atomic<bool> m_hardLimit{false};
    std::atomic<const char*> m_hardName{nullptr};
    std::atomic<LimitReader> m_limitReader{nullptr};
    std::atomic<std::int64_t> m_limitPeriodNs{0};
    std::atomic<std::int64_t> m_limitReadAtNs{0};
    std::atomic<int64> m_held{0};
    std::atomic<int64> m_peak{0};
    std::atomic<int64> m_refusals{0};
    std::atomic<int64> m_refusedBytes{0};
    std::atomic<int64> m_mostAsked{0};
    std::atomic<ResidentReader> m_resident{nullptr};
    std::atomic<int64> m_unseen{0};
    std::atomic<int64> m_unseenFloor{0};
    std::atomic<ResidentReader> m_mapped{nullptr};
    std::atomic<int64> m_addressSpace{NoLimit};
    std::atomic<int64> m_mappedUnseen{0};
};

// Bytes held in a ledger, given back when it goes. Empty (0 bytes) by default.
class LedgerCharge {
public:
    LedgerCharge() noexcept = default;
    explicit LedgerCharge(MemoryLedger& ledger) noexcept : m_ledger(&ledger) {}
    LedgerCharge(LedgerCharge&& other) noexcept;
    LedgerCharge& operator=(LedgerCharge&& other) noexcept;
    ~LedgerCharge() { reset(); }

    // A charge of bytes in the process's ledger, or an empty one (bytes() 0, !ok()) when refused.
    static LedgerCharge Try(int64 bytes, MemoryLedger& ledger = MemoryLedger::Process()) noexcept;

    // Moves the charge to `bytes` in all: growing asks the ledger (false, unchanged, when refused),
    // shrinking gives back.
    [[nodiscard]] bool resize(int64 bytes) noexcept;
    // Moves it to `bytes` whatever the limit.
    void force(int64 bytes) noexcept;
    // Hands `bytes` of this charge (at most what it holds) to `to`, of the same ledger: the
    // ledger's total stays as it is, with no moment of both or neither for another to see.
    void moveTo(LedgerCharge& to, int64 bytes) noexcept;
    void reset() noexcept;

    int64 bytes() const noexcept { return m_bytes; }
    // Whether the charge asked for when made was granted.
    bool ok() const noexcept { return m_ok; }

private:
    MemoryLedger* m_ledger = &MemoryLedger::Process();
    int64 m_bytes = 0;
    bool m_ok = true;
};

// The process's resident memory now (statm's resident pages: anonymous and file pages it maps);
// 0 when unknown.
int64 ResidentBytes() noexcept;
// The address space the process maps and does not hold now (statm's size less its resident
// pages); 0 when unknown.
int64 MappedNotResidentBytes() noexcept;

// The process's peak resident memory (VmHWM of /proc/self/status, which starts afresh at exec:
// not the rusage figure, which keeps the parent's when a program is spawned); 0 when unknown.
int64 PeakResidentBytes();

// "512M", "2G", "1536K", "1073741824" (bytes), letters in either case, an optional "B" or "iB"
// after the letter; units of 1024. Nothing for anything else, 0 or a size past int64.
std::optional<int64> ParseMemorySize(std::string_view text) noexcept;
// "512 MiB", "2.0 GiB": for messages.
std::string FormatMemorySize(int64 bytes);
// "past its limit of 512 MiB (HALVERN_MEMORY_LIMIT sets it)", the process ledger's limit: the end
// of every message of a holding the ledger refuses. Where a limit of the kernel's holds it, "past
// its limit of 397 MiB (what the address space RLIMIT_AS allows leaves: HALVERN_MEMORY_LIMIT cannot
// raise it)", or "what the system's own limit leaves" where the ledger was not told which.
std::string PastTheMemoryLimit();

} // namespace hvn
