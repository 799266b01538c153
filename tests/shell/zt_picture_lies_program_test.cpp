// The player on a game whose pictures state more than their files hold, as a stranger's game may:
// each is damaged, named so once, and neither refused for memory nor counted in what the game
// asks, at a limit that the stated sizes would pass many times over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"
#include "framework/media/image_format_jpeg.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "tests/shell/player_program.hpp"
#include "tests/support/black_png.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/picture_lies.hpp"

namespace zt_picture_lies_program_test {

using namespace player_program;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSide = 8192;

void Put16(Bytes& b, std::size_t at, std::uint32_t v, bool big) {
    b[at + (big ? 1 : 0)] = static_cast<std::uint8_t>(v);
    b[at + (big ? 0 : 1)] = static_cast<std::uint8_t>(v >> 8);
}

Bytes LyingBmp() {
    Bytes b(54 + 16, 0);
    b[0] = 'B';
    b[1] = 'M';
    b[10] = 54;
    b[14] = 40;
    Put16(b, 18, kSide, false);
    Put16(b, 22, kSide, false);
    b[26] = 1;
    b[28] = 32;
    return b;
}

Bytes LyingTga() {
    Bytes b(18 + 16, 0);
    b[2] = 2;
    Put16(b, 12, kSide, false);
    Put16(b, 14, kSide, false);
    b[16] = 32;
    return b;
}

Bytes LyingGif() {
    Bytes b{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
            0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B};
    Put16(b, 6, kSide, false);
    Put16(b, 8, kSide, false);
    Put16(b, 24, kSide, false);
    Put16(b, 26, kSide, false);
    return b;
}

// A real baseline JPEG of 16 x 16 whose frame header states the size: its scan is a few bytes.
Bytes LyingJpeg() {
    hvn::Image image(16, 16, hvn::Color(128, 128, 128, 255));
    hvn::MemoryWriter writer;
    if (!hvn::ImageFormat_JPEG().encode(image, writer, 50)) return {};
    const hvn::ByteArray array = writer.takeByteArray();
    Bytes b(reinterpret_cast<const std::uint8_t*>(array.data()),
            reinterpret_cast<const std::uint8_t*>(array.data()) + array.size());
    for (std::size_t i = 2; i + 9 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            Put16(b, i + 5, kSide, true);
            Put16(b, i + 7, kSide, true);
            break;
        }
    }
    return b;
}

Bytes LyingWebP() {
    Bytes b{'R', 'I', 'F', 'F', 21, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 9, 0, 0, 0, 0x2F, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::uint32_t bits = (kSide - 1) | ((kSide - 1) << 14);
    for (int i = 0; i < 4; ++i) b[21 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return b;
}

Bytes AnimatedWebP() {
    Bytes b{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0, 0x02, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 'A', 'N', 'I', 'M', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        b[24 + i] = static_cast<std::uint8_t>((kSide - 1) >> (8 * i));
        b[27 + i] = static_cast<std::uint8_t>((kSide - 1) >> (8 * i));
    }
    b[4] = static_cast<std::uint8_t>(b.size() - 8);
    return b;
}

// A game of the pictures, eight to a sprite, each sprite shown on the title and the first stage,
// played past the 30 quiet frames after the last refusal (where a notice would be made) at 512M.
std::string PlayGameOf(const std::string& game, const std::vector<std::string>& names,
                       const hvn::test::ArchiveFiles& files) {
    const fs::path folder = fs::current_path() / game;
    hvn::test::WriteChangedDemo(
        folder,
        [&](QD_PROJECT& project) {
            for (std::size_t first = 0; first < names.size(); first += QD_SPRITE::kBankCount) {
                auto* sprite = static_cast<QD_SPRITE*>(project.CreateMng(QD_KIND_SPRITE));
                for (std::size_t b = 0; b < QD_SPRITE::kBankCount && first + b < names.size(); ++b) {
                    QD_TEXTURE& bank = sprite->Bank(static_cast<std::int32_t>(b));
                    bank.IMAGENAME = names[first + b];
                    bank.SIZEX = bank.SIZEY = static_cast<float>(kSide);
                }
                hvn::test::ShowSpriteCorner(project, *sprite, 32 + static_cast<std::int32_t>(first) * 4);
            }
        },
        {}, files);
    const int status = RunPlayer(folder, {"-LogNormal"}, {"HALVERN_MEMORY_LIMIT=512M", "HALVERN_HEADLESS_FRAMES=60"});
    std::string log = ReadFile(folder / "player.log");
    EXPECT_EQ(status, 0) << log;
    return log;
}

// Five pictures of each of the seven kinds, on the title and the first stage, at 512M: 35 stated
// pictures of 256 MiB each (8.75 GiB) in 2 KB of files.
TEST(PlayerOnLyingPictures, EachIsDamagedNoneIsRefusedAndTheGameAsksNothingForThem) {
    ASSERT_TRUE(fs::exists(PlayerPath())) << PlayerPath();
    const std::vector<std::pair<std::string, Bytes>> kinds = {
        {"png", hvn::test::HeaderOnlyPng(kSide, kSide)}, {"bmp", LyingBmp()},  {"tga", LyingTga()},
        {"gif", LyingGif()},  {"jpg", LyingJpeg()}, {"webp", LyingWebP()}, {"anim.webp", AnimatedWebP()}};
    hvn::test::ArchiveFiles files;
    std::vector<std::string> names;
    for (const auto& [extension, bytes] : kinds) {
        ASSERT_FALSE(bytes.empty()) << extension;
        ASSERT_LT(bytes.size(), 1024u) << extension;
        for (int i = 0; i < 5; ++i) {
            names.push_back("img/lies" + std::to_string(i) + "." + extension);
            files.emplace_back(names.back(), demogame::Bytes(bytes.begin(), bytes.end()));
        }
    }
    const std::string log = PlayGameOf("lying_pictures_of_each_kind", names, files);
    for (const std::string& name : names) {
        EXPECT_NE(log.find(name + " is not shown: it does not decode"), std::string::npos) << name << "\n" << log;
    }
    EXPECT_EQ(log.find("is not loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("Memory notice"), std::string::npos) << log;
    EXPECT_NE(log.find("; 0 refusals;"), std::string::npos) << log;
}

// Files padded to what the stated pictures' bounds would take with bytes that hold no data (a
// PNG's private chunk or what follows its IEND, a JPEG's bytes after EOI), 40 of each, headers
// the libraries refuse (a PNG of colour type 80, a JPEG whose marker walk meets a stray byte
// before its DHT), and headers that state sides past any picture's or that end early: each is
// damaged, named so, and neither refused for memory nor advised for at 512M. A GIF whose one
// pixel lies off its 65535 x 65535 screen is shown at the frame's size.
TEST(PlayerOnLyingPictures, PaddingAndHeadersTheLibrariesRefuseAreDamageNotMemory) {
    namespace lies = hvn::test::lies;
    ASSERT_TRUE(fs::exists(PlayerPath())) << PlayerPath();
    hvn::test::ArchiveFiles files;
    std::vector<std::string> damaged;
    const auto add = [&](const std::string& name, const Bytes& bytes) {
        files.emplace_back(name, demogame::Bytes(bytes.begin(), bytes.end()));
        damaged.push_back(name);
    };
    for (int i = 0; i < 40; ++i) {
        add("img/padded" + std::to_string(i) + ".png", lies::PaddedPng(i % 2 == 0));
        add("img/padded" + std::to_string(i) + ".jpg", lies::JpegStating(kSide, kSide, 131073));
    }
    add("img/colour_type_80.png", lies::PngHeader(kSide, kSide, 8, 80));
    add("img/stray_before_dht.jpg", lies::WithStrayByteBeforeDht(LyingJpeg()));
    add("img/stating_65535.jpg", lies::JpegStating(65535, 65535));
    add("img/cut_header.png", lies::CutPngHeader(1073741824u, 2));
    add("img/largest_sides.png", lies::PngHeader(0x7FFFFFFFu, 0x7FFFFFFFu, 8, 6));
    add("img/lossless_lie.webp", lies::LosslessWebP());
    add("img/pixmap_lie.ppm", lies::PpmStating(kSide, kSide));
    std::vector<std::string> names = damaged;
    names.push_back("img/off_screen_frame.gif");
    const Bytes offScreen = lies::GifFrame(65535, 65535, 65535, 65535, 1, 1);
    files.emplace_back(names.back(), demogame::Bytes(offScreen.begin(), offScreen.end()));
    const std::string log = PlayGameOf("padded_pictures", names, files);
    for (const std::string& name : damaged) {
        EXPECT_NE(log.find(name + " is not shown: it does not decode"), std::string::npos) << name << "\n" << log;
    }
    EXPECT_EQ(log.find("img/off_screen_frame.gif is not shown"), std::string::npos) << log;
    EXPECT_EQ(log.find("is not loaded"), std::string::npos) << log;
    EXPECT_EQ(log.find("Memory notice"), std::string::npos) << log;
    EXPECT_NE(log.find("; 0 refusals;"), std::string::npos) << log;
}

} // namespace zt_picture_lies_program_test
