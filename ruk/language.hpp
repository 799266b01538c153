#pragma once
// ruk::LANGUAGE: the user-interface texts of one language, looked up by "SECTION.KEY".
// The tables are the embedded files "strres/en.json" and "strres/ja.json".
#include <map>
#include <unordered_map>

#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/text/string_view.hpp"
#include "ruk/object.hpp"

namespace ruk {

class LANGUAGE : public OBJECT {
public:
    static constexpr hvn::int32 Automatic = -1;
    static constexpr hvn::int32 English = 0;
    static constexpr hvn::int32 Japanese = 1;

    // Becomes the global instance; loads nothing.
    LANGUAGE();
    ~LANGUAGE() override;

    // The live instance, or null.
    static LANGUAGE* Instance() noexcept { return s_instance; }

    // The stored index: -1 automatic, 0 English, 1 Japanese. Call Load after changing it.
    hvn::int32 GetIndex() const noexcept { return m_language; }
    void SetIndex(hvn::int32 index) noexcept { m_language = index; }

    // The effective language, 0 or 1: automatic follows the user's interface language.
    hvn::int32 GetLanguage() const;

    // Rebuilds the text map from the effective language's table. A missing or unreadable
    // table leaves the map empty.
    void Load();
    // The same from the table at path (a file, or an embedded one by its resource path): a JSON
    // object of sections, each an object of texts, in any encoding TextReader detects.
    void LoadTable(hvn::FilePathView path);

    // The text under the key; a missing key is entered with an empty text.
    hvn::String& GetText(hvn::StringView key);
    const char32_t* GetTextChars(hvn::StringView key) { return GetText(key).c_str(); }

private:
    static LANGUAGE* s_instance;

    hvn::int32 m_language = Automatic;
    std::map<hvn::int32, hvn::String> m_paths;
    // Node-based, so references handed out by GetText survive later insertions.
    std::unordered_map<hvn::String, hvn::String> m_texts;
};

// The user's interface language as a Windows language id (0x0411 Japanese, 0x0409 English),
// taken from the POSIX locale variables LC_ALL, LC_MESSAGES and LANG, in that order.
hvn::int32 UserDefaultUILanguage();

} // namespace ruk
