/*
 * Builds one AngelScript module from script sections and their includes, and records the
 * [metadata] written before declarations under the engine's IDs. Calls go in the order
 * startModule, the add functions, build, then the lookups. Each section is copied to
 * m_modifiedText, where conditional blocks, includes and metadata are blanked out before the
 * engine gets it; its includes then go through the same path. What the scan finds waits in
 * m_foundDeclarations until build has compiled the module, as the IDs exist only then.
 */
#include "framework/script/script_module_builder.hpp"

#include <angelscript.h>

#include <algorithm>
#include <memory>

#include "framework/core/io/binary_reader.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/text_reader.hpp"
#include "framework/core/text/text_encoding.hpp"
#include "framework/core/text/unicode.hpp"

// Debian's library keeps every AngelScript name in this namespace.
using namespace AngelScript;

namespace hvn {

namespace {

constexpr char InvalidPragmaMessage[] = "Invalid #pragma directive";

// Folds A to Z alone, whatever the locale; bytes of multi-byte UTF-8 characters pass through
// unchanged.
char FoldAscii(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Words that may stand before a declaration but are not part of the text it is looked up by.
bool IsDeclarationModifier(const std::string& token) {
    return token == "private" || token == "protected" || token == "shared" || token == "external" ||
           token == "final" || token == "abstract";
}

void TrimTrailingWhitespace(std::string& text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.pop_back();
    }
}

// A function's signature as the module looks it up: without trailing "final" or "override".
void TrimSignature(std::string& signature) {
    // Repeats until a pass removes nothing, as both words may be present: "void f() override
    // final" loses "final" in the first pass and "override" in the second, leaving "void f()".
    for (;;) {
        TrimTrailingWhitespace(signature);
        bool trimmed = false;
        for (const std::string_view word : {std::string_view("final"), std::string_view("override")}) {
            if (signature.size() > word.size() && signature.ends_with(word)) {
                // The character before the word must end another token, so that a name that merely
                // ends in "final" is not cut.
                const char before = signature[signature.size() - word.size() - 1];
                if (before == ' ' || before == '\t' || before == '\n' || before == ')') {
                    signature.resize(signature.size() - word.size());
                    trimmed = true;
                }
            }
        }
        if (!trimmed) return;
    }
}

std::string ReadBytes(BinaryReader& reader, int64 from) {
    const int64 size = reader.size();
    // Nothing beyond the offset, such as a file that is only a byte order mark, gives empty text.
    if (size <= from) return {};
    std::string bytes(static_cast<size_t>(size - from), '\0');
    const int64 read = reader.read(bytes.data(), from, size - from);
    // A short read keeps the bytes that arrived, and a failed one gives empty text instead of a
    // run of zeros.
    bytes.resize(static_cast<size_t>(std::max<int64>(read, 0)));
    return bytes;
}

} // namespace

// Orders names so that "Main.as" and "main.as" count as equal. The comparison is made on unsigned
// bytes, so the order does not depend on whether char is signed.
bool ScriptModuleBuilder::AsciiCaseLess::operator()(const std::string& a, const std::string& b) const noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(FoldAscii(x)) < static_cast<unsigned char>(FoldAscii(y));
    });
}

// A module of the same name is replaced by a new one. When this fails m_module stays null, which
// makes the add functions and build return -1.
int32 ScriptModuleBuilder::startModule(asIScriptEngine* engine, const char* moduleName) {
    m_engine = engine;
    m_module = nullptr;
    if (!engine) return -1;
    m_module = engine->GetModule(moduleName, asGM_ALWAYS_CREATE);
    if (!m_module) return -1;

    m_includedSections.clear();
    m_currentClass.clear();
    m_currentNamespace.clear();
    m_foundDeclarations.clear();
    m_typeMetadata.clear();
    m_functionMetadata.clear();
    m_variableMetadata.clear();
    return 0;
}

// Returns 1 when the section was added, 0 when its name was already taken and a negative value on
// failure. A length of 0 means that code is null-terminated.
int32 ScriptModuleBuilder::addCodeSection(const char* sectionName, const char* code, uint32 length, int32 lineOffset) {
    if (!m_module) return -1;
    if (!includeIfNew(sectionName)) return 0;
    const int32 result = processSection(code, length, sectionName, lineOffset);
    return result < 0 ? result : 1;
}

int32 ScriptModuleBuilder::addFileSection(const FilePath& path) {
    if (!m_module) return -1;
    // The full path serves as the section's name, so that one file reached by different relative
    // paths is added once.
    const FilePath fullPath = FileSystem::FullPath(path);
    if (!includeIfNew(fullPath.narrow().c_str())) return 0;
    const int32 result = loadFile(fullPath);
    return result < 0 ? result : 1;
}

// Records the name and tells whether it was new. Callers do this before they process the section,
// which ends circular includes: when a.as includes b.as and b.as includes a.as, the second a.as is
// skipped.
bool ScriptModuleBuilder::includeIfNew(const char* name) {
    return m_includedSections.insert(name).second;
}

int32 ScriptModuleBuilder::loadFile(const FilePath& fullPath) {
    BinaryReader reader;
    if (!reader.open(fullPath)) return -1;

    std::string text;
    // The engine is given UTF-8. Text already in that encoding is read as raw bytes, without the 3
    // bytes of a byte order mark; the others are decoded and converted.
    const TextEncoding encoding = DetectTextEncoding(reader);
    switch (encoding) {
    case TextEncoding::UTF8:
        text = ReadBytes(reader, 0);
        break;
    case TextEncoding::UTF8_BOM:
        text = ReadBytes(reader, 3);
        break;
    default: {
        TextReader textReader(std::make_shared<BinaryReader>(std::move(reader)), encoding);
        text = Unicode::ToUTF8(textReader.readAll());
        break;
    }
    }

    const std::string sectionName = fullPath.narrow();
    // An empty file passes length 0, which processSection takes as null-terminated text; data() of
    // an empty std::string satisfies that.
    return processSection(text.data(), static_cast<uint32>(text.size()), sectionName.c_str(), 0);
}

int32 ScriptModuleBuilder::processSection(const char* code, uint32 length, const char* sectionName, int32 lineOffset) {
    if (length == 0) {
        m_modifiedText.assign(code);
    } else {
        m_modifiedText.assign(code, length);
    }

    removeConditionalBlocks();

    Array<std::string> includes;
    if (!processDirectives(sectionName, includes)) return -1;

    // The engine has to keep its own copy of the text, because m_modifiedText is overwritten by
    // the next section long before build compiles this one.
    m_engine->SetEngineProperty(asEP_COPY_SCRIPT_SECTIONS, 1);
    const int result = m_module->AddScriptSection(sectionName, m_modifiedText.data(), m_modifiedText.size(), lineOffset);
    if (result < 0) return result;

    // Includes wait until this section has been handed over, since loading them reuses
    // m_modifiedText.
    return loadIncludes(sectionName, includes);
}

// Handles #if WORD and #endif. For a defined word just the directive is blanked and the block
// stays, with openConditionals remembering that an #endif is due; for another word excludeCode
// blanks everything up to the matching #endif. Comments and strings are single tokens, so a #
// inside them is not taken for a directive.
void ScriptModuleBuilder::removeConditionalBlocks() {
    int32 openConditionals = 0;
    size_t pos = 0;
    while (pos < m_modifiedText.size()) {
        size_t length;
        int tokenClass = tokenAt(pos, length);
        if (tokenClass != asTC_UNKNOWN || m_modifiedText[pos] != '#' || pos + 1 >= m_modifiedText.size()) {
            pos += length;
            continue;
        }

        const size_t start = pos++;
        tokenAt(pos, length);
        const std::string word = textAt(pos, length);
        if (word == "if") {
            pos += length;
            if (pos < m_modifiedText.size() && tokenAt(pos, length) == asTC_WHITESPACE) pos += length;
            if (pos < m_modifiedText.size() && tokenAt(pos, length) == asTC_IDENTIFIER) {
                const std::string condition = textAt(pos, length);
                pos += length;
                overwrite(start, pos - start);
                if (m_definedWords.contains(condition)) {
                    ++openConditionals;
                } else {
                    pos = excludeCode(pos);
                }
            }
        } else if (word == "endif") {
            pos += length;
            // An #endif without an open #if stays in the text for the compiler to see.
            if (openConditionals > 0) {
                overwrite(start, pos - start);
                --openConditionals;
            }
        }
    }
}

// Walks the text declaration by declaration, following the current class and namespace. Function
// bodies are passed over whole by skipStatement, so a "}" met here closes a class or a namespace.
// Returns false when the section must be refused.
bool ScriptModuleBuilder::processDirectives(const char* sectionName, Array<std::string>& includes) {
    size_t pos = 0;
    while (pos < m_modifiedText.size()) {
        size_t length;
        const int tokenClass = tokenAt(pos, length);
        if (tokenClass == asTC_COMMENT || tokenClass == asTC_WHITESPACE) {
            pos += length;
            continue;
        }
        const std::string token = textAt(pos, length);

        if (m_currentClass.empty() && token == "class") {
            pos = skipCommentsAndWhitespace(pos + length);
            if (pos < m_modifiedText.size() && tokenAt(pos, length) == asTC_IDENTIFIER) {
                m_currentClass = textAt(pos, length);
                pos += length;
                // Into the body, so that members' metadata and directives are seen.
                while (pos < m_modifiedText.size()) {
                    tokenAt(pos, length);
                    const char c = m_modifiedText[pos];
                    pos += length;
                    if (c == '{') break;
                    // A class declared without a body has no members, so the class name must not
                    // stay in force for what follows.
                    if (c == ';') {
                        m_currentClass.clear();
                        break;
                    }
                }
            }
            continue;
        }
        // Tested before the namespace's "}", as a class lies inside its namespace and closes
        // first.
        if (!m_currentClass.empty() && token == "}") {
            m_currentClass.clear();
            pos += length;
            continue;
        }
        if (token == "namespace") {
            pos = skipCommentsAndWhitespace(pos + length);
            if (pos < m_modifiedText.size()) {
                tokenAt(pos, length);
                // Nested namespaces are joined: B inside A gives "A::B", and the closing "}" cuts
                // it back to "A" at the last separator.
                if (!m_currentNamespace.empty()) m_currentNamespace += "::";
                m_currentNamespace += textAt(pos, length);
                pos += length;
            }
            while (pos < m_modifiedText.size()) {
                tokenAt(pos, length);
                const char c = m_modifiedText[pos];
                pos += length;
                if (c == '{') break;
            }
            continue;
        }
        if (!m_currentNamespace.empty() && token == "}") {
            const size_t separator = m_currentNamespace.rfind("::");
            if (separator == std::string::npos) {
                m_currentNamespace.clear();
            } else {
                m_currentNamespace.erase(separator);
            }
            pos += length;
            continue;
        }
        if (token == "[") {
            MetadataDeclaration found;
            pos = extractMetadata(pos, found.metadata);
            // The position returned is at the declaration's body or end, or at the class keyword,
            // and the normal scan goes on from there.
            pos = extractDeclaration(pos, found.name, found.declaration, found.kind);
            if (found.kind != DeclarationKind::None) {
                found.parentClass = m_currentClass;
                found.nameSpace = m_currentNamespace;
                m_foundDeclarations.push_back(std::move(found));
            }
            continue;
        }
        if (token == "#" && pos + 1 < m_modifiedText.size()) {
            const size_t start = pos++;
            if (tokenAt(pos, length) != asTC_IDENTIFIER) continue;
            const std::string directive = textAt(pos, length);
            if (directive == "include") {
                pos += length;
                if (pos < m_modifiedText.size() && tokenAt(pos, length) == asTC_WHITESPACE) pos += length;
                // The token includes its quotes, so a length above 2 means a name that is not
                // empty, and the quotes are cut off below. The directive is then blanked, since
                // the compiler does not know it.
                if (pos < m_modifiedText.size() && tokenAt(pos, length) == asTC_VALUE && length > 2 &&
                    (m_modifiedText[pos] == '"' || m_modifiedText[pos] == '\'')) {
                    includes.push_back(textAt(pos + 1, length - 2));
                    pos += length;
                    overwrite(start, pos - start);
                }
            } else if (directive == "pragma") {
                // No pragma is known here, so any pragma refuses the section.
                m_engine->WriteMessage(sectionName, 0, 0, asMSGTYPE_ERROR, InvalidPragmaMessage);
                return false;
            }
            continue;
        }
        pos = skipStatement(pos);
    }
    return true;
}

int32 ScriptModuleBuilder::loadIncludes(const char* sectionName, const Array<std::string>& includes) {
    const std::string_view section(sectionName);
    const size_t separator = section.find_last_of("/\\");
    // The folder keeps its trailing separator, so that an include can be appended directly:
    // "lib/util.as" in "scripts/main.as" becomes "scripts/lib/util.as". A section name without a
    // folder leaves the include as it is.
    const std::string_view folder = (separator == std::string_view::npos) ? std::string_view() : section.substr(0, separator + 1);

    for (const std::string& include : includes) {
        std::string path = include;
        // A leading slash or backslash, or a colon as in a drive letter, marks a path that must
        // not be put under the section's folder.
        const bool absolute = include.starts_with('/') || include.starts_with('\\') || include.find(':') != std::string::npos;
        if (!absolute) path.insert(0, folder);

        const FilePath fullPath = FileSystem::FullPath(Unicode::Widen(path));
        if (includeIfNew(fullPath.narrow().c_str())) {
            // Goes depth first: the include's own includes are loaded before the next one here.
            // The first failure ends the whole chain.
            const int32 result = loadFile(fullPath);
            if (result < 0) return result;
        }
    }
    return 0;
}

// Blanks from pos through the #endif that closes the block and returns the position after it.
// Without a matching #endif the rest of the section is blanked.
size_t ScriptModuleBuilder::excludeCode(size_t pos) {
    int32 nesting = 0;
    while (pos < m_modifiedText.size()) {
        size_t length;
        tokenAt(pos, length);
        if (m_modifiedText[pos] == '#') {
            m_modifiedText[pos++] = ' ';
            if (pos >= m_modifiedText.size()) break;
            tokenAt(pos, length);
            const std::string word = textAt(pos, length);
            overwrite(pos, length);
            pos += length;
            if (word == "if") {
                // An inner #if counts whether or not its word is defined, so that its #endif is
                // not mistaken for the end of the outer block.
                ++nesting;
            } else if (word == "endif") {
                if (nesting == 0) break;
                --nesting;
            }
        } else {
            overwrite(pos, length);
            pos += length;
        }
    }
    return pos;
}

// Reads consecutive [..] groups, one metadata entry each, and blanks them, as the compiler would
// reject them. Brackets may nest: [range[0, 1]] gives "range[0, 1]". A "]" inside a string belongs
// to the string's token and closes nothing.
size_t ScriptModuleBuilder::extractMetadata(size_t pos, Metadata& metadata) {
    while (pos < m_modifiedText.size() && m_modifiedText[pos] == '[') {
        overwrite(pos++, 1);
        std::string text;
        int32 level = 1;
        while (pos < m_modifiedText.size()) {
            size_t length;
            const int tokenClass = tokenAt(pos, length);
            if (tokenClass == asTC_KEYWORD) {
                if (m_modifiedText[pos] == '[') ++level;
                if (m_modifiedText[pos] == ']') --level;
            }
            if (level == 0) {
                overwrite(pos, length);
                pos += length;
                break;
            }
            // The text must be taken before the line below blanks it.
            text += textAt(pos, length);
            if (tokenClass != asTC_WHITESPACE) overwrite(pos, length);
            pos += length;
        }
        metadata.push_back(std::move(text));
        pos = skipCommentsAndWhitespace(pos);
    }
    return pos;
}

// Finds out what the metadata belongs to by reading ahead without changing the text. name becomes
// the last identifier before any parenthesis, and declaration the text used for the lookup after
// the build. kind stays None when the text ends before the declaration can be recognised.
size_t ScriptModuleBuilder::extractDeclaration(size_t pos, std::string& name, std::string& declaration, DeclarationKind& kind) {
    kind = DeclarationKind::None;
    size_t length;
    while (pos < m_modifiedText.size()) {
        const int tokenClass = tokenAt(pos, length);
        if (tokenClass == asTC_WHITESPACE || tokenClass == asTC_COMMENT || IsDeclarationModifier(textAt(pos, length))) {
            pos += length;
        } else {
            break;
        }
    }
    if (pos >= m_modifiedText.size()) return pos;

    tokenAt(pos, length);
    const std::string first = textAt(pos, length);
    if (first == "interface" || first == "class" || first == "enum") {
        const size_t afterKeyword = skipCommentsAndWhitespace(pos + length);
        if (afterKeyword < m_modifiedText.size() && tokenAt(afterKeyword, length) == asTC_IDENTIFIER) {
            kind = DeclarationKind::Type;
            declaration = textAt(afterKeyword, length);
            name = declaration;
            // A class is scanned from its keyword on, as any class is, so that its members'
            // metadata is removed too.
            return first == "class" ? pos : afterKeyword + length;
        }
        return pos;
    }

    bool parenthesisSeen = false;
    int32 parenthesisLevel = 0;
    std::string collected;
    while (pos < m_modifiedText.size()) {
        const int tokenClass = tokenAt(pos, length);
        const std::string token = textAt(pos, length);
        if (tokenClass == asTC_KEYWORD) {
            // A body decides the kind: "int Foo(int a) {" has parentheses and is a function, while
            // "int hp {" has none and is a property with accessors.
            if (token == "{" && parenthesisLevel == 0) {
                if (parenthesisSeen) {
                    kind = DeclarationKind::Function;
                    TrimSignature(collected);
                    declaration = std::move(collected);
                } else {
                    kind = DeclarationKind::VirtualProperty;
                    declaration = name;
                }
                return pos;
            }
            // Once a parenthesis was seen, "=" may be a default argument, as in "void f(int a =
            // 1)", and no longer marks a variable.
            if ((token == "=" || token == ";") && !parenthesisSeen) {
                kind = DeclarationKind::Variable;
                declaration = name;
                return pos;
            }
            // Parentheses followed by ";" fit both "Foo bar(1);" and a function without a body.
            // matchMetadata decides between them once the compiled module can be asked.
            if (token == ";") {
                kind = DeclarationKind::FunctionOrVariable;
                TrimTrailingWhitespace(collected);
                declaration = std::move(collected);
                return pos;
            }
            if (token == "(") {
                parenthesisSeen = true;
                ++parenthesisLevel;
            } else if (token == ")") {
                --parenthesisLevel;
            }
        } else if (tokenClass == asTC_IDENTIFIER && !parenthesisSeen) {
            name = token;
        }
        // Comments are left out, as they would spoil the lookup by declaration.
        if (tokenClass != asTC_COMMENT) collected += token;
        pos += length;
    }
    return pos;
}

// Ends after a ";" or after the "}" that matches the first "{". In "array<int> a = {1, 2};" it
// stops after the brace, and the next call consumes the lone ";". Braces in strings and comments
// are not keyword tokens and are not counted.
size_t ScriptModuleBuilder::skipStatement(size_t pos) {
    while (pos < m_modifiedText.size()) {
        size_t length;
        const int tokenClass = tokenAt(pos, length);
        const char c = m_modifiedText[pos];
        pos += length;
        if (tokenClass != asTC_KEYWORD) continue;
        if (c == ';') return pos;
        if (c == '{') {
            int32 level = 1;
            while (level > 0 && pos < m_modifiedText.size()) {
                if (tokenAt(pos, length) == asTC_KEYWORD) {
                    if (m_modifiedText[pos] == '{') ++level;
                    if (m_modifiedText[pos] == '}') --level;
                }
                pos += length;
            }
            return pos;
        }
    }
    return pos;
}

size_t ScriptModuleBuilder::skipCommentsAndWhitespace(size_t pos) {
    while (pos < m_modifiedText.size()) {
        size_t length;
        const int tokenClass = tokenAt(pos, length);
        if (tokenClass != asTC_WHITESPACE && tokenClass != asTC_COMMENT) break;
        pos += length;
    }
    return pos;
}

// Requires pos to be inside the text: at its end the upper bound of the clamp would be 0, below
// the lower bound of 1.
int ScriptModuleBuilder::tokenAt(size_t pos, size_t& length) const {
    asUINT tokenLength = 0;
    const asETokenClass tokenClass = m_engine->ParseToken(m_modifiedText.data() + pos, m_modifiedText.size() - pos, &tokenLength);
    // At least 1, so that every scanning loop moves forward, and at most what is left of the text.
    length = std::clamp<size_t>(tokenLength, 1, m_modifiedText.size() - pos);
    return tokenClass;
}

// Blanks with spaces but keeps newlines, so that the positions held by the scans stay valid and
// compiler messages still name the lines of the source file.
void ScriptModuleBuilder::overwrite(size_t pos, size_t length) {
    const size_t end = std::min(pos + length, m_modifiedText.size());
    for (; pos < end; ++pos) {
        if (m_modifiedText[pos] != '\n') m_modifiedText[pos] = ' ';
    }
}

int32 ScriptModuleBuilder::build() {
    if (!m_module) return -1;
    const int result = m_module->Build();
    if (result < 0) return result;

    for (const MetadataDeclaration& found : m_foundDeclarations) {
        // Lookups by name or declaration are resolved in the module's default namespace, so it
        // follows each declaration and is put back to the global one after the loop.
        m_module->SetDefaultNamespace(found.nameSpace.c_str());
        matchMetadata(found);
    }
    m_module->SetDefaultNamespace("");
    return 0;
}

// Finds the compiled type, function or variable for one declaration and stores the metadata under
// its ID or index. A declaration that cannot be found is dropped without an error.
void ScriptModuleBuilder::matchMetadata(const MetadataDeclaration& found) {
    asITypeInfo* parent = nullptr;
    ClassMetadata* parentMetadata = nullptr;
    if (!found.parentClass.empty()) {
        const int typeID = m_module->GetTypeIdByDecl(found.parentClass.c_str());
        parent = m_engine->GetTypeInfoById(typeID);
        // Without its class a member cannot be looked up, and falling through would search the
        // globals instead.
        if (!parent) return;
        auto [it, added] = m_classMetadata.try_emplace(typeID);
        if (added) it->second.className = found.parentClass;
        parentMetadata = &it->second;
    }

    // Methods go into their class's entry and free functions into m_functionMetadata, both keyed
    // by function ID. The result tells whether there was a function to record.
    const auto recordFunction = [&](asIScriptFunction* function) {
        if (!function) return false;
        if (parentMetadata) {
            parentMetadata->methods[function->GetId()] = found.metadata;
        } else {
            m_functionMetadata[function->GetId()] = found.metadata;
        }
        return true;
    };
    // Class members are stored by property index and globals by the module's variable index. A
    // false result lets the ambiguous case go on to try a function.
    const auto recordVariable = [&]() {
        if (parent) {
            for (asUINT i = 0; i < parent->GetPropertyCount(); ++i) {
                const char* propertyName = nullptr;
                parent->GetProperty(i, &propertyName);
                if (propertyName && found.name == propertyName) {
                    parentMetadata->properties[static_cast<int32>(i)] = found.metadata;
                    return true;
                }
            }
            return false;
        }
        const int index = m_module->GetGlobalVarIndexByName(found.name.c_str());
        if (index < 0) return false;
        m_variableMetadata[index] = found.metadata;
        return true;
    };
    const auto functionByDeclaration = [&](const std::string& declaration) {
        return parent ? parent->GetMethodByDecl(declaration.c_str()) : m_module->GetFunctionByDecl(declaration.c_str());
    };

    switch (found.kind) {
    case DeclarationKind::Type:
        if (const int typeID = m_module->GetTypeIdByDecl(found.declaration.c_str()); typeID >= 0) {
            m_typeMetadata[typeID] = found.metadata;
        }
        break;
    case DeclarationKind::Function:
        recordFunction(functionByDeclaration(found.declaration));
        break;
    case DeclarationKind::Variable:
        recordVariable();
        break;
    case DeclarationKind::VirtualProperty:
        // The compiler turns the accessors of "hp" into the functions get_hp and set_hp. Each one
        // that exists gets the metadata, so a read-only property is found too.
        for (const char* prefix : {"get_", "set_"}) {
            const std::string accessor = prefix + found.name;
            recordFunction(parent ? parent->GetMethodByName(accessor.c_str()) : m_module->GetFunctionByName(accessor.c_str()));
        }
        break;
    case DeclarationKind::FunctionOrVariable:
        // The variable is tried first, by name; for a function no variable of that name is found,
        // and its full declaration is used.
        if (!recordVariable()) recordFunction(functionByDeclaration(found.declaration));
        break;
    case DeclarationKind::None:
        break;
    }
}

// Null means that the type has no metadata. The result points into the builder's map, which the
// next startModule clears, so it must not be kept beyond that.
const ScriptModuleBuilder::Metadata* ScriptModuleBuilder::typeMetadata(int32 typeID) const {
    const auto it = m_typeMetadata.find(typeID);
    return it == m_typeMetadata.end() ? nullptr : &it->second;
}

// Covers free functions; a method's metadata is in its class's entry, under the same kind of ID.
const ScriptModuleBuilder::Metadata* ScriptModuleBuilder::functionMetadata(const asIScriptFunction* function) const {
    if (!function) return nullptr;
    const auto it = m_functionMetadata.find(function->GetId());
    return it == m_functionMetadata.end() ? nullptr : &it->second;
}

// The index is the one the built module gives its global variables, not an ID of the engine.
const ScriptModuleBuilder::Metadata* ScriptModuleBuilder::variableMetadata(int32 globalVariableIndex) const {
    const auto it = m_variableMetadata.find(globalVariableIndex);
    return it == m_variableMetadata.end() ? nullptr : &it->second;
}

// Gives the metadata of the class's members. Metadata written before the class itself is found
// through typeMetadata.
const ScriptModuleBuilder::ClassMetadata* ScriptModuleBuilder::classMetadata(int32 typeID) const {
    const auto it = m_classMetadata.find(typeID);
    return it == m_classMetadata.end() ? nullptr : &it->second;
}

} // namespace hvn
