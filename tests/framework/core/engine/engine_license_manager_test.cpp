/*
 * Tests CLicenseManager, which gathers licence entries and, when its trigger reports the key down,
 * writes them to an HTML page and opens it. The manager can be given two functions, one reading
 * the key and one opening a path; the first tests pass their own and look at the recorded paths.
 * The last tests keep the manager's defaults and run it inside an engine with a test keyboard,
 * while a recorder catches what is opened. Pages land in a scratch folder that stands in for the
 * local application data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/core/engine/builtin_licenses.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_license_manager.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/core/interfaces/keyboard.hpp"
#include "framework/core/api/key_constants.hpp"
#include "tests/framework/core/open_recorder.hpp"
#include "tests/framework/core/scratch_folder.hpp"

namespace hvn {
namespace engine_license_manager_test {

// What the trigger did in the last test.
bool g_f1Down = false;
// Global because Open is passed as a plain function; the tests that use it clear it first.
std::vector<String> g_opened;

// Reports a state, not a change: while the flag is set, each update() sees the key down and
// triggers again.
bool F1() {
    return g_f1Down;
}
bool Open(const String& path) {
    g_opened.push_back(path);
    return true;
}

class CLicenseManagerTest : public testing::Test {
protected:
    // The globals outlive the fixture, so whatever the previous test left in them has to go.
    CLicenseManagerTest() {
        g_f1Down = false;
        g_opened.clear();
    }

    // Declared before the manager, so the folder exists first and is removed last.
    test::ScratchFolder m_folder; // also the local application data folder
    CLicenseManager m_licenses{{&F1, &Open}};
};

// Keeps the order of the entries, so an index means the same in both.
std::vector<String> Titles(const Array<LicenseInfo>& licenses) {
    std::vector<String> titles;
    for (const LicenseInfo& license : licenses) titles.push_back(license.title);
    return titles;
}

TEST_F(CLicenseManagerTest, StartsWithTheBuiltInNoticesFrameworkFirst) {
    const Array<LicenseInfo>& entries = m_licenses.enumLicenses();
    // 59 entries, then five at 59 to 63, then 72 from 64 to 135. It is an ASSERT because fixed
    // indices are read below.
    ASSERT_EQ(entries.size(), 136u);
    EXPECT_EQ(entries[0].title, U"Halvern Engine");
    EXPECT_EQ(entries[1].title, U"Quillmoor");
    EXPECT_EQ(entries[51].title, U"SFMT");
    EXPECT_EQ(entries[58].title, U"Zstandard");
    // The libraries this build links beyond the original 59, each with its own notice.
    const std::vector<String> titles = Titles(entries);
    EXPECT_EQ(std::vector<String>(titles.begin() + 59, titles.begin() + 64),
              (std::vector<String>{U"LZ4", U"Boost", U"glslang", U"SPIRV-Cross", U"kissfft"}));
    for (size_t i = 59; i < 64; ++i) {
        EXPECT_TRUE(entries[i].copyright.starts_with(U"Copyright")) << Unicode::ToUTF8(entries[i].title);
    }
    // Then the system's libraries and the fonts (the player's licence test checks them against
    // what the program loads); each title once.
    EXPECT_EQ(titles[64], U"espeak-ng");
    EXPECT_EQ(titles.back(), U"Fluid (R3) General MIDI SoundFont");
    // A set drops duplicates, so equal sizes mean that no title occurs twice.
    EXPECT_EQ(std::set<String>(titles.begin(), titles.end()).size(), titles.size());
    for (const LicenseInfo& entry : entries) EXPECT_FALSE(entry.text.empty()) << Unicode::ToUTF8(entry.title);
    EXPECT_EQ(entries[0].text, entries[4].text); // MIT, shared with Box2D
    // Stays empty until setApplicationLicense() is called; the page then goes to the engine's own
    // folder.
    EXPECT_TRUE(m_licenses.getApplicationName().empty());
}

TEST_F(CLicenseManagerTest, ApplicationEntryComesFirstThenAddedOnesThenBuiltIns) {
    m_licenses.setApplicationLicense(U"First Name", {U"App", U"(c) me", U"MIT"});
    m_licenses.addLicense({U"Added 1", U"", U"x"});
    m_licenses.addLicense({U"Added 2", U"", U"y"});
    // The first argument gives the application name, the second the entry to show; both take the
    // place of the earlier ones.
    m_licenses.setApplicationLicense(U"My Game!", {U"My Game", U"(c) us", U"BSD"}); // replaces

    const Array<LicenseInfo>& entries = m_licenses.enumLicenses();
    // 136 built-in entries, two added ones and one for the application. Had the first application
    // entry survived, there would be 140.
    ASSERT_EQ(entries.size(), 139u);
    const std::vector<String> titles = Titles(entries);
    EXPECT_EQ(std::vector<String>(titles.begin(), titles.begin() + 4),
              (std::vector<String>{U"My Game", U"Added 1", U"Added 2", U"Halvern Engine"}));
    EXPECT_EQ(entries[0].copyright, U"(c) us");
    // Filtered from "My Game!", the first argument, while the entry's title keeps its space.
    EXPECT_EQ(m_licenses.getApplicationName(), U"MyGame");
}

TEST_F(CLicenseManagerTest, ApplicationNamesKeepOnlySafeCharacters) {
    struct Case {
        const char32_t* given;
        const char32_t* kept;
    };
    // Letters, digits, hyphen and underscore stay. Dots and slashes go, so a name used as a folder
    // in the page's path cannot climb out of its parent. The cases share one manager, so the empty
    // result of the last one also shows that no earlier name lingers.
    for (const Case& c : {Case{U"My Game!", U"MyGame"}, Case{U"../../etc", U"etc"},
                          Case{U"a-b_C9", U"a-b_C9"}, Case{U"日本語", U""}}) {
        m_licenses.setApplicationLicense(c.given, {});
        EXPECT_EQ(m_licenses.getApplicationName(), c.kept) << Unicode::ToUTF8(c.given);
    }
}

TEST_F(CLicenseManagerTest, F1WritesThePageWhereTheNameSaysAndOpensIt) {
    m_licenses.update();
    EXPECT_TRUE(g_opened.empty()); // F1 not down

    g_f1Down = true;
    m_licenses.update();
    ASSERT_EQ(g_opened.size(), 1u);
    // Without an application name the path is made from the engine's name and version.
    EXPECT_EQ(g_opened[0], m_folder / U"data/Halvern/0.4.3.1/Licenses.html");

    m_licenses.setApplicationLicense(U"My Game!", {U"My Game", U"", U""});
    m_licenses.update();
    ASSERT_EQ(g_opened.size(), 2u);
    // With a name, the page moves to a folder of the application's own.
    EXPECT_EQ(g_opened[1], m_folder / U"data/HalvernApps/MyGame/Licenses.html");
    EXPECT_NE(test::ReadFileBytes(g_opened[1]).find("<div class=\"c0\">\r\nMy Game\r\n"), std::string::npos);

    // The key is still down here, so only the disabling can keep the count at 2.
    m_licenses.disableDefaultTrigger();
    m_licenses.update();
    EXPECT_EQ(g_opened.size(), 2u);
}

TEST_F(CLicenseManagerTest, PageLayout) {
    const Array<LicenseInfo> entries = {{U"T<1>", U"line 1\nline 2", U"text"}, {U"T2", U"", U"a\nb"}};
    // Neither folder exists yet; the writer has to create both.
    const String path = m_folder / U"sub/dir/page.html";
    ASSERT_TRUE(detail::WriteLicensePage(path, entries));
    const std::string page = test::ReadFileBytes(path);

    // The page starts with a UTF-8 byte order mark, and its lines end in \r\n.
    const std::string head = "\xEF\xBB\xBF<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"UTF-8\" />\r\n"
                             "<title>Licenses</title>\r\n<style>\r\nbody {";
    EXPECT_EQ(page.substr(0, head.size()), head);
    // Line breaks inside a field become <br>, and an empty field still gets its block, so each
    // entry has three.
    const std::string body = "</style>\r\n</head>\r\n<body>\r\n<h3>Licenses</h3>"
                             "<div class=\"c0\">\r\nT<1>\r\n</div>\r\n\r\n"
                             "<div class=\"c1\">\r\nline 1<br>line 2\r\n</div>\r\n\r\n"
                             "<div class=\"c2\">\r\ntext\r\n</div>\r\n\r\n"
                             "<div class=\"c0\">\r\nT2\r\n</div>\r\n\r\n"
                             "<div class=\"c1\">\r\n\r\n</div>\r\n\r\n"
                             "<div class=\"c2\">\r\na<br>b\r\n</div>\r\n\r\n"
                             "<br>\r\n</body>\r\n</html>";
    // The subtraction below is unsigned and would wrap around for a page shorter than the expected
    // end.
    ASSERT_GE(page.size(), body.size());
    EXPECT_EQ(page.substr(page.size() - body.size()), body);
    // The style sheet between head and body is checked only for these fragments, so other rules
    // may change freely.
    for (const char* rule : {"div.c0 {", "div.c1 {", "div.c2 {", "font-size: 9px", "#f9f9f9"}) {
        EXPECT_NE(page.find(rule), std::string::npos) << rule;
    }
}

TEST_F(CLicenseManagerTest, APageThatCannotBeWrittenIsStillOpened) {
    // A file where the folder should be.
    test::WriteFileBytes(m_folder / U"data/Halvern", "not a folder");
    // The path needs data/Halvern as a folder, but a file has that name, so the folders cannot be
    // made.
    EXPECT_FALSE(detail::WriteLicensePage(m_folder / U"data/Halvern/0.4.3.1/Licenses.html", {}));
    g_f1Down = true;
    // The same write fails inside update(), whose call to Open does not depend on it.
    m_licenses.update();
    EXPECT_EQ(g_opened.size(), 1u);
}

} // namespace engine_license_manager_test
} // namespace hvn

namespace hvn {
namespace engine_license_manager_test {

TEST(LicenseManagerFunctionTest, DisableDefaultTriggerReachesTheEnginesManager) {
    test::ScratchFolder folder;
    // Down from the start, so the list below stays empty only if the disabling took effect.
    g_f1Down = true;
    g_opened.clear();
    HalvernEngine::Factories factories;
    factories.createLicenseManager = []() -> IHalvernLicenseManager* { return new CLicenseManager({&F1, &Open}); };
    // DisableDefaultTrigger() is given no manager and finds the running engine's, so the engine
    // must be built first.
    HalvernEngine engine(factories);
    LicenseManager::DisableDefaultTrigger();
    engine.getLicenseManager()->update();
    EXPECT_TRUE(g_opened.empty());
}

} // namespace engine_license_manager_test
} // namespace hvn

namespace hvn {
namespace engine_license_manager_test {

// A keyboard whose only key is F1, held down or not.
class F1Keyboard final : public IHalvernKeyboard {
public:
    void init() override {}
    void update() override {}
    bool down(uint32 code) const override { return code == KeyF1.code && f1Down; }
    // Gives the same answer as down(), so a held key counts as pressed on each frame.
    bool pressed(uint32 code) const override { return down(code); }
    bool up(uint32) const override { return false; }
    Duration pressedDuration(uint32) const override { return Duration{0}; }

    bool f1Down = false;
};

// The manager as the engine makes it: F1 is read from the engine's keyboard, and the page is
// opened through the shell (here a script that records what it was given).
class DefaultTriggerTest : public testing::Test {
protected:
    // The factories must be filled in before the engine is built from them, which is why m_engine
    // is an optional that is set here.
    DefaultTriggerTest() {
        HalvernEngine::Factories factories;
        factories.createKeyboard = []() -> IHalvernKeyboard* { return new F1Keyboard; };
        // Built without functions, so the manager uses its own trigger and its own way to open the
        // page.
        factories.createLicenseManager = []() -> IHalvernLicenseManager* { return new CLicenseManager; };
        m_engine.emplace(factories);
        // The cast holds because the factory above makes an F1Keyboard. The pointer is good only
        // as long as m_engine lives.
        m_keyboard = static_cast<F1Keyboard*>(m_engine->getKeyboard());
    }

    // The path for a manager without an application name, as in these tests.
    String pagePath() const { return m_folder / U"data/Halvern/0.4.3.1/Licenses.html"; }

    test::ScratchFolder m_folder; // also the local application data folder
    // Built from m_folder, so it must come after it; both outlive the engine declared below.
    test::OpenRecorder m_open{m_folder.native("")};
    std::optional<HalvernEngine> m_engine;
    F1Keyboard* m_keyboard = nullptr;
};

TEST_F(DefaultTriggerTest, F1GoingDownWritesAndOpensThePage) {
    // With the key up nothing may be written, so the page found later comes from the second
    // update().
    m_engine->getLicenseManager()->update();
    EXPECT_FALSE(std::filesystem::exists(pagePath().toUTF8()));

    m_keyboard->f1Down = true;
    m_engine->getLicenseManager()->update();
    EXPECT_EQ(m_open.received(), pagePath().toUTF8() + "\n");
    // A built-in entry, which shows that the page was filled as well as opened.
    EXPECT_NE(test::ReadFileBytes(pagePath()).find("<div class=\"c0\">\r\nZstandard\r\n"), std::string::npos);
}

TEST_F(DefaultTriggerTest, DisabledTriggerIgnoresF1) {
    LicenseManager::DisableDefaultTrigger();
    m_keyboard->f1Down = true;
    m_engine->getLicenseManager()->update();
    // The page is written before it is opened: no page, no start.
    EXPECT_FALSE(std::filesystem::exists(pagePath().toUTF8()));
    EXPECT_FALSE(m_open.started());
}

} // namespace engine_license_manager_test
} // namespace hvn
