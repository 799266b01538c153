/*
 * Checks the exact bytes a text writer leaves in a file. The encoding decides the mark at the
 * start and the form of the characters, and line feeds go out as CR LF. Appending follows the
 * encoding the file already has rather than the one asked for. Writers are closed by the end of a
 * block or by close() before the result is read. Trouble does not throw here: it shows in isOpen()
 * or in what close() returns.
 */
#include "framework/core/io/text_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/io/text_reader.hpp"
#include "tests/framework/core/scratch_folder.hpp"

using hvn::OpenMode;
using hvn::String;
using hvn::TextEncoding;
using hvn::TextWriter;
using hvn::test::ReadFileBytes;
using hvn::test::ScratchFolder;

namespace text_writer_test {

// All tests of this fixture write to one path. A writer opened without Append starts the file
// anew, so cases in a loop do not see each other's bytes.
class TextWriterFiles : public ::testing::Test {
protected:
    String path() const { return m_scratch / U"out.txt"; }
    std::string bytes() const { return ReadFileBytes(path()); }
    ScratchFolder m_scratch;
};

TEST_F(TextWriterFiles, MarksAndLineBreaksPerEncoding) {
    // The UTF-16 strings hold zero bytes and need their length: ten is a mark of two bytes and
    // four units of two.
    const struct {
        TextEncoding encoding;
        std::string expected;
    } cases[] = {
        {TextEncoding::UTF8, "a\xC3\xA9\r\n"},
        {TextEncoding::UTF8_BOM, "\xEF\xBB\xBF" "a\xC3\xA9\r\n"},
        {TextEncoding::UTF16LE, std::string("\xFF\xFE" "a\0\xE9\0\r\0\n\0", 10)},
        {TextEncoding::UTF16BE, std::string("\xFE\xFF\0a\0\xE9\0\r\0\n", 10)},
        {TextEncoding::Unknown, "a\xC3\xA9\r\n"}, // the code page is UTF-8 here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.encoding));
        {
            // The block must end before the bytes are compared: the destructor closes the file,
            // and until then text may not have reached it.
            TextWriter writer(path(), c.encoding);
            ASSERT_TRUE(writer.isOpen());
            writer.writeln(U"aé");
        }
        EXPECT_EQ(bytes(), c.expected);
    }
}

TEST_F(TextWriterFiles, LoneLineFeedsBecomeCrLfWithinEachCall) {
    {
        TextWriter writer(path(), TextEncoding::UTF8);
        // The CR LF already in the text stays as it is; the lone line feed before c gains a CR.
        writer.writeln(U"a\r\nb\nc");
        // The writer does not remember the CR from one call to the next. The line feed that opens
        // the second call counts as lone and gets its own, which gives CR CR LF.
        writer.write("x\r");
        writer.write("\ny");
        // The text brings one break and writeln() adds another, so two stand at the end.
        writer.writeln("\xE2\x82\xAC\n");
    }
    EXPECT_EQ(bytes(), "a\r\nb\r\nc\r\nx\r\r\ny\xE2\x82\xAC\r\n\r\n");
}

TEST_F(TextWriterFiles, SurrogatePairsInUtf16BigEndian) {
    {
        TextWriter writer(path(), TextEncoding::UTF16BE);
        writer.writeln(U"😀");
        // Narrow text is taken as UTF-8: these four bytes must give the same pair D83D DE00 as the
        // character above. Each line is eight bytes, 18 with the mark.
        writer.write("\xF0\x9F\x98\x80\n");
    }
    EXPECT_EQ(bytes(), std::string("\xFE\xFF\xD8\x3D\xDE\x00\0\r\0\n\xD8\x3D\xDE\x00\0\r\0\n", 18));
}

TEST_F(TextWriterFiles, AppendTakesTheFilesEncodingOver) {
    {
        TextWriter writer(path(), OpenMode::Append, TextEncoding::UTF16LE);
        EXPECT_EQ(writer.encoding(), TextEncoding::UTF8); // a new file: no mark
        writer.writeln(U"x");
    }
    EXPECT_EQ(bytes(), "x\r\n");

    { TextWriter(path(), TextEncoding::UTF16LE).writeln(U"a"); }
    {
        // UTF-8 is asked for, but the mark in the file wins. No second mark is written: 14 bytes
        // are one mark and two lines of six.
        TextWriter writer(path(), OpenMode::Append, TextEncoding::UTF8);
        EXPECT_EQ(writer.encoding(), TextEncoding::UTF16LE);
        writer.writeln(U"b");
    }
    EXPECT_EQ(bytes(), std::string("\xFF\xFE" "a\0\r\0\n\0b\0\r\0\n\0", 14));

    hvn::test::WriteFileBytes(path(), "\xC0 not utf-8");
    // A file of unrecognised encoding is not appended to, as the result could mix two encodings.
    // The refused writer ignores what it is given, and the file stays as it was.
    TextWriter refused(path(), OpenMode::Append, TextEncoding::UTF8);
    EXPECT_FALSE(refused.isOpen());
    refused.writeln(U"ignored");
    EXPECT_EQ(bytes(), "\xC0 not utf-8");
}

TEST_F(TextWriterFiles, EveryEncodingRoundTripsThroughTheReader) {
    // U+10FFFF is the highest code point and takes a surrogate pair in UTF-16; the blank line
    // shows that two breaks in a row survive.
    const String text = U"line 1\nüñí 😀 \U0010FFFF\n\nend";
    for (TextEncoding encoding : {TextEncoding::UTF8, TextEncoding::UTF8_BOM, TextEncoding::UTF16LE,
                                  TextEncoding::UTF16BE}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        {
            // The test does not make the folder deeper, so opening the writer has to.
            TextWriter writer(m_scratch / U"deeper/round.txt", encoding);
            writer.writeln(text);
        }
        hvn::TextReader reader(m_scratch / U"deeper/round.txt");
        EXPECT_EQ(reader.encoding(), encoding == TextEncoding::UTF8 ? TextEncoding::UTF8 : encoding);
        // The CR LF in the file turns back into line feeds, and the one at the end is from
        // writeln().
        EXPECT_EQ(reader.readAll(), text + U"\n");
    }
}

TEST(TextWriter, ClosedWriterWritesNothingAndFailuresAreReported) {
    TextWriter closed;
    EXPECT_FALSE(closed.isOpen());
    closed.writeln(U"nothing");
    closed.write("nothing");
    // Closing a writer that was never opened counts as success, since nothing was lost.
    EXPECT_TRUE(closed.close());

    // Writes to /dev/full fail for lack of space. writeln() reports nothing, so close() is the
    // place where a caller learns that text was lost.
    TextWriter full(U"/dev/full", TextEncoding::UTF8);
    if (!full.isOpen()) GTEST_SKIP() << "no /dev/full";
    full.writeln(U"lost");
    EXPECT_FALSE(full.close());
}

} // namespace text_writer_test
