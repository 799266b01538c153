/*
 * Checks that calls on a writer build well-formed, indented JSON text and that calls out of order
 * are refused. Containers are opened and closed in pairs, and inside an object each value needs a
 * key() first. The finished text is taken with get() or written by save(). A call that breaks the
 * grammar throws hvn::Error and adds nothing, while save() reports trouble by returning false.
 * Doubles are read back through the JSON reader to show that no digit is lost.
 */
#include "framework/core/io/json_writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "framework/core/base/error.hpp"
#include "framework/core/io/json_reader.hpp"
#include "tests/framework/core/scratch_folder.hpp"

using hvn::JSONWriter;
using hvn::String;

namespace json_writer_test {

TEST(JSONWriter, LayoutOfNestedContainers) {
    JSONWriter one;
    one.startObject();
    // key() returns something the value call can be chained to, so a key and its value stay on one
    // line.
    one.key(U"a").startArray();
    one.endArray();
    one.endObject();
    // An empty container closes on the same line; a line break and two more spaces of indent per
    // level come with the first element.
    EXPECT_EQ(one.get(), U"{\n  \"a\": []\n}");

    JSONWriter nested;
    nested.startObject();
    nested.key(U"list").startArray();
    nested.writeInt32(-1);
    nested.startObject();
    nested.key(U"x").writeNull();
    nested.endObject();
    nested.endArray();
    nested.key(U"empty").startObject();
    nested.endObject();
    nested.endObject();
    EXPECT_EQ(nested.get(), U"{\n  \"list\": [\n    -1,\n    {\n      \"x\": null\n    }\n  ],\n  \"empty\": {}\n}");
}

TEST(JSONWriter, NumbersAndStrings) {
    struct Case {
        double value;
        const char32_t* text;
    };
    // A whole number such as 12 keeps its ".0", so it still reads as a double: the reader's
    // getInt32() refuses such a spelling. Very large and small values take an exponent instead.
    for (const Case& c : {Case{12.0, U"12.0"}, Case{0.5, U"0.5"}, Case{1e21, U"1e21"}, Case{0.0, U"0.0"},
                          Case{1.5e-7, U"1.5e-7"}, Case{0.1, U"0.1"}, Case{-3.25, U"-3.25"}}) {
        JSONWriter writer;
        // A lone number is a complete document; no container is needed around it.
        writer.writeDouble(c.value);
        EXPECT_EQ(writer.get(), c.text) << c.value;
    }
    JSONWriter integers;
    integers.startArray();
    integers.writeInt32(std::numeric_limits<hvn::int32>::min());
    integers.writeUint32(4294967295u);
    integers.writeUint64(18446744073709551615ull);
    integers.endArray();
    EXPECT_EQ(integers.get(), U"[\n  -2147483648,\n  4294967295,\n  18446744073709551615\n]");

    JSONWriter text;
    text.writeString(String(U"q\"b\\\b\f\n\r\t\x01\x1F/é\U0001F600"));
    EXPECT_EQ(text.get(), U"\"q\\\"b\\\\\\b\\f\\n\\r\\t\\u0001\\u001F/é\U0001F600\"");
    JSONWriter nullText;
    // The cast gives the null pointer a string type to choose the overload by. The result is the
    // JSON value null, not an empty string.
    nullText.writeString(static_cast<const char32_t*>(nullptr));
    EXPECT_EQ(nullText.get(), U"null");
}

TEST(JSONWriter, DoublesReadBackExactly) {
    // 5e-324 is the smallest positive double and 1.7976931348623157e308 the largest finite one.
    std::vector<double> values = {22.368, 0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, 123456.78901234567};
    // Products like a glyph's advance in pixels: many need all 17 digits.
    for (int i = 1; i <= 2000; ++i) values.push_back(i * 32.0 / 1000.0 * 64.0 / 64.0 * 1.024);
    JSONWriter writer;
    writer.startArray();
    for (const double v : values) writer.writeDouble(v);
    writer.endArray();
    hvn::JSONReader reader;
    ASSERT_TRUE(reader.parse(writer.get()));
    size_t i = 0;
    for (const hvn::JSONValue element : reader.root().arrayView()) EXPECT_EQ(element.getDouble(), values[i++]) << i;
    // A view that ended early would pass the loop above unnoticed, so the number of elements is
    // checked too.
    EXPECT_EQ(i, values.size());
}

TEST(JSONWriter, RefusesNonFiniteAndBrokenGrammar) {
    JSONWriter writer;
    writer.startArray();
    // Caught by hand because the message is checked as well. Its first 24 characters end with the
    // opening bracket; how the NaN is spelled after it is left open.
    try {
        writer.writeDouble(std::numeric_limits<double>::quiet_NaN());
        FAIL() << "NaN was written";
    } catch (const hvn::Error& e) {
        EXPECT_EQ(e.message().substr(0, 24), U"JSONWriter::writeDouble(");
    }
    EXPECT_THROW(writer.writeDouble(std::numeric_limits<double>::infinity()), hvn::Error);
    EXPECT_THROW(writer.key(U"inArray"), hvn::Error);
    EXPECT_THROW(writer.endObject(), hvn::Error);
    writer.writeInt32(1);
    writer.endArray();
    EXPECT_THROW(writer.writeInt32(2), hvn::Error);  // a second root
    // Five refused calls came before this, and the text holds just the one value that was
    // accepted.
    EXPECT_EQ(writer.get(), U"[\n  1\n]");

    JSONWriter object;
    object.startObject();
    EXPECT_THROW(object.writeInt32(1), hvn::Error);  // no key
    // The refused value has not harmed the object: it still takes a key.
    object.key(U"k");
    try {
        object.key(U"again");
        FAIL() << "two keys in a row";
    } catch (const hvn::Error& e) {
        EXPECT_EQ(e.message(), U"JSONWriter::key(again): failed");
    }
    EXPECT_THROW(object.endObject(), hvn::Error);  // the key has no value
}

TEST(JSONWriter, SaveWritesBomAndCrlfAndRefusesUnfinishedText) {
    hvn::test::ScratchFolder scratch;
    const String path = scratch / U"out/info.json";
    // One writer is used for all three attempts, so a refused save must leave it usable until the
    // root is closed.
    JSONWriter open;
    EXPECT_FALSE(open.save(path));  // nothing written
    open.startObject();
    EXPECT_FALSE(open.save(path));  // object still open
    EXPECT_FALSE(std::filesystem::exists(scratch.native("out/info.json")));

    open.key(U"format").writeString(U"x");
    open.endObject();
    ASSERT_TRUE(open.save(path));
    // The file differs from get(): it starts with the mark EF BB BF, breaks its lines with CR LF
    // and ends with a break.
    EXPECT_EQ(hvn::test::ReadFileBytes(path), "\xEF\xBB\xBF{\r\n  \"format\": \"x\"\r\n}\r\n");
    EXPECT_EQ(hvn::JSONReader(path).root()[U"format"].getString(), U"x");
    // Only the target is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.native("out")), {}), 1);
}

TEST(JSONWriter, FailedSaveLeavesNoPartialFile) {
    hvn::test::ScratchFolder scratch;
    // A folder in the way: the finished text cannot take its name.
    hvn::test::WriteFileBytes(scratch / U"out/info.json/keep", "old");
    JSONWriter writer;
    writer.writeInt32(1);
    EXPECT_FALSE(writer.save(scratch / U"out/info.json"));
    // The one entry is the folder info.json itself; a temporary file left behind would make it
    // two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.native("out")), {}), 1);
    EXPECT_EQ(hvn::test::ReadFileBytes(scratch / U"out/info.json/keep"), "old");
}

} // namespace json_writer_test
