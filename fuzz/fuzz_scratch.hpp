#pragma once
// The scratch folder a fuzz target keeps its files in: made in the temporary folder on first use
// and removed when the process exits normally.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

inline const std::filesystem::path& FuzzScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "hvn_fuzz_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        std::atexit([] { std::filesystem::remove_all(FuzzScratchFolder()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}
