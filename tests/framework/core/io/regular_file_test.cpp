#include "framework/core/io/regular_file.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/fifo_open.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace regular_file_test {

using hvn::FileSystem::OpenRegularFile;
using hvn::FileSystem::RegularFile;

// Only a regular file opens; anything else is refused at once (a FIFO without a writer too),
// with errno for what the system refused and 0 for what is there but no regular file. What opens
// reads as any file: blocking, close-on-exec, at its size.
TEST(OpenRegularFile, OpensOnlyARegularFileAndNeverWaits) {
    const hvn::test::ScratchSubfolder folder("regular_file");
    std::ofstream(folder / "file", std::ios::binary) << "twelve bytes";
    std::ofstream(folder / "empty", std::ios::binary);
    std::filesystem::create_directory(folder / "folder");
    ASSERT_TRUE(hvn::test::MakeFifo(folder / "fifo"));
    struct Case {
        const char* name;
        std::filesystem::path path;
        bool opens;
        hvn::int64 size;
        int error;
    };
    const Case cases[] = {
        {"regular", folder / "file", true, 12, 0},
        {"empty", folder / "empty", true, 0, 0},
        {"missing", folder / "missing", false, 0, ENOENT},
        {"below a file", folder / "file" / "x", false, 0, ENOTDIR},
        {"folder", folder / "folder", false, 0, 0},
        {"fifo", folder / "fifo", false, 0, 0},
        {"character device", "/dev/null", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegularFile file;
        EXPECT_TRUE(hvn::test::ReturnsWithoutAWriter(
            c.path, [&] { return OpenRegularFile(c.path.c_str()); }, file))
            << "the open waited for a writer";
        EXPECT_EQ(file.fd >= 0, c.opens);
        EXPECT_EQ(file.error, c.error);
        if (file.fd < 0) continue;
        EXPECT_EQ(file.size, c.size);
        const int flags = ::fcntl(file.fd, F_GETFL);
        EXPECT_EQ(flags & O_NONBLOCK, 0) << "reads must wait as on any file";
        EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
        EXPECT_NE(::fcntl(file.fd, F_GETFD) & FD_CLOEXEC, 0);
        ::close(file.fd);
    }
}

// ReadAll takes every byte asked for, and says false when the file ends first, with errno 0 (no
// read failed).
TEST(OpenRegularFile, ReadAllTakesExactlyTheBytesOrFails) {
    const hvn::test::ScratchSubfolder folder("regular_file");
    std::ofstream(folder / "file", std::ios::binary) << "twelve bytes";
    const RegularFile file = OpenRegularFile((folder / "file").c_str());
    ASSERT_GE(file.fd, 0);
    char bytes[12] = {};
    ASSERT_TRUE(hvn::FileSystem::ReadAll(file.fd, bytes, 6));
    EXPECT_EQ(std::string(bytes, 6), "twelve");
    errno = EINTR;
    EXPECT_FALSE(hvn::FileSystem::ReadAll(file.fd, bytes, 7)) << "six bytes are left";
    EXPECT_EQ(errno, 0);
    ::close(file.fd);
}

} // namespace regular_file_test
