// 3D model records: storage, file listing and the reference-counted loading of the two files.
#include "QD/qd_model.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "mng_round_trip.hpp"

TEST(QD_MODEL, SaveLoadSaveGivesTheSameBytes) {
    QD_MODEL model;
    model.GUID = 3;
    model.DAEFILE = "ship.dae";
    model.QDMAFILE = "ship.qdma";
    model.QDMDFILE = "ship.qdmd";
    model.TRS = {1, 2, 3, 90, 0, -45, 2, 2, 0.5f};
    model.clips = {{0, 30, 1}, {30, 10, 0}};
    const auto loaded = ExpectStableRoundTrip(model);
    EXPECT_EQ(loaded->TRS, model.TRS);
    ASSERT_EQ(loaded->clips.size(), 2u);
    EXPECT_EQ(loaded->clips[1].START, 30);
    EXPECT_EQ(loaded->clips[1].LENGTH, 10);
}

TEST(QD_MODEL, NewAndLoadedPlacementDiffer) {
    QD_PROJECT project;
    const auto* created = static_cast<QD_MODEL*>(project.CreateMng(QD_KIND_MODEL));
    EXPECT_EQ(created->TRS[6], 1.0f);
    QD_NODE node;
    node.WriteFloat("TRS07", 4.0f);
    QD_MODEL loaded;
    loaded.Load(node);
    EXPECT_EQ(loaded.TRS[6], 0.0f); // an absent scale reads as 0
    EXPECT_EQ(loaded.TRS[7], 4.0f);
}

TEST(QD_MODEL, CollectFilesListsNamedFiles) {
    QD_MODEL model;
    model.QDMAFILE = "a.qdma";
    QD_FILE_LIST files;
    model.CollectFiles(files);
    EXPECT_EQ(files, QD_FILE_LIST{"a.qdma"});
}

TEST(QD_MODEL, FilesAreLoadedOnceAndFreedWithTheLastRelease) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qd_model_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string a = (dir / "m.qdma").string(), d = (dir / "m.qdmd").string();
    std::ofstream(a, std::ios::binary) << "AAAA";
    std::ofstream(d, std::ios::binary) << "DDDDDD";

    QD_MODEL model;
    model.QDMAFILE = a;
    model.Acquire(); // one file unnamed: nothing happens
    EXPECT_EQ(model.AcquireCount(), 0);
    EXPECT_TRUE(model.IsReady());

    model.QDMDFILE = d;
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
    std::filesystem::remove_all(dir);
}
