// The frame step (System::Update) against stand-in subsystems that record what is asked of them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/engine/engine_logger.hpp"
#include "framework/core/engine/engine_profiler.hpp"
#include "framework/core/engine/engine_system.hpp"
#include "framework/core/api/profiler.hpp"
#include "framework/core/api/system.hpp"
#include "tests/framework/core/engine_test_support.hpp"
#include "tests/framework/core/stub_window.hpp"
#include "tests/framework/core/null_subsystems.hpp"

namespace hvn {
namespace system_update_test {

using Calls = std::vector<std::string>;
// Global because the engine creates the fakes through its factories and owns the pointers, so a
// test has no handle to ask them what happened. Tests clear it between steps and compare the rest,
// which makes both the order and the number of calls part of what is checked.
Calls g_calls;
// What FakeGraphics::present() answers; false plays a lost device. The fixture constructor sets it
// back to true, so a test that leaves it false can't affect the next one.
bool g_presentSucceeds = true;

void Call(std::string name) {
    g_calls.push_back(std::move(name));
}

class FakeWindow final : public test::StubWindow {
    void show(bool visible) override { Call(visible ? "window.show" : "window.hide"); }
    void update() override { Call("window.update"); }
};
// present() records itself before answering, so a failed present still shows up in the call list.
class FakeGraphics final : public test::StubGraphics {
    bool present() override {
        Call("graphics.present");
        return g_presentSucceeds;
    }
    void clear() override { Call("graphics.clear"); }
    void flush() override { Call("graphics.flush"); }
};
// Records draw() alone; the empty overrides are there because the interface demands them, and a
// call to them leaves no trace in g_calls.
class FakePrint final : public IHalvernPrint {
    void init() override {}
    void draw() override { Call("print.draw"); }
    void write(const String&) override {}
    void clear() override {}
    void showUnhandledEditingText(const String&) override {}
};
class FakeCursor final : public test::NullCursor {
    void update() override { Call("cursor.update"); }
    void applyStyleImmediately(int32 style) override { Call("cursor.style " + std::to_string(style)); }
};
// Serves both the gamepad and the XInput slot through its base class. Both record the same text,
// so one complete step yields two identical "pad.update" entries, and tests count 2 rather than 1.
template <class Null>
class FakePad final : public Null {
    // The flag becomes part of the recorded text, which lets tests see on which step a device
    // change was passed on.
    void update(bool deviceChanged) override { Call(std::string("pad.update ") + (deviceChanged ? "new" : "known")); }
};
// A subsystem whose per-frame update is recorded under `name`.
template <class Interface, const char* Name>
class FakeUpdated final : public Interface {
    void init() override {}
    void update() override { Call(Name); }
};
// The state queries report an idle keyboard, so no key press can come from here; tests inject
// input with reportUserActions() instead.
template <const char* Name>
class FakeKeyboard final : public IHalvernKeyboard {
    void init() override {}
    void update() override { Call(Name); }
    bool down(uint32) const override { return false; }
    bool pressed(uint32) const override { return false; }
    bool up(uint32) const override { return false; }
    Duration pressedDuration(uint32) const override { return Duration{0.0}; }
};
template <const char* Name>
class FakeTextInput final : public IHalvernTextInput {
    void init() override {}
    void update() override { Call(Name); }
    void pushChar(char32_t) override {}
    const String& getChars() const override { return m_text; }
    const String& getEditingText() override { return m_text; }
    void enableIME(bool) override {}
    const Array<String>& getCandidates() const override { return m_candidates; }
    std::pair<int32, int32> getEditingTextRange() const override { return {0, 0}; }
    // Members rather than temporaries, because getChars(), getEditingText() and getCandidates()
    // return references that must outlive the call.
    String m_text;
    Array<String> m_candidates;
};
template <const char* Name>
class FakeMouse final : public IHalvernMouse {
    void init() override {}
    void update() override { Call(Name); }
    bool down(uint32) const override { return false; }
    bool pressed(uint32) const override { return false; }
    bool up(uint32) const override { return false; }
    Duration pressedDuration(uint32) const override { return Duration{0.0}; }
    const MouseWheel& wheel() const override { return m_wheel; }
    void onScroll(double, double) override {}
    MouseWheel m_wheel;
};
template <const char* Name>
class FakeDragDrop final : public test::NullDragDrop {
    void update() override { Call(Name); }
};
template <const char* Name>
class FakeLicense final : public test::NullLicenseManager {
    void update() override { Call(Name); }
};
template <const char* Name>
class FakeAsset final : public test::NullAsset {
    void update() override { Call(Name); }
};
template <const char* Name>
class FakeEffect final : public test::NullEffect {
    void update() override { Call(Name); }
};

// Named arrays are needed because a string literal can't be a template argument of type const
// char*. Each text must match its entry in StepCalls.
constexpr char AssetUpdate[] = "asset.update";
constexpr char KeyboardUpdate[] = "keyboard.update";
constexpr char MouseUpdate[] = "mouse.update";
constexpr char TextInputUpdate[] = "textinput.update";
constexpr char DragDropUpdate[] = "dragdrop.update";
constexpr char LicenseUpdate[] = "license.update";
constexpr char CaptureUpdate[] = "capture.update";
constexpr char EffectUpdate[] = "effect.update";

// Starts from the default factories and replaces a selection, so whatever is not assigned below,
// the system under test among it, keeps its real implementation.
HalvernEngine::Factories RecordingFactories() {
    HalvernEngine::Factories f = HalvernEngine::DefaultFactories();
    f.createWindow = []() -> IHalvernWindow* { return new FakeWindow; };
    f.createGraphics = []() -> IHalvernGraphics* { return new FakeGraphics; };
    f.createPrint = []() -> IHalvernPrint* { return new FakePrint; };
    f.createCursor = []() -> IHalvernCursor* { return new FakeCursor; };
    f.createGamepad = []() -> IHalvernGamepad* { return new FakePad<test::NullGamepad>; };
    f.createXInput = []() -> IHalvernXInput* { return new FakePad<test::NullXInput>; };
    f.createAsset = []() -> IHalvernAsset* { return new FakeAsset<AssetUpdate>; };
    f.createKeyboard = []() -> IHalvernKeyboard* { return new FakeKeyboard<KeyboardUpdate>; };
    f.createMouse = []() -> IHalvernMouse* { return new FakeMouse<MouseUpdate>; };
    f.createTextInput = []() -> IHalvernTextInput* { return new FakeTextInput<TextInputUpdate>; };
    f.createDragDrop = []() -> IHalvernDragDrop* { return new FakeDragDrop<DragDropUpdate>; };
    f.createLicenseManager = []() -> IHalvernLicenseManager* { return new FakeLicense<LicenseUpdate>; };
    f.createScreenCapture = []() -> IHalvernScreenCapture* {
        return new FakeUpdated<IHalvernScreenCapture, CaptureUpdate>;
    };
    f.createEffect = []() -> IHalvernEffect* { return new FakeEffect<EffectUpdate>; };
    // A real CLogger, not a recorder: the tests compare the lines it writes, which the fixture
    // collects from stderr.
    f.createLogger = []() -> IHalvernLogger* {
        auto* logger = new CLogger;
        logger->setOutputLevel(2);
        return logger;
    };
    return f;
}

// What one complete step asks of the subsystems after the first.
const Calls StepCalls = {"print.draw",       "graphics.flush",   "graphics.present", "window.update",
                         "graphics.clear",   "asset.update",     "cursor.update",    "pad.update known",
                         "pad.update known", "keyboard.update",  "mouse.update",     "textinput.update",
                         "dragdrop.update",  "license.update",   "capture.update",   "effect.update"};

// An initialised engine of recording stand-ins, with the log collected.
class SystemInitTest : public testing::Test {
protected:
    // Builds the engine before the body runs, so calls recorded during construction are dropped by
    // the clear() ahead of init(). The check on init() uses EXPECT because ASSERT macros contain a
    // return statement that doesn't compile in a constructor.
    SystemInitTest() : m_engine(RecordingFactories()), m_system(*m_engine.getSystem()) {
        test::UseHeadlessMessageBoxes();
        g_presentSucceeds = true;
        g_calls.clear();
        m_system.init();
        EXPECT_EQ(g_calls, Calls{"cursor.update"}); // once, at the end of init
        g_calls.clear();
    }

    // Log lines since the last call, without time stamps.
    Calls logLines() {
        Calls lines = m_capture->take();
        // A fresh capture replaces the one just read, so the next call returns later lines only.
        m_capture.emplace();
        return lines;
    }

    // Declared ahead of m_engine on purpose: members are built in declaration order and destroyed
    // in reverse, so output from the engine's construction and destruction is captured too. Being
    // optional lets logLines() restart it in place.
    std::optional<test::StderrCapture> m_capture{std::in_place};
    HalvernEngine m_engine;
    // Refers into m_engine, so it has to stay declared after it.
    IHalvernSystem& m_system;
};

// The same after the first step, which shows the window.
class SystemUpdateTest : public SystemInitTest {
protected:
    // Takes the one-time window calls out of the way and drains the log, so each test starts from
    // a steady state in which a step records exactly StepCalls. A failed ASSERT here makes gtest
    // skip the test body.
    void SetUp() override {
        ASSERT_TRUE(System::Update());
        g_calls.clear();
        logLines();
    }
};

TEST_F(SystemInitTest, FirstStepShowsTheWindow) {
    EXPECT_TRUE(System::Update());
    // The one-time calls come before the regular ones; the second step below must not repeat them.
    Calls expected{"window.show", "cursor.style 0"};
    expected.insert(expected.end(), StepCalls.begin(), StepCalls.end());
    EXPECT_EQ(g_calls, expected);
    g_calls.clear();
    EXPECT_TRUE(System::Update());
    EXPECT_EQ(g_calls, StepCalls);
}

TEST_F(SystemUpdateTest, UserActionsAndTriggers) {
    struct Case {
        uint32 reported;
        uint32 triggers;
        bool goesOn;
        const char* line; // logged when the loop ends
    };
    // A step ends the loop when a reported action is among the triggers. Default covers the close
    // button and Escape but not deactivation. With close and Escape reported together, a single
    // line is logged and close wins. ExitRequested stops the loop even with triggers set to None,
    // where a close click is ignored.
    const Case cases[] = {
        {UserAction::WindowDeactivated, UserAction::Default, true, nullptr},
        {UserAction::CloseButtonClicked, UserAction::Default, false,
         "[info] 🚪 System::Update(): `UserAction::CloseButtonClicked` has occurred"},
        {UserAction::CloseButtonClicked | UserAction::EscapeKeyDown, UserAction::Default, false,
         "[info] 🚪 System::Update(): `UserAction::CloseButtonClicked` has occurred"},
        {UserAction::EscapeKeyDown | UserAction::AnyKeyDown, UserAction::Default, false,
         "[info] 🚪 System::Update(): `UserAction::EscapeKeyDown` has occurred"},
        {UserAction::AnyKeyDown, UserAction::AnyKeyOrMouseDown, false,
         "[info] 🚪 System::Update(): `UserAction::AnyKeyDown` has occurred"},
        {UserAction::MouseButtonDown, UserAction::AnyKeyOrMouseDown, false,
         "[info] 🚪 System::Update(): `UserAction::MouseButtonDown` has occurred"},
        {UserAction::WindowDeactivated, UserAction::WindowDeactivated, false,
         "[info] 🚪 System::Update(): `UserAction::WindowDeactivated` has occurred"},
        {UserAction::CloseButtonClicked, UserAction::None, true, nullptr},
        {System::ExitRequested, UserAction::None, false, "[info] 🚪 System::Update(): System::Exit() has been called"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reported " << c.reported << ", triggers " << c.triggers);
        System::SetTerminationTriggers(c.triggers);
        EXPECT_EQ(System::GetTerminationTriggers(), c.triggers);
        // Read afresh for each row, since rows that go on advance the counter.
        const uint64 frames = m_system.getSystemFrameCount();
        m_system.reportUserActions(c.reported);
        EXPECT_EQ(System::Update(), c.goesOn);
        // Holds the full reported set, including bits that trigger nothing, and nothing left over
        // from the previous row.
        EXPECT_EQ(System::GetUserActions(), c.reported);
        // The step that ends the loop is not counted as a frame.
        EXPECT_EQ(m_system.getSystemFrameCount(), frames + (c.goesOn ? 1 : 0));
        const Calls lines = logLines();
        if (c.line) {
            EXPECT_EQ(lines, Calls{c.line});
        } else {
            EXPECT_TRUE(lines.empty());
        }
        // Needed after a row that ended the loop, otherwise the next Update() would return false
        // without doing a step.
        System::RearmUpdate();
    }
}

TEST_F(SystemUpdateTest, StaysDisarmedUntilRearmed) {
    System::Exit();
    EXPECT_FALSE(System::Update());
    // The exit request is noticed after present: the finished frame still reaches the screen,
    // while window.update and everything behind it are skipped.
    EXPECT_EQ(g_calls, (Calls{"print.draw", "graphics.flush", "graphics.present"}));
    g_calls.clear();

    const uint64 frames = m_system.getSystemFrameCount();
    m_system.reportUserActions(UserAction::CloseButtonClicked); // waits for the next real step
    EXPECT_FALSE(System::Update());
    EXPECT_FALSE(System::Update());
    // While disarmed, Update() returns false without touching a recorded subsystem.
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(m_system.getSystemFrameCount(), frames);

    System::RearmUpdate();
    EXPECT_FALSE(System::Update()); // the close request reported while disarmed
    System::RearmUpdate();
    EXPECT_TRUE(System::Update()); // Exit was consumed by the first step
    // Of the four calls since the counter was read, two were disarmed and one was ended by the
    // close request, so one frame is added.
    EXPECT_EQ(m_system.getSystemFrameCount(), frames + 1);
}

TEST_F(SystemUpdateTest, LostDeviceEndsTheLoopBeforeUserActionsAreTaken) {
    g_presentSucceeds = false;
    const int32 userFrames = m_system.getUserFrameCount();
    // Deactivation is not among the default triggers, so it can't be the reason for the false
    // below; the failed present is.
    m_system.reportUserActions(UserAction::WindowDeactivated);
    EXPECT_FALSE(System::Update());
    // Still the empty set from the fixture's step: the reported action stays pending and is
    // delivered by the next successful step, as checked further down.
    EXPECT_EQ(System::GetUserActions(), 0u);
    EXPECT_EQ(m_system.getUserFrameCount(), userFrames);

    g_presentSucceeds = true;
    System::RearmUpdate();
    EXPECT_TRUE(System::Update());
    EXPECT_EQ(System::GetUserActions(), UserAction::WindowDeactivated);
    EXPECT_EQ(m_system.getUserFrameCount(), userFrames + 1);
}

TEST_F(SystemUpdateTest, FrameCountersCountCompleteSteps) {
    m_system.setUserFrameCount(100);
    const uint64 frames = m_system.getSystemFrameCount();
    EXPECT_TRUE(System::Update());
    EXPECT_TRUE(System::Update());
    System::Exit();
    EXPECT_FALSE(System::Update());
    // 100 plus two complete steps; the third, ended by Exit(), adds nothing to either counter.
    EXPECT_EQ(m_system.getUserFrameCount(), 102);
    EXPECT_EQ(m_system.getSystemFrameCount(), frames + 2);
}

TEST_F(SystemUpdateTest, DeltaTimeIsClamped) {
    // The fixture's first step had no previous frame: delta 0.
    SceneTime& scene = m_system.getSceneTime();
    EXPECT_EQ(scene.deltaTime, 0.0);
    EXPECT_EQ(scene.time, 0.0);
    EXPECT_EQ(scene.maxDeltaTime, 0.1);

    // The 5 ms sleep guarantees an elapsed time above this 1 ms limit. The clamp then yields the
    // limit itself, so the exact comparison of doubles below is sound.
    scene.maxDeltaTime = 0.001;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(System::Update());
    EXPECT_EQ(scene.deltaTime, 0.001);
    EXPECT_EQ(scene.time, 0.001);

    // A limit far beyond any real frame time turns clamping off in effect, so the measured time
    // comes through.
    scene.maxDeltaTime = 1e9;
    EXPECT_TRUE(System::Update());
    EXPECT_GT(scene.deltaTime, 0.0);
    EXPECT_LT(scene.deltaTime, 1e9);
    // Scene time is the sum of the clamped deltas: 0.001 from the step before plus this one.
    EXPECT_DOUBLE_EQ(scene.time, 0.001 + scene.deltaTime);
}

TEST_F(SystemUpdateTest, DeviceChangeReachesThePadsOnce) {
    m_system.onDeviceChange();
    System::Exit(); // a cut-short step leaves the flag for the next complete one
    EXPECT_FALSE(System::Update());
    System::RearmUpdate();
    g_calls.clear();
    EXPECT_TRUE(System::Update());
    // One entry each from the gamepad and the XInput fake.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "pad.update new"), 2);
    g_calls.clear();
    EXPECT_TRUE(System::Update());
    // The flag was used up by the previous step, so both pads are back to "known".
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "pad.update known"), 2);
    // Looks for the line among others, because the step ended by Exit() has logged as well.
    EXPECT_TRUE(test::ContainsInOrder(logLines(), {"[trace] CSystem::onDeviceChange()"}));
}

TEST_F(SystemUpdateTest, AssetChurnInEveryFrameEndsTheLoop) {
    // Starts at 1 to run WarningFrames - 1 churning steps, all of which must pass. With a limit of
    // 30 that is 29 steps, and the one after the loop is the 30th, which ends it.
    for (size_t frame = 1; frame < CProfiler::WarningFrames; ++frame) {
        Profiler::CountAssetCreation();
        Profiler::CountAssetRelease();
        ASSERT_TRUE(System::Update()) << frame;
    }
    Profiler::CountAssetCreation();
    Profiler::CountAssetRelease();
    const uint64 frames = m_system.getSystemFrameCount();
    EXPECT_FALSE(System::Update());
    EXPECT_EQ(m_system.getSystemFrameCount(), frames);
    const std::string warning =
        "🔥 Assets have been created and released every frame. Set Profiler::EnableAssetCreationWarning(false) to "
        "suppress this assertion.";
    // The same text must appear twice and in this order: first as an error line, then under the
    // report title.
    EXPECT_TRUE(test::ContainsInOrder(logLines(), {"[error] " + warning, "Asset creation report: " + warning}));
}

TEST_F(SystemUpdateTest, AssetChurnIsAllowedWhenTheWarningIsOff) {
    Profiler::EnableAssetCreationWarning(false);
    // Twice the limit, so with the warning left on the loop would stop halfway.
    for (size_t frame = 0; frame < 2 * CProfiler::WarningFrames; ++frame) {
        Profiler::CountAssetCreation();
        Profiler::CountAssetRelease();
        ASSERT_TRUE(System::Update()) << frame;
    }
}

TEST_F(SystemUpdateTest, AFrameWithoutCreationRestartsTheCount) {
    // With a limit of 30 the quiet frame is 25. Frames 0 to 24 give 25 churning steps, too few to
    // stop; frame 25 resets the count; frames 26 to 55 give 30 more, so the stop comes at 55 = 25
    // + 30. Without the reset it would come at about frame 30.
    const size_t quietFrame = CProfiler::WarningFrames - 5;
    // Zero doubles as "not stopped yet" and keeps the loop going; the upper bound ends it if no
    // stop ever comes.
    size_t firstStop = 0;
    for (size_t frame = 0; frame < 3 * CProfiler::WarningFrames && firstStop == 0; ++frame) {
        // The release is counted even on the quiet frame, so a missing creation alone is enough to
        // break the run.
        if (frame != quietFrame) Profiler::CountAssetCreation();
        Profiler::CountAssetRelease();
        if (!System::Update()) firstStop = frame;
    }
    // Thirty churning frames are needed after the quiet one.
    EXPECT_EQ(firstStop, quietFrame + CProfiler::WarningFrames);
}

} // namespace system_update_test
} // namespace hvn
