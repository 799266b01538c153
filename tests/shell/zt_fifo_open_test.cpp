// Every file the player reads, handed a FIFO (as a stranger's folder may hold one): each reader
// refuses it at once, as it refuses a file it cannot read, instead of waiting for ever in its open
// for a writer that never comes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_archive.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/qd_loader.hpp"
#include "framework/core/io/binary_reader.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_bgm_file.hpp"
#include "shell/zt_replay_folder.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_score.hpp"
#include "tests/support/fifo_open.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace zt_fifo_open_test {

namespace fs = std::filesystem;

// An archive holding one entry, "music.ogg", mounted from path and then replaced by a FIFO: the
// readers that reopen the archive by its path meet the FIFO. Unmounted again on the way out.
class SwappedArchive {
public:
    // The archive has to be mounted while path still names a regular file, and that file has to go
    // before the FIFO can take its name. The outcomes of both steps are kept in mounted and made,
    // because a fatal gtest assertion cannot be used in a constructor; the test asserts them.
    explicit SwappedArchive(const fs::path& path) : m_path(path) {
        QD_ARCHIVE_WRITER writer;
        const std::vector<std::uint8_t> bytes(64, 7);
        writer.Add("music.ogg", bytes);
        writer.Write(path.string());
        mounted = QD_ARCHIVE::Mount(path.c_str());
        fs::remove(path);
        made = hvn::test::MakeFifo(path);
    }
    // Unmounts by the same path that was mounted, but leaves the FIFO on disk; removing it is up
    // to the test's loop.
    ~SwappedArchive() { QD_ARCHIVE::Unmount(m_path.c_str()); }
    bool mounted = false;
    bool made = false;

private:
    fs::path m_path;
};

// One reader and its expected refusal. Each read turns its reader's own kind of result into text,
// so a single comparison serves them all. A "{}" in refused stands for the path, which is known
// only once the scratch folder exists.
struct Case {
    const char* name;
    // The reader's answer for the FIFO at path, as text.
    std::function<std::string(const fs::path& path)> read;
    // What it answers for a file it cannot read.
    std::string refused;
    bool archiveSwapped = false; // the FIFO replaces a mounted archive
};

TEST(FifoOpen, EveryReaderRefusesAFifoAtOnceAsAnUnreadableFile) {
    const Case cases[] = {
        {"score.bin, replays: ReadCompressedFile",
         [](const fs::path& path) {
             std::string error;
             // A refusal answers with the error text alone, so the message must match in full; a
             // success would show by its prefix.
             const bool read = ReadCompressedFile(path, ZT_SCORE::kMaxContent, &error).has_value();
             return (read ? "read; " : "") + error;
         },
         "ReadCompressedFile(): cannot read '{}': not a regular file"},
        {"score.bin, replays: ZT_LoadTree",
         [](const fs::path& path) {
             // Starts false, so ", unreadable" in the answer can come only from the reader setting
             // it.
             bool unreadable = false;
             const bool tree = ZT_LoadTree(path, ZT_SCORE::kMaxContent, "ZT_SCORE::DebugLoad", &unreadable) != nullptr;
             return std::string(tree ? "a tree" : "no tree") + (unreadable ? ", unreadable" : "");
         },
         "no tree, unreadable"},
        {"the save's check of the file it replaces",
         [](const fs::path& path) {
             const bool saved = ZT_WriteImage(".", std::vector<std::uint8_t>(16, 0), path, "ZT_SCORE::DebugSave");
             // The type of the file is looked at after the save: had the image taken the FIFO's
             // place, is_fifo would be false and the answer would end in "replaced".
             return std::string(saved ? "saved" : "not saved") + (fs::is_fifo(path) ? ", kept" : ", replaced");
         },
         "not saved, kept"},
        {"the archive: Mount",
         [](const fs::path& path) {
             std::string reason;
             const bool mounted = QD_ARCHIVE::Mount(path.c_str(), &reason);
             // A mount that wrongly succeeds is undone here, so that it cannot affect the cases
             // after it.
             if (mounted) QD_ARCHIVE::Unmount(path.c_str());
             return (mounted ? "mounted; " : "") + reason;
         },
         "file not found"},
        {"loose files: GetFileSize",
         [](const fs::path& path) { return std::to_string(QD_ARCHIVE::GetFileSize(path.c_str())); }, "-1"},
        {"loose files: LoadFile",
         [](const fs::path& path) {
             QD_BUFFER slot;
             const std::int32_t id = QD_ARCHIVE::LoadFile(path.c_str(), &slot);
             return std::to_string(id) + (slot ? ", bytes" : ", none");
         },
         "-1, none"},
        {"loose music",
         [](const fs::path& path) {
             ZT_BGM_FILE* file = ZT_OpenBgmFile(path.c_str());
             // Also reached with the null of a refusal. Afterwards the pointer is only compared,
             // never followed.
             BgmFileClose(file);
             return std::string(file != nullptr ? "opened" : "refused");
         },
         "refused"},
        {"music in an archive replaced by a FIFO",
         [](const fs::path&) {
             // The path is not used: the entry is asked for by name, which leads through the
             // mounted archive to the FIFO now at its path.
             ZT_BGM_FILE* file = ZT_OpenBgmFile("music.ogg");
             BgmFileClose(file);
             return std::string(file != nullptr ? "opened" : "refused");
         },
         "refused", true},
        {"an entry of an archive replaced by a FIFO: the loader",
         [](const fs::path&) {
             QD_LOADER::Start();
             QD_BUFFER slot;
             // The mounted archive still lists the entry, so the request gets an id other than -1;
             // the refusal shows only in the slot staying empty.
             const std::int32_t id = QD_ARCHIVE::Request("music.ogg", &slot, true);
             QD_LOADER::Stop();
             return std::string(id == -1 ? "not found" : "served") + (slot ? ", bytes" : ", none");
         },
         "served, none", true},
        {"captures and images: BinaryReader",
         [](const fs::path& path) {
             const hvn::BinaryReader reader(hvn::Unicode::FromUTF8(path.string()));
             return std::string(reader.isOpen() ? "opened" : "refused");
         },
         "refused"},
        {"the replay browser's check",
         [](const fs::path& path) { return std::string(ZT_IsReplayFile(path) ? "a replay" : "not a replay"); },
         "not a replay"},
    };
    const hvn::test::ScratchSubfolder folder("fifo_open");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / "score.bin";
        // Empty for the plain cases. Where it is filled, leaving the test early through a failed
        // assertion still unmounts the archive.
        std::optional<SwappedArchive> archive;
        if (c.archiveSwapped) {
            archive.emplace(path);
            ASSERT_TRUE(archive->mounted && archive->made);
        } else {
            ASSERT_TRUE(hvn::test::MakeFifo(path));
        }
        std::string answer;
        // Not fatal, so a reader that waited still gets its answer compared and its file cleaned
        // up before the next case.
        EXPECT_TRUE(hvn::test::ReturnsWithoutAWriter(path, [&] { return c.read(path); }, answer))
            << "it waited for a writer";
        std::string expected = c.refused;
        // For ReadCompressedFile the placeholder is found at index 35 and its two characters give
        // way to the path; texts without one stay as they are.
        if (const std::size_t at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, path.string());
        EXPECT_EQ(answer, expected);
        // Unmounts before the file is removed, and does nothing when no archive was made. The
        // removal frees the name, since every case uses the same score.bin.
        archive.reset();
        fs::remove(path);
    }
}

} // namespace zt_fifo_open_test
