#include "tests/QD/archive_fixture.hpp"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <unistd.h>

#include "QD/qd_archive_index.hpp"
#include "QD/qd_hash.hpp"
#include "framework/core/base/error.hpp"

namespace archive_test {

using ArchiveWriter = ArchiveFixture;
using ArchiveMount = ArchiveFixture;
using ArchiveLookup = ArchiveFixture;
using ArchiveLoose = ArchiveFixture;

TEST_F(ArchiveWriter, WritesHeaderDirectoryAndInvertedData) {
    const Bytes project = {0x00, 0x01, 0xFF};
    const Bytes image = Image({{"project", project}, {"img/a.png", {0x10, 0x20}}});

    ASSERT_EQ(image.size(), 16u + 2 * 20 + 3 + 2);
    EXPECT_EQ(Word(image, 0), 0u);
    EXPECT_EQ(Word(image, 4), 2u);
    EXPECT_EQ(Word(image, 8), 2u);
    EXPECT_EQ(Word(image, 12), 0u);
    // key, size, second size, offset, flags
    EXPECT_EQ(Word(image, 16), QD_NameHash("project"));
    EXPECT_EQ(Word(image, 20), 3u);
    EXPECT_EQ(Word(image, 24), 0u);
    EXPECT_EQ(Word(image, 28), 56u);
    EXPECT_EQ(Word(image, 32), 0u);
    EXPECT_EQ(Word(image, 36), QD_NameHash("img/a.png"));
    EXPECT_EQ(Word(image, 40), 2u);
    EXPECT_EQ(Word(image, 48), 59u);
    EXPECT_EQ(Bytes(image.begin() + 56, image.end()), (Bytes{0xFF, 0xFE, 0x00, 0xEF, 0xDF}));
}

TEST_F(ArchiveWriter, WriteReplacesTheFileWholeAndReportsFailures) {
    QD_ARCHIVE_WRITER writer;
    writer.Add("a", Bytes{1, 2, 3});
    const std::string path = WriteFile("game.dat", Bytes(100, 0xAA));
    writer.Write(path);
    std::ifstream in(path, std::ios::binary);
    const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, writer.Image());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left behind";

    const std::string missing = PathOf("no/such/folder/game.dat");
    try {
        writer.Write(missing);
        FAIL() << "no error for an unwritable path";
    } catch (const hvn::Error& error) {
        const hvn::String expected = U"QD_ARCHIVE_WRITER::Write(): cannot create ";
        EXPECT_TRUE(error.message().startsWith(expected));
        EXPECT_NE(error.message().find(U"no/such/folder/game.dat.part-"), hvn::String::npos);
    }
}

TEST_F(ArchiveMount, CheckWordMustEqualEntryCount) {
    struct Case {
        std::uint32_t word0, check, word3;
        bool mounts;
    };
    const Case cases[] = {
        {0, 3, 0, true},
        {0xDEADBEEF, 3, 0x12345678, true},
        {7, 2, 9, false},
        {0, 4, 0, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        Bytes image = Image({{"a", {1}}, {"b", {2}}, {"c", {3}}});
        SetWord(image, 0, c.word0);
        SetWord(image, 4, c.check);
        SetWord(image, 12, c.word3);
        const std::string path = WriteFile("case" + std::to_string(n++) + ".dat", image);
        EXPECT_EQ(Mount(path), c.mounts) << "check word " << c.check;
    }
}

TEST_F(ArchiveMount, KeepsHeaderWordsAndDirectory) {
    Bytes image = Image({{"a", {1, 2}}, {"b", {3}}});
    SetWord(image, 12, 0x01020304);
    ASSERT_TRUE(Mount(WriteFile("game.dat", image)));
    std::lock_guard lock(QD_LOADER::Lock());
    ASSERT_EQ(QD_LOADER::Archives().size(), 1u);
    const QD_ARCHIVE& archive = *QD_LOADER::Archives().front();
    EXPECT_EQ(archive.Key(), QD_NameHash(archive.Path()));
    EXPECT_EQ(archive.CheckWord(), 2u);
    EXPECT_EQ(archive.Word3(), 0x01020304u);
    ASSERT_EQ(archive.EntryCount(), 2);
    EXPECT_EQ(QD_ARCHIVE::FindEntry(&archive, "b"), &archive.Entries()[1]);
    EXPECT_EQ(QD_ARCHIVE::FindEntry(&archive, "B"), nullptr);
}

TEST_F(ArchiveMount, SamePathTwiceAndMissingFile) {
    const std::string path = WriteFile("game.dat", Image({{"a", {1}}}));
    EXPECT_TRUE(Mount(path));
    EXPECT_FALSE(Mount(path));
    QD_ARCHIVE::Unmount(path.c_str());
    EXPECT_TRUE(Mount(path));

    EXPECT_FALSE(Mount(PathOf("missing.dat")));
    EXPECT_FALSE(Mount(m_dir.string())); // a folder is not an archive
}

// Damaged archives fail to mount and leave nothing registered; a directory size taken from the
// file is never allocated before it is checked against the file's size.
TEST_F(ArchiveMount, RejectsDamagedArchives) {
    const Bytes sound = Image({{"a", {1, 2, 3, 4}}, {"b", {5, 6}}});
    struct Case {
        const char* what;
        Bytes image;
    };
    std::vector<Case> cases;
    for (std::size_t size : {0u, 1u, 8u, 15u}) {
        cases.push_back({"short header", Bytes(sound.begin(), sound.begin() + size)});
    }
    {
        Bytes image = sound;
        SetWord(image, 4, 0x10000000);
        SetWord(image, 8, 0x10000000);
        cases.push_back({"count far beyond the file", image});
        SetWord(image, 4, 0xFFFFFFFF);
        SetWord(image, 8, 0xFFFFFFFF);
        cases.push_back({"largest count", image});
        SetWord(image, 4, 3);
        SetWord(image, 8, 3);
        cases.push_back({"directory one entry too long", image});
    }
    {
        Bytes image = sound;
        SetWord(image, 36 + 4, 3); // entry b: 3 bytes where 2 remain
        cases.push_back({"entry size past the end", image});
    }
    {
        Bytes image = sound;
        SetWord(image, 16 + 12, static_cast<std::uint32_t>(image.size())); // entry a starts at the end
        cases.push_back({"entry offset at the end", image});
        SetWord(image, 16 + 12, 0xFFFFFFF0);
        SetWord(image, 16 + 4, 0x20); // offset + size wraps in 32 bits
        cases.push_back({"entry offset wraps", image});
    }
    cases.push_back({"truncated data", Bytes(sound.begin(), sound.end() - 1)});

    int n = 0;
    for (const Case& c : cases) {
        const std::string path = WriteFile("damaged" + std::to_string(n++) + ".dat", c.image);
        EXPECT_FALSE(Mount(path)) << c.what;
    }
    std::lock_guard lock(QD_LOADER::Lock());
    EXPECT_TRUE(QD_LOADER::Archives().empty());
}

// The directory's entry count is bounded before anything is allocated or read by it: at the bound
// (a sparse file of empty entries) the archive mounts, one past it is refused by that count.
TEST_F(ArchiveMount, DirectoryListsAtMostTheMostEntries) {
    const auto header = [](std::uint32_t count) {
        Bytes image(16, 0);
        SetWord(image, 4, count);
        SetWord(image, 8, count);
        return image;
    };
    const std::string at = WriteFile("at.dat", header(QD_ARCHIVE::kMaxEntries));
    std::filesystem::resize_file(at, 16 + std::uint64_t{20} * QD_ARCHIVE::kMaxEntries);
    EXPECT_TRUE(Mount(at));

    const std::string past = WriteFile("past.dat", header(QD_ARCHIVE::kMaxEntries + 1));
    std::string reason;
    EXPECT_FALSE(QD_ARCHIVE::Mount(past.c_str(), &reason));
    EXPECT_EQ(reason, "archive directory lists 262145 entries, more than the 262144 an archive may hold");
}

TEST_F(ArchiveMount, EmptyArchiveMountsAndFindsNothing) {
    MountArchive("empty.dat", {});
    const std::string loose = WriteFile("a", Bytes(10, 1));
    QD_BUFFER slot;
    EXPECT_EQ(QD_ARCHIVE::GetFileSize(loose.c_str()), 0); // archives mounted: disk not consulted
    EXPECT_EQ(QD_ARCHIVE::Request(loose.c_str(), &slot, false), -1);
    EXPECT_EQ(QD_ARCHIVE::LoadFile(loose.c_str(), &slot), -1);
    EXPECT_EQ(slot, nullptr);
    std::lock_guard lock(QD_LOADER::Lock());
    EXPECT_EQ(QD_ARCHIVE::FindEntry(QD_LOADER::Archives().front().get(), ""), nullptr);
}

TEST_F(ArchiveLookup, EntryLoadsInvertedBack) {
    MountArchive("game.dat", {{"data/x.bin", {0x00, 0x01, 0xFF}}});
    EXPECT_EQ(QD_ARCHIVE::GetFileSize("data/x.bin"), 3);
    EXPECT_EQ(QD_ARCHIVE::GetFileSize("data\\x.bin"), 0);
    QD_BUFFER slot;
    const std::int32_t id = QD_ARCHIVE::LoadFile("data/x.bin", &slot);
    ASSERT_NE(id, -1);
    WaitFor(id);
    EXPECT_EQ(Contents(slot, 3), (Bytes{0x00, 0x01, 0xFF}));
}

// A head is read now, inverted back, at most what was asked and no more than the entry holds,
// with the entry's whole size; with no archive mounted, from a loose file.
TEST_F(ArchiveLookup, HeadsAreReadNowWithTheWholeSize) {
    const std::string loose = WriteFile("loose.bin", Bytes{7, 8, 9});
    Bytes head;
    std::uint64_t size = 0;
    ASSERT_TRUE(QD_ARCHIVE::ReadHead(loose.c_str(), 2, head, &size));
    EXPECT_EQ(head, (Bytes{7, 8}));
    EXPECT_EQ(size, 3u);
    MountArchive("game.dat", {{"data/x.bin", {0x00, 0x01, 0xFF, 0x10}}, {"y", {5}}});
    ASSERT_TRUE(QD_ARCHIVE::ReadHead("data/x.bin", 3, head, &size));
    EXPECT_EQ(head, (Bytes{0x00, 0x01, 0xFF}));
    EXPECT_EQ(size, 4u);
    ASSERT_TRUE(QD_ARCHIVE::ReadHead("y", 100, head));
    EXPECT_EQ(head, (Bytes{5}));
    EXPECT_FALSE(QD_ARCHIVE::ReadHead("missing", 100, head));
    EXPECT_TRUE(head.empty());
    EXPECT_FALSE(QD_ARCHIVE::ReadHead(loose.c_str(), 100, head)); // archives mounted: disk not consulted
}

TEST_F(ArchiveLookup, FirstMatchWins) {
    // Within one archive the first entry with a key wins; across archives the first mounted.
    MountArchive("one.dat", {{"x", {1, 1}}, {"x", {2, 2, 2}}});
    MountArchive("two.dat", {{"x", {3, 3, 3, 3}}, {"y", {4}}});
    EXPECT_EQ(QD_ARCHIVE::GetFileSize("x"), 2);
    EXPECT_EQ(QD_ARCHIVE::GetFileSize("y"), 1);
    QD_BUFFER slot;
    QD_ARCHIVE::Request("x", &slot, true);
    EXPECT_EQ(Contents(slot, 2), (Bytes{1, 1}));

    QD_ARCHIVE::Unmount(PathOf("one.dat").c_str());
    EXPECT_EQ(QD_ARCHIVE::GetFileSize("x"), 4);
    slot.reset();
    QD_ARCHIVE::Request("x", &slot, true);
    EXPECT_EQ(Contents(slot, 4), (Bytes{3, 3, 3, 3}));
}

// Names are hashed as the caller spells them (case and separators count) and, of the entries
// with one key, the first in directory order wins, also for different names of equal keys: the
// index answers every name as a walk of the directory does.
TEST_F(ArchiveLookup, IndexFindsWhatAWalkOfTheDirectoryFinds) {
    const std::vector<std::string> names = {"demo00.bin", "DEMO00.BIN", "Demo00.bin", "img/a.png",
                                            "img\\a.png", "img/a.png ", "", "x"};
    std::vector<std::pair<std::string, Bytes>> entries;
    for (std::size_t i = 0; i < 300; ++i) {
        // Each name many times over, in no order; an entry's size tells it apart.
        entries.push_back({names[(i * 7 + i / 11) % names.size()], Bytes(i + 1, 0)});
    }
    Bytes image = Image(entries);
    // Entries 40 and 3 take one more key, "collide", in that order of writing.
    SetWord(image, 16 + 20 * 40, QD_NameHash("collide"));
    SetWord(image, 16 + 20 * 3, QD_NameHash("collide"));
    ASSERT_TRUE(Mount(WriteFile("game.dat", image)));

    std::vector<std::string> asked = names;
    asked.insert(asked.end(), {"collide", "demo01.bin", "IMG/A.PNG"});
    for (const std::string& name : asked) {
        const std::shared_ptr<const QD_ARCHIVE> archive = [] {
            std::lock_guard lock(QD_LOADER::Lock());
            return QD_LOADER::Archives().front();
        }();
        const QD_ARCHIVE_ENTRY* walked = nullptr;
        for (const QD_ARCHIVE_ENTRY& entry : archive->Entries()) {
            if (entry.key == QD_NameHash(name)) {
                walked = &entry;
                break;
            }
        }
        {
            std::lock_guard lock(QD_LOADER::Lock());
            EXPECT_EQ(QD_ARCHIVE::FindEntry(archive.get(), name), walked) << name;
        }
        EXPECT_EQ(QD_ARCHIVE::GetFileSize(name.c_str()), walked != nullptr ? static_cast<std::int32_t>(walked->size) : 0)
            << name;
    }
    EXPECT_EQ(QD_ARCHIVE::GetFileSize("collide"), 4) << "entry 3";
    EXPECT_EQ(QD_ARCHIVE::GetFileSize("demo00.bin"), 1) << "entry 0";
}

// The title asks for 100 demo names a step. Three steps of them, each name's size and then its
// bytes, in a directory of 16,384 entries that name none of them, look at a binary search's keys
// (15, and one to see that the key found is the one asked), not every entry's.
TEST_F(ArchiveLookup, NamesAreFoundWithoutWalkingTheDirectory) {
    constexpr std::uint32_t kEntries = 16384;
    std::vector<std::string> demos;
    std::set<std::uint32_t> demoKeys;
    for (std::int32_t d = 0; d < 100; ++d) {
        char name[16];
        std::snprintf(name, sizeof name, "demo%02d.bin", d);
        demos.emplace_back(name);
        demoKeys.insert(QD_NameHash(name));
    }
    Bytes image(16 + 20 * kEntries, 0);
    SetWord(image, 4, kEntries);
    SetWord(image, 8, kEntries);
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        std::uint32_t key = i * 2654435761u;
        if (demoKeys.count(key) != 0) key ^= 1;
        SetWord(image, 16 + 20 * i, key);
    }
    ASSERT_TRUE(Mount(WriteFile("many.dat", image)));

    const std::uint64_t before = QD_ARCHIVE_INDEX::KeysExamined();
    std::uint64_t lookups = 0;
    for (std::int32_t step = 0; step < 3; ++step) {
        for (const std::string& name : demos) {
            QD_BUFFER slot;
            EXPECT_EQ(QD_ARCHIVE::GetFileSize(name.c_str()), 0);
            EXPECT_EQ(QD_ARCHIVE::Request(name.c_str(), &slot, true), -1);
            lookups += 2;
        }
    }
    EXPECT_LE(QD_ARCHIVE_INDEX::KeysExamined() - before, lookups * 16);
}

TEST_F(ArchiveLookup, CallerBufferIsFilledInPlace) {
    MountArchive("game.dat", {{"x", {7, 8, 9}}});
    QD_BUFFER slot = std::make_unique<std::uint8_t[]>(8);
    const std::uint8_t* buffer = slot.get();
    QD_ARCHIVE::Request("x", &slot, true);
    EXPECT_EQ(slot.get(), buffer);
    EXPECT_EQ(Contents(slot, 4), (Bytes{7, 8, 9, 0}));
}

TEST_F(ArchiveLookup, UnknownNameLeavesSlotAlone) {
    MountArchive("game.dat", {{"x", {1}}});
    QD_BUFFER slot = std::make_unique<std::uint8_t[]>(1);
    const std::uint8_t* buffer = slot.get();
    EXPECT_EQ(QD_ARCHIVE::Request("nothing", &slot, true), -1);
    EXPECT_EQ(QD_ARCHIVE::LoadFile("nothing", &slot), -1);
    EXPECT_EQ(slot.get(), buffer);
    EXPECT_EQ(QD_ARCHIVE::GetFileSize("nothing"), 0);
}

TEST_F(ArchiveLoose, ReadsDiskFilesWhenNothingIsMounted) {
    const Bytes ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF};
    const std::string file = WriteFile("ten.bin", ten);
    const std::string empty = WriteFile("empty.bin", {});
    const std::string missing = PathOf("missing.bin");

    EXPECT_EQ(QD_ARCHIVE::GetFileSize(file.c_str()), 10);
    EXPECT_EQ(QD_ARCHIVE::GetFileSize(empty.c_str()), 0);
    EXPECT_EQ(QD_ARCHIVE::GetFileSize(missing.c_str()), -1);
    EXPECT_EQ(QD_ARCHIVE::GetFileSize(m_dir.string().c_str()), -1);

    QD_BUFFER slot;
    EXPECT_EQ(QD_ARCHIVE::LoadFile(file.c_str(), &slot), -1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(Contents(slot, 10), ten); // as stored: loose files are not inverted

    for (const std::string& path : {missing, empty}) {
        slot = std::make_unique<std::uint8_t[]>(4);
        EXPECT_EQ(QD_ARCHIVE::LoadFile(path.c_str(), &slot), -1);
        EXPECT_EQ(slot, nullptr) << path;
    }
    // Requests go to archives only.
    EXPECT_EQ(QD_ARCHIVE::Request(file.c_str(), &slot, true), -1);
}

} // namespace archive_test
