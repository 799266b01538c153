// The player program with a frame that never ends, as a step that never returns would leave it:
// after StuckFrames frames the application thread says so on stderr and sleeps for good. The
// player tests send it an end signal then. With STUCK_PLAYER_END_FIRST set in the environment it
// is asked to end before the player starts instead, so that the request meets the game's loading,
// and the end is left to the player whenever it comes. With STUCK_PLAYER_TEARDOWN_HANGS set, the
// player ends by itself after TeardownFrames frames, its game saving as usual, but the engine's
// teardown after Main never finishes (a subsystem that never goes), and an end signal comes then.
// With STUCK_PLAYER_SAVE_HELD set, the frame that does not end is a save of score.bin held in its
// write (as a disk that does not answer would hold it): its line on the log never returns. With
// STUCK_PLAYER_PLAYS_ON set, no frame is stuck: the player says so after StuckFrames frames and plays
// on, as on a display, until an end signal ends it through its shutdown. With STUCK_PLAYER_STDERR_STALLS
// set as well, stderr (a file) stalls at that frame, as on a mount whose server went away: every
// write of the log's to it from then on never returns (this program's own lines still get there).
// With STUCK_PLAYER_STDERR_SLOW=<ms> set instead, each write of the log's to it from that frame on
// takes that long, as on a busy disk or a network mount, and then writes. With
// STUCK_PLAYER_RETURNS_AT_LAST_RESORT set, the frame that does not end returns once the
// last-resort save has begun, and that save is held at its first line until the player's last
// line about its saves comes (half a second at most): the end the watch may see when the game's
// thread comes back just then.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <memory>
#include <string>

#include "framework/core/api/system.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_logger.hpp"
#include "framework/core/engine/entry_point.hpp"
#include "shell/zt_command_line.hpp"
#include "shell/zt_main.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_shell_state.hpp"
#include "sys/win/debug_output.hpp"
#include "sys/win/process_thread.hpp"
#include "tests/framework/core/null_subsystems.hpp"

namespace {

// Past the player's first snapshot of the rankings and settings after the title's script has
// written them (frame 30), which the last-resort save writes.
constexpr std::int32_t StuckFrames = 40;
// A teardown that hangs needs only a game that played and saved.
constexpr std::int32_t TeardownFrames = 10;

int g_status = 0;

// This program's own line, after the log's lines before it (their file's writer is a thread of its
// own): the tests look at their order.
void Say(const char* line, std::FILE* stream) {
    hvn::sys::win::FlushDebugOutput();
    std::fputs(line, stream);
}

class NetworkThatNeverGoes final : public hvn::test::NullNetwork {
public:
    ~NetworkThatNeverGoes() override {
        Say("stuck_player: the teardown does not end\n", stderr);
        std::raise(SIGTERM);
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
};

bool TeardownHangs() { return std::getenv("STUCK_PLAYER_TEARDOWN_HANGS") != nullptr; }
bool SaveHeld() { return std::getenv("STUCK_PLAYER_SAVE_HELD") != nullptr; }
bool PlaysOn() { return std::getenv("STUCK_PLAYER_PLAYS_ON") != nullptr; }

bool StderrStalls() { return std::getenv("STUCK_PLAYER_STDERR_STALLS") != nullptr; }

ssize_t StalledWrite(int, const void*, size_t) noexcept {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

bool StderrSlow() { return std::getenv("STUCK_PLAYER_STDERR_SLOW") != nullptr; }

std::atomic<int> g_slowWriteMillisec{0};

ssize_t SlowWrite(int fd, const void* data, size_t size) noexcept {
    std::this_thread::sleep_for(std::chrono::milliseconds(g_slowWriteMillisec.load()));
    return ::write(fd, data, size);
}

// From here on the log's writes to stderr never return, or take 0.4 s each; the game's own thread
// makes the first.
void StallStderrIfAsked() {
    if (StderrSlow()) {
        g_slowWriteMillisec = std::atoi(std::getenv("STUCK_PLAYER_STDERR_SLOW"));
        hvn::sys::win::SetDebugOutputFileWrite(&SlowWrite);
        hvn::Logger.write(hvn::LogKind::Info, U"stuck_player: stderr slows from here");
        Say("stuck_player: stderr slows\n", stderr);
        return;
    }
    if (!StderrStalls()) return;
    hvn::sys::win::SetDebugOutputFileWrite(&StalledWrite);
    Say("stuck_player: stderr stalls\n", stderr);
    hvn::Logger.write(hvn::LogKind::Info, U"stuck_player: stderr stalls from here");
}

std::atomic<bool> g_holdSave{false};

bool ReturnsAtLastResort() { return std::getenv("STUCK_PLAYER_RETURNS_AT_LAST_RESORT") != nullptr; }
std::atomic<bool> g_lastResortBegun{false};
std::atomic<bool> g_endSaid{false};

// The engine's log, except that once g_holdSave is set the game's own save never gets past its
// line (the last-resort save's lines pass).
class LoggerThatHoldsTheSave final : public hvn::IHalvernLogger {
public:
    void setOutputLevel(hvn::int32 level) override { m_log.setOutputLevel(level); }
    void write(hvn::LogKind kind, const hvn::String& text) override {
        m_log.write(kind, text);
        const std::string line = text.toUTF8();
        if (line.starts_with("Main: the game's data could not be saved") ||
            line.starts_with("Main: the shutdown's save was left")) {
            g_endSaid = true;
        }
        if (ReturnsAtLastResort() && line.starts_with("ZT_SAVE_SNAPSHOT ")) {
            g_lastResortBegun = true;
            for (int waited = 0; !g_endSaid && waited < 500; ++waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (g_holdSave && line.starts_with("ZT_SCORE::DebugSave")) {
            Say("stuck_player: the save does not end\n", stderr);
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }
    }
    void writeOnce(hvn::LogKind kind, hvn::uint32 id, const hvn::String& text) override {
        m_log.writeOnce(kind, id, text);
    }
    void writeRawHTML(std::string_view utf8) override { m_log.writeRawHTML(utf8); }
    void writeFileNow() override { m_log.writeFileNow(); }

private:
    hvn::CLogger m_log;
};

} // namespace

void Main() {
    if (std::getenv("STUCK_PLAYER_END_FIRST") != nullptr) {
        // The player's own stop is what the test looks at, however long its start takes here: the
        // watch leaves the end to it (its limits are widened) instead of ending the process.
        hvn::System::SetStuckEndHandler([] { return false; });
        std::raise(SIGTERM);
        // The process thread passes the signal on at its next pump; 10 s at most.
        for (int waited = 0; !hvn::System::EndRequested() && waited < 10'000; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Say(hvn::System::EndRequested() ? "stuck_player: asked to end\n" : "stuck_player: the end was not seen\n",
                   stderr);
    }
    ZT_MAIN_OPTIONS options;
    if (TeardownHangs()) {
        options.quitAfterFrames = TeardownFrames;
    } else if (PlaysOn()) {
        options.afterFrame = [](std::int32_t frames) {
            if (frames != StuckFrames) return;
            Say("stuck_player: playing on\n", stderr);
            StallStderrIfAsked();
        };
    } else if (SaveHeld()) {
        options.afterFrame = [](std::int32_t frames) {
            if (frames < StuckFrames) return;
            g_holdSave = true;
            ZT_Shell().host->ScoreSave();
        };
    } else if (ReturnsAtLastResort()) {
        options.afterFrame = [](std::int32_t frames) {
            if (frames != StuckFrames) return;
            Say("stuck_player: this frame ends at the last-resort save\n", stderr);
            for (int waited = 0; !g_lastResortBegun && waited < 10'000; ++waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
    } else {
        options.afterFrame = [](std::int32_t frames) {
            if (frames < StuckFrames) return;
            Say("stuck_player: this frame does not end\n", stderr);
            StallStderrIfAsked();
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        };
    }
    g_status = ZT_RunMain(options);
}

int main(int argc, char** argv) {
    const hvn::sys::win::EndSignalCatch endSignals;
    ZT_SetCommandLine(argc, argv);
    hvn::HalvernEngine::Factories factories = hvn::HalvernEngine::DefaultFactories();
    if (TeardownHangs()) {
        factories.createNetwork = []() -> hvn::IHalvernNetwork* { return new NetworkThatNeverGoes; };
    }
    if (SaveHeld() || ReturnsAtLastResort()) {
        factories.createLogger = []() -> hvn::IHalvernLogger* { return new LoggerThatHoldsTheSave; };
    }
    hvn::detail::EndWatchLimits limits;
    if (std::getenv("STUCK_PLAYER_END_FIRST") != nullptr) limits.grace = std::chrono::minutes(10);
    const int engine = hvn::detail::RunEngine(factories, &Main, limits);
    return engine != 0 ? engine : g_status;
}
