// The font library's bounds: what FreeType may allocate while it opens a face, and the font
// files read into memory for the faces, one copy a file.
#include "framework/font/font_library.hpp"

#include <gtest/gtest.h>
#include <zstd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/core/io/embedded_files.hpp"
#include "framework/core/text/unicode.hpp"
#include "tests/support/ledger_room.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace hvn::font_library_test {

namespace fs = std::filesystem;

std::vector<Byte> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<Byte>(std::istreambuf_iterator<char>(in), {});
}

std::vector<Byte> EmbeddedRegularFace() {
    const detail::EmbeddedFile* packed = detail::FindEmbeddedFile(U"engine/font/mplus/mplus-1p-regular.ttf.zstdcmp");
    if (!packed) return {};
    std::vector<Byte> face(ZSTD_getFrameContentSize(packed->data, packed->size));
    if (ZSTD_isError(ZSTD_decompress(face.data(), face.size(), packed->data, packed->size))) return {};
    return face;
}

// Opens the face with a library of the budget; true when it opened, pastBudget says why not.
bool Opens(const std::vector<Byte>& face, int64 budget, bool& pastBudget) {
    FontLibrary library(budget);
    const FontLibrary::Opened opened = library.openFace(face.data(), face.size());
    pastBudget = opened.pastBudget;
    if (opened.face) FT_Done_Face(opened.face);
    return opened.face != nullptr;
}

// Every allocation of an opening counts, to the byte: a budget of what a face's opening takes at
// its peak opens it, one byte less refuses it as past the budget. The faces the player opens (the
// built-in CFF face, the system's colour emoji and Symbola) take far less than MaxOpenBytes.
TEST(FontLibrary, AnOpeningIsHeldToItsBudgetToTheByte) {
    struct Face {
        const char* name;
        std::vector<Byte> bytes;
    };
    const Face faces[] = {
        {"M+ 1p regular", EmbeddedRegularFace()},
        {"Noto Color Emoji", ReadFile("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")},
        {"Symbola", ReadFile("/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf")},
    };
    for (const Face& face : faces) {
        SCOPED_TRACE(face.name);
        ASSERT_FALSE(face.bytes.empty()) << "scripts/packages.txt installs it";
        FontLibrary library;
        const FontLibrary::Opened opened = library.openFace(face.bytes.data(), face.bytes.size());
        ASSERT_NE(opened.face, nullptr);
        const int64 peak = library.lastOpenPeakBytes();
        EXPECT_GT(library.heldBytes(), 0);
        FT_Done_Face(opened.face);
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, FontLibrary::MaxOpenBytes / 8);
        bool pastBudget = true;
        EXPECT_TRUE(Opens(face.bytes, peak, pastBudget));
        EXPECT_FALSE(pastBudget);
        EXPECT_FALSE(Opens(face.bytes, peak - 1, pastBudget));
        EXPECT_TRUE(pastBudget);
    }
    // What is no face is refused for that, not for its cost.
    bool pastBudget = true;
    EXPECT_FALSE(Opens(std::vector<Byte>(1000, 0x55), FontLibrary::MaxOpenBytes, pastBudget));
    EXPECT_FALSE(pastBudget);
}

class FontFiles : public ::testing::Test {
protected:
    FilePath make(const std::string& name, uintmax_t size) {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(size < 16 ? size : 16, 'x');
        fs::resize_file(path, size); // a hole past the first bytes
        return Unicode::FromUTF8(path.string());
    }
    test::ScratchSubfolder m_folder{"font_files"};
    FontFileCache m_files;
};

// A file is read only when its size is within MaxFileBytes and the memory ledger takes its copy;
// a copy is charged until the last face that holds it lets go.
TEST_F(FontFiles, AFileIsReadOnlyWithinItsBoundAndTheLedger) {
    constexpr uintmax_t kMax = FontFileCache::MaxFileBytes;
    const MemoryLedger& ledger = MemoryLedger::Process();
    const int64 before = ledger.held();
    {
        // Past the 64 MiB the copies once had as their share: the ledger alone says.
        const test::LedgerRoom room(3 * int64(kMax));
        EXPECT_EQ(m_files.read(make("empty", 0)), nullptr);
        EXPECT_EQ(m_files.read(make("past", kMax + 1)), nullptr);
        EXPECT_EQ(m_files.read(make("missing", 1) + U".not"), nullptr);
        auto first = m_files.read(make("first", kMax));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->size(), kMax);
        EXPECT_EQ((*first)[0], 'x');
        EXPECT_EQ((*first)[15], 'x');
        EXPECT_EQ((*first)[16], 0);
        auto second = m_files.read(make("second", kMax));
        auto third = m_files.read(make("third", kMax - 1));
        ASSERT_NE(second, nullptr);
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(m_files.heldBytes(), int64(3 * kMax - 1));
        EXPECT_EQ(ledger.held() - before, int64(3 * kMax - 1));
        const FilePath fourth = make("fourth", 2);
        EXPECT_EQ(m_files.read(fourth), nullptr) << "past what the ledger has room for";
        auto fifth = m_files.read(make("fifth", 1));
        EXPECT_NE(fifth, nullptr) << "exactly the room left";
        first.reset();
        EXPECT_EQ(m_files.heldBytes(), int64(2 * kMax));
        EXPECT_NE(m_files.read(fourth), nullptr) << "room given back";
    }
    EXPECT_EQ(ledger.held(), before);
}

// The faces of one file share one copy, read once; a file changed since is read again, and the
// copy of what it held stays with the faces that hold it.
TEST_F(FontFiles, FacesOfOneFileShareOneCopyUntilItChanges) {
    const FilePath path = make("face", 1000);
    const auto first = m_files.read(path);
    const auto again = m_files.read(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(m_files.heldBytes(), 1000);
    std::ofstream(path.narrow(), std::ios::binary | std::ios::trunc) << "changed";
    const auto changed = m_files.read(path);
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed.get(), first.get());
    EXPECT_EQ(std::string(changed->begin(), changed->end()), "changed");
    EXPECT_EQ(first->size(), 1000u);
    EXPECT_EQ(m_files.heldBytes(), 1007);
}

// A file rewritten in place at its own size (the same device, inode and size) is read again: its
// change time tells the copies apart. The rewrite is repeated until the file system's clock has
// moved, which its coarse ticks may take a few milliseconds to do.
TEST_F(FontFiles, AFileRewrittenAtItsOwnSizeIsReadAgain) {
    const FilePath path = make("same_size", 1000);
    const auto first = m_files.read(path);
    ASSERT_NE(first, nullptr);
    struct stat before {};
    ASSERT_EQ(::stat(path.narrow().c_str(), &before), 0);
    struct stat after = before;
    for (int tries = 0; tries < 2000 && after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
                        after.st_ctim.tv_nsec == before.st_ctim.tv_nsec;
         ++tries) {
        ::usleep(1000);
        std::fstream(path.narrow(), std::ios::binary | std::ios::in | std::ios::out) << std::string(1000, 'y');
        ASSERT_EQ(::stat(path.narrow().c_str(), &after), 0);
    }
    ASSERT_TRUE(after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
        << "the change time did not move in two seconds";
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    const auto rewritten = m_files.read(path);
    ASSERT_NE(rewritten, nullptr);
    EXPECT_NE(rewritten.get(), first.get());
    EXPECT_EQ(std::string(rewritten->begin(), rewritten->end()), std::string(1000, 'y'));
    EXPECT_EQ((*first)[0], 'x') << "the faces that hold the old copy keep it";
}

} // namespace hvn::font_library_test
