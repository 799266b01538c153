// The whole engine life in-process: RunEngine with the real subsystems (and a few stand-ins).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/engine/engine_logger.hpp"
#include "framework/core/engine/entry_point.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/engine/fatal_signal.hpp"
#include "framework/core/engine/stuck_end.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/api/message_box.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/api/system.hpp"
#include "framework/graphics/renderer2d_d3d11.hpp"
#include "sys/win/debug_output.hpp"
#include "sys/win/process_thread.hpp"
#include "tests/framework/core/null_subsystems.hpp"
#include "sys/xaudio2/xaudio2.hpp"
#include "tests/framework/core/engine_test_support.hpp"
#include "tests/support/death_test_deadline.hpp"

namespace hvn {
namespace engine_life_test {

using test::ContainsInOrder;
using Lines = std::vector<std::string>;

std::function<void()> g_main;
void TestMain() {
    g_main();
}

// Every kind logged, so that the trace lines of the life cycle show. The audio output is the
// offline one, so the XAudio2 back-end is taken whether or not a sound device opens.
HalvernEngine::Factories VerboseFactories() {
    sys::xaudio2::SetOutputDriver("offline");
    HalvernEngine::Factories factories = HalvernEngine::DefaultFactories();
    factories.createLogger = []() -> IHalvernLogger* {
        auto* logger = new CLogger;
        logger->setOutputLevel(2);
        return logger;
    };
    return factories;
}

struct EngineRun {
    int exitCode;
    Lines lines;
};

class EngineLifeTest : public testing::Test {
protected:
    void SetUp() override { test::UseHeadlessMessageBoxes(); }

    EngineRun run(const HalvernEngine::Factories& factories, std::function<void()> main,
                  const detail::EndWatchLimits& endLimits = {}) {
        g_main = std::move(main);
        test::StderrCapture capture;
        const int exitCode = detail::RunEngine(factories, &TestMain, endLimits);
        EXPECT_EQ(HalvernEngine::instance, nullptr);
        return {exitCode, capture.take()};
    }

    static std::filesystem::path logFile() {
        return (FileSystem::BaseName(FileSystem::ModulePath()) + U"_log.html").toUTF8();
    }
    static bool logFileExists() { return std::filesystem::exists(logFile()); }
    static std::string logText() {
        std::ifstream in(logFile());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // What the watch writes when it ends a process whose Main is stuck.
    static constexpr char kStuckEndLine[] =
        "did not end within 1 s of the request to end: the process ends with status 1";

    // In a death test's child, the folder of the test that waits for it.
    static void enterTheWaitingTestsFolder() {
        std::error_code error;
        std::filesystem::current_path(std::filesystem::read_symlink("/proc/" + std::to_string(::getppid()) + "/cwd"), error);
        if (!error) return;
        std::fprintf(stderr, "the death test's child cannot work in its parent's folder: %s\n", error.message().c_str());
        ::_exit(125);
    }

    // The body of a death-test child: the engine on TestMain, the child's status RunEngine's. Far
    // beyond every bound of the watch, a child still running has hung and is ended, saying so
    // (the test then fails on its status). The child is the test program started again, which ran
    // the test's set-up in a folder of its own: the engine runs in the folder of the test that
    // waits for it, where that test made the files the case needs and reads what the engine wrote.
    static void runEngineInChild(const HalvernEngine::Factories& factories) {
        test::EndChildAfter("the engine in the death test's child");
        enterTheWaitingTestsFolder();
        ::_exit(detail::RunEngine(factories, &TestMain));
    }

    // Removes the log file, then runs in a death-test child a Main that calls beforeSignal, raises
    // an end signal and never returns; expects the watch to end the child with status 1 and its
    // line on stderr.
    static void expectStuckEnd(std::function<void()> beforeSignal) {
        std::filesystem::remove(logFile());
        g_main = [beforeSignal = std::move(beforeSignal)] {
            beforeSignal();
            raise(SIGTERM);
            for (;;) System::Sleep(1000);
        };
        EXPECT_EXIT(runEngineInChild(VerboseFactories()), testing::ExitedWithCode(1), kStuckEndLine);
    }

    test::ScopedWorkingDirectory m_directory;
};

// Subsystems in CSystem::init's order (graphics brings up shader, texture and 2D renderer).
const std::vector<std::string> InitOrder = {
    "CCPU", "CProfiler", "CImageFormat", "CObjectDetection", "CWindow", "CCursor", "CKeyboard", "CMouse",
    "CGamepad", "CXInput", "CTextInput", "CTextToSpeech", "CClipboard", "CDragDrop", "CCodec", "CAudioFormat",
    "CAudio_X28", "CFFT", "CNetwork", "CToastNotification", "CGraphics_D3D11", "CShader_D3D11",
    "CTexture_D3D11", "CRenderer2D_D3D11", "CScreenCapture", "CFont", "CSDFFont", "CGUI", "CEffect", "CPrint",
    "CAsset"};

// Classes in slot order that log a destructor line before the logger goes.
const std::vector<std::string> DestroyOrder = {
    "CAsset", "CScript", "CPrint", "CEffect", "CGUI", "CSDFFont", "CFont", "CScreenCapture",
    "CRenderer2D_D3D11", "CTexture_D3D11", "CShader_D3D11", "CGraphics_D3D11", "CToastNotification",
    "CNetwork", "CFFT", "CAudio_X28", "CSoundFont", "CAudioFormat", "CCodec", "CDragDrop", "CClipboard",
    "CTextToSpeech", "CTextInput", "CXInput", "CGamepad", "CMouse", "CKeyboard", "CCursor", "CConsole",
    "CWindow", "CObjectDetection", "CImageFormat", "CProfiler", "CCPU"};

Lines InitLines(size_t count) {
    Lines lines;
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = InitOrder[i];
        lines.push_back("[trace] " + name + "::init()");
        // Graphics reports itself initialised after the three it brings up.
        // The asset registry, the codec and the gamepads name themselves otherwise.
        if (name == "CAsset") {
            lines.push_back("[info] ℹ️ Asset initialized");
        } else if (name == "CCodec") {
            lines.push_back("[info] ℹ️ Codec_MF initialized");
        } else if (name == "CGamepad") {
            lines.push_back("[info] ℹ️ Gamepad initialized");
        } else if (name != "CGraphics_D3D11") {
            lines.push_back("[info] ℹ️ " + name + " initialized");
        }
    }
    return lines;
}

Lines DestroyLines() {
    Lines lines;
    for (const std::string& name : DestroyOrder) lines.push_back("[trace] " + name + "::~" + name + "()");
    return lines;
}

Lines Concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(EngineLifeTest, MainThatStepsThreeFramesAndExits) {
    uint64 framesSeen = 0;
    bool stepAfterExit = true;
    const EngineRun result = run(VerboseFactories(), [&] {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(System::Update());
        framesSeen = HalvernEngine::instance->getSystem()->getSystemFrameCount();
        System::Exit();
        stepAfterExit = System::Update();
    });

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(framesSeen, 3u);
    EXPECT_FALSE(stepAfterExit);
    EXPECT_TRUE(ContainsInOrder(
        result.lines,
        Concat({{"[trace] WinMain", "[trace] Halvern for Windows", "[trace] CSystem::init()",
                 "[info] ⌛ Preparing for setup...", "[info] ℹ️ Halvern Engine version 0.4.3.1 (Windows Desktop)"},
                InitLines(InitOrder.size()),
                {"[info] ✅ Halvern engine setup completed", "[trace] MainThread", "[trace] CScript::init()",
                 "[info] ℹ️ CScript initialized", "[info] 🚪 System::Update(): System::Exit() has been called"},
                DestroyLines()})));
    EXPECT_TRUE(ContainsInOrder(result.lines, {"[trace] CConsole::~CConsole()", "[info] ✅ Halvern engine has terminated"}));
    EXPECT_FALSE(logFileExists());
}

class FailingNetwork final : public test::NullNetwork {
public:
    static inline std::function<void()> s_fail;

    void init() override {
        detail::LogInitStarted(U"CNetwork");
        s_fail();
    }

private:
    detail::SubsystemLog m_log{U"CNetwork"};
};

// A subsystem that cannot start ends the start, logged and shown once: through EngineError, as
// subsystems report it, or any other error of the framework's (a path no caller was ready for).
TEST_F(EngineLifeTest, SubsystemThatCannotStart) {
    struct Case {
        std::function<void()> fail;
        std::string message;
    };
    const Case cases[] = {
        {[] { throw EngineError(U"WSAStartup() failed"); }, "EngineError: WSAStartup() failed"},
        {[] { throw FileSystemError(U"\"/x\" is a link loop"); }, "Error: \"/x\" is a link loop"},
        // An allocation that fails in a set-up (a font's copy under a small address space).
        {[] { throw std::bad_alloc(); },
         "Error: the memory the engine's set-up asked for could not be had (std::bad_alloc)"},
        {[] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
         std::string("Error: ") + std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)).what()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::filesystem::remove(logFile());
        FailingNetwork::s_fail = c.fail;
        HalvernEngine::Factories factories = VerboseFactories();
        factories.createNetwork = []() -> IHalvernNetwork* { return new FailingNetwork; };
        bool mainRan = false;
        const EngineRun result = run(factories, [&] { mainRan = true; });

        EXPECT_EQ(result.exitCode, -1);
        EXPECT_FALSE(mainRan);
        EXPECT_TRUE(ContainsInOrder(result.lines, Concat({InitLines(18),
                                                          {"[trace] CNetwork::init()", "[error] " + c.message,
                                                           "Application Error: " + c.message},
                                                          DestroyLines()})));
        for (const std::string& line : result.lines) {
            EXPECT_NE(line, "[trace] CToastNotification::init()");
            EXPECT_NE(line, "[trace] MainThread");
        }
        EXPECT_EQ(std::count(result.lines.begin(), result.lines.end(), "[error] " + c.message), 1);
        ASSERT_TRUE(logFileExists());
    }
}

// A script host that records whether it was shut down.
class RecordingScript final : public IHalvernScript {
public:
    static inline bool s_initResult = true;
    static inline bool s_initThrows = false;
    static inline bool s_shutDown = false;
    static inline bool s_fullscreenAtShutdown = false;

    bool init() override {
        if (s_initThrows) throw std::runtime_error("script engine");
        return s_initResult;
    }
    void shutdown() override {
        s_shutDown = true;
        s_fullscreenAtShutdown = HalvernEngine::instance->getWindow()->getState().fullscreen;
    }

    // The rest of the host is not used by the application thread.
    ScriptID createFromCode(const String&, int32) override { return 0; }
    ScriptID createFromFile(const FilePath&, int32) override { return 0; }
    void release(ScriptID) override {}
    AngelScript::asIScriptFunction* getFunction(ScriptID, const String&) override { return nullptr; }
    std::shared_ptr<ScriptModuleData> getModule(ScriptID) override { return nullptr; }
    bool compiled(ScriptID) override { return false; }
    void setSystemUpdateCallback(ScriptID, const std::function<bool()>&) override {}
    bool reload(ScriptID, int32) override { return false; }
    const FilePath& path(ScriptID) override { return m_path; }
    Array<String> retrieveMessages() override { return {}; }
    const Array<String>& getMessages(ScriptID) override { return m_messages; }
    const std::function<bool()>& getSystemUpdateCallback(ScriptID) override { return m_callback; }
    AngelScript::asIScriptEngine* getEngine() override { return nullptr; }

private:
    FilePath m_path;
    Array<String> m_messages;
    std::function<bool()> m_callback;
};

HalvernEngine::Factories WithRecordingScript(bool initResult, bool initThrows = false) {
    RecordingScript::s_initResult = initResult;
    RecordingScript::s_initThrows = initThrows;
    RecordingScript::s_shutDown = false;
    HalvernEngine::Factories factories = VerboseFactories();
    factories.createScript = []() -> IHalvernScript* { return new RecordingScript; };
    return factories;
}

TEST_F(EngineLifeTest, ErrorsEscapingMainAreShown) {
    struct Case {
        const char* name;
        std::function<void()> main;
        Lines shown;    // the box, as printed without a display
        Lines logged;   // the error entries
        bool filtered;  // reported through the exception filter
    };
    const std::vector<Case> cases = {
        {"Error", [] { throw Error(U"bad value"); }, {"Application Error: Error:\\nbad value"},
         {"[error] 🛑 Error:\\nbad value"}, false},
        {"EngineError", [] { throw EngineError(U"no device"); }, {"Application Error: Error:\\nno device"},
         {"[error] 🛑 Error:\\nno device"}, false},
        {"ParseError", [] { throw ParseError(U"1.2.3"); }, {"Application Error: Error:\\n1.2.3"},
         {"[error] 🛑 Error:\\n1.2.3"}, false},
        {"format_error", [] { throw fmt::format_error("invalid format string"); },
         {"Application Error: Error occured in _fmt :\\ninvalid format string"},
         {"[error] 🛑 Error occured in _fmt :\\ninvalid format string"}, false},
        {"runtime_error", [] { throw std::runtime_error("boom"); },
         {"Application Error: std::runtime_error:\\nboom"}, {"[error] 🛑 std::runtime_error:\\nboom"}, false},
        {"bad_alloc", [] { throw std::bad_alloc(); },
         {"Application Error: Application terminated due to an exception `Unknown Exception`"},
         {"[error] ❌ std::bad_alloc", "[error] 🛑 Application terminated due to an exception `Unknown Exception`"}, true},
        {"BadOptionalAccess", [] { throw BadOptionalAccess(); },
         {"Application Error: Application terminated due to an exception `Unknown Exception`"},
         {"[error] 🛑 Application terminated due to an exception `Unknown Exception`"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineRun result = run(WithRecordingScript(true), [&] {
            // The handlers take the window out of full screen before they show the error.
            HalvernEngine::instance->getWindow()->setFullscreen(true, none, WindowResizeOption::ResizeSceneSize);
            c.main();
        });
        // An error that ends Main is a failure: status 1, and the HTML log says why.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(RecordingScript::s_fullscreenAtShutdown, c.filtered); // the filter leaves it as it is
        EXPECT_TRUE(ContainsInOrder(result.lines, c.shown));
        EXPECT_TRUE(ContainsInOrder(result.lines, c.logged));
        EXPECT_TRUE(RecordingScript::s_shutDown);
        EXPECT_TRUE(logFileExists());
        std::filesystem::remove(logFile());
    }
}

TEST_F(EngineLifeTest, ScriptHostThatCannotStartSkipsMain) {
    bool mainRan = false;
    const EngineRun result = run(WithRecordingScript(false), [&] { mainRan = true; });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(mainRan);
    EXPECT_FALSE(RecordingScript::s_shutDown);
    EXPECT_TRUE(ContainsInOrder(result.lines, {"[trace] MainThread", "[info] ✅ Halvern engine has terminated"}));
}

TEST_F(EngineLifeTest, ScriptHostInitThrowingIsReported) {
    bool mainRan = false;
    const EngineRun result = run(WithRecordingScript(true, true), [&] { mainRan = true; });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(mainRan);
    EXPECT_TRUE(ContainsInOrder(result.lines,
                                {"[error] 🛑 Application terminated due to an exception `Unknown Exception`"}));
}

TEST_F(EngineLifeTest, CloseRequestEndsTheLoop) {
    int frames = 0;
    const EngineRun result = run(VerboseFactories(), [&] {
        sys::win::PostCloseMessage();
        while (System::Update()) {
            // The process thread pumps every millisecond; give up long after it should have.
            if (++frames == 10000) {
                ADD_FAILURE() << "the close request never arrived";
                System::Exit();
            }
            System::Sleep(1);
        }
    });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(ContainsInOrder(result.lines, {"[trace] WM_CLOSE",
                                               "[info] 🚪 System::Update(): `UserAction::CloseButtonClicked` has occurred"}));
}

// For tests of end signals that are not about the watch: under a sanitizer their steps and
// teardown can take longer than its bounds, and the watch would end the test program.
constexpr detail::EndWatchLimits WatchStandsBy{std::chrono::minutes(10), std::chrono::minutes(10)};

// SIGTERM, SIGINT and SIGHUP are not the close button: the loop ends, stays ended after a rearm,
// and the application can tell (it then ends without asking). A close request is no signal.
TEST_F(EngineLifeTest, EndSignalsEndTheLoopForGood) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, 0}) {
        SCOPED_TRACE(signal);
        bool ending = false;
        bool stepAfterRearm = true;
        const EngineRun result = run(VerboseFactories(), [&] {
            if (signal != 0) {
                raise(signal);
            } else {
                sys::win::PostCloseMessage();
            }
            for (int frames = 0; System::Update(); ++frames) {
                // The process thread pumps every millisecond; give up long after it should have.
                if (frames == 10000) {
                    ADD_FAILURE() << "the request never arrived";
                    System::Exit();
                }
                System::Sleep(1);
            }
            ending = System::SessionEnding();
            System::RearmUpdate();
            stepAfterRearm = System::Update();
        }, WatchStandsBy);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(ending, signal != 0);
        EXPECT_EQ(stepAfterRearm, signal == 0);
        if (signal != 0) {
            EXPECT_TRUE(ContainsInOrder(result.lines, {"[info] WM_ENDSESSION",
                                                       "[info] 🚪 System::Update(): the process has been asked to end"}));
        }
    }
}

// Work between frames sees an end signal without a step (EndRequested), and still after one; a
// close request is none. Without an engine nothing is asked.
TEST_F(EngineLifeTest, EndRequestedSeesTheSignalBeforeAnyStep) {
    EXPECT_FALSE(System::EndRequested()) << "no engine";
    for (const int signal : {SIGTERM, 0}) {
        SCOPED_TRACE(signal);
        bool before = false;
        bool after = true;
        const EngineRun result = run(VerboseFactories(), [&] {
            if (signal != 0) {
                raise(signal);
                // The process thread pumps every millisecond; give up long after it should have.
                for (int waited = 0; !System::EndRequested() && waited < 10000; ++waited) System::Sleep(1);
                before = System::EndRequested();
            } else {
                sys::win::PostCloseMessage();
            }
            for (int frames = 0; System::Update() && frames < 10000; ++frames) System::Sleep(1);
            after = System::EndRequested();
        }, WatchStandsBy);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(before, signal != 0);
        EXPECT_EQ(after, signal != 0);
    }
}

// Both operands unknown to the compiler, so a real division runs; outside the undefined-behaviour
// sanitizer, which would stop the process before the processor faults.
__attribute__((no_sanitize("undefined"))) void DivideByZero() {
    volatile int dividend = 7;
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    (void)quotient;
}

// A fault inside Main: the termination line on stderr and in the HTML log, then the process ends
// at the signal (the child writes its log in the test's folder).
TEST_F(EngineLifeTest, FatalSignalIsLoggedAndEndsTheProcessAtIt) {
    struct Case {
        int signal;
        void (*fault)();
        const char* name;
    };
    const Case cases[] = {
        {SIGSEGV, [] { raise(SIGSEGV); }, "EXCEPTION_ACCESS_VIOLATION"},
        {SIGFPE, &DivideByZero, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(logFile());
        g_main = c.fault;
        const std::string line = std::string("Application terminated due to an exception `") + c.name + "`";
        EXPECT_EXIT((test::EndChildAfter("the engine at a fault"), enterTheWaitingTestsFolder(),
                     detail::RunEngine(VerboseFactories(), &TestMain)),
                    testing::KilledBySignal(c.signal), line);
        // Not asserted: a death test's child runs the loop again, the checks of the cases before
        // its own too (without their logs), and must go on to its own.
        const bool logged = logFileExists();
        EXPECT_TRUE(logged);
        if (!logged) continue;
        const std::string html = logText();
        EXPECT_NE(html.find("🛑 " + line), std::string::npos);
        EXPECT_NE(html.find("MainThread"), std::string::npos); // the lines before the fault too
    }
}

// A fault while the engine sets up (in the graphics driver's set-up, say), on the thread that
// serves the guard once Main runs: the termination line on stderr and in the HTML log all the
// same, and the process ends at the signal.
TEST_F(EngineLifeTest, FatalSignalInTheSetUpIsLoggedAndEndsTheProcessAtIt) {
    std::filesystem::remove(logFile());
    FailingNetwork::s_fail = [] { raise(SIGSEGV); };
    HalvernEngine::Factories factories = VerboseFactories();
    factories.createNetwork = []() -> IHalvernNetwork* { return new FailingNetwork; };
    g_main = [] {};
    const std::string line = "Application terminated due to an exception `EXCEPTION_ACCESS_VIOLATION`";
    EXPECT_EXIT((test::EndChildAfter("the engine at a fault in its set-up"), enterTheWaitingTestsFolder(),
                 detail::RunEngine(factories, &TestMain)),
                testing::KilledBySignal(SIGSEGV), line);
    ASSERT_TRUE(logFileExists());
    const std::string html = logText();
    EXPECT_NE(html.find("🛑 " + line), std::string::npos);
    EXPECT_NE(html.find("CNetwork"), std::string::npos); // the lines before the fault too
}

// An end signal that Main does not act on (a step that never returns): the stuck-end handler runs
// on the process thread, and when it asks, the process ends at once with status 1, the line on
// stderr and in the HTML log. Main never returns here, so only the exit can end the child.
TEST_F(EngineLifeTest, StuckMainEndsWithStatusOneWhenItsHandlerAsks) {
    expectStuckEnd([] {
        System::SetStuckEndHandler([] {
            Logger.write(LogKind::Info, U"the handler saves");
            return true;
        });
    });
    ASSERT_TRUE(logFileExists());
    const std::string html = logText();
    const std::size_t handler = html.find("the handler saves");
    ASSERT_NE(handler, std::string::npos);
    EXPECT_NE(html.find(kStuckEndLine, handler), std::string::npos);
}

// An end signal while the application is still starting (no handler yet, say a load that does not
// end): the process ends all the same, status 1, with nothing saved.
TEST_F(EngineLifeTest, StuckMainWithoutAHandlerEndsWithStatusOne) {
    expectStuckEnd([] {});
    ASSERT_TRUE(logFileExists());
    const std::string html = logText();
    EXPECT_NE(html.find(kStuckEndLine), std::string::npos);
}

// A subsystem whose set-up never returns (a driver or a device that hangs, a dead mount) after an
// end signal: the watch ends the process from the start, status 1, nothing written but its line.
class HangingNetwork final : public test::NullNetwork {
public:
    void init() override {
        raise(SIGTERM);
        // Ten seconds stand for never; the wait still ends, should the watch not act.
        System::Sleep(10'000);
    }
};

TEST_F(EngineLifeTest, SetUpThatNeverReturnsEndsAtASignal) {
    std::filesystem::remove(logFile());
    HalvernEngine::Factories factories = VerboseFactories();
    factories.createNetwork = []() -> IHalvernNetwork* { return new HangingNetwork; };
    g_main = [] {};
    EXPECT_EXIT((test::EndChildAfter("the engine whose set-up never returns"), detail::RunEngine(factories, &TestMain)),
                testing::ExitedWithCode(1),
                "did not finish starting within 1 s of the request to end: the process ends with status 1");
    EXPECT_FALSE(logFileExists());
}

// Main that returns just as the watch gives up on it (its handler asks to end): the process still
// ends with status 1, and no thread that ended without being joined is a fault of the exit
// (ThreadSanitizer would report it as a leak and make the status 66). The child is a new process,
// so that it may start threads under any sanitizer.
TEST_F(EngineLifeTest, StuckEndJustAfterMainReturnedEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::filesystem::remove(logFile());
    g_main = [] {
        static std::atomic<bool> released{false};
        System::SetStuckEndHandler([] {
            released = true;
            System::Sleep(500); // Main's thread ends meanwhile
            return true;
        });
        raise(SIGTERM);
        for (int waited = 0; !released && waited < 20'000; ++waited) System::Sleep(1);
    };
    EXPECT_EXIT(runEngineInChild(VerboseFactories()), testing::ExitedWithCode(1), kStuckEndLine);
}

// A handler that leaves the end to Main (its shutdown is under way): Main that ends within the
// grace (widened: under a sanitizer the teardown may outlast the second) ends as usual, status 0.
TEST_F(EngineLifeTest, StuckEndHandlerThatDeclinesLeavesTheEndToMain) {
    std::atomic<int> calls{0};
    const EngineRun result = run(VerboseFactories(), [&] {
        System::SetStuckEndHandler([&] {
            ++calls;
            return false;
        });
        raise(SIGTERM);
        // Every wait ends: the handler is due a second after the signal.
        for (int waited = 0; calls == 0 && waited < 20'000; ++waited) System::Sleep(1);
        System::Sleep(50); // passes after the call must not call it again
        System::SetStuckEndHandler({});
    }, detail::EndWatchLimits{std::chrono::seconds(1), std::chrono::minutes(10)});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(calls, 1);
}

// A teardown step that never ends (a subsystem that never goes, as a thread that does not stop
// would leave it), asked to end as it begins.
class NetworkThatNeverGoes final : public test::NullNetwork {
public:
    ~NetworkThatNeverGoes() override {
        raise(SIGTERM);
        for (;;) System::Sleep(1000);
    }
};

// An end under way that does not finish: when the handler has left the end to Main (its save is
// written) and Main does not return, and when Main has returned but the engine's teardown does
// not finish, the process ends all the same, the grace after the handler's time, status 1. The
// child is a new process, so that it may start threads under any sanitizer.
TEST_F(EngineLifeTest, AnEndUnderWayThatDoesNotFinishEndsAfterTheGrace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        SCOPED_TRACE("Main stuck after its handler declined");
        g_main = [] {
            System::SetStuckEndHandler([] { return false; });
            raise(SIGTERM);
            for (;;) System::Sleep(1000);
        };
        EXPECT_EXIT(runEngineInChild(VerboseFactories()), testing::ExitedWithCode(1),
                    "The application did not end within 2 s of the request to end: the process ends with status 1");
    }
    {
        SCOPED_TRACE("the teardown after Main stuck");
        HalvernEngine::Factories factories = VerboseFactories();
        factories.createNetwork = []() -> IHalvernNetwork* { return new NetworkThatNeverGoes; };
        g_main = [] {};
        EXPECT_EXIT(runEngineInChild(factories), testing::ExitedWithCode(1),
                    "The engine did not finish its shutdown within 2 s of the request to end: the process ends "
                    "with status 1");
    }
}

// A handler that does not return: Main's thread holds the process thread in a posted call that
// never ends, under the lock the handler takes (as a save under way holds the lock of what the
// handler saves). The watch does not wait for it past the grace: the process ends 2 s after the
// signal, status 1. The child is a new process, so that it may start threads under any sanitizer.
TEST_F(EngineLifeTest, StuckEndHandlerThatDoesNotReturnEndsAfterTheGrace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    g_main = [] {
        static std::mutex held;
        System::SetStuckEndHandler([] {
            const std::lock_guard lock(held);
            return true;
        });
        sys::win::RunOnProcessThread([] {
            const std::lock_guard lock(held);
            raise(SIGTERM);
            for (;;) System::Sleep(1000);
        });
    };
    EXPECT_EXIT(runEngineInChild(VerboseFactories()), testing::ExitedWithCode(1),
                "The application did not end within 2 s of the request to end: the process ends with status 1");
}

// The engine's log, except that once g_logHeld is set no line gets past it (as a logger whose lock
// a stuck thread holds).
std::atomic<bool> g_logHeld{false};

class LoggerHeldAtTheEnd final : public IHalvernLogger {
public:
    LoggerHeldAtTheEnd() { m_log.setOutputLevel(2); }
    void setOutputLevel(int32 level) override { m_log.setOutputLevel(level); }
    void write(LogKind kind, const String& text) override {
        while (g_logHeld) System::Sleep(1000);
        m_log.write(kind, text);
    }
    void writeOnce(LogKind kind, uint32 id, const String& text) override { m_log.writeOnce(kind, id, text); }
    void writeRawHTML(std::string_view utf8) override { m_log.writeRawHTML(utf8); }
    void writeFileNow() override { m_log.writeFileNow(); }

private:
    CLogger m_log;
};

// stderr a file whose writes stall (a mount whose server went away): far past the watch's bounds,
// a write that was waited for ends the child, saying so.
ssize_t StalledWrite(int, const void*, size_t) noexcept {
    System::Sleep(20'000);
    constexpr std::string_view Line = "the stalled stderr was waited for\n";
    (void)!::write(STDERR_FILENO, Line.data(), Line.size());
    ::_exit(124);
}

// The end's own steps held (the log that never returns) while stderr's writes stall: the last
// resort's line is handed to stderr's writer, which is held in its write, and nothing waits for
// it: the process ends a second later, status 1. The child is a new process, so that it may start
// threads under any sanitizer.
TEST_F(EngineLifeTest, TheLastResortDoesNotWaitForAStalledStderr) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    g_main = [] {
        sys::win::SetDebugOutputFileWrite(&StalledWrite);
        Logger.write(LogKind::Info, U"stderr stalls from here");
        System::SetStuckEndHandler([] {
            g_logHeld = true;
            return true;
        });
        raise(SIGTERM);
        for (;;) System::Sleep(1000);
    };
    HalvernEngine::Factories factories = VerboseFactories();
    factories.createLogger = []() -> IHalvernLogger* { return new LoggerHeldAtTheEnd; };
    EXPECT_EXIT(runEngineInChild(factories), testing::ExitedWithCode(1), "");
}

// The log page is written beside its path and renamed over it, at the teardown and at an end the
// watch makes: a link there (to the save, say) is replaced, not written through, and a FIFO is
// replaced, not waited on (for ever: nothing reads it). At the watch's end the page comes right
// after the handler's last-resort save, which it leaves as written.
TEST_F(EngineLifeTest, LogPageReplacesALinkOrAFifoAtItsPath) {
    const std::filesystem::path save = "score.bin";
    for (const bool atWatchEnd : {false, true}) {
        for (const bool fifo : {false, true}) {
            SCOPED_TRACE(std::string(atWatchEnd ? "the watch's end, " : "the teardown, ") + (fifo ? "FIFO" : "link"));
            std::filesystem::remove(logFile());
            std::ofstream(save, std::ios::trunc) << "rankings before";
            if (fifo) {
                ASSERT_EQ(mkfifo(logFile().c_str(), 0600), 0);
            } else {
                std::filesystem::create_symlink(save, logFile());
            }
            g_main = [atWatchEnd, save] {
                Logger.write(LogKind::Error, U"an error the page keeps");
                if (!atWatchEnd) return;
                System::SetStuckEndHandler([save] {
                    std::ofstream(save, std::ios::trunc) << "last-resort save";
                    return true;
                });
                raise(SIGTERM);
                for (;;) System::Sleep(1000);
            };
            EXPECT_EXIT(runEngineInChild(VerboseFactories()), testing::ExitedWithCode(atWatchEnd ? 1 : 0), "");
            std::ifstream in(save);
            const std::string saved(std::istreambuf_iterator<char>(in), {});
            EXPECT_TRUE(saved == (atWatchEnd ? "last-resort save" : "rankings before"))
                << "the save holds " << saved.size() << " bytes";
            // Not read otherwise: a FIFO left there would hold the test.
            const bool regular = std::filesystem::is_regular_file(std::filesystem::symlink_status(logFile()));
            EXPECT_TRUE(regular);
            if (!regular) continue;
            const std::string html = logText();
            EXPECT_NE(html.find("an error the page keeps"), std::string::npos);
            if (atWatchEnd) {
                EXPECT_NE(html.find(kStuckEndLine), std::string::npos);
            }
        }
    }
}

// The watch's steps after an end signal, on a fake clock (1 s to the handler, 1 s of grace):
// while the engine starts, the end at 1 s; while Main runs, the handler at 1 s (once, however late
// the watch comes to it), the end at 2 s; once Main has returned, the end at 2 s and no handler.
TEST(EndWatch, StepsAfterTheSignalInEachPhase) {
    using namespace std::chrono_literals;
    using Phase = detail::EndWatchPhase;
    using Step = detail::EndWatchStep;
    struct Case {
        Phase phase;
        std::chrono::milliseconds since;
        bool handlerCalled;
        Step step;
    };
    const Case cases[] = {
        {Phase::Starting, 999ms, false, Step::Wait},        {Phase::Starting, 1'000ms, false, Step::End},
        {Phase::Running, 999ms, false, Step::Wait},         {Phase::Running, 1'000ms, false, Step::CallHandler},
        {Phase::Running, 1'000ms, true, Step::Wait},        {Phase::Running, 1'999ms, true, Step::Wait},
        {Phase::Running, 2'000ms, true, Step::End},         {Phase::Running, 5'000ms, false, Step::CallHandler},
        {Phase::Ending, 1'000ms, false, Step::Wait},        {Phase::Ending, 1'999ms, false, Step::Wait},
        {Phase::Ending, 2'000ms, false, Step::End},         {Phase::Ending, 2'000ms, true, Step::End},
    };
    const detail::EndWatchLimits limits;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.phase) << " at " << c.since.count() << " ms"
                                          << (c.handlerCalled ? ", handler called" : ""));
        EXPECT_EQ(detail::NextEndWatchStep(c.phase, c.since, c.handlerCalled, limits), c.step);
    }
    // A second after the signal: short of the 2 s a supervisor usually gives before it kills.
    EXPECT_EQ(limits.stuck, 1'000ms);
    EXPECT_EQ(limits.grace, 1'000ms);
}

TEST(FatalSignalCode, NamesTheFaultFromTheSignalAndItsKind) {
    struct Case {
        int signal;
        int code;
        const char32_t* name;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, U"EXCEPTION_ACCESS_VIOLATION"},
        {SIGFPE, FPE_INTDIV, U"EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTINV, U"EXCEPTION_FLT_INVALID_OPERATION"},
        {SIGBUS, BUS_ADRALN, U"EXCEPTION_DATATYPE_MISALIGNMENT"},
        {SIGBUS, BUS_ADRERR, U"EXCEPTION_IN_PAGE_ERROR"},
        {SIGILL, ILL_ILLOPC, U"EXCEPTION_ILLEGAL_INSTRUCTION"},
        {SIGILL, ILL_PRVOPC, U"EXCEPTION_PRIV_INSTRUCTION"},
        {SIGABRT, SI_USER, U"Unknown Exception"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detail::ExceptionCodeName(detail::FatalSignalCode(c.signal, c.code)), StringView(c.name)) << c.signal;
    }
}

TEST_F(EngineLifeTest, DrawCallsAreFlushedByTheNextStep) {
    size_t commandsAfterStep = 0;
    Renderer2DStatistics drawn;
    const EngineRun result = run(VerboseFactories(), [&] {
        auto& renderer = dynamic_cast<CRenderer2D_D3D11&>(*HalvernEngine::instance->getRenderer2D());
        renderer.addCircle({10, 20}, 5, Float4{1, 1, 1, 1}, Float4{1, 1, 1, 1});
        ASSERT_TRUE(System::Update());
        commandsAfterStep = renderer.commands().getList().size();
        drawn = renderer.lastFlushStatistics();
        System::Exit();
        System::Update();
    });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(commandsAfterStep, Renderer2DCommands::FrameStartCommandCount);  // a clean frame
    EXPECT_GE(drawn.drawCalls, 1u);  // the circle (and whatever the print overlay drew)
    EXPECT_GT(drawn.triangles, 0u);
}

TEST_F(EngineLifeTest, NoMessageBoxInFullScreen) {
    MessageBoxSelection inFullscreen = MessageBoxSelection::OK;
    MessageBoxSelection windowed = MessageBoxSelection::OK;
    const EngineRun result = run(VerboseFactories(), [&] {
        IHalvernWindow& window = *HalvernEngine::instance->getWindow();
        window.setFullscreen(true, none, WindowResizeOption::ResizeSceneSize);
        inFullscreen = System::ShowMessageBox(U"Title", U"hidden", MessageBoxStyle::Info, MessageBoxButtons::OK);
        window.setFullscreen(false, none, WindowResizeOption::ResizeSceneSize);
        windowed = System::ShowMessageBox(U"Title", U"shown", MessageBoxStyle::Info, MessageBoxButtons::OK);
    });
    EXPECT_EQ(inFullscreen, MessageBoxSelection::None);
    EXPECT_EQ(windowed, MessageBoxSelection::None); // no display: nothing can be shown
    EXPECT_EQ(std::count(result.lines.begin(), result.lines.end(), "Title: hidden"), 0);
    EXPECT_EQ(std::count(result.lines.begin(), result.lines.end(), "Title: shown"), 1);
}

TEST_F(EngineLifeTest, SimpleStatistics) {
    String statistics;
    run(VerboseFactories(), [&] { statistics = HalvernEngine::instance->getProfiler()->getSimpleStatistics(); });
    EXPECT_EQ(statistics, U"1 FPS | W 800x600 | S 800x600");
}

TEST(ExceptionCodeName, NamesAndUnknown) {
    EXPECT_EQ(detail::ExceptionCodeName(0xC0000005), StringView(U"EXCEPTION_ACCESS_VIOLATION"));
    EXPECT_EQ(detail::ExceptionCodeName(0xC00000FD), StringView(U"EXCEPTION_STACK_OVERFLOW"));
    EXPECT_EQ(detail::ExceptionCodeName(0x80000002), StringView(U"EXCEPTION_DATATYPE_MISALIGNMENT"));
    EXPECT_EQ(detail::ExceptionCodeName(detail::CppExceptionCode), StringView(U"Unknown Exception"));
}

} // namespace engine_life_test
} // namespace hvn
