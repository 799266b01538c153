#include "sys/machine/cgroup_memory.hpp"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>

namespace hvn::sys::machine {

using int64 = std::int64_t;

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


// A figure of a group's memory.stat; nothing when it does not list the key.
std::optional<int64> StatBytes(const std::filesystem::path& stat, std::string_view wanted) {
    std::ifstream in(stat);
    std::string key;
    std::string value;
    while (in >> key >> value) {
        if (key == wanted) return CgroupBytes(value);
    }
    return std::nullopt;
}

// What the group whose limit holds uses, and of that what the kernel holds for it.
void ReadUse(CgroupLimit& limit, const std::filesystem::path& group) {
    namespace fs = std::filesystem;
    const bool v2 = fs::exists(group / "memory.current");
    const std::optional<std::string> usage = ReadSmallFile((group / (v2 ? "memory.current" : "memory.usage_in_bytes")).string());
    const int64 used = usage ? CgroupBytes(*usage).value_or(0) : 0;
    int64 cache = 0;
    int64 kernel = 0;
    std::ifstream stat(group / "memory.stat");
    std::string key;
    std::string value;
    // v2 gives the kernel's part whole ("kernel") on newer kernels, else in pieces.
    int64 pieces = 0;
    std::optional<int64> whole;
    while (stat >> key >> value) {
        const int64 bytes = CgroupBytes(value).value_or(0);
        if (key == (v2 ? "file" : "total_cache")) cache = bytes;
        if (v2 && key == "kernel") whole = bytes;
        if (v2 && (key == "kernel_stack" || key == "pagetables" || key == "sec_pagetables" || key == "percpu" ||
                   key == "sock" || key == "slab")) {
            pieces += bytes;
        }
    }
    if (v2) {
        kernel = whole.value_or(pieces);
    } else if (const std::optional<std::string> kmem = ReadSmallFile((group / "memory.kmem.usage_in_bytes").string())) {
        kernel = CgroupBytes(*kmem).value_or(0);
    }
    // What the group holds that the kernel would not take back: its use less its page cache.
    limit.used = std::max<int64>(used - cache, 0);
    limit.kernel = std::clamp<int64>(kernel, 0, limit.used);
    limit.group = group.string();
}
} // namespace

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

// What the kernel says of a v2 group: "populated 0" in cgroup.events when neither it nor a group
// below it holds a process. v1 says nothing: every group may hold it.
bool MayHoldProcesses(const std::filesystem::path& group) {
    std::ifstream events(group / "cgroup.events");
    std::string key;
    std::string value;
    while (events >> key >> value) {
        if (key == "populated") return value != "0";
    }
    return true;
}

struct GroupSearch {
    std::optional<std::filesystem::path> found;
    bool outOfTime = false;
    // The groups the search went through that may hold the process, the mount's root first.
    std::vector<std::filesystem::path> lookedAt;
};

// The group `unknown` levels below top (names the namespace does not give), then down `names`,
// whose cgroup.procs lists pid. Each level is listed, never past `deadline`: a tree of any width is
// searched for as long as the start can wait, not for a count of groups; links are not followed.
GroupSearch FindGroup(const std::filesystem::path& top, std::size_t unknown, const std::vector<std::string>& names,
                      int64 pid, std::chrono::steady_clock::time_point deadline) {
    namespace fs = std::filesystem;
    GroupSearch search;
    std::vector<std::pair<fs::path, std::size_t>> pending{{top, 0}};
    // The mount's root is looked at whatever the time: the least a search that runs out knows.
    for (bool first = true; !pending.empty(); first = false) {
        if (!first && std::chrono::steady_clock::now() >= deadline) {
            search.outOfTime = true;
            return search;
        }
        auto [folder, depth] = std::move(pending.back());
        pending.pop_back();
        if (!MayHoldProcesses(folder)) continue;
        search.lookedAt.push_back(folder);
        std::error_code error;
        if (depth == unknown) {
            // The group's own names, as the namespace's path ends: followed, not listed.
            fs::path group = folder;
            bool plain = true;
            for (const std::string& name : names) {
                group /= name;
                plain = plain && fs::is_directory(fs::symlink_status(group, error));
            }
            if (plain && ListsProcess(group, pid)) {
                search.found = group;
                return search;
            }
            continue;
        }
        std::vector<fs::path> below;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error)) below.push_back(it->path());
        }
        // Looked at in the order of their names, whatever order the folder lists them in.
        std::sort(below.begin(), below.end(), std::greater<>());
        for (fs::path& group : below) pending.emplace_back(std::move(group), depth + 1);
    }
    return search;
}

// The folder of the group at path (as /proc/self/cgroup names it) under the mount; nothing when
// the mount does not show it.
GroupSearch GroupFolder(const std::vector<std::string>& path, const CgroupMount& mount, int64 pid,
                        std::chrono::steady_clock::time_point deadline) {
    const std::vector<std::string> root = PathComponents(mount.root);
    const bool plain = std::none_of(path.begin(), path.end(), Navigates) &&
                       std::none_of(root.begin(), root.end(), Navigates);
    if (plain) {
        // Both below the namespace's root: the group shows when the mount's root is above it.
        if (root.size() > path.size() || !std::equal(root.begin(), root.end(), path.begin())) return {};
        std::filesystem::path folder = mount.mountPoint;
        for (std::size_t i = root.size(); i < path.size(); ++i) folder /= path[i];
        GroupSearch search;
        search.found = folder;
        return search;
    }
    // The mount's root, or the group, lies above the namespace's root, by names the namespace does
    // not give: "/../../a" is two groups up and one down. From the group both lie under, the
    // group's path is that many names no one gives, then the namespace's own.
    const auto ups = [](const std::vector<std::string>& parts) {
        std::size_t n = 0;
        while (n < parts.size() && parts[n] == "..") ++n;
        return n;
    };
    const std::size_t rootUps = ups(root);
    const std::size_t pathUps = ups(path);
    const std::vector<std::string> rootDown(root.begin() + static_cast<std::ptrdiff_t>(rootUps), root.end());
    std::vector<std::string> pathDown(path.begin() + static_cast<std::ptrdiff_t>(pathUps), path.end());
    if (std::any_of(rootDown.begin(), rootDown.end(), Navigates) ||
        std::any_of(pathDown.begin(), pathDown.end(), Navigates) || pathUps > rootUps) {
        return {};
    }
    const std::size_t unknown = rootUps - pathUps;
    if (rootDown.size() <= unknown) return FindGroup(mount.mountPoint, unknown - rootDown.size(), pathDown, pid, deadline);
    // The mount's root is below the unknown names: its own names past them are the path's first.
    const std::size_t known = rootDown.size() - unknown;
    if (pathDown.size() < known || !std::equal(rootDown.begin() + static_cast<std::ptrdiff_t>(unknown), rootDown.end(),
                                               pathDown.begin())) {
        return {};
    }
    pathDown.erase(pathDown.begin(), pathDown.begin() + static_cast<std::ptrdiff_t>(known));
    return FindGroup(mount.mountPoint, 0, pathDown, pid, deadline);
}

} // namespace

CgroupMemory CgroupMemoryLimit(std::string_view selfCgroup, const std::vector<CgroupMount>& mounts, int64 pid,
                               std::chrono::milliseconds searchTime) {
    namespace fs = std::filesystem;
    CgroupMemory memory;
    std::optional<CgroupLimit>& lowest = memory.limit;
    std::optional<fs::path> lowestGroup;
    // A group's own limit and every one above it: the kernel holds the process to the lowest (a
    // slice's or a nested container's limit on a parent group of one without its own).
    const auto consider = [&](std::optional<int64> bytes, const char* name, const fs::path& group) {
        if (bytes && (!lowest || *bytes < lowest->bytes)) {
            lowest = CgroupLimit{*bytes, name, 0};
            lowestGroup = group;
        }
    };
    const auto limitIn = [](const fs::path& file) {
        const std::optional<std::string> text = ReadSmallFile(file.string());
        return text ? CgroupBytes(*text) : std::nullopt;
    };
    const auto considerGroup = [&](const fs::path& group, bool v2) {
        if (!memory.unfound) memory.groups.push_back({group.string(), v2});
        if (v2) {
            consider(limitIn(group / "memory.max"), "memory.max", group);
            // Past memory.high the kernel reclaims and stalls the group: as good as a limit.
            consider(limitIn(group / "memory.high"), "memory.high", group);
        } else {
            consider(limitIn(group / "memory.limit_in_bytes"), "memory.limit_in_bytes", group);
        }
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
            const GroupSearch search =
                GroupFolder(parts, mount, pid, std::chrono::steady_clock::now() + searchTime);
            if (search.outOfTime) {
                // The group may be any of those not yet looked at: the lowest limit of those that
                // may hold it is the one a limit past the group's cannot be.
                memory.unfound = true;
                for (const fs::path& group : search.lookedAt) considerGroup(group, v2);
                if (!v2) v1Seen = true;
                break;
            }
            const std::optional<fs::path>& found = search.found;
            std::error_code error;
            if (!found || !fs::is_directory(*found, error)) continue;
            // Up to the mount's root, never past it.
            const fs::path top = fs::path(mount.mountPoint).lexically_normal();
            for (fs::path group = found->lexically_normal();; group = group.parent_path()) {
                considerGroup(group, v2);
                const fs::path relative = group.lexically_relative(top);
                if (relative.empty() || relative == "." || group == group.parent_path()) break;
            }
            if (!v2) {
                v1Seen = true;
                // v1 sums the groups above in memory.stat, including those a container cannot see.
                consider(StatBytes(*found / "memory.stat", "hierarchical_memory_limit"), "hierarchical_memory_limit",
                         *found);
            }
            break;
        }
    }
    if (lowest && lowestGroup) ReadUse(*lowest, *lowestGroup);
    return memory;
}

CgroupMemory CgroupMemoryAgain(const CgroupMemory& before) {
    CgroupMemory memory = before;
    if (before.unfound || before.groups.empty()) return memory;
    memory.limit.reset();
    std::optional<std::string> lowestGroup;
    const auto consider = [&](std::optional<int64> bytes, const char* name, const std::string& group) {
        if (bytes && (!memory.limit || *bytes < memory.limit->bytes)) {
            memory.limit = CgroupLimit{*bytes, name, 0};
            lowestGroup = group;
        }
    };
    const auto limitIn = [](const std::string& file) {
        const std::optional<std::string> text = ReadSmallFile(file);
        return text ? CgroupBytes(*text) : std::nullopt;
    };
    for (const CgroupGroup& group : before.groups) {
        if (group.v2) {
            consider(limitIn(group.folder + "/memory.max"), "memory.max", group.folder);
            consider(limitIn(group.folder + "/memory.high"), "memory.high", group.folder);
        } else {
            consider(limitIn(group.folder + "/memory.limit_in_bytes"), "memory.limit_in_bytes", group.folder);
        }
    }
    // v1's sum of the groups above, in the process's own group.
    const auto v1 = std::find_if(before.groups.begin(), before.groups.end(), [](const CgroupGroup& g) { return !g.v2; });
    if (v1 != before.groups.end()) {
        consider(StatBytes(v1->folder + "/memory.stat", "hierarchical_memory_limit"), "hierarchical_memory_limit",
                 v1->folder);
    }
    if (memory.limit && lowestGroup) ReadUse(*memory.limit, *lowestGroup);
    return memory;
}

CgroupMemory CgroupMemoryLimit(std::string_view selfCgroup, const std::string& cgroupRoot) {
    return CgroupMemoryLimit(selfCgroup, {{true, "/", cgroupRoot}, {false, "/", cgroupRoot + "/memory"}}, getpid());
}

CgroupMemory ReadCgroupMemoryLimit() {
    const auto readAll = [](const char* path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::vector<CgroupMount> mounts = CgroupMounts(readAll("/proc/self/mountinfo"));
    if (mounts.empty()) mounts = {{true, "/", "/sys/fs/cgroup"}, {false, "/", "/sys/fs/cgroup/memory"}};
    return CgroupMemoryLimit(readAll("/proc/self/cgroup"), mounts, getpid());
}

} // namespace hvn::sys::machine
