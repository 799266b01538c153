#pragma once
// A folder exchanged with a link to somewhere else, again and again on a thread of its own (another
// user, a sync), for as long as the object lives; put back as it was when it ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hvn::test {

class FolderSwap {
public:
    FolderSwap(std::filesystem::path folder, std::filesystem::path link)
        : m_folder(std::move(folder)), m_link(std::move(link)), m_thread([this] {
              while (!m_stop) {
                  ::renameat2(AT_FDCWD, m_link.c_str(), AT_FDCWD, m_folder.c_str(), RENAME_EXCHANGE);
              }
          }) {}
    ~FolderSwap() {
        m_stop = true;
        m_thread.join();
        if (std::filesystem::is_symlink(m_folder) &&
            ::renameat2(AT_FDCWD, m_link.c_str(), AT_FDCWD, m_folder.c_str(), RENAME_EXCHANGE) != 0) {
            ADD_FAILURE() << "the swapped folder could not be put back";
        }
    }
    FolderSwap(const FolderSwap&) = delete;
    FolderSwap& operator=(const FolderSwap&) = delete;

private:
    const std::filesystem::path m_folder;
    const std::filesystem::path m_link;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The names a folder holds, sorted.
inline std::vector<std::string> SortedNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace hvn::test
