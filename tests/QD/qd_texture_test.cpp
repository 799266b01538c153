// QD_TEXTURE: stored form, the media protocol for built-in and external images, the colour key.
#include "QD/qd_texture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "QD/qd_node_read.hpp"
#include "archive_fixture.hpp"
#include "asset_test_support.hpp"
#include "wait_until.hpp"

namespace {

using qd_test::Bytes;

// Loads through the serialised form, as the player does.
void LoadSaved(QD_TEXTURE& texture, const Bytes& saved) {
    // The parsed tree ends with this function, so later checks of the texture must not depend on
    // it.
    const qd_test::ParsedTree tree(saved);
    texture.Load(tree.root);
}

// Takes a non-const reference because Save can change the texture: it sets sizes out of range to
// 0.
Bytes SavedTexture(QD_TEXTURE& texture) {
    return qd_test::SavedBytes([&](QD_NODE& root) { texture.Save(root); });
}

void WaitReady(QD_TEXTURE& texture) {
    qd_test::WaitUntil([&] { return texture.IsReady(); }, "loading the texture");
}

// Tests that encode or decode pictures use this fixture; those of the stored form alone do without
// it.
class QD_TEXTURE_Test : public ArchiveFixture {
protected:
    hvn::test::TestEngine m_engine; // the image-format registry
};

} // namespace

// A new reference keys out opaque black, but a stored one without COLORKEY keys out nothing. The
// two defaults have to stay apart, or older data would be drawn differently.
TEST(QD_TEXTURE_Defaults, NewReferenceAndEmptyNode) {
    QD_TEXTURE texture;
    EXPECT_EQ(texture.IMAGENAME, "");
    EXPECT_EQ(texture.format, hvn::ImageFormat::Unspecified);
    EXPECT_EQ(texture.COLORKEY, 0xFF000000u);
    EXPECT_EQ(texture.SIZEX, 0.0f);
    EXPECT_EQ(texture.invSizeX, 0.0f);
    EXPECT_EQ(texture.MEMORYSIZE, 0);
    EXPECT_FALSE(texture.BUILDIN);
    EXPECT_EQ(texture.GetImage(), nullptr);
    EXPECT_EQ(texture.LoadCount(), 0);

    texture.Load(QD_NODE::Empty());
    EXPECT_EQ(texture.COLORKEY, 0u) << "a stored reference without the key keys out nothing";
    EXPECT_EQ(texture.SIZEY, 0.0f);
    EXPECT_TRUE(texture.Bytes().empty());

    // No name: the protocol does nothing.
    texture.Acquire();
    EXPECT_EQ(texture.LoadCount(), 0);
    // An unnamed texture reports ready, so code that waits on it does not wait forever.
    EXPECT_TRUE(texture.IsReady());
    texture.Finish();
    texture.Release();
    EXPECT_EQ(texture.GetImage(), nullptr);
}

TEST(QD_TEXTURE_Stored, SaveLoadSaveGivesTheSameBytes) {
    QD_TEXTURE external;
    external.IMAGENAME = "\x89\xE6\x91\x9C/ship.png"; // code page 932
    external.SIZEX = 64.0f;
    external.SIZEY = 32.0f;
    external.COLORKEY = 0x80FF00FFu;

    QD_TEXTURE builtIn;
    builtIn.IMAGENAME = "logo.bmp";
    // The bytes are no complete picture; this test stores and compares them without decoding.
    const Bytes payload = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9};
    builtIn.Embed(payload);

    for (QD_TEXTURE* texture : {&external, &builtIn}) {
        SCOPED_TRACE(texture->IMAGENAME);
        const Bytes first = SavedTexture(*texture);
        QD_TEXTURE loaded;
        LoadSaved(loaded, first);
        EXPECT_EQ(SavedTexture(loaded), first);
        EXPECT_EQ(loaded.IMAGENAME, texture->IMAGENAME);
        EXPECT_EQ(loaded.COLORKEY, texture->COLORKEY);
        EXPECT_EQ(loaded.BUILDIN, texture->BUILDIN);
    }

    // The same object is loaded twice, first external and then built-in, so the second load has to
    // replace what the first left behind.
    QD_TEXTURE loaded;
    LoadSaved(loaded, SavedTexture(external));
    // The inverses come from Load, computed from the stored sizes; no image has been made here.
    EXPECT_FLOAT_EQ(loaded.invSizeX, 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(loaded.invSizeY, 1.0f / 32.0f);
    EXPECT_TRUE(loaded.Bytes().empty());

    LoadSaved(loaded, SavedTexture(builtIn));
    EXPECT_EQ(Bytes(loaded.Bytes().begin(), loaded.Bytes().end()), payload);
    EXPECT_EQ(loaded.MEMORYSIZE, static_cast<std::int32_t>(payload.size()));
}

// Sides from 1 to 8192 are kept, both ends included. Others become 0, in the node as well as in
// the texture being saved.
TEST(QD_TEXTURE_Stored, SizesOutOfRangeAreSavedAsZero) {
    const struct {
        float side;
        float saved;
    } cases[] = {{9000.0f, 0.0f}, {8192.0f, 8192.0f}, {0.5f, 0.0f}, {-3.0f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        QD_TEXTURE texture;
        texture.SIZEX = c.side;
        texture.SIZEY = c.side;
        QD_NODE node;
        texture.Save(node);
        // The fallback of -1 tells a stored 0 from a key that was not written.
        EXPECT_EQ(QD_ReadFloat(node, "SIZEX", -1.0f), c.saved) << c.side;
        EXPECT_EQ(texture.SIZEX, c.saved) << "the reference itself changes too";
        EXPECT_EQ(texture.SIZEY, c.saved);
    }
}

// The bytes held are the smaller of MEMORYSIZE and the record's length: size 4 cuts six bytes to
// four, and size 1000000000 with a record of six holds six. A negative size holds none.
TEST(QD_TEXTURE_Stored, MemoryIsReadOnlyWhenBuiltInAndWithinTheRecord) {
    const Bytes payload = {1, 2, 3, 4, 5, 6};
    const struct {
        const char* name;
        bool builtIn;
        std::int32_t memorySize;
        Bytes record;
        Bytes held;
    } cases[] = {
        {"whole", true, 6, payload, payload},
        {"size cuts the record", true, 4, payload, {1, 2, 3, 4}},
        {"record shorter than size", true, 1000000000, payload, payload},
        {"no record", true, 2000000000, {}, {}},
        {"negative size", true, -5, payload, {}},
        {"external never reads MEMORY", false, 6, payload, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QD_NODE node;
        node.WriteString("IMAGENAME", "a.png");
        node.WriteBool("BUILDIN", c.builtIn);
        node.WriteInt("MEMORYSIZE", c.memorySize);
        // An empty record means that the MEMORY key is absent, not that it is present with length
        // 0.
        if (!c.record.empty()) node.WriteArray("MEMORY", c.record.data(), static_cast<std::int32_t>(c.record.size()));
        QD_TEXTURE texture;
        texture.Load(node);
        EXPECT_EQ(Bytes(texture.Bytes().begin(), texture.Bytes().end()), c.held);
        // MEMORYSIZE is not corrected to the bytes actually held, so it must not be used as the
        // length of Bytes().
        EXPECT_EQ(texture.MEMORYSIZE, c.memorySize) << "kept as stored";
        const Bytes first = SavedTexture(texture);
        QD_TEXTURE again;
        LoadSaved(again, first);
        EXPECT_EQ(SavedTexture(again), first);
    }
}

TEST(QD_TEXTURE_Stored, ClearKeepsKeyAndInverses) {
    QD_TEXTURE texture;
    texture.IMAGENAME = "a.png";
    texture.SIZEX = 10.0f;
    texture.COLORKEY = 0x12345678u;
    // Set by hand because nothing is loaded here; otherwise the check after Clear would compare 0
    // with 0.
    texture.invSizeX = 0.1f;
    texture.Embed(Bytes{1, 2, 3});
    texture.Clear();
    EXPECT_EQ(texture.IMAGENAME, "");
    EXPECT_EQ(texture.SIZEX, 0.0f);
    EXPECT_EQ(texture.MEMORYSIZE, 0);
    EXPECT_FALSE(texture.BUILDIN);
    EXPECT_TRUE(texture.Bytes().empty());
    EXPECT_EQ(texture.COLORKEY, 0x12345678u);
    EXPECT_EQ(texture.invSizeX, 0.1f);
}

// The built-in image carries its own bytes and the unnamed texture has no file, so neither adds a
// name.
TEST(QD_TEXTURE_Stored, CollectFilesNamesExternalImagesOnly) {
    QD_TEXTURE external, builtIn, unnamed;
    external.IMAGENAME = "a.png";
    builtIn.IMAGENAME = "b.png";
    builtIn.Embed(Bytes{1});
    QD_FILE_LIST files;
    for (const QD_TEXTURE* texture : {&external, &builtIn, &unnamed}) texture->CollectFiles(files);
    EXPECT_EQ(files, QD_FILE_LIST{"a.png"});
}

TEST_F(QD_TEXTURE_Test, BuiltInImageTakesItsSizeAndKeysOutBlack) {
    const Bytes png = qd_test::Encoded(qd_test::KeyedPicture(64, 32), hvn::ImageFormat::PNG);
    QD_TEXTURE texture;
    texture.IMAGENAME = "built.png";
    texture.Embed(png);

    texture.Acquire();
    // Built-in bytes need no read, so there is no request to wait for.
    EXPECT_EQ(texture.Request(), -1);
    EXPECT_TRUE(texture.IsReady());
    // The image is made in Finish, which also takes the sizes and their inverses from it.
    texture.Finish();
    const hvn::Image* image = texture.GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(texture.SIZEX, 64.0f);
    EXPECT_EQ(texture.SIZEY, 32.0f);
    // 1/64 and 1/32 are exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(texture.invSizeX, 0.015625f);
    EXPECT_EQ(texture.invSizeY, 0.03125f);
    EXPECT_EQ((*image)[0][0], hvn::Color(0, 0, 0, 0));
    // The first index is the row, so this is the last pixel of the 64 by 32 picture.
    EXPECT_EQ((*image)[31][63], hvn::Color(0, 0, 0, 0));
    EXPECT_EQ((*image)[1][1], hvn::Color(4, 6, 40, 255)) << "only exact matches are keyed";

    // Acquire twice, release once: the image survives; the second release deletes it.
    texture.Acquire();
    texture.Release();
    EXPECT_NE(texture.GetImage(), nullptr);
    texture.Release();
    EXPECT_EQ(texture.GetImage(), nullptr);
    EXPECT_EQ(texture.LoadCount(), 0);
    texture.Release();
    EXPECT_EQ(texture.LoadCount(), 0) << "releasing more than acquired changes nothing";

    // The bytes stayed: the image can be made again, and a later save still carries them.
    texture.Acquire();
    texture.Finish();
    ASSERT_NE(texture.GetImage(), nullptr);
    EXPECT_EQ(texture.GetImage()->width(), 64);
    QD_NODE node;
    texture.Save(node);
    ASSERT_NE(node.Find("MEMORY"), nullptr);
    EXPECT_EQ(node.Find("MEMORY")->Size(), png.size());
    texture.Release();
}

TEST_F(QD_TEXTURE_Test, ColourKeyVariants) {
    const Bytes png = qd_test::Encoded(qd_test::KeyedPicture(4, 4), hvn::ImageFormat::PNG);
    // corner is the expected pixel at [0][0], which is black in the picture, and other the one at
    // [1][1], which is 4, 6, 40. Keys are laid out as ARGB: 0xFF040628 means alpha 255, red 4,
    // green 6, blue 40 and clears the second pixel only.
    const struct {
        std::uint32_t key;
        hvn::Color corner;
        hvn::Color other;
    } cases[] = {
        {0x00000000u, hvn::Color(0, 0, 0, 255), hvn::Color(4, 6, 40, 255)},  // off: black stays
        {0xFF000000u, hvn::Color(0, 0, 0, 0), hvn::Color(4, 6, 40, 255)},    // opaque black
        {0xFF04062Au, hvn::Color(0, 0, 0, 255), hvn::Color(4, 6, 40, 255)},  // blue 42: no pixel
        {0xFF040628u, hvn::Color(0, 0, 0, 255), hvn::Color(0, 0, 0, 0)},     // ARGB order
        {0x00040628u, hvn::Color(0, 0, 0, 255), hvn::Color(4, 6, 40, 255)},  // alpha must match
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QD_TEXTURE texture;
        texture.IMAGENAME = "k.png";
        texture.Embed(png);
        // The key is applied while the image is made, so it has to be set before CreateImage.
        texture.COLORKEY = c.key;
        texture.CreateImage();
        ASSERT_NE(texture.GetImage(), nullptr);
        EXPECT_EQ((*texture.GetImage())[0][0], c.corner);
        EXPECT_EQ((*texture.GetImage())[1][1], c.other);
        // CreateImage was called without Acquire, so Clear does the tidying up instead of Release.
        texture.Clear();
    }
}

TEST_F(QD_TEXTURE_Test, UndecodableBytesAndNoBytes) {
    hvn::test::LogLines log;
    QD_TEXTURE texture;
    texture.IMAGENAME = "\x89\xE6.png";
    texture.SIZEX = 20.0f;
    texture.SIZEY = 10.0f;
    // With no bytes there is no image object at all, and the failure is logged with the name
    // converted from code page 932.
    texture.CreateImage();
    EXPECT_EQ(texture.GetImage(), nullptr);
    EXPECT_EQ(log.lines(hvn::LogKind::Fail), hvn::Array<hvn::String>{U"TEXTURE ERROR画.png"});

    // Bytes that are no image: an empty image, sizes 0, inverses left finite.
    QD_NODE node;
    node.WriteFloat("SIZEX", 20.0f);
    node.WriteFloat("SIZEY", 10.0f);
    node.WriteString("IMAGENAME", "junk.png");
    node.WriteBool("BUILDIN", true);
    node.WriteInt("MEMORYSIZE", 4);
    node.WriteArray("MEMORY", "junk", 4);
    texture.Load(node);
    texture.Acquire();
    texture.Finish();
    // Undecodable bytes differ from absent ones: the image exists but is empty, so a null check
    // alone does not show that a picture was loaded.
    ASSERT_NE(texture.GetImage(), nullptr);
    EXPECT_TRUE(texture.GetImage()->isEmpty());
    EXPECT_EQ(texture.SIZEX, 0.0f);
    // The inverses keep the values that Load derived from 20 and 10, since inverting the new size
    // 0 would divide by zero.
    EXPECT_FLOAT_EQ(texture.invSizeX, 0.05f);
    EXPECT_FLOAT_EQ(texture.invSizeY, 0.1f);
    texture.Release();
}

TEST_F(QD_TEXTURE_Test, ExternalImageFromAMountedArchive) {
    const Bytes bmp = qd_test::Encoded(qd_test::KeyedPicture(8, 4), hvn::ImageFormat::BMP);
    // Serves the reads in the background; without it the wait below would depend on some other
    // code completing the read.
    QD_LOADER::Start();
    MountArchive("game.dat", {{"img/\x89\xE6.bmp", bmp}});

    QD_TEXTURE texture;
    texture.IMAGENAME = "img/\x89\xE6.bmp";
    texture.COLORKEY = 0;
    // The second round shows that the last release leaves the texture able to read the same file
    // again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        texture.Acquire();
        // Format and size are known as soon as Acquire returns, before the wait for the bytes.
        EXPECT_EQ(texture.format, hvn::ImageFormat::BMP);
        EXPECT_EQ(texture.MEMORYSIZE, static_cast<std::int32_t>(bmp.size()));
        WaitReady(texture);
        EXPECT_EQ(texture.Request(), -1);
        ASSERT_EQ(texture.Bytes().size(), bmp.size());
        EXPECT_EQ(std::memcmp(texture.Bytes().data(), bmp.data(), bmp.size()), 0);
        texture.Finish();
        ASSERT_NE(texture.GetImage(), nullptr);
        EXPECT_EQ(texture.GetImage()->size(), hvn::Point(8, 4));
        // With COLORKEY 0 the black corner stays opaque.
        EXPECT_EQ((*texture.GetImage())[0][0], hvn::Color(0, 0, 0, 255));
        texture.Release();
        EXPECT_EQ(texture.GetImage(), nullptr);
        EXPECT_TRUE(texture.Bytes().empty()) << "an external image's bytes go with the last release";
    }

    // A name no archive holds: ready at once, no bytes, no image.
    QD_TEXTURE missing;
    missing.IMAGENAME = "img/none.png";
    missing.Acquire();
    EXPECT_EQ(missing.MEMORYSIZE, 0);
    EXPECT_TRUE(missing.IsReady());
    missing.Finish();
    EXPECT_EQ(missing.GetImage(), nullptr);
    missing.Release();
}

TEST_F(QD_TEXTURE_Test, ReleaseWhileLoadingWaitsForTheRead) {
    // The loader thread is not running: the read stays pending until someone serves it.
    MountArchive("game.dat", {{"a.png", qd_test::Encoded(qd_test::KeyedPicture(2, 2), hvn::ImageFormat::PNG)}});
    QD_TEXTURE texture;
    texture.IMAGENAME = "a.png";
    texture.Acquire();
    EXPECT_GT(texture.Request(), 0);
    // Release has to return with no read outstanding. As no loader thread runs here, merely
    // waiting for one would hang the test.
    texture.Release();
    EXPECT_EQ(texture.Request(), -1);
    EXPECT_EQ(texture.LoadCount(), 0);
}

TEST_F(QD_TEXTURE_Test, LoadCaptureReadsTheNumberedPicture) {
    std::filesystem::create_directory(m_dir / "capture");
    // The number is padded to three digits, so capture 7 is cap007.png.
    WriteFile("capture/cap007.png", qd_test::Encoded(qd_test::KeyedPicture(6, 3), hvn::ImageFormat::PNG));
    const std::filesystem::path previous = std::filesystem::current_path();
    // LoadCapture looks for the capture folder relative to the working directory, so that is
    // switched to the test's own folder for both calls.
    std::filesystem::current_path(m_dir);
    QD_TEXTURE texture;
    texture.LoadCapture(7);
    QD_TEXTURE missing;
    missing.LoadCapture(8);
    // Restored before the first ASSERT, because a failing one leaves the function and later tests
    // would run in the wrong directory.
    std::filesystem::current_path(previous);

    ASSERT_NE(texture.GetImage(), nullptr);
    EXPECT_EQ(texture.SIZEX, 6.0f);
    EXPECT_FLOAT_EQ(texture.invSizeY, 1.0f / 3.0f);
    EXPECT_EQ((*texture.GetImage())[0][0], hvn::Color(0, 0, 0, 255)) << "captures are not keyed";
    // A missing capture still yields an image object, only an empty one, unlike a missing external
    // image, which yields null.
    ASSERT_NE(missing.GetImage(), nullptr);
    EXPECT_TRUE(missing.GetImage()->isEmpty());
    texture.Clear();
    missing.Clear();
}
