// The player where DISPLAY names an X display no server answers on (a stale forwarded DISPLAY, a
// container's): it says so and ends with status 1 at once, its log page written, instead of
// playing in a window nobody sees; asked for no window (SDL_VIDEODRIVER offscreen), it plays
// headless and ends by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/shell/player_program.hpp"

namespace zt_player_no_display_test {

namespace fs = std::filesystem;
using namespace player_program;

// A display number no server of this machine holds.
int UnservedDisplay() {
    for (int n = 190; n < 400; ++n) {
        const std::string number = std::to_string(n);
        if (!fs::exists("/tmp/.X11-unix/X" + number) && !fs::exists("/tmp/.X" + number + "-lock")) return n;
    }
    return -1;
}

TEST_F(PlayerProgram, ADisplayNoServerAnswersIsSaidAndEndsTheStart) {
    const int n = UnservedDisplay();
    ASSERT_GE(n, 0);
    const std::string display = ":" + std::to_string(n);
    const fs::path folder = Folder("no_display");
    hvn::test::WriteChangedDemo(folder, {});
    // The driver left to SDL's probe, and named.
    for (const std::string driver : {"SDL_VIDEODRIVER", "SDL_VIDEODRIVER=x11"}) {
        SCOPED_TRACE(driver);
        fs::remove(folder / "halvern_log.html");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunPlayer(folder, {}, {"DISPLAY=" + display, "WAYLAND_DISPLAY", driver}), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(Scaled(5)));
        const std::string log = ReadFile(folder / "player.log");
        EXPECT_NE(log.find("cannot open the display " + display + ": "), std::string::npos) << log;
        EXPECT_NE(ReadFile(folder / "halvern_log.html").find("cannot open the display " + display), std::string::npos);
    }
    // No window asked for: headless, within its frames.
    EXPECT_EQ(RunPlayerBriefly(folder, {}, {"DISPLAY=" + display, "SDL_VIDEODRIVER=offscreen"}), 0)
        << ReadFile(folder / "player.log");
}

} // namespace zt_player_no_display_test
