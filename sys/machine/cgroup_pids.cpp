/*
 * Works out how many more tasks the process may start, as the least of several bounds. TaskRoom
 * hands the text of /proc/self/cgroup to CgroupPidsRoom, which turns each line that concerns pids
 * into a folder and has RoomUp walk from there to the hierarchy's top; RLIMIT_NPROC is weighed in
 * last. An empty optional means no bound was found, while 0 means a bound with no room left.
 */
#include "sys/machine/cgroup_pids.hpp"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace hvn::sys::machine {

namespace {

// A file that can't be opened gives an empty string, which Number turns into nothing.
std::string ReadSmall(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

std::optional<std::int64_t> Number(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// The least room of the group at `folder` and its parents up to `top`.
std::optional<std::int64_t> RoomUp(std::string folder, const std::string& top) {
    std::optional<std::int64_t> least;
    for (;;) {
        const std::optional<std::int64_t> most = Number(ReadSmall(folder + "/pids.max")); // "max" is none
        const std::optional<std::int64_t> current = Number(ReadSmall(folder + "/pids.current"));
        // A group counts only when both figures parse. Its count can stand above a limit lowered
        // later, so the difference stops at 0: max 100 and current 130 give 0, not -30.
        if (most && current) least = std::min(least.value_or(INT64_MAX), std::max<std::int64_t>(*most - *current, 0));
        // Tested after the reads, so top's own files count too; folder must begin with top for the
        // walk to end there.
        if (folder.size() <= top.size()) break;
        folder.erase(folder.rfind('/'));
    }
    return least;
}

int OwnTasks() {
    int tasks = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir)) tasks += entry->d_name[0] != '.';
        ::closedir(dir);
    }
    return tasks;
}

} // namespace

std::optional<std::int64_t> CgroupPidsRoom(std::string_view procSelfCgroup, const std::string& cgroupRoot) {
    std::optional<std::int64_t> least;
    while (!procSelfCgroup.empty()) {
        const std::size_t end = procSelfCgroup.find('\n');
        const std::string_view line = procSelfCgroup.substr(0, end);
        procSelfCgroup = end == std::string_view::npos ? std::string_view{} : procSelfCgroup.substr(end + 1);
        // "id:controllers:path": v2's has no controllers, v1's pids hierarchy names "pids".
        const std::size_t first = line.find(':');
        // For "0::/a/b" first is 1 and second 2, leaving no controllers and the path /a/b. A
        // missing first colon is passed on as npos, since npos + 1 would wrap to 0.
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        std::string path(line.substr(second + 1));
        if (path.find("/..") != std::string::npos || path.empty() || path[0] != '/') continue; // outside our view
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        std::string top;
        if (controllers.empty()) {
            top = cgroupRoot;
        } else if (controllers == "pids" || controllers.find("pids,") == 0 || controllers.find(",pids") != std::string_view::npos) {
            top = cgroupRoot + "/pids";
        } else {
            continue;
        }
        if (const std::optional<std::int64_t> room = RoomUp(path == "/" ? top : top + path, top)) {
            least = std::min(least.value_or(INT64_MAX), *room);
        }
    }
    return least;
}

std::optional<std::int64_t> TaskRoom() {
    std::ifstream in("/proc/self/cgroup");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::optional<std::int64_t> least = CgroupPidsRoom(text, "/sys/fs/cgroup");
    rlimit tasks{};
    if (::getrlimit(RLIMIT_NPROC, &tasks) == 0 && tasks.rlim_cur != RLIM_INFINITY && ::geteuid() != 0) {
        // Subtracted as signed numbers, so a limit of 5 with 8 tasks running gives 0 instead of
        // wrapping to a huge room.
        const std::int64_t room = std::max<std::int64_t>(static_cast<std::int64_t>(tasks.rlim_cur) - OwnTasks(), 0);
        least = std::min(least.value_or(INT64_MAX), room);
    }
    return least;
}

} // namespace hvn::sys::machine
