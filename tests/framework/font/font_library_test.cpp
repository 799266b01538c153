// The font library's bounds: what FreeType may allocate while it opens a face or makes its
// shaping font, what it holds charged to the memory ledger, and the font files read into memory
// for the faces, one copy a file.
#include "framework/font/font_library.hpp"

#include <gtest/gtest.h>
#include <zstd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "framework/core/io/embedded_files.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/font/font_face.hpp"
#include "tests/framework/font/crafted_truetype.hpp"
#include "tests/framework/media/test_engine.hpp"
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
// built-in CFF face, the system's colour emoji and Symbola) take far less than MaxStepBytes.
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
        EXPECT_LT(peak, FontLibrary::MaxStepBytes / 8);
        bool pastBudget = true;
        EXPECT_TRUE(Opens(face.bytes, peak, pastBudget));
        EXPECT_FALSE(pastBudget);
        EXPECT_FALSE(Opens(face.bytes, peak - 1, pastBudget));
        EXPECT_TRUE(pastBudget);
    }
    // What is no face is refused for that, not for its cost.
    bool pastBudget = true;
    EXPECT_FALSE(Opens(std::vector<Byte>(1000, 0x55), FontLibrary::MaxStepBytes, pastBudget));
    EXPECT_FALSE(pastBudget);
}

// What FreeType holds is charged to the memory ledger while it holds it: a face's opening and its
// glyphs' work until the face is done, not only the opening's; an opening the ledger has no room
// for is refused as such.
TEST(FontLibrary, WhatFreeTypeHoldsIsChargedToTheLedgerForTheFacesLife) {
    const std::vector<Byte> bytes = EmbeddedRegularFace();
    ASSERT_FALSE(bytes.empty());
    const MemoryLedger& ledger = MemoryLedger::Process();
    const int64 before = ledger.held();
    {
        FontLibrary library;
        EXPECT_EQ(ledger.held() - before, library.heldBytes()) << "the library's own modules";
        const FontLibrary::Opened opened = library.openFace(bytes.data(), bytes.size());
        ASSERT_NE(opened.face, nullptr);
        const int64 open = library.heldBytes();
        EXPECT_EQ(ledger.held() - before, open);
        ASSERT_EQ(FT_Set_Pixel_Sizes(opened.face, 0, 64), 0);
        ASSERT_EQ(FT_Load_Glyph(opened.face, FT_Get_Char_Index(opened.face, U'漢'), FT_LOAD_DEFAULT), 0);
        ASSERT_EQ(FT_Render_Glyph(opened.face->glyph, FT_RENDER_MODE_NORMAL), 0);
        const int64 held = library.heldBytes();
        EXPECT_GT(held, open) << "the size's and the glyph's work beside the opening";
        EXPECT_EQ(ledger.held() - before, held);
        FT_Done_Face(opened.face);
        EXPECT_LT(library.heldBytes(), held);
        EXPECT_EQ(ledger.held() - before, library.heldBytes());

        const test::LedgerRoom room(1000);
        const FontLibrary::Opened refused = library.openFace(bytes.data(), bytes.size());
        EXPECT_EQ(refused.face, nullptr);
        EXPECT_TRUE(refused.pastMemoryLimit);
        EXPECT_FALSE(refused.pastBudget);
    }
    EXPECT_EQ(ledger.held(), before);
}

// HarfBuzz's font of a face has FreeType copy the face's variation axes and named instances: 1,000
// axes of 8,100 instances, a 32 MB file whose opening takes 13 KB, made it hold 130 to 195 MB.
// Such a face is refused from its counts before FreeType spends on them, and named; so is one the
// memory ledger has no room for; a face of ordinary variations gets its font.
TEST(FontLibrary, VariationTablesPastTheirBoundRefuseTheShapingFont) {
    const test::ScratchSubfolder folder("variations");
    const struct {
        std::uint16_t axes, instances;
        int64 room; // left in the ledger; -1: as it is
        bool made;
    } cases[] = {{1000, 8100, -1, false}, {16382, 70, -1, false}, {4, 32511, -1, true}, {64, 1000, -1, true},
                 {64, 1000, 100'000, false}, {4, 20, -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axes << " axes, " << c.instances << " instances, room " << c.room);
        test::CraftedFace crafted;
        crafted.glyphs = {{U'A', 0, 0, 500, 700, 600}};
        crafted.axes = c.axes;
        crafted.namedInstances = c.instances;
        const fs::path file = folder / "face.ttf";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << test::CraftTrueType(crafted);
        const FilePath path = Unicode::FromUTF8(file.string());
        test::LogLines log;
        FontLibrary library;
        FontFace face;
        ASSERT_TRUE(face.open(library, path));
        ASSERT_TRUE(FT_HAS_MULTIPLE_MASTERS(face.face()));
        EXPECT_LT(library.lastOpenPeakBytes(), int64{1} << 20);
        const int64 held = library.heldBytes();
        String why = U"takes FreeType more than 16 MiB";
        {
            std::optional<test::LedgerRoom> room;
            if (c.room >= 0) {
                room.emplace(c.room);
                why = U"would take the game's memory " + Unicode::FromUTF8(PastTheMemoryLimit());
            }
            EXPECT_EQ(face.makeHbFont(), c.made);
        }
        EXPECT_EQ(face.hbFont() != nullptr, c.made);
        if (!c.made) {
            EXPECT_EQ(library.heldBytes(), held) << "nothing spent";
            const String refused =
                U"⚠️ Font file \"" + path + U"\" refused: reading its variation axes and named instances " + why;
            EXPECT_EQ(log.lines(LogKind::Warning), Array<String>{refused});
        } else {
            EXPECT_TRUE(log.lines(LogKind::Warning).empty());
        }
    }
}

// A glyph refused for its strike's bitmap is refused again without FreeType, under any bound; the
// face forgets it when it opens another file, whose glyph of that index loads.
TEST(FontLibrary, AFaceRemembersTheStrikeBitmapsItRefusedUntilItOpensAnother) {
    const test::ScratchSubfolder folder("strikes");
    const auto write = [&](const char* name, std::uint32_t side) {
        test::CraftedFace crafted;
        crafted.sbixPixelsPerEm = 16;
        crafted.glyphs = {{U'A', 0, 0, 500, 700, 600, side, side}};
        const fs::path file = folder / name;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << test::CraftTrueType(crafted);
        return Unicode::FromUTF8(file.string());
    };
    const FilePath large = write("large.ttf", 1500), small = write("small.ttf", 8);
    test::LogLines log;
    FontLibrary library;
    FontFace face;
    ASSERT_TRUE(face.open(library, large));
    ASSERT_EQ(FT_Set_Pixel_Sizes(face.face(), 0, 16), 0);
    EXPECT_FALSE(face.loadGlyph(1, FT_LOAD_COLOR, 1024, 1024));
    EXPECT_EQ(log.lines(LogKind::Warning).size(), 1u);
    EXPECT_FALSE(face.loadGlyph(1, FT_LOAD_COLOR, 2048, 2048));
    EXPECT_EQ(log.lines(LogKind::Warning).size(), 1u) << "named once";

    ASSERT_TRUE(face.open(library, small));
    ASSERT_EQ(FT_Set_Pixel_Sizes(face.face(), 0, 16), 0);
    ASSERT_TRUE(face.loadGlyph(1, FT_LOAD_COLOR, 1024, 1024));
    EXPECT_EQ(face.face()->glyph->format, FT_GLYPH_FORMAT_BITMAP);
    EXPECT_EQ(face.face()->glyph->bitmap.width, 8u);
    EXPECT_EQ(log.lines(LogKind::Warning).size(), 1u);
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
