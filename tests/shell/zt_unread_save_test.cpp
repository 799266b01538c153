// A game whose load fails after it is made but before its score.bin is read (memory running out
// while a sound effect decodes): its end must not write the rankings and settings it never read
// over the player's save.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_driver.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_trace.hpp"
#include "tests/QD/archive_fixture.hpp"

namespace zt_unread_save_test {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shell's host, but a sound effect's decode fails with an error (running out of memory
// would only refuse the sound).
class HostFailingInSounds final : public ZT_SHELL_HOST {
public:
    using ZT_SHELL_HOST::ZT_SHELL_HOST;
    ZT_SE_STATED StatedSe(const std::uint8_t*, std::size_t) override { return {}; } // decode to know
    ZT_SE_DECODE DecodeSe(const std::uint8_t*, std::size_t, std::size_t, std::size_t) override {
        throw std::runtime_error("the decoder failed");
    }
};

// A game of one stage and one sound effect in a mounted archive, its save folder in the scratch
// folder (relative, as the player takes it) holding a score.bin of 123,456 from an earlier run.
class UnreadSave : public ArchiveFixture {
protected:
    void SetUp() override {
        project.TITLE = "Test Game";
        project.MAXNORMAL = 50;
        project.MAXCRITICAL = 10;
        project.SAVEFOLDER = (fs::relative(m_dir) / "savedata").string();
        auto* stage = static_cast<QD_STAGE*>(project.CreateMng(QD_KIND_STAGE));
        project.stages.Add(QD_MNG_REF{stage->GUID, stage});
        static_cast<QD_SOUND*>(project.CreateMng(QD_KIND_SOUND))->SOUNDNAME = "se/shot.wav";
        MountArchive("game.dat", {{"se/shot.wav", Bytes(64, 1)}});

        ZT_SCORE earlier(project, settings, flags);
        earlier.DebugLoad();
        ZT_SCORE_ENTRY entry;
        entry.SCORE = 123456;
        std::int32_t position = -1;
        ASSERT_TRUE(earlier.Insert(0, entry, position));
        ASSERT_TRUE(earlier.DebugSave());
        saved = FileBytes(earlier.Path());
    }

    QD_PROJECT project;
    ZT_PLAYER_SETTINGS settings;
    ZT_GLOBAL_FLAGS flags{};
    std::string saved;
};

// The shutdown ends the game (ZT_DRIVER::End) as after any error, and the end watch's last resort writes
// the snapshot: neither replaces the file. Once a load has read it, both write again.
TEST_F(UnreadSave, AGameWhoseLoadFailedBeforeScoreBinWritesNothing) {
    ZT_TRACE trace;
    ZT_SCORE score(project, settings, flags);
    HostFailingInSounds host(project, trace, score);
    ZT_DRIVER driver;
    EXPECT_THROW(driver.Start(project, host), std::runtime_error);
    ASSERT_NE(driver.Game(), nullptr) << "the game was made before the failure";
    score.Snapshot().Close();
    driver.End();
    EXPECT_TRUE(FileBytes(score.Path()) == saved) << "the shutdown saved over the unread file";
    EXPECT_TRUE(host.TakeSaveFailure());
    score.RefreshSnapshot();
    EXPECT_EQ(score.Snapshot().WriteFallback(), ZT_SAVE_SNAPSHOT::FALLBACK::Failed);
    EXPECT_TRUE(FileBytes(score.Path()) == saved) << "the last resort saved over the unread file";

    ZT_SCORE next(project, settings, flags);
    next.DebugLoad();
    EXPECT_EQ(next.Ranking(0)[0].SCORE, 123456);
    EXPECT_TRUE(next.DebugSave());
    EXPECT_EQ(next.Snapshot().WriteFallback(), ZT_SAVE_SNAPSHOT::FALLBACK::Written);
}

} // namespace zt_unread_save_test
