// The large game (demo_large.hpp) as the builder makes it at size factor 1: the demo's files as
// they are, the added sheets and sounds each once and of the stated sizes, the sheets compressed
// as art is, and a project that shows every sheet on stage 1 and plays some of the sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"
#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/media/image_format_png.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/demogame/demo_large.hpp"

namespace demo_large_test {

using demogame::Bytes;
using Entries = std::vector<std::pair<std::string, Bytes>>;
namespace g = demogame::guid;

class LargeGame : public testing::Test {
protected:
    static void SetUpTestSuite() {
        demogame::BuildOptions options;
        options.large = 1;
        s_large = new Entries(demogame::BuildDemoEntries(options));
        for (const auto& [name, data] : *s_large) s_byName[name] = &data;
    }
    static void TearDownTestSuite() {
        s_byName.clear();
        delete s_large;
        s_large = nullptr;
    }

    static const Bytes& File(const std::string& name) {
        const auto found = s_byName.find(name);
        if (found == s_byName.end()) throw std::runtime_error("no entry " + name);
        return *found->second;
    }

    static Entries* s_large;
    static std::map<std::string, const Bytes*> s_byName;
};

Entries* LargeGame::s_large = nullptr;
std::map<std::string, const Bytes*> LargeGame::s_byName;

TEST_F(LargeGame, HoldsTheDemosFilesAndEachAddedFileOnce) {
    std::set<std::string> names;
    for (const auto& [name, data] : *s_large) {
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
    }
    const Entries plain = demogame::BuildDemoEntries({});
    for (std::size_t i = 1; i < plain.size(); ++i) {
        ASSERT_TRUE(names.contains(plain[i].first)) << plain[i].first;
        EXPECT_EQ(File(plain[i].first), plain[i].second) << plain[i].first;
    }
    std::set<std::string> added;
    for (const demogame::LargeSheet& sheet : demogame::LargeSheets(1)) added.insert(sheet.name);
    for (const std::string& sound : demogame::LargeSoundNames(1)) added.insert(sound);
    EXPECT_EQ(added.size(), 26u + 150u);
    for (const std::string& name : added) EXPECT_TRUE(names.contains(name)) << name;
    EXPECT_EQ(names.size(), plain.size() + added.size());
}

// The bands of each sheet join into one valid PNG (the codec checks every chunk's CRC and the
// zlib trailer), of its stated side, opaque, and the files hold 3 to 4 bytes of pixels for each of
// theirs, as art does: what the decoders are timed on.
TEST_F(LargeGame, SheetsAreValidPngsOfTheirSideCompressedAsArt) {
    std::int64_t pixelBytes = 0, fileBytes = 0;
    std::set<std::int32_t> decodedSides;
    for (const demogame::LargeSheet& sheet : demogame::LargeSheets(1)) {
        const Bytes& file = File(sheet.name);
        pixelBytes += std::int64_t{sheet.side} * sheet.side * 4;
        fileBytes += static_cast<std::int64_t>(file.size());
        if (!decodedSides.insert(sheet.side).second) continue; // one of each side is decoded
        hvn::ReaderView reader(file.data(), file.size());
        const hvn::Image image = hvn::ImageFormat_PNG{}.decode(reader);
        ASSERT_EQ(image.width(), static_cast<std::size_t>(sheet.side)) << sheet.name;
        ASSERT_EQ(image.height(), static_cast<std::size_t>(sheet.side)) << sheet.name;
        EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](const hvn::Color& c) { return c.a == 255; }));
    }
    EXPECT_EQ(pixelBytes, std::int64_t{176} << 20);
    const double ratio = static_cast<double>(pixelBytes) / static_cast<double>(fileBytes);
    RecordProperty("compression_ratio_x100", static_cast<int>(ratio * 100));
    EXPECT_GE(ratio, 3.0);
    EXPECT_LE(ratio, 4.0);
}

// 150 sounds of 0.5 to 1.9 s at 44100 Hz, three minutes in all: 61 MiB as the player decodes them
// (two floats a frame).
TEST_F(LargeGame, SoundsLastThreeMinutesIn150Effects) {
    std::int64_t frames = 0;
    for (const std::string& name : demogame::LargeSoundNames(1)) {
        hvn::ByteArray reader;
        const Bytes& file = File(name);
        ASSERT_TRUE(reader.create(file.data(), file.size()));
        const hvn::Wave wave = hvn::AudioFormat_OggVorbis{}.decode(reader);
        ASSERT_EQ(wave.samplingRate(), 44100u) << name;
        const double seconds = static_cast<double>(wave.size()) / 44100.0;
        EXPECT_GE(seconds, 0.499) << name;
        EXPECT_LE(seconds, 1.901) << name;
        frames += static_cast<std::int64_t>(wave.size());
    }
    EXPECT_NEAR(static_cast<double>(frames) / 44100.0, 180.0, 1.0);
    EXPECT_NEAR(static_cast<double>(frames * static_cast<std::int64_t>(sizeof(hvn::WaveSample))) / (1 << 20), 60.6, 0.5);
}

// Stage 1 places every sheet's character in its first frames, each showing its sheet's corner from
// its grid place, and a character whose script plays the first sounds; factor 4 has four times
// the sheets and sounds, and every GUID stays below the project's counter.
TEST_F(LargeGame, StageOneShowsEverySheetAndPlaysSomeSounds) {
    for (const std::int32_t factor : {1, 4}) {
        SCOPED_TRACE(factor);
        QD_PROJECT project;
        demogame::BuildDemoProject(project, factor);
        project.Link();
        const std::vector<demogame::LargeSheet> sheets = demogame::LargeSheets(factor);
        ASSERT_EQ(sheets.size(), static_cast<std::size_t>(26 * factor));
        const auto* stage = project.FindMngAs<QD_STAGE>(g::ST_STAGE1);
        ASSERT_NE(stage, nullptr);
        std::map<std::int32_t, const QD_STAGE_PLACE*> placed;
        for (const auto& place : stage->places) placed[place->OBJECTGUID.GUID] = place.get();
        std::set<std::pair<std::int32_t, std::int32_t>> cells;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const auto n = static_cast<std::int32_t>(i);
            const auto* object = project.FindMngAs<QD_OBJECT>(g::CH_LARGE + n);
            ASSERT_NE(object, nullptr) << i;
            ASSERT_TRUE(placed.contains(object->GUID)) << i;
            EXPECT_LE(placed[object->GUID]->TIME, 1);
            EXPECT_EQ(placed[object->GUID]->POSX, sheets[i].playX + demogame::kLargeShownSide / 2);
            ASSERT_EQ(object->sprites.Count(), 1);
            const auto* sprite = object->sprites[0].Get<QD_SPRITE>();
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->Bank(0).IMAGENAME, sheets[i].name);
            EXPECT_EQ(sprite->Bank(0).COLORKEY, 0u);
            ASSERT_EQ(sprite->patterns.size(), 1u);
            EXPECT_EQ(sprite->patterns[0].RW, demogame::kLargeShownSide);
            EXPECT_TRUE(cells.emplace(sheets[i].playX, sheets[i].playY).second) << "two sheets in one place";
            EXPECT_LE(sheets[i].playX + demogame::kLargeShownSide, project.PLAYW);
            EXPECT_LE(sheets[i].playY + demogame::kLargeShownSide, project.PLAYH - 64) << "clear of the ship";
        }
        const std::vector<std::string> sounds = demogame::LargeSoundNames(factor);
        ASSERT_EQ(sounds.size(), static_cast<std::size_t>(150 * factor));
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            const auto* sound = project.FindMngAs<QD_SOUND>(g::SE_LARGE + static_cast<std::int32_t>(i));
            ASSERT_NE(sound, nullptr) << i;
            EXPECT_EQ(sound->SOUNDNAME, sounds[i]);
            EXPECT_LT(sound->GUID, project.GUIDCOUNTER);
        }
        ASSERT_TRUE(placed.contains(g::CH_LARGE_SOUNDS));
        const auto* script = project.FindMngAs<QD_SCRIPT>(g::SC_LARGE_SOUNDS);
        ASSERT_NE(script, nullptr);
        std::set<std::int32_t> played;
        const QD_SHEET& sheet = script->sheets[0];
        for (std::int32_t y = 0; y < sheet.Count(); ++y) { // one column
            const QD_LOGIC* cell = sheet.Cell(0, y);
            if (cell->GROUP == 7 && cell->INDEX == 0) played.insert(cell->PARAM[0]);
        }
        EXPECT_EQ(played.size(), static_cast<std::size_t>(demogame::kLargePlayedSounds));
        EXPECT_EQ(*played.begin(), g::SE_LARGE);
    }
}

TEST(LargeGameWithoutAudio, PacksTheSheetsAndNoSound) {
    demogame::BuildOptions options;
    options.large = 1;
    options.audio = false;
    std::size_t sheets = 0;
    for (const auto& [name, data] : demogame::BuildDemoEntries(options)) {
        EXPECT_FALSE(name.starts_with("se/") || name.starts_with("bgm/")) << name;
        sheets += name.starts_with("img/large/") ? 1 : 0;
    }
    EXPECT_EQ(sheets, 26u);
}

TEST(LargeGameFactor, OnlyOneTwoAndFourAreBuilt) {
    for (const std::int32_t factor : {-1, 3, 8}) {
        demogame::BuildOptions options;
        options.large = factor;
        EXPECT_THROW(demogame::BuildDemoEntries(options), hvn::Error) << factor;
    }
}

} // namespace demo_large_test
