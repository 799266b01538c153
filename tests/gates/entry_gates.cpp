#include "tests/gates/entry_gates.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

namespace hvn::test {
namespace {

enum class KIND {
    Library, // any mention but a declaration
    Call,    // a call, unqualified, "::" or "std::"
    Type,    // any mention but a member's
    FsCall,  // a call qualified by std::filesystem (or its usual alias fs)
};

struct RULE {
    std::string_view name;
    bool prefix; // every name that begins with it
    KIND kind;
};

constexpr std::array kRules{
    // libpng
    RULE{"png_create_read_struct", true, KIND::Library},
    RULE{"png_read_", true, KIND::Library},
    RULE{"png_image_begin_read_", true, KIND::Library},
    // libjpeg and its TurboJPEG interface
    RULE{"jpeg_create_decompress", false, KIND::Library},
    RULE{"jpeg_CreateDecompress", false, KIND::Library},
    RULE{"jpeg_read_", true, KIND::Library},
    RULE{"jpeg_start_decompress", false, KIND::Library},
    RULE{"jpeg_mem_src", false, KIND::Library},
    RULE{"jpeg_stdio_src", false, KIND::Library},
    RULE{"tjInitDecompress", false, KIND::Library},
    RULE{"tjInitTransform", false, KIND::Library},
    RULE{"tjDecompress", true, KIND::Library},
    RULE{"tj3Decompress", true, KIND::Library},
    RULE{"tjTransform", false, KIND::Library},
    RULE{"tj3Transform", false, KIND::Library},
    RULE{"tjLoadImage", true, KIND::Library},
    RULE{"tj3LoadImage", true, KIND::Library},
    // libwebp
    RULE{"WebPDecode", true, KIND::Library},
    RULE{"WebPGetInfo", false, KIND::Library},
    RULE{"WebPGetFeatures", true, KIND::Library},
    RULE{"WebPINew", true, KIND::Library},
    RULE{"WebPIDecode", false, KIND::Library},
    RULE{"WebPIAppend", false, KIND::Library},
    RULE{"WebPIUpdate", false, KIND::Library},
    RULE{"WebPDemux", true, KIND::Library},
    RULE{"WebPAnimDecoderNew", true, KIND::Library},
    // giflib
    RULE{"DGif", true, KIND::Library},
    // libvorbisfile, and libvorbis and libogg where they read a stream
    RULE{"ov_open", true, KIND::Library},
    RULE{"ov_fopen", false, KIND::Library},
    RULE{"ov_test", true, KIND::Library},
    RULE{"vorbis_synthesis", true, KIND::Library},
    RULE{"ogg_sync_", true, KIND::Library},
    // the MP4 demuxer, and the Media Foundation stand-in's reader that reaches it, mpg123 and faad2
    RULE{"ReadMp4AudioTrack", false, KIND::Library},
    RULE{"MFCreateSourceReader", true, KIND::Library},
    // FreeType's face opening
    RULE{"FT_New_Face", false, KIND::Library},
    RULE{"FT_New_Memory_Face", false, KIND::Library},
    RULE{"FT_Open_Face", false, KIND::Library},
    RULE{"FT_Attach_File", false, KIND::Library},
    RULE{"FT_Attach_Stream", false, KIND::Library},
    // mpg123
    RULE{"mpg123_open", true, KIND::Library},
    RULE{"mpg123_feed", false, KIND::Library},
    RULE{"mpg123_decode", true, KIND::Library},
    RULE{"mpg123_replace_reader", true, KIND::Library},
    // faad2
    RULE{"NeAACDecInit", true, KIND::Library},
    RULE{"NeAACDecDecode", true, KIND::Library},
    // fluidsynth's file loading
    RULE{"fluid_synth_sfload", false, KIND::Library},
    RULE{"fluid_player_add", true, KIND::Library},
    // LZ4, zstd, zlib
    RULE{"LZ4F_decompress", true, KIND::Library},
    RULE{"LZ4_decompress", true, KIND::Library},
    RULE{"ZSTD_decompress", true, KIND::Library},
    RULE{"ZSTD_getFrameContentSize", false, KIND::Library},
    RULE{"inflate", false, KIND::Library},
    RULE{"inflateInit", true, KIND::Library},
    RULE{"inflateBack", true, KIND::Library},
    RULE{"uncompress", false, KIND::Library},
    RULE{"uncompress2", false, KIND::Library},
    RULE{"gzopen", true, KIND::Library},
    RULE{"gzdopen", false, KIND::Library},
    // SDL's, OpenCV's and stb's loaders
    RULE{"SDL_RWFromFile", false, KIND::Library},
    RULE{"SDL_LoadBMP", true, KIND::Library},
    RULE{"SDL_LoadWAV", true, KIND::Library},
    RULE{"SDL_LoadFile", true, KIND::Library},
    RULE{"SDL_GameControllerAddMappingsFromFile", false, KIND::Library},
    RULE{"IMG_Load", true, KIND::Library},
    RULE{"Mix_Load", true, KIND::Library},
    RULE{"imread", false, KIND::Library},
    RULE{"imdecode", false, KIND::Library},
    RULE{"CascadeClassifier", false, KIND::Type},
    RULE{"stbi_load", true, KIND::Library},
    // GLib's, GDK's and HarfBuzz's readers of a file by its name
    RULE{"g_file_get_contents", false, KIND::Library},
    RULE{"g_mapped_file_new", false, KIND::Library},
    RULE{"g_key_file_load_from_file", false, KIND::Library},
    RULE{"gdk_pixbuf_new_from_file", true, KIND::Library},
    RULE{"hb_blob_create_from_file", true, KIND::Library},
    // direct opens
    RULE{"open", false, KIND::Call},
    RULE{"open64", false, KIND::Call},
    RULE{"openat", false, KIND::Call},
    RULE{"openat64", false, KIND::Call},
    RULE{"openat2", false, KIND::Call},
    RULE{"open_by_handle_at", false, KIND::Call},
    RULE{"creat", false, KIND::Call},
    RULE{"creat64", false, KIND::Call},
    RULE{"fopen", false, KIND::Call},
    RULE{"fopen64", false, KIND::Call},
    RULE{"freopen", false, KIND::Call},
    RULE{"freopen64", false, KIND::Call},
    RULE{"opendir", false, KIND::Call},
    RULE{"scandir", false, KIND::Call},
    RULE{"scandirat", false, KIND::Call},
    RULE{"mmap", false, KIND::Call},
    RULE{"mmap64", false, KIND::Call},
    RULE{"dlopen", false, KIND::Call},
    RULE{"dlmopen", false, KIND::Call},
    RULE{"mkstemp", false, KIND::Call},
    RULE{"mkstemps", false, KIND::Call},
    RULE{"mkostemp", false, KIND::Call},
    RULE{"mkostemps", false, KIND::Call},
    RULE{"tmpfile", false, KIND::Call},
    RULE{"tmpfile64", false, KIND::Call},
    RULE{"ifstream", false, KIND::Type},
    RULE{"ofstream", false, KIND::Type},
    RULE{"fstream", false, KIND::Type},
    RULE{"wifstream", false, KIND::Type},
    RULE{"wofstream", false, KIND::Type},
    RULE{"wfstream", false, KIND::Type},
    RULE{"basic_ifstream", false, KIND::Type},
    RULE{"basic_ofstream", false, KIND::Type},
    RULE{"basic_fstream", false, KIND::Type},
    RULE{"filebuf", false, KIND::Type},
    RULE{"basic_filebuf", false, KIND::Type},
    RULE{"directory_iterator", false, KIND::Type},
    RULE{"recursive_directory_iterator", false, KIND::Type},
    RULE{"copy_file", false, KIND::Library},
    RULE{"copy", false, KIND::FsCall},
};

// A word's rule: by its whole name, else by the nearest prefix at or before it in order (no
// prefix of kRules begins another).
const RULE* RuleFor(std::string_view word) {
    struct INDEX {
        std::map<std::string_view, const RULE*> exact;
        std::map<std::string_view, const RULE*> prefixes;
        INDEX() {
            for (const RULE& rule : kRules) (rule.prefix ? prefixes : exact).emplace(rule.name, &rule);
        }
    };
    static const INDEX index;
    if (const auto found = index.exact.find(word); found != index.exact.end()) return found->second;
    auto after = index.prefixes.upper_bound(word);
    if (after == index.prefixes.begin()) return nullptr;
    --after;
    return word.starts_with(after->first) ? after->second : nullptr;
}

// Words after which a name followed by "(" is called, not declared.
bool IsCallingKeyword(std::string_view word) {
    static const std::set<std::string_view> words{"return", "co_return", "co_yield", "co_await", "throw",  "else",
                                                  "do",     "case",      "not",      "and",      "or",     "xor",
                                                  "sizeof", "alignof",   "decltype", "typeid",   "noexcept"};
    return words.contains(word);
}

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The end of the number that begins at, with its digit separators and exponent signs.
std::size_t NumberEnd(std::string_view text, std::size_t at) {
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

std::vector<TOKEN> Tokens(std::string_view code) {
    std::vector<TOKEN> tokens;
    for (std::size_t at = 0; at < code.size();) {
        const char c = code[at];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++at;
        } else if (IsDigit(c) || (c == '.' && at + 1 < code.size() && IsDigit(code[at + 1]))) {
            at = NumberEnd(code, at);
        } else if (IsWordStart(c)) {
            std::size_t end = at;
            while (end < code.size() && IsWordChar(code[end])) ++end;
            tokens.push_back({code.substr(at, end - at), at, true});
            at = end;
        } else {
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
    std::size_t at = index;
    while (at >= 2 && tokens[at - 1].text == "::" && tokens[at - 2].word) at -= 2;
    if (at >= 1 && tokens[at - 1].text == "::") --at; // a global "::name"
    return at == 0 ? nullptr : &tokens[at - 1];
}

bool NextIsCall(const std::vector<TOKEN>& tokens, std::size_t index) {
    return index + 1 < tokens.size() && tokens[index + 1].text == "(";
}

// Whether the name at index is declared or defined there: a type (a word or a template's ">")
// stands before it and its parameters after it.
bool IsDeclared(const std::vector<TOKEN>& tokens, std::size_t index) {
    if (!NextIsCall(tokens, index)) return false;
    const TOKEN* before = BeforeQualifiers(tokens, index);
    return before != nullptr && ((before->word && !IsCallingKeyword(before->text)) || before->text == ">" ||
                                 before->text == "~");
}

bool IsMember(const std::vector<TOKEN>& tokens, std::size_t index) {
    return index >= 1 && (tokens[index - 1].text == "." || tokens[index - 1].text == "->");
}

// The word qualifying the name at index: "std" in "std::fopen", "" for "::open", none unqualified.
const std::string_view* Qualifier(const std::vector<TOKEN>& tokens, std::size_t index) {
    static constexpr std::string_view global;
    if (index < 1 || tokens[index - 1].text != "::") return nullptr;
    const bool named = index >= 2 && tokens[index - 2].word && !IsCallingKeyword(tokens[index - 2].text);
    return named ? &tokens[index - 2].text : &global; // "return ::open(" is global
}

// Names of direct opens the source declares or defines itself (a class's own "open"): its
// unqualified calls of them are its own.
std::set<std::string_view> OwnNames(const std::vector<TOKEN>& tokens) {
    std::set<std::string_view> own;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const RULE* rule = tokens[i].word ? RuleFor(tokens[i].text) : nullptr;
        if (rule == nullptr || rule->kind != KIND::Call || !NextIsCall(tokens, i)) continue;
        const std::string_view* qualifier = Qualifier(tokens, i);
        if (IsDeclared(tokens, i) || (qualifier != nullptr && !qualifier->empty() && *qualifier != "std")) {
            own.insert(tokens[i].text);
        }
    }
    return own;
}

bool Counts(const RULE& rule, const std::vector<TOKEN>& tokens, std::size_t index,
            const std::set<std::string_view>& own) {
    switch (rule.kind) {
    case KIND::Library:
        return !IsDeclared(tokens, index);
    case KIND::Type:
        return !IsMember(tokens, index);
    case KIND::FsCall: {
        const std::string_view* qualifier = Qualifier(tokens, index);
        return NextIsCall(tokens, index) && qualifier != nullptr && (*qualifier == "filesystem" || *qualifier == "fs");
    }
    case KIND::Call: {
        if (!NextIsCall(tokens, index) || IsMember(tokens, index)) return false;
        if (const std::string_view* qualifier = Qualifier(tokens, index)) return qualifier->empty() || *qualifier == "std";
        return !IsDeclared(tokens, index) && !own.contains(tokens[index].text);
    }
    }
    return false;
}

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

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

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
            if (word != std::string::npos && source.compare(word, 7, "include") == 0) {
                const std::size_t end = std::min(source.find('\n', at), size);
                blank(at, end);
                at = end;
                continue;
            }
        }
        lineStart = false;
        if (rest.starts_with("//")) {
            const std::size_t end = std::min(source.find('\n', at), size);
            blank(at, end);
            at = end;
        } else if (rest.starts_with("/*")) {
            const std::size_t close = source.find("*/", at + 2);
            const std::size_t end = close == std::string::npos ? size : close + 2;
            blank(at, end);
            at = end;
        } else if (IsDigit(c) || (c == '.' && at + 1 < size && IsDigit(source[at + 1]))) {
            at = NumberEnd(source, at);
        } else if (IsWordStart(c)) {
            std::size_t end = at;
            while (end < size && IsWordChar(source[end])) ++end;
            const std::string_view word = rest.substr(0, end - at);
            const bool raw = word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
            if (raw && end < size && source[end] == '"') {
                // R"delimiter( ... )delimiter"
                const std::size_t open = source.find('(', end);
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

std::vector<GATE_USE> FindGateUses(const std::string& source) {
    const std::string code = CodeOf(source);
    const std::vector<TOKEN> tokens = Tokens(code);
    const std::set<std::string_view> own = OwnNames(tokens);
    std::vector<GATE_USE> uses;
    int line = 1;
    std::size_t counted = 0; // newlines counted up to here
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].word) continue;
        const RULE* rule = RuleFor(tokens[i].text);
        if (rule == nullptr || !Counts(*rule, tokens, i, own)) continue;
        line += static_cast<int>(std::count(code.begin() + static_cast<std::ptrdiff_t>(counted),
                                            code.begin() + static_cast<std::ptrdiff_t>(tokens[i].at), '\n'));
        counted = tokens[i].at;
        uses.push_back({line, std::string(tokens[i].text)});
    }
    return uses;
}

std::vector<std::string> GateFilesOf(const std::string& playerDoc) {
    std::vector<std::string> files;
    std::istringstream lines(playerDoc);
    bool inSection = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("#")) {
            inSection = Trimmed(line) == "### Where outside bytes enter";
            continue;
        }
        if (!inSection || !line.starts_with("|")) continue;
        const std::size_t cellEnd = line.find('|', 1);
        const std::string cell = line.substr(1, cellEnd == std::string::npos ? std::string::npos : cellEnd - 1);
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
        std::string order = line.substr(13);
        std::erase(order, '`');
        std::replace(order.begin(), order.end(), '+', '<');
        std::istringstream rooms(order);
        for (std::string folder; std::getline(rooms, folder, '<');) {
            folder = Trimmed(folder);
            while (folder.ends_with('/')) folder.pop_back();
            if (!folder.empty()) folders.push_back(folder);
        }
    }
    return folders;
}

std::vector<std::string> CheckGates(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> faults;
    const std::vector<std::string> gates = GateFilesOf(ReadText(root / "docs/player.md"));
    if (gates.empty()) faults.push_back("docs/player.md: no files in the table under \"### Where outside bytes enter\"");
    for (const std::string& gate : gates) {
        std::error_code error;
        if (!fs::is_regular_file(root / gate, error)) {
            faults.push_back("docs/player.md names " + gate + " under \"Where outside bytes enter\": no such file");
        }
    }
    const std::vector<std::string> folders = ProductionFoldersOf(ReadText(root / "README.md"));
    if (folders.empty()) faults.push_back("README.md: no \"Layer order: \" line");
    std::set<std::string> sources; // relative paths, each once (QD holds QD/runtime)
    for (const std::string& folder : folders) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file() && IsSource(it->path())) sources.insert(it->path().lexically_relative(root).string());
        }
    }
    const std::set<std::string> allowed(gates.begin(), gates.end());
    for (const std::string& source : sources) {
        if (allowed.contains(source)) continue;
        for (const GATE_USE& use : FindGateUses(ReadText(root / source))) {
            faults.push_back(source + ":" + std::to_string(use.line) + ": " + use.name +
                             " outside the files of docs/player.md's \"Where outside bytes enter\"");
        }
    }
    return faults;
}

} // namespace hvn::test
