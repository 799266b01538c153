#include "framework/core/base/memory_ledger.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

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
    const MemoryLedger& ledger = MemoryLedger::Process();
    return "past its limit of " + FormatMemorySize(ledger.limit()) +
           (ledger.limitIsHard() ? " (what the system's own limit leaves: HALVERN_MEMORY_LIMIT cannot raise it)"
                                 : " (HALVERN_MEMORY_LIMIT sets it)");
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
    int64 shared = 0; // resident pages backed by a file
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
    long long shared = 0;
    if (std::sscanf(text, "%lld %lld %lld", &size, &resident, &shared) != 3 || size < 0 || resident < 0 || shared < 0) {
        return {};
    }
    return {size, resident, shared};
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

std::string HardMemoryLimit::shown() const {
    std::string text = name + " of " + FormatMemorySize(bytes);
    if (taken > 0) text += ", less " + FormatMemorySize(taken) + " " + takenBy;
    return text;
}

std::optional<HardMemoryLimit> LowestHardLimit(const MachineMemory& machine) {
    if (machine.cgroup && (!machine.addressSpace || machine.cgroup->left() <= machine.addressSpace->left())) {
        return machine.cgroup;
    }
    return machine.addressSpace;
}

MemoryLimit MachineMemoryLimit(const MachineMemory& machine) {
    const int64 share = machine.physical / MachineLimitShareDivisor;
    const std::optional<HardMemoryLimit> hard = LowestHardLimit(machine);
    if (hard && hard->left() < std::max(share, MinimumMemoryLimit)) {
        // Past it the kernel ends the player or fails its allocations: the floor does not raise it.
        std::string source = hard->shown();
        if (hard->left() < MinimumMemoryLimit) source += ", below the floor of " + FormatMemorySize(MinimumMemoryLimit);
        return {hard->left(), source, {}, hard};
    }
    if (share < MinimumMemoryLimit) {
        return {MinimumMemoryLimit,
                "the floor; half of the machine's " + FormatMemorySize(machine.physical) + " is less",
                {},
                std::nullopt};
    }
    return {share, "half of the machine's " + FormatMemorySize(machine.physical), {}, std::nullopt};
}

std::vector<CgroupMount> CgroupMounts(std::string_view mountInfo) {
    // mountinfo escapes a space, tab, newline and backslash in a path as \ooo.
    const auto unescape = [](std::string_view field) {
        std::string text;
        for (std::size_t i = 0; i < field.size(); ++i) {
            if (field[i] == '\\' && i + 3 < field.size() &&
                field.substr(i + 1, 3).find_first_not_of("01234567") == std::string_view::npos) {
                text.push_back(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                                 (field[i + 3] - '0')));
                i += 3;
            } else {
                text.push_back(field[i]);
            }
        }
        return text;
    };
    std::vector<CgroupMount> mounts;
    while (!mountInfo.empty()) {
        const std::size_t newline = mountInfo.find('\n');
        const std::string_view line = mountInfo.substr(0, newline);
        mountInfo.remove_prefix(newline == std::string_view::npos ? mountInfo.size() : newline + 1);
        // "ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - FSTYPE SOURCE SUPEROPTIONS"
        std::vector<std::string_view> fields;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t end = std::min(line.find(' ', at), line.size());
            if (end > at) fields.push_back(line.substr(at, end - at));
            at = end + 1;
        }
        const auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
        if (fields.size() < 6 || dash == fields.end() || fields.end() - dash < 4) continue;
        const std::string_view type = dash[1];
        bool memory = false;
        for (std::string_view options = dash[3]; !options.empty();) {
            const std::size_t comma = options.find(',');
            if (options.substr(0, comma) == "memory") memory = true;
            options.remove_prefix(comma == std::string_view::npos ? options.size() : comma + 1);
        }
        if (type == "cgroup2" || (type == "cgroup" && memory)) {
            mounts.push_back({type == "cgroup2", unescape(fields[3]), unescape(fields[4])});
        }
    }
    return mounts;
}

namespace {

// A cgroup path's components; ".." stands for a group above the namespace's root.
std::vector<std::string> PathComponents(std::string_view path) {
    std::vector<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        if (slash != 0) parts.emplace_back(path.substr(0, slash));
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return parts;
}

bool Navigates(const std::string& part) { return part == ".." || part == "."; }

// Whether the group's cgroup.procs lists pid; reads at most 4 MiB of it.
bool ListsProcess(const std::filesystem::path& group, int64 pid) {
    std::ifstream procs(group / "cgroup.procs");
    std::string line;
    const std::string wanted = std::to_string(pid);
    int64 read = 0;
    while (read < (int64{4} << 20) && std::getline(procs, line)) {
        if (line == wanted) return true;
        read += static_cast<int64>(line.size()) + 1;
    }
    return false;
}

// The folders at `depth` below root whose path ends in `tail` and whose cgroup.procs lists pid:
// the first found, listing at most SearchedGroups folders; links are not followed.
constexpr int SearchedGroups = 4096;

std::optional<std::filesystem::path> FindGroup(const std::filesystem::path& root, std::size_t depth,
                                               const std::vector<std::string>& tail, int64 pid) {
    namespace fs = std::filesystem;
    std::vector<fs::path> level{root};
    int visited = 0;
    for (std::size_t d = 0; d < depth && !level.empty(); ++d) {
        std::vector<fs::path> next;
        for (const fs::path& folder : level) {
            if (++visited > SearchedGroups) return std::nullopt;
            std::error_code error;
            for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
                if (it->is_directory(error) && !it->is_symlink(error)) next.push_back(it->path());
            }
        }
        level = std::move(next);
    }
    for (const fs::path& folder : level) {
        // The group's own names, as the namespace's path ends.
        bool named = true;
        fs::path at = folder;
        for (auto part = tail.rbegin(); part != tail.rend() && named; ++part) {
            named = at.filename() == *part;
            at = at.parent_path();
        }
        if (!named) continue;
        if (++visited > SearchedGroups) return std::nullopt;
        if (ListsProcess(folder, pid)) return folder;
    }
    return std::nullopt;
}

// The folder of the group at path (as /proc/self/cgroup names it) under the mount; nothing when
// the mount does not show it.
std::optional<std::filesystem::path> GroupFolder(const std::vector<std::string>& path, const CgroupMount& mount,
                                                 int64 pid) {
    const std::vector<std::string> root = PathComponents(mount.root);
    const bool plain = std::none_of(path.begin(), path.end(), Navigates) &&
                       std::none_of(root.begin(), root.end(), Navigates);
    if (plain) {
        // Both below the namespace's root: the group shows when the mount's root is above it.
        if (root.size() > path.size() || !std::equal(root.begin(), root.end(), path.begin())) return std::nullopt;
        std::filesystem::path folder = mount.mountPoint;
        for (std::size_t i = root.size(); i < path.size(); ++i) folder /= path[i];
        return folder;
    }
    // The mount's root, or the group, lies above the namespace's root, by names the namespace does
    // not give: "/../../a" is two groups up and one down. The group is as deep below the mount's
    // root as the namespace's path says; look for it there.
    const auto ups = [](const std::vector<std::string>& parts) {
        std::size_t n = 0;
        while (n < parts.size() && parts[n] == "..") ++n;
        return n;
    };
    const std::size_t rootUps = ups(root);
    const std::size_t pathUps = ups(path);
    const std::vector<std::string> rootDown(root.begin() + static_cast<std::ptrdiff_t>(rootUps), root.end());
    const std::vector<std::string> pathDown(path.begin() + static_cast<std::ptrdiff_t>(pathUps), path.end());
    if (std::any_of(rootDown.begin(), rootDown.end(), Navigates) ||
        std::any_of(pathDown.begin(), pathDown.end(), Navigates) || pathUps > rootUps) {
        return std::nullopt;
    }
    const std::size_t depthFromCommon = rootUps - pathUps + pathDown.size();
    if (depthFromCommon < rootDown.size()) return std::nullopt;
    return FindGroup(mount.mountPoint, depthFromCommon - rootDown.size(), pathDown, pid);
}

} // namespace

std::optional<HardMemoryLimit> CgroupMemoryMax(std::string_view selfCgroup, const std::vector<CgroupMount>& mounts,
                                               int64 pid) {
    namespace fs = std::filesystem;
    std::optional<HardMemoryLimit> lowest;
    std::optional<fs::path> lowestGroup;
    // A group's own limit and every one above it: the kernel holds the process to the lowest (a
    // slice's or a nested container's limit on a parent group of one without its own).
    const auto consider = [&](std::optional<int64> bytes, const char* name, const fs::path& group) {
        if (bytes && (!lowest || *bytes < lowest->bytes)) {
            lowest = HardMemoryLimit{*bytes, std::string("the cgroup's ") + name, 0, "its other processes hold"};
            lowestGroup = group;
        }
    };
    const auto limitIn = [](const fs::path& file) {
        const std::optional<std::string> text = ReadSmallFile(file.string());
        return text ? CgroupBytes(*text) : std::nullopt;
    };
    bool v1Seen = false;
    while (!selfCgroup.empty()) {
        const std::size_t newline = selfCgroup.find('\n');
        const std::string line(selfCgroup.substr(0, newline));
        selfCgroup.remove_prefix(newline == std::string_view::npos ? selfCgroup.size() : newline + 1);
        // "0::/path" (v2) or "N:memory:/path" (v1). A group's name may hold any byte but '/' and
        // the line's end, ':' and ".." among them.
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (!path.starts_with("/")) continue;
        const bool v2 = controllers.empty();
        if (!v2) {
            bool memory = false;
            for (std::string_view list = controllers; !list.empty();) {
                const std::size_t comma = list.find(',');
                if (list.substr(0, comma) == "memory") memory = true;
                list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
            }
            if (!memory || v1Seen) continue;
        }
        const std::vector<std::string> parts = PathComponents(path);
        for (const CgroupMount& mount : mounts) {
            if (mount.v2 != v2) continue;
            const std::optional<fs::path> found = GroupFolder(parts, mount, pid);
            std::error_code error;
            if (!found || !fs::is_directory(*found, error)) continue;
            // Up to the mount's root, never past it.
            const fs::path top = fs::path(mount.mountPoint).lexically_normal();
            for (fs::path group = found->lexically_normal();; group = group.parent_path()) {
                if (v2) {
                    consider(limitIn(group / "memory.max"), "memory.max", group);
                    // Past memory.high the kernel reclaims and stalls the group: as good as a limit.
                    consider(limitIn(group / "memory.high"), "memory.high", group);
                } else {
                    consider(limitIn(group / "memory.limit_in_bytes"), "memory.limit_in_bytes", group);
                }
                const fs::path relative = group.lexically_relative(top);
                if (relative.empty() || relative == "." || group == group.parent_path()) break;
            }
            if (!v2) {
                v1Seen = true;
                // v1 sums the groups above in memory.stat, including those a container cannot see.
                std::ifstream stat(*found / "memory.stat");
                std::string key;
                std::string value;
                while (stat >> key >> value) {
                    if (key == "hierarchical_memory_limit") consider(CgroupBytes(value), "hierarchical_memory_limit", *found);
                }
            }
            break;
        }
    }
    if (lowest && lowestGroup) {
        // What the group holds that the kernel would not take back: its use less its page cache.
        const bool v2 = fs::exists(*lowestGroup / "memory.current");
        const std::optional<std::string> usage =
            ReadSmallFile((*lowestGroup / (v2 ? "memory.current" : "memory.usage_in_bytes")).string());
        int64 used = usage ? CgroupBytes(*usage).value_or(0) : 0;
        std::ifstream stat(*lowestGroup / "memory.stat");
        std::string key;
        std::string value;
        int64 cache = 0;
        while (stat >> key >> value) {
            if (key == (v2 ? "file" : "total_cache")) cache = CgroupBytes(value).value_or(0);
        }
        lowest->taken = std::max<int64>(used - cache, 0);
    }
    return lowest;
}

std::optional<HardMemoryLimit> CgroupMemoryMax(std::string_view selfCgroup, const std::string& cgroupRoot) {
    return CgroupMemoryMax(selfCgroup, {{true, "/", cgroupRoot}, {false, "/", cgroupRoot + "/memory"}}, getpid());
}

MachineMemory ReadMachineMemory() {
    MachineMemory machine;
    const long pages = sysconf(_SC_PHYS_PAGES);
    machine.physical = pages > 0 ? int64{pages} * PageBytes() : int64{8} << 30;
    const auto readAll = [](const char* path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::vector<CgroupMount> mounts = CgroupMounts(readAll("/proc/self/mountinfo"));
    if (mounts.empty()) mounts = {{true, "/", "/sys/fs/cgroup"}, {false, "/", "/sys/fs/cgroup/memory"}};
    const StatmPages statm = ReadStatm();
    machine.cgroup = CgroupMemoryMax(readAll("/proc/self/cgroup"), mounts, getpid());
    if (machine.cgroup) {
        // The group's use less the player's own is what the rest of the group holds.
        const int64 own = std::max<int64>(statm.resident - statm.shared, 0) * PageBytes();
        machine.cgroup->taken = std::max<int64>(machine.cgroup->taken - own, 0);
    }
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        // The address space counts what is mapped and not held (threads' stacks, the allocator's
        // and the driver's reservations) beside what the ledger sees resident.
        const auto allowed = static_cast<int64>(std::min<rlim_t>(space.rlim_cur, rlim_t{1} << 62));
        machine.addressSpace = HardMemoryLimit{allowed, "the address space RLIMIT_AS allows",
                                               std::max<int64>(statm.size - statm.resident, 0) * PageBytes(),
                                               "the player maps without holding"};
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
    MemoryLimit limit{*bytes, shown, {}, std::nullopt};
    // Past a hard limit the kernel would end the process, or fail its allocations, before the
    // ledger refused anything: lowered to what it leaves, even below the floor.
    if (const std::optional<HardMemoryLimit> hard = LowestHardLimit(machine); hard && hard->left() < limit.bytes) {
        limit.bytes = hard->left();
        limit.source = shown + ", lowered to " + hard->shown();
        limit.lowered = shown + " is past " + hard->shown() + ": the limit is " + FormatMemorySize(limit.bytes);
        limit.hard = hard;
    }
    return limit;
}

} // namespace hvn
