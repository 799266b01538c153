/*
 * Drives a CScript host through its whole life: init, creating scripts from code or files, lookup,
 * running, reloading, release and shutdown. Scripts are addressed by ID, where 0 is both the null
 * script and the answer for a creation that failed. Compiled functions run in the context of the
 * module record that getModule returns. Many tests compare the captured log exactly, so they first
 * call takeLog() to drop the lines written by init. Tests that concern construction or destruction
 * build their own host instead of using the fixture.
 */
#include "framework/script/script.hpp"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "framework/core/io/file_system.hpp"
#include "framework/core/text/unicode.hpp"
#include "tests/framework/core/log_capture.hpp"
#include "tests/support/captured_stderr.hpp"

// Debian's library keeps every AngelScript name in this namespace.
using namespace AngelScript;

namespace hvn {
namespace script_host_test {

using test::ContainsInOrder;
using Lines = std::vector<std::string>;

// An engine with a logger and a profiler; its log lines ("[debug] text") are collected from
// construction on, and take() hands over those since the last take.
class LogCapture {
public:
    // The engine is built before the capture starts, so whatever it writes while starting up stays
    // out of the collected lines.
    LogCapture() : m_engine(test::LoggerAndProfiler()) { testing::internal::CaptureStderr(); }
    // Ends the capture that is still open. GoogleTest allows one stderr capture at a time, so
    // leaving it running would break the next test that starts one.
    ~LogCapture() { hvn::test::CapturedStderr(); }

    // Reading the captured text ends the capture, so a new one is started at once to keep later
    // lines. The time is cut from the lines because it differs from run to run.
    Lines take() {
        Lines lines = test::SplitLines(hvn::test::CapturedStderr());
        testing::internal::CaptureStderr();
        for (std::string& line : lines) line = test::WithoutTime(line);
        return lines;
    }

private:
    HalvernEngine m_engine;
};

constexpr char32_t Answer[] = U"int main() { return 42; }";

// A bare file name has no parent, and there is no folder to create then. Binary mode keeps the
// line ends as given, and the temporary stream is closed at the end of the statement, so the text
// is on disk when the host reads it.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Returns -1 for a null context or function, a failed Prepare or a run that did not finish.
// Scripts under test should therefore not return -1 themselves.
int RunInt(asIScriptContext* context, asIScriptFunction* function) {
    if (!context || !function || context->Prepare(function) < 0 || context->Execute() != asEXECUTION_FINISHED) return -1;
    return static_cast<int>(context->GetReturnDWord());
}

// Skips warnings and other entries before the first error. The placeholder does not begin with
// "[error]", so a prefix check on it fails and shows that there was none.
String FirstError(const Array<String>& messages) {
    for (const String& message : messages) {
        if (message.starts_with(U"[error]")) return message;
    }
    return U"(no error)";
}

// A host constructed and initialised directly, as the application thread does it, with the
// log collected. Declared after the capture so that its destructor still logs into it.
class ScriptHostTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.init()); }

    Lines takeLog() { return log.take(); }

    LogCapture log;
    CScript host;
};

TEST(ScriptHost, InitLogsInOrderAndLeavesNoMessages) {
    LogCapture log;
    {
        // The inner scope destroys the host before the log is taken, so that the destructor's
        // lines are among those checked.
        CScript host;
        EXPECT_EQ(host.getEngine(), nullptr);
        ASSERT_TRUE(host.init());
        EXPECT_NE(host.getEngine(), nullptr);
        EXPECT_TRUE(host.retrieveMessages().empty());
        EXPECT_FALSE(host.compiled(0));
        EXPECT_TRUE(host.path(0).empty());
        EXPECT_EQ(host.getFunction(0, U"main"), nullptr);
        // The null script has a module record after init, but no module in it.
        ASSERT_NE(host.getModule(0), nullptr);
        EXPECT_EQ(host.getModule(0)->module, nullptr);
    }
    const Lines lines = log.take();
    EXPECT_TRUE(ContainsInOrder(lines, {"[trace] CScript::init()", "[debug] 💠 Created Script[0(null)]",
                                        "[info] ℹ️ CScript initialized", "[trace] CScript::~CScript()",
                                        "[debug] ♻️ Released Script[0(null)]"}));
    // Nothing between the trace line and the null script: no registration was refused.
    const auto start = std::find(lines.begin(), lines.end(), "[trace] CScript::init()");
    // Checked before start + 1 is read, since the trace line could be missing or be the last one.
    ASSERT_TRUE(start != lines.end() && start + 1 != lines.end());
    EXPECT_EQ(*(start + 1), "[debug] 💠 Created Script[0(null)]");
}

TEST_F(ScriptHostTest, ScriptFromCodeRunsThroughNameAndDeclaration) {
    const ScriptID id = host.createFromCode(Answer, 0);
    ASSERT_EQ(id, 1u);
    EXPECT_TRUE(host.compiled(id));
    EXPECT_TRUE(host.path(id).empty());

    asIScriptFunction* byName = host.getFunction(id, U"main");
    asIScriptFunction* byDeclaration = host.getFunction(id, U"int main()");
    ASSERT_NE(byName, nullptr);
    // A name and a full declaration lead to the same function object.
    EXPECT_EQ(byDeclaration, byName);
    EXPECT_EQ(host.getFunction(id, U"missing"), nullptr);
    EXPECT_EQ(host.getFunction(id, U"void main()"), nullptr); // wrong declaration

    const std::shared_ptr<ScriptModuleData> module = host.getModule(id);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->scriptID, id);
    EXPECT_FALSE(module->withLineCues);
    EXPECT_EQ(RunInt(module->context, byName), 42);
    EXPECT_EQ(RunInt(module->context, byDeclaration), 42);
}

TEST_F(ScriptHostTest, ReleaseAndRecreationDrawNewIDs) {
    takeLog();
    const ScriptID first = host.createFromCode(Answer, 0);
    EXPECT_EQ(first, 1u);
    host.release(first);
    const ScriptID second = host.createFromCode(Answer, 0);
    EXPECT_EQ(second, 2u); // not reused before the counter wraps
    host.release(0);       // the null script stays
    EXPECT_NE(host.getModule(0), nullptr);

    // The comparison is exact, so it also proves that release(0) logged nothing.
    EXPECT_EQ(takeLog(), (Lines{"[debug] 💠 Created Script[1] ", "[debug] ♻️ Released Script[1]",
                                "[debug] 💠 Created Script[2] "}));
}

TEST_F(ScriptHostTest, EmptyCodeOrPathMakesNothing) {
    takeLog();
    EXPECT_EQ(host.createFromCode(U"", 0), 0u);
    EXPECT_EQ(host.createFromFile(U"", 0), 0u);
    EXPECT_EQ(host.createFromFile(U"no/such/file.as", 0), 0u);
    EXPECT_TRUE(host.retrieveMessages().empty());
    // The next script still gets the first ID.
    EXPECT_EQ(host.createFromCode(Answer, 0), 1u);
    // A single creation line remains: the three refused calls neither logged anything nor used up
    // an ID.
    const Lines lines = takeLog();
    EXPECT_EQ(lines, (Lines{"[debug] 💠 Created Script[1] "}));
}

TEST_F(ScriptHostTest, FailingCodeIsDiscardedWithItsMessages) {
    EXPECT_EQ(host.createFromCode(U"int main() { return }", 0), 0u);
    EXPECT_TRUE(host.retrieveMessages().empty()); // the failed script took them along
    // The discarded script did not use up an ID either.
    EXPECT_EQ(host.createFromCode(Answer, 0), 1u);
}

TEST_F(ScriptHostTest, CompileErrorInAFileOnRowThree) {
    test::ScopedWorkingDirectory folder;
    // The undefined name stands on the third row, which is the row expected in the messages below.
    WriteFile("scripts/main.as", "int main()\n{\n    return undefinedValue;\n}\n");
    takeLog();

    const ScriptID id = host.createFromFile(U"scripts/main.as", 0);
    ASSERT_EQ(id, 1u); // kept, so that it can be fixed and reloaded
    EXPECT_FALSE(host.compiled(id));
    const FilePath fullPath = FileSystem::FullPath(U"scripts/main.as");
    EXPECT_EQ(host.path(id), fullPath);
    EXPECT_EQ(host.getFunction(id, U"main"), nullptr);
    EXPECT_TRUE(host.retrieveMessages().empty()); // moved into the script

    // Listed by file name, logged (as an app entry, written without a kind) by the whole
    // section name, which is the full path.
    const String error = FirstError(host.getMessages(id));
    const String prefix = U"[error] main.as(3): ";
    // Must hold before the prefix is cut off, otherwise the remaining text would not be the
    // compiler's message.
    ASSERT_TRUE(error.starts_with(prefix)) << error.toUTF8();
    const std::string text = error.substr(prefix.size()).toUTF8();
    EXPECT_FALSE(text.empty());
    // The compiler's message comes first and the creation line after it, because the script is
    // kept despite the error.
    EXPECT_TRUE(ContainsInOrder(takeLog(), {fullPath.toUTF8() + "(3): error: " + text,
                                            "[debug] 💠 Created Script[1] "}));
}

TEST_F(ScriptHostTest, FixedFileReloads) {
    test::ScopedWorkingDirectory folder;
    WriteFile("main.as", "int main() { return ; }\n");
    // The last argument 1 shows up as withLineCues in the module record below. Scripts created
    // with 0 have it false.
    const ScriptID id = host.createFromFile(U"main.as", 1);
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(host.compiled(id));
    EXPECT_FALSE(host.reload(id, 1)); // still broken
    // A failed reload leaves the script in place with messages to read, and a later successful one
    // clears them.
    EXPECT_FALSE(host.getMessages(id).empty());

    WriteFile("main.as", "int main() { return 42; }\n");
    ASSERT_TRUE(host.reload(id, 1));
    EXPECT_TRUE(host.compiled(id));
    EXPECT_TRUE(host.getMessages(id).empty());
    const std::shared_ptr<ScriptModuleData> module = host.getModule(id);
    EXPECT_EQ(module->scriptID, id);
    EXPECT_TRUE(module->withLineCues);
    EXPECT_EQ(RunInt(module->context, host.getFunction(id, U"main")), 42);
}

TEST_F(ScriptHostTest, ReloadKeepsEarlierModuleRecordsAlive) {
    test::ScopedWorkingDirectory folder;
    WriteFile("main.as", "int main() { return 1; }\n");
    const ScriptID id = host.createFromFile(U"main.as", 0);
    // Holding the shared pointer keeps the old module and its context usable after the reload has
    // put a new record in the host.
    const std::shared_ptr<ScriptModuleData> before = host.getModule(id);
    // Fetched before the reload. Asking the host again afterwards would give the function of the
    // new module.
    asIScriptFunction* oldMain = host.getFunction(id, U"main");

    WriteFile("main.as", "int main() { return 2; }\n");
    ASSERT_TRUE(host.reload(id, 0));
    const std::shared_ptr<ScriptModuleData> after = host.getModule(id);
    EXPECT_NE(after, before);
    EXPECT_NE(after->module, before->module);
    EXPECT_EQ(RunInt(before->context, oldMain), 1); // the cache was emptied: new lookups see 2
    EXPECT_EQ(RunInt(after->context, host.getFunction(id, U"main")), 2);
}

TEST_F(ScriptHostTest, ScriptFromCodeDoesNotReload) {
    const ScriptID id = host.createFromCode(Answer, 0);
    asIScriptFunction* main = host.getFunction(id, U"main");
    // Without a path there is nothing to read again. The refusal must leave the compiled module
    // and its functions as they were, hence the comparison with the pointer fetched before.
    EXPECT_FALSE(host.reload(id, 0));
    EXPECT_TRUE(host.compiled(id));
    EXPECT_EQ(host.getFunction(id, U"main"), main);
}

TEST_F(ScriptHostTest, SystemUpdateCallbackIsStoredPerScript) {
    const ScriptID id = host.createFromCode(Answer, 0);
    EXPECT_FALSE(host.getSystemUpdateCallback(id));
    host.setSystemUpdateCallback(id, [] { return true; });
    ASSERT_TRUE(host.getSystemUpdateCallback(id));
    EXPECT_TRUE(host.getSystemUpdateCallback(id)());
    // The callback belongs to the one script it was set for, and the null script still has none.
    EXPECT_FALSE(host.getSystemUpdateCallback(0));
}

TEST_F(ScriptHostTest, UnknownIDsAnswerAsTheNullScript) {
    takeLog();
    EXPECT_FALSE(host.compiled(99));
    EXPECT_EQ(host.getFunction(99, U"main"), nullptr);
    EXPECT_TRUE(host.path(99).empty());
    EXPECT_TRUE(host.getMessages(99).empty());
    EXPECT_FALSE(host.reload(99, 0));
    // An unknown ID reads like the null script, but writing through it must not store anything
    // there, which the next line checks.
    host.setSystemUpdateCallback(99, [] { return true; });
    EXPECT_FALSE(host.getSystemUpdateCallback(0));
    host.release(99);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(ScriptHostTest, ShutdownTwiceShutsDownOnce) {
    host.createFromCode(Answer, 0);
    takeLog();
    host.shutdown();
    EXPECT_EQ(host.getEngine(), nullptr);
    host.shutdown();
    // Creating after shutdown fails with 0 and, as the log below shows, writes no line.
    EXPECT_EQ(host.createFromCode(Answer, 0), 0u); // no engine to build with any more

    Lines lines = takeLog();
    // Sorted because the order in which scripts are released is not part of what is tested. '0'
    // sorts before '1', so the null script comes first.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (Lines{"[debug] ♻️ Released Script[0(null)]", "[debug] ♻️ Released Script[1]"}));
}

TEST_F(ScriptHostTest, ModuleRecordHeldPastShutdownIsSafeToDrop) {
    // The test's own reference makes the record outlive the host's, so the context is still there
    // when shutdown runs.
    std::shared_ptr<ScriptModuleData> held = host.getModule(host.createFromCode(Answer, 0));
    ASSERT_NE(held->context, nullptr);
    host.shutdown();
    held.reset(); // releases the context after the engine was shut down
}

TEST(ScriptHost, DestructorShutsDownWhatIsStillRunning) {
    LogCapture log;
    {
        CScript host;
        ASSERT_TRUE(host.init());
        host.createFromCode(Answer, 0);
        // Drops the lines of init and creation, so that only the destructor's remain to be
        // counted.
        log.take();
    }
    Lines lines = log.take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[trace] CScript::~CScript()");
    // The trace line must come first and is left out of the sorting. Only the two release lines
    // may come in either order.
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines[1], "[debug] ♻️ Released Script[0(null)]");
    EXPECT_EQ(lines[2], "[debug] ♻️ Released Script[1]");
}

TEST(ScriptHost, WithoutInitNothingIsBuilt) {
    CScript host;
    EXPECT_EQ(host.createFromCode(Answer, 0), 0u);
    EXPECT_FALSE(host.compiled(0));
    // Before init not even the null script exists, so its record is missing too, unlike after
    // init. The shutdown that follows must cope with having nothing to release.
    EXPECT_EQ(host.getModule(0), nullptr);
    host.shutdown();
}

} // namespace script_host_test
} // namespace hvn
