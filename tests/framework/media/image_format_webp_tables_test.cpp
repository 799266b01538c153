// A WebP's lossless stream names how many Huffman groups libwebp builds tables for, all at once,
// before a pixel: the count is read from the stream and bounded before libwebp is handed the file.
#include "framework/media/image_format_webp_tables.hpp"

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <random>

#include "framework/media/image_format_webp.hpp"
#include "media_test_support.hpp"
#include "tests/support/largest_allocation.hpp"
#include "tests/support/webp_lossless_craft.hpp"

namespace hvn {
namespace image_format_webp_tables_test {

using test::Bytes;

const ImageFormat_WebP WebP;

// libwebp's lookup tables and its group records, by groups, without a colour cache.
constexpr uint64 TableBytesPerGroup = 2954 * 4;
constexpr uint64 BytesPerGroup = TableBytesPerGroup + 568;

Bytes LibraryEncoded(const Image& image, bool lossless, int method, bool exact = false) {
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return {};
    config.lossless = lossless ? 1 : 0;
    config.method = method;
    config.exact = exact ? 1 : 0;
    config.quality = 90;
    picture.use_argb = 1;
    picture.width = image.width();
    picture.height = image.height();
    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &memory;
    const bool ok = WebPPictureImportRGBA(&picture, image.dataAsUint8(), image.width() * 4) && WebPEncode(&config, &picture);
    Bytes bytes = ok ? Bytes(memory.mem, memory.mem + memory.size) : Bytes();
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&memory);
    return bytes;
}

// Blocks of noise, each from a range of its own, so that the encoder gives them groups of their own.
Image Regions(int32 side, int32 block, bool alpha) {
    std::mt19937 random(7);
    Image image(side, side);
    for (int32 y = 0; y < side; ++y) {
        for (int32 x = 0; x < side; ++x) {
            const uint32 region = static_cast<uint32>((y / block) * 31 + (x / block) * 7);
            const auto spread = [&](uint32 of) { return static_cast<uint8>((region * of + random() % (4 + region % 60)) & 0xFF); };
            image[y][x] = Color(spread(13), spread(29), spread(71), alpha ? spread(3) : 255);
        }
    }
    return image;
}

// A lossy picture with a transparent corner, its alpha plane compressed losslessly.
Image WithAlpha(int32 side) {
    Image image = Regions(side, 16, false);
    for (int32 y = 0; y < side / 2; ++y) {
        for (int32 x = 0; x < side / 2; ++x) image[y][x].a = static_cast<uint8>((x * y) & 0xFF);
    }
    return image;
}

TEST(WebPLosslessTables, TheCountReadIsTheOneLibwebpAllocatesFor) {
    struct Case {
        const char* name;
        Bytes file;
    };
    std::vector<Case> cases;
    for (const int method : {0, 3, 6}) {
        cases.push_back({"regions, lossless", LibraryEncoded(Regions(256, 32, true), true, method)});
        cases.push_back({"regions, lossless, exact", LibraryEncoded(Regions(192, 24, false), true, method, true)});
    }
    cases.push_back({"pattern, lossless", LibraryEncoded(test::Pattern(31, 17), true, 4)});
    Image palette(100, 40);
    for (int32 y = 0; y < 40; ++y) {
        for (int32 x = 0; x < 100; ++x) palette[y][x] = Color(static_cast<uint8>(((x / 7 + y / 5) % 3) * 90), 40, 200);
    }
    cases.push_back({"three colours (packed pixels)", LibraryEncoded(palette, true, 4)});
    cases.push_back({"lossy with a lossless alpha plane", LibraryEncoded(WithAlpha(128), false, 4)});
    cases.push_back({"crafted, 300 groups", test::WebPNamingHuffmanGroups(128, 300, true)});
    int manyGroups = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        WebPBitstreamFeatures features;
        ASSERT_EQ(WebPGetFeatures(c.file.data(), c.file.size(), &features), VP8_STATUS_OK);
        const detail::WebPLosslessTables tables = detail::ReadWebPLosslessTables(
            c.file, static_cast<uint32>(features.width), static_cast<uint32>(features.height));
        ASSERT_TRUE(tables.readable) << tables.reason.toUTF8();
        ASSERT_GE(tables.groups, 1u);
        manyGroups += tables.groups > 1 ? 1 : 0;
        const test::LargestAllocation allocations;
        test::LogLines log;
        const Image decoded = test::Decode(WebP, c.file);
        EXPECT_TRUE(allocations.saw(tables.tableBytes))
            << tables.groups << " groups: no allocation of " << tables.tableBytes << " bytes";
    }
    EXPECT_GE(manyGroups, 2) << "the cases name more than one group";
}

// Each short distance code stands for the pixel libwebp takes it for: a copy from exactly that far
// back is read, one pixel earlier it reaches before the first and is damaged, for us as for
// libwebp, which makes the main image's tables (one group with a 3-bit cache) only in the first case.
TEST(WebPLosslessTables, EveryShortDistanceCodeIsReadAsLibwebpReadsIt) {
    constexpr std::size_t mainTables = 2962 * 4;
    constexpr uint32 xsize = 16;
    for (uint32 code = 1; code <= 120; ++code) {
        // The distance found by trying: the least count of pixels before the copy that libwebp reads.
        bool found = false;
        for (uint32 before = 0; before < 8 * xsize + 9 && !found; ++before) {
            const Bytes file = test::WebPCopyingWithPlaneCode(code, before);
            const test::LargestAllocation allocations;
            // libwebp itself: the codec refuses the file sooner, as its pixels are missing.
            int width = 0;
            int height = 0;
            WebPFree(WebPDecodeRGBA(file.data(), file.size(), &width, &height));
            const bool libwebpRead = allocations.saw(mainTables);
            const bool read = detail::ReadWebPLosslessTables(file, 64, 64).readable;
            ASSERT_EQ(read, libwebpRead) << "code " << code << " after " << before << " pixels";
            found = read;
        }
        EXPECT_TRUE(found) << "code " << code << " reaches no further than 8 rows and 8 pixels";
    }
}

TEST(WebPLosslessTables, AFileNamingTooManyGroupsIsRefusedBeforeLibwebpAllocatesTheirTables) {
    // 426 KB of such a file took 737 MB of tables. 5,418 groups fit the bound, 5,419 do not.
    constexpr uint32 fitting = static_cast<uint32>(ImageFormat_WebP::MaxHuffmanTableBytes / BytesPerGroup);
    static_assert(fitting == 5418);
    struct Case {
        uint32 side;
        uint32 groups;
        bool refused;
    };
    const Case cases[] = {{1024, 65536, true}, {296, fitting + 1, true}, {296, fitting, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.groups << " groups");
        // The groups' codes follow where the tables fit: the file is then a whole picture.
        const Bytes file = test::WebPNamingHuffmanGroups(c.side, c.groups, !c.refused);
        ASSERT_LT(file.size(), 200u * 1024);
        test::LogLines log;
        const test::LargestAllocation allocations;
        const Image decoded = test::Decode(WebP, file);
        const Array<String> lines = log.lines(LogKind::Fail);
        if (c.refused) {
            EXPECT_TRUE(decoded.isEmpty());
            ASSERT_EQ(lines.size(), 1u);
            const std::string groups = std::to_string(c.groups) + " Huffman groups";
            EXPECT_NE(lines[0].toUTF8().find(groups), std::string::npos) << lines[0].toUTF8();
            EXPECT_LT(allocations.bytes(), std::size_t{8} << 20);
        } else {
            EXPECT_EQ(decoded.size(), Point(static_cast<int32>(c.side), static_cast<int32>(c.side)));
            EXPECT_TRUE(lines.empty()) << lines[0].toUTF8();
            EXPECT_TRUE(allocations.saw(c.groups * TableBytesPerGroup)) << "libwebp made the tables that fit";
        }
    }
}

// The alpha plane of a lossy picture is a lossless stream of its own, without a header.
TEST(WebPLosslessTables, AnAlphaPlaneNamingTooManyGroupsIsRefusedToo) {
    constexpr int32 side = 1024;
    const Bytes lossy = LibraryEncoded(WithAlpha(side), false, 0);
    ASSERT_FALSE(lossy.empty());
    // The lossless stream less its 5-byte header replaces the alpha plane.
    const Bytes crafted = test::WebPNamingHuffmanGroups(side, 65536);
    Bytes alpha{0x01}; // lossless, no filter
    alpha.insert(alpha.end(), crafted.begin() + 20 + 5, crafted.end());
    Bytes file;
    std::size_t at = 12;
    file.insert(file.end(), lossy.begin(), lossy.begin() + 12);
    bool replaced = false;
    while (at + 8 <= lossy.size()) {
        const uint32 size = lossy[at + 4] | (lossy[at + 5] << 8) | (lossy[at + 6] << 16) | (uint32{lossy[at + 7]} << 24);
        const std::size_t onDisk = 8 + size + (size & 1);
        if (std::equal(lossy.begin() + at, lossy.begin() + at + 4, "ALPH")) {
            file.insert(file.end(), {'A', 'L', 'P', 'H'});
            for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8>(alpha.size() >> (8 * i)));
            file.insert(file.end(), alpha.begin(), alpha.end());
            if (alpha.size() % 2 != 0) file.push_back(0);
            replaced = true;
        } else {
            file.insert(file.end(), lossy.begin() + at, lossy.begin() + at + onDisk);
        }
        at += onDisk;
    }
    ASSERT_TRUE(replaced) << "the encoder wrote an alpha plane";
    const uint32 riff = static_cast<uint32>(file.size() - 8);
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8>(riff >> (8 * i));

    test::LogLines log;
    const test::LargestAllocation allocations;
    EXPECT_TRUE(test::Decode(WebP, file).isEmpty());
    EXPECT_LT(allocations.bytes(), std::size_t{8} << 20);
    const Array<String> lines = log.lines(LogKind::Fail);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].toUTF8().find("65536 Huffman groups"), std::string::npos) << lines[0].toUTF8();
}

} // namespace image_format_webp_tables_test
} // namespace hvn
