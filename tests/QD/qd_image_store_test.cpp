// The decoded images of the image references: one decode for references to the same file and
// colour key, charged to the memory ledger, the refused file named once in the log, the file's
// bytes let go once decoded, a decode ahead side by side that comes out as each in its turn, and
// with textures made, a ledger that holds what the store holds whichever key is refused.
#include "QD/qd_image_store.hpp"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QD/qd_texture.hpp"
#include "archive_fixture.hpp"
#include "framework/core/interfaces/texture.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/media/image_format.hpp"
#include "sys/machine/address_space.hpp"
#include "asset_test_support.hpp"
#include "tests/framework/media/peak_heap_reader.hpp"
#include "tests/support/black_png.hpp"
#include "tests/support/decode_work.hpp"
#include "tests/support/fake_textures.hpp"
#include "tests/support/fresh_process.hpp"
#include "tests/support/pids_cgroup.hpp"
#include "tests/support/progressive_jpeg.hpp"
#include "tests/support/largest_allocation.hpp"
#include "tests/support/scoped_memory_limit.hpp"
#include "tests/support/sparse_file.hpp"

namespace qd_image_store_test {

using hvn::test::ScopedMemoryLimit;

std::int64_t Held() { return QD_IMAGE_STORE::Instance().HeldBytes(); }
hvn::MemoryLedger& Ledger() { return hvn::MemoryLedger::Process(); }

class ImageStore : public ArchiveFixture {
protected:
    void SetUp() override { QD_LOADER::Start(); }

    // A reference to `name` of the mounted archive, acquired and made.
    std::unique_ptr<QD_TEXTURE> Made(const std::string& name, std::uint32_t key) {
        auto texture = std::make_unique<QD_TEXTURE>();
        texture->IMAGENAME = name;
        texture->COLORKEY = key;
        texture->Acquire();
        qd_test::WaitUntil([&] { return texture->IsReady(); }, "loading the picture");
        texture->Finish();
        return texture;
    }

    // The warnings that name `file` as not shown (failed, past a bound) or not loaded (refused).
    std::size_t Named(hvn::test::LogLines& log, const std::string& file) {
        const hvn::String name = hvn::Unicode::FromUTF8(file + " is not ");
        const auto lines = log.lines(hvn::LogKind::Warning);
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const hvn::String& l) { return l.startsWith(name); }));
    }

    hvn::test::TestEngine m_engine; // the image-format registry, no texture subsystem
};

TEST_F(ImageStore, SameFileAndColourKeyShareOneDecode) {
    const Bytes png = qd_test::Encoded(qd_test::KeyedPicture(16, 8), hvn::ImageFormat::PNG);
    MountArchive("game.dat", {{"a.png", png}, {"b.png", png}});
    const std::int64_t before = Held();
    const std::int64_t picture = 16 * 8 * 4;

    const auto a = Made("a.png", 0xFF000000u);
    const auto sameKey = Made("a.png", 0xFF000000u);
    const auto otherKey = Made("a.png", 0u);
    const auto otherFile = Made("b.png", 0xFF000000u);
    ASSERT_NE(a->GetImage(), nullptr);
    EXPECT_EQ(sameKey->GetImage(), a->GetImage()) << "one decode for the same file and key";
    EXPECT_NE(otherKey->GetImage(), a->GetImage()) << "the key changes the pixels";
    EXPECT_EQ((*otherKey->GetImage())[0][0], hvn::Color(0, 0, 0, 255));
    EXPECT_EQ((*a->GetImage())[0][0], hvn::Color(0, 0, 0, 0));
    EXPECT_NE(otherFile->GetImage(), a->GetImage());
    EXPECT_EQ(Held() - before, 3 * picture);

    // Built-in pictures carry their own bytes, whatever their name: never shared.
    QD_TEXTURE builtA;
    QD_TEXTURE builtB;
    for (QD_TEXTURE* built : {&builtA, &builtB}) {
        built->IMAGENAME = "a.png";
        built->Embed(png);
        built->Acquire();
        built->Finish();
    }
    EXPECT_NE(builtA.GetImage(), builtB.GetImage());
    EXPECT_NE(builtA.GetImage(), a->GetImage());
    builtA.Release();
    builtB.Release();

    // The picture stays while a reference holds it and goes with the last.
    a->Release();
    EXPECT_EQ(sameKey->SIZEX, 16.0f);
    EXPECT_EQ(Held() - before, 3 * picture);
    sameKey->Release();
    EXPECT_EQ(Held() - before, 2 * picture);
    const auto again = Made("a.png", 0xFF000000u);
    EXPECT_EQ(Held() - before, 3 * picture) << "decoded afresh after the last release";
    for (QD_TEXTURE* t : {again.get(), otherKey.get(), otherFile.get()}) t->Release();
    EXPECT_EQ(Held(), before);
}

// Five distinct pictures of 64 x 64 (16 KiB each) with room for three beside a file waiting for
// its decode: the first three are made, the others are held empty (no size, no pixels), the limit
// is never passed, each refusal is counted, and each refused file is named once however many
// references ask for it.
TEST_F(ImageStore, LargeBanksStayWithinTheLimitAndTheRefusedAreNamedOnce) {
    const Bytes png = qd_test::Encoded(qd_test::KeyedPicture(64, 64), hvn::ImageFormat::PNG);
    const Bytes huge = hvn::test::BlackBitmapPng(8192, 8192);
    std::vector<std::pair<std::string, Bytes>> files;
    for (int i = 0; i < 5; ++i) files.push_back({"p" + std::to_string(i) + ".png", png});
    files.push_back({"huge.png", huge});
    MountArchive("game.dat", files);
    const std::int64_t picture = 64 * 64 * 4;
    const auto file = static_cast<std::int64_t>(std::max(png.size(), huge.size()));
    ASSERT_LT(file - static_cast<std::int64_t>(png.size()), picture) << "a fourth picture must not fit";
    const ScopedMemoryLimit limit(ScopedMemoryLimit::Room(3 * picture + file));
    const std::int64_t refusals = Ledger().refusals();
    hvn::test::LogLines log;

    std::vector<std::unique_ptr<QD_TEXTURE>> banks;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5; ++i) {
            banks.push_back(Made("p" + std::to_string(i) + ".png", static_cast<std::uint32_t>(round)));
            EXPECT_LE(Ledger().held(), Ledger().limit());
            const bool fits = round == 0 && i < 3;
            EXPECT_EQ(banks.back()->IsDecoded(), fits) << round << " " << i;
            EXPECT_EQ(banks.back()->SIZEX, fits ? 64.0f : 0.0f);
        }
    }
    for (int i = 0; i < 6; ++i) {
        banks.push_back(Made("huge.png", 0xFF000000u));
        EXPECT_FALSE(banks.back()->IsDecoded());
    }
    // Round 0 refused p3 and p4, round 1 (another key) all five, and each huge bank the same file:
    // every refusal counts, and each file is named once, with the limit.
    EXPECT_EQ(Ledger().refusals() - refusals, 2 + 5 + 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Named(log, "p" + std::to_string(i) + ".png"), 1u) << i;
    EXPECT_EQ(Named(log, "huge.png"), 1u);
    const auto warnings = log.lines(hvn::LogKind::Warning);
    ASSERT_EQ(warnings.size(), 6u);
    EXPECT_TRUE(warnings.back().startsWith(U"huge.png is not loaded: its 256 MiB of pixels would take the game's "
                                           U"memory past its limit of "))
        << warnings.back().toUTF8();
    EXPECT_NE(warnings.back().toUTF8().find("(HALVERN_MEMORY_LIMIT sets it)"), std::string::npos);

    // What is given back makes room again: the refused file decodes and shows, under the key it
    // was refused with and under another, while the refused references still hold it empty.
    banks[0]->Release();
    for (const std::uint32_t key : {0u, 7u}) {
        const auto later = Made("p3.png", key);
        EXPECT_TRUE(later->IsDecoded()) << key;
        EXPECT_EQ(later->SIZEX, 64.0f) << key;
        EXPECT_FALSE(banks[3]->IsDecoded()) << "the refused reference as it was";
        later->Release();
    }
    for (auto& bank : banks) bank->Release();
}

// Bytes that do not decode, named by banks of 22 colour keys: each key decoded them anew (41 s
// against 6 s). The failure is shared by every reference to the file whatever its key, holds
// nothing (the pixels its decode was given went with it), and the file is named once.
TEST_F(ImageStore, AFileThatDoesNotDecodeIsDecodedOnceForEveryKey) {
    Bytes broken = qd_test::Encoded(qd_test::KeyedPicture(256, 256), hvn::ImageFormat::PNG);
    broken[broken.size() - 20] ^= 0x5A; // the last IDAT's data: libpng fails after the rows
    MountArchive("game.dat", {{"fails_once.png", broken}});
    const std::int64_t before = Held();
    hvn::test::LogLines log;
    std::vector<std::unique_ptr<QD_TEXTURE>> banks;
    for (std::uint32_t key = 0; key < 22; ++key) {
        banks.push_back(Made("fails_once.png", 0xFF000000u + key));
        EXPECT_FALSE(banks.back()->IsDecoded());
        EXPECT_EQ(banks.back()->SIZEX, 0.0f);
    }
    EXPECT_EQ(log.lines(hvn::LogKind::Fail).size(), 1u) << "one decode for every key";
    EXPECT_EQ(Named(log, "fails_once.png"), 1u);
    EXPECT_EQ(Held(), before) << "a failed picture holds nothing";
    for (auto& bank : banks) bank->Release();
    EXPECT_EQ(Held(), before);
}

// Headers that state 4096 x 4096 pixels and are followed by nothing, one of each format: the
// decode is given the pixels, fails, and what it was given goes back with it while the failed
// picture is held. Fifty lying files of 64 MiB each then leave a real picture its room.
TEST_F(ImageStore, APictureThatFailsHoldsNothing) {
    const auto be16 = [](std::uint32_t v) { return std::vector<std::uint8_t>{std::uint8_t(v >> 8), std::uint8_t(v)}; };
    const auto le16 = [](std::uint32_t v) { return std::vector<std::uint8_t>{std::uint8_t(v), std::uint8_t(v >> 8)}; };
    const auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
        Bytes out;
        for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    const Bytes png = hvn::test::HeaderOnlyPng(4096, 4096);
    ASSERT_EQ(png.size(), 45u);
    // Baseline JPEG: SOI, a frame of 4096 x 4096 in three components, EOI before any scan.
    const Bytes jpeg = join({{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08}, be16(4096), be16(4096),
                             {0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9}});
    // GIF: a screen and an image of 4096 x 4096 whose data never comes.
    const Bytes gif = join({{'G', 'I', 'F', '8', '9', 'a'}, le16(4096), le16(4096), {0x00, 0x00, 0x00, ','},
                            le16(0), le16(0), le16(4096), le16(4096), {0x00, 0x08}});
    // Animated WebP: an extended header of a 4096 x 4096 canvas with the animation flag, one frame
    // of a lossless 4096 x 4096 bitmap cut short.
    const auto le24 = [](std::uint32_t v) {
        return std::vector<std::uint8_t>{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16)};
    };
    const auto le32 = [](std::uint32_t v) {
        return std::vector<std::uint8_t>{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    };
    const std::uint32_t side = 4096 - 1;
    const Bytes vp8l = join({{'V', 'P', '8', 'L'}, le32(5), {0x2F}, le32((side) | (side << 14) | (1u << 28)), {0}});
    const Bytes anmf = join({{'A', 'N', 'M', 'F'}, le32(16 + static_cast<std::uint32_t>(vp8l.size())), le24(0), le24(0),
                             le24(side), le24(side), le24(100), {0x00}, vp8l});
    const Bytes body = join({{'W', 'E', 'B', 'P'}, {'V', 'P', '8', 'X'}, le32(10), {0x12, 0, 0, 0}, le24(side), le24(side),
                             {'A', 'N', 'I', 'M'}, le32(6), le32(0), le16(0), anmf});
    const Bytes webp = join({{'R', 'I', 'F', 'F'}, le32(static_cast<std::uint32_t>(body.size())), body});
    const std::vector<std::pair<std::string, Bytes>> lying = {
        {"lies.png", png}, {"lies.jpg", jpeg}, {"lies.gif", gif}, {"lies.webp", webp}};
    std::vector<std::pair<std::string, Bytes>> files = lying;
    for (int i = 0; i < 50; ++i) files.push_back({"lies" + std::to_string(i) + ".png", png});
    files.push_back({"real.png", qd_test::Encoded(qd_test::KeyedPicture(64, 64), hvn::ImageFormat::PNG)});
    MountArchive("game.dat", files);
    hvn::test::LogLines log;
    const ScopedMemoryLimit limit(ScopedMemoryLimit::Room(std::int64_t{1} << 30));
    const std::int64_t held = Ledger().held();
    const std::int64_t refusals = Ledger().refusals();
    std::vector<std::unique_ptr<QD_TEXTURE>> banks;
    for (const auto& [name, bytes] : lying) {
        banks.push_back(Made(name, 0xFF000000u));
        EXPECT_FALSE(banks.back()->IsDecoded()) << name;
        EXPECT_EQ(Ledger().held(), held) << name << ": the ledger back where it was";
    }
    EXPECT_EQ(Named(log, "lies.png"), 1u) << "the PNG failed, not refused";
    for (int i = 0; i < 50; ++i) banks.push_back(Made("lies" + std::to_string(i) + ".png", 0xFF000000u));
    EXPECT_EQ(Ledger().held(), held);
    banks.push_back(Made("real.png", 0xFF000000u));
    EXPECT_TRUE(banks.back()->IsDecoded()) << "room left for a real picture";
    EXPECT_EQ(Ledger().refusals(), refusals) << "nothing refused";
    for (auto& bank : banks) bank->Release();
}

// A screen capture is decoded within the same limit.
TEST_F(ImageStore, CapturesAreDecodedWithinTheLimit) {
    std::filesystem::create_directories("capture");
    const Bytes png = qd_test::Encoded(qd_test::KeyedPicture(32, 32), hvn::ImageFormat::PNG);
    std::ofstream("capture/cap001.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    hvn::test::LogLines log;
    {
        const ScopedMemoryLimit limit(ScopedMemoryLimit::Room(32 * 32 * 4 - 1));
        QD_TEXTURE capture;
        capture.LoadCapture(1);
        EXPECT_FALSE(capture.IsDecoded());
        EXPECT_EQ(Named(log, "capture/cap001.png"), 1u);
        capture.Clear();
    }
    QD_TEXTURE capture;
    capture.LoadCapture(1);
    EXPECT_TRUE(capture.IsDecoded());
    EXPECT_EQ(capture.SIZEX, 32.0f);
    capture.Clear();
}

// An archive picture file larger than any picture could need (twice the largest picture's pixels)
// is not read at all: its reference holds an empty picture, as a refused one, and the file is
// named once. One within it is read and decoded where it lies, not copied.
TEST_F(ImageStore, AFileLargerThanAnyPictureIsNotReadAndOneWithinIsNotCopied) {
    Bytes padded = qd_test::Encoded(qd_test::KeyedPicture(16, 8), hvn::ImageFormat::PNG);
    const std::size_t picture = padded.size();
    // A file on disk, read while no archive is mounted; sparse: it holds only the picture.
    const std::string over = PathOf("over.png");
    const auto overBytes = static_cast<std::uint64_t>(QD_IMAGE_STORE::kMaxFileBytes) + 1;
    ASSERT_TRUE(hvn::test::WriteSparseFile(over, padded, overBytes));
    hvn::test::LogLines log;
    std::vector<std::unique_ptr<QD_TEXTURE>> banks;
    for (int i = 0; i < 2; ++i) {
        banks.push_back(Made(over, 0xFF000000u));
        EXPECT_TRUE(banks.back()->HasImage());
        EXPECT_FALSE(banks.back()->IsDecoded());
        EXPECT_EQ(banks.back()->SIZEX, 0.0f);
        EXPECT_TRUE(banks.back()->Bytes().empty()) << "not read";
    }
    EXPECT_EQ(Named(log, over), 1u);
    const auto lines = log.lines(hvn::LogKind::Warning);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].toUTF8(), over + " is not shown: its file of 536870913 bytes is larger than a picture may be "
                                        "(536870912 bytes)");

    padded.resize(std::size_t{4} << 20, 0); // nothing reads past the PNG's end
    MountArchive("game.dat", {{"within.png", padded}});
    QD_TEXTURE within;
    within.IMAGENAME = "within.png";
    within.Acquire();
    qd_test::WaitUntil([&] { return within.IsReady(); }, "loading the picture");
    ASSERT_EQ(within.Bytes().size(), padded.size());
    {
        const hvn::test::LargestAllocation largest;
        const auto decoded = QD_IMAGE_STORE::Instance().Decode("within.png", within.Bytes(), hvn::ImageFormat::PNG, 0u,
                                                               false);
        EXPECT_FALSE(decoded->IsEmpty());
        EXPECT_LT(largest.bytes(), padded.size() - picture) << "the file was copied";
    }
    within.Finish();
    EXPECT_TRUE(within.IsDecoded());
    within.Release();
    for (const auto& bank : banks) bank->Release();
}

// A file's bytes go once its picture is made, and the ledger then holds the picture alone; a
// reference acquired again after its last release reads the file from the archive and decodes it
// again.
TEST_F(ImageStore, AFileIsLetGoOnceDecodedAndReadAgainAfterTheLastRelease) {
    const Bytes png = qd_test::Encoded(qd_test::KeyedPicture(64, 32), hvn::ImageFormat::PNG);
    MountArchive("game.dat", {{"once.png", png}});
    const std::int64_t before = Ledger().held();
    const std::int64_t decodes = QD_IMAGE_STORE::Instance().Decodes();
    const std::int64_t picture = 64 * 32 * 4;
    QD_TEXTURE texture;
    texture.IMAGENAME = "once.png";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        texture.Acquire();
        EXPECT_NE(texture.Request(), -1) << "read from the archive";
        qd_test::WaitUntil([&] { return texture.IsReady(); }, "loading the picture");
        EXPECT_EQ(texture.Bytes().size(), png.size());
        EXPECT_EQ(Ledger().held() - before, static_cast<std::int64_t>(png.size())) << "the file, waiting";
        texture.Finish();
        EXPECT_TRUE(texture.IsDecoded());
        EXPECT_TRUE(texture.Bytes().empty());
        EXPECT_EQ(Ledger().held() - before, picture) << "the picture alone";
        EXPECT_EQ(QD_IMAGE_STORE::Instance().Decodes() - decodes, round);

        // Another acquire while the picture is held reads nothing and decodes nothing.
        texture.Acquire();
        EXPECT_TRUE(texture.IsReady());
        texture.Finish();
        EXPECT_EQ(QD_IMAGE_STORE::Instance().Decodes() - decodes, round);
        texture.Release();
        EXPECT_TRUE(texture.HasImage());
        texture.Release();
        EXPECT_FALSE(texture.HasImage());
        EXPECT_EQ(Ledger().held(), before);
    }
}

// What a decode ahead makes of a stage's references, against the same references finished each
// in its turn: the same pictures and failures, shared alike, the same refusals, and the same log
// lines in the same order. With room for all; with room for some; and where the room a picture has
// in its turn (after the files before it are let go) is taken, side by side, by one after it.
TEST_F(ImageStore, ADecodeAheadComesOutAsEachInItsTurn) {
    const auto png = [](std::int32_t w, std::int32_t h) {
        return qd_test::Encoded(qd_test::KeyedPicture(w, h), hvn::ImageFormat::PNG);
    };
    Bytes broken = png(16, 16);
    broken[broken.size() - 20] ^= 0x5A;
    Bytes paddedSmall = png(16, 16);
    paddedSmall.resize(12 * 1024, 0); // nothing reads past the PNG's end
    const std::map<std::string, Bytes> files = {{"a.png", png(64, 64)},   {"b.png", png(32, 32)},
                                                {"c.png", png(16, 16)},   {"broken.png", broken},
                                                {"d.png", paddedSmall},   {"e.png", png(32, 64)}};
    for (const auto& [name, bytes] : files) {
        if (name != "d.png") {
            ASSERT_LT(bytes.size(), 1024u) << name;
        }
    }
    std::vector<std::pair<std::string, Bytes>> entries;
    for (const std::string run : {"turn/", "ahead/"}) {
        for (const auto& [name, bytes] : files) entries.push_back({run + name, bytes});
    }
    MountArchive("game.dat", entries);

    struct Reference {
        std::string name; // a built-in copy of a.png when empty
        std::uint32_t key;
    };
    struct Outcome {
        std::vector<float> sizes;
        std::vector<std::size_t> sharedWith; // the first reference holding the same picture
        std::vector<std::string> lines;
        std::int64_t decodes = 0;
        std::int64_t refusals = 0;
        std::int64_t held = 0;
    };
    const auto play = [&](const std::vector<Reference>& references, std::int64_t room, const std::string& run,
                          bool ahead) {
        std::vector<std::unique_ptr<QD_TEXTURE>> banks;
        for (const Reference& reference : references) {
            auto bank = std::make_unique<QD_TEXTURE>();
            bank->COLORKEY = reference.key;
            bank->IMAGENAME = run + (reference.name.empty() ? "built-in.png" : reference.name);
            if (reference.name.empty()) bank->Embed(files.at("a.png"));
            bank->Acquire();
            banks.push_back(std::move(bank));
        }
        for (const auto& bank : banks) qd_test::WaitUntil([&] { return bank->IsReady(); }, "loading the pictures");
        const ScopedMemoryLimit limit(room > 0 ? ScopedMemoryLimit::Room(room) : hvn::MemoryLedger::NoLimit);
        Outcome outcome;
        const std::int64_t decodes = QD_IMAGE_STORE::Instance().Decodes();
        const std::int64_t refusals = Ledger().refusals();
        hvn::test::LogLines log;
        {
            QD_PICTURE_LIST pictures;
            for (const auto& bank : banks) bank->CollectPending(pictures);
            EXPECT_EQ(pictures.size(), banks.size());
            std::unique_ptr<QD_IMAGE_STORE::AHEAD> decoding;
            if (ahead) decoding = std::make_unique<QD_IMAGE_STORE::AHEAD>(pictures);
            for (const auto& bank : banks) bank->Finish();
        }
        for (std::size_t i = 0; i < banks.size(); ++i) {
            outcome.sizes.push_back(banks[i]->SIZEX);
            std::size_t first = i;
            for (std::size_t j = 0; j < i && first == i; ++j) {
                if (banks[j]->Decoded() == banks[i]->Decoded()) first = j;
            }
            outcome.sharedWith.push_back(first);
        }
        for (const hvn::String& line : log.lines()) {
            std::string text = line.toUTF8();
            if (const std::size_t at = text.find(run); at != std::string::npos) text.erase(at, run.size());
            outcome.lines.push_back(text);
        }
        outcome.decodes = QD_IMAGE_STORE::Instance().Decodes() - decodes;
        outcome.refusals = Ledger().refusals() - refusals;
        outcome.held = Held();
        for (const auto& bank : banks) bank->Release();
        return outcome;
    };

    const std::vector<Reference> mixed = {{"a.png", 0u},      {"b.png", 0u}, {"a.png", 0u}, {"broken.png", 0u},
                                          {"broken.png", 1u}, {"a.png", 1u}, {"", 0u},      {"c.png", 0u}};
    const auto small = [&](std::initializer_list<const char*> names) {
        std::int64_t bytes = 0;
        for (const char* name : names) bytes += static_cast<std::int64_t>(files.at(name).size());
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<Reference> references;
        std::int64_t room; // beyond the files acquired; 0: no limit
        std::vector<float> sizes;
        std::int64_t refusals;
    };
    const Case cases[] = {
        {"room for all", mixed, 0, {64, 32, 64, 0, 0, 64, 64, 16}, 0},
        // In its turn: 16 KiB for a.png, 4 KiB for b.png, 1 KiB for the failure's work, and each
        // reference's file let go once it has its picture; then 8 KiB are left, where a second
        // a.png (the other key, the built-in copy) does not fit and c.png (1 KiB) does.
        {"room for some",
         mixed,
         (16 + 4 + 1 + 8) * 1024 - small({"a.png", "a.png", "a.png", "b.png", "broken.png", "broken.png"}),
         {64, 32, 64, 0, 0, 0, 0, 16},
         2},
        // d.png's file of 12 KiB is let go before a.png's turn: a.png (16 KiB) then fits, and
        // e.png (8 KiB) after it does not. Side by side, with every file held, a.png does not fit
        // and e.png does: a.png's turn takes e.png's room back.
        {"room taken by a picture after", {{"d.png", 0u}, {"a.png", 0u}, {"e.png", 0u}}, 10 * 1024,
         {16, 64, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome turn = play(c.references, c.room, "turn/", false);
        const Outcome ahead = play(c.references, c.room, "ahead/", true);
        EXPECT_EQ(turn.sizes, c.sizes);
        EXPECT_EQ(turn.refusals, c.refusals);
        EXPECT_EQ(ahead.sizes, turn.sizes);
        EXPECT_EQ(ahead.sharedWith, turn.sharedWith);
        EXPECT_EQ(ahead.lines, turn.lines);
        EXPECT_EQ(ahead.decodes, turn.decodes);
        EXPECT_EQ(ahead.refusals, turn.refusals);
        EXPECT_EQ(ahead.held, turn.held);
    }
    EXPECT_EQ(play(mixed, 0, "turn/", false).sharedWith, (std::vector<std::size_t>{0, 1, 0, 3, 3, 5, 6, 7}));
}

// Where the system gives the decode ahead no worker (a pids limit reached), each picture is
// decoded in its turn: the same pictures and failures as with no decode ahead, no error, and the
// log says why once, however many stages ask.
TEST_F(ImageStore, WithoutAWorkerADecodeAheadDecodesEachInItsTurn) {
    if (const std::optional<std::string> outer = hvn::test::RerunInAPidsCgroup("halvern-no-decode-workers")) {
        if (!outer->empty()) GTEST_SKIP() << *outer;
        return;
    }
    Bytes broken = qd_test::Encoded(qd_test::KeyedPicture(16, 16), hvn::ImageFormat::PNG);
    broken[broken.size() - 20] ^= 0x5A;
    MountArchive("game.dat", {{"a.png", qd_test::Encoded(qd_test::KeyedPicture(64, 32), hvn::ImageFormat::PNG)},
                              {"b.png", qd_test::Encoded(qd_test::KeyedPicture(16, 8), hvn::ImageFormat::PNG)},
                              {"broken.png", broken}});
    ASSERT_TRUE(hvn::test::PidsCgroup::Close(std::getenv("HVN_TEST_PIDS_CGROUP")));
    hvn::test::LogLines log;
    for (int stage = 0; stage < 2; ++stage) {
        SCOPED_TRACE(stage);
        std::vector<std::unique_ptr<QD_TEXTURE>> banks;
        for (const auto& [name, key] : {std::pair{"a.png", 0u}, {"b.png", 0u}, {"a.png", 1u}, {"broken.png", 0u}}) {
            auto bank = std::make_unique<QD_TEXTURE>();
            bank->IMAGENAME = name;
            bank->COLORKEY = key;
            bank->Acquire();
            banks.push_back(std::move(bank));
        }
        for (const auto& bank : banks) qd_test::WaitUntil([&] { return bank->IsReady(); }, "loading the pictures");
        {
            QD_PICTURE_LIST pictures;
            for (const auto& bank : banks) bank->CollectPending(pictures);
            const QD_IMAGE_STORE::AHEAD ahead(pictures);
            for (const auto& bank : banks) bank->Finish();
        }
        std::vector<float> sizes;
        for (const auto& bank : banks) sizes.push_back(bank->SIZEX);
        EXPECT_EQ(sizes, (std::vector<float>{64, 16, 64, 0}));
        EXPECT_FALSE(banks[3]->IsDecoded());
        for (const auto& bank : banks) bank->Release();
    }
    EXPECT_TRUE(hvn::test::PidsCgroup::Open(std::getenv("HVN_TEST_PIDS_CGROUP")));
    EXPECT_EQ(hvn::test::Containing(log.lines(hvn::LogKind::Warning),
                                    U"the picture decode thread could not start: Resource temporarily unavailable; "
                                    U"the pictures are decoded in their turn"),
              1u);
    EXPECT_EQ(Named(log, "broken.png"), 1u);
}

// A progressive JPEG's decode keeps every block's coefficients, 1.5 times its pixels at 4:4:4:
// charged from its header beside its pixels (and the file's copy the codec reads), refused where
// they do not fit before libjpeg takes them (nothing of one component's coefficients allocated),
// counted, and given back when the decode ends.
TEST_F(ImageStore, AProgressiveJpegsCoefficientsAreChargedBeforeTheyAreTaken) {
    constexpr std::int32_t side = 512;
    const Bytes jpeg = hvn::test::ProgressiveFlatColourJpeg(side, side);
    MountArchive("game.dat", {{"scans.jpg", jpeg}});
    const std::int64_t pixels = side * side * 4;
    const std::int64_t component = (side / 8) * (side / 8) * 64 * 2;
    const std::int64_t work = hvn::test::DecodeWork(jpeg);
    ASSERT_GE(work, 3 * component) << "the coefficients";
    const auto file = static_cast<std::int64_t>(jpeg.size());
    ASSERT_LT(file, component / 4);
    const std::int64_t before = Ledger().held();
    hvn::test::LogLines log;
    for (const auto& [room, made] : {std::pair{2 * file + pixels + work - 1, false},
                                     std::pair{2 * file + pixels + work, true}}) {
        SCOPED_TRACE(room);
        const ScopedMemoryLimit limit(ScopedMemoryLimit::Room(room));
        const std::int64_t refusals = Ledger().refusals();
        auto reference = std::make_unique<QD_TEXTURE>();
        reference->IMAGENAME = "scans.jpg";
        reference->Acquire();
        qd_test::WaitUntil([&] { return reference->IsReady(); }, "loading the picture");
        {
            const hvn::test::LargestAllocation largest;
            reference->Finish();
            if (!made) {
                EXPECT_LT(largest.bytes(), static_cast<std::size_t>(component)) << "libjpeg took its coefficients";
            }
        }
        EXPECT_EQ(reference->IsDecoded(), made);
        EXPECT_EQ(Ledger().refusals() - refusals, made ? 0 : 1);
        EXPECT_EQ(Ledger().held() - before, made ? pixels : 0) << "the coefficients given back";
        reference->Release();
    }
    const auto warnings = log.lines(hvn::LogKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].startsWith(U"scans.jpg is not loaded: its 1 MiB of pixels would take"))
        << warnings[0].toUTF8();
}

// Forty colour keys of one file: decoded ahead, the file is decoded once and each key applied to
// its pixels. With room for all, the pictures, refusals and log are those of each decoded alone,
// which decodes the file for each key; with room for a few (the workers' gate full, the rest in
// their turns within the list), fewer decodes than pictures, each refusal counted and the file
// named once.
TEST_F(ImageStore, FortyKeysOfOneFileDecodeItOnce) {
    constexpr std::int32_t kKeys = 40;
    const Bytes png = qd_test::Encoded(qd_test::KeyedPicture(kKeys + 2, 64), hvn::ImageFormat::PNG);
    MountArchive("game.dat", {{"alone/keys.png", png}, {"ahead/keys.png", png}});
    const std::int64_t picture = (kKeys + 2) * 64 * 4;
    // Key k keys out pixel (k + 1, 0) alone.
    const auto key = [](std::int32_t k) {
        return 0xFF000000u | (static_cast<std::uint32_t>((k + 1) * 3 + 1) << 16) | (1u << 8) | 40u;
    };
    struct Outcome {
        std::vector<bool> made;
        std::vector<std::string> lines;
        std::int64_t fileDecodes = 0;
        std::int64_t refusals = 0;
        std::size_t named = 0;
    };
    const auto play = [&](const std::string& run, std::int64_t room, bool ahead) {
        std::vector<std::unique_ptr<QD_TEXTURE>> banks;
        for (std::int32_t k = 0; k < kKeys; ++k) {
            auto bank = std::make_unique<QD_TEXTURE>();
            bank->IMAGENAME = run + "keys.png";
            bank->COLORKEY = key(k);
            bank->Acquire();
            banks.push_back(std::move(bank));
        }
        for (const auto& bank : banks) qd_test::WaitUntil([&] { return bank->IsReady(); }, "loading the pictures");
        const ScopedMemoryLimit limit(room > 0 ? ScopedMemoryLimit::Room(room) : hvn::MemoryLedger::NoLimit);
        const std::int64_t decodes = QD_IMAGE_STORE::Instance().FileDecodes();
        const std::int64_t refusals = Ledger().refusals();
        hvn::test::LogLines log;
        {
            QD_PICTURE_LIST pictures;
            for (const auto& bank : banks) bank->CollectPending(pictures);
            std::unique_ptr<QD_IMAGE_STORE::AHEAD> decoding;
            if (ahead) decoding = std::make_unique<QD_IMAGE_STORE::AHEAD>(pictures);
            for (const auto& bank : banks) bank->Finish();
        }
        Outcome outcome;
        outcome.fileDecodes = QD_IMAGE_STORE::Instance().FileDecodes() - decodes;
        outcome.refusals = Ledger().refusals() - refusals;
        outcome.named = Named(log, run + "keys.png");
        for (std::int32_t k = 0; k < kKeys; ++k) {
            const QD_TEXTURE& bank = *banks[static_cast<std::size_t>(k)];
            outcome.made.push_back(bank.IsDecoded());
            if (outcome.made.back()) {
                EXPECT_EQ((*bank.GetImage())[0][k + 1].a, 0) << k << ": its key";
                EXPECT_EQ((*bank.GetImage())[0][(k + 1) % kKeys + 1].a, 255) << k << ": another key";
            }
        }
        for (const hvn::String& line : log.lines()) {
            std::string text = line.toUTF8();
            if (const std::size_t at = text.find(run); at != std::string::npos) text.erase(at, run.size());
            outcome.lines.push_back(text);
        }
        for (const auto& bank : banks) bank->Release();
        return outcome;
    };

    const Outcome alone = play("alone/", 0, false);
    const Outcome ahead = play("ahead/", 0, true);
    EXPECT_EQ(alone.fileDecodes, kKeys) << "decoded alone, once a key";
    EXPECT_EQ(ahead.fileDecodes, 1);
    EXPECT_EQ(ahead.made, std::vector<bool>(kKeys, true));
    EXPECT_EQ(ahead.made, alone.made);
    EXPECT_EQ(ahead.refusals, alone.refusals);
    EXPECT_EQ(ahead.lines, alone.lines);

    const Outcome few = play("ahead/", 5 * picture, true);
    const auto made = std::count(few.made.begin(), few.made.end(), true);
    EXPECT_GT(made, 1);
    EXPECT_LT(made, kKeys);
    // Where no copy fits beside the pixels kept, a key takes them and a later one decodes the
    // file again.
    EXPECT_LT(few.fileDecodes, made);
    EXPECT_EQ(few.refusals, kKeys - made);
    EXPECT_EQ(few.named, 1u);
    EXPECT_EQ(Held(), 0);
}

// An allocation of a picture's decode that fails (std::bad_alloc under an address-space limit
// the ledger does not know) refuses the picture as one past the limit: held empty, counted, the
// file named once; decoded alone or ahead, and the game plays on with the pictures that fit.
TEST_F(ImageStore, AFailedAllocationIsARefusalAndThePlayGoesOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory needs the address space";
#else
    if (hvn::test::RerunPurpose().empty()) {
        const int status = hvn::test::RerunThisTest("under an address-space limit");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return;
    }
    const Bytes small = qd_test::Encoded(qd_test::KeyedPicture(16, 16), hvn::ImageFormat::PNG);
    MountArchive("game.dat", {{"huge.png", hvn::test::BlackBitmapPng(8192, 8192)}, {"small.png", small}});
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    ASSERT_GT(pages, 0);
    // The 256 MiB of pixels cannot be had; the rest can.
    const rlim_t room = static_cast<rlim_t>(pages) * 4096 + (rlim_t{128} << 20);
    const rlimit cap{room, room};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);
    hvn::test::LogLines log;
    const std::int64_t refusals = Ledger().refusals();
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "decoded ahead" : "decoded alone");
        std::vector<std::unique_ptr<QD_TEXTURE>> banks;
        for (const auto& [name, colorKey] : {std::pair{"huge.png", 0u}, std::pair{"huge.png", 1u},
                                             std::pair{"small.png", 0u}}) {
            auto bank = std::make_unique<QD_TEXTURE>();
            bank->IMAGENAME = name;
            bank->COLORKEY = colorKey;
            bank->Acquire();
            banks.push_back(std::move(bank));
        }
        for (const auto& bank : banks) qd_test::WaitUntil([&] { return bank->IsReady(); }, "loading the pictures");
        {
            QD_PICTURE_LIST pictures;
            for (const auto& bank : banks) bank->CollectPending(pictures);
            std::unique_ptr<QD_IMAGE_STORE::AHEAD> decoding;
            if (ahead) decoding = std::make_unique<QD_IMAGE_STORE::AHEAD>(pictures);
            for (const auto& bank : banks) bank->Finish();
        }
        EXPECT_FALSE(banks[0]->IsDecoded());
        EXPECT_FALSE(banks[1]->IsDecoded());
        EXPECT_TRUE(banks[2]->IsDecoded());
        EXPECT_EQ(banks[2]->SIZEX, 16.0f);
        for (const auto& bank : banks) bank->Release();
    }
    EXPECT_EQ(Ledger().refusals() - refusals, 4) << "each key, each time";
    EXPECT_EQ(Named(log, "huge.png"), 1u);
    EXPECT_TRUE(log.lines(hvn::LogKind::Fail).empty()) << "a refusal, not a failure of the data";
    EXPECT_EQ(Held(), 0);
#endif
}

// Keeps the calling thread, and the threads it starts, on one of its processors while it lives: a
// decode ahead begun under it has one worker, which decodes its list in order.
class OneProcessor {
public:
    OneProcessor() {
        CPU_ZERO(&m_before);
        if (sched_getaffinity(0, sizeof(m_before), &m_before) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        m_set = sched_setaffinity(0, sizeof(one), &one) == 0;
    }
    ~OneProcessor() {
        if (m_set) sched_setaffinity(0, sizeof(m_before), &m_before);
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t m_before;
    bool m_set = false;
};

// The image formats, counting the decodes run on the thread that made them (the application
// thread): a picture decoded ahead is decoded on a worker.
class FormatsNotingTheirThread final : public hvn::IHalvernImageFormat {
public:
    static const FormatsNotingTheirThread& Of(const hvn::HalvernEngine& engine) {
        return static_cast<const FormatsNotingTheirThread&>(*engine.getImageFormat());
    }
    int decodesHere() const { return m_here.load(); }

    void init() override { m_formats.init(); }
    hvn::ImageFormat getFormatFromReader(const hvn::IReader& reader, hvn::FilePathView path) const override {
        return m_formats.getFormatFromReader(reader, path);
    }
    hvn::ImageFormat getFormatFromFilePath(hvn::FilePathView path) const override {
        return m_formats.getFormatFromFilePath(path);
    }
    hvn::Point getSize(const hvn::IReader& reader, hvn::FilePathView path) const override {
        return m_formats.getSize(reader, path);
    }
    hvn::Image load(hvn::FilePathView path) const override { return m_formats.load(path); }
    hvn::Image decode(hvn::IReader& reader, hvn::ImageFormat format) const override {
        Note();
        return m_formats.decode(reader, format);
    }
    hvn::Image decode(hvn::IReader& reader, hvn::ImageFormat format, hvn::ImageDecodeLimit& limit) const override {
        Note();
        return m_formats.decode(reader, format, limit);
    }
    bool save(const hvn::Image& image, hvn::ImageFormat format, hvn::FilePathView path) const override {
        return m_formats.save(image, format, path);
    }
    hvn::ByteArray encode(const hvn::Image& image, hvn::ImageFormat format) const override {
        return m_formats.encode(image, format);
    }
    bool encodePNG(hvn::IWriter& writer, const hvn::Image& image, hvn::PNGFilter filter) const override {
        return m_formats.encodePNG(writer, image, filter);
    }
    bool encodeJPEG(hvn::IWriter& writer, const hvn::Image& image, hvn::int32 quality) const override {
        return m_formats.encodeJPEG(writer, image, quality);
    }
    bool encodePPM(hvn::IWriter& writer, const hvn::Image& image, hvn::PPMType type) const override {
        return m_formats.encodePPM(writer, image, type);
    }
    bool encodeWebP(hvn::IWriter& writer, const hvn::Image& image, bool lossless, double quality,
                    hvn::WebPMethod method) const override {
        return m_formats.encodeWebP(writer, image, lossless, quality, method);
    }

private:
    void Note() const {
        if (std::this_thread::get_id() == m_made) ++m_here;
    }
    hvn::CImageFormat m_formats;
    std::thread::id m_made = std::this_thread::get_id();
    mutable std::atomic<int> m_here{0};
};

// A decode ahead of one worker, whose first picture fails once its 64 x 64 pixels were charged, and whose second is a real 64 x 64 picture, with room in the gate for one of
// them alone: the failure gives its room back in the gate at once, so the second is decoded ahead
// (not on the application thread in its turn). Kept until the decode ahead ended, the failure's
// charge once left the second no room beside it.
TEST(ImageStoreDecodeAhead, AFailedPictureLeavesItsRoomInTheGateToThePictureAfterIt) {
    hvn::HalvernEngine::Factories factories;
    factories.createLogger = []() -> hvn::IHalvernLogger* { return new hvn::test::RecordingLogger; };
    factories.createImageFormat = []() -> hvn::IHalvernImageFormat* { return new FormatsNotingTheirThread; };
    hvn::HalvernEngine engine(factories);
    engine.getImageFormat()->init();
    const FormatsNotingTheirThread& formats = FormatsNotingTheirThread::Of(engine);
    QD_IMAGE_STORE& store = QD_IMAGE_STORE::Instance();
    const OneProcessor pinned;
    ASSERT_EQ(hvn::sys::machine::UsableProcessors(), 1);

    const Bytes fits = qd_test::Encoded(qd_test::KeyedPicture(64, 64), hvn::ImageFormat::PNG);
    Bytes fails = fits;
    fails[fails.size() - 20] ^= 0x5A; // the last IDAT's data: libpng fails after the rows
    const std::int64_t picture = 64 * 64 * 4;
    const std::int64_t room = picture + hvn::test::DecodeWork(fits) + static_cast<std::int64_t>(fits.size()) + 1024;
    ASSERT_LT(room, 2 * picture) << "the second must not fit beside the failure's pixels";
    const ScopedMemoryLimit limit(ScopedMemoryLimit::Room(room));
    const std::int64_t refusals = Ledger().refusals();
    const int here = formats.decodesHere();
    std::shared_ptr<const QD_DECODED_IMAGE> failed;
    std::shared_ptr<const QD_DECODED_IMAGE> made;
    {
        const QD_IMAGE_STORE::AHEAD decoding({{"fails.png", fails, hvn::ImageFormat::PNG, 0u, true},
                                              {"fits.png", fits, hvn::ImageFormat::PNG, 0u, true}});
        failed = store.Decode("fails.png", fails, hvn::ImageFormat::PNG, 0u, true);
        made = store.Decode("fits.png", fits, hvn::ImageFormat::PNG, 0u, true);
    }
    EXPECT_TRUE(failed->IsEmpty());
    EXPECT_FALSE(failed->Refused()) << "it failed, and was not refused";
    EXPECT_EQ(made->Width(), 64);
    EXPECT_EQ(formats.decodesHere() - here, 0) << "fits.png was left to its turn";
    EXPECT_EQ(Ledger().refusals(), refusals);
    failed.reset();
    made.reset();
    EXPECT_EQ(Held(), 0);
}

// An engine with the image formats and textures, and no logger: the store makes textures and
// drops each picture's pixels once its texture holds them.
class TexturedEngine {
public:
    TexturedEngine() : m_engine(Factories()) { m_engine.getImageFormat()->init(); }

private:
    static hvn::HalvernEngine::Factories Factories() {
        hvn::HalvernEngine::Factories f;
        f.createImageFormat = []() -> hvn::IHalvernImageFormat* { return new hvn::CImageFormat; };
        f.createTexture = []() -> hvn::IHalvernTexture* { return new hvn::test::FakeTextures(true); };
        return f;
    }
    hvn::HalvernEngine m_engine;
};

// One file under several colour keys with textures made, at rooms from one where no pixels are
// kept for the keys to come to one where every key fits, and with another holder taking the room
// left after the first or second picture: at every step the ledger holds at least what the store
// really holds as the heap shows it (the textures, which keep their pixels here, the file's pixels
// kept for its keys to come, what was decoded ahead), the keys decoded ahead or alone, in the
// list's order or not, the refused key a middle one or the last; and once all goes, it is back
// where it was.
TEST(ImageStoreWithTextures, TheLedgerHoldsWhatIsHeldWhenAKeyIsRefused) {
    const TexturedEngine engine;
    QD_IMAGE_STORE& store = QD_IMAGE_STORE::Instance();
    constexpr std::int32_t side = 512;
    const std::int64_t picture = std::int64_t{side} * side * 4;
    const Bytes sheet = qd_test::Encoded(qd_test::KeyedPicture(side, side), hvn::ImageFormat::PNG);
    const Bytes half = qd_test::Encoded(qd_test::KeyedPicture(side, side / 2), hvn::ImageFormat::PNG);
    // What the heap may hold past the ledger: the codecs' own state, the store's lists, the workers.
    const std::int64_t slack = picture / 2;
    const auto source = [](const char* name, const Bytes& bytes, std::uint32_t key) {
        return QD_PICTURE_SOURCE{name, bytes, hvn::ImageFormat::PNG, key, true};
    };
    const QD_PICTURE_SOURCE s0 = source("sheet.png", sheet, 0u), s1 = source("sheet.png", sheet, 0xFF000000u),
                            s2 = source("sheet.png", sheet, 0xFF010128u), s3 = source("sheet.png", sheet, 0xFF040628u),
                            o0 = source("other.png", half, 0u), o1 = source("other.png", half, 0xFF000000u);
    struct Case {
        QD_PICTURE_LIST ahead;               // the decode ahead's list
        std::vector<QD_PICTURE_SOURCE> made; // the references' decodes, in their order
    };
    const Case cases[] = {
        {{s0, s1, s2, s3}, {s0, s1, s2, s3}},
        {{s0, o0, s1, o1, s2}, {s0, o0, s1, o1, s2}},
        {{s0, o0, s1, s2}, {s0, o0, s1, s2}},
        // Out of the list's order, a key asked twice, a key the list does not name.
        {{s0, s1, s2, s3}, {s3, s0, s2, s2, s1}},
        {{s0, s1, s2}, {s0, s3, s1, o0, s2}},
    };
    constexpr std::size_t never = SIZE_MAX;
    std::int64_t refusedBesideKept = 0;
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        const std::vector<QD_PICTURE_SOURCE>& decodes = cases[c].made;
        for (const std::size_t squeezed : {never, std::size_t{0}, std::size_t{1}}) {
            for (const bool ahead : {true, false}) {
                if (!ahead && squeezed != never) continue; // decoded alone, nothing is kept to squeeze
                for (std::int64_t room = 5 * picture / 2; room <= 11 * picture / 2; room += picture / 4) {
                    SCOPED_TRACE(::testing::Message()
                                 << "case " << c << (ahead ? ", decoded ahead" : ", decoded alone") << ", room "
                                 << room * 4 / picture << "/4 of a picture, squeezed after "
                                 << (squeezed == never ? -1 : static_cast<int>(squeezed)));
                    const std::int64_t ledger = Ledger().held();
                    const std::int64_t heap = static_cast<std::int64_t>(hvn::test::HeapInUse());
                    const std::int64_t pictures = store.HeldBytes();
                    const ScopedMemoryLimit limit(ScopedMemoryLimit::Room(room));
                    hvn::LedgerCharge elsewhere(Ledger()); // another holder, nothing on the heap
                    std::vector<std::shared_ptr<const QD_DECODED_IMAGE>> made;
                    made.reserve(decodes.size());
                    {
                        std::unique_ptr<QD_IMAGE_STORE::AHEAD> decoding;
                        if (ahead) decoding = std::make_unique<QD_IMAGE_STORE::AHEAD>(cases[c].ahead);
                        for (std::size_t i = 0; i < decodes.size(); ++i) {
                            const QD_PICTURE_SOURCE& p = decodes[i];
                            made.push_back(store.Decode(p.name, p.bytes, p.format, p.colorKey, true));
                            if (i == squeezed) {
                                elsewhere.force(std::max<std::int64_t>(Ledger().room() - picture / 2, 0));
                            }
                            const std::int64_t charged = Ledger().held() - ledger - elsewhere.bytes();
                            const std::int64_t held = static_cast<std::int64_t>(hvn::test::HeapInUse()) - heap;
                            EXPECT_GE(charged + slack, held)
                                << "after decode " << i << (made.back()->IsEmpty() ? ", refused" : "");
                            EXPECT_LE(Ledger().held(), Ledger().limit());
                            if (made.back()->IsEmpty() && charged - (store.HeldBytes() - pictures) >= picture) {
                                ++refusedBesideKept; // more than the pictures held as it was refused
                            }
                        }
                    }
                    EXPECT_EQ(Ledger().held() - ledger - elsewhere.bytes(), store.HeldBytes() - pictures)
                        << "the pictures alone once the decode ahead ends";
                    made.clear();
                    elsewhere.reset();
                    EXPECT_EQ(Ledger().held(), ledger);
                    EXPECT_LT(static_cast<std::int64_t>(hvn::test::HeapInUse()) - heap, slack);
                }
            }
        }
    }
    EXPECT_GT(refusedBesideKept, 0) << "no key was refused beside the file's kept pixels";
}

} // namespace qd_image_store_test
