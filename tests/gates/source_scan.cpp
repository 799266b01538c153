/*
 * Finds watched names in C and C++ text without parsing it, and reports those that stand in files
 * a documentation table does not name. FindUses blanks comments and literals with CodeOf, cuts the
 * rest into tokens, gathers the names the source declares itself, and then judges each word that
 * has a rule by the few tokens around it. Tokens are views into the blanked text, which must
 * outlive them. CheckSources puts this to work on a tree: the table gives the allowed files, the
 * README the folders to walk, and every fault becomes one line of text.
 */
#include "tests/gates/source_scan.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace hvn::test {
namespace {

// A word's rule: by its whole name, else by the nearest prefix at or before it in order.
class RULE_INDEX {
public:
    // The maps hold views of the rules' names and pointers to the rules, so the span's storage
    // must outlive the index. Of two rules with the same name and the same prefix flag, the first
    // is kept.
    explicit RULE_INDEX(std::span<const GATE_RULE> rules) {
        for (const GATE_RULE& rule : rules) (rule.prefix ? m_prefixes : m_exact).emplace(rule.name, &rule);
    }
    // An exact name wins over a prefix. Otherwise only the last prefix sorting at or before the
    // word is tried, which is why no prefix may begin another: with "png" and "png_read", the word
    // "png_set" would land on "png_read", fail to match it, and never be tried against "png".
    const GATE_RULE* find(std::string_view word) const {
        if (const auto found = m_exact.find(word); found != m_exact.end()) return found->second;
        auto after = m_prefixes.upper_bound(word);
        if (after == m_prefixes.begin()) return nullptr;
        --after;
        return word.starts_with(after->first) ? after->second : nullptr;
    }

private:
    std::map<std::string_view, const GATE_RULE*> m_exact;
    std::map<std::string_view, const GATE_RULE*> m_prefixes;
};

bool IsPlainCall(GATE_KIND kind) { return kind == GATE_KIND::Call || kind == GATE_KIND::FdCall; }

// Whether the word is one of the space-separated words of the list.
bool IsOneOf(std::string_view word, std::string_view list) {
    // Both clamps handle the last word, where find gives npos. For "fs std" the first round
    // compares "fs" and drops three characters, the second compares "std" and empties the list.
    while (!list.empty()) {
        const std::size_t end = std::min(list.find(' '), list.size());
        if (list.substr(0, end) == word) return true;
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return false;
}

// Words after which a name followed by "(" is called, not declared.
bool IsCallingKeyword(std::string_view word) {
    // Without this list, IsDeclared would take the `return` in `return open(p)` for a return type,
    // and the call would go unseen.
    static const std::set<std::string_view> words{"return", "co_return", "co_yield", "co_await", "throw",  "else",
                                                  "do",     "case",      "not",      "and",      "or",     "xor",
                                                  "sizeof", "alignof",   "decltype", "typeid",   "noexcept"};
    return words.contains(word);
}

// The cast is needed because the cctype functions are undefined for negative values, which a plain
// char can hold for bytes above 127.
bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The end of the number that begins at, with its digit separators and exponent signs.
std::size_t NumberEnd(std::string_view text, std::size_t at) {
    // A quote inside a number must not start a character literal: in `1'000'000` each one is
    // followed by a word character and is stepped over together with it. A sign belongs to the
    // number only right after an exponent letter, as in `1e+5`. So `0xE+1` is one number here, as
    // it is for the preprocessor.
    std::size_t end = at + 1;
    while (end < text.size()) {
        const char c = text[end];
        if (IsWordChar(c) || c == '.') {
            ++end;
        } else if (c == '\'' && end + 1 < text.size() && IsWordChar(text[end + 1])) {
            end += 2;
        } else if ((c == '+' || c == '-') && std::string_view("eEpP").find(text[end - 1]) != std::string_view::npos) {
            ++end;
        } else {
            break;
        }
    }
    return end;
}

struct TOKEN {
    std::string_view text; // a word, "::", "->" or one other character
    std::size_t at = 0;
    bool word = false;
};

// Expects text from CodeOf, since quotes and comment marks get no special treatment here. The
// tokens come out in rising order of offset, which FindUses needs for its line count.
std::vector<TOKEN> Tokens(std::string_view code) {
    std::vector<TOKEN> tokens;
    for (std::size_t at = 0; at < code.size();) {
        const char c = code[at];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++at;
        } else if (IsDigit(c) || (c == '.' && at + 1 < code.size() && IsDigit(code[at + 1]))) {
            // Numbers leave no token, so code that needs a numeric argument has to go back to the
            // text, as FirstArgumentIsOutputFd does.
            at = NumberEnd(code, at);
        } else if (IsWordStart(c)) {
            std::size_t end = at;
            while (end < code.size() && IsWordChar(code[end])) ++end;
            tokens.push_back({code.substr(at, end - at), at, true});
            at = end;
        } else {
            // "->" must stay whole: its ">" alone before a name would look to IsDeclared like the
            // end of a template type, making `writer->open(` a declaration. At the last character
            // substr gives just that one.
            const std::string_view two = code.substr(at, 2);
            const std::size_t length = two == "::" || two == "->" ? 2 : 1;
            tokens.push_back({code.substr(at, length), at, false});
            at += length;
        }
    }
    return tokens;
}

// The token before the name at index, past its qualifiers ("a::b::name"): where a declaration's
// type would be. Null at the start.
const TOKEN* BeforeQualifiers(const std::vector<TOKEN>& tokens, std::size_t index) {
    // Steps back two tokens for each "word ::" pair. In `bool TextWriter::open(` the name has
    // index 3, one step leads to index 1, and the token before that is `bool`.
    std::size_t at = index;
    while (at >= 2 && tokens[at - 1].text == "::" && tokens[at - 2].word) at -= 2;
    if (at >= 1 && tokens[at - 1].text == "::") --at; // a global "::name"
    return at == 0 ? nullptr : &tokens[at - 1];
}

bool NextIsCall(const std::vector<TOKEN>& tokens, std::size_t index) {
    return index + 1 < tokens.size() && tokens[index + 1].text == "(";
}

// Whether the name at index is declared or defined there: a type (a word or a template's ">",
// with the "&" or "*" of a reference or pointer returned) stands before it and its parameters
// after it. So `a * name(x)` reads as a declaration too, which code hardly writes.
bool IsDeclared(const std::vector<TOKEN>& tokens, std::size_t index) {
    // `std::optional<T> Read(` has ">" before the name and is declared; `track = Read(` has "="
    // and is not. The walk back over "&" and "*" stops at the first token so that the pointer
    // stays inside the vector.
    if (!NextIsCall(tokens, index)) return false;
    const TOKEN* before = BeforeQualifiers(tokens, index);
    while (before != nullptr && before != tokens.data() && (before->text == "&" || before->text == "*")) --before;
    return before != nullptr && ((before->word && !IsCallingKeyword(before->text)) || before->text == ">" ||
                                 before->text == "~");
}

bool IsMember(const std::vector<TOKEN>& tokens, std::size_t index) {
    return index >= 1 && (tokens[index - 1].text == "." || tokens[index - 1].text == "->");
}

// The word qualifying the name at index: "std" in "std::fopen", "" for "::open", none unqualified.
const std::string_view* Qualifier(const std::vector<TOKEN>& tokens, std::size_t index) {
    // The result is a pointer so that null can mean unqualified while an empty text means global;
    // the static gives that empty text an address that lasts. Other results point into tokens.
    // Only the nearest qualifier is returned: for `std::filesystem::copy(` it is "filesystem".
    static constexpr std::string_view global;
    if (index < 1 || tokens[index - 1].text != "::") return nullptr;
    const bool named = index >= 2 && tokens[index - 2].word && !IsCallingKeyword(tokens[index - 2].text);
    return named ? &tokens[index - 2].text : &global; // "return ::open(" is global
}

// Names of calls the source declares or defines itself (a class's own "open"): its unqualified
// calls of them are its own.
std::set<std::string_view> OwnNames(const std::vector<TOKEN>& tokens, const RULE_INDEX& rules) {
    // Runs over the whole source before any use is judged, because a class may call its `open`
    // above the place that defines it. Only the plain call kinds are gathered, as Counts asks for
    // own names in no other case.
    std::set<std::string_view> own;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const GATE_RULE* rule = tokens[i].word ? rules.find(tokens[i].text) : nullptr;
        if (rule == nullptr || !IsPlainCall(rule->kind) || !NextIsCall(tokens, i)) continue;
        const std::string_view* qualifier = Qualifier(tokens, i);
        // A name qualified by something other than std, as in `TextWriter::open(`, belongs to that
        // class or namespace, so it is entered even where no type stands before it.
        if (IsDeclared(tokens, i) || (qualifier != nullptr && !qualifier->empty() && *qualifier != "std")) {
            own.insert(tokens[i].text);
        }
    }
    return own;
}

// Whether the call's first argument, after the "(" at index + 1, is the literal 1 or 2.
bool FirstArgumentIsOutputFd(std::string_view code, const std::vector<TOKEN>& tokens, std::size_t index) {
    // The caller must have checked NextIsCall, as the token after the name is read without a
    // bounds test. The digit has to be the whole argument: `f(1, p)` and `f( 2 )` pass, while
    // `f(12, p)` fails because "2" follows where a comma or parenthesis must.
    std::size_t at = tokens[index + 1].at + 1;
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at])) != 0) ++at;
    if (at >= code.size() || (code[at] != '1' && code[at] != '2')) return false;
    ++at;
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at])) != 0) ++at;
    return at < code.size() && (code[at] == ',' || code[at] == ')');
}

bool Counts(const GATE_RULE& rule, std::string_view code, const std::vector<TOKEN>& tokens, std::size_t index,
            const std::set<std::string_view>& own) {
    switch (rule.kind) {
    case GATE_KIND::Library:
        // No parenthesis is asked for, so taking the address (`&::WebPDecodeRGBA`) or calling
        // through a member of a pointer table counts as well.
        return !IsDeclared(tokens, index);
    case GATE_KIND::Type:
        return !IsMember(tokens, index);
    case GATE_KIND::QualifiedCall: {
        const std::string_view* qualifier = Qualifier(tokens, index);
        // With "fs filesystem" as the rule's list, `fs::copy(a, b)` counts and `std::copy(a, b,
        // c)` does not. An unqualified or global call never does.
        return NextIsCall(tokens, index) && qualifier != nullptr && !qualifier->empty() &&
               IsOneOf(*qualifier, rule.qualifiers);
    }
    case GATE_KIND::Call:
    case GATE_KIND::FdCall: {
        if (!NextIsCall(tokens, index) || IsMember(tokens, index)) return false;
        if (rule.kind == GATE_KIND::FdCall && !FirstArgumentIsOutputFd(code, tokens, index)) return false;
        // A written qualifier settles the matter before the source's own names are asked:
        // `::open(` counts even in a source that defines an `open`, and `FontFace::open(` does not
        // count in any.
        if (const std::string_view* qualifier = Qualifier(tokens, index)) return qualifier->empty() || *qualifier == "std";
        return !IsDeclared(tokens, index) && !own.contains(tokens[index].text);
    }
    }
    return false;
}

// A file that cannot be opened reads as empty text. CheckSources then reports a missing document
// as one without a table or a layer line. Binary mode keeps the bytes as they are, so a "\r" can
// remain at a line's end.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsSource(const std::filesystem::path& path) {
    static const std::set<std::string> extensions{".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inl", ".ipp"};
    return extensions.contains(path.extension().string());
}

// Dropping "\r" lets headings and folder names match in documents with CRLF line ends.
std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

// Decisions are read from the untouched source and blanks are written to the copy, so the two keep
// the same length and an offset in one is valid in the other.
std::string CodeOf(const std::string& source) {
    std::string code = source;
    const std::size_t size = source.size();
    const auto blank = [&code](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (code[i] != '\n') code[i] = ' ';
        }
    };
    // The end of the literal whose opening quote is at, or of its line when it is not closed.
    const auto literalEnd = [&source, size](std::size_t at) {
        // A backslash skips the character after it, so `"a\"b"` ends at its third quote and an
        // escaped newline continues the literal. A lone quote, as in `#error don't`, costs only
        // the rest of its line. The skip can pass the end of the text, hence the clamp.
        const char quote = source[at];
        std::size_t end = at + 1;
        while (end < size && source[end] != quote && source[end] != '\n') end += source[end] == '\\' ? 2 : 1;
        return std::min(end + 1, size);
    };
    bool lineStart = true; // nothing but blanks since the line began
    for (std::size_t at = 0; at < size;) {
        const char c = source[at];
        if (c == '\n') {
            lineStart = true;
            ++at;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++at;
            continue;
        }
        const std::string_view rest = std::string_view(source).substr(at);
        if (lineStart && c == '#') {
            // An #include's name is no code; other directives are read as code (a macro may call).
            const std::size_t word = source.find_first_not_of(" \t", at + 1);
            // The npos test must come first, because compare throws when its position lies past
            // the end, as it would for a last line holding only "#".
            if (word != std::string::npos && source.compare(word, 7, "include") == 0) {
                const std::size_t end = std::min(source.find('\n', at), size);
                blank(at, end);
                at = end;
                continue;
            }
        }
        lineStart = false;
        if (rest.starts_with("//")) {
            // The newline itself is left for the next round, which sets lineStart again; an
            // #include right below the comment would otherwise be missed.
            const std::size_t end = std::min(source.find('\n', at), size);
            blank(at, end);
            at = end;
        } else if (rest.starts_with("/*")) {
            const std::size_t close = source.find("*/", at + 2);
            const std::size_t end = close == std::string::npos ? size : close + 2;
            blank(at, end);
            at = end;
        } else if (IsDigit(c) || (c == '.' && at + 1 < size && IsDigit(source[at + 1]))) {
            // Numbers are taken whole before quotes are looked at, or the separator in `1'000`
            // would open a character literal and hide code up to the end of the line.
            at = NumberEnd(source, at);
        } else if (IsWordStart(c)) {
            std::size_t end = at;
            while (end < size && IsWordChar(source[end])) ++end;
            const std::string_view word = rest.substr(0, end - at);
            const bool raw = word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
            if (raw && end < size && source[end] == '"') {
                // R"delimiter( ... )delimiter"
                const std::size_t open = source.find('(', end);
                // For `R"x(a("f"))x"` the delimiter is `x` and the closing text is `)x"`, so the
                // inner quotes do not end the literal. Backslashes mean nothing in a raw literal,
                // so literalEnd would not do here. With no "(" or no closing text, everything to
                // the end is blanked.
                const std::string closing = open == std::string::npos ? std::string()
                                                                      : ")" + source.substr(end + 1, open - end - 1) + "\"";
                const std::size_t close = closing.empty() ? std::string::npos : source.find(closing, open);
                const std::size_t stop = close == std::string::npos ? size : close + closing.size();
                blank(at, stop);
                at = stop;
            } else {
                at = end; // a literal's prefix (u8, L, ...) is left as it is
            }
        } else if (c == '"' || c == '\'') {
            const std::size_t end = literalEnd(at);
            blank(at, end);
            at = end;
        } else {
            ++at;
        }
    }
    return code;
}

std::vector<GATE_USE> FindUses(const std::string& source, std::span<const GATE_RULE> rules) {
    const RULE_INDEX index(rules);
    // Must stay a named local: the tokens and own names below are views into it.
    const std::string code = CodeOf(source);
    const std::vector<TOKEN> tokens = Tokens(code);
    const std::set<std::string_view> own = OwnNames(tokens, index);
    std::vector<GATE_USE> uses;
    int line = 1;
    std::size_t counted = 0; // newlines counted up to here
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].word) continue;
        const GATE_RULE* rule = index.find(tokens[i].text);
        if (rule == nullptr || !Counts(*rule, code, tokens, i, own)) continue;
        // Only the stretch since the last use is counted, so the newlines are gone over once
        // however many uses there are. This relies on blanking having kept every newline and on
        // the tokens' rising offsets.
        line += static_cast<int>(std::count(code.begin() + static_cast<std::ptrdiff_t>(counted),
                                            code.begin() + static_cast<std::ptrdiff_t>(tokens[i].at), '\n'));
        counted = tokens[i].at;
        uses.push_back({line, std::string(tokens[i].text)});
    }
    return uses;
}

std::vector<std::string> TableFilesOf(const std::string& playerDoc, std::string_view heading) {
    std::vector<std::string> files;
    std::istringstream lines(playerDoc);
    bool inSection = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("#")) {
            // Any line beginning with "#" opens or closes the section, so a subheading inside it
            // ends the table's reach as well. The heading must match in full once blanks at its
            // ends are trimmed.
            inSection = Trimmed(line) == "### " + std::string(heading);
            continue;
        }
        if (!inSection || !line.starts_with("|")) continue;
        const std::size_t cellEnd = line.find('|', 1);
        const std::string cell = line.substr(1, cellEnd == std::string::npos ? std::string::npos : cellEnd - 1);
        // Takes the first backquoted text of the cell. In " `QD/lz4_codec.cpp` (`LZ4`) " the
        // quotes are at 1 and 18, which gives the 16 characters of the path and leaves `LZ4` out.
        const std::size_t open = cell.find('`');
        const std::size_t close = open == std::string::npos ? std::string::npos : cell.find('`', open + 1);
        if (close == std::string::npos) continue; // the header and its rule
        files.push_back(cell.substr(open + 1, close - open - 1));
    }
    return files;
}

std::vector<std::string> ProductionFoldersOf(const std::string& readme) {
    std::vector<std::string> folders;
    std::istringstream lines(readme);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("Layer order: ")) continue;
        // 13 is the length of "Layer order: ". The rest is brought to one separator: "`QD/runtime`
        // + `QD/interpreter` < `tools`" becomes "QD/runtime < QD/interpreter < tools" before it is
        // split.
        std::string order = line.substr(13);
        std::erase(order, '`');
        std::replace(order.begin(), order.end(), '+', '<');
        std::istringstream rooms(order);
        for (std::string folder; std::getline(rooms, folder, '<');) {
            folder = Trimmed(folder);
            while (folder.ends_with('/')) folder.pop_back();
            // An empty name must not get through: joined to the root, it would make CheckSources
            // walk the whole tree, tests included.
            if (!folder.empty()) folders.push_back(folder);
        }
    }
    return folders;
}

std::vector<std::string> CheckSources(const std::filesystem::path& root, std::string_view heading,
                                      std::span<const GATE_RULE> rules) {
    namespace fs = std::filesystem;
    const std::string quoted = "\"" + std::string(heading) + "\"";
    std::vector<std::string> faults;
    const std::vector<std::string> gates = TableFilesOf(ReadText(root / "docs/player.md"), heading);
    // An empty table is a fault in itself, but the scan goes on, and with no file allowed every
    // use found is listed too.
    if (gates.empty()) faults.push_back("docs/player.md: no files in the table under \"### " + std::string(heading) + "\"");
    for (const std::string& gate : gates) {
        std::error_code error;
        // The error_code form returns false for a missing path instead of throwing, so the
        // remaining rows are still checked.
        if (!fs::is_regular_file(root / gate, error)) {
            faults.push_back("docs/player.md names " + gate + " under " + quoted + ": no such file");
        }
    }
    const std::vector<std::string> folders = ProductionFoldersOf(ReadText(root / "README.md"));
    if (folders.empty()) faults.push_back("README.md: no \"Layer order: \" line");
    std::set<std::string> sources; // relative paths, each once (QD holds QD/runtime)
    for (const std::string& folder : folders) {
        std::error_code error;
        // A folder that cannot be opened gives an end iterator and adds no sources; an error while
        // stepping ends the walk of that folder only.
        for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file() && IsSource(it->path())) sources.insert(it->path().lexically_relative(root).string());
        }
    }
    // Files are matched by the spelling of their path, relative to the root. A row must therefore
    // be written just as the walk yields it: "./sys/a.cpp" would pass the existence check above
    // but would not allow "sys/a.cpp".
    const std::set<std::string> allowed(gates.begin(), gates.end());
    // The set's sorted order makes the fault list the same whatever order the file system lists
    // its entries in.
    for (const std::string& source : sources) {
        if (allowed.contains(source)) continue;
        for (const GATE_USE& use : FindUses(ReadText(root / source), rules)) {
            faults.push_back(source + ":" + std::to_string(use.line) + ": " + use.name +
                             " outside the files of docs/player.md's " + quoted);
        }
    }
    return faults;
}

} // namespace hvn::test
