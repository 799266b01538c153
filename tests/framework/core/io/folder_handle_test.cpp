#include "framework/core/io/folder_handle.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "framework/core/io/atomic_write.hpp"
#include "tests/framework/core/scratch_folder.hpp"

namespace folder_handle_test {

namespace fs = std::filesystem;
using hvn::FileSystem::FolderHandle;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

bool WriteIn(const FolderHandle& folder, const std::string& name, const std::string& text) {
    return hvn::FileSystem::WriteAtomicallyIn(folder, name, [&](int fd) {
        return hvn::FileSystem::WriteAll(fd, text.data(), text.size());
    });
}

// The parts are walked one at a time: made when asked, and a link, a file or ".." anywhere on the
// way refused with its own errno and the parts walked up to it.
TEST(FolderHandle, OpensBeneathPartByPartAndRefusesALinkAnywhereOnTheWay) {
    hvn::test::ScratchFolder scratch;
    const fs::path root = scratch.native("game");
    const fs::path outside = scratch.native("outside");
    fs::create_directories(root / "a" / "b");
    fs::create_directories(outside);
    fs::create_symlink(outside, root / "link");
    fs::create_symlink(outside, root / "a" / "b" / "last");
    std::ofstream(root / "file") << "not a folder";
    const FolderHandle game = FolderHandle::OpenNamed(root.string(), false);
    ASSERT_TRUE(game.Valid());
    struct Case {
        const char* path;
        int error; // 0: opened
        const char* stopped;
    };
    const Case cases[] = {
        {"a/b", 0, ""},           {"./a//b/", 0, ""},         {"made/on/the/way", 0, ""},
        {"link", ELOOP, "link"},  {"link/x", ELOOP, "link"},  {"a/b/last", ELOOP, "a/b/last"},
        {"file/x", ENOTDIR, "file"}, {"a/../a", EXDEV, "a/.."}, {"..", EXDEV, ".."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string stopped;
        errno = 0;
        const FolderHandle held = game.OpenBeneath(c.path, true, &stopped);
        EXPECT_EQ(held.Valid(), c.error == 0);
        if (c.error != 0) {
            EXPECT_EQ(errno, c.error);
            EXPECT_EQ(stopped, c.stopped);
        }
    }
    EXPECT_TRUE(fs::is_directory(root / "made" / "on" / "the" / "way"));
    EXPECT_TRUE(Names(outside).empty()) << "something was made through a link";
    // Not made when not asked.
    EXPECT_FALSE(game.OpenBeneath("absent", false).Valid());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fs::exists(root / "absent"));
}

// A name is one part taken byte for byte: backslashes and dots in it are characters, never
// separators, so a folder named "g\..\..\x" is that one folder.
TEST(FolderHandle, ABackslashIsACharacterOfAName) {
    hvn::test::ScratchFolder scratch;
    const fs::path root = scratch.native("game");
    fs::create_directories(root);
    const FolderHandle game = FolderHandle::OpenNamed(root.string(), false);
    const std::string odd = "g\\..\\..\\x";
    const FolderHandle held = game.OpenBeneath(odd + "/savedata", true);
    ASSERT_TRUE(held.Valid());
    ASSERT_TRUE(WriteIn(held, "score.bin", "saved"));
    EXPECT_EQ(Names(root), (std::set<std::string>{odd}));
    EXPECT_EQ(Names(root / odd / "savedata"), (std::set<std::string>{"score.bin"}));
    // The calls on a name refuse more than one part.
    for (const char* name : {"a/b", "..", ".", "", "../score.bin"}) {
        SCOPED_TRACE(name);
        struct stat info {};
        EXPECT_EQ(held.Open(name, O_RDONLY), -1);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_FALSE(held.Stat(name, info));
        EXPECT_FALSE(held.Rename("score.bin", name));
        EXPECT_FALSE(held.Remove(name));
    }
    EXPECT_TRUE(fs::exists(root / odd / "savedata" / "score.bin"));
}

// A held folder stays the folder it opened: exchanged for a link to a folder outside, its writes,
// renames, listings and removals still happen in it, and nothing outside is made, changed or
// removed.
TEST(FolderHandle, AFolderSwappedForALinkKeepsItsWritesInTheFolderItOpened) {
    hvn::test::ScratchFolder scratch;
    const fs::path root = scratch.native("game");
    const fs::path outside = scratch.native("outside");
    fs::create_directories(root / "savedata");
    fs::create_directories(outside);
    std::ofstream(outside / "score.bin") << "the user's";
    std::ofstream(outside / "other") << "the user's other file";
    const FolderHandle game = FolderHandle::OpenNamed(root.string(), false);
    const FolderHandle saves = game.OpenBeneath("savedata", false);
    ASSERT_TRUE(saves.Valid());
    ASSERT_TRUE(WriteIn(saves, "other", "the game's"));
    fs::create_symlink(outside, root / "swap");
    ASSERT_EQ(::renameat2(AT_FDCWD, (root / "swap").c_str(), AT_FDCWD, (root / "savedata").c_str(), RENAME_EXCHANGE), 0);
    ASSERT_TRUE(fs::is_symlink(root / "savedata"));
    EXPECT_TRUE(WriteIn(saves, "score.bin", "the game's"));
    EXPECT_TRUE(saves.Rename("score.bin", "score.bin.bad", RENAME_NOREPLACE));
    EXPECT_TRUE(saves.Remove("other"));
    std::set<std::string> listed;
    EXPECT_TRUE(saves.List([&](std::string_view name, unsigned char) { return listed.insert(std::string(name)).second; }));
    EXPECT_EQ(listed, (std::set<std::string>{"score.bin.bad"}));
    EXPECT_EQ(Names(root / "swap"), (std::set<std::string>{"score.bin.bad"}));
    EXPECT_EQ(Names(outside), (std::set<std::string>{"score.bin", "other"}));
    std::ifstream in(outside / "score.bin");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's");
    // Opened again through the swapped name, the link is refused.
    EXPECT_FALSE(game.OpenBeneath("savedata", false).Valid());
    EXPECT_EQ(errno, ELOOP);
}

} // namespace folder_handle_test
