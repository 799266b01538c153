// The whole game's need as its project names it: each picture file the project names counted
// once at the pixels its decode holds, read from its header; a file found nowhere makes the
// figure a floor.
#include <gtest/gtest.h>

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

    // What decoding each picture file the project names holds, each file once.
    std::int64_t decoded = 0;
    std::set<std::string> seen;
    for (const QD_MNG* mng : project.managers) {
        if (QD_MngCast<QD_SOUND>(mng) != nullptr || QD_MngCast<QD_MUSIC>(mng) != nullptr) continue;
        QD_FILE_LIST files;
        mng->CollectFiles(files);
        for (const std::string& name : files) {
            if (!seen.insert(name).second) continue;
            hvn::ReaderView reader(entries.at(name).data(), entries.at(name).size());
            decoded += static_cast<std::int64_t>(pictures.decode(reader, hvn::ImageFormat::Unspecified).size_bytes());
        }
    }
    ASSERT_GT(decoded, 0);
    const ZT_GAME_NEED need = ZT_WholeGameNeed(project, 1000, &pictures);
    EXPECT_TRUE(need.complete);
    // No engine, so no sound decodes: what is counted beyond the fixed holdings is the pictures.
    EXPECT_EQ(need.bytes, 1000 + decoded);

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

} // namespace
