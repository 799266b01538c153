// A script that runs its own frame loop on System::Update: what it draws (shapes and a texture),
// prints, plays and says, and when the loop ends.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/api/key_constants.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/script/script_context_data.hpp"
#include "framework/script/script_module_data.hpp"
#include "tests/framework/script/script_test_engine.hpp"

namespace hvn {
namespace script_frame_loop_test {

using Lines = std::vector<std::string>;

// Builds scripts on a test engine that records prints, audio calls, speech and draws instead of
// leaving them to be seen or heard. A test builds a script, runs its main to the end, then
// compares those records.
class ScriptFrameLoop : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_engine.ready()); }

    ScriptID build(const char* code) {
        const ScriptID id = m_engine.host().createFromCode(Unicode::FromUTF8(code), 0);
        // ASSERT cannot be used in a function that returns a value, so a failed build is recorded
        // here and the id is still returned.
        EXPECT_TRUE(m_engine.host().compiled(id));
        return id;
    }

    // Runs "void main()" on the script's own context; "" when it finished.
    std::string runMain(ScriptID id, AngelScript::asIScriptContext* context = nullptr) {
        AngelScript::asIScriptFunction* main = m_engine.host().getFunction(id, U"void main()");
        if (!main) return "no main";
        // Without a context from the caller, the module's own is used, which is the one that leads
        // System::Update to the script's record.
        if (!context) context = m_engine.host().getModule(id)->context;
        context->Prepare(main);
        const int state = context->Execute();
        if (state == AngelScript::asEXECUTION_EXCEPTION) return context->GetExceptionString();
        // Ending in a state other than finished or exception, such as suspended, gives "state" and
        // its number, so it cannot pass for success.
        return state == AngelScript::asEXECUTION_FINISHED ? "" : "state " + std::to_string(state);
    }

    test::ScriptTestEngine m_engine;
};

// Exit is called inside frame 60, which still completes; the loop stops at the next Update. Down
// and up are edges, so a key held over several frames prints once.
constexpr const char* Game = R"(
void main() {
    Audio shot(Wave(4410));
    const Texture ship(Image(8, 4, Palette::White));
    int frames = 0;
    while (System::Update()) {
        ++frames;
        Circle(frames, 20, 5).draw();
        ship.drawAt(frames, 40);
        if (KeySpace.down()) {
            shot.playOneShot(0.5);
            Print << "shot at " << frames;
        }
        if (KeyA.up()) Print << "A released at " << frames;
        if (frames == 1) Say << "go " << frames;
        if (frames == 60) System::Exit();
    }
    Print << "frames " << frames << " " << Scene::FrameCount();
}
)";

TEST_F(ScriptFrameLoop, SixtyFramesDrawPrintPlayAndReadInjectedKeys) {
    // Chooses the held keys by frame number. Space is held from 10 to 12 and again at 40, giving
    // presses at 10 and 40; A is held from 20 to 25, so its release is seen at 26.
    test::HeldKeys::Held = [](int32 frame) {
        std::set<uint32> held;
        if (frame >= 10 && frame <= 12) held.insert(KeySpace.code);
        if (frame >= 20 && frame <= 25) held.insert(KeyA.code);
        if (frame == 40) held.insert(KeySpace.code);
        return held;
    };
    const ScriptID id = build(Game);
    // Leaves only the draws of this run in the pending list that is compared below.
    m_engine.renderer().clearRecords();
    ASSERT_EQ(runMain(id), "");

    Lines draws;
    for (const DrawCall& call : m_engine.renderer().pending()) {
        if (call.kind == DrawKind::Circle) {
            draws.push_back("circle " + std::to_string(static_cast<int>(call.args[0])));
        } else if (call.kind == DrawKind::TextureRegion) {
            draws.push_back("texture " + std::to_string(call.state.texture) + " " + std::to_string(static_cast<int>(call.args[0])) +
                            " " + std::to_string(static_cast<int>(call.args[1])));
        } else {
            // Unexpected kinds are kept as entries, so an extra draw breaks the comparison instead
            // of being ignored.
            draws.push_back("other");
        }
    }
    Lines expectedDraws;
    for (int frame = 1; frame <= 60; ++frame) {
        expectedDraws.push_back("circle " + std::to_string(frame));
        // drawAt centres the 8 by 4 texture on (frame, 40), so its top left corner is (frame - 4,
        // 38); frame 1 gives -3 and 38.
        expectedDraws.push_back("texture 1 " + std::to_string(frame - 4) + " 38");
    }
    EXPECT_EQ(draws, expectedDraws);

    EXPECT_EQ(test::g_printed, (Lines{"shot at 10", "A released at 26", "shot at 40", "frames 60 60"}));
    // The sound is created once and played for both presses. Its release comes last, when shot
    // goes out of scope at the end of main.
    EXPECT_EQ(test::g_audioCalls, (Lines{"create 1 samples 4410", "playOneShot 1 0.500000 1.000000",
                                         "playOneShot 1 0.500000 1.000000", "release 1"}));
    // The two pieces streamed to Say in frame 1 are spoken as one text, "go 1".
    EXPECT_EQ(test::g_spoken, (Lines{"go 1 0 default 0"}));
    // The call after Exit ends the loop before it updates anything.
    EXPECT_EQ(test::HeldKeys::Frames, 60);
}

TEST_F(ScriptFrameLoop, SayUsesTheDefaultLanguage) {
    const ScriptID id = build(R"(
void main() {
    TextToSpeech::SetDefaultLanguage(LanguageCode::Japanese);
    Say << "konnichiwa";
    SayBuffer@ untouched = SayBuffer();
    @untouched = null;
    const bool plain = TextToSpeech::Speak("hello");
    const bool english = TextToSpeech::Speak("hello", LanguageCode::EnglishUS);
    Print << plain << " " << english;
}
)");
    ASSERT_EQ(runMain(id), "");
    // After the text come the language of the call, 0 when none was given, and the default, 1041
    // for Japanese. Dropping the unused SayBuffer still speaks, with an empty text. Naming English
    // changes that one call to 1033 and leaves the default alone.
    EXPECT_EQ(test::g_spoken, (Lines{"konnichiwa 0 default 1041", " 0 default 1041", "hello 0 default 1041",
                                     "hello 1033 default 1041"}));
    EXPECT_EQ(test::g_printed, (Lines{"true true"}));
}

TEST_F(ScriptFrameLoop, UpdateCallbackThatSaysNoEndsTheLoopWithoutAStep) {
    const ScriptID id = build(R"(
void main() {
    Print << System::Update() << " " << System::Update();
}
)");
    int calls = 0;
    // The callback answers true on its first call (1 < 2) and false on its second (2 < 2). The
    // refused Update returns before stepping, so two calls give one frame.
    m_engine.host().setSystemUpdateCallback(id, [&calls] { return ++calls < 2; });
    ASSERT_EQ(runMain(id), "");
    EXPECT_EQ(test::g_printed, (Lines{"true false"}));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(test::HeldKeys::Frames, 1);
}

TEST_F(ScriptFrameLoop, ContextThatNamesNoScriptStillSteps) {
    const ScriptID id = build("void main() { Print << System::Update(); }");
    m_engine.host().setSystemUpdateCallback(id, [] { return false; });
    // A context created directly on the engine carries no script record. The callback set above
    // would refuse the update, but it cannot be reached from here, so Update steps once and
    // returns true.
    AngelScript::asIScriptContext* bare = m_engine.host().getEngine()->CreateContext();
    ASSERT_EQ(bare->GetUserData(detail::ScriptRecordUserData), nullptr);
    EXPECT_EQ(runMain(id, bare), "");
    // CreateContext gives the caller a reference, which is returned here once the run is over.
    bare->Release();
    EXPECT_EQ(test::g_printed, (Lines{"true"}));
    EXPECT_EQ(test::HeldKeys::Frames, 1);
}

TEST_F(ScriptFrameLoop, UpdateClearsTheFrameSlot) {
    const ScriptID id = build("void main() { System::Update(); }");
    AngelScript::asIScriptContext* context = m_engine.host().getModule(id)->context;
    int target = 0;
    void* slot = &target;
    // The user data is the address of a pointer, not the pointer itself, so Update can set slot to
    // null through it.
    context->SetUserData(&slot, detail::FrameSlotUserData);
    EXPECT_EQ(runMain(id), "");
    // slot is a local while the context belongs to the module, so the address is removed before it
    // dangles.
    context->SetUserData(nullptr, detail::FrameSlotUserData);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(ScriptFrameLoop, TargetFrameRateThroughScriptOptionals) {
    // Both an empty Optional and none clear the target rate. It is set to 60 in between, so that
    // none has a value to clear and the last false is not left over from the earlier reset.
    const ScriptID id = build(R"(
void main() {
    Graphics::SetTargetFrameRateHz(Optional<double>(30.0));
    Optional<double> set = Graphics::GetTargetFrameRateHz();
    Print << set.has_value() << " " << set.value();
    Graphics::SetTargetFrameRateHz(Optional<double>());
    Print << Graphics::GetTargetFrameRateHz().has_value();
    Graphics::SetTargetFrameRateHz(Optional<double>(60.0));
    Graphics::SetTargetFrameRateHz(none);
    Print << Graphics::GetTargetFrameRateHz().has_value();
}
)");
    ASSERT_EQ(runMain(id), "");
    EXPECT_EQ(test::g_printed, (Lines{"true 30", "false", "false"}));
}

} // namespace script_frame_loop_test
} // namespace hvn
