// 3D model records: storage, file listing and the reference-counted loading of the two files.
#include "QD/qd_model.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "archive_fixture.hpp"
#include "asset_test_support.hpp"
#include "mng_round_trip.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace {

// The model owns the texture through a unique_ptr, so the returned reference stays valid when a
// later call makes the vector grow. It ends with the model or when the texture is removed.
QD_TEXTURE& AddTexture(QD_MODEL& model, const std::string& name) {
    model.textures.push_back(std::make_unique<QD_TEXTURE>());
    model.textures.back()->IMAGENAME = name;
    return *model.textures.back();
}

} // namespace

TEST(QD_MODEL, SaveLoadSaveGivesTheSameBytes) {
    QD_MODEL model;
    model.GUID = 3;
    model.DAEFILE = "ship.dae";
    model.QDMAFILE = "ship.qdma";
    model.QDMDFILE = "ship.qdmd";
    model.TRS = {1, 2, 3, 90, 0, -45, 2, 2, 0.5f};
    model.clips = {{0, 30, 1}, {30, 10, 0}};
    QD_TEXTURE& external = AddTexture(model, "tex/hull.png");
    external.SIZEX = 64;
    external.SIZEY = 32;
    external.COLORKEY = 0;
    // The bytes start like a PNG file but hold no picture. That is enough here, because embedded
    // data only has to come back unchanged and is not decoded in this test.
    const std::uint8_t embedded[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    AddTexture(model, "tex/glass.png").Embed(embedded);
    const auto loaded = ExpectStableRoundTrip(model);
    EXPECT_EQ(loaded->TRS, model.TRS);
    ASSERT_EQ(loaded->clips.size(), 2u);
    EXPECT_EQ(loaded->clips[1].START, 30);
    EXPECT_EQ(loaded->clips[1].LENGTH, 10);
    ASSERT_EQ(loaded->textures.size(), 2u);
    EXPECT_EQ(loaded->textures[0]->IMAGENAME, "tex/hull.png");
    EXPECT_EQ(loaded->textures[0]->SIZEX, 64.0f);
    EXPECT_EQ(loaded->textures[0]->COLORKEY, 0u);
    EXPECT_FALSE(loaded->textures[0]->BUILDIN);
    EXPECT_TRUE(loaded->textures[1]->BUILDIN);
    EXPECT_EQ(std::vector<std::uint8_t>(loaded->textures[1]->Bytes().begin(), loaded->textures[1]->Bytes().end()),
              std::vector<std::uint8_t>(std::begin(embedded), std::end(embedded)));

    // A TEXNUM of 0 gives no textures, whatever "TEX" children the node holds.
    QD_NODE node;
    model.Save(node);
    node.WriteInt("TEXNUM", 0);
    QD_MODEL reloaded;
    reloaded.Load(node);
    EXPECT_TRUE(reloaded.textures.empty());
}

TEST(QD_MODEL, NewAndLoadedPlacementDiffer) {
    QD_PROJECT project;
    const auto* created = static_cast<QD_MODEL*>(project.CreateMng(QD_KIND_MODEL));
    EXPECT_EQ(created->TRS[6], 1.0f);
    QD_NODE node;
    // The key numbers count from 0, so TRS07 fills TRS[7] and leaves TRS[6] without a key. Load
    // then gives 0 there, not the 1 that the factory sets on a new model.
    node.WriteFloat("TRS07", 4.0f);
    QD_MODEL loaded;
    loaded.Load(node);
    EXPECT_EQ(loaded.TRS[6], 0.0f); // an absent scale reads as 0
    EXPECT_EQ(loaded.TRS[7], 4.0f);
}

// Five candidates give three entries: the embedded texture and the one without a name are left
// out, and the model file that is not named leaves no empty entry. The textures keep their order
// in the model.
TEST(QD_MODEL, CollectFilesListsNamedFilesThenTextures) {
    QD_MODEL model;
    model.QDMAFILE = "a.qdma";
    AddTexture(model, "t0.png");
    AddTexture(model, "t1.bmp");
    AddTexture(model, "inside.png").Embed(std::vector<std::uint8_t>{1}); // travels in the project data
    AddTexture(model, "");
    QD_FILE_LIST files;
    model.CollectFiles(files);
    EXPECT_EQ(files, (QD_FILE_LIST{"a.qdma", "t0.png", "t1.bmp"}));
}

TEST(QD_MODEL, FilesAreLoadedOnceAndFreedWithTheLastRelease) {
    const hvn::test::ScratchSubfolder scratch("qd_model");
    const std::filesystem::path& dir = scratch.path;
    const std::string a = (dir / "m.qdma").string(), d = (dir / "m.qdmd").string();
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the first Acquire reads it.
    std::ofstream(a, std::ios::binary) << "AAAA";
    std::ofstream(d, std::ios::binary) << "DDDDDD";

    QD_MODEL model;
    model.QDMAFILE = a;
    model.Acquire(); // one file unnamed: nothing happens
    EXPECT_EQ(model.AcquireCount(), 0);
    EXPECT_TRUE(model.IsReady());

    model.QDMDFILE = d;
    // The surplus Release must not push the count below 0. At -1, the two Acquires that follow
    // would only reach 1, and the first Release after them would already free the files.
    model.Release(); // at 0: nothing
    EXPECT_EQ(model.AcquireCount(), 0);
    model.Acquire();
    model.Acquire();
    ASSERT_TRUE(model.IsReady());
    EXPECT_EQ(model.Qdma().Size(), 4);
    EXPECT_EQ(model.Qdmd().Size(), 6);
    model.Release();
    EXPECT_NE(model.Qdma().Bytes(), nullptr);
    model.Release();
    EXPECT_EQ(model.Qdma().Bytes(), nullptr);
    EXPECT_EQ(model.Qdmd().Bytes(), nullptr);
    EXPECT_EQ(model.AcquireCount(), 0);
}

class QD_MODEL_Textures : public ArchiveFixture {
protected:
    hvn::test::TestEngine m_engine; // the image-format registry
};

// Acquire reads the bytes and Finish turns them into images, so GetImage stays null in between
// even though the model is ready. Two Acquires need two Releases, yet each texture is loaded just
// once, with the first of them.
TEST_F(QD_MODEL_Textures, AcquiredWithTheFilesAndImagesMadeByFinish) {
    QD_MODEL model;
    model.QDMAFILE = WriteFile("m.qdma", {1, 2});
    model.QDMDFILE = WriteFile("m.qdmd", {3});
    QD_TEXTURE& external = AddTexture(model, WriteFile("hull.png", qd_test::Encoded(qd_test::KeyedPicture(8, 4), hvn::ImageFormat::PNG)));
    QD_TEXTURE& builtIn = AddTexture(model, "glass.png");
    // The embedded picture is 2 by 6 and the external one 8 by 4, so sizes taken from the wrong
    // texture would be noticed; the inverse height expected below is 1/6.
    builtIn.Embed(qd_test::Encoded(qd_test::KeyedPicture(2, 6), hvn::ImageFormat::PNG));

    model.Acquire();
    model.Acquire();
    EXPECT_EQ(external.LoadCount(), 1) << "the textures are acquired once, with the first acquire";
    ASSERT_TRUE(model.IsReady());
    EXPECT_EQ(external.GetImage(), nullptr);
    model.Finish();
    ASSERT_NE(external.GetImage(), nullptr);
    ASSERT_NE(builtIn.GetImage(), nullptr);
    EXPECT_EQ(external.SIZEX, 8.0f);
    EXPECT_FLOAT_EQ(builtIn.invSizeY, 1.0f / 6.0f);
    EXPECT_EQ((*external.GetImage())[0][0], hvn::Color(0, 0, 0, 0)) << "a new texture keys out opaque black";

    model.Release();
    EXPECT_NE(external.GetImage(), nullptr);
    model.Release();
    // The last Release drops the images along with the loaded bytes, and the load count of the
    // external texture returns to 0.
    EXPECT_EQ(external.GetImage(), nullptr);
    EXPECT_EQ(builtIn.GetImage(), nullptr);
    EXPECT_EQ(external.LoadCount(), 0);
    EXPECT_TRUE(external.Bytes().empty());
    model.Release(); // at 0: nothing
    EXPECT_EQ(external.LoadCount(), 0);

    // Without both model files nothing is acquired, textures included.
    model.QDMDFILE.clear();
    model.Acquire();
    EXPECT_EQ(external.LoadCount(), 0);
    EXPECT_TRUE(model.IsReady());
}
