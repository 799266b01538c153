/*
 * Checks that a file is replaced whole or not at all. WriteAtomically makes a temporary beside the
 * target, hands its path or an open descriptor to the caller's writer, and gives it the target's
 * name only when the writer returns true. On failure it reports the step, an error code and the
 * temporary's name. The tests judge the outcome from outside, by contents, mode bits, inode, open
 * descriptors and the number of folder entries, where a forgotten temporary would show.
 */
#include "framework/core/io/atomic_write.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "framework/core/text/unicode.hpp"
#include "tests/framework/core/scratch_folder.hpp"
#include "tests/support/ordinary_user.hpp"

namespace atomic_write_test {

using hvn::FilePath;
using hvn::FileSystem::AtomicWriteFailure;
using hvn::FileSystem::AtomicWriteOptions;
using hvn::FileSystem::WriteAtomically;

// The writer for the path form. It flushes before reading the stream's state, because an error
// that surfaced only in the destructor would be lost. A failed open also ends in false, since the
// stream stays in its failed state.
bool WriteText(const FilePath& path, const char* text) {
    std::ofstream out(hvn::Unicode::ToUTF8(path), std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

// Counts files and folders directly inside, without "." and "..". A folder that should hold just
// the target gives 1; a temporary left behind would make it 2.
std::size_t Entries(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(WriteAtomically, NewFileTakesTheModeLessTheUmaskAndFoldersAsAsked) {
    hvn::test::ScratchFolder scratch;
    // The umask belongs to the process and can be read only by setting it, so the old value is
    // kept here and put back after the loop.
    const mode_t mask = ::umask(022);
    struct Case {
        unsigned mode;
        unsigned expected;
    };
    // 0666 less 022 is 0644; 0600 and 0644 share no bits with 022 and stay as they are.
    for (const Case c : {Case{0600, 0600}, Case{0644, 0644}, Case{0666, 0644}}) {
        const FilePath path = scratch / U"new/folder/file.bin";
        // Removing the whole tree makes each round create both folders again and start without an
        // old file whose mode could play a part.
        std::filesystem::remove_all(scratch.native("new"));
        AtomicWriteOptions options;
        options.mode = c.mode;
        ASSERT_TRUE(WriteAtomically(path, [](const FilePath& temporary) { return WriteText(temporary, "data"); }, options));
        EXPECT_EQ(hvn::test::ReadFileBytes(path), "data");
        struct stat info {};
        ASSERT_EQ(::stat(hvn::Unicode::ToUTF8(path).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.expected) << std::oct << c.mode;
        EXPECT_EQ(Entries(scratch.native("new/folder")), 1u);
    }
    ::umask(mask);

    AtomicWriteOptions noFolders;
    noFolders.createFolders = false;
    AtomicWriteFailure failure;
    bool called = false;
    // The writer would note the call and return true, so a false result here cannot come from it.
    EXPECT_FALSE(WriteAtomically(scratch / U"missing/file.bin", [&](const FilePath&) { return called = true; }, noFolders,
                                 &failure));
    EXPECT_FALSE(called);
    EXPECT_EQ(failure.step, AtomicWriteFailure::Step::Create);
    // The temporary lies in the target's folder, so the missing folder already stops its creation.
    // The name that was tried is reported all the same.
    EXPECT_EQ(failure.code, ENOENT);
    EXPECT_NE(hvn::Unicode::ToUTF8(failure.temporaryPath).find("missing/file.bin.part-"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(scratch.native("missing")));
}

// Keeps the setuid, setgid and sticky bits as well, so a stray one would fail the comparison. If
// stat fails, the test is marked failed and the mode reads as 0.
unsigned ModeOf(const FilePath& path) {
    struct stat info {};
    EXPECT_EQ(::stat(hvn::Unicode::ToUTF8(path).c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Runs each case with both forms of writer. The case's umask is in force only around the write;
// setup and checks run with 0.
void ExpectModesAsAPlainOpen(const hvn::test::ScratchFolder& scratch) {
    const mode_t mask = ::umask(0);
    struct Case {
        const char* name;
        mode_t umask;
        int existing; // the old file's mode; -1: no old file
        // Without a value, options.mode keeps its default, which stands for no mode asked.
        std::optional<unsigned> asked;
        unsigned expected;
    };
    // A new file loses the umask's bits: 0666 less 027 is 0640, asked for or not. A replaced file
    // keeps its mode whatever the umask is: 0606 stays 0606 even under 077, which would leave 0600
    // of a new one.
    const Case cases[] = {
        {"new, umask 022", 022, -1, std::nullopt, 0644},
        {"new, umask 027", 027, -1, std::nullopt, 0640},
        {"new, umask 002", 002, -1, std::nullopt, 0664},
        {"replacing 0640, umask 022", 022, 0640, std::nullopt, 0640},
        {"replacing 0606, umask 077", 077, 0606, std::nullopt, 0606},
        {"replacing 0444", 022, 0444, std::nullopt, 0444},
        {"replacing 0600, umask 0", 0, 0600, std::nullopt, 0600},
        {"asked 0600, replacing 0644", 022, 0644, 0600u, 0600},
        {"asked 0644, replacing 0600", 022, 0600, 0644u, 0644},
        {"asked 0666, new, umask 027", 027, -1, 0666u, 0640},
    };
    for (const Case& c : cases) {
        for (const bool descriptor : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (descriptor ? ", descriptor writer" : ", path writer"));
            const FilePath path = scratch / U"file.bin";
            // Without this the file from the previous run would turn a "new" case into a
            // replacement.
            std::filesystem::remove(scratch.native("file.bin"));
            if (c.existing >= 0) {
                hvn::test::WriteFileBytes(path, "old");
                // Set after the file is written, because changing permissions ignores the umask
                // and a 0444 file could not be filled by an ordinary user.
                std::filesystem::permissions(scratch.native("file.bin"),
                                             static_cast<std::filesystem::perms>(c.existing));
            }
            AtomicWriteOptions options;
            if (c.asked) options.mode = *c.asked;
            ::umask(c.umask);
            // The lambda's parameter type picks the form: an int receives the open descriptor, a
            // FilePath the temporary's name.
            const bool written =
                descriptor ? WriteAtomically(path, [](int fd) { return hvn::FileSystem::WriteAll(fd, "new", 3); }, options)
                           : WriteAtomically(path, [](const FilePath& temporary) { return WriteText(temporary, "new"); },
                                             options);
            ::umask(0);
            ASSERT_TRUE(written);
            EXPECT_EQ(hvn::test::ReadFileBytes(path), "new");
            EXPECT_EQ(ModeOf(path), c.expected) << std::oct << ModeOf(path);
            EXPECT_EQ(Entries(scratch.native("")), 1u);
        }
    }
    ::umask(mask);
}

// Without a mode asked for, the file is written as a plain open would leave it: a new file gets
// 0666 less the umask, a replaced one keeps its own mode (a read-only one too: the writer still
// fills the temporary). An asked mode is the file's whether it is new or replaced. Both forms.
// As an ordinary user: root would fill a read-only temporary too.
TEST(WriteAtomically, TheModeIsAsAPlainOpenWouldLeaveItUnlessOneIsAsked) {
    hvn::test::ScratchFolder scratch;
    hvn::test::AsOrdinaryUser(scratch.native(""), [&] { ExpectModesAsAPlainOpen(scratch); });
}

// Each write closes what it opened: many writes of either form leave the process's open
// descriptors as they were.
TEST(WriteAtomically, NoDescriptorIsLeftOpen) {
    hvn::test::ScratchFolder scratch;
    // Listing the folder opens a descriptor of its own, which is counted too. Both calls include
    // it, so it cancels out in the comparison.
    const auto open = [] {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
    };
    const std::size_t before = open();
    // A descriptor lost on just one of the four ways out would add 64 by the end.
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(WriteAtomically(scratch / U"path.bin", [](const FilePath& temporary) { return WriteText(temporary, "x"); }));
        ASSERT_TRUE(WriteAtomically(scratch / U"fd.bin", [](int fd) { return hvn::FileSystem::WriteAll(fd, "x", 1); }));
        // and the failing ways out
        EXPECT_FALSE(WriteAtomically(scratch / U"path.bin", [](const FilePath&) { return false; }));
        EXPECT_FALSE(WriteAtomically(scratch / U"fd.bin", [](int) { return false; }));
    }
    EXPECT_EQ(open(), before);
}

TEST(WriteAtomically, FailuresNameTheirStepAndKeepTheOldFile) {
    hvn::test::ScratchFolder scratch;
    hvn::test::WriteFileBytes(scratch / U"out/file.bin", "old");
    AtomicWriteFailure failure;
    // The writer really puts "half" into the temporary before it reports failure, so this is a
    // write broken off midway.
    EXPECT_FALSE(WriteAtomically(
        scratch / U"out/file.bin", [](const FilePath& temporary) { return WriteText(temporary, "half") && false; }, {},
        &failure));
    EXPECT_EQ(failure.step, AtomicWriteFailure::Step::Write);
    // The writer gave up without a system error, which is reported as 0.
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"out/file.bin"), "old");
    EXPECT_EQ(Entries(scratch.native("out")), 1u);

    // A folder in the way: the finished file cannot take its name.
    hvn::test::WriteFileBytes(scratch / U"out/taken/keep", "kept");
    EXPECT_FALSE(WriteAtomically(
        scratch / U"out/taken", [](const FilePath& temporary) { return WriteText(temporary, "new"); }, {}, &failure));
    // The writer has succeeded this time; what fails is the renaming of a file onto a folder.
    EXPECT_EQ(failure.step, AtomicWriteFailure::Step::Replace);
    EXPECT_NE(failure.code, 0);
    // The two entries are file.bin and the folder "taken"; a third would be the temporary.
    EXPECT_EQ(Entries(scratch.native("out")), 2u);
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"out/taken/keep"), "kept");
}

// A link loop at the name is replaced like any link; one in place of the folder fails the write
// with the system's reason. Neither throws.
TEST(WriteAtomically, LinkLoopsAreReplacedOrRefusedNeverThrown) {
    hvn::test::ScratchFolder scratch;
    // The link points to its own name, so any attempt to follow it ends in ELOOP.
    std::filesystem::create_symlink("page.html", scratch.native("page.html"));
    bool written = false;
    EXPECT_NO_THROW(written = WriteAtomically(scratch / U"page.html",
                                              [](const FilePath& temporary) { return WriteText(temporary, "page"); }));
    EXPECT_TRUE(written);
    // symlink_status looks at the name itself, whereas status would follow a link and report on
    // its target.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(scratch.native("page.html"))));
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"page.html"), "page");

    // Now the loop is a part of the path that has to be followed, so the temporary cannot be made
    // inside it.
    std::filesystem::create_symlink("folder", scratch.native("folder"));
    AtomicWriteFailure failure;
    EXPECT_NO_THROW(written = WriteAtomically(
                        scratch / U"folder/file.bin", [](const FilePath& temporary) { return WriteText(temporary, "x"); },
                        {}, &failure));
    EXPECT_FALSE(written);
    EXPECT_EQ(failure.step, AtomicWriteFailure::Step::Create);
    EXPECT_EQ(failure.code, ELOOP);
}

// The temporary file is made fresh: a link planted under its name is stepped over, and the file it
// points to keeps what it holds.
TEST(WriteAtomically, ALinkAtTheTemporaryNameIsNotFollowed) {
    hvn::test::ScratchFolder scratch;
    FilePath used;
    // This first write serves to learn a temporary's name, from which the coming ones are worked
    // out.
    ASSERT_TRUE(WriteAtomically(scratch / U"file.bin", [&](const FilePath& temporary) {
        used = temporary;
        return WriteText(temporary, "first");
    }));
    // The names count up: plant links under the next few.
    const std::string name = hvn::Unicode::ToUTF8(used);
    // Searches from the end, because the folder's path may hold dashes of its own and the number
    // follows the last one.
    const std::size_t dash = name.rfind('-');
    ASSERT_NE(dash, std::string::npos);
    // A name ending in -7 gives 8 here, and links are then planted at 8, 9 and 10.
    const unsigned long next = std::stoul(name.substr(dash + 1)) + 1;
    hvn::test::WriteFileBytes(scratch / U"precious", "kept");
    for (unsigned long n = next; n < next + 3; ++n) {
        std::filesystem::create_symlink(scratch.native("precious"), name.substr(0, dash + 1) + std::to_string(n));
    }
    ASSERT_TRUE(WriteAtomically(scratch / U"file.bin", [](const FilePath& temporary) { return WriteText(temporary, "second"); }));
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"precious"), "kept");
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"file.bin"), "second");
    // Had a planted link been renamed into place, the target would now be a link to "precious".
    EXPECT_FALSE(std::filesystem::is_symlink(scratch.native("file.bin")));
}

// A descriptor writer writes into the very file the helper made: the one that takes the target's
// name. The helper closes it afterwards; a writer's failure keeps the old file and its errno.
TEST(WriteAtomically, ADescriptorWriterIsHandedTheTemporaryItself) {
    hvn::test::ScratchFolder scratch;
    hvn::test::WriteFileBytes(scratch / U"file.bin", "old");
    // Stays -1 if the writer is never called, which the check before the last fcntl catches.
    int handed = -1;
    struct stat written {};
    ASSERT_TRUE(WriteAtomically(scratch / U"file.bin", [&](int fd) {
        handed = fd;
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_ACCMODE, O_WRONLY);
        EXPECT_EQ(::fstat(fd, &written), 0);
        // The descriptor belongs to a new, empty file, not to the old one with its three bytes.
        EXPECT_EQ(written.st_size, 0);
        constexpr std::string_view text = "through the descriptor";
        return hvn::FileSystem::WriteAll(fd, text.data(), text.size());
    }));
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"file.bin"), "through the descriptor");
    struct stat target {};
    ASSERT_EQ(::stat(scratch.native("file.bin").c_str(), &target), 0);
    // The same inode on the same device means that the file was renamed into place and not copied.
    // Inode numbers are unique only within one device, so both are compared.
    EXPECT_EQ(target.st_ino, written.st_ino);
    EXPECT_EQ(target.st_dev, written.st_dev);
    ASSERT_GE(handed, 0);
    // fcntl fails on a closed descriptor. The lowest free number is given out again, so a file
    // opened and kept open between the write and this line could make the check fail.
    EXPECT_EQ(::fcntl(handed, F_GETFD), -1);
    EXPECT_EQ(Entries(scratch.native("")), 1u);

    AtomicWriteFailure failure;
    EXPECT_FALSE(WriteAtomically(
        scratch / U"file.bin",
        [](int fd) {
            hvn::FileSystem::WriteAll(fd, "half", 4);
            // Set last, so that no later call in the writer changes it. The helper has to save
            // errno before it closes and removes the temporary, as those calls may overwrite it.
            errno = ENOSPC;
            return false;
        },
        {}, &failure));
    EXPECT_EQ(failure.step, AtomicWriteFailure::Step::Write);
    EXPECT_EQ(failure.code, ENOSPC);
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"file.bin"), "through the descriptor");
    EXPECT_EQ(Entries(scratch.native("")), 1u);
}

} // namespace atomic_write_test
