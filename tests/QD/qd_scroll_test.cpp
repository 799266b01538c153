// QD_SCROLL: tip order, tip fields and hit shapes, loading and saving.
#include "QD/qd_scroll.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "QD/qd_node.hpp"
#include "asset_test_support.hpp"
#include "mng_round_trip.hpp"
#include "tests/support/captured_stderr.hpp"

namespace {

// A map whose every tip holds its own buffer index, so a lookup shows which slot it read.
void NumberMap(QD_SCROLL& map, std::int32_t allX, std::int32_t allY, std::int32_t sizeX, std::int32_t sizeY) {
    // The fields are set directly, so none of Load's size checks or clamping runs. Callers must
    // pass storage sides that are multiples of 8 and a drawn area that fits inside them.
    map.ALLSIZEX = allX;
    map.ALLSIZEY = allY;
    map.SIZEX = sizeX;
    map.SIZEY = sizeY;
    map.tips.resize(static_cast<std::size_t>(allX) * allY);
    for (std::size_t i = 0; i < map.tips.size(); ++i) {
        map.tips[i].bits = static_cast<std::uint32_t>(i);
    }
}

// The length is passed in bytes, four per tip word: 63 words are written as 252 bytes, which Load
// compares with the 256 that an 8 x 8 map needs.
void WriteTips(QD_NODE& node, const std::vector<std::uint32_t>& words) {
    node.WriteArray("TIPDATA", words.data(), static_cast<std::int32_t>(words.size() * 4));
}

} // namespace

TEST(QD_SCROLL, TipIndexFollowsEightByEightBlocks) {
    // A width of 256 gives 32 blocks per block row. Tip (9, 10) is in block column 1 of block row
    // 1, so (1 * 32 + 1) * 64 = 2112, plus 2 * 8 + 1 = 17 inside the block, makes 2129.
    EXPECT_EQ(QD_SCROLL::TipIndex(256, 9, 10), 2129);
    EXPECT_EQ(QD_SCROLL::TipIndex(256, 0, 0), 0);
    EXPECT_EQ(QD_SCROLL::TipIndex(256, 255, 0), 31 * 64 + 7);
    // Row 8 opens the second row of blocks, so 32 whole blocks of 64 tips come before it.
    EXPECT_EQ(QD_SCROLL::TipIndex(256, 0, 8), 32 * 64);

    // 16 x 8: tips 0-63 are columns 0-7 row by row, tips 64-127 columns 8-15.
    std::vector<int> seen(128, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const std::int64_t index = QD_SCROLL::TipIndex(16, x, y);
            // For example, (9, 2) lies in the second block: 64 + 2 * 8 + 1 = 81.
            EXPECT_EQ(index, (x < 8 ? 0 : 64) + y * 8 + x % 8) << x << "," << y;
            ++seen[static_cast<std::size_t>(index)];
        }
    }
    // One hit per slot proves that the mapping is one-to-one: no two tips share a slot and none of
    // the 128 is skipped.
    for (int count : seen) {
        EXPECT_EQ(count, 1);
    }
}

TEST(QD_SCROLL, GetTipReadsTheBlockedSlotInsideTheMapOnly) {
    QD_SCROLL map;
    // The storage is wider and higher than the drawn area. Indexing must use the stored width of
    // 24, three blocks per row; using the drawn 20 would pick other slots.
    NumberMap(map, 24, 16, 20, 13);
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(map.GetTip(x, y).bits, static_cast<std::uint32_t>(QD_SCROLL::TipIndex(24, x, y)));
        }
    }
    EXPECT_EQ(map.GetTip(9, 10).bits, static_cast<std::uint32_t>((1 * 3 + 1) * 64 + 2 * 8 + 1));
    // Outside the drawn area (even where the buffer has storage) reads as an empty tip.
    for (const auto& [x, y] : {std::pair{20, 0}, {0, 13}, {-1, 0}, {0, -1}, {23, 15}}) {
        // Two of these points do have storage: (20, 0) is slot 132 and (23, 15) is slot 383. As
        // NumberMap put the index into each tip, reading either slot would give a non-zero word
        // and fail.
        EXPECT_EQ(map.GetTip(x, y).bits, 0u) << x << "," << y;
    }
}

TEST(QD_SCROLL, TipFields) {
    // Bit 0 marks the tip as present, the bank starts at bit 9 and the shape at bit 25. Column and
    // row, from bits 13 and 19, stay zero here.
    const QD_SCROLL_TIP solid{1u | (1u << 9) | (1u << 25)};
    EXPECT_TRUE(solid.Present());
    EXPECT_EQ(solid.Bank(), 1);
    EXPECT_EQ(solid.Column(), 0);
    EXPECT_EQ(solid.Row(), 0);
    EXPECT_EQ(solid.Shape(), 1);
    EXPECT_TRUE(solid.Collides());
    for (int p = 0; p < 32; p += 5) {
        EXPECT_TRUE(solid.IsSolidAt(p, 31 - p, 32, 32));
    }

    const QD_SCROLL_TIP drawnOnly{1u};
    EXPECT_TRUE(drawnOnly.Present());
    EXPECT_FALSE(drawnOnly.Collides());
    EXPECT_FALSE(drawnOnly.IsSolidAt(0, 0, 32, 32));

    // Bank 7, column 63, row 5, shape 0 with bit 29: collides, yet shape 0 is never solid.
    const QD_SCROLL_TIP word{1u | (7u << 9) | (63u << 13) | (5u << 19) | (1u << 29)};
    // Neighbouring fields are filled so that a wrong mask shows. A column mask one bit too wide
    // would take in the row's lowest bit and read 127, and a shape field reaching bit 29 would
    // read 16 instead of 0.
    EXPECT_EQ(word.Bank(), 7);
    EXPECT_EQ(word.Column(), 63);
    EXPECT_EQ(word.Row(), 5);
    EXPECT_EQ(word.Shape(), 0);
    EXPECT_TRUE(word.Collides());
    EXPECT_FALSE(word.IsSolidAt(16, 16, 32, 32));

    // Shape bits without the present bit: nothing collides.
    EXPECT_FALSE(QD_SCROLL_TIP{1u << 25}.Collides());
}

// A pixel is scaled to one of 8 x 8 cells by the tip's own size, then looked up in the shape. On a
// 16 x 48 tip, (12, 40) becomes column 12 * 8 / 16 = 6 and row 40 * 8 / 48 = 6, while y = 23
// becomes row 3.
TEST(QD_SCROLL, HitShapesMapPointsToEighths) {
    struct Case {
        std::int32_t shape, x, y, width, height;
        bool solid;
    };
    // The last three cases must be turned down before any scaling: the points outside would give a
    // cell beyond 0 to 7, and a width of 0 would be a divisor.
    const Case cases[] = {
        {4, 0, 0, 32, 32, true},    // upper-left triangle: corner
        {4, 31, 0, 32, 32, true},   // top row ff
        {4, 31, 31, 32, 32, false}, // bottom-right corner
        {4, 0, 31, 32, 32, true},   // bottom row 80: leftmost eighth
        {2, 0, 0, 32, 32, false},   // inner square, one eighth inset
        {2, 4, 4, 32, 32, true},
        {2, 28, 4, 32, 32, false},
        {8, 10, 15, 32, 32, false}, // lower half: row 3
        {8, 10, 16, 32, 32, true},  // row 4
        {11, 7, 0, 16, 48, false},  // right half on a 16 x 48 tip: eighth 3
        {11, 8, 47, 16, 48, true},  // eighth 4, bottom row
        {15, 12, 40, 16, 48, true},
        {15, 12, 23, 16, 48, false},
        {1, 32, 0, 32, 32, false},  // outside the tip
        {1, -1, 0, 32, 32, false},
        {1, 0, 0, 0, 32, false},    // no tip size
    };
    for (const Case& c : cases) {
        // Bit 0 is set in every case, because shape bits on a tip that is not present do not
        // collide.
        const QD_SCROLL_TIP tip{1u | (static_cast<std::uint32_t>(c.shape) << 25)};
        EXPECT_EQ(tip.IsSolidAt(c.x, c.y, c.width, c.height), c.solid)
            << "shape " << c.shape << " at " << c.x << "," << c.y;
    }
}

TEST(QD_SCROLL, IsSolidAtFindsTheTipUnderAPixel) {
    QD_SCROLL map;
    NumberMap(map, 16, 8, 16, 8);
    // Width and height differ so that swapping them in the pixel-to-tip division would give a
    // different tip.
    map.TIPSIZEX = 16;
    map.TIPSIZEY = 8;
    // NumberMap leaves bit 0 set in every odd-numbered tip. Clearing them all makes the tip set
    // below the only one present.
    for (QD_SCROLL_TIP& tip : map.tips) {
        tip.bits = 0;
    }
    // Column 9, row 2 is a left half.
    map.tips[static_cast<std::size_t>(QD_SCROLL::TipIndex(16, 9, 2))].bits = 1u | (10u << 25);
    // Pixel (151, 19) is tip (9, 2) with 7 and 3 pixels left over. 7 * 8 / 16 = 3 is the last cell
    // of the left half; one pixel further right gives cell 4, which is open.
    EXPECT_TRUE(map.IsSolidAt(9 * 16 + 7, 2 * 8 + 3));
    EXPECT_FALSE(map.IsSolidAt(9 * 16 + 8, 2 * 8 + 3));
    EXPECT_FALSE(map.IsSolidAt(8 * 16 + 7, 2 * 8 + 3));
    EXPECT_FALSE(map.IsSolidAt(-1, 0));
    EXPECT_FALSE(map.IsSolidAt(16 * 16, 0));
}

TEST(QD_SCROLL, SaveLoadSaveKeepsEveryBit) {
    QD_SCROLL map;
    NumberMap(map, 16, 24, 13, 24);
    map.GUID = 9;
    map.TITLE = "map";
    map.TIPSIZEX = 24;
    map.TIPSIZEY = 16;
    map.SPLITSIZE = 40;
    map.GRID = true;
    map.tips[5].bits = 0xFFFFFFFFu; // the bits the player ignores travel too
    // The second byte of the two-byte character is 0x5C, the same value as a backslash, so the
    // name must be carried as plain bytes and not treated as a path on the way.
    map.Bank(0).IMAGENAME = "bg\x83\x5C.png";
    map.Bank(0).SIZEX = 256.0f;
    map.Bank(0).SIZEY = 128.0f;
    const std::uint8_t embedded[] = {1, 2, 3, 4, 5};
    map.Bank(8).Embed(embedded);
    // A stored key of 0 must come back as 0 and not be taken for a missing value; bank 4, left
    // alone, shows the default it could be confused with.
    map.Bank(3).COLORKEY = 0;

    const std::unique_ptr<QD_SCROLL> loaded = ExpectStableRoundTrip(map);
    EXPECT_EQ(loaded->SIZEX, 13);
    EXPECT_EQ(loaded->ALLSIZEY, 24);
    EXPECT_EQ(loaded->TIPSIZEX, 24);
    EXPECT_EQ(loaded->SPLITSIZE, 40);
    EXPECT_TRUE(loaded->GRID);
    // This has to stop the test on a mismatch, since memcmp below reads the length of the original
    // from both buffers.
    ASSERT_EQ(loaded->tips.size(), map.tips.size());
    EXPECT_EQ(std::memcmp(loaded->tips.data(), map.tips.data(), map.tips.size() * 4), 0);
    EXPECT_EQ(loaded->Bank(0).IMAGENAME, map.Bank(0).IMAGENAME);
    EXPECT_TRUE(std::ranges::equal(loaded->Bank(8).Bytes(), embedded));
    EXPECT_EQ(loaded->Bank(3).COLORKEY, 0u);
    EXPECT_EQ(loaded->Bank(4).COLORKEY, 0xFF000000u);

    QD_FILE_LIST files;
    loaded->CollectFiles(files);
    // Bank 8 has bytes but no name, and the other banks have neither, so bank 0 alone contributes
    // a file.
    EXPECT_EQ(files, QD_FILE_LIST{map.Bank(0).IMAGENAME});

    // A factory-made map round-trips too.
    QD_SCROLL fresh;
    fresh.InitNew();
    const std::unique_ptr<QD_SCROLL> freshLoaded = ExpectStableRoundTrip(fresh);
    EXPECT_EQ(freshLoaded->tips.size(), 65536u);
}

TEST(QD_SCROLL, SplitSizeBelowSixteenBecomes258) {
    // 15 is the last value replaced and 16 the first one kept. 300 shows that a size above the
    // substitute 258 is not cut down.
    for (const auto& [stored, loaded] : {std::pair{8, 258}, {15, 258}, {16, 16}, {300, 300}}) {
        QD_NODE node;
        node.WriteInt("ALLSIZEX", 8);
        node.WriteInt("ALLSIZEY", 8);
        node.WriteInt("TIPSIZEX", 32);
        node.WriteInt("TIPSIZEY", 32);
        node.WriteInt("SPLITSIZE", stored);
        WriteTips(node, std::vector<std::uint32_t>(64));
        QD_SCROLL map;
        map.Load(node);
        EXPECT_EQ(map.SPLITSIZE, loaded) << stored;
    }
}

TEST(QD_SCROLL, ShortTipDataIsReportedAndCopiedAsFarAsItGoes) {
    QD_NODE node;
    node.WriteInt("SIZEX", 8);
    node.WriteInt("SIZEY", 8);
    node.WriteInt("ALLSIZEX", 8);
    node.WriteInt("ALLSIZEY", 8);
    node.WriteInt("TIPSIZEX", 32);
    node.WriteInt("TIPSIZEY", 32);
    std::vector<std::uint32_t> words(63);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Starting at 100 keeps each copied word apart from the zero expected in the slot that
        // gets no data.
        words[i] = static_cast<std::uint32_t>(i + 100);
    }
    WriteTips(node, words);

    QD_SCROLL map;
    testing::internal::CaptureStderr();
    map.Load(node);
    const std::string report = hvn::test::CapturedStderr();
    // The whole message is compared, including the number in parentheses, so changing either its
    // text or that number breaks this test.
    EXPECT_EQ(report, "\nQD/qd_scroll(111): ASSERT( s == AllSize.X * AllSize.Y * (int)sizeof(QD_SCROLL_TIP) )\n");
    // The buffer is sized from ALLSIZEX and ALLSIZEY, not from the data: 64 tips although 63 words
    // came, with the last left at zero.
    ASSERT_EQ(map.tips.size(), 64u);
    EXPECT_EQ(map.tips[62].bits, 162u);
    EXPECT_EQ(map.tips[63].bits, 0u);

    // A TIPDATA longer than the map: reported, only the map's tips are taken.
    words.resize(70, 7);
    WriteTips(node, words);
    testing::internal::CaptureStderr();
    // Loading into the same map replaces the earlier tips: slot 63 goes from 0 to 7, and words 64
    // to 69 are dropped.
    map.Load(node);
    EXPECT_FALSE(hvn::test::CapturedStderr().empty());
    EXPECT_EQ(map.tips.size(), 64u);
    EXPECT_EQ(map.tips[63].bits, 7u);
}

TEST(QD_SCROLL, SizesThatCannotBeLaidOutLeaveTheMapEmpty) {
    struct Case {
        const char* what;
        std::int32_t allX, allY, tipX, tipY;
    };
    // Each side needs its own check, as -8 * -8 is 64 and would even match the data written below.
    // The product needs 64 bits: both 2^16 * 2^16 and 2^30 * 64 wrap to 0 in 32 bits.
    const Case cases[] = {
        {"width not a multiple of 8", 12, 8, 32, 32},
        {"height not a multiple of 8", 8, 20, 32, 32},
        {"zero storage", 0, 8, 32, 32},
        {"negative storage", -8, -8, 32, 32},
        {"product too large", 1 << 16, 1 << 16, 32, 32},
        {"product overflowing 32 bits", 1 << 30, 64, 32, 32},
        {"zero tip width", 8, 8, 0, 32},
        {"negative tip height", 8, 8, 32, -4},
    };
    for (const Case& c : cases) {
        QD_NODE node;
        node.WriteInt("SIZEX", 8);
        node.WriteInt("SIZEY", 8);
        node.WriteInt("ALLSIZEX", c.allX);
        node.WriteInt("ALLSIZEY", c.allY);
        node.WriteInt("TIPSIZEX", c.tipX);
        node.WriteInt("TIPSIZEY", c.tipY);
        // The words are non-zero, so an empty tip from GetTip cannot be mistaken for loaded data.
        WriteTips(node, std::vector<std::uint32_t>(64, 1));
        QD_SCROLL map;
        map.Load(node);
        EXPECT_TRUE(map.tips.empty()) << c.what;
        // The sizes go back to zero together with the buffer; bounds that outlived it would let
        // GetTip index an empty vector.
        EXPECT_EQ(map.ALLSIZEX, 0) << c.what;
        EXPECT_EQ(map.SIZEX, 0) << c.what;
        EXPECT_EQ(map.GetTip(0, 0).bits, 0u) << c.what;
        EXPECT_FALSE(map.IsSolidAt(0, 0)) << c.what;
    }

    // A drawn area beyond the storage is clamped to it.
    QD_NODE node;
    node.WriteInt("SIZEX", 40);
    node.WriteInt("SIZEY", -3);
    node.WriteInt("ALLSIZEX", 16);
    node.WriteInt("ALLSIZEY", 8);
    node.WriteInt("TIPSIZEX", 32);
    node.WriteInt("TIPSIZEY", 32);
    WriteTips(node, std::vector<std::uint32_t>(128, 1));
    QD_SCROLL map;
    map.Load(node);
    // The width is cut from 40 to the stored 16 and the negative height is raised to 0. The 128
    // words match 16 * 8, so the load itself is accepted.
    EXPECT_EQ(map.SIZEX, 16);
    EXPECT_EQ(map.SIZEY, 0);
}

TEST(QD_SCROLL, MediaProtocolRunsOverTheNineBanks) {
    hvn::test::TestEngine engine;
    QD_SCROLL map;
    map.Bank(2).IMAGENAME = "built.png";
    map.Bank(2).Embed(qd_test::Encoded(qd_test::KeyedPicture(64, 32), hvn::ImageFormat::PNG));
    map.Bank(5).IMAGENAME = "nowhere.png"; // in no archive and not on disk

    map.Acquire();
    EXPECT_EQ(map.Bank(2).LoadCount(), 1);
    EXPECT_EQ(map.Bank(5).LoadCount(), 1);
    EXPECT_EQ(map.Bank(0).LoadCount(), 0) << "a bank without a name takes no reference";
    // No waiting is needed: bank 2 carries its bytes, and a file found nowhere counts as ready
    // rather than pending forever.
    ASSERT_TRUE(map.IsReady());
    map.Finish();
    ASSERT_NE(map.Bank(2).GetImage(), nullptr);
    // The test never set this size; Finish took it from the decoded picture.
    EXPECT_EQ(map.Bank(2).SIZEX, 64.0f);
    EXPECT_EQ(map.Bank(5).GetImage(), nullptr);

    map.Release();
    // Banks that took no reference are released as well, and their count must stay at 0 instead of
    // going negative.
    for (std::int32_t b = 0; b < QD_SCROLL::kBankCount; ++b) {
        EXPECT_EQ(map.Bank(b).GetImage(), nullptr) << b;
        EXPECT_EQ(map.Bank(b).LoadCount(), 0) << b;
    }
}
