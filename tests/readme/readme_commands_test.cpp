/*
 * Runs CheckReadmeCommands in two ways: over the Markdown documents of the real checkout, where no
 * fault may appear, and over single made-up lines, where each must give its expected fault or
 * none. Both tests use the real checkout as root, so they depend on its scripts, presets and
 * targets.
 */
#include <gtest/gtest.h>

#include "tests/readme/readme_commands.hpp"
#include "tests/readme/readme_walks.hpp"
#include "tests/support/checkout_sources.hpp"

namespace {

namespace fs = std::filesystem;

using hvn::test::CheckReadmeCommands;
using hvn::test::JoinedLines;



TEST(ReadmeCommands, EveryDocumentsCommandsNameWhatIsThere) {
    std::vector<std::string> faults;
    std::error_code code;
    for (fs::recursive_directory_iterator it(hvn::test::CheckoutRoot(), fs::directory_options::none, code), end; !code && it != end;
         it.increment(code)) {
        const std::string name = it->path().filename().string();
        // Build and hidden folders are not entered at all. A document is skipped only when its
        // immediate parent is named data; one in a folder below data is still checked.
        if (it->is_directory() && (name.starts_with("build") || name.starts_with("."))) {
            it.disable_recursion_pending();
        } else if (it->path().extension() == ".md" && it->path().parent_path().filename() != "data") {
            // Relative to the root, so that a fault starts with a path such as docs/player.md.
            const std::string relative = it->path().lexically_relative(hvn::test::CheckoutRoot()).string();
            for (std::string& fault : CheckReadmeCommands(hvn::test::ReadText(it->path()), relative, hvn::test::CheckoutRoot())) {
                faults.push_back(std::move(fault));
            }
        }
    }
    // A walk cut short by an error also leaves the loop; without this line the test could pass on
    // only the documents read so far.
    ASSERT_FALSE(code) << code.message();
    EXPECT_TRUE(faults.empty()) << JoinedLines(faults);
}

TEST(ReadmeCommands, EachRuleCatchesItsFault) {
    struct CASE {
        const char* line;
        const char* fault;  // empty: the line holds
    };
    // Lines that hold stand beside close variants that fail, such as packages.txt and package.txt.
    // Renaming a script, preset or target used here means changing its case.
    const CASE cases[] = {
        {"    scripts/play -j4", ""},
        {"    scripts/nosuch", "`scripts/nosuch` is not an executable script"},
        {"    grep x scripts/packages.txt", ""},
        {"    grep x scripts/package.txt", "`scripts/package.txt` is not a file"},
        {"    cmake --build --preset normal --target game_runner", ""},
        {"    cmake --build --preset normal --target no_such_target", "no CMakeLists.txt makes the target `no_such_target`"},
        {"    cmake --build --preset fast", "no preset `fast`"},
        {"    build/tools/runner/game_runner build/tools/demogame/demo/kortemvalise.DAT --frames 6", ""},
        {"    build/tools/runner/runner x", "tools/runner/CMakeLists.txt does not name runner"},
        {"    build/nowhere/game_runner", "no folder of the checkout with a CMakeLists.txt builds it"},
        {"    build/tools/demogame/demo/demo.DAT", "tools/demogame/CMakeLists.txt does not name demo.DAT"},
        {"    true   # scripts/nosuch is a comment", ""},
        {"scripts/nosuch outside a command", ""},
    };
    for (const CASE& c : cases) {
        const std::string all = JoinedLines(CheckReadmeCommands(c.line, "doc.md", hvn::test::CheckoutRoot()));
        // An empty string is found in every text, so a line that holds needs its own exact
        // comparison.
        if (*c.fault == '\0') {
            EXPECT_EQ(all, "") << c.line;
        } else {
            // Each case is a single line, hence number 1; the expected text is only a part of the
            // fault, so it is searched for.
            EXPECT_TRUE(all.starts_with("doc.md:1: ")) << all;
            EXPECT_NE(all.find(c.fault), std::string::npos) << c.line << "\n" << all;
        }
    }
}

}  // namespace
