#include "tests/readme/readme_walks.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace hvn::test {
namespace {

// ---- Qualified names

enum class KIND { Namespace, Class, Unknown };  // Unknown: written before "::", either

struct PART {
    std::string name;
    KIND kind = KIND::Unknown;
};
using QNAME = std::vector<PART>;

std::vector<std::string> Split(const std::string& name) {
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t colon = name.find("::", at);
        parts.push_back(name.substr(at, colon == std::string::npos ? std::string::npos : colon - at));
        if (colon == std::string::npos) return parts;
        at = colon + 2;
    }
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Whether the declared name full is the README's name: full ends with it, and whatever full has in
// front of it is namespaces (a README may leave out namespaces, never a class).
bool Matches(const std::vector<std::string>& name, const QNAME& full, const std::set<std::string>& namespaces) {
    if (full.size() < name.size()) return false;
    const std::size_t lead = full.size() - name.size();
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (full[lead + i].name != name[i]) return false;
    }
    for (std::size_t i = 0; i < lead; ++i) {
        const bool isNamespace = full[i].kind == KIND::Namespace ||
                                 (full[i].kind == KIND::Unknown && namespaces.count(full[i].name) != 0);
        if (!isNamespace) return false;
    }
    return true;
}

// ---- Sources

// Comments and string literals blanked, so that neither a definition nor a call is found in them.
std::string CodeOnly(const std::string& source) {
    std::string code = source;
    enum class IN { Code, Line, Block, String, Char } in = IN::Code;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        switch (in) {
        case IN::Code:
            if (c == '/' && next == '/') in = IN::Line;
            else if (c == '/' && next == '*') in = IN::Block;
            else if (c == '"') in = IN::String;
            else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(code[i - 1])))) in = IN::Char;
            break;
        case IN::Line:
            if (c == '\n') in = IN::Code;
            else code[i] = ' ';
            break;
        case IN::Block:
            if (c == '*' && next == '/') {
                code[i] = code[i + 1] = ' ';
                ++i;
                in = IN::Code;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        case IN::String:
        case IN::Char:
            if (c == '\\') {
                code[i] = ' ';
                if (i + 1 < code.size()) code[++i] = ' ';
            } else if (c == (in == IN::String ? '"' : '\'')) {
                in = IN::Code;
            } else {
                code[i] = ' ';
            }
            break;
        }
    }
    return code;
}

// From an opening bracket at open to just past its match; npos when unmatched.
std::size_t PastMatch(const std::string& code, std::size_t open, char up, char down) {
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i) {
        if (code[i] == up) ++depth;
        if (code[i] == down && --depth == 0) return i + 1;
    }
    return std::string::npos;
}

// A braced block: a namespace or class adds its names to those declared inside it; a function
// body or an initialiser adds none.
struct SCOPE {
    std::size_t open = 0;
    std::size_t close = std::string::npos;
    KIND kind = KIND::Unknown;  // Unknown: neither namespace nor class
    QNAME parts;
};

struct SOURCE {
    std::string text;
    std::string code;
    std::vector<SCOPE> scopes;
    std::set<std::string> namespaces;  // named in this file or the ones it includes
    std::vector<const SOURCE*> includes;  // the project headers it includes, and theirs
    int includesRead = 0;                  // levels of includes read

    // The namespaces and classes around pos, outermost first.
    QNAME Around(std::size_t pos) const {
        QNAME parts;
        for (const SCOPE& scope : scopes) {
            if (scope.open < pos && pos < scope.close) parts.insert(parts.end(), scope.parts.begin(), scope.parts.end());
        }
        return parts;
    }
    // Outside every function body and initialiser: where members and globals are declared.
    bool AtFileLevel(std::size_t pos) const {
        return std::none_of(scopes.begin(), scopes.end(), [pos](const SCOPE& scope) {
            return scope.open < pos && pos < scope.close && scope.kind == KIND::Unknown;
        });
    }
};

void FindScopes(SOURCE& source) {
    static const std::regex space(R"((?:^|\W)namespace\s+([A-Za-z_][\w:]*)?\s*$)");
    static const std::regex type(R"((?:^|\W)(?:class|struct|union)\s+([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^{}]*)?$)");
    static const std::regex enumeration(R"((?:^|\W)enum\b)");
    const std::string& code = source.code;
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '{') {
            const std::size_t from = i == 0 ? std::string::npos : code.find_last_of(";{}", i - 1);
            const std::size_t headAt = from == std::string::npos ? 0 : from + 1;
            const std::string head = code.substr(headAt, i - headAt);
            SCOPE scope;
            scope.open = i;
            std::smatch m;
            if (std::regex_search(head, m, space)) {
                scope.kind = KIND::Namespace;
                if (m[1].matched) {
                    for (const std::string& name : Split(m[1].str())) {
                        scope.parts.push_back({name, KIND::Namespace});
                        source.namespaces.insert(name);
                    }
                }
            } else if (!std::regex_search(head, enumeration) && std::regex_search(head, m, type)) {
                scope.kind = KIND::Class;
                scope.parts.push_back({m[1].str(), KIND::Class});
            }
            open.push_back(source.scopes.size());
            source.scopes.push_back(std::move(scope));
        } else if (code[i] == '}' && !open.empty()) {
            source.scopes[open.back()].close = i;
            open.pop_back();
        }
    }
}

// How a name is written where it occurs at pos: its qualifiers, or, reached through "." or "->",
// where the expression before that ends.
struct WRITTEN {
    QNAME qualifiers;
    bool member = false;
    std::size_t receiverEnd = 0;  // just past the receiving expression
};

std::size_t SkipSpaceBack(const std::string& code, std::size_t at) {
    while (at > 0 && std::isspace(static_cast<unsigned char>(code[at - 1]))) --at;
    return at;
}

// Where the bracket closed just before end (code[end - 1] == close) opens; 0 when it never does.
std::size_t OpeningBracket(const std::string& code, std::size_t end, char open, char close) {
    int depth = 0;
    std::size_t k = end;
    while (k > 0) {
        --k;
        if (code[k] == close) ++depth;
        if (code[k] == open && --depth == 0) break;
    }
    return k;
}

WRITTEN Written(const std::string& code, std::size_t pos) {
    WRITTEN written;
    for (std::size_t at = pos;;) {
        std::size_t j = SkipSpaceBack(code, at);
        if (j >= 2 && code[j - 1] == ':' && code[j - 2] == ':') {
            std::size_t end = SkipSpaceBack(code, j - 2);
            if (end > 0 && code[end - 1] == '>') {  // X<...>::
                end = SkipSpaceBack(code, OpeningBracket(code, end, '<', '>'));
            }
            std::size_t begin = end;
            while (begin > 0 && IsWordChar(code[begin - 1])) --begin;
            if (begin == end) return written;  // ::name, from the global namespace
            written.qualifiers.insert(written.qualifiers.begin(), PART{code.substr(begin, end - begin), KIND::Unknown});
            at = begin;
            continue;
        }
        if (written.qualifiers.empty() && j >= 1 && code[j - 1] == '.') {
            written.member = true;
            written.receiverEnd = j - 1;
        } else if (written.qualifiers.empty() && j >= 2 && code[j - 1] == '>' && code[j - 2] == '-') {
            written.member = true;
            written.receiverEnd = j - 2;
        }
        return written;
    }
}

// Every place where word occurs in code as a whole identifier.
std::vector<std::size_t> Occurrences(const std::string& code, const std::string& word) {
    std::vector<std::size_t> found;
    for (std::size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !IsWordChar(code[at - 1])) && (end >= code.size() || !IsWordChar(code[end]))) found.push_back(at);
    }
    return found;
}

// The whole name of what is written at `at`: the namespaces and classes around it, then its own
// qualifiers.
QNAME FullName(const SOURCE& source, std::size_t at, const WRITTEN& written, const std::string& last) {
    QNAME full = source.Around(at);
    full.insert(full.end(), written.qualifiers.begin(), written.qualifiers.end());
    full.push_back({last, KIND::Unknown});
    return full;
}

// A function's definition: its whole name, parameters and body.
struct DEFINITION {
    const SOURCE* source = nullptr;
    QNAME full;
    std::string params;
    std::string body;
};

std::optional<DEFINITION> Define(const SOURCE& source, const std::vector<std::string>& name) {
    // Between a definition's parameters and its body: qualifiers, a trailing return type or a
    // constructor's initialisers.
    static const std::regex between(R"(^\s*(const|noexcept|override|final|&|\s)*(->[^{;]*|:[^;]*)?\s*$)");
    const std::string& code = source.code;
    for (const std::size_t at : Occurrences(code, name.back())) {
        std::size_t open = at + name.back().size();
        while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open]))) ++open;
        if (open >= code.size() || code[open] != '(') continue;
        const WRITTEN written = Written(code, at);
        if (written.member) continue;
        const std::size_t params = PastMatch(code, open, '(', ')');
        if (params == std::string::npos) continue;
        const std::size_t brace = code.find_first_of("{;", params);
        if (brace == std::string::npos || code[brace] != '{') continue;
        if (!std::regex_match(code.substr(params, brace - params), between)) continue;
        QNAME full = FullName(source, at, written, name.back());
        if (!Matches(name, full, source.namespaces)) continue;
        const std::size_t close = PastMatch(code, brace, '{', '}');
        if (close == std::string::npos) continue;
        return DEFINITION{&source, std::move(full), code.substr(open, params - open), code.substr(brace, close - brace)};
    }
    return std::nullopt;
}

// Whether the file declares, defines or names the README's name with its whole qualified name.
bool Declares(const SOURCE& source, const std::vector<std::string>& name) {
    for (const std::size_t at : Occurrences(source.code, name.back())) {
        const WRITTEN written = Written(source.code, at);
        if (written.member) continue;
        if (Matches(name, FullName(source, at, written, name.back()), source.namespaces)) return true;
    }
    return false;
}

// ---- Types of the expressions a call goes through

bool IsKeyword(const std::string& word) {
    static const std::set<std::string> keywords{
        "return", "else", "delete", "new", "case", "throw", "goto", "sizeof", "using", "typename", "struct",
        "class", "union", "enum", "const", "constexpr", "static", "inline", "virtual", "explicit", "mutable",
        "volatile", "extern", "friend", "typedef", "co_return", "co_yield", "co_await", "not", "and", "or", "do",
        "public", "private", "protected", "operator", "template", "decltype", "noexcept"};
    return keywords.count(word) != 0;
}

// A written type reduced to the class it names: smart pointers, optionals and containers give their
// element's, qualifiers are dropped. Empty for auto and for what is not a type.
std::string ClassOf(const std::string& type, const std::string& arguments) {
    static const std::set<std::string> wrappers{"unique_ptr", "shared_ptr", "weak_ptr", "optional",
                                                "reference_wrapper", "vector", "array", "span", "atomic"};
    const std::vector<std::string> parts = Split(std::regex_replace(type, std::regex(R"(\s+)"), ""));
    const std::string& last = parts.back();
    if (!arguments.empty() && wrappers.count(last) != 0) {
        std::smatch m;
        static const std::regex first(R"(^\s*<\s*(?:const\s+)?((?:[A-Za-z_]\w*\s*::\s*)*[A-Za-z_]\w*))");
        if (std::regex_search(arguments, m, first)) return ClassOf(m[1].str(), "");
        return "";
    }
    if (last == "auto" || IsKeyword(last)) return "";
    return last;
}

// The class of the variable or function `word` as declared in text between from and to: the last
// declaration before `before`, or, without it, the first one outside function bodies of the source
// the text is (any, when there is no source).
std::string DeclaredClass(const std::string& text, const std::string& word, bool function, const SOURCE* fileLevel,
                          std::size_t from = 0, std::size_t to = std::string::npos,
                          std::size_t before = std::string::npos) {
    const std::string type = R"((?:^|[^\w:.>])((?:[A-Za-z_]\w*\s*::\s*)*[A-Za-z_]\w*)(\s*<[^;{}()]*>)?)";
    const std::string gap = R"((?:\s+const)?(?:\s*[*&]+\s*|\s+)(?:const\s+)?)";
    const std::string tail = function ? R"((?:[A-Za-z_]\w*\s*::\s*)*)" + word + R"(\s*\()"
                                      : word + R"(\s*(?:[;=,)\[{(:]))";
    const std::regex declaration(type + gap + tail);
    const auto end = to == std::string::npos ? text.end() : text.begin() + static_cast<std::ptrdiff_t>(to);
    std::string found;
    for (auto it = std::sregex_iterator(text.begin() + static_cast<std::ptrdiff_t>(from), end, declaration);
         it != std::sregex_iterator(); ++it) {
        const std::size_t at = from + static_cast<std::size_t>(it->position(1));
        if (before != std::string::npos && at >= before) break;
        if (fileLevel != nullptr && !fileLevel->AtFileLevel(at)) continue;
        const std::string written = (*it)[1].str();
        if (IsKeyword(Split(std::regex_replace(written, std::regex(R"(\s+)"), "")).back())) continue;
        found = ClassOf(written, (*it)[2].str());
        if (before == std::string::npos) return found;
    }
    return found;
}

// ---- The check

struct PAIR {
    std::string name;
    std::string file;
    std::size_t begin = 0;  // offset of the pair in its walk
    std::size_t end = 0;
};

struct NAMED {
    std::string name;
    std::size_t begin = 0;
    std::size_t end = 0;  // past the name, or past its pair when it has one
    const PAIR* pair = nullptr;
};

struct WALK {
    std::string title;
    std::string text;
};

std::vector<WALK> Walks(const std::string& readme) {
    std::vector<WALK> walks;
    const std::string heading = "## Three walks through the code";
    std::size_t at = readme.find(heading);
    if (at == std::string::npos) return walks;
    const std::size_t stop = readme.find("\n## ", at + heading.size());
    const std::string section = readme.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
    for (std::size_t open = section.find("\n**"); open != std::string::npos;) {
        const std::size_t titleEnd = section.find("**", open + 3);
        if (titleEnd == std::string::npos) break;
        const std::size_t next = section.find("\n**", titleEnd);
        std::string text = section.substr(titleEnd + 2, next == std::string::npos ? std::string::npos : next - titleEnd - 2);
        std::replace(text.begin(), text.end(), '\n', ' ');
        walks.push_back({section.substr(open + 3, titleEnd - open - 3), std::move(text)});
        open = next;
    }
    return walks;
}

const char* const kName = "`([A-Za-z_][A-Za-z0-9_:]*)`";

std::vector<PAIR> Pairs(const std::string& text) {
    static const std::string name = kName;
    static const std::string file = "`([A-Za-z0-9_./-]+\\.(?:cpp|hpp|h))`";
    static const std::regex forms(name + "\\s+\\(" + file + "|\\(" + name + ",\\s*" + file + "|" + name + " in " + file);
    std::vector<PAIR> pairs;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), forms); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const int n = m[1].matched ? 1 : m[3].matched ? 3 : 5;
        pairs.push_back({m[n].str(), m[n + 1].str(), static_cast<std::size_t>(m.position(n) - 1),
                         static_cast<std::size_t>(m.position() + m.length())});
    }
    return pairs;
}

// Every code name of the walk in order, each with its pair when it has one.
std::vector<NAMED> Names(const std::string& text, const std::vector<PAIR>& pairs) {
    static const std::regex name(kName);
    std::vector<NAMED> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it) {
        NAMED named{(*it)[1].str(), static_cast<std::size_t>(it->position()),
                    static_cast<std::size_t>(it->position() + it->length()), nullptr};
        for (const PAIR& pair : pairs) {
            if (pair.begin == named.begin) {
                named.pair = &pair;
                named.end = pair.end;
            }
        }
        names.push_back(named);
    }
    return names;
}

// Where each clause starts: after a full stop, semicolon or colon outside backticks and brackets,
// followed by white space.
std::vector<std::size_t> ClauseStarts(const std::string& text) {
    std::vector<std::size_t> starts{0};
    bool quoted = false;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '`') quoted = !quoted;
        if (quoted) continue;
        if (c == '(') ++depth;
        if (c == ')') depth = std::max(depth - 1, 0);
        if (depth == 0 && (c == '.' || c == ';' || c == ':') && i + 1 < text.size() &&
            std::isspace(static_cast<unsigned char>(text[i + 1]))) {
            starts.push_back(i + 1);
        }
    }
    for (std::size_t& start : starts) {
        while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    }
    return starts;
}

std::size_t ClauseOf(const std::vector<std::size_t>& starts, std::size_t at) {
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
}

class CHECK {
public:
    explicit CHECK(std::filesystem::path root) : m_root(std::move(root)) {}

    // Reads every file the walk pairs a name with, so that what the checks look through is the
    // same whichever walk comes first.
    void Read(const WALK& walk) {
        for (const PAIR& pair : Pairs(walk.text)) Source(pair.file);
    }

    void Walk(const WALK& walk) {
        const std::vector<PAIR> pairs = Pairs(walk.text);
        const std::vector<NAMED> names = Names(walk.text, pairs);
        const std::vector<std::size_t> starts = ClauseStarts(walk.text);
        std::vector<DEFINITION> earlier;  // the functions named so far
        for (const PAIR& pair : pairs) {
            const SOURCE* source = Source(pair.file);
            if (source == nullptr) {
                Fail(walk, "`" + pair.name + "`: no file " + pair.file);
                continue;
            }
            const std::vector<std::string> name = Split(pair.name);
            if (!Declares(*source, name)) {
                Fail(walk, "`" + pair.name + "` is not declared in " + pair.file);
                continue;
            }
            const std::optional<DEFINITION> definition = Define(*source, name);
            const std::size_t clause = ClauseOf(starts, pair.begin);
            const bool opens = pair.begin == starts[clause] ||
                               (pair.begin == starts[clause] + 1 && walk.text[starts[clause]] == '(');
            const auto callsIt = [&](const DEFINITION& caller) { return Calls(caller, name); };
            if (definition && opens && clause > 0 && std::none_of(earlier.begin(), earlier.end(), callsIt)) {
                Fail(walk, "`" + pair.name + "` (" + pair.file + ") is called by no function the walk named before it");
            }
            if (definition) earlier.push_back(*definition);
        }
        Hops(walk, names, starts);
    }

    std::vector<std::string> Faults() && { return std::move(m_faults); }

private:
    // Each "`A` ... calls `B`": A is the clause's first name, or one followed by ", which" or after
    // "whose"; its definition, in the file the walk pairs it with, must call B.
    void Hops(const WALK& walk, const std::vector<NAMED>& names, const std::vector<std::size_t>& starts) {
        static const std::regex calls("\\bcalls\\b[^`.;]{0,40}`([A-Za-z_][A-Za-z0-9_:]*)`");
        static const std::regex word("\\bcalls\\b");
        const std::string& text = walk.text;
        const auto hops = std::distance(std::sregex_iterator(text.begin(), text.end(), calls), std::sregex_iterator());
        const auto words = std::distance(std::sregex_iterator(text.begin(), text.end(), word), std::sregex_iterator());
        if (hops != words) Fail(walk, "a \"calls\" not followed by the name of the function called");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), calls); it != std::sregex_iterator(); ++it) {
            const auto at = static_cast<std::size_t>(it->position());
            const std::size_t clause = ClauseOf(starts, at);
            const NAMED* subject = nullptr;
            for (const NAMED& named : names) {
                if (named.begin >= at) break;
                if (ClauseOf(starts, named.begin) != clause) continue;
                const std::size_t after = named.end + (text.compare(named.end, 1, ")") == 0 ? 1 : 0);
                const bool first = subject == nullptr;
                const bool which = text.compare(after, 7, ", which") == 0;
                const bool whose = named.begin >= 6 && text.compare(named.begin - 6, 6, "whose ") == 0;
                if (first || which || whose) subject = &named;
            }
            const std::string callee = (*it)[1].str();
            if (subject == nullptr) {
                Fail(walk, "no function before \"calls `" + callee + "`\"");
                continue;
            }
            std::string file = subject->pair != nullptr ? subject->pair->file : "";
            for (const NAMED& named : names) {
                if (file.empty() && named.pair != nullptr && named.name == subject->name) file = named.pair->file;
            }
            if (file.empty()) {
                Fail(walk, "`" + subject->name + "` calls `" + callee + "`, but the walk gives no file for `" +
                               subject->name + "`");
                continue;
            }
            const SOURCE* source = Source(file);
            if (source == nullptr) continue;  // reported with the pair
            const std::optional<DEFINITION> definition = Define(*source, Split(subject->name));
            if (!definition) {
                Fail(walk, "`" + subject->name + "` calls `" + callee + "`, but its definition is not in " + file);
            } else if (!Calls(*definition, Split(callee))) {
                Fail(walk, "`" + subject->name + "` (" + file + ") does not call `" + callee + "`");
            }
        }
    }

    // Whether the function's body names callee: written with its qualifiers (as seen from inside
    // the function), unqualified from a member of its class, or through an object of its class
    // (or of a class it derives from, or one deriving from it: a virtual call or an inherited one).
    bool Calls(const DEFINITION& caller, const std::vector<std::string>& callee) {
        const SOURCE& source = *caller.source;
        const QNAME context(caller.full.begin(), caller.full.end() - 1);
        const std::string& body = caller.body;
        const std::string calleeClass = callee.size() >= 2 ? callee[callee.size() - 2] : "";
        for (const std::size_t at : Occurrences(body, callee.back())) {
            const WRITTEN written = Written(body, at);
            if (written.member) {
                if (calleeClass.empty()) continue;
                const std::string type = ReceiverClass(caller, context, written.receiverEnd);
                // An object whose class cannot be told proves nothing.
                if (!type.empty() && Related(type, calleeClass)) return true;
                continue;
            }
            for (std::size_t keep = 0; keep <= context.size(); ++keep) {
                QNAME full(context.begin(), context.begin() + static_cast<std::ptrdiff_t>(keep));
                full.insert(full.end(), written.qualifiers.begin(), written.qualifiers.end());
                full.push_back({callee.back(), KIND::Unknown});
                if (Matches(callee, full, source.namespaces)) return true;
            }
        }
        return false;
    }

    // The class of the object whose member the call at end reaches, or empty when it cannot be told:
    // this, a variable (local, parameter, member or global) or a function's result.
    std::string ReceiverClass(const DEFINITION& caller, const QNAME& context, std::size_t end) const {
        const std::string& body = caller.body;
        std::size_t last = SkipSpaceBack(body, end);
        bool function = false;
        if (last > 0 && body[last - 1] == ')') {
            last = SkipSpaceBack(body, OpeningBracket(body, last, '(', ')'));
            function = true;
        } else if (last > 0 && body[last - 1] == ']') {
            std::size_t k = last - 1;
            while (k > 0 && body[k] != '[') --k;
            last = SkipSpaceBack(body, k);
        }
        std::size_t first = last;
        while (first > 0 && IsWordChar(body[first - 1])) --first;
        const std::string word = body.substr(first, last - first);
        if (word.empty()) return "";
        if (word == "this") return context.empty() ? "" : context.back().name;
        if (!function) {
            std::string found = DeclaredClass(body, word, false, nullptr, 0, std::string::npos, first);
            if (found.empty()) found = DeclaredClass(caller.params, word, false, nullptr);
            if (!found.empty()) return found;
        }
        const SOURCE& source = *caller.source;
        std::vector<const SOURCE*> visible{&source};
        visible.insert(visible.end(), source.includes.begin(), source.includes.end());
        // A member of the caller's class, then anything declared outside a function.
        std::string found;
        for (const SOURCE* file : visible) {
            for (const SCOPE& scope : file->scopes) {
                if (found.empty() && !context.empty() && scope.kind == KIND::Class &&
                    scope.parts.back().name == context.back().name) {
                    found = DeclaredClass(file->code, word, function, file, scope.open, scope.close);
                }
            }
        }
        for (const SOURCE* file : visible) {
            if (found.empty()) found = DeclaredClass(file->code, word, function, file);
        }
        if (found.empty() && function && word.rfind("get", 0) == 0) found = SlotClass(word.substr(3));
        return found;
    }

    // A getter made from a slot list, "X(member, Name, Interface)" a row, returns its Interface.
    std::string SlotClass(const std::string& name) const {
        const std::regex row("\\(\\s*\\w+\\s*,\\s*" + name + "\\s*,\\s*(\\w+)\\s*\\)");
        for (const auto& [path, source] : m_sources) {
            std::smatch m;
            if (source != nullptr && std::regex_search(source->code, m, row)) return m[1].str();
        }
        return "";
    }

    // The same class, or one derives from the other: a call through either reaches the member
    // (virtually or by inheritance).
    bool Related(const std::string& one, const std::string& other) const {
        return one == other || Derives(one, other) || Derives(other, one);
    }

    // Whether the class derived names base among its bases, in a file the check has read.
    bool Derives(const std::string& derived, const std::string& base) const {
        const std::regex declaration("(?:^|\\W)(?:class|struct)\\s+" + derived + "\\b[^;{]*:[^;{]*\\b" + base +
                                     "\\b[^;]*\\{");
        return std::any_of(m_sources.begin(), m_sources.end(), [&](const auto& entry) {
            return entry.second != nullptr && std::regex_search(entry.second->code, declaration);
        });
    }

    // The file at path under the root, read once, with the project headers it includes down to
    // the given levels. Null when there is none.
    const SOURCE* Source(const std::string& file, int levels = 2) {
        auto found = m_sources.find(file);
        if (found == m_sources.end()) {
            std::unique_ptr<SOURCE> source;
            std::error_code error;
            if (std::filesystem::is_regular_file(m_root / file, error)) {
                source = std::make_unique<SOURCE>();
                source->text = ReadText(m_root / file);
                source->code = CodeOnly(source->text);
                FindScopes(*source);
            }
            found = m_sources.emplace(file, std::move(source)).first;
        }
        SOURCE* source = found->second.get();
        if (source != nullptr && levels > source->includesRead) {
            source->includesRead = levels;
            source->includes.clear();
            static const std::regex include(R"re(#\s*include\s*"([^"]+)")re");
            const std::string& text = source->text;
            for (auto it = std::sregex_iterator(text.begin(), text.end(), include); it != std::sregex_iterator(); ++it) {
                const SOURCE* header = Source((*it)[1].str(), levels - 1);
                if (header == nullptr) continue;
                source->includes.push_back(header);
                if (levels > 1) {
                    source->includes.insert(source->includes.end(), header->includes.begin(), header->includes.end());
                }
            }
            for (const SOURCE* header : source->includes) {
                source->namespaces.insert(header->namespaces.begin(), header->namespaces.end());
            }
        }
        return source;
    }

    void Fail(const WALK& walk, const std::string& what) { m_faults.push_back(walk.title + ": " + what); }

    std::filesystem::path m_root;
    std::map<std::string, std::unique_ptr<SOURCE>> m_sources;
    std::vector<std::string> m_faults;
};

}  // namespace

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> CheckReadmeWalks(const std::string& readme, const std::filesystem::path& root) {
    CHECK check(root);
    const std::vector<WALK> walks = Walks(readme);
    if (walks.empty()) return {"no walks found"};
    for (const WALK& walk : walks) check.Read(walk);
    for (const WALK& walk : walks) check.Walk(walk);
    return std::move(check).Faults();
}

}  // namespace hvn::test
