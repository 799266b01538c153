#pragma once
// The production code read at the token level for names a gate watches (a decoding library's
// entry points, direct opens, writes to stdout and stderr), against a table of docs/player.md
// that names the only files where they may stand. Comments, string and character literals and
// #include lines are not code.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hvn::test {

// The source with its comments, string and character literals (raw ones too) and the names of
// its #include lines blanked, every newline kept, so that offsets and line numbers stay.
std::string CodeOf(const std::string& source);

enum class GATE_KIND {
    Library,       // any mention but a declaration
    Call,          // a call, unqualified, "::" or "std::"; not one of a name the source declares
    Type,          // any mention but a member's
    QualifiedCall, // a call qualified by one of the rule's qualifiers
    FdCall,        // a call as Call whose first argument is the literal 1 or 2 (stdout, stderr)
};

struct GATE_RULE {
    std::string_view name;
    bool prefix; // every name that begins with it; no prefix of a table begins another
    GATE_KIND kind;
    std::string_view qualifiers = {}; // QualifiedCall: those that make it one, space-separated
};

struct GATE_USE {
    int line = 0;     // from 1
    std::string name; // as written: "png_create_read_struct", "open", "ifstream"
};

// Every use the rules find in a source, in order.
std::vector<GATE_USE> FindUses(const std::string& source, std::span<const GATE_RULE> rules);

// The files named in the first column of the table under the heading (a line "### <heading>")
// of docs/player.md's text, as the tree's relative paths in backquotes; in the table's order.
std::vector<std::string> TableFilesOf(const std::string& playerDoc, std::string_view heading);

// The production folders: those of README's "Layer order: `sys` < ... < `tools`" line (as
// cmake/check_layers.cmake reads it).
std::vector<std::string> ProductionFoldersOf(const std::string& readme);

// Checks the tree under root: every C and C++ source of the production folders, against the
// files docs/player.md's table under the heading names. One line per fault, "<file>:<line>:
// <name> outside the files of docs/player.md's \"<heading>\"", or a table naming no files or a
// file the tree does not hold; empty when the tree keeps its gates.
std::vector<std::string> CheckSources(const std::filesystem::path& root, std::string_view heading,
                                      std::span<const GATE_RULE> rules);

} // namespace hvn::test
