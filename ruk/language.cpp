/*
 * Picks a language, loads its JSON table into one flat map and answers lookups from it. SetIndex
 * only records a choice; the texts change at the next Load.
 */
#include "ruk/language.hpp"

#include <cstdlib>
#include <string_view>

#include "framework/core/io/file_system.hpp"
#include "framework/core/io/json_reader.hpp"

namespace ruk {

namespace {
constexpr hvn::int32 JapaneseLanguageId = 0x0411;
constexpr hvn::int32 EnglishLanguageId = 0x0409;
} // namespace

LANGUAGE* LANGUAGE::s_instance = nullptr;

LANGUAGE::LANGUAGE() {
    Name = U"LANGUAGE";
    m_paths.emplace(English, U"strres/en.json");
    m_paths.emplace(Japanese, U"strres/ja.json");
    s_instance = this;
}

LANGUAGE::~LANGUAGE() {
    // If a second instance has taken over, destroying the first must leave the second registered.
    if (s_instance == this) s_instance = nullptr;
}

hvn::int32 LANGUAGE::GetLanguage() const {
    if (m_language != Automatic) return m_language;
    return UserDefaultUILanguage() == JapaneseLanguageId ? Japanese : English;
}

void LANGUAGE::Load() {
    const auto path = m_paths.find(GetLanguage());
    // An index with no table, such as 5, empties the map rather than leaving the previous language
    // in place.
    if (path == m_paths.end()) {
        m_texts.clear();
        return;
    }
    LoadTable(hvn::Resource(path->second));
}

void LANGUAGE::LoadTable(hvn::FilePathView path) {
    // Clearing ends the life of references that GetText returned earlier; fetch them again after a
    // load.
    m_texts.clear();
    const hvn::JSONReader reader(path);
    if (!reader.isOpen()) return;
    for (const hvn::JSONMember& section : reader.root().objectView()) {
        if (section.value.getType() != hvn::JSONValueType::Object) continue;
        // Section "MENU" with entry "OPEN" is stored as "MENU.OPEN".
        const hvn::String prefix = section.name + U".";
        // Later duplicates replace earlier ones; non-string values read as empty texts.
        for (const hvn::JSONMember& entry : section.value.objectView())
            m_texts.insert_or_assign(prefix + entry.name, entry.value.getString());
    }
}

hvn::String& LANGUAGE::GetText(hvn::StringView key) {
    return m_texts[hvn::String(key)];
}

hvn::int32 UserDefaultUILanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is not empty decides alone: LC_ALL=en_US with LANG=ja_JP gives
        // English.
        if (value == nullptr || *value == '\0') continue;
        return std::string_view(value).starts_with("ja") ? JapaneseLanguageId : EnglishLanguageId;
    }
    return EnglishLanguageId;
}

} // namespace ruk
