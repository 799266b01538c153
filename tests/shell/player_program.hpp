#pragma once
// The player program (build/shell/halvern) run as a child process in a folder of its own, as the
// whole-program tests run it: headless and silent unless told otherwise, its log in the folder;
// and what those tests share around it: the demo's title scripts, score.bin written and read back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_stage.hpp"
#include "tests/support/child_wait.hpp"
#include "tests/support/hostile_arith_demo.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/program_start.hpp"

extern char** environ;

namespace player_program {

namespace fs = std::filesystem;

// The player sits in the build tree's shell folder, two levels above this program's folder.
inline fs::path PlayerPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "../../shell/halvern"; }

using hvn::test::FullPipe;
using hvn::test::StartProgram;
using hvn::test::STREAMS;

inline pid_t StartPlayer(const fs::path& folder, const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnv = {}, const STREAMS& streams = {}) {
    return StartProgram(PlayerPath(), folder, args, extraEnv, streams);
}

// The waits here are guards against a player that never gets there, sized for a plain build; a
// sanitizer pass that runs players several times slower scales them (HVN_TEST_WAIT_SCALE, its
// preset's environment), as it scales ctest's own time-out.
inline int Scaled(int seconds) {
    const char* scale = std::getenv("HVN_TEST_WAIT_SCALE");
    const int factor = scale != nullptr ? std::atoi(scale) : 1;
    return seconds * std::clamp(factor, 1, 10);
}

// A whole player's run, from its start to its end: its bound, after which it is killed and its test
// fails. Most players take seconds; under ASan the memory cases took up to 170 s beside a whole CI
// pass on two cores, where ctest gives those tests 480 s.
inline std::chrono::seconds PlayerDeadline() {
#if defined(__SANITIZE_ADDRESS__)
    constexpr int sanitizer = 4;
#else
    constexpr int sanitizer = 1;
#endif
    return std::chrono::seconds(Scaled(60) * sanitizer);
}

// Waits for the player; its exit status, or -1 when it did not exit normally or was killed past
// its deadline (the test then fails, saying so).
inline int WaitPlayer(pid_t pid) {
    if (pid <= 0) return -1;
    const int status = hvn::test::WaitForChild(pid, "the player", PlayerDeadline());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunPlayer(const fs::path& folder, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv = {}) {
    return WaitPlayer(StartPlayer(folder, args, extraEnv));
}

// Most tests here look at what the start, the load, the title's first frame and the shutdown do,
// which a few frames show as well as the headless run's 120: those frames were most of a player's
// CPU time (the software renderer), and two seconds of its wall time.
inline const std::string kFewFrames = "HALVERN_HEADLESS_FRAMES=10";

inline int RunPlayerBriefly(const fs::path& folder, const std::vector<std::string>& args,
                            std::vector<std::string> extraEnv = {}) {
    extraEnv.push_back(kFewFrames);
    return RunPlayer(folder, args, extraEnv);
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The player ending after `frames` frames: the crafted games whose every frame past the first few
// asks the same play only those, where each frame of full pools takes seconds under the sanitizers.
inline int RunPlayerFor(const fs::path& folder, std::int32_t frames, const std::vector<std::string>& args,
                        std::vector<std::string> extraEnv = {}) {
    extraEnv.push_back("HALVERN_HEADLESS_FRAMES=" + std::to_string(frames));
    return RunPlayer(folder, args, extraEnv);
}

class PlayerProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs::exists(PlayerPath())) << PlayerPath(); }
    fs::path Folder(const std::string& name) { return fs::current_path() / name; }
};

// Polls until the log holds `line`; false after `seconds`.
inline bool WaitForLine(const fs::path& log, const std::string& line, int seconds) {
    seconds = Scaled(seconds);
    for (int i = 0; i < seconds * 20; ++i) {
        if (ReadFile(log).find(line) != std::string::npos) return true;
        usleep(50'000);
    }
    return false;
}

// Waits up to `seconds` for the player to end, then stops it hard; whether it ended by itself,
// and then its wait status.
inline bool WaitOrKill(pid_t pid, int seconds, int& status) {
    const std::optional<int> ended = hvn::test::WaitWithin(pid, std::chrono::seconds(Scaled(seconds)));
    if (ended) status = *ended;
    return ended.has_value();
}

// VAR "Config" writes local variable 0 into an item; VAR "Math" puts a constant there first.
using hvn::test::SetVar0;
inline QD_LOGIC WriteConfig(std::int32_t item, std::int32_t n = 0) {
    return hvn::test::ScriptCell(10, 10, {{0, item}, {1, n}, {2, 0}, {3, 1}});
}

// The title runs `cells` from its first frame, then halts.
inline void RunOnTheTitle(QD_PROJECT& project, std::initializer_list<QD_LOGIC> cells) {
    QD_LOGIC halt = hvn::test::ScriptCell(3, 0, {});
    halt.WAIT = 1;
    hvn::test::RunOnTheTitle(project, cells, halt);
}

// score.bin as the player's container holds it (no VERSION: read without the title check), with
// a ranking entry and a custom number to find again.
inline void WriteScoreFile(const fs::path& path, std::int32_t sizeScale) {
    QD_NODE root;
    QD_NODE& entry = *root.CreateIndexedChild("BUF", 0);
    entry.WriteInt("SCORE", 777777);
    entry.WriteArray("NAME", "KEEPME\0\0\0\0\0\0\0\0\0", 16);
    root.WriteInt("CUSTOM0", 4242);
    root.WriteInt("SIZESCALE", sizeScale);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(WriteCompressedFile(path, image.data(), image.size()));
}

struct SavedScore {
    bool read = false;
    std::int32_t bestScore = 0, custom0 = 0, sizeScale = 0;
};

inline SavedScore ReadScoreFile(const fs::path& path) {
    SavedScore saved;
    std::optional<QD_BYTES> image = ReadCompressedFile(path, std::size_t{1} << 20);
    if (!image || image->empty()) return saved;
    QD_NODE root{QD_NODE::NoBuffer{}};
    try {
        root.Parse(image->data(), image->size());
    } catch (const QD_NODE_ERROR&) {
        return saved;
    }
    saved.read = true;
    saved.bestScore = QD_ReadInt(*root.FindIndexedChild("BUF", 0), "SCORE", 0);
    saved.custom0 = QD_ReadInt(root, "CUSTOM0", 0);
    saved.sizeScale = QD_ReadInt(root, "SIZESCALE", -1);
    return saved;
}

// score.bin's bytes damaged as `kind` says ("empty", "cut", "flipped" or anything else: random),
// from a score.bin WriteScoreFile writes at `scratch`.
inline std::string DamagedScoreBytes(const std::string& kind, const fs::path& scratch) {
    WriteScoreFile(scratch, 0);
    const std::string sound = ReadFile(scratch);
    if (kind == "empty") return "";
    if (kind == "cut") return sound.substr(0, sound.size() / 2);
    if (kind == "flipped") {
        std::string flipped = sound;
        for (std::size_t i = 8; i < flipped.size(); i += 3) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
        return flipped;
    }
    std::string random(300, '\0');
    std::uint32_t state = 12345;
    for (char& byte : random) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    return random;
}

// The player's peak resident memory as its log's last lines give it (VmHWM, its own since its
// exec); wait4's figure would keep this test program's, which a spawned child inherits until exec.
inline long LoggedPeakBytes(const std::string& log) {
    const std::string mark = "; peak resident ";
    const std::size_t at = log.rfind(mark);
    return at == std::string::npos ? -1 : std::atol(log.c_str() + at + mark.size());
}

// An object outside the game, placed on `stage` at each of `frames`, whose script captures the
// screen once, under the number of its frame in the list: capture/cap000.png, cap001.png, ...
inline void CapturesOn(QD_PROJECT& project, std::int32_t stage, std::initializer_list<std::int32_t> frames) {
    std::int32_t number = 0;
    for (const std::int32_t frame : frames) {
        auto* script = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
        QD_LOGIC halt = hvn::test::ScriptCell(3, 0, {});
        halt.WAIT = 1;
        hvn::test::WriteColumn(script->sheets[0], {hvn::test::ScriptCell(6, 10, {{0, number++}}), halt});
        auto* camera = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
        camera->role = 13;
        camera->ATTRIB = 1u << 5 | 1u << 8; // outside the game, not drawn
        camera->scripts.Add(QD_GUIDREF{script->GUID, script});
        auto place = std::make_unique<QD_STAGE_PLACE>();
        place->TIME = frame;
        place->OBJECTGUID = {camera->GUID, nullptr};
        project.FindMngAs<QD_STAGE>(stage)->places.push_back(std::move(place));
    }
}

} // namespace player_program
