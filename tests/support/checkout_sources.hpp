#pragma once
// For tests that read the checkout's own sources and docs: where the checkout is, and their
// findings one a line for a failure's message.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_data_dir.hpp"

namespace hvn::test {

// The checkout of a test program whose data folder is <checkout>/tests/<program>/data.
inline std::filesystem::path CheckoutRoot() {
    return std::filesystem::path(DataDir()).parent_path().parent_path().parent_path();
}

inline std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

} // namespace hvn::test
