/*
 * Matches source text against one constant table of names that write to stdout or stderr.
 * FindStreamUses runs the table over the text of a single source, while CheckStreamGates runs it
 * over a checkout and adds the heading of the document table that lists the permitted files. Both
 * use the same rules, so a row added or removed changes the result for a lone source and for the
 * whole tree alike.
 */
#include "tests/gates/stream_gates.hpp"

#include <array>

namespace hvn::test {
namespace {

// The kind decides what must stand around a name before it counts. `stderr` counts wherever it is
// named as code, `print` only behind a qualifier from its last field (`fmt::print(x)`, not
// `print(x)`), and `write` only with a literal fd: `write(2, p, n)` counts, `write(fd, p, n)` does
// not. Making `write` a plain Call would report ordinary file writes too.
constexpr std::array kStreamRules{
    // the streams by name
    GATE_RULE{"stdout", false, GATE_KIND::Type},
    GATE_RULE{"stderr", false, GATE_KIND::Type},
    GATE_RULE{"STDOUT_FILENO", false, GATE_KIND::Type},
    GATE_RULE{"STDERR_FILENO", false, GATE_KIND::Type},
    GATE_RULE{"cout", false, GATE_KIND::Type},
    GATE_RULE{"cerr", false, GATE_KIND::Type},
    GATE_RULE{"clog", false, GATE_KIND::Type},
    GATE_RULE{"wcout", false, GATE_KIND::Type},
    GATE_RULE{"wcerr", false, GATE_KIND::Type},
    GATE_RULE{"wclog", false, GATE_KIND::Type},
    // calls that write to one of them by themselves
    GATE_RULE{"printf", false, GATE_KIND::Call},
    GATE_RULE{"vprintf", false, GATE_KIND::Call},
    GATE_RULE{"wprintf", false, GATE_KIND::Call},
    GATE_RULE{"vwprintf", false, GATE_KIND::Call},
    GATE_RULE{"puts", false, GATE_KIND::Call},
    GATE_RULE{"putchar", false, GATE_KIND::Call},
    GATE_RULE{"putchar_unlocked", false, GATE_KIND::Call},
    GATE_RULE{"putwchar", false, GATE_KIND::Call},
    GATE_RULE{"putwchar_unlocked", false, GATE_KIND::Call},
    GATE_RULE{"perror", false, GATE_KIND::Call},
    GATE_RULE{"psignal", false, GATE_KIND::Call},
    GATE_RULE{"psiginfo", false, GATE_KIND::Call},
    GATE_RULE{"herror", false, GATE_KIND::Call},
    GATE_RULE{"err", false, GATE_KIND::Call},
    GATE_RULE{"errx", false, GATE_KIND::Call},
    GATE_RULE{"verr", false, GATE_KIND::Call},
    GATE_RULE{"verrx", false, GATE_KIND::Call},
    GATE_RULE{"warn", false, GATE_KIND::Call},
    GATE_RULE{"warnx", false, GATE_KIND::Call},
    GATE_RULE{"vwarn", false, GATE_KIND::Call},
    GATE_RULE{"vwarnx", false, GATE_KIND::Call},
    GATE_RULE{"error", false, GATE_KIND::Call},
    GATE_RULE{"error_at_line", false, GATE_KIND::Call},
    GATE_RULE{"print", false, GATE_KIND::QualifiedCall, "fmt std"},
    GATE_RULE{"println", false, GATE_KIND::QualifiedCall, "fmt std"},
    GATE_RULE{"vprint", false, GATE_KIND::QualifiedCall, "fmt std"},
    // fd 1 or 2 by number
    GATE_RULE{"write", false, GATE_KIND::FdCall},
    GATE_RULE{"writev", false, GATE_KIND::FdCall},
    GATE_RULE{"pwrite", false, GATE_KIND::FdCall},
    GATE_RULE{"pwritev", false, GATE_KIND::FdCall},
    GATE_RULE{"send", false, GATE_KIND::FdCall},
    GATE_RULE{"sendmsg", false, GATE_KIND::FdCall},
    GATE_RULE{"dprintf", false, GATE_KIND::FdCall},
    GATE_RULE{"vdprintf", false, GATE_KIND::FdCall},
    GATE_RULE{"fdopen", false, GATE_KIND::FdCall},
};

// Must equal the section heading in docs/player.md; the fault lines quote it as well, so a new
// wording also changes the texts the tests expect.
constexpr std::string_view kStreamHeading = "Writes to stdout and stderr";

} // namespace

std::vector<GATE_USE> FindStreamUses(const std::string& source) { return FindUses(source, kStreamRules); }

// Faults of the table itself and writes found in sources come back in one list, so an empty list
// is the whole test for success.
std::vector<std::string> CheckStreamGates(const std::filesystem::path& root) {
    return CheckSources(root, kStreamHeading, kStreamRules);
}

} // namespace hvn::test
