/*
 * Checks that JSON text becomes typed values and that bad input is reported by state, not by a
 * crash. A text or file goes into a reader, isOpen() tells whether it was accepted, and root()
 * starts the walk to members by dotted path or to elements through array and object views. Lookups
 * and getters that do not fit give an Empty value, an empty optional or an empty string, so calls
 * can be chained without a check at each step. Number tests compare exact doubles and the edges of
 * the integer ranges.
 */
#include "framework/core/io/json_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "tests/framework/core/scratch_folder.hpp"

using hvn::JSONReader;
using hvn::JSONValue;
using hvn::JSONValueType;
using hvn::String;

namespace json_reader_test {

// Drops what parse() returns, so callers learn of a failure from isOpen() on the reader they get
// back.
JSONReader Parse(const String& text) {
    JSONReader reader;
    reader.parse(text);
    return reader;
}

TEST(JSONReader, RelaxedSyntaxParses) {
    JSONReader reader = Parse(UR"(// comment line
        /* block */ {
          "Property": { "baseSize": 42, "name": "font", },
          "list": [1, 2, 3,],
          "nan": NaN, "inf": Infinity, "ninf": -Infinity, "minf": -Inf, "nnan": -NaN,
        } // trailing comment
    )");
    ASSERT_TRUE(reader.isOpen());
    const JSONValue root = reader.root();
    EXPECT_EQ(root.getType(), JSONValueType::Object);
    // The dot splits the path into steps: first the member Property, then baseSize inside it.
    EXPECT_EQ(root[U"Property.baseSize"].getInt32(), 42);
    EXPECT_EQ(root[U"Property.name"].getString(), U"font");
    // NaN is unequal even to itself, so EXPECT_EQ could not check these two.
    EXPECT_TRUE(std::isnan(*root[U"nan"].getDouble()));
    EXPECT_TRUE(std::isnan(*root[U"nnan"].getDouble()));
    EXPECT_EQ(root[U"inf"].getDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(root[U"ninf"].getDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(root[U"minf"].getType(), JSONValueType::Number);
}

TEST(JSONReader, InvalidTextsLeaveItClosed) {
    // Each text breaks a different rule, such as no value at all, a second root, a lone slash, an
    // unclosed comment or a missing member value. One trailing comma is accepted in the test
    // above, but the doubled one in [1,,] is not.
    for (const char32_t* text : {U"", U"   \n", U"// only a comment", U"{} {}", U"[1] x", U"{ / }",
                                 U"{} /* open", U"{\"a\": }", U"[1,,]"}) {
        SCOPED_TRACE(hvn::Unicode::ToUTF8(text));
        JSONReader reader = Parse(text);
        EXPECT_FALSE(reader.isOpen());
        // A closed reader still hands out a root. It is Empty, a lookup in it is Empty again, and
        // the getter then gives nullopt.
        EXPECT_EQ(reader.root().getType(), JSONValueType::Empty);
        EXPECT_EQ(reader.root()[U"a"].getDouble(), std::nullopt);
    }
    // A parser that took the NUL for the end of the text would see a complete {} and open.
    EXPECT_FALSE(Parse(String(U"{}") + U'\0' + U"garbage").isOpen());
}

TEST(JSONReader, DeepNestingDoesNotOverflowTheStack) {
    // One stack frame per level would mean 200000 frames here. The reader is also destroyed at the
    // end of the test, so releasing what it holds must cope with the same depth.
    const size_t depth = 200000;
    JSONReader reader = Parse(String(depth, U'[') + String(depth, U']'));
    EXPECT_TRUE(reader.isOpen());
}

TEST(JSONValue, GettersByType) {
    // The members i, f and e hold the same value in three spellings, because the integer getters
    // go by the spelling as well as the value.
    JSONReader reader = Parse(UR"({"i": 3, "f": 3.0, "e": 3e0, "big": 3000000000, "neg": -1,
        "s": "text", "t": true, "no": false, "n": null, "a": [], "o": {}})");
    const JSONValue root = reader.root();
    const struct {
        const char32_t* path;
        JSONValueType type;
    } types[] = {{U"i", JSONValueType::Number}, {U"s", JSONValueType::String}, {U"t", JSONValueType::Bool},
                 {U"no", JSONValueType::Bool},  {U"n", JSONValueType::Null},   {U"a", JSONValueType::Array},
                 {U"o", JSONValueType::Object}, {U"missing", JSONValueType::Empty}};
    for (const auto& t : types) EXPECT_EQ(root[t.path].getType(), t.type) << hvn::Unicode::ToUTF8(t.path);
    EXPECT_TRUE(root[U"n"].isNull());

    EXPECT_EQ(root[U"i"].getInt32(), 3);
    EXPECT_EQ(root[U"i"].getDouble(), 3.0);
    // 3.0 and 3e0 equal 3, but a fraction or an exponent makes getInt32() refuse them; getDouble()
    // takes 3 and 3.0 alike.
    EXPECT_EQ(root[U"f"].getInt32(), std::nullopt);
    EXPECT_EQ(root[U"e"].getInt32(), std::nullopt);
    EXPECT_EQ(root[U"f"].getDouble(), 3.0);
    // 3000000000 lies above the int32 maximum of 2147483647 and below the uint32 maximum of
    // 4294967295, so one getter refuses it and the other does not. -1 is the reverse case.
    EXPECT_EQ(root[U"big"].getInt32(), std::nullopt);
    EXPECT_EQ(root[U"big"].getUint32(), 3000000000u);
    EXPECT_EQ(root[U"neg"].getUint32(), std::nullopt);
    EXPECT_EQ(root[U"neg"].getInt32(), -1);
    // getString() gives no optional: a value of another type yields "", which a caller cannot tell
    // from an empty string without getType().
    EXPECT_EQ(root[U"i"].getString(), U"");
    EXPECT_EQ(root[U"s"].getDouble(), std::nullopt);
}

// Numbers the parser's own conversions misread or trip over, beside doubles that need every digit.
TEST(JSONReader, ZerosWithExponentsAndExactDoubles) {
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and rounds to the even one,
    // 9007199254740992. 18446744073709551616 is 2^64, one more than a uint64 holds. The last text
    // has 40 digits, so it is 5.155555555e39 times 10^235, which is 5.155555555e274; the leading
    // zeros of its exponent must not count.
    const struct {
        const char32_t* text;
        double value;
    } cases[] = {{U"0e-44", 0.0},   {U"-0.00E-300", -0.0}, {U"0e+40", 0.0},
                 {U"9007199254740993", 9007199254740992.0}, {U"2.2250738585072011e-308", 2.2250738585072011e-308},
                 {U"10e-5", 1e-4},  {U"\"0e5\"", -1.0},
                 {U"-1e-400", -0.0}, {U"18446744073709551616", 18446744073709551616.0},
                 {U"5155555555000000000000000000000000000000e00000000000000000235", 5.155555555e274}};
    for (const auto& c : cases) {
        // Inside an array the number is followed by a bracket, so the reader must also find where
        // the number ends.
        JSONReader reader = Parse(String(U"[") + c.text + U"]");
        ASSERT_TRUE(reader.isOpen()) << hvn::Unicode::ToUTF8(c.text);
        const auto value = (*reader.root().arrayView().begin()).getDouble();
        // -1.0 marks the case that must give no number: "0e5" in quotes is a string, although its
        // content looks like a zero with an exponent. A real case with the value -1 would need
        // another marker.
        if (c.value == -1.0) {
            EXPECT_FALSE(value.has_value());
            continue;
        }
        ASSERT_TRUE(value.has_value()) << hvn::Unicode::ToUTF8(c.text);
        EXPECT_EQ(*value, c.value) << hvn::Unicode::ToUTF8(c.text);
        // 0.0 == -0.0 holds, so the comparison above cannot see a lost sign. -1e-400 is too small
        // for a double and must become zero with its sign kept.
        EXPECT_EQ(std::signbit(*value), std::signbit(c.value)) << hvn::Unicode::ToUTF8(c.text);
    }
    // A zero with an exponent is fine, but the second E after it must still spoil the text.
    EXPECT_FALSE(Parse(U"[0E-44E]").isOpen());
    EXPECT_FALSE(Parse(U"[1e400]").isOpen());  // the parser's own limit: too big for a double
    // The first two numbers lie on both sides of the int32 minimum, the last two on both sides of
    // the uint32 maximum. All four are exact as doubles, while just the first fits an int32.
    JSONReader ints = Parse(U"[-2147483648, -2147483649, 4294967295, 4294967296]");
    std::vector<double> doubles;
    std::vector<std::optional<std::int32_t>> int32s;
    for (const JSONValue v : ints.root().arrayView()) {
        doubles.push_back(*v.getDouble());
        int32s.push_back(v.getInt32());
    }
    EXPECT_EQ(doubles, (std::vector<double>{-2147483648.0, -2147483649.0, 4294967295.0, 4294967296.0}));
    EXPECT_EQ(int32s, (std::vector<std::optional<std::int32_t>>{std::numeric_limits<std::int32_t>::min(), std::nullopt,
                                                                 std::nullopt, std::nullopt}));
    // Strings point into the parsed text, which the reader keeps.
    JSONReader strings = Parse(UR"({"a\u0041": "x\ty", "n": 12})");
    EXPECT_EQ(strings.root()[U"aA"].getString(), U"x\ty");
    EXPECT_EQ(strings.root()[U"n"].getInt32(), 12);
}

TEST(JSONValue, DottedPaths) {
    JSONReader reader = Parse(UR"({"a": {"b": {"c": 1}, "": {"x": 2}}, "arr": [{"k": 1}], "a.b": 5})");
    const JSONValue root = reader.root();
    EXPECT_EQ(root[U"a.b.c"].getInt32(), 1);
    EXPECT_EQ(root[U"a..x"].getInt32(), 2); // two dots ask for a member named ""
    // The root has no member named "", yet the result is an Object: the empty path stands for the
    // value itself.
    EXPECT_EQ(root[U""].getType(), JSONValueType::Object);
    EXPECT_EQ(root[U"missing.b"].getType(), JSONValueType::Empty);
    // c is a number, so there is nothing to step into for d.
    EXPECT_EQ(root[U"a.b.c.d"].getType(), JSONValueType::Empty);
    EXPECT_EQ(root[U"arr.k"].getType(), JSONValueType::Empty); // steps pass through objects only
    // The path goes to a and then b, whose c is 1. The member spelled "a.b", with the value 5, is
    // not what this lookup finds.
    EXPECT_EQ(root[U"a.b"][U"c"].getInt32(), 1);
    EXPECT_EQ(JSONValue()[U"a"].getType(), JSONValueType::Empty);
}

TEST(JSONValue, ArrayAndObjectViews) {
    JSONReader reader = Parse(UR"({"z": [10, 20, 30], "m": {"second": 2, "first": 1}, "s": "x"})");
    const JSONValue root = reader.root();
    int sum = 0;
    for (const JSONValue element : root[U"z"].arrayView()) sum += *element.getInt32();
    EXPECT_EQ(sum, 60);

    std::vector<String> names;
    // The view is a pair of iterators, first and second. The condition calls objectView() again on
    // each pass, so iterators from separate calls must be comparable.
    for (auto it = root[U"m"].objectView().first; it != root[U"m"].objectView().second; ++it) {
        names.push_back((*it).name);
    }
    EXPECT_EQ(names, (std::vector<String>{U"second", U"first"})); // file order

    // An array, a string and a missing member all give an empty range rather than an error, so a
    // loop over the wrong type simply does not run.
    for (const char32_t* path : {U"z", U"s", U"missing"}) {
        const auto view = root[path].objectView();
        EXPECT_FALSE(view.first != view.second);
    }
    const auto strings = root[U"s"].arrayView();
    EXPECT_FALSE(strings.first != strings.second);
}

TEST(JSONReader, ReadsFilesAndEmbeddedFilesAndCloses) {
    JSONReader table(U"/test/table.json");
    ASSERT_TRUE(table.isOpen());
    EXPECT_EQ(table.root()[U"MAIN.SURE"].getString(), U"Sure?");
    // This loop would pass without a single member, but the MAIN.SURE lookup above has already
    // shown that there is one.
    for (const hvn::JSONMember member : table.root().objectView()) {
        EXPECT_EQ(member.name, U"MAIN");
        EXPECT_EQ(member.value.getType(), JSONValueType::Object);
    }
    table.close();
    EXPECT_FALSE(table.isOpen());
    EXPECT_EQ(table.root().getType(), JSONValueType::Empty);

    hvn::test::ScratchFolder scratch;
    // The mark EF BB BF comes before the brace and must be skipped, or the text would not start
    // with a JSON value. C3 A9 is é in UTF-8.
    hvn::test::WriteFileBytes(scratch.native("bom.json"), "\xEF\xBB\xBF{\"k\": \"\xC3\xA9\"}");
    EXPECT_EQ(JSONReader(scratch / U"bom.json").root()[U"k"].getString(), U"é");
    EXPECT_FALSE(JSONReader(scratch / U"missing.json").isOpen());
}

} // namespace json_reader_test
