#pragma once
// The scratch folder a fuzz target keeps its files in: "fuzz_scratch_<pid>" in the working folder
// (scripts/fuzz runs each target in a work folder of the build's). libFuzzer ends a run without
// the exit handlers, so a folder cannot remove itself: the first use removes those of processes
// that are gone instead, and leaves those of workers still running.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

inline const std::filesystem::path& FuzzScratchFolder() {
    static const std::filesystem::path folder = [] {
        namespace fs = std::filesystem;
        const std::string prefix = "fuzz_scratch_";
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path(), error)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix) && ::kill(std::atoi(name.c_str() + prefix.size()), 0) != 0) {
                fs::remove_all(entry.path(), error);
            }
        }
        fs::path path = fs::current_path() / (prefix + std::to_string(::getpid()));
        fs::remove_all(path, error);
        if (!fs::create_directories(path, error)) {
            std::abort();
        }
        return path;
    }();
    return folder;
}
