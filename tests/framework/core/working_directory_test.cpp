// Every test program runs each test in a scratch working directory (tests/support), so loggers
// and engines that write relative to it never write into the checkout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace working_directory_test {

namespace fs = std::filesystem;

TEST(TestWorkingDirectory, IsAnEmptyFolderUnderTheTemporaryFolder) {
    const fs::path cwd = fs::current_path();
    const fs::path temp = fs::canonical(fs::temp_directory_path());
    const auto [end, rest] = std::mismatch(temp.begin(), temp.end(), fs::canonical(cwd).begin());
    EXPECT_EQ(end, temp.end()) << cwd;
    EXPECT_TRUE(fs::is_empty(cwd)) << cwd;
    std::ofstream("left_behind.html") << "x"; // the next test must not see it
}

TEST(TestWorkingDirectory, DoesNotSeeWhatTheTestBeforeLeft) {
    EXPECT_TRUE(fs::is_empty(fs::current_path())) << fs::current_path();
}

} // namespace working_directory_test
