/*
 * Tests the registry that picks an image codec and passes load, save, encode, decode and getSize
 * on to it. A codec is found by the first sixteen bytes of the data, then by the file extension,
 * unless the caller names a format. The cases set these sources against each other with real PNG,
 * BMP and PPM data under fitting and misleading names. They also cover data too short to
 * recognise, formats without a codec and files that cannot be written. The fixture gives each test
 * its own initialised registry, scratch folder and small picture.
 */
#include "framework/media/image_format.hpp"

#include <gtest/gtest.h>

#include "framework/core/io/binary_reader.hpp"
#include "framework/media/image_format_bmp.hpp"
#include "framework/media/image_format_png.hpp"
#include "framework/media/image_format_ppm.hpp"
#include "media_test_support.hpp"

namespace hvn {
namespace image_format_test {

using test::Bytes;

// The registry is initialised in the constructor, before a test body can create its LogLines, so
// the lines of init do not mix with those a test counts.
class ImageFormatRegistry : public testing::Test {
protected:
    ImageFormatRegistry() { m_registry.init(); }

    // Puts the bytes into the scratch folder and returns the path in the form load takes. The name
    // is free to disagree with the content, which several tests use.
    FilePath write(const std::string& name, const Bytes& bytes) {
        test::WriteFile(m_dir / name, bytes);
        return test::ToFilePath(m_dir / name);
    }

    Bytes png() const { return test::Encode(ImageFormat_PNG(), m_image); }
    Bytes bmp() const { return test::Encode(ImageFormat_BMP(), m_image); }

    CImageFormat m_registry;
    test::ScratchSubfolder m_dir;
    const Image m_image = test::Pattern(5, 3);
};

TEST(ImageFormatRegistryInit, LogsTheExtensionsInSearchOrder) {
    // The capture has to start before the registry exists, and the inner scope ends the registry
    // before the lines are read. Otherwise the line from its destructor would be missing.
    test::LogLines log;
    {
        CImageFormat registry;
        registry.init();
    }
    EXPECT_EQ(log.lines(), (Array<String>{U"CImageFormat::init()", U"Supported image file extensions: bmp, png, jpg, jpeg, gif, ppm, pgm, pbm, pnm, tga, webp",
                                          U"ℹ️ CImageFormat initialized", U"CImageFormat::~CImageFormat()"}));
}

TEST_F(ImageFormatRegistry, FormatFromFilePath) {
    // Case does not matter, and only what follows a dot in the last path part counts: a bare "png"
    // has no extension, and "d.png/" ends in a folder.
    const struct {
        const char32_t* path;
        ImageFormat format;
    } cases[] = {
        {U"a.png", ImageFormat::PNG},       {U"dir.x/A.PNG", ImageFormat::PNG}, {U"b.Bmp", ImageFormat::BMP},
        {U"e.JPEG", ImageFormat::JPEG},     {U"f.jpg", ImageFormat::JPEG},      {U"g.gif", ImageFormat::GIF},
        {U"h.pgm", ImageFormat::PPM},       {U"i.pnm", ImageFormat::PPM},       {U"j.tga", ImageFormat::TGA},
        {U"k.webp", ImageFormat::WebP},     {U"c.tiff", ImageFormat::Unspecified}, {U"png", ImageFormat::Unspecified},
        {U"d.png/", ImageFormat::Unspecified}, {U"", ImageFormat::Unspecified},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_registry.getFormatFromFilePath(c.path), c.format) << String(c.path).toUTF8();
    }
}

TEST_F(ImageFormatRegistry, HeaderWinsOverExtension) {
    const Bytes pngBytes = png();
    ByteArray reader = test::Reader(pngBytes);
    // The PNG signature outweighs the .bmp name. The same reader is then used for getSize, which
    // works because neither call moves it.
    EXPECT_EQ(m_registry.getFormatFromReader(reader, U"picture.bmp"), ImageFormat::PNG);
    EXPECT_EQ(m_registry.getSize(reader, U""), Point(5, 3));
    EXPECT_EQ(reader.getPos(), 0);

    const Image loaded = m_registry.load(write("really_png.bmp", pngBytes));
    EXPECT_EQ(loaded.asArray(), m_image.asArray());
    const Image fromBmp = m_registry.load(write("really_bmp.png", bmp()));
    // The BMP comes back without its alpha, so it is compared with the opaque picture.
    EXPECT_EQ(fromBmp.asArray(), test::Opaque(m_image).asArray());
}

TEST_F(ImageFormatRegistry, ExtensionDecidesOnlyWhenNoHeaderMatches) {
    // Sixteen bytes that no header test accepts, named .png: the PNG codec is picked and fails.
    const Bytes junk(40, 'x');
    ByteArray reader = test::Reader(junk);
    EXPECT_EQ(m_registry.getFormatFromReader(reader, U"junk.png"), ImageFormat::PNG);
    EXPECT_EQ(m_registry.getFormatFromReader(reader, U"junk.dat"), ImageFormat::Unspecified);
    EXPECT_EQ(m_registry.getFormatFromReader(reader, U""), ImageFormat::Unspecified);
    test::LogLines log;
    EXPECT_TRUE(m_registry.load(write("junk.png", junk)).isEmpty());
    EXPECT_EQ(log.lines(LogKind::Fail).size(), 1u);
}

TEST_F(ImageFormatRegistry, FewerThanSixteenBytesAreNeverRecognised) {
    const Bytes full = png();
    // Ten bytes hold the complete PNG signature of eight, yet the format stays unspecified because
    // a full sixteen are required, and the extension does not help either.
    const Bytes tiny(full.begin(), full.begin() + 10);
    ByteArray reader = test::Reader(tiny);
    EXPECT_EQ(m_registry.getFormatFromReader(reader, U"tiny.png"), ImageFormat::Unspecified);
    EXPECT_EQ(m_registry.getSize(reader, U"tiny.png"), Point(0, 0));
    test::LogLines log;
    EXPECT_TRUE(m_registry.load(write("tiny.png", tiny)).isEmpty());
    EXPECT_TRUE(log.lines(LogKind::Fail).empty()); // nothing was picked, so nothing decoded

    ByteArray closed;
    EXPECT_EQ(m_registry.getFormatFromReader(closed, U"a.png"), ImageFormat::Unspecified);

    // Sized by its name all the same, as the texture that names its format decodes it.
    const std::string pbm = "P1\n2 2\n0101";
    ByteArray tinyBitmap = test::Reader(Bytes(pbm.begin(), pbm.end()));
    EXPECT_EQ(m_registry.getSize(tinyBitmap, U"dot.pbm"), Point(2, 2));
    EXPECT_EQ(m_registry.decode(tinyBitmap, ImageFormat::PPM).size(), Point(2, 2));
}

TEST_F(ImageFormatRegistry, DecodeByHeaderOrNamedFormat) {
    ByteArray pngReader = test::Reader(png());
    EXPECT_EQ(m_registry.decode(pngReader, ImageFormat::Unspecified).asArray(), m_image.asArray());
    ByteArray bmpReader = test::Reader(bmp());
    EXPECT_EQ(m_registry.decode(bmpReader, ImageFormat::BMP).size(), Point(5, 3));
    // These formats have no codec. The reader holds a good PNG, but a named format is taken at its
    // word and the header is not tried instead.
    for (const ImageFormat format : {ImageFormat::TIFF, ImageFormat::DDS, ImageFormat::JPEG2000}) {
        ByteArray reader = test::Reader(png());
        EXPECT_TRUE(m_registry.decode(reader, format).isEmpty());
    }
}

TEST_F(ImageFormatRegistry, MissingFileGivesEmptyImage) {
    EXPECT_TRUE(m_registry.load(test::ToFilePath(m_dir / "missing.png")).isEmpty());
}

TEST_F(ImageFormatRegistry, SaveAndEncodeAgree) {
    const FilePath path = test::ToFilePath(m_dir / "out.bmp");
    ASSERT_TRUE(m_registry.save(m_image, ImageFormat::BMP, path));
    // Saving has to give the same bytes as encoding into memory.
    EXPECT_EQ(test::ReadFile(m_dir / "out.bmp"), test::ToBytes(m_registry.encode(m_image, ImageFormat::BMP)));

    // The folders sub and dir do not exist yet, so save has to create them.
    const FilePath pngPath = test::ToFilePath(m_dir / "sub/dir/out.png");
    ASSERT_TRUE(m_registry.save(m_image, ImageFormat::PNG, pngPath));
    EXPECT_EQ(m_registry.load(pngPath).asArray(), m_image.asArray());

    MemoryWriter writer;
    ASSERT_TRUE(m_registry.encodePNG(writer, m_image, PNGFilter::None));
    ByteArray written = writer.takeByteArray();
    EXPECT_EQ(m_registry.decode(written, ImageFormat::PNG).asArray(), m_image.asArray());
}

TEST_F(ImageFormatRegistry, FormatsWithoutHeaderTestGoByExtensionOrName) {
    // The data starts with P6 although the file is named .pgm: the extension only picks the codec,
    // and the magic picks the variant. At more than sixteen bytes the data is long enough for
    // header tests, so Unspecified fails because no test accepts PPM.
    const Bytes ppm = test::Encode(ImageFormat_PPM(), m_image);
    const Image expected = test::Opaque(m_image);
    EXPECT_EQ(m_registry.load(write("grey.pgm", ppm)).asArray(), expected.asArray());
    ByteArray reader = test::Reader(ppm);
    EXPECT_TRUE(m_registry.decode(reader, ImageFormat::Unspecified).isEmpty());
    // A failed search leaves the reader at the start, which the decode on the next line depends
    // on.
    EXPECT_EQ(reader.getPos(), 0);
    EXPECT_EQ(m_registry.decode(reader, ImageFormat::PPM).asArray(), expected.asArray());
}

TEST_F(ImageFormatRegistry, FormatSpecificEncoders) {
    const Image opaque = test::Opaque(m_image);
    auto decoded = [&](MemoryWriter& writer, ImageFormat format) {
        ByteArray bytes = writer.takeByteArray();
        return m_registry.decode(bytes, format);
    };
    MemoryWriter jpeg;
    ASSERT_TRUE(m_registry.encodeJPEG(jpeg, opaque, 100));
    // JPEG loses detail even at quality 100, so only the size is compared.
    EXPECT_EQ(decoded(jpeg, ImageFormat::Unspecified).size(), Point(5, 3));
    MemoryWriter ppm;
    ASSERT_TRUE(m_registry.encodePPM(ppm, opaque, PPMType::P3));
    EXPECT_EQ(decoded(ppm, ImageFormat::PPM).asArray(), opaque.asArray());
    MemoryWriter webp;
    // The flag asks for lossless output, so every pixel has to come back equal, alpha included,
    // despite a quality of 50.
    ASSERT_TRUE(m_registry.encodeWebP(webp, m_image, true, 50.0, WebPMethod::Fast));
    EXPECT_EQ(decoded(webp, ImageFormat::Unspecified).asArray(), m_image.asArray());
    MemoryWriter bad;
    EXPECT_FALSE(m_registry.encodePPM(bad, opaque, static_cast<PPMType>(7)));
    EXPECT_EQ(bad.size(), 0);
}

TEST_F(ImageFormatRegistry, FormatsWithoutCodecFail) {
    const FilePath path = test::ToFilePath(m_dir / "out.tiff");
    EXPECT_FALSE(m_registry.save(m_image, ImageFormat::TIFF, path));
    EXPECT_FALSE(m_registry.save(m_image, ImageFormat::Unspecified, path));
    // The missing codec is noticed before the file is opened, so no empty file stays behind.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "out.tiff"));
    EXPECT_EQ(m_registry.encode(m_image, ImageFormat::TIFF).size(), 0);
    EXPECT_EQ(m_registry.encode(Image(), ImageFormat::PNG).size(), 0);
}

TEST_F(ImageFormatRegistry, SaveFailsWhenTheFileCannotBeWritten) {
    // A folder stands where the file should go.
    std::filesystem::create_directory(m_dir / "taken.png");
    EXPECT_FALSE(m_registry.save(m_image, ImageFormat::PNG, test::ToFilePath(m_dir / "taken.png")));
    // /dev/full accepts the open and fails every write.
    EXPECT_FALSE(m_registry.save(m_image, ImageFormat::PNG, U"/dev/full"));
    // The picture is tiny, so with buffered output the error may show only when the data is
    // flushed. save has to report it even then.
    EXPECT_FALSE(m_registry.save(m_image, ImageFormat::BMP, U"/dev/full"));
}

} // namespace image_format_test
} // namespace hvn
