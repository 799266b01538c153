#include "framework/core/base/memory_ledger.hpp"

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

std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string text;
    std::getline(in, text);
    return text;
}

} // namespace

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

MemoryLimit MachineMemoryLimit(int64 physicalBytes, std::optional<std::string_view> cgroupMax) {
    const std::optional<int64> group = cgroupMax ? CgroupBytes(*cgroupMax) : std::nullopt;
    MemoryLimit limit;
    if (group && *group < physicalBytes) {
        limit.bytes = *group / MachineLimitShareDivisor;
        limit.source = "half of the cgroup's memory.max of " + FormatMemorySize(*group);
    } else {
        limit.bytes = physicalBytes / MachineLimitShareDivisor;
        limit.source = "half of the machine's " + FormatMemorySize(physicalBytes);
    }
    limit.bytes = std::max(limit.bytes, MinimumMemoryLimit);
    return limit;
}

std::optional<std::string> CgroupMemoryMax(std::string_view selfCgroup, const std::string& cgroupRoot) {
    std::optional<std::string> smallest;
    std::optional<int64> smallestBytes;
    // A group's own limit and every one above it: the kernel holds the process to the lowest (a
    // slice's or a nested container's limit on a parent group of one without its own).
    const auto consider = [&](const std::string& file) {
        const std::optional<std::string> text = ReadSmallFile(file);
        const std::optional<int64> bytes = text ? CgroupBytes(*text) : std::nullopt;
        if (bytes && (!smallestBytes || *bytes < *smallestBytes)) {
            smallest = text;
            smallestBytes = bytes;
        }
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
        const char* name = v2 ? "/memory.max" : "/memory.limit_in_bytes";
        for (;;) {
            while (path.size() > 1 && path.back() == '/') path.pop_back();
            consider(base + (path == "/" ? "" : path) + name);
            if (path == "/") break;
            path.erase(std::max<std::size_t>(path.rfind('/'), 1));
        }
    }
    return smallest;
}

MemoryLimit MachineMemoryLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const int64 physical = pages > 0 && pageSize > 0 ? int64{pages} * pageSize : int64{8} << 30;
    std::ifstream self("/proc/self/cgroup");
    const std::string groups((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
    const std::optional<std::string> group = CgroupMemoryMax(groups, "/sys/fs/cgroup");
    return MachineMemoryLimit(physical, group ? std::optional<std::string_view>(*group) : std::nullopt);
}

MemoryLimit ChooseMemoryLimit(std::optional<std::string_view> value) {
    if (!value) return MachineMemoryLimit();
    const std::string shown = "HALVERN_MEMORY_LIMIT=" + std::string(*value);
    const std::optional<int64> bytes = ParseMemorySize(*value);
    if (!bytes) {
        throw ParseError(Unicode::FromUTF8(shown + " is not a memory size: write it as a number with K, M or G after "
                                                   "it, such as 512M or 2G"));
    }
    if (*bytes < MinimumMemoryLimit) {
        throw ParseError(Unicode::FromUTF8(shown + " is below the least the player needs, 256M"));
    }
    return {*bytes, shown};
}

} // namespace hvn
