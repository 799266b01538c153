/*
 * Checks the path and file functions: splitting and resolving paths, queries, creating and
 * removing, the trash, and the per-user folders. Most tests work in a scratch folder, which also
 * points XDG_DATA_HOME into itself, so trash and data paths land there. Paths found in the
 * embedded table are tried beside disk paths, since both begin with a slash. Tests that change
 * HOME, the password lookup or the current folder put them back, because this state belongs to the
 * whole process.
 */
#include "framework/core/io/file_system.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/core/base/error.hpp"
#include "framework/core/io/path_failure.hpp"
#include "framework/core/io/xdg.hpp"
#include "tests/framework/core/scratch_folder.hpp"
#include "tests/support/ordinary_user.hpp"

using hvn::FilePath;
using hvn::String;
using hvn::test::ScratchFolder;
using hvn::test::WriteFileBytes;
namespace FileSystem = hvn::FileSystem;

namespace file_system_test {

// Converts to UTF-8, the form in which the expected texts and native paths are written.
std::string U8(const String& s) { return hvn::Unicode::ToUTF8(s); }

// One path and the parts expected of it. The extension has no dot and is in lower case; the base
// name is the file name without its last extension.
struct DissectionCase {
    const char32_t* path;
    const char* fileName;
    const char* baseName;
    const char* extension;
};

TEST(FileSystemDissection, TableOfPaths) {
    // The last dot decides: "archive.tar.gz" gives "archive.tar" and "gz", and ".profile" has an
    // empty base name. A trailing slash is dropped before the name is taken, so "dir/sub/" gives
    // "sub". A backslash stays part of the file name.
    const DissectionCase cases[] = {
        {U"", "", "", ""},
        {U"readme", "readme", "readme", ""},
        {U"dir/sub/", "sub", "sub", ""},
        {U"a/b/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz"},
        {U"a/.profile", ".profile", "", "profile"},
        {U"a.dir/file", "file", "file", ""},
        {U"a.dir\\file", "a.dir\\file", "a", ""},
        {U"name.", "name.", "name", ""},
        {U"Photo.PNG", "Photo.PNG", "Photo", "png"},
        {U"/usr/lib/x.so", "x.so", "x", "so"},
        // An embedded path is not a disk path: dissection gives nothing.
        {U"/test/Hello.txt", "", "", ""},
    };
    for (const DissectionCase& c : cases) {
        // Names the path in a failure message, as the checks in the loop share their lines.
        SCOPED_TRACE(U8(c.path));
        EXPECT_EQ(U8(FileSystem::FileName(c.path)), c.fileName);
        EXPECT_EQ(U8(FileSystem::BaseName(c.path)), c.baseName);
        EXPECT_EQ(U8(FileSystem::Extension(c.path)), c.extension);
    }
}

TEST(FileSystemPaths, FullPathResolvesAgainstTheCurrentFolderAndMarksFolders) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.native("dir"));
    const FilePath cwd = FileSystem::CurrentDirectory();
    ASSERT_TRUE(cwd.endsWith(U'/'));

    // An existing folder gains a trailing slash. A missing path gets none of its own, as the next
    // check shows, but keeps one it was given.
    EXPECT_EQ(FileSystem::FullPath(scratch / U"dir"), scratch / U"dir/");
    EXPECT_EQ(FileSystem::FullPath(scratch / U"dir/../dir/./missing.txt"), scratch / U"dir/missing.txt");
    EXPECT_EQ(FileSystem::FullPath(scratch / U"not-there/"), scratch / U"not-there/");
    EXPECT_EQ(FileSystem::FullPath(U"relative.txt"), cwd + U"relative.txt");
    // Empty stays empty and does not become the current folder.
    EXPECT_EQ(FileSystem::FullPath(U""), U"");
    EXPECT_EQ(FileSystem::FullPath(U"/TEST/hello.TXT"), U"/TEST/hello.TXT");
    // Backslashes separate before the dots resolve: a backslash spelling of ".." steps up, as it
    // does for the caller that checked it so, and is never made a ".." step by the resolution.
    EXPECT_EQ(FileSystem::FullPath(scratch / U"dir\\..\\dir\\.\\missing.txt"), scratch / U"dir/missing.txt");
    // With the backslashes turned, this is "dir/./../././score.bin": the one ".." cancels "dir".
    EXPECT_EQ(FileSystem::FullPath(scratch / U"dir/.\\..\\.\\./score.bin"), scratch / U"score.bin");
}

TEST(FileSystemPaths, ParentPathClimbsLevels) {
    FilePath full;
    // Level 0 is the folder that holds the path, and each further level climbs one more. The
    // optional last argument receives the resolved path.
    EXPECT_EQ(FileSystem::ParentPath(U"/a/b/c.txt", 0, &full), U"/a/b/");
    EXPECT_EQ(full, U"/a/b/c.txt");
    EXPECT_EQ(FileSystem::ParentPath(U"/a/b/c.txt", 1), U"/a/");
    // The trailing slash does not count as a level: the parent of "/a/b/" is "/a/", not "/a/b/".
    EXPECT_EQ(FileSystem::ParentPath(U"/a/b/", 0), U"/a/");
    EXPECT_EQ(FileSystem::ParentPath(U"/c.txt", 0), U"/");
    // Climbing above the root gives an empty path, so callers can tell it from "/" itself.
    EXPECT_EQ(FileSystem::ParentPath(U"/c.txt", 1), U"");
    EXPECT_EQ(FileSystem::ParentPath(U"", 0), U"");
    EXPECT_EQ(FileSystem::ParentPath(U"/test/Hello.txt", 0), U"");
}

TEST(FileSystemQueries, ExistsIsFileAndSize) {
    ScratchFolder scratch;
    WriteFileBytes(scratch.native("f/one.bin"), std::string(10, 'x'));
    WriteFileBytes(scratch.native("f/sub/two.bin"), std::string(32, 'y'));
    // The link leads back to a folder above it, so a size count that followed it would go round.
    // Without it, "f" holds 10 + 32 = 42 bytes.
    std::filesystem::create_symlink(scratch.native("f"), scratch.native("f/sub/loop"));

    EXPECT_TRUE(FileSystem::Exists(scratch / U"f"));
    EXPECT_FALSE(FileSystem::IsFile(scratch / U"f"));
    EXPECT_TRUE(FileSystem::IsFile(scratch / U"f/one.bin"));
    EXPECT_FALSE(FileSystem::Exists(scratch / U"missing"));
    EXPECT_FALSE(FileSystem::Exists(U""));

    EXPECT_EQ(FileSystem::Size(scratch / U"f/one.bin"), 10);
    // Subfolders count; the link back up is not followed.
    EXPECT_EQ(FileSystem::Size(scratch / U"f"), 42);
    // A link counts as 0 even when its target is a folder with content.
    EXPECT_EQ(FileSystem::Size(scratch / U"f/sub/loop"), 0);
    EXPECT_EQ(FileSystem::Size(scratch / U"missing"), 0);
}

// A path the system cannot look at is a failure, not absence: the plain queries throw the
// framework's error, whose message names the part of the path at fault; the error_code forms say
// false and why; the text functions answer without throwing.
void ExpectFailureNamed(const FilePath& path, const std::string& said) {
    SCOPED_TRACE(U8(path));
    try {
        FileSystem::Exists(path);
        // Reached only if Exists returned. Without this line a missing throw would pass unnoticed.
        ADD_FAILURE() << "Exists did not throw";
    } catch (const hvn::FileSystemError& error) {
        EXPECT_EQ(U8(error.message()), said);
    }
    EXPECT_THROW(FileSystem::IsFile(path), hvn::FileSystemError);
    std::error_code error;
    EXPECT_FALSE(FileSystem::Exists(path, error));
    EXPECT_TRUE(error);
    // The text must be the same as the message of the thrown error, so both forms tell the user
    // the same thing.
    EXPECT_EQ(U8(FileSystem::DescribeFailure(path, error)), said);
    // Cleared so that the check after the next call sees an error set by IsFile, not the one left
    // by Exists.
    error.clear();
    EXPECT_FALSE(FileSystem::IsFile(path, error));
    EXPECT_TRUE(error);
    FilePath full;
    EXPECT_NO_THROW(full = FileSystem::FullPath(path));
    // A path that cannot be looked at comes back unchanged, so callers of this helper must pass
    // one that is already absolute and free of dots.
    EXPECT_EQ(full, path);
    EXPECT_NO_THROW(FileSystem::ParentPath(path));
}

TEST(FileSystemQueries, APathThatCannotBeLookedAtIsAnErrorNamingItsFault) {
    ScratchFolder scratch;
    const std::string root = U8(scratch.path());
    // The link points to itself, so resolving it never ends at a file.
    std::filesystem::create_symlink(scratch.native("loop"), scratch.native("loop"));
    const std::string longName(300, 'n');
    // Each part has 200 bytes, within the limit of 255 for one name, so only the total length is
    // at fault.
    std::string longPath = root + "long";
    while (longPath.size() < 5000) longPath += "/" + std::string(200, 'p');
    // The message names the part at fault, not the whole path asked for: "loop/cache/file" is
    // blamed on "loop".
    struct Case {
        std::string path;
        std::string said;
    };
    // Long texts are quoted as their first 80 bytes, "…" and their last 32. The name is all 'n',
    // so its first 32 bytes serve as its last 32. For the path, longName plus "/file" has 305
    // bytes, so its last 32 start at 273.
    const Case cases[] = {
        {root + "loop", "\"" + root + "loop\" is a link loop"},
        {root + "loop/cache/file", "\"" + root + "loop\" is a link loop"},
        {root + longName + "/file",
         "the name \"" + longName.substr(0, 80) + "…" + longName.substr(0, 32) + "\" in \"" +
             (root + longName + "/file").substr(0, 80) + "…" + (longName + "/file").substr(305 - 32) +
             "\" is too long: 300 bytes, the system takes at most 255"},
        {longPath, "the path \"" + longPath.substr(0, 80) + "…" + longPath.substr(longPath.size() - 32) +
                       "\" is too long: " + std::to_string(longPath.size()) + " bytes, the system takes at most 4095"},
    };
    for (const Case& c : cases) ExpectFailureNamed(hvn::Unicode::FromUTF8(c.path), c.said);
    // The link itself is looked at: it is no file, and its size is 0.
    EXPECT_EQ(FileSystem::Size(scratch / U"loop"), 0);
}

TEST(FileSystemQueries, AFolderThatCannotBeReadIsAnErrorNamingIt) {
    ScratchFolder scratch;
    // Permission bits do not stop root, so a mode of 0 would prove nothing there; the body has to
    // run as an ordinary user.
    hvn::test::AsOrdinaryUser(scratch.native(""), [&] {
        std::filesystem::create_directories(scratch.native("locked/inside"));
        ::chmod(scratch.native("locked").c_str(), 0);
        // The folder named is the locked one, without a trailing slash, although the path goes two
        // levels deeper. A failed EXPECT does not leave the body, so the mode is still put back
        // afterwards.
        ExpectFailureNamed(scratch / U"locked/inside/file",
                           "the folder \"" + U8(scratch / U"locked") + "\" cannot be read (permission denied)");
        ::chmod(scratch.native("locked").c_str(), 0755);
    });
}

TEST(FileSystemEmbedded, TableNamesWinOnlyWhenPresent) {
    // Names compare without regard to ASCII case.
    EXPECT_TRUE(FileSystem::IsResource(U"/test/Hello.txt"));
    EXPECT_TRUE(FileSystem::IsResource(U"/TEST/hello.TXT"));
    EXPECT_FALSE(FileSystem::IsResource(U"test/Hello.txt"));
    EXPECT_FALSE(FileSystem::IsResource(U"/test/absent.txt"));
    EXPECT_TRUE(FileSystem::Exists(U"/test/Hello.txt"));
    EXPECT_TRUE(FileSystem::IsFile(U"/test/hello.txt"));
    // The same 44 bytes as Hello in binary_reader_test.cpp; changing the embedded file means
    // changing both.
    EXPECT_EQ(FileSystem::Size(U"/test/Hello.txt"), 44);

    // A '/' path the table does not hold is an ordinary absolute path.
    EXPECT_TRUE(FileSystem::Exists(U"/tmp"));
    EXPECT_FALSE(FileSystem::IsResource(U"/tmp"));
    EXPECT_EQ(FileSystem::FullPath(U"/tmp"), U"/tmp/");

    // A name in the table is returned as it is. Otherwise a slash is put in front:
    // "test/Hello.txt" becomes the table's "/test/Hello.txt", while the absent "/test/absent.txt"
    // ends up with two slashes.
    EXPECT_EQ(hvn::Resource(U"/test/Hello.txt"), U"/test/Hello.txt");
    EXPECT_EQ(hvn::Resource(U"test/Hello.txt"), U"/test/Hello.txt");
    EXPECT_EQ(hvn::Resource(U"/test/absent.txt"), U"//test/absent.txt");

    // Embedded files can be neither turned into folders nor removed.
    EXPECT_FALSE(FileSystem::CreateDirectories(U"/test/Hello.txt"));
    EXPECT_FALSE(FileSystem::Remove(U"/test/Hello.txt"));
}

TEST(FileSystemChanges, CreateDirectoriesAndRemove) {
    ScratchFolder scratch;
    EXPECT_TRUE(FileSystem::CreateDirectories(scratch / U"a/b/c/"));
    EXPECT_TRUE(FileSystem::CreateDirectories(scratch / U"a/b/c")); // already there
    WriteFileBytes(scratch.native("a/file"), "x");
    // "a/file" is a plain file, so no folder can be made beneath it.
    EXPECT_FALSE(FileSystem::CreateDirectories(scratch / U"a/file/sub"));
    EXPECT_FALSE(FileSystem::CreateDirectories(U""));

    WriteFileBytes(scratch.native("a/b/c/deep.txt"), "deep");
    // Removes the folder together with what it holds.
    EXPECT_TRUE(FileSystem::Remove(scratch / U"a/b"));
    EXPECT_FALSE(FileSystem::Exists(scratch / U"a/b"));
    EXPECT_TRUE(FileSystem::Remove(scratch / U"a/file"));
    // Removing what is already gone reports false, not success.
    EXPECT_FALSE(FileSystem::Remove(scratch / U"a/file"));
    EXPECT_FALSE(FileSystem::Remove(U""));
}

TEST(FileSystemChanges, RemoveWithUndoMovesToTheTrash) {
    ScratchFolder scratch;
    WriteFileBytes(scratch.native("keep.txt"), "first");
    // The second argument asks for a removal that can be undone. The trash lies under
    // XDG_DATA_HOME, here inside the scratch folder, so the user's own trash is not touched.
    ASSERT_TRUE(FileSystem::Remove(scratch / U"keep.txt", true));
    WriteFileBytes(scratch.native("keep.txt"), "second");
    ASSERT_TRUE(FileSystem::Remove(scratch / U"keep.txt", true));

    EXPECT_FALSE(FileSystem::Exists(scratch / U"keep.txt"));
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"data/Trash/files/keep.txt"), "first");
    // The name was taken by the first file, so the second gets ".2" and neither is lost.
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"data/Trash/files/keep.txt.2"), "second");
    const std::string info = hvn::test::ReadFileBytes(scratch / U"data/Trash/info/keep.txt.trashinfo");
    // The search stops at "DeletionDate=" because the value depends on when the test runs.
    EXPECT_NE(info.find("[Trash Info]\nPath=" + U8(scratch / U"keep.txt") + "\nDeletionDate="), std::string::npos);
}

// A folder path ends with "/": the folder itself goes to the trash under its own name, on a
// fresh trash and beside a leftover of the same name, and the trash's own folders stay.
TEST(FileSystemChanges, RemoveWithUndoOfAFolderPathEndingInSlash) {
    ScratchFolder scratch;
    WriteFileBytes(scratch.native("saves/score.bin"), "first");
    ASSERT_TRUE(FileSystem::Remove(scratch / U"saves/", true));
    EXPECT_FALSE(FileSystem::Exists(scratch / U"saves/"));
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"data/Trash/files/saves/score.bin"), "first");
    const std::string info = hvn::test::ReadFileBytes(scratch / U"data/Trash/info/saves.trashinfo");
    // The record holds the path without the trailing slash it was removed by.
    EXPECT_NE(info.find("Path=" + U8(scratch / U"saves") + "\n"), std::string::npos) << info;
    // Taking the text after the last slash of "saves/" as the name would give an empty one, and a
    // record called just ".trashinfo".
    EXPECT_FALSE(FileSystem::Exists(scratch / U"data/Trash/info/.trashinfo"));

    // A folder in the trash without its record is not replaced: the next name is taken.
    std::filesystem::remove(scratch.native("data/Trash/info/saves.trashinfo"));
    // "saves" is now free among the records but not among the files, so a search for a free name
    // has to look at both.
    WriteFileBytes(scratch.native("saves/score.bin"), "second");
    ASSERT_TRUE(FileSystem::Remove(scratch / U"saves/", true));
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"data/Trash/files/saves/score.bin"), "first");
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"data/Trash/files/saves.2/score.bin"), "second");
    // The root has no name to be stored under and must be refused.
    EXPECT_FALSE(FileSystem::Remove(U"/", true));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.native("data/Trash/files")));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.native("data/Trash/info")));
}

TEST(FileSystemFolders, SpecialFoldersFollowXdg) {
    ScratchFolder scratch; // sets XDG_DATA_HOME to <scratch>/data
    const FilePath data = scratch / U"data/";
    EXPECT_EQ(FileSystem::GetFolderPath(hvn::SpecialFolder::LocalAppData), data);
    EXPECT_EQ(FileSystem::TemporaryDirectoryPath(), data + U"Temp/");
    // The cache and the engine's license page share a numbered folder; an application's page lies
    // in a separate tree under its own name.
    EXPECT_EQ(hvn::EngineCacheDirectory(), data + U"Halvern/0.4.3.1/");
    EXPECT_EQ(hvn::detail::EngineLicensePagePath(), data + U"Halvern/0.4.3.1/Licenses.html");
    EXPECT_EQ(hvn::detail::AppLicensePagePath(U"Game"), data + U"HalvernApps/Game/Licenses.html");

}

// HOME set for one test, and the password database replaced by a fixed answer.
class HomeFolderTest : public testing::Test {
protected:
    // m_scratch is built before this body runs, so the relative XDG_DATA_HOME set here replaces
    // the scratch value. That forces the lookup to fall back to HOME.
    HomeFolderTest() {
        if (const char* home = std::getenv("HOME")) m_savedHome = home;
        ::setenv("XDG_DATA_HOME", "relative/data", 1); // relative: ignored
    }
    // The body runs before m_scratch is destroyed, so HOME and the lookup are reset first and
    // XDG_DATA_HOME last.
    ~HomeFolderTest() override {
        if (m_savedHome) ::setenv("HOME", m_savedHome->c_str(), 1);
        else ::unsetenv("HOME");
        hvn::detail::SetPasswordHomeLookup(nullptr);
    }

    // Fixed answers for the lookup: none (an empty string), an absolute home, and a relative one.
    static std::string NoPasswordHome() { return {}; }
    static std::string PasswordHome() { return "/passwd/home"; }
    static std::string RelativePasswordHome() { return "passwd/home"; }

    ScratchFolder m_scratch; // restores XDG_DATA_HOME
    // Empty means HOME was not set at all, which is restored differently from a HOME set to "".
    std::optional<std::string> m_savedHome;
};

TEST_F(HomeFolderTest, DataFolderComesFromHomeThenThePasswordDatabase) {
    // An absolute HOME wins. A relative or unset one gives way to the password entry:
    // "not-absolute" with "/passwd/home" gives "/passwd/home/.local/share/". If that is missing or
    // relative too, the result is empty.
    const struct {
        const char* home; // null: unset
        hvn::detail::PasswordHomeLookup passwordHome;
        const char* localAppData;
    } cases[] = {
        {"/home/player", &PasswordHome, "/home/player/.local/share/"},
        {"not-absolute", &PasswordHome, "/passwd/home/.local/share/"},
        {nullptr, &PasswordHome, "/passwd/home/.local/share/"},
        {nullptr, &RelativePasswordHome, ""},
        {"not-absolute", &NoPasswordHome, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home ? c.home : "(unset)");
        if (c.home) ::setenv("HOME", c.home, 1);
        else ::unsetenv("HOME");
        hvn::detail::SetPasswordHomeLookup(c.passwordHome);
        EXPECT_EQ(U8(FileSystem::GetFolderPath(hvn::SpecialFolder::LocalAppData)), c.localAppData);
    }
}

TEST_F(HomeFolderTest, UnknownHomeGivesRelativeFolders) {
    ::setenv("HOME", "not-absolute", 1);
    hvn::detail::SetPasswordHomeLookup(&NoPasswordHome);
    // With no base folder, the paths built on it lose their front and become relative, so they
    // depend on the current folder.
    EXPECT_EQ(FileSystem::GetFolderPath(hvn::SpecialFolder::LocalAppData), U"");
    EXPECT_EQ(FileSystem::TemporaryDirectoryPath(), U"Temp/");
    EXPECT_EQ(hvn::EngineCacheDirectory(), U"Halvern/0.4.3.1/");
}

TEST(FileSystemFolders, StartPathsAreCaptured) {
    // Ties the test to its executable's name: renaming the build target breaks it.
    EXPECT_EQ(FileSystem::FileName(FileSystem::ModulePath()), U"test_framework_core");
    EXPECT_EQ(FileSystem::BaseName(FileSystem::ModulePath()), U"test_framework_core");
    EXPECT_TRUE(FileSystem::InitialDirectory().endsWith(U'/'));
    ScratchFolder scratch;
    const FilePath before = FileSystem::InitialDirectory();
    // Kept so the process can return before the scratch folder is destroyed; tests that run later
    // in this process share the current folder.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(scratch.native(""));
    // The initial folder was captured earlier and must not follow the change, while
    // CurrentDirectory does.
    EXPECT_EQ(FileSystem::InitialDirectory(), before);
    EXPECT_EQ(FileSystem::CurrentDirectory(), scratch.path());
    std::filesystem::current_path(cwd);
}

TEST(FileSystemFolders, UniqueFilesArePrivateAndDistinct) {
    ScratchFolder scratch;
    // Nothing here has made "new/folder", so the call has to create it. The same prefix is used
    // twice to show that the names still differ.
    const FilePath a = FileSystem::detail::CreateUniqueFile(scratch / U"new/folder", U"x-");
    const FilePath b = FileSystem::detail::CreateUniqueFile(scratch / U"new/folder", U"x-");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(scratch / U"new/folder/x-"));
    const auto perms = std::filesystem::status(U8(a)).permissions();
    // Keeps only the group and other bits, which must all be clear: mode 0600 would pass, 0644
    // would not.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

} // namespace file_system_test
