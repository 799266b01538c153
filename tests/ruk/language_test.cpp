/*
 * Tests the text tables of ruk::LANGUAGE: an index picks the language, Load fills the table, and
 * GetText looks up keys of the form SECTION.NAME. Changing the index has to be followed by Load
 * before the new texts can be read. Without an explicit index the choice comes from the process's
 * locale variables, which the tests control through a scoped helper. Constructing a LANGUAGE also
 * registers it as the global instance and destroying it clears that again, so the tests keep one
 * alive at a time.
 */
#include "ruk/language.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets the locale variables for one test and restores them afterwards.
class ScopedLocale {
public:
    // All three variables are cleared, because LC_ALL outranks LC_MESSAGES, which outranks LANG; a
    // value left over from the machine would hide the one under test. A null lang leaves them all
    // unset.
    explicit ScopedLocale(const char* lang) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(name);
            // The value is copied before unsetenv, since the pointer from getenv may not survive a
            // change of the environment. nullopt keeps an unset variable apart from one set to an
            // empty text.
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(name);
        }
        if (lang) setenv("LANG", lang, 1);
    }
    // Runs on early returns from a failed ASSERT too. The environment belongs to the whole
    // process, so a leftover would change later tests.
    ~ScopedLocale() {
        for (const auto& [name, value] : m_saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace

TEST(Language, ConstructionSetsGlobalAndLoadsNothing) {
    EXPECT_EQ(ruk::LANGUAGE::Instance(), nullptr);
    {
        ruk::LANGUAGE language;
        EXPECT_EQ(ruk::LANGUAGE::Instance(), &language);
        // -1 stands for the automatic choice, which GetLanguage turns into a real table index.
        EXPECT_EQ(language.GetIndex(), -1);
        EXPECT_EQ(language.GetText(U"MAIN.SURE"), U"");
    }
    EXPECT_EQ(ruk::LANGUAGE::Instance(), nullptr);
}

TEST(Language, AutomaticFollowsInterfaceLanguage) {
    struct Case {
        const char* lang;
        hvn::int32 expected;
        const char32_t* sure;
    };
    // Japanese gives table 1. German has no table and falls back to English, table 0, as does an
    // environment without any locale.
    for (const Case& c : {Case{"ja_JP.UTF-8", 1, U"よろしいですか？"}, Case{"en_US.UTF-8", 0, U"Are you sure?"},
                          Case{"de_DE.UTF-8", 0, U"Are you sure?"}, Case{nullptr, 0, U"Are you sure?"}}) {
        SCOPED_TRACE(c.lang ? c.lang : "(unset)");
        // Must come before the LANGUAGE, so that the locale is in place whenever the object reads
        // it.
        ScopedLocale locale(c.lang);
        ruk::LANGUAGE language;
        EXPECT_EQ(language.GetLanguage(), c.expected);
        language.Load();
        EXPECT_EQ(language.GetText(U"MAIN.SURE"), c.sure);
    }
}

TEST(Language, LcAllOverridesLang) {
    ScopedLocale locale("en_US.UTF-8");
    // Safe to set directly: ScopedLocale has already saved LC_ALL and puts it back at the end.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    // 0x0411 is the Windows language identifier for Japanese (Japan).
    EXPECT_EQ(ruk::UserDefaultUILanguage(), 0x0411);
}

TEST(Language, ExplicitIndexIgnoresInterfaceLanguage) {
    // A Japanese locale would give 1 by itself, so the 0 below can only come from SetIndex.
    ScopedLocale locale("ja_JP.UTF-8");
    ruk::LANGUAGE language;
    language.SetIndex(0);
    EXPECT_EQ(language.GetLanguage(), 0);
    language.Load();
    EXPECT_EQ(language.GetText(U"COMMON.YES"), U"Yes");
}

TEST(Language, PlayerKeysInBothTables) {
    struct Case {
        const char32_t* key;
        const char32_t* english;
        const char32_t* japanese;
    };
    const Case cases[] = {
        {U"MAIN.SURE", U"Are you sure?", U"よろしいですか？"},
        {U"MAIN.EDITOR", U" editor", U"編集"},
        {U"MAIN.PANEL_14", U"Model", U"モデル"},
        {U"MAIN.CUSTOM_LANG", U"Language", U"言語設定"},
        {U"COMMON.NOSAVEEXIT", U"Discard", U"破棄"},
        {U"COMMON.DECIDE", U"Decide", U"決定"},
        {U"SCRIPT.MEMO", U"Memo", U"メモ"},
        {U"GAME.CONFIG_VOL_BGM", U"BGM vol", U"BGMボリューム"},
        {U"GAME.SYSTEM_RATIO_00", U"x1 scale", U"x1"},
        {U"GAME.SYSTEM_RATIO_07", U"x8 scale", U"x8"},
        {U"GAME.CONFIG_CONF28", U"Adjust resolution to monitor\nin full screen",
         U"フルスクリーン時の解像度を\nモニターに合わせる"},
        {U"GAME.CONFIG_UP", U"Up", U"上"},
        // Of CUSTOM's two "EXPORT" entries the later wins.
        {U"CUSTOM.EXPORT", U"Export", U"エクスポート"},
    };
    // One object serves both passes, so the second Load must replace the English texts, not merely
    // add missing ones.
    ruk::LANGUAGE language;
    language.SetIndex(0);
    language.Load();
    for (const Case& c : cases) EXPECT_EQ(language.GetText(c.key), c.english);
    language.SetIndex(1);
    language.Load();
    for (const Case& c : cases) EXPECT_EQ(language.GetText(c.key), c.japanese);
}

TEST(Language, MissingKeysGiveEmptyText) {
    ruk::LANGUAGE language;
    language.SetIndex(0);
    language.Load();
    // Keys are case-sensitive and need both section and name: a section alone, a trailing dot, a
    // bare name and an empty key all miss.
    for (const char32_t* key : {U"main.sure", U"MAIN.NOPE", U"PROJECT", U"PROJECT.", U"SURE", U""})
        EXPECT_EQ(language.GetText(key), U"");
    // The entry made by a miss is a real entry: the reference stays valid across more lookups.
    hvn::String& missing = language.GetText(U"MAIN.NOPE");
    // The names run from 1 to 200 letters and are all different, so each lookup adds an entry.
    // Storage that moves its elements as it grows would leave the reference dangling.
    for (int i = 0; i < 200; ++i) language.GetText(U"X." + hvn::String(static_cast<size_t>(i + 1), U'A'));
    EXPECT_EQ(&missing, &language.GetText(U"MAIN.NOPE"));
    // Wrapped in a string because comparing two character pointers would compare addresses, not
    // text.
    EXPECT_EQ(std::u32string(language.GetTextChars(U"COMMON.NO")), U"No");
}

TEST(Language, SwitchingReloadsButCopiesKeepTheirLanguage) {
    ruk::LANGUAGE language;
    language.SetIndex(1);
    language.Load();
    // Held by value on purpose: a reference into the table would not preserve the Japanese text
    // across the next Load.
    const hvn::String caption = language.GetText(U"MAIN.SURE");
    language.SetIndex(0);
    language.Load();
    EXPECT_EQ(language.GetText(U"MAIN.SURE"), U"Are you sure?");
    EXPECT_EQ(caption, U"よろしいですか？");
}

TEST(Language, UnknownIndexLoadsNothing) {
    ruk::LANGUAGE language;
    // English is loaded first to show that Load with an unknown index also removes the texts
    // already there.
    language.SetIndex(0);
    language.Load();
    language.SetIndex(7);
    language.Load();
    EXPECT_EQ(language.GetText(U"MAIN.SURE"), U"");
}

TEST(Language, IsAToolkitObjectNamedLanguage) {
    // Counted relative to this value, because other toolkit objects may be alive in the process.
    const hvn::int64 before = ruk::OBJECT::LiveCount();
    {
        const ruk::LANGUAGE language;
        const ruk::OBJECT& object = language;
        EXPECT_EQ(object.Name, U"LANGUAGE");
        EXPECT_EQ(object.Tag, 0);
        EXPECT_EQ(object.Id, 0);
        EXPECT_EQ(ruk::OBJECT::LiveCount(), before + 1);
    }
    EXPECT_EQ(ruk::OBJECT::LiveCount(), before);
    // Deleted through the base, the derived destructor still clears the global instance.
    std::unique_ptr<ruk::OBJECT> owned = std::make_unique<ruk::LANGUAGE>();
    owned.reset();
    EXPECT_EQ(ruk::LANGUAGE::Instance(), nullptr);
}
