/*
 * Tests the logger at both of its ends: the lines that reach stderr, and the HTML page that
 * CLogger writes in its destructor if an error was logged. A test that reads the page therefore
 * lets the logger go out of scope first. The page's size is bounded and its memory counted by a
 * ledger, with a reserve for errors that come after it is full. The last tests use the Logger
 * facade, which passes calls to the running engine's logger and drops them when there is no
 * engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "tests/framework/core/engine_test_support.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_logger.hpp"
#include "framework/core/io/file_system.hpp"
#include "tests/support/ledger_room.hpp"

namespace hvn {
namespace engine_logger_test {

using test::ReadFileBytes;
using test::ScopedWorkingDirectory;
using test::StderrCapture;

// What the destructor writes for this test program.
String LogFileName() {
    // A bare name without a folder, so the page is looked for in the working directory.
    return FileSystem::BaseName(FileSystem::ModulePath()) + U"_log.html";
}

class CLoggerTest : public testing::Test {
protected:
    // The page lands in the working directory, so a page left there by another test would spoil
    // the checks that none exists.
    ScopedWorkingDirectory m_directory;
};

TEST_F(CLoggerTest, NoFileWithoutAnErrorEntry) {
    {
        CLogger logger;
        // All kinds but Error, Debug and Trace; the default level drops the last two anyway.
        for (LogKind kind : {LogKind::Fail, LogKind::Warning, LogKind::Script, LogKind::App, LogKind::Info}) {
            logger.write(kind, U"entry");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(LogFileName().toUTF8()));
}

TEST_F(CLoggerTest, ErrorWritesTheDocument) {
    {
        CLogger logger;
        // Logged before the error, yet expected in the page: an error causes the whole log to be
        // written, not just itself.
        logger.write(LogKind::Info, U"before");
        // Goes into the page as it stands, with no escaping and no div around it.
        logger.writeRawHTML("<hr width=\"99%\">");
        logger.write(LogKind::Error, U"a <b> & \"c\" 'd'");
    }
    const std::string file = ReadFileBytes(LogFileName());
    // Escaped because the program's name is placed in the title and the heading.
    const std::string name = FileSystem::BaseName(FileSystem::ModulePath()).xmlEscaped().toUTF8();

    ASSERT_GE(file.size(), 3u);
    EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(file.find("<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"UTF-8\" />\r\n<title>" +
                        name + " Log</title>\r\n<style>\r\n"),
              std::string::npos);
    EXPECT_NE(file.find("<body>\r\n<h2>" + name + " Log</h2>\r\n<div class=\"messages\">\r\n"), std::string::npos);
    // The search begins at ": " because the test does not fix what an entry shows before its
    // message.
    EXPECT_NE(file.find(": before</div>\r\n<hr width=\"99%\"><div class=\"error\">"), std::string::npos);
    EXPECT_NE(file.find(": a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;</div>\r\n</div>\r\n</body>\r\n</html>"),
              std::string::npos);
    EXPECT_EQ(file.find("\n\n"), std::string::npos);
    // A line end converted twice would leave \r\r\n.
    EXPECT_EQ(file.find("\r\r"), std::string::npos);
}

// A stranger's game folder may hold anything at the page's name: a link loop there is replaced by
// the page, at the end the error comes to.
TEST_F(CLoggerTest, APageNameThatIsALinkLoopIsReplaced) {
    const std::string name = LogFileName().toUTF8();
    // The link points to itself, so opening the page by its name and following the link cannot
    // succeed.
    std::filesystem::create_symlink(name, name);
    {
        CLogger logger;
        logger.write(LogKind::Error, U"the error");
    }
    // symlink_status() does not follow links, so a link still in place would be reported as one.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(name)));
    EXPECT_NE(ReadFileBytes(LogFileName()).find(": the error</div>"), std::string::npos);
}

// A game can log a line a script cell: the document stops at its bound and says so once, errors
// still have their reserve, and every line still reaches stderr.
TEST_F(CLoggerTest, TheDocumentIsBoundedButKeepsErrors) {
    // 65,536 characters of one byte each in UTF-8, so 64 KiB before any markup.
    const String line(size_t{1} << 16, U'x');
    // Ten lines more than the bound could hold even without markup, so the document is sure to
    // fill up.
    const size_t lines = CLogger::MaxDocumentBytes / line.size() + 10;
    StderrCapture capture;
    {
        CLogger logger;
        for (size_t i = 0; i < lines; ++i) logger.write(LogKind::Info, line);
        logger.writeRawHTML("<hr width=\"99%\">");
        logger.write(LogKind::Error, U"the error that ended it");
    }
    const std::vector<std::string> out = capture.take();
    // The info lines and the error. Raw HTML does not go to stderr, and at this bound neither does
    // the note that the log is full.
    EXPECT_EQ(out.size(), lines + 1);
    const std::string file = ReadFileBytes(LogFileName());
    EXPECT_LE(file.size(), CLogger::MaxDocumentBytes + CLogger::ErrorReserveBytes);
    // The other side of the bound: the document may not stop more than two lines early.
    EXPECT_GT(file.size(), CLogger::MaxDocumentBytes - 2 * line.size());
    const std::string full = "The log is full";
    const size_t note = file.find(full);
    ASSERT_NE(note, std::string::npos);
    // Searching on from just behind the first note finds a second one if there is any.
    EXPECT_EQ(file.find(full, note + 1), std::string::npos);
    // Raw HTML is held to the bound too and is dropped once the document is full.
    EXPECT_EQ(file.find("<hr"), std::string::npos);
    EXPECT_NE(file.find(": the error that ended it</div>", note), std::string::npos);
}

// The document's memory is the ledger's: when it refuses more, the document is full as past its
// bound (said once, naming the limit, on stderr too), errors still fit in their reserve, and every
// line reaches stderr. The memory is given back with the logger.
TEST_F(CLoggerTest, TheDocumentStopsWhereTheLedgerRefusesAndKeepsErrors) {
    MemoryLedger& ledger = MemoryLedger::Process();
    // The ledger serves the whole process and may already hold other memory, so the test compares
    // differences.
    const int64 before = ledger.held();
    const String line(size_t{1} << 16, U'x');
    constexpr size_t kLines = 40;
    StderrCapture capture;
    {
        CLogger logger;
        EXPECT_EQ(ledger.held() - before, 2 * int64(CLogger::ErrorReserveBytes))
            << "the error reserve and the first lines, from the start";
        // No room for more: 1 MiB of lines.
        const test::LedgerRoom room(0);
        // 40 lines of 64 KiB are 2.5 MiB, well over the 1 MiB there is room for.
        for (size_t i = 0; i < kLines; ++i) logger.write(LogKind::Info, line);
        logger.write(LogKind::Error, U"the error that ended it");
        // Unchanged after the error as well: it went into the reserve taken at the start.
        EXPECT_EQ(ledger.held() - before, 2 * int64(CLogger::ErrorReserveBytes));
    }
    // Read after the logger is gone, so a reserve it failed to return would show here.
    EXPECT_EQ(ledger.held(), before);
    const std::vector<std::string> out = capture.take();
    const std::string note = "The log is full: more would take the game's memory past its limit of ";
    // The 40 lines, the error and the note, which does go to stderr when the ledger is what stops
    // the document.
    ASSERT_EQ(out.size(), kLines + 2);
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [&](const std::string& l) { return l.starts_with("[warning] " + note); }),
              1);
    const std::string file = ReadFileBytes(LogFileName());
    const size_t said = file.find(note);
    ASSERT_NE(said, std::string::npos);
    EXPECT_NE(file.find("(HALVERN_MEMORY_LIMIT sets it); it keeps only errors from here on", said), std::string::npos);
    EXPECT_EQ(file.find(note, said + 1), std::string::npos) << "said once";
    EXPECT_NE(file.find(": the error that ended it</div>", said), std::string::npos);
    // Whole lines are counted by their letters; the division discards the few x's that occur
    // elsewhere in the page.
    const size_t kept = static_cast<size_t>(std::count(file.begin(), file.end(), 'x')) / line.size();
    // Sixteen lines would take 16 * 65,536 = 1,048,576 bytes, all of the 1 MiB, with nothing left
    // for markup, so the sixteenth does not fit.
    EXPECT_EQ(kept, 15u) << "the first 1 MiB: lines of 64 KiB and their markup";
}

TEST_F(CLoggerTest, DebuggerLinesCarryTheKindPrefix) {
    StderrCapture capture;
    {
        CLogger logger;
        // Trace is dropped at the default level.
        logger.setOutputLevel(2);
        logger.write(LogKind::App, U"plain");
        logger.write(LogKind::Warning, U"careful");
        logger.write(LogKind::Trace, U"step");
        logger.writeRawHTML("<hr>");
    }
    const std::vector<std::string> lines = capture.take();
    // App entries carry no prefix, and the raw HTML is absent.
    EXPECT_EQ(lines, (std::vector<std::string>{"plain", "[warning] careful", "[trace] step"}));
}

// An entry naming a stranger's file: stderr and the page show its control characters escaped
// (the page keeps its newlines, as HTML's text), so neither sends a terminal a sequence; a newline
// inside the entry starts no line of its own on stderr.
TEST_F(CLoggerTest, AStrangersNameIsShownWithItsControlsEscaped) {
    // Holds a sequence that sets a terminal's title, one that clears the screen and one that sets
    // a colour, then U+009B, the single-character form of ESC [. The <b> tests the page's
    // escaping.
    const String name = U"score.bin.game-\x1B]0;PWNED\x07\x1B[2J\x1B[31m\u009B<b>";
    StderrCapture capture;
    {
        CLogger logger;
        logger.write(LogKind::Error, U"cannot read " + name + U":\n0: [error] forged");
    }
    const std::vector<std::string> lines = capture.take();
    // A single element: the newline is shown as a backslash and an n, so the forged "[error]"
    // stays in the middle of a line.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[error] cannot read score.bin.game-\\x1B]0;PWNED\\x07\\x1B[2J\\x1B[31m\\u009B<b>:\\n0: "
                         "[error] forged"}));
    const std::string file = ReadFileBytes(LogFileName());
    // In the page the newline remains, as \r\n, while controls are spelled out and markup becomes
    // entities.
    EXPECT_NE(file.find(": cannot read score.bin.game-\\x1B]0;PWNED\\x07\\x1B[2J\\x1B[31m\\u009B&lt;b&gt;:\r\n0: [error] "
                        "forged</div>"),
              std::string::npos)
        << file;
    EXPECT_EQ(file.find('\x1B'), std::string::npos);
    EXPECT_EQ(file.find('\x07'), std::string::npos);
    // These two bytes are U+009B in UTF-8.
    EXPECT_EQ(file.find("\xC2\x9B"), std::string::npos);
}

TEST_F(CLoggerTest, OutputLevelsAdmitKinds) {
    struct Case {
        int32 level;
        int lastAdmitted; // highest LogKind value written
    };
    // Level 0 admits kinds 0 to 3, level 1 up to 5 and level 2 up to 7. Values outside that range,
    // here 3 and -1, act like 0.
    for (const Case c : {Case{0, 3}, Case{1, 5}, Case{2, 7}, Case{3, 3}, Case{-1, 3}}) {
        StderrCapture capture;
        {
            CLogger logger;
            logger.setOutputLevel(c.level);
            for (int kind = 0; kind <= 7; ++kind) {
                // writes() must give the same answer that write() acts on; the line count below
                // checks the latter.
                EXPECT_EQ(logger.writes(static_cast<LogKind>(kind)), kind <= c.lastAdmitted) << "level " << c.level;
                logger.write(static_cast<LogKind>(kind), U"k" + String(1, U'0' + kind));
            }
        }
        const std::vector<std::string> lines = capture.take();
        // Kinds count from 0, so level 1 with its last kind 5 gives six lines. An ASSERT, since
        // back() needs a line to exist.
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.lastAdmitted + 1)) << "level " << c.level;
        // Only the last two characters are compared, because the prefix differs from kind to kind.
        EXPECT_EQ(lines.back().substr(lines.back().size() - 2), "k" + std::to_string(c.lastAdmitted));
        // Leaves no page behind for the next case; remove() just returns false if there is none.
        std::filesystem::remove(LogFileName().toUTF8());
    }
}

TEST_F(CLoggerTest, DefaultLevelDropsDebugAndTraceEverywhere) {
    StderrCapture capture;
    {
        CLogger logger;
        logger.write(LogKind::Debug, U"hidden debug");
        logger.write(LogKind::Trace, U"hidden trace");
        // Without an error there would be no page in which to look for the hidden entries.
        logger.write(LogKind::Error, U"shown");
    }
    const std::vector<std::string> lines = capture.take();
    EXPECT_EQ(lines, (std::vector<std::string>{"[error] shown"}));
    EXPECT_EQ(ReadFileBytes(LogFileName()).find("hidden"), std::string::npos);
}

TEST_F(CLoggerTest, WriteOnceKeepsTheFirstEntryPerId) {
    StderrCapture capture;
    {
        CLogger logger;
        logger.writeOnce(LogKind::Fail, 3, U"first");
        logger.writeOnce(LogKind::Fail, 3, U"again");
        // Ids are shared between kinds: 3 was used up by the Fail entry, so this warning is
        // dropped.
        logger.writeOnce(LogKind::Warning, 3, U"other kind");
        logger.writeOnce(LogKind::Fail, 4, U"next id");
    }
    EXPECT_EQ(capture.take(), (std::vector<std::string>{"[fail] first", "[fail] next id"}));
}

TEST_F(CLoggerTest, FilteredWriteOnceDoesNotUseUpItsId) {
    StderrCapture capture;
    {
        CLogger logger;
        // The default level drops this entry before its id is marked as used, so the same id still
        // works once the level is raised.
        logger.writeOnce(LogKind::Trace, 1, U"filtered");
        logger.setOutputLevel(2);
        logger.writeOnce(LogKind::Trace, 1, U"written");
    }
    EXPECT_EQ(capture.take(), (std::vector<std::string>{"[trace] written"}));
}

// --- The Logger facade ---

HalvernEngine::Factories LoggerOnly() {
    HalvernEngine::Factories factories;
    factories.createLogger = []() -> IHalvernLogger* { return new CLogger; };
    return factories;
}

TEST(LoggerFacade, DropsEntriesWithoutAnEngine) {
    // An engine left over from another test would receive the entries and make the checks below
    // meaningless.
    ASSERT_EQ(HalvernEngine::instance, nullptr);
    StderrCapture capture;
    Logger.write(LogKind::Error, U"nobody listens");
    Logger << U"nor " << 1;
    EXPECT_TRUE(capture.take().empty());
    // False even for errors, so a caller that asks first can spare itself building the text.
    EXPECT_FALSE(Logger.writes(LogKind::Error));
}

TEST(LoggerFacade, ReachesTheEngineLogger) {
    ScopedWorkingDirectory directory;
    StderrCapture capture;
    {
        HalvernEngine engine(LoggerOnly());
        EXPECT_TRUE(Logger.writes(LogKind::Info));
        EXPECT_FALSE(Logger.writes(LogKind::Debug)) << "the default level";
        Logger.setOutputLevel(OutputLevel::More);
        EXPECT_TRUE(Logger.writes(LogKind::Debug));
        Logger.writeln(U"line");
        // The whole chain becomes one entry, not one for each part, as the single line below
        // shows.
        Logger << U"value " << 42 << U" and " << 0.5;
        Logger.write(LogKind::Debug, U"debug");
        Logger.writeOnce(LogKind::Fail, 9, U"once");
        Logger.writeOnce(LogKind::Fail, 9, U"twice");
    }
    EXPECT_EQ(capture.take(), (std::vector<std::string>{"line", "value 42 and 0.5", "[debug] debug", "[fail] once"}));
    // The engine's destructor clears the pointer, which the test without an engine relies on if it
    // runs later.
    EXPECT_EQ(HalvernEngine::instance, nullptr);
}

} // namespace engine_logger_test
} // namespace hvn
