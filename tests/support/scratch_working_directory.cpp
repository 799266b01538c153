// Linked into every test program: each test runs with a fresh, empty working directory under the
// temporary folder, removed after it. Loggers write "<program>_log.html" and other files relative
// to the working directory; this keeps them out of the checkout and the build tree, whoever runs
// the program and from wherever.
#include <gtest/gtest.h>
#include <gtest/internal/gtest-death-test-internal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace scratch_working_directory {

namespace fs = std::filesystem;

class ScratchWorkingDirectory final : public testing::EmptyTestEventListener {
public:
    // One folder per process ("hvn-test-<pid>"), one sub-folder per test (a counter); suite set-up
    // runs in the process folder.
    void OnTestProgramStart(const testing::UnitTest&) override {
        m_original = fs::current_path();
        m_processFolder = fs::temp_directory_path() / ("hvn-test-" + std::to_string(::getpid()));
        std::error_code ignored;
        fs::remove_all(m_processFolder, ignored); // left by an earlier process with the same id
        fs::create_directories(m_processFolder);
        fs::current_path(m_processFolder);
    }

    void OnTestStart(const testing::TestInfo&) override {
        const fs::path folder = m_processFolder / std::to_string(++m_counter);
        fs::create_directories(folder);
        fs::current_path(folder);
    }

    void OnTestEnd(const testing::TestInfo&) override {
        fs::current_path(m_processFolder);
        std::error_code ignored;
        fs::remove_all(m_processFolder / std::to_string(m_counter), ignored);
    }

    void OnTestProgramEnd(const testing::UnitTest&) override {
        fs::current_path(m_original);
        std::error_code ignored;
        fs::remove_all(m_processFolder, ignored);
    }

private:
    fs::path m_original;
    fs::path m_processFolder;
    unsigned m_counter = 0;
};

// Death tests start the program again ("threadsafe"): a forked copy of the test process, which has
// threads (a library's pool, a display's reader), must not run test code. Such a child gets no
// listener events, so it would work in the folder the program was started in: it works in one of
// its own inside its parent's process folder instead, removed with that one. Set up in the parent
// and in every child, before the tests.
class DeathTestChildren final : public testing::Environment {
public:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (GTEST_FLAG_GET(internal_run_death_test).empty()) return;
        const fs::path folder = fs::temp_directory_path() / ("hvn-test-" + std::to_string(::getppid())) /
                                ("death-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        fs::current_path(folder);
    }
};

// Registered before main runs; the listener list and the environments own the objects.
const bool s_registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ScratchWorkingDirectory);
    testing::AddGlobalTestEnvironment(new DeathTestChildren);
    return true;
}();

} // namespace scratch_working_directory
