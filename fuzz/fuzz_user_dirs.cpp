// Arbitrary bytes as the user's user-dirs.dirs ($XDG_CONFIG_HOME/user-dirs.dirs), read for each
// special folder as FileSystem::GetFolderPath reads it (hvn::detail::XdgUserDir). Whatever the
// file, a folder is an absolute path: the file's when it names one, else the home's fallback.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/io/xdg.hpp"
#include "fuzz_scratch.hpp"

namespace {

constexpr const char* kHome = "/home/fuzz";

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    setenv("XDG_CONFIG_HOME", FuzzScratchFolder().c_str(), 1);
    setenv("HOME", kHome, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = FuzzScratchFolder() / "user-dirs.dirs";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    for (const char* key : {"DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES", "VIDEOS"}) {
        const std::string folder = hvn::detail::XdgUserDir(key, "Fallback");
        if (folder.empty() || folder[0] != '/') {
            std::fprintf(stderr, "==fuzz== XDG_%s_DIR gave \"%s\", no absolute path\n", key, folder.c_str());
            std::abort();
        }
    }
    return 0;
}
