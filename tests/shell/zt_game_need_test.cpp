// The whole game's need as its project names it: each picture file the project names counted
// once at the pixels its decode holds, read from its header, and what is held past them while
// they are made; a file found nowhere makes the figure a floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "QD/qd_archive.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/qd_loader.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/media/image_format.hpp"
#include "shell/zt_game_need.hpp"
#include "framework/core/text/unicode.hpp"
#include "tests/support/black_png.hpp"
#include "tests/support/scratch_subfolder.hpp"
#include "tools/demogame/demo_game.hpp"

namespace {

TEST(WholeGameNeed, EachPictureTheProjectNamesCountsOnceAtWhatItsDecodeHolds) {
    hvn::test::ScratchSubfolder scratch("game_need");
    QD_PROJECT project;
    demogame::BuildDemoProject(project);
    demogame::BuildOptions options;
    options.demo = false;
    QD_ARCHIVE_WRITER writer;
    std::map<std::string, std::vector<std::uint8_t>> entries;
    for (auto& [name, bytes] : demogame::BuildDemoEntries(options)) {
        writer.Add(name, bytes);
        entries.emplace(name, std::move(bytes));
    }
    const std::string archive = (scratch.path / "game.dat").string();
    writer.Write(archive);
    ASSERT_TRUE(QD_ARCHIVE::Mount(archive.c_str()));
    hvn::CImageFormat pictures;
    pictures.init();

    // What decoding each picture file the project names holds, each file once; the largest of
    // them with its file, and all their files.
    std::int64_t decoded = 0;
    std::int64_t largest = 0;
    std::int64_t allFiles = 0;
    std::set<std::string> seen;
    for (const QD_MNG* mng : project.managers) {
        if (QD_MngCast<QD_SOUND>(mng) != nullptr || QD_MngCast<QD_MUSIC>(mng) != nullptr) continue;
        QD_FILE_LIST files;
        mng->CollectFiles(files);
        for (const std::string& name : files) {
            if (!seen.insert(name).second) continue;
            hvn::ReaderView reader(entries.at(name).data(), entries.at(name).size());
            const auto pixels =
                static_cast<std::int64_t>(pictures.decode(reader, hvn::ImageFormat::Unspecified).size_bytes());
            decoded += pixels;
            const auto file = static_cast<std::int64_t>(entries.at(name).size());
            largest = std::max(largest, pixels + 2 * file);
            allFiles += file;
        }
    }
    ASSERT_GT(decoded, 0);
    const ZT_GAME_NEED need = ZT_WholeGameNeed(project, 1000, &pictures);
    EXPECT_TRUE(need.complete);
    // No engine, so no sound decodes: what is counted beyond the fixed holdings is the pictures,
    // and what is held past their textures while they are made: at least the largest picture's
    // pixels, file and the codec's copy beside its texture, at most that with every picture file
    // still held.
    EXPECT_EQ(need.bytes, 1000 + decoded + need.peak);
    EXPECT_GE(need.peak, largest);
    EXPECT_LE(need.peak, largest + allFiles);

    // A file the archive does not hold states nothing: the figure is a floor.
    auto* missing = new QD_SOUND;
    missing->SOUNDNAME = "se/missing.wav";
    project.managers.Add(missing);
    const ZT_GAME_NEED floor = ZT_WholeGameNeed(project, 1000, &pictures);
    EXPECT_FALSE(floor.complete);
    EXPECT_EQ(floor.bytes, need.bytes);
    QD_ARCHIVE::Unmount(archive.c_str());
    QD_LOADER::Stop();
}

// A picture its file cannot hold (a 45-byte PNG stating 8192 x 8192) never decodes: it counts
// nothing, where a file that holds the same size (a deflated black bitmap) counts its pixels.
TEST(WholeGameNeed, APictureItsFileCannotHoldCountsNothing) {
    hvn::test::ScratchSubfolder scratch("game_need_lies");
    hvn::CImageFormat pictures;
    pictures.init();
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        std::int64_t counted;
    } cases[] = {
        {"lies", hvn::test::HeaderOnlyPng(8192, 8192), 0},
        {"holds", hvn::test::BlackBitmapPng(8192, 8192), std::int64_t{8192} * 8192 * 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QD_PROJECT project;
        demogame::BuildDemoProject(project);
        demogame::BuildOptions options;
        options.demo = false;
        std::map<std::string, std::vector<std::uint8_t>> entries;
        for (auto& [name, bytes] : demogame::BuildDemoEntries(options)) entries.emplace(name, std::move(bytes));
        const std::string archive = (scratch.path / (std::string(c.name) + ".dat")).string();
        const auto need = [&](const std::vector<std::uint8_t>* replaced) {
            QD_ARCHIVE_WRITER writer;
            std::string first;
            for (const QD_MNG* mng : project.managers) {
                QD_FILE_LIST files;
                if (QD_MngCast<QD_SOUND>(mng) == nullptr && QD_MngCast<QD_MUSIC>(mng) == nullptr) mng->CollectFiles(files);
                if (first.empty() && !files.empty()) first = files.front();
            }
            for (const auto& [name, bytes] : entries) writer.Add(name, name == first && replaced ? *replaced : bytes);
            writer.Write(archive);
            EXPECT_TRUE(QD_ARCHIVE::Mount(archive.c_str()));
            const ZT_GAME_NEED counted = ZT_WholeGameNeed(project, 0, &pictures);
            QD_ARCHIVE::Unmount(archive.c_str());
            // What the first picture file counts as itself.
            hvn::ReaderView reader(entries.at(first).data(), entries.at(first).size());
            const auto own = static_cast<std::int64_t>(pictures.getSize(reader, hvn::Unicode::FromUTF8(first)).x) *
                             pictures.getSize(reader, hvn::Unicode::FromUTF8(first)).y * 4;
            return std::pair{counted, own};
        };
        const auto [plain, own] = need(nullptr);
        const auto [changed, unused] = need(&c.file);
        EXPECT_TRUE(changed.complete);
        EXPECT_EQ(changed.bytes - changed.peak, plain.bytes - plain.peak - own + c.counted);
    }
    QD_LOADER::Stop();
}

} // namespace
