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
#include "QD/qd_sprite.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/media/image_format.hpp"
#include "shell/zt_game_need.hpp"
#include "framework/core/text/unicode.hpp"
#include "tests/support/black_png.hpp"
#include "tests/support/picture_lies.hpp"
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

// Each picture counts what its decode takes, by the codec its texture takes (its name's): a file
// whose codec's tests before the pixel charge fail counts nothing, whatever its header states,
// and a GIF frame that does not fit its screen counts at the frame's size. No stated size wraps
// the figure.
TEST(WholeGameNeed, EachPictureCountsWhatItsDecodeTakes) {
    namespace lies = hvn::test::lies;
    hvn::test::ScratchSubfolder scratch("game_need_decodes");
    hvn::CImageFormat pictures;
    pictures.init();
    const hvn::ByteArray encoded = pictures.encode(hvn::Image(227, 149, hvn::Color(40, 90, 200)), hvn::ImageFormat::JPEG);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(encoded.data());
    const std::vector<std::uint8_t> jpeg(bytes, bytes + encoded.size());
    ASSERT_FALSE(jpeg.empty());
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"jpeg_lie.jpg", lies::JpegStating(65535, 65535)},
        {"padded.jpg", lies::JpegStating(8192, 8192, 131073)},
        {"stray_before_dht.jpg", lies::WithStrayByteBeforeDht(lies::WithFrameSize(jpeg, 8192, 8192))},
        {"cut_header.png", lies::CutPngHeader(1073741824u, 2)},
        {"largest_sides.png", lies::PngHeader(0x7FFFFFFFu, 0x7FFFFFFFu, 8, 6)},
        {"colour_type_80.png", lies::PngHeader(8192, 8192, 8, 80)},
        {"padded.png", lies::PaddedPng(false)},
        {"lossless_lie.webp", lies::LosslessWebP()},
        {"pixmap_lie.ppm", lies::PpmStating(8192, 8192)},
        {"off_screen_frame.gif", lies::GifFrame(65535, 65535, 65535, 65535, 1, 1)},
        {"dqt_first.jpg", lies::DqtFirst(jpeg)},
        {"adobe_first.jpg", lies::Adobe14First(jpeg)},
        {"cmyk.jpg", lies::AsFourComponents(jpeg)},
        {"png_named.jpg", hvn::test::BlackBitmapPng(64, 32)},
        {"black.png", hvn::test::BlackBitmapPng(8192, 8192)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        QD_ARCHIVE_WRITER writer;
        writer.Add(c.name, c.file);
        const std::string archive = (scratch.path / (std::string(c.name) + ".dat")).string();
        writer.Write(archive);
        ASSERT_TRUE(QD_ARCHIVE::Mount(archive.c_str()));
        QD_PROJECT project;
        auto* sprite = new QD_SPRITE;
        sprite->Bank(0).IMAGENAME = c.name;
        project.managers.Add(sprite);
        const ZT_GAME_NEED need = ZT_WholeGameNeed(project, 0, &pictures);
        QD_ARCHIVE::Unmount(archive.c_str());
        // What the texture's decode of it takes.
        hvn::ReaderView reader(c.file.data(), c.file.size());
        const hvn::Image decoded = pictures.decode(reader, QD_TEXTURE::FormatOfFile(&pictures, c.name));
        EXPECT_TRUE(need.complete);
        // The content, without the peak one picture holds while it is made.
        EXPECT_EQ(need.bytes - need.peak, static_cast<std::int64_t>(decoded.size_bytes()));
        if (std::string(c.name) == "off_screen_frame.gif") {
            EXPECT_EQ(decoded.size(), hvn::Point(1, 1));
        }
    }
    QD_LOADER::Stop();
}

} // namespace
