// The player on sound effects whose files state more than they hold, beside a real one of minutes:
// what a user sees in the log at a limit that held only some of what they state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "tests/shell/ogg_maker.hpp"
#include "tests/shell/player_program.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/ogg_pages.hpp"

namespace zt_player_sounds_test {

namespace fs = std::filesystem;
using namespace player_program;

constexpr std::int32_t kLying = 40;

// A one-second effect of the encoder whose last page states 93 s: 31 MiB decoded, were it believed.
demogame::Bytes OneSecondStating93(std::uint32_t seed) {
    bgm_test::Bytes file = bgm_test::MakeOgg(44100, 44100, {}, seed);
    const bool stated = hvn::test::ForEachOggPage(file, [](const hvn::test::OggPageBytes& page) {
        if ((page.header[5] & 0x04) == 0) return false;
        const std::int64_t granule = std::int64_t{93} * 44100;
        std::memcpy(page.header + 6, &granule, 8);
        page.setChecksum();
        return true;
    });
    return stated ? demogame::Bytes(file.begin(), file.end()) : demogame::Bytes{};
}

std::string LyingName(std::int32_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "se/large/se%03d.ogg", i);
    return name;
}

// Forty effects of 9 KB whose lengths were charged as 31 MiB each took the 512 MiB limit, refused
// the game's real sounds beside them as memory and advised a limit of 3G; they are damaged,
// named so, charged nothing, and a real effect of two minutes (21 MiB decoded) plays beside them.
// 60 frames: past the 30 after the last refusal that a memory notice waits for.
TEST(PlayerSounds, EffectsStatingMoreThanTheyHoldAreNamedDamagedAndRefuseNothing) {
    ASSERT_TRUE(fs::exists(PlayerPath())) << PlayerPath();
    const fs::path folder = fs::current_path() / "lying_sounds";
    hvn::test::ArchiveFiles files;
    for (std::int32_t i = 0; i < kLying; ++i) {
        files.emplace_back(LyingName(i), OneSecondStating93(static_cast<std::uint32_t>(i) + 1));
        ASSERT_FALSE(files.back().second.empty());
    }
    const bgm_test::Bytes minutes = bgm_test::MakeOgg(120 * 22050, 22050, {});
    files.emplace_back("se/minutes.ogg", demogame::Bytes(minutes.begin(), minutes.end()));
    hvn::test::WriteChangedDemo(
        folder,
        [](QD_PROJECT& project) {
            for (std::int32_t i = 0; i <= kLying; ++i) {
                auto* sound = static_cast<QD_SOUND*>(project.CreateMng(QD_KIND_SOUND));
                sound->VOLUME = 100;
                sound->SOUNDNAME = i < kLying ? LyingName(i) : "se/minutes.ogg";
            }
        },
        {}, files);
    const int status = RunPlayerFor(folder, 60, {"-LogNormal"}, {"HALVERN_MEMORY_LIMIT=512M"});
    const std::string log = ReadFile(folder / "player.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    for (std::int32_t i = 0; i < kLying; ++i) {
        EXPECT_NE(log.find(LyingName(i) + ": Ogg Vorbis: stream ends early"), std::string::npos) << LyingName(i);
    }
    EXPECT_EQ(log.find("is not loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("se/minutes.ogg"), std::string::npos) << log;
    EXPECT_EQ(log.find("Memory notice"), std::string::npos) << log;
    EXPECT_NE(log.find("; 0 refusals;"), std::string::npos) << log;
}

} // namespace zt_player_sounds_test
