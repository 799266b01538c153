#pragma once
// What the gate tests share: the uses a scan finds as one text, and the files of a small tree.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/gates/source_scan.hpp"

namespace hvn::test {

// "<line>:<name>" for each use, in order, space-separated.
inline std::string UsesText(const std::vector<GATE_USE>& uses) {
    std::string all;
    for (const GATE_USE& use : uses) all += (all.empty() ? "" : " ") + std::to_string(use.line) + ":" + use.name;
    return all;
}

inline void WriteTreeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace hvn::test
