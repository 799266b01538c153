#pragma once
// ScriptModuleBuilder: preprocesses script text and builds it into a fresh engine module.
//
// One builder serves one build: startModule, then addCodeSection / addFileSection, then build.
// Preprocessing handles "#if WORD ... #endif" blocks, "#include" and "#pragma" directives and
// metadata in square brackets. Everything it removes is overwritten with spaces (line feeds
// kept), so the rows of compiler messages still match the source. All text here is 8-bit
// (UTF-8 script text; section names in the system code page).
//
// There is no include or pragma callback: includes are resolved against the including file's
// folder, and every pragma is an error ("Invalid #pragma directive").
#include <map>
#include <set>
#include <string>

#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"

namespace AngelScript {
class asIScriptEngine;
class asIScriptModule;
class asIScriptFunction;
} // namespace AngelScript

namespace hvn {

class ScriptModuleBuilder {
public:
    enum class DeclarationKind : int32 {
        None = 0,
        Type = 1,
        Function = 2,
        Variable = 3,
        VirtualProperty = 4,
        FunctionOrVariable = 5, // a prototype, or a variable with constructor arguments
    };

    using Metadata = Array<std::string>;

    struct MetadataDeclaration {
        Metadata metadata;
        std::string name;
        std::string declaration;
        DeclarationKind kind = DeclarationKind::None;
        std::string parentClass;
        std::string nameSpace;
    };

    struct ClassMetadata {
        std::string className;
        std::map<int32, Metadata> methods;    // by function ID
        std::map<int32, Metadata> properties; // by property index
    };

    ScriptModuleBuilder() = default;
    ScriptModuleBuilder(const ScriptModuleBuilder&) = delete;
    ScriptModuleBuilder& operator=(const ScriptModuleBuilder&) = delete;

    // Makes the module anew (an existing module of that name is discarded by the engine).
    // -1 without an engine or when the engine gives no module; else 0.
    int32 startModule(AngelScript::asIScriptEngine* engine, const char* moduleName);

    // 0 when a section of that name was included already; a negative result of processing;
    // else 1. A length of 0 means the code ends at its first zero byte.
    int32 addCodeSection(const char* sectionName, const char* code, uint32 length, int32 lineOffset);

    // As addCodeSection, for a file; the section is named by its narrowed full path.
    int32 addFileSection(const FilePath& path);

    // The engine's negative result unchanged, else 0 once the metadata is matched.
    int32 build();

    // The metadata found before a declaration, matched by the last successful build;
    // null when the declaration had none.
    const Metadata* typeMetadata(int32 typeID) const;
    const Metadata* functionMetadata(const AngelScript::asIScriptFunction* function) const;
    const Metadata* variableMetadata(int32 globalVariableIndex) const;
    const ClassMetadata* classMetadata(int32 typeID) const;

private:
    struct AsciiCaseLess {
        bool operator()(const std::string& a, const std::string& b) const noexcept;
    };

    int32 loadFile(const FilePath& fullPath);
    int32 processSection(const char* code, uint32 length, const char* sectionName, int32 lineOffset);
    bool includeIfNew(const char* name);

    void removeConditionalBlocks();
    // False when the section must be refused (a pragma); the includes found are appended.
    bool processDirectives(const char* sectionName, Array<std::string>& includes);
    int32 loadIncludes(const char* sectionName, const Array<std::string>& includes);

    size_t excludeCode(size_t pos);
    size_t extractMetadata(size_t pos, Metadata& metadata);
    size_t extractDeclaration(size_t pos, std::string& name, std::string& declaration, DeclarationKind& kind);
    size_t skipStatement(size_t pos);
    size_t skipCommentsAndWhitespace(size_t pos);
    void matchMetadata(const MetadataDeclaration& found);

    // The class of the token at pos (as the engine's ParseToken gives it); length >= 1.
    int tokenAt(size_t pos, size_t& length) const;
    std::string textAt(size_t pos, size_t length) const { return m_modifiedText.substr(pos, length); }
    void overwrite(size_t pos, size_t length);

    AngelScript::asIScriptEngine* m_engine = nullptr;
    AngelScript::asIScriptModule* m_module = nullptr;
    std::string m_modifiedText;
    Array<MetadataDeclaration> m_foundDeclarations;
    std::string m_currentClass;
    std::string m_currentNamespace;
    std::map<int32, Metadata> m_typeMetadata;
    std::map<int32, Metadata> m_functionMetadata;
    std::map<int32, Metadata> m_variableMetadata;
    std::map<int32, ClassMetadata> m_classMetadata;
    std::set<std::string, AsciiCaseLess> m_includedSections;
    // Words that keep an "#if" block. Nothing defines any, so every block is removed.
    std::set<std::string> m_definedWords;
};

} // namespace hvn
