// Settings, achievement and ranking commands against an in-memory host.
#include <map>

#include "QD/qd_music.hpp"
#include "tests/QD/runtime/game_fixture.hpp"
#include "tests/QD/runtime/script_fixture.hpp"

namespace zt_script_settings_test {

// Settings, achievement and ranking commands run against a host that keeps words in a map and logs
// calls, so a test can compare what a cell asked for with what got past the game. Run() plays a
// whole step on a fresh object, with LocalVar[1] carrying the value in and out; Write() and Read()
// wrap it for the settings command, and Word() looks straight into the host's map. Language and
// screen changes wait for EndStep(), so the tests that count them within a step drive the script
// and the step's end themselves.
constexpr std::int8_t kVar = QD_LOGIC_VAR;
enum : std::int8_t { kConfig = 10, kAchiev = 11, kRanking = 12 };

// Keeps every setting word in a map and records the calls that reach past the game.
class SettingsHost : public FakeHost {
public:
    // Indexing the map creates a missing word as 0, so the map's size tells whether a new word was
    // asked for. Map nodes do not move, so a returned pointer stays valid as others are added.
    std::int32_t* SettingWord(ZT_SETTING item, std::int32_t n) override { return &settings[{item, n}]; }
    void ApplyScreenMode() override { ++screenModes; }
    void SetVSync(bool on) override { vsync = on ? 1 : 0; }
    std::int32_t LanguageIndex() const override { return language; }
    void SetLanguage(std::int32_t index) override {
        language = index;
        ++languageLoads;
    }
    bool UserLanguageJapanese() const override { return japanese; }
    std::int32_t SteamMode() const override { return steamMode; }
    bool SteamAchievement(std::int32_t index, ZT_ACHIEVEMENT& out) const override {
        const auto it = achievements.find(index);
        if (it == achievements.end()) {
            return false;
        }
        out = it->second;
        return true;
    }
    void SteamUnlock(std::int32_t index) override { unlocked.push_back(index); }
    void SteamSetStat(std::int32_t index, std::int32_t value) override { stats.emplace_back(index, value); }
    void SteamUploadScore(std::int32_t board, std::int32_t score) override { uploads.emplace_back(board, score); }
    void ScoreClear() override { ++clears; }

    std::map<std::pair<ZT_SETTING, std::int32_t>, std::int32_t> settings;
    std::int32_t screenModes = 0;
    // -1 means SetVSync was not called, since the call stores 0 or 1.
    std::int32_t vsync = -1;
    std::int32_t language = -1;
    std::int32_t languageLoads = 0;
    bool japanese = false;
    // 2 takes achievement indices as they stand, 1 shifts them past the wrapper's own, 0 is Steam
    // off and -1 is no wrapper.
    std::int32_t steamMode = 2;
    std::map<std::int32_t, ZT_ACHIEVEMENT> achievements;
    std::vector<std::int32_t> unlocked;
    std::vector<std::pair<std::int32_t, std::int32_t>> stats, uploads;
    std::int32_t clears = 0;
};

class ZtScriptSettings : public ScriptTest {
protected:
    ZtScriptSettings() { game->host = &host; }
    // Runs one VAR command with LocalVar[1] = v as one step; LocalVar[1] afterwards.
    std::int32_t Run(std::int8_t index, std::initializer_list<std::int32_t> params, std::int32_t v = 0) {
        // The cleanup gives every run a new object, but the host's words and logs carry over,
        // which lets a Read() see an earlier Write().
        game->Cleanup();
        Sheet(0, 1, 2);
        Put(0, 0, 0, kVar, index, params);
        Park(0, 0, 1);
        ZT_OBJECT* o = Runner();
        o->LocalVars[1] = v;
        o->ScriptContext.Update();
        game->EndStep(); // where the screen mode is applied
        return o->LocalVars[1];
    }
    std::int32_t Write(std::int32_t item, std::int32_t v, std::int32_t n = 0) {
        // The third word names the variable and the fourth the direction: 1 writes the variable to
        // the setting, 0 reads the setting into it.
        return Run(kConfig, {item, n, 1, 1}, v);
    }
    // A refused read leaves the variable alone, so getting -12345 back means that nothing was
    // read.
    std::int32_t Read(std::int32_t item, std::int32_t n = 0) { return Run(kConfig, {item, n, 1, 0}, -12345); }
    std::int32_t& Word(ZT_SETTING s, std::int32_t n = 0) { return host.settings[{s, n}]; }

    SettingsHost host;
};

TEST_F(ZtScriptSettings, LanguageStoresTheValueButSelectsALimitedIndex) {
    Write(2, 5);
    EXPECT_EQ(Word(ZT_SETTING_LANG), 5);
    EXPECT_EQ(host.language, 1);
    // With the host at -1, the read does not return the stored 5 but follows the user's language:
    // 1 for Japanese, otherwise 0.
    host.language = -1;
    host.japanese = true;
    EXPECT_EQ(Read(2), 1);
    host.japanese = false;
    EXPECT_EQ(Read(2), 0);
}

// A step's cells flipping the language: each read sees the index just written, and the host
// loads the texts once, for the last index, when the step ends.
TEST_F(ZtScriptSettings, LanguageFlippedEveryCellLoadsOnceAtTheStepsEnd) {
    game->Cleanup();
    constexpr std::int32_t kFlips = 5;
    Sheet(0, 1, 2 * kFlips + 1);
    for (std::int32_t k = 0; k < kFlips; ++k) {
        // Even k writes var 10, which holds 1, and odd k writes var 11, which holds 0. The reads
        // are therefore 1, 0, 1, 0, 1, and the odd count of flips leaves 1 as the last index.
        Put(0, 0, 2 * k, kVar, kConfig, {2, 0, 10 + k % 2, 1});     // write from var 10 or 11
        Put(0, 0, 2 * k + 1, kVar, kConfig, {2, 0, 20 + k, 0}); // read into var 20 + k
    }
    Park(0, 0, 2 * kFlips);
    ZT_OBJECT* o = Runner();
    o->LocalVars[10] = 1;
    o->LocalVars[11] = 0;
    o->ScriptContext.Update();
    for (std::int32_t k = 0; k < kFlips; ++k) {
        EXPECT_EQ(o->LocalVars[static_cast<std::size_t>(20 + k)], k % 2 == 0 ? 1 : 0) << "read " << k;
    }
    EXPECT_EQ(host.languageLoads, 0) << "nothing before the step ends";
    // The setting word changes as the cell runs; just the host's load is put off.
    EXPECT_EQ(Word(ZT_SETTING_LANG), 1);
    game->EndStep();
    EXPECT_EQ(host.languageLoads, 1);
    EXPECT_EQ(host.language, 1);
    EXPECT_EQ(game->deferred.most.languageLoads, 1);
    // A step that asks for the language the host has loads nothing.
    o->ScriptContext.Update(); // parked: no cell
    game->RequestLanguage(1);
    game->EndStep();
    EXPECT_EQ(host.languageLoads, 1);
}

TEST_F(ZtScriptSettings, VSyncIsStoredInvertedAndSwitchedAtOnce) {
    // The script counts 1 as on and the stored word counts 1 as off, so 1 is stored as 0 and
    // turned back to 1 when read.
    Write(7, 1);
    EXPECT_EQ(Word(ZT_SETTING_NO_VSYNC), 0);
    EXPECT_EQ(host.vsync, 1);
    EXPECT_EQ(Read(7), 1);
    Write(7, 0);
    EXPECT_EQ(Word(ZT_SETTING_NO_VSYNC), 1);
    EXPECT_EQ(host.vsync, 0);
}

TEST_F(ZtScriptSettings, ItemsStoreAndReadWithTheirLimits) {
    struct Case {
        std::int32_t item;
        ZT_SETTING setting;
        // Limits act at different points. Volumes are stored as written and limited on reading, so
        // 150 stays 150 but reads 100. Size scale is limited before storing, so 12 becomes 8, and
        // full screen stores any non-zero value as 1.
        std::int32_t written, stored, read;
    } const cases[] = {
        {3, ZT_SETTING_VOL_BGM, 150, 150, 100},     {4, ZT_SETTING_VOL_SE, -5, -5, 0},
        {5, ZT_SETTING_SIZE_SCALE, 12, 8, 8},       {6, ZT_SETTING_FULL_SCREEN, 7, 1, 1},
        {5, ZT_SETTING_SIZE_SCALE, 0x7FFFFFFF, 8, 8}, {5, ZT_SETTING_SIZE_SCALE, -1, 0, 0},
        {9, ZT_SETTING_ANALOG_SENS, 9, 2, 2},       {11, ZT_SETTING_CRT_EFFECT, -1, 1, 1},
        {12, ZT_SETTING_SURFACE_N, 101, 100, 100},  {16, ZT_SETTING_SCANLINE_E, -3, 0, 0},
        {18, ZT_SETTING_BRIGHTNESS, 40, 40, 40},    {21, ZT_SETTING_ADJUST, 0, 0, 0},
        {23, ZT_SETTING_FILTER_B, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Write(c.item, c.written);
        EXPECT_EQ(Word(c.setting), c.stored);
        EXPECT_EQ(Read(c.item), c.read);
    }
    // Three size-scale writes and one full-screen write make 4. Each Write() ends its own step, so
    // they are not merged, and reads ask for nothing.
    EXPECT_EQ(host.screenModes, 4); // window ratio and full screen re-apply the screen mode
}

// Remaking the screen is costly: a step's cells writing the window ratio, full screen and the
// monitor's resolution reach the host once, when the step ends, counted by the host itself.
TEST_F(ZtScriptSettings, ScreenWritesOfOneStepRemakeTheScreenOnceAtTheStepsEnd) {
    game->Cleanup();
    constexpr std::int32_t kItems[] = {5, 6, 24};
    constexpr std::int32_t kRounds = 20;
    constexpr std::int32_t kCells = kRounds * static_cast<std::int32_t>(std::size(kItems));
    Sheet(0, 1, kCells + 1);
    for (std::int32_t c = 0; c < kCells; ++c) {
        // The 60 cells cycle through items 5, 6 and 24, all writing var 1, so each item asks for
        // the screen 20 times within one step.
        Put(0, 0, c, kVar, kConfig, {kItems[c % std::size(kItems)], 0, 1, 1});
    }
    Park(0, 0, kCells);
    ZT_OBJECT* o = Runner();
    o->LocalVars[1] = 1;
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.Task[0].Y, kCells) << "every cell ran in the step";
    EXPECT_EQ(host.screenModes, 0) << "nothing is remade within the step";
    EXPECT_EQ(Word(ZT_SETTING_SIZE_SCALE), 1);
    EXPECT_EQ(Word(ZT_SETTING_FULL_SCREEN), 1);
    game->EndStep();
    EXPECT_EQ(host.screenModes, 1);
    // The first EndStep() used up the request, so a second one finds nothing to do.
    game->EndStep();
    EXPECT_EQ(host.screenModes, 1) << "a step that asks nothing remakes nothing";
}

TEST_F(ZtScriptSettings, ButtonAndCustomNumbersAreBoundsChecked) {
    Write(0, 0x55, 3);
    EXPECT_EQ(Word(ZT_SETTING_PAD, 3), 0x55);
    EXPECT_EQ(Read(0, 3), 0x55);
    Write(10, 8, 9);
    EXPECT_EQ(Word(ZT_SETTING_CUSTOM, 9), 8);
    // Numbers 16 and -1 for keys and 10 for custom values are out of range. Reaching the host for
    // one would add a word to the map, so an equal size shows it was not asked.
    const std::size_t known = host.settings.size();
    Write(1, 1, 16);
    Write(1, 1, -1);
    Write(10, 1, 10);
    EXPECT_EQ(Read(1, 16), -12345);
    EXPECT_EQ(host.settings.size(), known);
    // The number from a variable.
    Run(kConfig, {1, 0, 1, 1, 1, 2}, 0x41);
    EXPECT_EQ(Word(ZT_SETTING_KEY, 0), 0x41); // LocalVar[2] is 0
}

TEST_F(ZtScriptSettings, ProjectSwitchesAndPadType) {
    Write(8, 0);
    EXPECT_FALSE(project.VIBRATION);
    Write(24, 3);
    EXPECT_TRUE(project.MONITORRES);
    EXPECT_EQ(host.screenModes, 1);
    Write(26, 5);
    EXPECT_EQ(project.TYPEPAD, 1);
    // Reading also repairs the project: the out-of-range -4 reads as 0, and 0 is stored back.
    project.TYPEPAD = -4;
    EXPECT_EQ(Read(26), 0);
    EXPECT_EQ(project.TYPEPAD, 0);
    // Item 27 is not one the command answers, so the seed comes back.
    EXPECT_EQ(Read(27), -12345);
}

TEST_F(ZtScriptSettings, BgmVolumeIsAppliedToTheCurrentMusic) {
    QD_MUSIC music;
    music.VOLUME = 80;
    music.fadeLevel = 0.5f;
    auto stream = std::make_unique<ZT_SILENT_MUSIC_STREAM>();
    // The stream's ownership moves to the game below, so this plain pointer is kept for the
    // checks.
    ZT_SILENT_MUSIC_STREAM* s = stream.get();
    s->Play(true);
    // Paused first, so that the check at the end shows the volume write resuming the stream.
    s->Pause();
    game->sound.currentMusic = &music;
    game->sound.musicStream = std::move(stream);
    Write(3, 20);
    EXPECT_EQ(Word(ZT_SETTING_VOL_BGM), 20);
    EXPECT_EQ(s->volume, 40);
    EXPECT_FALSE(s->paused);
    // The music is a local of this test, so the game must let go of it before it is destroyed.
    game->sound.currentMusic = nullptr;
}

// PARAM000: bytes 0/1 handle unlocked/stats, bytes 2/3 their directions; PARAM001 the variables.
std::int32_t AchievWord(bool unlocked, bool stats, bool writeUnlocked, bool writeStats) {
    // A direction byte of 1 writes the variable out and 0 reads into it. Writing stats alone gives
    // 0x01000100.
    return (unlocked ? 1 : 0) | (stats ? 0x100 : 0) | (writeUnlocked ? 0x10000 : 0) | (writeStats ? 0x1000000 : 0);
}

TEST_F(ZtScriptSettings, AchievementStatsAreLimitedAndUnlocksReachSteam) {
    // The stat's lower limit is 10 and its current value 20, so writing 4 sends 10. The host logs
    // stat calls without changing this entry, so it still holds 20 when 20 is written next.
    host.achievements[3] = {false, 10, 50, 20};
    Run(kAchiev, {AchievWord(false, true, false, true), Pack(0, 1), 3}, 4);
    ASSERT_EQ(host.stats.size(), 1u);
    EXPECT_EQ(host.stats[0], std::make_pair(3, 10));
    Run(kAchiev, {AchievWord(false, true, false, true), Pack(0, 1), 3}, 20); // unchanged: no call
    EXPECT_EQ(host.stats.size(), 1u);
    EXPECT_EQ(Run(kAchiev, {AchievWord(false, true, false, false), Pack(0, 1), 3}), 20);
    Run(kAchiev, {AchievWord(true, false, true, false), Pack(1, 0), 3}, 1);
    EXPECT_EQ(host.unlocked, std::vector<std::int32_t>{3});
    // Editor mode: the project's achievements follow the wrapper's 16.
    host.steamMode = 1;
    // Index 3 becomes 3 + 16 = 19, and that entry is unlocked, so the read gives 1.
    host.achievements[19] = {true, 0, 1, 1};
    EXPECT_EQ(Run(kAchiev, {AchievWord(true, false, false, false), Pack(1, 0), 3}), 1);
    // Steam off reads 0; an index outside the list reads 0 and writes nothing.
    host.steamMode = 0;
    // Starting from 7 shows that the variable is overwritten with 0 rather than left alone.
    EXPECT_EQ(Run(kAchiev, {AchievWord(true, false, false, false), Pack(1, 0), 3}, 7), 0);
    host.steamMode = 2;
    EXPECT_EQ(Run(kAchiev, {AchievWord(false, true, false, false), Pack(0, 1), 99}, 7), 0);
    Run(kAchiev, {AchievWord(true, true, true, true), Pack(1, 1), Pack(-1, 0)}, 7);
    EXPECT_EQ(host.stats.size(), 1u);
    EXPECT_EQ(host.unlocked.size(), 1u);
}

TEST_F(ZtScriptSettings, NothingReachesSteamInAReplayOrWithoutTheWrapper) {
    host.achievements[0] = {false, 0, 100, 0};
    game->replay.replaying = true;
    EXPECT_EQ(Run(kAchiev, {AchievWord(true, true, true, true), Pack(1, 1), 0}, 9), 9);
    // The first word holds the upload switch and the variable, the second the board and the clear
    // switch. Both switches are on, yet a replay lets just the clearing through.
    Run(kRanking, {Pack(1, 1), Pack(0, 1)}, 5000);
    EXPECT_TRUE(host.uploads.empty());
    EXPECT_EQ(host.clears, 1); // the rankings are still cleared
    game->replay.replaying = false;
    host.steamMode = -1;
    // Unlike mode 0, which reads 0, a missing wrapper leaves the variable at 9.
    EXPECT_EQ(Run(kAchiev, {AchievWord(true, false, false, false), Pack(1, 0), 0}, 9), 9);
    Run(kRanking, {Pack(1, 1), 0}, 5000);
    EXPECT_TRUE(host.uploads.empty());
    EXPECT_TRUE(host.unlocked.empty());
    EXPECT_TRUE(host.stats.empty());
}

TEST_F(ZtScriptSettings, RankingUploadsTheVariableToTheBoard) {
    Run(kRanking, {Pack(1, 1), Pack(2, 0)}, 5000);
    host.steamMode = 1;
    // In mode 1 the cell's board 2 reaches the host as board 4. The clear switch is 0 in all three
    // runs, so no clearing is expected.
    Run(kRanking, {Pack(1, 1), Pack(2, 0)}, 7000);
    Run(kRanking, {Pack(0, 1), Pack(2, 0)}, 9000); // upload switch off
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected{{2, 5000}, {4, 7000}};
    EXPECT_EQ(host.uploads, expected);
    EXPECT_EQ(host.clears, 0);
}

} // namespace zt_script_settings_test
