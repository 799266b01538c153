#include <gtest/gtest.h>

#include <fstream>

#include "tests/readme/readme_walks.hpp"
#include "tests/support/checkout_sources.hpp"
#include "tests/support/test_data_dir.hpp"

namespace {

using hvn::test::JoinedLines;

std::filesystem::path Root() { return hvn::test::CheckoutRoot(); }

TEST(ReadmeWalks, EveryHopOfTheTreesReadmeIsInTheCode) {
    const std::vector<std::string> faults = hvn::test::CheckReadmeWalks(hvn::test::ReadText(Root() / "README.md"), Root());
    EXPECT_TRUE(faults.empty()) << JoinedLines(faults);
}

// The save walk as it read before the score went through the snapshot: ZT_WriteTree is now the
// replay writer's path only, and nothing the walk names before it calls it.
TEST(ReadmeWalks, TheSaveWalkThatSkippedTheSnapshotFails) {
    const std::vector<std::string> faults =
        hvn::test::CheckReadmeWalks(hvn::test::ReadText(hvn::test::DataPath("old_save_walk.md")), Root());
    const std::string all = JoinedLines(faults);
    EXPECT_NE(all.find("`ZT_WriteTree` (shell/zt_save_file.cpp) is called by no function the walk named before it"),
              std::string::npos)
        << all;
}

TEST(ReadmeWalks, EachRuleCatchesItsFault) {
    struct CASE {
        const char* walk;
        const char* fault;  // empty: the walk holds
    };
    const CASE cases[] = {
        {"`ZT_SHELL_HOST::ScoreSave` (`shell/zt_shell_host.cpp`) calls `ZT_SCORE::DebugSave`.", ""},
        {"`ZT_SHELL_HOST::ScoreSave` (`shell/zt_shell_host.cpp`) calls `ZT_WriteTree`.",
         "`ZT_SHELL_HOST::ScoreSave` (shell/zt_shell_host.cpp) does not call `ZT_WriteTree`"},
        // The clause after ", which" has its own subject.
        {"`ZT_SHELL_HOST::ScoreSave` (`shell/zt_shell_host.cpp`) calls `ZT_SCORE::DebugSave` (`shell/zt_score.cpp`), "
         "which calls `ZT_WriteImage`.",
         "`ZT_SCORE::DebugSave` (shell/zt_score.cpp) does not call `ZT_WriteImage`"},
        {"It ends in (`ZT_WriteTree`, `shell/zt_score.cpp`).", "`ZT_WriteTree` is not declared in shell/zt_score.cpp"},
        {"`ZT_WriteTree` in `shell/no_such_file.cpp` writes.", "`ZT_WriteTree`: no file shell/no_such_file.cpp"},
        {"`ZT_SCORE::DebugSave` (`shell/zt_score.cpp`) saves. `ZT_WriteImage` (`shell/zt_save_file.cpp`) writes.",
         "`ZT_WriteImage` (shell/zt_save_file.cpp) is called by no function the walk named before it"},
        {"`ZT_WriteTree` (`shell/zt_save_file.cpp`) saves. `ZT_WriteImage` (`shell/zt_save_file.cpp`) writes.", ""},
        // Names are whole qualified names: a member of another class with the same last word is
        // not it, and a member named without its class is not found.
        {"`ZT_SHELL_HOST::DrawPlayArea` (`QD/runtime/zt_game_draw.cpp`) draws.",
         "`ZT_SHELL_HOST::DrawPlayArea` is not declared in QD/runtime/zt_game_draw.cpp"},
        {"`Draw` (`QD/runtime/zt_sprite_param.cpp`) draws.", "`Draw` is not declared in QD/runtime/zt_sprite_param.cpp"},
        // A call through an object reaches its class's member (the member's type, a getter made
        // from the engine's slot list, a base class's pointer to the override), not another's.
        {"`ZT_OBJECT::Update` (`QD/runtime/zt_object_update.cpp`) calls `ZT_SCRIPT::Update`.", ""},
        {"`ZT_OBJECT::Update` (`QD/runtime/zt_object_update.cpp`) calls `ZT_BG::Update`.",
         "`ZT_OBJECT::Update` (QD/runtime/zt_object_update.cpp) does not call `ZT_BG::Update`"},
        {"`CGraphics_D3D11::flush` (`framework/graphics/graphics_d3d11.cpp`) calls `CRenderer2D_D3D11::flush`.", ""},
        {"`CGraphics_D3D11::flush` (`framework/graphics/graphics_d3d11.cpp`) calls `CGraphics_D3D11::flush`.",
         "`CGraphics_D3D11::flush` (framework/graphics/graphics_d3d11.cpp) does not call `CGraphics_D3D11::flush`"},
        {"`ZT_DRIVER::End` (`QD/runtime/zt_driver.cpp`) calls `ZT_SHELL_HOST::ScoreSave` (`shell/zt_shell_host.cpp`).", ""},
        // A member's unqualified call names its own class's member.
        {"`ZT_GAME::Step` (`QD/runtime/zt_game_step.cpp`) calls `ZT_GAME::EndStep`.", ""},
        {"`ZT_GAME::Step` (`QD/runtime/zt_game_step.cpp`) calls `ZT_DRIVER::EndStep`.",
         "`ZT_GAME::Step` (QD/runtime/zt_game_step.cpp) does not call `ZT_DRIVER::EndStep`"},
        // Every hop is read: its caller needs a file, and "calls" a function's name.
        {"`Main` calls `ZT_RunMain`.", "`Main` calls `ZT_RunMain`, but the walk gives no file for `Main`"},
        {"`Main` (`shell/main.cpp`) runs. `Main` calls `ZT_RunMain`.", ""},
        {"`Main` (`shell/main.cpp`) calls the runner of `shell/zt_main.cpp`.",
         "a \"calls\" not followed by the name of the function called"},
        // A clause after a colon or semicolon continues the walk as a sentence does.
        {"`ZT_SCORE::DebugSave` (`shell/zt_score.cpp`) saves; `ZT_WriteImage` (`shell/zt_save_file.cpp`) writes.",
         "`ZT_WriteImage` (shell/zt_save_file.cpp) is called by no function the walk named before it"},
    };
    for (const CASE& c : cases) {
        const std::string readme = std::string("## Three walks through the code\n\n**A walk.**\n") + c.walk + "\n";
        const std::string all = JoinedLines(hvn::test::CheckReadmeWalks(readme, Root()));
        if (*c.fault == '\0') {
            EXPECT_EQ(all, "") << c.walk;
        } else {
            EXPECT_NE(all.find(c.fault), std::string::npos) << c.walk << "\n" << all;
        }
    }
}

// A hop named only where the code calls nothing (a line or block comment, a string) is no call.
TEST(ReadmeWalks, AHopNamedOnlyInACommentOrAStringFails) {
    const std::filesystem::path root = std::filesystem::current_path() / "tree";
    std::filesystem::create_directories(root);
    std::ofstream(root / "walk.cpp") << "void Write() {}\n"
                                        "void Flush() {}\n"
                                        "void InLine() {\n"
                                        "    Flush(); // then Write();\n"
                                        "}\n"
                                        "void InBlock() {\n"
                                        "    /* Write(); */ Flush();\n"
                                        "}\n"
                                        "void InString() {\n"
                                        "    const char* next = \"Write();\";\n"
                                        "    Flush();\n"
                                        "}\n";
    for (const char* caller : {"InLine", "InBlock", "InString"}) {
        const std::string walk = std::string("## Three walks through the code\n\n**A walk.**\n`") + caller +
                                 "` (`walk.cpp`) calls `Flush`. `" + caller + "` calls `Write`.\n";
        const std::string all = JoinedLines(hvn::test::CheckReadmeWalks(walk, root));
        EXPECT_EQ(all, "A walk.: `" + std::string(caller) + "` (walk.cpp) does not call `Write`\n") << caller;
    }
}

}  // namespace
