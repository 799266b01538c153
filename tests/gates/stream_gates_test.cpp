#include <gtest/gtest.h>

#include "tests/gates/gate_test_support.hpp"
#include "tests/gates/stream_gates.hpp"
#include "tests/support/checkout_sources.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace {

using hvn::test::JoinedLines;
using hvn::test::WriteTreeFile;

std::string StreamUses(const std::string& source) { return hvn::test::UsesText(hvn::test::FindStreamUses(source)); }

TEST(StreamGates, NothingOfTheTreeWritesToStdoutOrStderrButTheFilesTheTableNames) {
    const std::vector<std::string> faults = hvn::test::CheckStreamGates(hvn::test::CheckoutRoot());
    EXPECT_TRUE(faults.empty()) << JoinedLines(faults);
}

TEST(StreamGates, EachWriteToAStandardStreamIsFoundAsCodeOnly) {
    struct CASE {
        const char* source;
        const char* uses; // "<line>:<name>", space-separated; empty: none
    };
    const CASE cases[] = {
        // Calls that write there by themselves, unqualified, global or std's.
        {"std::printf(\"%s\\n\", LZ4F_getErrorName(r));", "1:printf"},
        {"::puts(s);\nputchar('x'); perror(\"open\");", "1:puts 2:putchar 2:perror"},
        {"if (bad) err(1, \"%s\", path); else warnx(\"%d\", n);", "1:err 1:warnx"},
        {"fmt::print(\"{}\", x);\nstd::println(\"{}\", y);", "1:print 2:println"},
        // The streams by name, whatever is done with them.
        {"fprintf(stderr, \"x\");\nstd::fputs(text, stdout); std::fflush(stdout);", "1:stderr 2:stdout 2:stdout"},
        {"FILE* out = stderr;\nfmt::print(out, \"{}\", x);", "1:stderr 2:print"},
        {"std::cout << x;\nstd::cerr << y; std::clog << z; std::wcerr << w;", "1:cout 2:cerr 2:clog 2:wcerr"},
        {"::write(STDERR_FILENO, p, n); isatty(STDOUT_FILENO);", "1:STDERR_FILENO 1:STDOUT_FILENO"},
        // fd 1 or 2 by number; any other fd is a file's.
        {"::write(2, line, n);\nwrite( 1 , \"x\", 1); dprintf(2, \"%d\", n);", "1:write 2:write 2:dprintf"},
        {"write(fd, line, n); ::write(12, a, b); ::write(1u + x, a, b); send(20, b, n, 0);", ""},
        // A member's call, a name the source declares, or another library's print is not one.
        {"writer.write(1, x); m_log->write(2, n); printer.print(x); m_out.err(1);", ""},
        {"void error(const char* what);\nvoid F() { error(\"x\"); }", ""},
        {"const std::string& error() const { return m_error; }\nchar* puts(int n);", ""},
        {"void F() { error(\"x\"); }", "1:error"},
        {"auto text = fmt::format(\"{}\", x); print(x); m_stdout = 1;", ""},
        // Comments and literals are not code.
        {"// printf(\"x\");\nlog(\"stderr\"); /* std::cout << x; */ char c = '\\'';", ""},
    };
    for (const CASE& c : cases) EXPECT_EQ(StreamUses(c.source), c.uses) << c.source;
}

// A small tree: a write added in a file the table does not name fails, naming its file and
// line, a program of tools/ among them; the table's own files may write; a table naming a file
// the tree lacks fails too; tests/ is no production folder.
TEST(StreamGates, AWriteOutsideTheTablesFilesFails) {
    hvn::test::ScratchSubfolder tree("streams");
    WriteTreeFile(tree / "README.md", "Layer order: `sys` < `QD` < `tools`\n");
    WriteTreeFile(tree / "docs/player.md",
                  "### Where outside bytes enter\n\n| file | what enters | its bound |\n|---|---|---|\n"
                  "| `QD/codec.cpp` | LZ4 | |\n"
                  "### Writes to stdout and stderr\n\n| file | what it writes |\n|---|---|\n"
                  "| `sys/debug_output.cpp` | the log's lines on stderr, never waited for |\n"
                  "| `tools/gone/main.cpp` | nothing now |\n");
    WriteTreeFile(tree / "sys/debug_output.cpp", "bool Write() { return ::write(STDERR_FILENO, p, n) > 0; }\n");
    WriteTreeFile(tree / "QD/codec.cpp", "void Decode() {\n    // said in the log\n    std::printf(\"%s\\n\", name);\n}\n");
    WriteTreeFile(tree / "tools/runner/main.cpp", "int main() { std::fprintf(stderr, \"usage\"); }\n");
    WriteTreeFile(tree / "tests/any.cpp", "void T() { std::puts(\"x\"); }\n");
    EXPECT_EQ(JoinedLines(hvn::test::CheckStreamGates(tree.path)),
              "docs/player.md names tools/gone/main.cpp under \"Writes to stdout and stderr\": no such file\n"
              "QD/codec.cpp:3: printf outside the files of docs/player.md's \"Writes to stdout and stderr\"\n"
              "tools/runner/main.cpp:1: stderr outside the files of docs/player.md's \"Writes to stdout and "
              "stderr\"\n");
}

} // namespace
