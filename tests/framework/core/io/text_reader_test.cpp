/*
 * Checks how bytes from files, embedded files and other readers become text. The encoding is
 * detected when a reader opens, unless one is given, and readAll() then decodes everything with CR
 * LF turned into a line feed. Broken bytes become U+FFFD instead of stopping the read. Text of no
 * recognised encoding takes a separate way through the code page, and if it comes from a reader
 * rather than a path, it is first copied to a temporary file. The two ways differ in how they
 * treat the last line break.
 */
#include "framework/core/io/text_reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/file_system.hpp"
#include "tests/framework/core/scratch_folder.hpp"
#include "tests/framework/core/short_reader.hpp"

using hvn::String;
using hvn::TextEncoding;
using hvn::TextReader;
using hvn::test::ScratchFolder;

namespace text_reader_test {

// U+FFFD, the replacement character that stands for bytes which could not be decoded.
constexpr char32_t R = 0xFFFD;

// Runs a byte string through a real file. ReadBack() leaves the encoding the reader reports in
// m_detected, so a test must look at it before the next call.
class TextReaderFiles : public ::testing::Test {
protected:
    // Writes the bytes to a file and reads them back, encoding detected unless given.
    String ReadBack(const std::string& bytes, hvn::Optional<TextEncoding> encoding = hvn::none) {
        const String path = m_scratch / U"text.txt";
        hvn::test::WriteFileBytes(path, bytes);
        TextReader reader(path, encoding);
        EXPECT_TRUE(reader.isOpen());
        m_detected = reader.encoding();
        return reader.readAll();
    }
    ScratchFolder m_scratch;
    TextEncoding m_detected = TextEncoding::Unknown;
};

TEST_F(TextReaderFiles, DecodesEveryEncoding) {
    // Strings with zero bytes are given their length, as they would otherwise end at the first
    // zero. In UTF-16LE, 3D D8 00 DE is the pair D83D DE00, which is the one character U+1F600. A
    // carriage return without a line feed is dropped: x, CR, y reads as xy. A sequence cut off by
    // the end of the file gives one U+FFFD, however many of its bytes are there.
    const struct {
        std::string bytes;
        TextEncoding encoding;
        String text;
    } cases[] = {
        {"a\r\nb\xC3\xA9\xF0\x9F\x98\x80\n", TextEncoding::UTF8, U"a\nbé😀\n"},
        {"\xEF\xBB\xBFx\ry\r\n", TextEncoding::UTF8_BOM, U"xy\n"},
        {std::string("\xFF\xFE" "a\0\r\0\n\0\x3D\xD8\x00\xDE", 12), TextEncoding::UTF16LE, U"a\n😀"},
        {std::string("\xFE\xFF\0a\xD8\x3D\xDE\x00\0\r\0\n", 12), TextEncoding::UTF16BE, U"a😀\n"},
        {"cut \xE3\x81", TextEncoding::UTF8, String(U"cut ") + R},
        // An overlong form is three failed steps, one U+FFFD each, as the stream decoder gives.
        {"\xE0\x80\x80z", TextEncoding::UTF8, String(3, R) + U"z"},
        // An unpaired high surrogate becomes U+FFFD and the unit after it survives.
        {std::string("\xFF\xFE\x00\xD8" "A\0", 6), TextEncoding::UTF16LE, String(1, R) + U"A"},
        {std::string("\xFF\xFE" "A\0\x00\xD8", 6), TextEncoding::UTF16LE, String(U"A") + R},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.encoding));
        EXPECT_EQ(ReadBack(c.bytes), c.text);
        EXPECT_EQ(m_detected, c.encoding);
    }
}

TEST_F(TextReaderFiles, BrokenUTF8SequenceLosesOnlyItsOwnBytes) {
    // The byte that breaks a sequence is read again: a quote or a line break never vanishes.
    const struct {
        // A broken sequence in mid-text costs one U+FFFD per byte: E3 81 before the quote gives
        // two, and the quote stays. In C3 C3 A9 the second C3 breaks the first one and then starts
        // a sequence of its own, which is é.
        std::string bytes;
        TextEncoding encoding;
        String text;
    } cases[] = {
        {"a\xC3" "bc", TextEncoding::UTF8, String(U"a") + R + U"bc"},
        {"\xEF\xBB\xBF" "a\xC3" "bc", TextEncoding::UTF8_BOM, String(U"a") + R + U"bc"},
        {"{\"k\xE3\x81\":1}\n", TextEncoding::UTF8, String(U"{\"k") + String(2, R) + U"\":1}\n"},
        {"x\xF0\x9F\ny", TextEncoding::UTF8, String(U"x") + String(2, R) + U"\ny"},
        {"\xC3\xC3\xA9", TextEncoding::UTF8, String(1, R) + U"é"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The encoding is given, since broken bytes could otherwise be detected as Unknown, as
        // caf\xE9 is below, and would then not reach this decoder.
        EXPECT_EQ(ReadBack(c.bytes, c.encoding), c.text);
    }
}

TEST_F(TextReaderFiles, GivenEncodingIsUsedAsItStands) {
    // Told UTF8_BOM, a file without the mark loses its first three bytes.
    EXPECT_EQ(ReadBack("abcdef", TextEncoding::UTF8_BOM), U"def");
    // A file shorter than the mark has nothing left, which is empty text and not a failure.
    EXPECT_EQ(ReadBack("ab", TextEncoding::UTF8_BOM), U"");
}

TEST_F(TextReaderFiles, UnknownEncodingReadsThroughTheCodePageWithoutFinalBreak) {
    // Just one final break is lost: of the two at the end the first stays. Known encodings keep
    // theirs, as the tests above show.
    EXPECT_EQ(ReadBack("caf\xE9\r\nline 2\n\n"), String(U"caf") + R + U"\nline 2\n");
    EXPECT_EQ(m_detected, TextEncoding::Unknown);
    EXPECT_EQ(ReadBack("\xC0 one line"), String(1, R) + U" one line");
}

TEST_F(TextReaderFiles, ReadAllRepeatsAndClosedReadersGiveNothing) {
    // The second text is of Unknown encoding, so both ways of reading must start again from the
    // beginning on a second readAll().
    for (const std::string bytes : {"same\n", "\xC0same\n"}) {
        const String path = m_scratch / U"again.txt";
        hvn::test::WriteFileBytes(path, bytes);
        TextReader reader(path);
        const String first = reader.readAll();
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(reader.readAll(), first);
        reader.close();
        EXPECT_FALSE(reader.isOpen());
        // After close() the text is gone for the caller, although the same object has read it
        // twice.
        EXPECT_EQ(reader.readAll(), U"");
    }
    TextReader missing(m_scratch / U"missing.txt");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.readAll(), U"");
}

TEST(TextReader, EmbeddedFilesOfEveryEncodingRead) {
    TextReader hello(U"/test/Hello.txt");
    EXPECT_EQ(hello.readAll(), U"Hello from the embedded table.\nSecond line\n");
    // The path comes back as it was given, also for an embedded file.
    EXPECT_EQ(hello.path(), U"/test/Hello.txt");

    ScratchFolder scratch; // the copy of Unknown text goes to its Temp folder
    TextReader latin1(U"/test/latin1.txt");
    ASSERT_TRUE(latin1.isOpen());
    EXPECT_EQ(latin1.encoding(), TextEncoding::Unknown);
    EXPECT_EQ(latin1.readAll(), String(U"caf") + R + U" cr" + R + U"me\nna" + R + U"ve");
}

TEST(TextReader, UnknownTextFromAReaderGoesThroughAPrivateTemporaryCopy) {
    ScratchFolder scratch;
    const std::string bytes = "\xFFhead\r\ntail";
    auto source = std::make_shared<hvn::ByteArray>();
    source->create(bytes.data(), bytes.size());
    const std::filesystem::path temp = scratch.native("data/Temp");
    {
        // The reader lives in its own block, so that the count after it shows whether its
        // destructor removed the copy.
        TextReader reader(source);
        ASSERT_TRUE(reader.isOpen());
        // A source without a path gets this fixed text in place of a name.
        EXPECT_EQ(reader.path(), U"(Archived File)");
        // The copy has to exist as long as the reader is open, since its text is read from there.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp), {}), 1);
        EXPECT_EQ(reader.readAll(), String(1, R) + U"head\ntail");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp), {}), 0);
}

TEST(TextReader, ReadersOfKnownEncodingAreReadDirectly) {
    auto source = std::make_shared<hvn::ByteArray>();
    // Seven bytes: three for the mark, two letters, CR and LF.
    source->create("\xEF\xBB\xBFok\r\n", 7);
    TextReader reader(source);
    EXPECT_EQ(reader.encoding(), TextEncoding::UTF8_BOM);
    EXPECT_EQ(reader.readAll(), U"ok\n");
    // A null reader is refused with false instead of being used.
    EXPECT_FALSE(reader.open(std::shared_ptr<hvn::IReader>()));
}

TEST(TextReader, ShortReaderEndsTheCopy) {
    ScratchFolder scratch;
    // The leading FF makes the encoding Unknown and so forces the copy. The source has six bytes,
    // far fewer than 1 << 20, and the text must end with them.
    auto source = std::make_shared<hvn::test::ShortReader>("\xFFshort", 1 << 20);
    TextReader reader(source);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.readAll(), String(1, R) + U"short");
}

} // namespace text_reader_test
