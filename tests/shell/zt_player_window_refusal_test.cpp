// A start refused in a window is seen where the game was started: the address space RLIMIT_AS
// allows (ulimit -v 400,000), refused before anything loads, is shown in SDL's box (which starts
// no thread and needs little memory) and written to the log page, status 1.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/shell/box_answer.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/x11_server.hpp"

namespace zt_player_window_refusal_test {

namespace fs = std::filesystem;
using namespace player_program;

TEST_F(PlayerProgram, AnAddressSpaceRefusalInAWindowIsBoxedAndLogged) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow does not start in 400,000 KiB";
#endif
    if (!fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit";
    const hvn::test::X11Server server(30);
    if (!server.runs()) GTEST_SKIP() << "no Xvfb";
    const fs::path folder = Folder("window_refusal");
    hvn::test::WriteChangedDemo(folder, {});
    const std::string command = "cd '" + folder.string() + "' && exec /usr/bin/prlimit --as=409600000 env DISPLAY=" + server.name() +
                                " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + (folder / "xdg").string() + "' '" +
                                fs::weakly_canonical(PlayerPath()).string() + "' > player.log 2>&1";
    const box_answer::WindowedEnd end = box_answer::RunAnsweringTheBox(command, server.name(), folder);
    const std::string log = ReadFile(folder / "player.log");
    ASSERT_TRUE(end.status) << log;
    ASSERT_TRUE(WIFEXITED(*end.status)) << log;
    EXPECT_EQ(WEXITSTATUS(*end.status), 1) << log;
    EXPECT_TRUE(end.boxed) << log;
    EXPECT_NE(log.find("RLIMIT_AS (ulimit -v) allows"), std::string::npos) << log;
    EXPECT_NE(ReadFile(folder / "halvern_log.html").find("RLIMIT_AS (ulimit -v) allows"), std::string::npos) << log;
}

} // namespace zt_player_window_refusal_test
