#pragma once
// Test helper: a fresh folder in the test's scratch folder, removed with everything in it when the
// object goes. It also points $XDG_DATA_HOME into itself for the special-folder and cache paths.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "framework/core/text/string.hpp"
#include "framework/core/text/unicode.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace hvn::test {

class ScratchFolder {
public:
    ScratchFolder() {
        if (const char* old = std::getenv("XDG_DATA_HOME")) m_savedDataHome = old;
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }
    ~ScratchFolder() {
        if (m_savedDataHome) {
            ::setenv("XDG_DATA_HOME", m_savedDataHome->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path with a final '/'.
    String path() const { return Unicode::FromUTF8(m_root.string()) + U"/"; }
    // path() + relative.
    String operator/(const char32_t* relative) const { return path() + relative; }
    std::filesystem::path native(const char* relative) const { return m_root / relative; }

private:
    ScratchSubfolder m_folder{"hvn-test"};
    const std::filesystem::path& m_root = m_folder.path;
    std::optional<std::string> m_savedDataHome;
};

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline void WriteFileBytes(const String& path, const std::string& bytes) {
    WriteFileBytes(std::filesystem::path(Unicode::ToUTF8(path)), bytes);
}

// In one read: a character at a time through stream iterators, unoptimised, took a third of a
// test's time under the sanitizers for the log's 32 MiB.
inline std::string ReadFileBytes(const String& path) {
    std::ifstream in(Unicode::ToUTF8(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

} // namespace hvn::test
