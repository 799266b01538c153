#include "tests/readme/readme_walks.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

namespace hvn::test {
namespace {

struct PAIR {
    std::string name;
    std::string file;
    std::size_t begin = 0;  // offset of the pair in its walk
    std::size_t end = 0;
};

struct WALK {
    std::string title;
    std::string text;
};

std::string LastPart(const std::string& name) {
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

bool HasWord(const std::string& text, const std::string& word) {
    const std::regex re("(^|[^A-Za-z0-9_])" + word + "([^A-Za-z0-9_]|$)");
    return std::regex_search(text, re);
}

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

// The body of name's definition in code: tried with the whole qualified name, then with its leading
// namespaces dropped one by one (a definition inside "namespace hvn {" names less).
std::optional<std::string> Body(const std::string& code, const std::string& name) {
    std::vector<std::string> spellings{name};
    for (std::size_t colon = name.find("::"); colon != std::string::npos; colon = name.find("::", colon + 2)) {
        spellings.push_back(name.substr(colon + 2));
    }
    // Between a definition's parameters and its body: qualifiers, a trailing return type or a
    // constructor's initialisers.
    static const std::regex between(R"(^\s*(const|noexcept|override|final|&|\s)*(->[^{;]*|:[^;]*)?\s*$)");
    for (const std::string& spelling : spellings) {
        const std::regex call("(^|[^A-Za-z0-9_:.>])" + std::regex_replace(spelling, std::regex("::"), "\\s*::\\s*") +
                              R"(\s*\()");
        for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
            const std::size_t open = static_cast<std::size_t>(it->position() + it->length() - 1);
            const std::size_t params = PastMatch(code, open, '(', ')');
            if (params == std::string::npos) continue;
            const std::size_t brace = code.find_first_of("{;", params);
            if (brace == std::string::npos || code[brace] != '{') continue;
            if (!std::regex_match(code.substr(params, brace - params), between)) continue;
            const std::size_t close = PastMatch(code, brace, '{', '}');
            if (close != std::string::npos) return code.substr(brace, close - brace);
        }
    }
    return std::nullopt;
}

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

std::vector<PAIR> Pairs(const std::string& text) {
    static const std::string name = "`([A-Za-z_][A-Za-z0-9_:]*)`";
    static const std::string file = "`([A-Za-z0-9_./-]+\\.(?:cpp|hpp|h))`";
    static const std::regex forms(name + "\\s+\\(" + file + "|\\(" + name + ",\\s*" + file + "|" + name + " in " + file);
    std::vector<PAIR> pairs;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), forms); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const int n = m[1].matched ? 1 : m[3].matched ? 3 : 5;
        pairs.push_back({m[n].str(), m[n + 1].str(), static_cast<std::size_t>(m.position()),
                         static_cast<std::size_t>(m.position() + m.length())});
    }
    return pairs;
}

// Where each sentence starts: after a full stop outside backticks followed by white space.
std::vector<std::size_t> SentenceStarts(const std::string& text) {
    std::vector<std::size_t> starts{0};
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '`') quoted = !quoted;
        if (!quoted && text[i] == '.' && i + 1 < text.size() && std::isspace(static_cast<unsigned char>(text[i + 1]))) {
            starts.push_back(i + 1);
        }
    }
    for (std::size_t& start : starts) {
        while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    }
    return starts;
}

class CHECK {
public:
    explicit CHECK(std::filesystem::path root) : m_root(std::move(root)) {}

    void Walk(const WALK& walk) {
        const std::vector<PAIR> pairs = Pairs(walk.text);
        const std::vector<std::size_t> starts = SentenceStarts(walk.text);
        std::vector<std::size_t> sentenceOf(pairs.size());
        std::vector<std::string> bodies;  // of the functions named so far
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const PAIR& pair = pairs[i];
            sentenceOf[i] = static_cast<std::size_t>(
                std::upper_bound(starts.begin(), starts.end(), pair.begin) - starts.begin() - 1);
            const std::string* source = Source(pair.file);
            if (source == nullptr) {
                Fail(walk, "`" + pair.name + "`: no file " + pair.file);
                continue;
            }
            if (!HasWord(*source, LastPart(pair.name))) {
                Fail(walk, "`" + pair.name + "` does not occur in " + pair.file);
                continue;
            }
            const std::optional<std::string> body = Body(Code(pair.file), pair.name);
            const std::size_t start = starts[sentenceOf[i]];
            if (body && pair.begin == start && sentenceOf[i] > 0) {
                bool reached = false;
                for (const std::string& earlier : bodies) reached = reached || HasWord(earlier, LastPart(pair.name));
                if (!reached) {
                    Fail(walk, "`" + pair.name + "` (" + pair.file + ") is called by no function the walk named before it");
                }
            }
            if (body) bodies.push_back(*body);
        }
        Hops(walk, pairs, sentenceOf, starts);
    }

    std::vector<std::string> Faults() && { return std::move(m_faults); }

private:
    void Hops(const WALK& walk, const std::vector<PAIR>& pairs, const std::vector<std::size_t>& sentenceOf,
              const std::vector<std::size_t>& starts) {
        static const std::regex calls("\\bcalls\\b[^`.;]{0,40}`([A-Za-z_][A-Za-z0-9_:]*)`");
        const std::string& text = walk.text;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), calls); it != std::sregex_iterator(); ++it) {
            const std::size_t at = static_cast<std::size_t>(it->position());
            const std::size_t sentence =
                static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
            const PAIR* subject = nullptr;
            for (std::size_t i = 0; i < pairs.size() && pairs[i].begin < at; ++i) {
                if (sentenceOf[i] != sentence) continue;
                const bool first = subject == nullptr;
                const std::size_t after = pairs[i].end + (text.compare(pairs[i].end, 1, ")") == 0 ? 1 : 0);
                const bool which = text.compare(after, 7, ", which") == 0;
                const bool whose = pairs[i].begin >= 6 && text.compare(pairs[i].begin - 6, 6, "whose ") == 0;
                if (first || which || whose) subject = &pairs[i];
            }
            if (subject == nullptr) continue;
            const std::string callee = (*it)[1].str();
            if (Source(subject->file) == nullptr) continue;
            const std::optional<std::string> body = Body(Code(subject->file), subject->name);
            if (!body) {
                Fail(walk, "`" + subject->name + "` calls `" + callee + "`, but its definition is not in " + subject->file);
            } else if (!HasWord(*body, LastPart(callee))) {
                Fail(walk, "`" + subject->name + "` (" + subject->file + ") does not call `" + callee + "`");
            }
        }
    }

    const std::string* Source(const std::string& file) {
        auto found = m_sources.find(file);
        if (found == m_sources.end()) {
            const std::filesystem::path path = m_root / file;
            std::error_code error;
            if (!std::filesystem::is_regular_file(path, error)) return nullptr;
            found = m_sources.emplace(file, ReadText(path)).first;
        }
        return &found->second;
    }

    const std::string& Code(const std::string& file) {
        auto found = m_code.find(file);
        if (found == m_code.end()) found = m_code.emplace(file, CodeOnly(*Source(file))).first;
        return found->second;
    }

    void Fail(const WALK& walk, const std::string& what) { m_faults.push_back(walk.title + ": " + what); }

    std::filesystem::path m_root;
    std::map<std::string, std::string> m_sources;
    std::map<std::string, std::string> m_code;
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
    for (const WALK& walk : walks) check.Walk(walk);
    return std::move(check).Faults();
}

}  // namespace hvn::test
