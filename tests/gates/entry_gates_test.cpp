/*
 * Runs the gate on entry points and direct opens over the real checkout, over short sources with
 * known answers, and over a small tree written to a scratch folder. The short sources go through
 * FindGateUses and UsesText, so a result is compared as one text such as "1:open 2:fopen". The
 * small tree's fault list is compared whole, which fixes the wording and order of the faults as
 * well as their number. The two document readers, GateFilesOf and ProductionFoldersOf, work on
 * strings and are tested without files.
 */
#include <gtest/gtest.h>

#include "tests/gates/entry_gates.hpp"
#include "tests/gates/gate_test_support.hpp"
#include "tests/support/checkout_sources.hpp"
#include "tests/support/scratch_subfolder.hpp"
#include "tests/support/test_data_dir.hpp"

namespace {

using hvn::test::JoinedLines;
using hvn::test::WriteTreeFile;

std::filesystem::path Root() { return hvn::test::CheckoutRoot(); }

std::string Uses(const std::string& source) { return hvn::test::UsesText(hvn::test::FindGateUses(source)); }


// Reads the checkout itself, so a new decode or open in a production source fails here until its
// file stands in the table. A fault about a use gives the file and line to look at.
TEST(EntryGates, EveryDecodeAndOpenOfTheTreeIsInAFileTheTableNames) {
    const std::vector<std::string> faults = hvn::test::CheckGates(Root());
    EXPECT_TRUE(faults.empty()) << JoinedLines(faults);
}

TEST(EntryGates, EachEntryPointAndOpenIsFoundAsCodeOnly) {
    struct CASE {
        const char* source;
        const char* uses; // "<line>:<name>", space-separated; empty: none
    };
    // Each source is scanned alone, so what one row declares has no effect on the next. The two
    // TextWriter rows depend on that: `open(path)` counts only in the row that has no
    // `TextWriter::open(` beside it.
    const CASE cases[] = {
        // A library's entry point wherever it is named, through a table of pointers too.
        {"void F() {\n    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);\n}",
         "2:png_create_read_struct"},
        {"auto track = ReadMp4AudioTrack(source);", "1:ReadMp4AudioTrack"},
        {"int id = fluid.fluid_synth_sfload(synth, path, 1);", "1:fluid_synth_sfload"},
        {"if (!decoder) return NeAACDecInit2(h, c, n, &r, &k);", "1:NeAACDecInit2"},
        {"auto f = &::WebPDecodeRGBA;", "1:WebPDecodeRGBA"},
        {"#define LOAD(x) DGifOpen(x, Read, &e)", "1:DGifOpen"},
        // Declared or defined, it is not called.
        {"std::optional<Mp4AudioTrack> ReadMp4AudioTrack(ByteSource& source);", ""},
        {"HRESULT mf::MFCreateSourceReaderFromByteStream(IMFByteStream* s, Reader* r) {", ""},
        // Comments, literals and include lines are not code.
        {"// png_read_info(p, i);\n/* std::ifstream in(\"x\");\n fopen(a, b); */", ""},
        {"log(\"png_read_image(\\\" failed\"); char q = '\"'; fopen(a, \"r\");", "1:fopen"},
        {"auto s = R\"x(ov_open_callbacks(\"f\")\n)x\"; ::open(p, O_RDONLY);", "2:open"},
        {"#include <fstream>\n#include \"sys/mf/mp4_demuxer.hpp\"\nint n = 1'000'000; mmap(0, n, 1, 2, fd, 0);",
         "3:mmap"},
        // Direct opens: unqualified, global or std's; a member's open is its class's.
        {"const int fd = ::open(path, O_RDONLY);\nstd::FILE* f = std::fopen(name, \"rb\");", "1:open 2:fopen"},
        {"void* m = dlopen(name, RTLD_NOW);\nreturn ::dlopen(name, RTLD_NOW);", "1:dlopen 2:dlopen"},
        {"reader.open(path); writer->open(path, mode);", ""},
        {"FontFace::open(library, path);", ""},
        {"bool open(FilePathView path);", ""},
        {"bool TextWriter::open(FilePathView path) { return true; }\nTextWriter::TextWriter() { open(path); }", ""},
        {"TextWriter::TextWriter() { open(path); }", "1:open"},
        {"return creat(name, 0600);", "1:creat"},
        // Streams, listings and copies by their type or qualifier.
        {"std::ifstream in(path);\nstd::ofstream out;", "1:ifstream 2:ofstream"},
        {"for (fs::directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {}",
         "1:directory_iterator"},
        {"std::filesystem::copy_file(from, to); fs::copy(a, b); std::copy(a, b, c);", "1:copy_file 1:copy"},
        {"cv::CascadeClassifier classifier;", "1:CascadeClassifier"},
        // Names that only begin or end like one are others.
        {"int reopen(int); reopen(1); int m_open = 0; uncompressedSize = 1; openFile(x);", ""},
    };
    // The source is printed with a mismatch because the rows have no names.
    for (const CASE& c : cases) EXPECT_EQ(Uses(c.source), c.uses) << c.source;
}

TEST(EntryGates, TheTableNamesItsFilesInItsFirstColumn) {
    // Decoys surround the right table: one table under an earlier heading, one under a later
    // heading, and more backquoted words in the same rows. `LZ4` even stands in the first column,
    // but after the path, and only the first quoted text of a cell is taken.
    const std::string doc = "## Other\n| file | x |\n|---|---|\n| `shell/other.cpp` | y |\n"
                            "### Where outside bytes enter\n\nText.\n\n| file | what enters | its bound |\n|---|---|---|\n"
                            "| `framework/media/image_format_png.cpp` | libpng | `MaxChunkBytes` |\n"
                            "| `QD/lz4_codec.cpp` (`LZ4`) | LZ4 | |\n"
                            "### Every cost, and what bounds it\n| `shell/zt_score.cpp` | z | |\n";
    // The table's order is kept: sorted by bytes, the `QD` path would come before the `framework`
    // one.
    EXPECT_EQ(hvn::test::GateFilesOf(doc),
              (std::vector<std::string>{"framework/media/image_format_png.cpp", "QD/lz4_codec.cpp"}));
    // `+` parts folders just as `<` does, so three `<` and one `+` give five folders. The line `x`
    // is passed over.
    EXPECT_EQ(hvn::test::ProductionFoldersOf("x\nLayer order: `sys` < `QD` < `QD/runtime` + `QD/interpreter` < `tools`\n"),
              (std::vector<std::string>{"sys", "QD", "QD/runtime", "QD/interpreter", "tools"}));
}

// A small tree: a decode added in a file the table does not name fails, naming its file and
// line; the table's own files may decode; a table naming a file the tree lacks fails too.
TEST(EntryGates, ADecodeOutsideTheGatesFails) {
    hvn::test::ScratchSubfolder tree("gates");
    // `QD/runtime` lies inside `QD`, so game.cpp is reached through both folders, yet its fault is
    // expected once.
    WriteTreeFile(tree / "README.md", "Layer order: `sys` < `QD` < `QD/runtime` < `shell`\n");
    WriteTreeFile(tree / "docs/player.md", "### Where outside bytes enter\n\n| file | what enters | its bound |\n|---|---|---|\n"
                                   "| `sys/png_reader.cpp` | libpng | its side chunks |\n"
                                   "| `sys/gone.cpp` | nothing now | |\n");
    WriteTreeFile(tree / "sys/png_reader.cpp", "void Read() { png_read_info(p, i); }\n");
    WriteTreeFile(tree / "QD/runtime/game.cpp", "// png_read_info is the reader's\nvoid Load() {\n    Read();\n"
                                        "    png_structp p = png_create_read_struct(\"1.6\", 0, 0, 0);\n}\n");
    WriteTreeFile(tree / "shell/save.hpp", "inline void Save() { std::ofstream out(\"score.bin\"); }\n");
    WriteTreeFile(tree / "tests/any.cpp", "void T() { fopen(\"x\", \"r\"); }\n"); // not production
    // The table's fault comes first, then the sources in byte order of their paths, which puts
    // `QD` before `shell`. sys/png_reader.cpp decodes too but is missing here because the table
    // names it.
    EXPECT_EQ(JoinedLines(hvn::test::CheckGates(tree.path)),
              "docs/player.md names sys/gone.cpp under \"Where outside bytes enter\": no such file\n"
              "QD/runtime/game.cpp:4: png_create_read_struct outside the files of docs/player.md's \"Where outside "
              "bytes enter\"\n"
              "shell/save.hpp:1: ofstream outside the files of docs/player.md's \"Where outside bytes enter\"\n");
}

} // namespace
