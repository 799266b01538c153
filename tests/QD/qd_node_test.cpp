/*
 * Checks a tree of nodes in which keyed records lie in a byte buffer and children are found by the
 * hash of their name. Tests write records and children, flatten the tree with Serialize and read
 * the image back with Parse, or change single words of the image to see it refused. A parsed node
 * borrows its records from the image, so the image must outlive it; the first write to such a node
 * makes it copy them. The lookup step counter is shared by the nodes, so its test compares
 * differences.
 */
#include "QD/qd_node.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "QD/qd_hash.hpp"
#include "QD/qd_node_read.hpp"

namespace {

// GetSize fixes the buffer before Serialize fills it, and the returned end pointer shows that both
// agree to the byte. A non-fatal EXPECT is used because ASSERT cannot return from a function that
// has a result.
std::vector<std::uint8_t> NodeImage(const QD_NODE& node) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(node.GetSize()));
    EXPECT_EQ(node.Serialize(image.data()), image.data() + image.size());
    return image;
}

// The offset counts bytes, not words. Copying with memcpy works at offsets that are not aligned
// for a 32-bit read and keeps to the aliasing rules.
std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}

void SetWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t word) {
    std::memcpy(bytes.data() + offset, &word, 4);
}

// The two pointers select the vector's range constructor, so the result is a copy that no longer
// depends on the node's buffer.
std::vector<std::uint8_t> BytesOf(const std::uint8_t* data, std::size_t n) { return {data, data + n}; }

// Every record kind, a payload growing past one block, nested and many indexed children.
void BuildSample(QD_NODE& root) {
    root.WriteInt("SIZEX", 640);
    root.WriteInt("NEG", -7);
    root.WriteFloat("SPEED", 1.5f);
    root.WriteBool("FLAG", true);
    root.WriteString("TITLE", "\x83\x51\x81\x5B\x83\x80"); // code page 932 bytes pass through
    root.WriteString("EMPTY", "");
    // Nine bytes are one more than an 8-byte block, so the payload is padded to 16 while its
    // stored size stays 9.
    const std::uint8_t blob[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    root.WriteArray("BLOB", blob, 9);
    root.WriteInt("FORMNUM", 40);
    for (int i = 0; i < 40; ++i) {
        QD_NODE* form = root.CreateIndexedChild("FORM", i);
        form->WriteInt("INDEX", i);
        // Forms 0, 7, 14, 21, 28 and 35 get a nested child. Its NAME is as long as the index, from
        // an empty text to 35 characters, which varies the padding.
        if (i % 7 == 0) {
            QD_NODE* range = form->CreateChild("SPEED");
            range->WriteInt("MODE", i);
            range->WriteString("NAME", std::string(static_cast<std::size_t>(i), 'x'));
        }
    }
}

} // namespace

// A record is a 4-byte tag and a 4-byte word, which holds the value itself or the payload's size.
// The tag's lowest bit marks a payload: 0x24 for the integer "abc", 0x25 for the string. A
// string's size counts its NUL, so "AB" gives 3 and, padded to 8, a record of 16 bytes.
TEST(QD_NODE, RecordTagsAndSizes) {
    struct Case {
        const char* what;
        void (*write)(QD_NODE&);
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"integer abc", [](QD_NODE& n) { n.WriteInt("abc", 5); },
         {0x24, 0x5B, 0xDE, 0x4F, 5, 0, 0, 0}},
        {"string abc", [](QD_NODE& n) { n.WriteString("abc", "AB"); },
         {0x25, 0x5B, 0xDE, 0x4F, 3, 0, 0, 0, 'A', 'B', 0, 0, 0, 0, 0, 0}},
        {"empty string", [](QD_NODE& n) { n.WriteString("abc", ""); },
         {0x25, 0x5B, 0xDE, 0x4F, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"bool", [](QD_NODE& n) { n.WriteBool("abc", true); },
         {0x24, 0x5B, 0xDE, 0x4F, 1, 0, 0, 0}},
        {"float", [](QD_NODE& n) { n.WriteFloat("abc", 1.0f); },
         {0x24, 0x5B, 0xDE, 0x4F, 0x00, 0x00, 0x80, 0x3F}},
    };
    for (const Case& c : cases) {
        QD_NODE node;
        c.write(node);
        EXPECT_EQ(BytesOf(node.Data(), static_cast<std::size_t>(node.Used())), c.bytes) << c.what;
    }
    const struct {
        std::int32_t count;
        std::int32_t used;
    } arrays[] = {{0, 8}, {1, 16}, {8, 16}, {9, 24}};
    // The record takes 8 bytes plus the count rounded up to a multiple of 8: 9 bytes give 8 + 16 =
    // 24. An array of 0 bytes has no payload block, unlike an empty string, whose NUL still needs
    // one.
    for (const auto& a : arrays) {
        QD_NODE node;
        const std::uint8_t bytes[9] = {};
        node.WriteArray("A", bytes, a.count);
        EXPECT_EQ(node.Used(), a.used) << a.count << "-byte array";
    }
}

TEST(QD_NODE, ReadsBackEveryKind) {
    QD_NODE node;
    BuildSample(node);
    ASSERT_NE(node.Find("SIZEX"), nullptr);
    EXPECT_EQ(node.Find("SIZEX")->Int(), 640);
    EXPECT_EQ(node.Find("NEG")->Int(), -7);
    EXPECT_EQ(node.Find("SPEED")->Float(), 1.5f);
    EXPECT_TRUE(node.Find("FLAG")->Bool());
    EXPECT_STREQ(node.Find("TITLE")->String(), "\x83\x51\x81\x5B\x83\x80");
    EXPECT_STREQ(node.Find("EMPTY")->String(), "");
    const QD_NODE_RECORD* blob = node.Find("BLOB");
    // The size is asserted first because the next line reads nine bytes from the payload.
    ASSERT_EQ(blob->Size(), 9u);
    EXPECT_EQ(BytesOf(blob->Payload(), 9), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(node.Find("MISSING"), nullptr);
    // A plain record has no text; neither has an array without a NUL in it.
    EXPECT_EQ(node.Find("SIZEX")->String(), nullptr);
    EXPECT_EQ(blob->String(), nullptr);
}

TEST(QD_NODE, RewritingAKey) {
    QD_NODE node;
    node.WriteInt("A", 1);
    node.WriteString("S", "short");
    node.WriteInt("B", 2);
    node.WriteInt("A", 3);
    // "short" is 6 bytes with its NUL, padded to 8, plus 8 for the tag and size, which makes the
    // 16 in the middle.
    EXPECT_EQ(node.Used(), 8 + 16 + 8) << "an integer written twice keeps one record";
    EXPECT_EQ(node.Find("A")->Int(), 3);

    // The new text needs 19 bytes with its NUL, so the record becomes 8 + 24 = 32 bytes and no
    // longer fits its old 16.
    node.WriteString("S", "a much longer text");
    EXPECT_STREQ(node.Find("S")->String(), "a much longer text");
    node.WriteInt("A", 4); // the walk must still step over the moved string correctly
    EXPECT_EQ(node.Find("A")->Int(), 4);
    EXPECT_EQ(node.Find("B")->Int(), 2);

    node.WriteString("B", "now text"); // a key changing kind replaces its record
    node.WriteInt("S", 9);
    EXPECT_STREQ(node.Find("B")->String(), "now text");
    EXPECT_EQ(node.Find("S")->Int(), 9);
    EXPECT_FALSE(node.Find("S")->HasPayload());
    // A and S are plain records of 8 bytes each, and "now text" takes 9 bytes padded to 16, plus
    // 8. The sum leaves no room for a gap where the replaced records were.
    EXPECT_EQ(node.Used(), 8 + 8 + 24);
}

TEST(QD_NODE, GrowsAtCapacity) {
    QD_NODE node;
    EXPECT_EQ(node.Capacity(), 8192);
    // 1023 integers of 8 bytes fill 8184 bytes. One more brings the total to 8192, which reaches
    // the capacity instead of staying below it, so the buffer doubles.
    for (int i = 0; i < 1023; ++i) {
        node.WriteInt("K" + std::to_string(i), i);
    }
    EXPECT_EQ(node.Used(), 8184);
    EXPECT_EQ(node.Capacity(), 8192) << "used + 8 stays below the capacity";
    node.WriteInt("LAST", 1);
    EXPECT_EQ(node.Capacity(), 16384);
    EXPECT_EQ(node.Find("K0")->Int(), 0);
    EXPECT_EQ(node.Find("K1022")->Int(), 1022);

    QD_NODE big;
    std::vector<std::uint8_t> payload(40000, 0xAB);
    big.WriteArray("BIG", payload.data(), static_cast<std::int32_t>(payload.size()));
    // Doubling 8192 gives 16384, too little for a record of 40008 bytes, so the capacity becomes
    // twice that need, 80016.
    EXPECT_EQ(big.Capacity(), 2 * (8 + 40000)) << "twice the need when doubling is not enough";

    QD_NODE* child = node.CreateChild("ROW");
    EXPECT_EQ(child->Capacity(), 0) << "a child's buffer comes with its first record";
    child->WriteInt("A", 1);
    EXPECT_EQ(child->Capacity(), 16);
    // The second integer brings the child to 16 bytes, which reaches its capacity, so A has to
    // survive a move to a larger buffer.
    child->WriteInt("B", 2);
    EXPECT_EQ(child->Find("A")->Int(), 1);
    EXPECT_EQ(child->Find("B")->Int(), 2);
}

// The header's four words are the id, the total size, the number of children and the bytes of
// records. The total counts the header itself, so an empty node says 16, and Parse returns that
// same number.
TEST(QD_NODE, EmptyRootImage) {
    QD_NODE root;
    const std::vector<std::uint8_t> image = NodeImage(root);
    ASSERT_EQ(image.size(), 16u);
    EXPECT_EQ(WordAt(image, 0), 0u);
    EXPECT_EQ(WordAt(image, 4), 16u);
    EXPECT_EQ(WordAt(image, 8), 0u);
    EXPECT_EQ(WordAt(image, 12), 0u);

    QD_NODE parsed(QD_NODE::NoBuffer{});
    EXPECT_EQ(parsed.Parse(image.data(), image.size()), 16);
    EXPECT_EQ(parsed.Used(), 0);
    EXPECT_EQ(parsed.Children().Count(), 0);
}

TEST(QD_NODE, RoundTripIsByteExact) {
    QD_NODE root;
    BuildSample(root);
    const std::vector<std::uint8_t> image = NodeImage(root);

    QD_NODE parsed(QD_NODE::NoBuffer{});
    ASSERT_EQ(parsed.Parse(image.data(), image.size()), static_cast<std::int32_t>(image.size()));
    EXPECT_EQ(parsed.GetSize(), static_cast<std::int32_t>(image.size()));
    EXPECT_EQ(NodeImage(parsed), image);

    // Records are borrowed from the image, children keep their ids and order.
    EXPECT_FALSE(parsed.Owns());
    // The records start right after the 16-byte header, and the equal address proves that they
    // were not copied.
    EXPECT_EQ(parsed.Data(), image.data() + 16);
    ASSERT_EQ(parsed.Children().Count(), 40);
    for (int i = 0; i < 40; ++i) {
        const QD_NODE* form = parsed.FindIndexedChild("FORM", i);
        EXPECT_EQ(form, parsed.Children()[i]);
        EXPECT_EQ(form->Find("INDEX")->Int(), i);
    }
    // Form 14 is one of those with a nested child, so this lookup passes through three levels of
    // the tree.
    EXPECT_EQ(parsed.FindIndexedChild("FORM", 14)->FindChild("SPEED")->Find("MODE")->Int(), 14);
    EXPECT_STREQ(parsed.FindIndexedChild("FORM", 35)->FindChild("SPEED")->Find("NAME")->String(),
                 std::string(35, 'x').c_str());
}

TEST(QD_NODE, WriteToParsedNodeCopiesItsRecords) {
    QD_NODE root;
    BuildSample(root);
    const std::vector<std::uint8_t> image = NodeImage(root);
    const std::vector<std::uint8_t> before = image;

    QD_NODE parsed(QD_NODE::NoBuffer{});
    parsed.Parse(image.data(), image.size());
    // SIZEX is already in the image, so a write in place would change it. The node must take its
    // own copy first, and the records it did not touch, such as TITLE, must come along.
    parsed.WriteInt("SIZEX", 800);
    parsed.WriteString("NEW", "added");
    EXPECT_TRUE(parsed.Owns());
    EXPECT_EQ(parsed.Find("SIZEX")->Int(), 800);
    EXPECT_STREQ(parsed.Find("TITLE")->String(), "\x83\x51\x81\x5B\x83\x80");
    EXPECT_STREQ(parsed.Find("NEW")->String(), "added");
    EXPECT_EQ(image, before) << "the borrowed image is never written";
}

// A missing child is a valid empty node and not null, so lookups can be chained without a check at
// each level; a missing record is still a null pointer. Index 4 is the last child made and 5 the
// first absent one.
TEST(QD_NODE, MissingChildrenGiveTheSharedEmptyNode) {
    QD_NODE root;
    for (int i = 0; i < 5; ++i) {
        root.CreateIndexedChild("FORM", i);
    }
    EXPECT_NE(root.FindIndexedChild("FORM", 4), &QD_NODE::Empty());
    const QD_NODE* missing = root.FindIndexedChild("FORM", 5);
    EXPECT_EQ(missing, &QD_NODE::Empty());
    EXPECT_EQ(missing->Find("SIZEX"), nullptr);
    EXPECT_EQ(missing->FindChild("ANY"), &QD_NODE::Empty());
    EXPECT_EQ(root.FindChild("FORM:00000003")->Id(), QD_NameHash("FORM:00000003"));
}

// An indexed child's name is the name and ":%08d", whatever the name's length or the index.
TEST(QD_NODE, IndexedChildNames) {
    const std::string longName(80, 'N');
    const struct {
        std::string name;
        std::int32_t index;
        std::string full;
    } cases[] = {
        {"FORM", 0, "FORM:00000000"},
        {"B2_SHAPE", 65535, "B2_SHAPE:00065535"},
        {"X", 99'999'999, "X:99999999"},
        {"X", 100'000'000, "X:100000000"},
        {"X", -1, "X:-0000001"},
        {longName, 7, longName + ":00000007"},
    };
    // Eight is a minimum width that includes the sign: -1 becomes -0000001, and 100000000 keeps
    // its nine digits. The 80-character name checks that a long name is not cut before it is
    // hashed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full);
        QD_NODE root;
        // With another child in front, a lookup that merely returned the first child would fail.
        root.CreateChild("OTHER");
        const QD_NODE* child = root.CreateIndexedChild(c.name, c.index);
        EXPECT_EQ(child->Id(), QD_NameHash(c.full));
        EXPECT_EQ(root.FindIndexedChild(c.name, c.index), child);
        EXPECT_EQ(root.FindChild(c.full), child);
    }
}

TEST(QD_NODE, TraceLines) {
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    QD_NODE root;
    // The trace is set before the child is made, because the child takes it over from its parent.
    root.SetTrace(trace);
    root.WriteInt("SIZEX", 640);
    root.WriteFloat("SPEED", 1.5f);
    root.WriteBool("FLAG", true);
    root.WriteString("TITLE", "hi");
    const std::uint8_t bytes[3] = {};
    root.WriteArray("DATA", bytes, 3);
    QD_NODE* child = root.CreateChild("STAGE");
    child->WriteInt("X", 1); // a child inherits its parent's trace
    // The size of 96 is made up of the root header 16, three plain records 24, "hi" 16, the 3-byte
    // array 16, and the child with its header and one integer 24.
    root.Log("FINALIZE (size = %d)\n", root.GetSize());
    root.Log("%s", std::string(2000, 'y').c_str()); // cut to fit the line buffer

    // The position after the last write is the length of the file, so it has to be read before the
    // rewind, which is also needed to switch the stream from writing to reading.
    std::string text(static_cast<std::size_t>(std::ftell(trace)), '\0');
    std::rewind(trace);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), trace), text.size());
    std::fclose(trace);
    const std::string expected = " WRITE INTEGER            SIZEX:640\n"
                                 " WRITE FLOAT              SPEED:1.500000\n"
                                 " WRITE BOOL                FLAG:1\n"
                                 " WRITE STRING             TITLE:'hi'\n"
                                 " WRITE ARRAY               DATA:3\n"
                                 "CREATE CHILD [STAGE]\n"
                                 " WRITE INTEGER                X:1\n"
                                 "FINALIZE (size = 96)\n" +
                                 std::string(1023, 'y');
    EXPECT_EQ(text, expected);
}

// Each case breaks the good image in one place. Parse must name the exact mismatch in its
// exception and leave the node empty, without half-read records or children.
TEST(QD_NODE, ParseRejectsDamagedImages) {
    QD_NODE root;
    root.WriteString("NAME", "text");
    root.WriteInt("N", 1);
    root.CreateChild("A")->WriteInt("X", 1);
    root.CreateChild("B");
    const std::vector<std::uint8_t> good = NodeImage(root);
    // Layout: root header 0..15, records 16..39 (string "text" 16 bytes, integer 8), child A at
    // 40 (header + one record, 24 bytes), child B at 64 (16 bytes), total 80.
    ASSERT_EQ(good.size(), 80u);

    // The length is what Parse is told the image has, and the word replaces the one at the offset.
    // Offset and word both 0 mean that the image stays whole and only the length is wrong.
    struct Case {
        const char* what;
        std::size_t length;
        std::size_t offset;
        std::uint32_t word;
        const char* message;
    };
    // Sizes are checked against what is left: child A starts at 40 of 80, so a total of 48 exceeds
    // the remaining 40. Three children need at least 48 bytes of headers, more than the 40 behind
    // the root's records. With 28 data bytes, the record at 40 has only 4 of its 8 bytes.
    const Case cases[] = {
        {"image shorter than its total", 79, 0, 0,
         "QD_NODE::Parse(): node total of 80 bytes does not fit the 79 bytes left"},
        {"shorter than a header", 12, 0, 0, "QD_NODE::Parse(): 12 bytes left, too few for a node header"},
        {"data bytes past the image", 80, 12, 72, "QD_NODE::Parse(): data bytes word 72 is larger than the node's image"},
        {"negative data bytes", 80, 12, 0xFFFFFFFF, "QD_NODE::Parse(): data bytes word -1 is larger than the node's image"},
        {"child total past its parent", 80, 40 + 4, 48, "QD_NODE::Parse(): node total of 48 bytes does not fit the 40 bytes left"},
        {"too many children", 80, 8, 3, "QD_NODE::Parse(): 3 children do not fit the node's image"},
        {"children end before the total", 80, 8, 1, "QD_NODE::Parse(): children end at 64 bytes but the node's total is 80"},
        {"string payload past used", 80, 20, 64,
         "QD_NODE::Parse(): payload of 64 bytes at node offset 16 runs past the node's 24 data bytes"},
        {"record cut by used", 80, 12, 28, "QD_NODE::Parse(): record at node offset 40 runs past the node's 28 data bytes"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> image = good;
        if (c.offset != 0 || c.word != 0) {
            SetWord(image, c.offset, c.word);
        }
        QD_NODE node;
        try {
            node.Parse(image.data(), c.length);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const QD_NODE_ERROR& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
        EXPECT_EQ(node.Id(), 0u) << c.what;
        EXPECT_EQ(node.Used(), 0) << c.what;
        EXPECT_EQ(node.Children().Count(), 0) << c.what;
    }
}

TEST(QD_NODE, ParseRejectsBadPointersAndDeepNesting) {
    QD_NODE node;
    EXPECT_THROW(node.Parse(nullptr, 0), QD_NODE_ERROR);
    // Seen from buffer + 1, the bytes form a correct empty node, as the 16 then stands at offset
    // 4. The odd address is thus the only ground for refusing it.
    alignas(8) std::uint8_t buffer[24] = {0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_THROW(node.Parse(buffer + 1, 16), QD_NODE_ERROR);

    // A chain of nodes, each the only child of the one before.
    const std::size_t levels = QD_NODE::kMaxDepth + 2;
    std::vector<std::uint8_t> chain(16 * levels);
    for (std::size_t i = 0; i < levels; ++i) {
        // A node's total covers itself and the nodes behind it, so with 258 levels the first says
        // 4128 bytes and the last 16. Only the last has no child.
        SetWord(chain, 16 * i + 4, static_cast<std::uint32_t>(16 * (levels - i)));
        SetWord(chain, 16 * i + 8, i + 1 < levels ? 1 : 0);
    }
    try {
        node.Parse(chain.data(), chain.size());
        ADD_FAILURE() << "accepted";
    } catch (const QD_NODE_ERROR& e) {
        EXPECT_STREQ(e.what(), "QD_NODE::Parse(): nodes nested deeper than 256 levels");
    }
    // The root does not count as a level of nesting, so 257 nodes are accepted. The last 257
    // headers of the chain form a valid image on their own, because each total runs from its node
    // to the end.
    const std::size_t allowed = 16 * (QD_NODE::kMaxDepth + 1);
    std::vector<std::uint8_t> shallower(chain.end() - static_cast<std::ptrdiff_t>(allowed), chain.end());
    EXPECT_EQ(node.Parse(shallower.data(), shallower.size()), static_cast<std::int32_t>(allowed));
}

TEST(QD_NODE, ParseBoundsTheNodesItMakes) {
    // Empty nodes of 16 bytes: a root with `children` children, each with `grandchildren`.
    const auto image = [](std::uint32_t children, std::uint32_t grandchildren) {
        const std::uint32_t childBytes = 16 * (1 + grandchildren);
        std::vector<std::uint8_t> bytes;
        const auto header = [&bytes](std::uint32_t total, std::uint32_t count) {
            const std::size_t at = bytes.size();
            bytes.resize(at + 16, 0);
            SetWord(bytes, at + 4, total);
            SetWord(bytes, at + 8, count);
        };
        header(16 + children * childBytes, children);
        for (std::uint32_t c = 0; c < children; ++c) {
            header(childBytes, grandchildren);
            for (std::uint32_t g = 0; g < grandchildren; ++g) {
                header(16, 0);
            }
        }
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        std::int32_t maxNodes;
        bool accepted;
    };
    // The root counts towards the limit: 2 children with 2 grandchildren each make 1 + 2 + 4 = 7
    // nodes. With 3 children of one grandchild each, the total of 7 passes a limit of 6 only at
    // the very last node.
    const Case cases[] = {
        {"a root alone", image(0, 0), 1, true},
        {"children up to the limit", image(9, 0), 10, true},
        {"one child past the limit", image(9, 0), 9, false},
        {"grandchildren up to the limit", image(2, 2), 7, true},
        {"one grandchild past the limit", image(2, 2), 6, false},
        {"the last child's grandchildren past the limit", image(3, 1), 6, false},
        {"the default limit", image(QD_NODE::kMaxNodes, 0), QD_NODE::kMaxNodes, false},
        {"the default limit, reached", image(QD_NODE::kMaxNodes - 1, 0), QD_NODE::kMaxNodes, true},
    };
    for (const Case& c : cases) {
        QD_NODE node(QD_NODE::NoBuffer{});
        try {
            // For the default limit the argument is left out, so the call checks the default value
            // itself and not just a number equal to it.
            const std::int32_t total = c.maxNodes == QD_NODE::kMaxNodes ? node.Parse(c.image.data(), c.image.size())
                                                                          : node.Parse(c.image.data(), c.image.size(), c.maxNodes);
            EXPECT_TRUE(c.accepted) << c.what;
            EXPECT_EQ(total, static_cast<std::int32_t>(c.image.size())) << c.what;
        } catch (const QD_NODE_ERROR& e) {
            EXPECT_FALSE(c.accepted) << c.what;
            EXPECT_EQ(e.what(), "QD_NODE::Parse(): the image holds more nodes than the " + std::to_string(c.maxNodes) +
                                    " a tree may have")
                << c.what;
            EXPECT_EQ(node.Children().Count(), 0) << c.what;
        }
    }
}

TEST(QD_NODE, ReadingEveryIndexedKeyAndChildIsNotQuadratic) {
    constexpr std::int32_t kCount = 4096;
    QD_NODE node;
    for (std::int32_t i = 0; i < kCount; ++i) {
        node.WriteInt(QD_KeyName("STAGE%05d", i), i);
        node.CreateIndexedChild("FORM", i)->WriteInt("INDEX", i);
    }
    const std::vector<std::uint8_t> image = NodeImage(node);
    QD_NODE parsed(QD_NODE::NoBuffer{});
    parsed.Parse(image.data(), image.size());
    for (const QD_NODE* tree : {&node, &parsed}) {
        // The counter is static and has already counted steps of earlier lookups, so only the
        // difference belongs to this tree.
        const std::uint64_t before = QD_NODE::LookupSteps();
        for (std::int32_t i = 0; i < kCount; ++i) {
            const QD_NODE_RECORD* record = tree->Find(QD_KeyName("STAGE%05d", i));
            ASSERT_NE(record, nullptr) << i;
            EXPECT_EQ(record->Int(), i);
            EXPECT_EQ(tree->FindIndexedChild("FORM", i)->Find("INDEX")->Int(), i);
        }
        // A walk per lookup would take about kCount x kCount / 2 steps for each list.
        EXPECT_LT(QD_NODE::LookupSteps() - before, std::uint64_t{kCount} * 64 * 2);
    }
}

TEST(QD_NODE, IndexedLookupsFindWhatAWalkFinds) {
    // Small nodes are walked, large ones indexed: both give the first match, nothing for an
    // absent key, and what a write has just changed.
    for (const std::int32_t filler : {0, QD_NODE::kIndexRecordBytes / 8, QD_NODE::kIndexChildren}) {
        QD_NODE node;
        for (std::int32_t i = 0; i < filler; ++i) {
            node.WriteInt(QD_KeyName("F%05d", i), -1);
            node.CreateIndexedChild("FILL", i);
        }
        node.WriteInt("FIRST", 1);
        node.WriteInt("LATER", 2);
        node.CreateChild("TWIN")->WriteInt("N", 1);
        node.CreateChild("TWIN")->WriteInt("N", 2);
        // The later record takes the earlier one's tag in the image: a hash shared by two keys.
        std::vector<std::uint8_t> image = NodeImage(node);
        // FIRST lies behind the 16-byte header and the 8-byte fillers, with LATER 8 bytes after
        // it. Once LATER carries FIRST's tag, its own key matches nothing, and FIRST must still
        // give the earlier record's 1.
        const std::size_t first = 16 + 8 * static_cast<std::size_t>(filler);
        SetWord(image, first + 8, WordAt(image, first));
        QD_NODE parsed(QD_NODE::NoBuffer{});
        parsed.Parse(image.data(), image.size());
        EXPECT_EQ(parsed.Find("FIRST")->Int(), 1) << filler;
        EXPECT_EQ(parsed.Find("LATER"), nullptr) << filler;
        EXPECT_EQ(parsed.FindChild("TWIN")->Find("N")->Int(), 1) << filler;
        EXPECT_EQ(parsed.FindChild("NONE"), &QD_NODE::Empty()) << filler;
        EXPECT_EQ(parsed.Find("NONE"), nullptr) << filler;

        // Asking for the key before it exists matters: an index made for this lookup must not go
        // on reporting the key as absent after the write.
        EXPECT_EQ(node.Find("NEW"), nullptr) << filler;
        node.WriteInt("NEW", 3);
        ASSERT_NE(node.Find("NEW"), nullptr) << filler;
        EXPECT_EQ(node.Find("NEW")->Int(), 3) << filler;
        // A string rewritten with another size moves every record after it.
        node.WriteString("TEXT", "a");
        node.WriteInt("AFTER", 4);
        EXPECT_EQ(node.Find("AFTER")->Int(), 4) << filler;
        // The record grows from 16 to 40 bytes, so an offset remembered for AFTER by the lookup
        // above would now point to the wrong place.
        node.WriteString("TEXT", "a longer text than before");
        EXPECT_EQ(node.Find("AFTER")->Int(), 4) << filler;
        EXPECT_STREQ(node.Find("TEXT")->String(), "a longer text than before") << filler;
        // As with the records, the failed lookup comes first, so a child added later must be found
        // even if the children were indexed before.
        EXPECT_EQ(node.FindChild("LATE"), &QD_NODE::Empty()) << filler;
        node.CreateChild("LATE")->WriteInt("N", 5);
        EXPECT_EQ(node.FindChild("LATE")->Find("N")->Int(), 5) << filler;
    }
}
