#include "framework/core/base/memory_ledger.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>

#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

MemoryLedger& MemoryLedger::Process() noexcept {
    static MemoryLedger ledger;
    return ledger;
}

bool MemoryLedger::tryCharge(int64 bytes) noexcept {
    if (bytes <= 0) return true;
    if (bytes >= ResidentCheckBytes) checkResident();
    int64 held = m_held.load(std::memory_order_relaxed);
    for (;;) {
        const int64 limit = m_limit.load(std::memory_order_relaxed);
        if (held > limit || bytes > limit - held) {
            noteRefusal(bytes);
            return false;
        }
        if (m_held.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed)) {
            raisePeak(held + bytes);
            return true;
        }
    }
}

void MemoryLedger::charge(int64 bytes) noexcept {
    if (bytes <= 0) return;
    raisePeak(m_held.fetch_add(bytes, std::memory_order_relaxed) + bytes);
}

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
    while (unseen < least && !m_unseen.compare_exchange_weak(unseen, least, std::memory_order_relaxed)) {
    }
    if (unseen < least) raisePeak(m_held.fetch_add(least - unseen, std::memory_order_relaxed) + least - unseen);
    checkResident();
}

void MemoryLedger::checkResident() noexcept {
    const ResidentReader resident = m_resident.load(std::memory_order_relaxed);
    if (resident == nullptr) return;
    const int64 bytes = resident();
    if (bytes <= 0) return;
    // What the charges leave unexplained of the resident figure. A charge made before its memory
    // is touched counts as seen already; what was given back and is still resident does not.
    int64 unseen = m_unseen.load(std::memory_order_relaxed);
    int64 wanted = 0;
    do {
        const int64 seen = m_held.load(std::memory_order_relaxed) - unseen;
        wanted = std::max(m_unseenFloor.load(std::memory_order_relaxed), bytes - seen);
        if (wanted == unseen) return;
    } while (!m_unseen.compare_exchange_weak(unseen, wanted, std::memory_order_relaxed));
    raisePeak(m_held.fetch_add(wanted - unseen, std::memory_order_relaxed) + wanted - unseen);
}

int64 MemoryLedger::claimUnseen() noexcept {
    const ResidentReader resident = m_resident.load(std::memory_order_relaxed);
    if (resident == nullptr) return 0;
    const int64 bytes = resident();
    int64 unseen = m_unseen.load(std::memory_order_relaxed);
    int64 past = 0;
    int64 floor = 0;
    do {
        past = bytes - (m_held.load(std::memory_order_relaxed) - unseen);
        floor = m_unseenFloor.load(std::memory_order_relaxed);
        if (past <= 0 || unseen < floor) return 0;
    } while (!m_unseen.compare_exchange_weak(unseen, floor, std::memory_order_relaxed));
    m_held.fetch_sub(unseen - floor, std::memory_order_relaxed);
    return past;
}

void MemoryLedger::raisePeak(int64 total) noexcept {
    int64 peak = m_peak.load(std::memory_order_relaxed);
    while (total > peak && !m_peak.compare_exchange_weak(peak, total, std::memory_order_relaxed)) {
    }
}

LedgerCharge::LedgerCharge(LedgerCharge&& other) noexcept
    : m_ledger(other.m_ledger), m_bytes(std::exchange(other.m_bytes, 0)), m_ok(other.m_ok) {}

LedgerCharge& LedgerCharge::operator=(LedgerCharge&& other) noexcept {
    if (this != &other) {
        reset();
        m_ledger = other.m_ledger;
        m_bytes = std::exchange(other.m_bytes, 0);
        m_ok = other.m_ok;
    }
    return *this;
}

LedgerCharge LedgerCharge::Try(int64 bytes, MemoryLedger& ledger) noexcept {
    LedgerCharge charge(ledger);
    charge.m_ok = charge.resize(bytes);
    return charge;
}

bool LedgerCharge::resize(int64 bytes) noexcept {
    bytes = std::max<int64>(bytes, 0);
    if (bytes > m_bytes) {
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
    if (to.m_ledger != m_ledger) {
        to.force(to.m_bytes + bytes);
        force(m_bytes - bytes);
        return;
    }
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
        default: return std::nullopt;
        }
        ++i;
        std::string_view rest = text.substr(i);
        if (!rest.empty() && (rest[0] == 'i' || rest[0] == 'I')) rest.remove_prefix(1);
        if (rest != "" && rest != "B" && rest != "b") return std::nullopt;
    }
    if (value == 0 || value > (std::numeric_limits<int64>::max() >> shift)) return std::nullopt;
    return value << shift;
}

std::string FormatMemorySize(int64 bytes) {
    char text[48];
    if (bytes >= (int64{1} << 30)) {
        std::snprintf(text, sizeof(text), "%.1f GiB", static_cast<double>(bytes) / double(int64{1} << 30));
    } else if (bytes >= (int64{1} << 20)) {
        std::snprintf(text, sizeof(text), "%lld MiB", static_cast<long long>((bytes + (int64{1} << 19)) >> 20));
    } else {
        std::snprintf(text, sizeof(text), "%lld KiB", static_cast<long long>((bytes + 1023) >> 10));
    }
    return text;
}

std::string PastTheMemoryLimit() {
    return "past its limit of " + FormatMemorySize(MemoryLedger::Process().limit()) + " (HALVERN_MEMORY_LIMIT sets it)";
}

namespace {

// "max" or a byte count; nothing for "max" or what is not a count.
std::optional<int64> CgroupBytes(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty() || text == "max") return std::nullopt;
    int64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > (std::numeric_limits<int64>::max() - 9) / 10) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // cgroup v1 writes "no limit" as a figure near 2^63.
    return value > 0 && value < (int64{1} << 60) ? std::optional<int64>(value) : std::nullopt;
}

int64 PageBytes() noexcept {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? page : 4096;
}

// /proc/self/statm's first two figures, in pages; 0 when unread.
struct StatmPages {
    int64 size = 0;
    int64 resident = 0;
};

StatmPages ReadStatm() noexcept {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char text[128];
    const ssize_t got = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (got <= 0) return {};
    text[got] = '\0';
    long long size = 0;
    long long resident = 0;
    if (std::sscanf(text, "%lld %lld", &size, &resident) != 2 || size < 0 || resident < 0) return {};
    return {size, resident};
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string text;
    std::getline(in, text);
    return text;
}

} // namespace

int64 ResidentBytes() noexcept {
    // statm, not status: one short line, read at every large charge, without an allocation.
    const StatmPages pages = ReadStatm();
    return pages.resident * PageBytes();
}

int64 PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            const std::size_t digits = line.find_first_of("0123456789");
            return digits == std::string::npos ? 0 : int64{std::stoll(line.substr(digits))} * 1024;
        }
    }
    return 0;
}

namespace {

// The lowest of the limits the kernel holds the process to; nothing without one.
std::optional<HardMemoryLimit> LowestHardLimit(const MachineMemory& machine) {
    if (machine.cgroup && (!machine.addressSpace || machine.cgroup->bytes <= machine.addressSpace->bytes)) {
        return machine.cgroup;
    }
    return machine.addressSpace;
}

} // namespace

MemoryLimit MachineMemoryLimit(const MachineMemory& machine) {
    const std::optional<HardMemoryLimit> hard = LowestHardLimit(machine);
    if (hard && hard->bytes < machine.physical) {
        return {std::max(hard->bytes / MachineLimitShareDivisor, MinimumMemoryLimit),
                "half of " + hard->name + " of " + FormatMemorySize(hard->bytes), {}};
    }
    return {std::max(machine.physical / MachineLimitShareDivisor, MinimumMemoryLimit),
            "half of the machine's " + FormatMemorySize(machine.physical), {}};
}

std::optional<HardMemoryLimit> CgroupMemoryMax(std::string_view selfCgroup, const std::string& cgroupRoot) {
    std::optional<HardMemoryLimit> lowest;
    // A group's own limit and every one above it: the kernel holds the process to the lowest (a
    // slice's or a nested container's limit on a parent group of one without its own).
    const auto consider = [&](std::optional<int64> bytes, const char* name) {
        if (bytes && (!lowest || *bytes < lowest->bytes)) lowest = HardMemoryLimit{*bytes, std::string("the cgroup's ") + name};
    };
    const auto limitIn = [](const std::string& file) {
        const std::optional<std::string> text = ReadSmallFile(file);
        return text ? CgroupBytes(*text) : std::nullopt;
    };
    while (!selfCgroup.empty()) {
        const std::size_t newline = selfCgroup.find('\n');
        const std::string line(selfCgroup.substr(0, newline));
        selfCgroup.remove_prefix(newline == std::string_view::npos ? selfCgroup.size() : newline + 1);
        // "0::/path" (v2) or "N:memory:/path" (v1).
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        if (path.find("..") != std::string::npos || !path.starts_with("/")) continue;
        const bool v2 = controllers.empty();
        if (!v2 && controllers.find("memory") == std::string::npos) continue;
        const std::string base = cgroupRoot + (v2 ? "" : "/memory");
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (!v2) {
            // v1 sums the groups above in memory.stat, including those a container cannot see.
            std::ifstream stat(base + (path == "/" ? "" : path) + "/memory.stat");
            std::string key;
            std::string value;
            while (stat >> key >> value) {
                if (key == "hierarchical_memory_limit") consider(CgroupBytes(value), "hierarchical_memory_limit");
            }
        }
        for (;;) {
            const std::string group = base + (path == "/" ? "" : path);
            if (v2) {
                consider(limitIn(group + "/memory.max"), "memory.max");
                // Past memory.high the kernel reclaims and stalls the group: as good as a limit.
                consider(limitIn(group + "/memory.high"), "memory.high");
            } else {
                consider(limitIn(group + "/memory.limit_in_bytes"), "memory.limit_in_bytes");
            }
            if (path == "/") break;
            path.erase(std::max<std::size_t>(path.rfind('/'), 1));
        }
    }
    return lowest;
}

MachineMemory ReadMachineMemory() {
    MachineMemory machine;
    const long pages = sysconf(_SC_PHYS_PAGES);
    machine.physical = pages > 0 ? int64{pages} * PageBytes() : int64{8} << 30;
    std::ifstream self("/proc/self/cgroup");
    const std::string groups((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
    machine.cgroup = CgroupMemoryMax(groups, "/sys/fs/cgroup");
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        const int64 mapped = ReadStatm().size * PageBytes();
        const auto allowed = static_cast<int64>(std::min<rlim_t>(space.rlim_cur, rlim_t{1} << 62));
        machine.addressSpace = HardMemoryLimit{std::max<int64>(allowed - mapped, 0), "the address space RLIMIT_AS leaves"};
    }
    return machine;
}

MemoryLimit ChooseMemoryLimit(std::optional<std::string_view> value, const MachineMemory& machine) {
    if (!value) return MachineMemoryLimit(machine);
    const std::string shown = "HALVERN_MEMORY_LIMIT=" + std::string(*value);
    const std::optional<int64> bytes = ParseMemorySize(*value);
    if (!bytes) {
        throw ParseError(Unicode::FromUTF8(shown + " is not a memory size: write it as a number with K, M or G after "
                                                   "it, such as 512M or 2G"));
    }
    if (*bytes < MinimumMemoryLimit) {
        throw ParseError(Unicode::FromUTF8(shown + " is below the least the player needs, 256M"));
    }
    MemoryLimit limit{*bytes, shown, {}};
    // Past a hard limit the kernel would end the process, or fail its allocations, before the
    // ledger refused anything.
    if (const std::optional<HardMemoryLimit> hard = LowestHardLimit(machine); hard && hard->bytes < limit.bytes) {
        limit.bytes = std::max(hard->bytes, MinimumMemoryLimit);
        limit.source = shown + ", lowered to " + hard->name + " of " + FormatMemorySize(hard->bytes);
        limit.lowered = shown + " is past " + hard->name + " of " + FormatMemorySize(hard->bytes) +
                        ": the limit is " + FormatMemorySize(limit.bytes);
    }
    return limit;
}

} // namespace hvn
