#pragma once
// Test helper for what uses the engine cache ($XDG_DATA_HOME/Halvern/0.4.3.1/): the ways it, or
// $XDG_DATA_HOME above it, cannot be looked into. Each fault is made in a fresh scratch folder
// with $XDG_DATA_HOME pointed at it, and says the words the log must name it with. The folders
// that cannot be read are tried as an ordinary user (AsOrdinaryUser): root reads every folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ordinary_user.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace hvn::test {

struct MadeCacheFault {
    std::string dataHome;              // what $XDG_DATA_HOME is set to
    std::string said;                  // what the log names the fault with
    std::filesystem::path locked = {}; // a folder made unreadable, opened again afterwards
};

struct CacheFault {
    const char* name;
    bool permissionBits; // run as an ordinary user
    MadeCacheFault (*make)(const std::filesystem::path& root);
};

inline std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

inline MadeCacheFault LockedFolder(const std::filesystem::path& dataHome, const std::filesystem::path& locked) {
    std::filesystem::create_directories(locked);
    ::chmod(locked.c_str(), 0);
    return {dataHome.string(), "the folder " + Quoted(locked) + " cannot be read (permission denied)", locked};
}

inline const CacheFault CacheFaults[] = {
    {"the cache folder is a link loop", false,
     [](const std::filesystem::path& root) {
         const std::filesystem::path cache = root / "data/Halvern/0.4.3.1";
         std::filesystem::create_directories(cache.parent_path());
         std::filesystem::create_symlink(cache.filename(), cache);
         return MadeCacheFault{(root / "data").string(), Quoted(cache) + " is a link loop"};
     }},
    {"$XDG_DATA_HOME is a link loop", false,
     [](const std::filesystem::path& root) {
         std::filesystem::create_symlink("loop", root / "loop");
         return MadeCacheFault{(root / "loop").string(), Quoted(root / "loop") + " is a link loop"};
     }},
    {"$XDG_DATA_HOME is 5,000 characters long", false,
     [](const std::filesystem::path& root) {
         std::string dataHome = root.string();
         while (dataHome.size() < 5000) dataHome += "/" + std::string(200, 'd');
         return MadeCacheFault{dataHome, " bytes, the system takes at most 4095"};
     }},
    {"the cache folder cannot be read", true,
     [](const std::filesystem::path& root) { return LockedFolder(root / "data", root / "data/Halvern/0.4.3.1"); }},
    {"$XDG_DATA_HOME cannot be read", true,
     [](const std::filesystem::path& root) { return LockedFolder(root / "data", root / "data"); }},
};

// How many of the log's lines (as LogCapture takes them) are the warning that the engine cache
// cannot be used, naming the fault (`said`) and ending with what goes on without it.
inline long CacheWarnings(const std::vector<std::string>& lines, const std::string& said, const std::string& without) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with("[warning] ⚠️ The engine cache folder ") && line.find(said) != std::string::npos &&
               line.ends_with("; " + without);
    });
}

// Runs check(said) once for each fault, $XDG_DATA_HOME restored after each.
template <class Check>
void ForEachCacheFault(Check check) {
    for (const CacheFault& fault : CacheFaults) {
        SCOPED_TRACE(fault.name);
        const ScratchSubfolder root("cache-fault");
        const auto run = [&] {
            const MadeCacheFault made = fault.make(root.path);
            std::optional<std::string> saved;
            if (const char* old = std::getenv("XDG_DATA_HOME")) saved = old;
            ::setenv("XDG_DATA_HOME", made.dataHome.c_str(), 1);
            check(made.said);
            if (saved) {
                ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
            } else {
                ::unsetenv("XDG_DATA_HOME");
            }
            if (!made.locked.empty()) ::chmod(made.locked.c_str(), 0755);
        };
        if (fault.permissionBits) {
            AsOrdinaryUser(root.path, run);
        } else {
            run();
        }
    }
}

} // namespace hvn::test
