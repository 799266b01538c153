// The decoded images of the image references: one decode for references to the same file and
// colour key, a bound on the bytes held at once, and the refused file named once in the log.
#include "QD/qd_image_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QD/qd_texture.hpp"
#include "archive_fixture.hpp"
#include "framework/core/text/unicode.hpp"
#include "asset_test_support.hpp"
#include "tests/support/black_png.hpp"
#include "tests/support/largest_allocation.hpp"

namespace qd_image_store_test {

// The store is the process's: each test sets its own bound and leaves the player's.
class ScopedImageBound {
public:
    explicit ScopedImageBound(std::int64_t bytes) { QD_IMAGE_STORE::Instance().SetLimitBytes(bytes); }
    ~ScopedImageBound() { QD_IMAGE_STORE::Instance().SetLimitBytes(QD_IMAGE_STORE::kLimitBytes); }
    ScopedImageBound(const ScopedImageBound&) = delete;
    ScopedImageBound& operator=(const ScopedImageBound&) = delete;
};

std::int64_t Held() { return QD_IMAGE_STORE::Instance().HeldBytes(); }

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

    // The warnings that name `file`.
    std::size_t Named(hvn::test::LogLines& log, const std::string& file) {
        const hvn::String name = hvn::Unicode::FromUTF8(file + " is not shown");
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

// Five distinct pictures of 64 x 64 (16 KiB each) under a bound of three: the first three are
// made, the others are held empty (no size, no pixels), the bound is never passed, and each
// refused file is named once however many references ask for it.
TEST_F(ImageStore, LargeBanksStayWithinTheBoundAndTheRefusedAreNamedOnce) {
    const Bytes png = qd_test::Encoded(qd_test::KeyedPicture(64, 64), hvn::ImageFormat::PNG);
    std::vector<std::pair<std::string, Bytes>> files;
    for (int i = 0; i < 5; ++i) files.push_back({"p" + std::to_string(i) + ".png", png});
    files.push_back({"huge.png", hvn::test::BlackBitmapPng(8192, 8192)});
    MountArchive("game.dat", files);
    const std::int64_t picture = 64 * 64 * 4;
    const ScopedImageBound bound(Held() + 3 * picture);
    hvn::test::LogLines log;

    std::vector<std::unique_ptr<QD_TEXTURE>> banks;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5; ++i) {
            banks.push_back(Made("p" + std::to_string(i) + ".png", static_cast<std::uint32_t>(round)));
            EXPECT_LE(Held(), QD_IMAGE_STORE::Instance().LimitBytes());
            const bool fits = round == 0 && i < 3;
            EXPECT_EQ(banks.back()->IsDecoded(), fits) << round << " " << i;
            EXPECT_EQ(banks.back()->SIZEX, fits ? 64.0f : 0.0f);
        }
    }
    for (int i = 0; i < 6; ++i) {
        banks.push_back(Made("huge.png", 0xFF000000u));
        EXPECT_FALSE(banks.back()->IsDecoded());
    }
    // Round 0 refused p3 and p4, round 1 (another key) all five; six huge banks share one refusal.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Named(log, "p" + std::to_string(i) + ".png"), 1u) << i;
    EXPECT_EQ(Named(log, "huge.png"), 1u);
    EXPECT_EQ(log.lines(hvn::LogKind::Warning).size(), 6u);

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
// against 6 s). The failure is shared by every reference to the file whatever its key, charged
// the pixels its decode was given while one holds it, and the file is named once.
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
    EXPECT_EQ(Held() - before, 256 * 256 * 4) << "the work spent, once";
    for (auto& bank : banks) bank->Release();
    EXPECT_EQ(Held(), before);
}

// A screen capture is decoded within the same bound.
TEST_F(ImageStore, CapturesAreDecodedWithinTheBound) {
    std::filesystem::create_directories("capture");
    const Bytes png = qd_test::Encoded(qd_test::KeyedPicture(32, 32), hvn::ImageFormat::PNG);
    std::ofstream("capture/cap001.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    hvn::test::LogLines log;
    {
        const ScopedImageBound bound(Held() + 32 * 32 * 4 - 1);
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

// An archive picture file larger than the largest picture may take (half the bound, the other
// half for its texture) is not read at all: its reference holds an empty picture, as a refused
// one, and the file is named once. One within it is read and decoded where it lies, not copied.
TEST_F(ImageStore, AFileLargerThanAnyPictureIsNotReadAndOneWithinIsNotCopied) {
    const std::int64_t bound = std::int64_t{2} << 20;
    Bytes padded = qd_test::Encoded(qd_test::KeyedPicture(16, 8), hvn::ImageFormat::PNG);
    const std::size_t picture = padded.size();
    padded.resize(static_cast<std::size_t>(bound / 2), 0); // nothing reads past the PNG's end
    Bytes over = padded;
    over.push_back(0);
    MountArchive("game.dat", {{"within.png", padded}, {"over.png", over}});
    const ScopedImageBound scoped(bound);
    hvn::test::LogLines log;
    std::vector<std::unique_ptr<QD_TEXTURE>> banks;
    for (int i = 0; i < 2; ++i) {
        banks.push_back(Made("over.png", 0xFF000000u));
        EXPECT_TRUE(banks.back()->HasImage());
        EXPECT_FALSE(banks.back()->IsDecoded());
        EXPECT_EQ(banks.back()->SIZEX, 0.0f);
        EXPECT_TRUE(banks.back()->Bytes().empty()) << "not read";
    }
    EXPECT_EQ(Named(log, "over.png"), 1u);
    const auto lines = log.lines(hvn::LogKind::Warning);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].toUTF8(), "over.png is not shown: its file of 1048577 bytes is larger than a picture may be "
                                 "(1048576 bytes)");

    banks.push_back(Made("within.png", 0xFF000000u));
    EXPECT_TRUE(banks.back()->IsDecoded());
    EXPECT_EQ(banks.back()->Bytes().size(), padded.size());
    {
        const hvn::test::LargestAllocation largest;
        const auto decoded = QD_IMAGE_STORE::Instance().Decode("within.png", banks.back()->Bytes(),
                                                               hvn::ImageFormat::PNG, 0u, false);
        EXPECT_FALSE(decoded->IsEmpty());
        EXPECT_LT(largest.bytes(), padded.size() - picture) << "the file was copied";
    }
    for (const auto& bank : banks) bank->Release();
}

} // namespace qd_image_store_test
