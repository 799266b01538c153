/*
 * Checks what the GIF codec decodes, encodes and refuses, using files that giflib writes into
 * memory. GifBuilder gathers frames through add(), and build() turns them into bytes: screen
 * first, then for each frame its optional control block, its descriptor and its pixel lines.
 * Entry() supplies both the palette written to the file and the colours the tests expect, so the
 * two cannot drift apart. The rejection test starts from a well-formed file and edits bytes at
 * fixed offsets, which hold only for the 16-colour global table that build() writes.
 */
#include "framework/media/image_format_gif.hpp"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "media_test_support.hpp"

namespace hvn {
namespace image_format_gif_test {

using test::Bytes;

const ImageFormat_GIF Gif;

// Writes GIF test files with giflib: frames of palette indices on a logical screen.
class GifBuilder {
public:
    // Tests fill this by position and leave off the tail, as in {0, 0, 1, 1, {0}}, so reordering
    // the fields would silently change their meaning.
    struct Frame {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        std::vector<uint8> indices; // width x height
        // A palette index, or -1 for none; build() writes a control block only when it is 0 or
        // more.
        int transparent = -1;
        bool interlace = false;
        bool localMap = false;
    };

    // Without the global map the screen carries no colours, so a frame needs localMap to have any.
    GifBuilder(int width, int height, bool globalMap = true) : m_width(width), m_height(height), m_globalMap(globalMap) {}
    void add(Frame frame) { m_frames.push_back(std::move(frame)); }

    Bytes build() const {
        Bytes out;
        int error = 0;
        // giflib keeps the address of out as UserData, and Write() appends to it from there; out
        // must therefore stay in place until the file is closed.
        GifFileType* gif = EGifOpen(&out, Write, &error);
        // Has to precede the screen descriptor, since giflib writes the version together with it.
        // Control blocks belong to GIF89a.
        EGifSetGifVersion(gif, true);
        ColorMapObject* map = Palette();
        EXPECT_EQ(EGifPutScreenDesc(gif, m_width, m_height, 8, 0, m_globalMap ? map : nullptr), GIF_OK);
        for (const Frame& f : m_frames) {
            // A control block applies to the image that follows it, so it goes out before the
            // descriptor.
            if (f.transparent >= 0) {
                GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 10, f.transparent};
                GifByteType extension[4];
                EGifGCBToExtension(&control, extension);
                EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
            }
            EXPECT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, f.localMap ? map : nullptr),
                      GIF_OK);
            // Interlaced frames are stored in pass order.
            std::vector<int> rows;
            // giflib only records the interlace flag and leaves the row order to the caller. For 9
            // rows the passes give 0 8, 4, 2 6, 1 3 5 7.
            if (f.interlace) {
                for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
                    for (int y = start; y < f.height; y += step) rows.push_back(y);
                }
            } else {
                for (int y = 0; y < f.height; ++y) rows.push_back(y);
            }
            for (const int y : rows) {
                // EGifPutLine takes a mutable pointer while the frame is const, hence the copy.
                // The indices must hold width * height values, or the range runs past their end.
                std::vector<GifPixelType> line(f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width);
                EXPECT_EQ(EGifPutLine(gif, line.data(), f.width), GIF_OK);
            }
        }
        // Writes the trailer and frees gif. The map is freed separately, because giflib made its
        // own copies of it.
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        return out;
    }

    // Entry i is (i, 2i, 255 - i).
    static Color Entry(int i) { return Color(static_cast<uint8>(i), static_cast<uint8>(2 * i), static_cast<uint8>(255 - i)); }

private:
    // Returning the full length tells giflib that every byte was taken; a smaller number would
    // count as a write error.
    static int Write(GifFileType* gif, const GifByteType* data, int length) {
        auto* out = static_cast<Bytes*>(gif->UserData);
        out->insert(out->end(), data, data + length);
        return length;
    }
    // GifMakeMapObject accepts only powers of two, such as 16, and copies the colours, so the
    // local vector may go. The caller frees the map.
    static ColorMapObject* Palette() {
        std::vector<GifColorType> colors(16);
        for (int i = 0; i < 16; ++i) {
            const Color c = Entry(i);
            colors[static_cast<std::size_t>(i)] = GifColorType{c.r, c.g, c.b};
        }
        return GifMakeMapObject(16, colors.data());
    }

    int m_width;
    int m_height;
    bool m_globalMap;
    std::vector<Frame> m_frames;
};

// Steps of 7 scatter the values: modulo 16 gives 0, 7, 14, 5, 12 and so on through all 16 entries,
// so misplaced rows or pixels are noticed. The modulo must not exceed the 16 palette entries.
std::vector<uint8> Indices(int count, int modulo) {
    std::vector<uint8> indices(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) indices[static_cast<std::size_t>(i)] = static_cast<uint8>((i * 7) % modulo);
    return indices;
}

TEST(ImageFormatGIF, DecodesTheFirstFrame) {
    const std::vector<uint8> first = Indices(6 * 9, 16);
    GifBuilder animated(6, 9);
    // Interlaced with index 5 transparent. The loop below compares in plain row order, so the
    // decoder has to undo the pass order.
    animated.add({0, 0, 6, 9, first, 5, true});
    // Holds other indices than the first frame, so drawing it over the first would change the
    // result.
    animated.add({0, 0, 6, 9, Indices(54, 3)});
    const Image image = test::Decode(Gif, animated.build());
    ASSERT_EQ(image.size(), Point(6, 9));
    for (int i = 0; i < 54; ++i) {
        const int index = first[static_cast<std::size_t>(i)];
        EXPECT_EQ(image.asArray()[static_cast<std::size_t>(i)], index == 5 ? Color(0, 0, 0, 0) : GifBuilder::Entry(index));
    }
}

TEST(ImageFormatGIF, PlacesAnOffsetFrameOnTheScreen) {
    GifBuilder gif(5, 4, false);
    // A 2x2 frame at column 2, row 1 covers [1][2] to [2][3]. Its last index, 4, is the
    // transparent one, and pixels outside the frame must be transparent too.
    gif.add({2, 1, 2, 2, {1, 2, 3, 4}, 4, false, true});
    const Image image = test::Decode(Gif, gif.build());
    ASSERT_EQ(image.size(), Point(5, 4));
    EXPECT_EQ(image[1][2], GifBuilder::Entry(1));
    EXPECT_EQ(image[2][2], GifBuilder::Entry(3));
    EXPECT_EQ(image[2][3], Color(0, 0, 0, 0));
    EXPECT_EQ(image[0][0], Color(0, 0, 0, 0));
}

TEST(ImageFormatGIF, EncodesOneFrameWithTransparency) {
    Image image = test::Opaque(test::Pattern(20, 10));
    image[3][4].a = 0;
    image[5][5].a = 1; // partial alpha is not kept
    const Bytes file = test::Encode(Gif, image);
    ASSERT_GT(file.size(), 6u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
    // One graphics-control block: 21 F9 04, flags, delay 100, transparent index 255.
    const Bytes control = {0x21, 0xF9, 0x04, 0x01, 100, 0, 255, 0};
    // 13 is the 6-byte signature plus the 7-byte screen descriptor, so the block follows at once
    // with no global colour table between. If it were missing, the search would give the file's
    // size instead.
    EXPECT_EQ(std::search(file.begin(), file.end(), control.begin(), control.end()) - file.begin(), 13);

    const Image decoded = test::Decode(Gif, file);
    ASSERT_EQ(decoded.size(), image.size());
    EXPECT_EQ(decoded[3][4], Color(0, 0, 0, 0));
    EXPECT_EQ(decoded[5][5].a, 255);
    // Quantisation keeps each channel within a few levels on this picture.
    for (std::size_t i = 0; i < image.num_pixels(); ++i) {
        // A transparent pixel decodes to (0, 0, 0, 0), so its colour is lost and cannot be
        // compared.
        if (image.asArray()[i].a == 0) continue;
        const Color a = image.asArray()[i];
        const Color b = decoded.asArray()[i];
        // The limit is on the sum of the three channel differences, not on each one.
        EXPECT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 48) << i;
    }

    const Bytes opaque = test::Encode(Gif, test::Opaque(image));
    // The flags byte is 0x00 here against 0x01 above: its lowest bit says whether the transparent
    // index counts.
    const Bytes noTransparency = {0x21, 0xF9, 0x04, 0x00, 100, 0};
    EXPECT_NE(std::search(opaque.begin(), opaque.end(), noTransparency.begin(), noTransparency.end()), opaque.end());
    const Image decodedOpaque = test::Decode(Gif, opaque);
    for (const Color& c : decodedOpaque.asArray()) EXPECT_EQ(c.a, 255);
}

TEST(ImageFormatGIF, HeaderAndSize) {
    GifBuilder gif(320, 200);
    // A single pixel on a 320x200 screen shows that getSize() reports the screen and not the
    // frame.
    gif.add({0, 0, 1, 1, {0}});
    const Bytes file = gif.build();
    ByteArray reader = test::Reader(file);
    EXPECT_EQ(Gif.getSize(reader), Point(320, 200));
    EXPECT_EQ(reader.getPos(), 0);
    ImageHeader header{};
    std::copy_n(file.begin(), 16, header.begin());
    EXPECT_TRUE(Gif.isHeader(header));
    // Turns GIF89a into GIF87a, which is accepted as well; GIF88a below is not.
    header[4] = '7';
    EXPECT_TRUE(Gif.isHeader(header));
    header[4] = '8';
    EXPECT_FALSE(Gif.isHeader(header));
    EXPECT_EQ(Gif.possibleExtensions(), (Array<String>{U"gif"}));
}

TEST(ImageFormatGIF, RejectsBrokenFiles) {
    GifBuilder normal(16, 16);
    normal.add({0, 0, 16, 16, Indices(256, 16)});
    const Bytes good = normal.build();
    Bytes noMap = good; // the global colour table flag cleared and its 16 entries taken out
    noMap[10] &= 0x7F;
    // The table starts at 13 and takes 16 * 3 = 48 bytes. With only the flag cleared, those bytes
    // would be read as blocks, and the file would be broken in another way.
    noMap.erase(noMap.begin() + 13, noMap.begin() + 13 + 48);
    // Nothing is added, so build() writes just the screen and the trailer.
    GifBuilder noFrame(4, 4);
    GifBuilder huge(9000, 2);
    // All 18000 indices are really there, so the size is the only thing wrong with this file.
    huge.add({0, 0, 9000, 2, Indices(18000, 2)});
    GifBuilder tall(2, 9000);
    tall.add({0, 0, 2, 9000, Indices(18000, 2)});
    Bytes claimed = good; // a small file claiming a big frame (and screen)
    // Sizes are stored low byte first: FF 1F is 0x1FFF, or 8191.
    claimed[6] = claimed[8] = 0xFF;
    claimed[7] = claimed[9] = 0x1F;
    // 0x2C opens an image descriptor. Starting after the colour table keeps a colour byte of that
    // value from being taken for it.
    const std::size_t descriptor = static_cast<std::size_t>(
        std::find(good.begin() + 13 + 48, good.end(), 0x2C) - good.begin());
    // After the separator come two bytes each for left and top, which puts the width at +5 and the
    // height at +7.
    claimed[descriptor + 5] = claimed[descriptor + 7] = 0xFF;
    claimed[descriptor + 6] = claimed[descriptor + 8] = 0x1F;
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"signature only", Bytes(good.begin(), good.begin() + 6)},
        {"screen only", Bytes(good.begin(), good.begin() + 13)},
        {"cut in the pixels", Bytes(good.begin(), good.end() - 20)},
        {"no colour map", noMap},
        {"no frame", noFrame.build()},
        {"8191 x 8191 claimed by a small file", claimed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ExpectRejected(Gif, c.file, "ImageFormat_GIF::decode()");
    }
    // The size limit, on each side alone.
    test::ExpectRejected(Gif, huge.build(), "ImageFormat_GIF::decode()", "Image size (9000x2) not supported");
    test::ExpectRejected(Gif, tall.build(), "ImageFormat_GIF::decode()", "Image size (2x9000) not supported");
}

} // namespace image_format_gif_test
} // namespace hvn
