#pragma once
// The engine's log (engine holder slot 35). Each entry goes at once to the debugger output
// (stderr here, never waited for: sys/win/debug_output.hpp) and into an HTML document kept in memory; the destructor writes that document to
// "<program>_log.html" in the current directory, and only when an entry of kind error was logged.
// The page replaces whatever is at that path (a link is not followed, a FIFO not opened).
// Any thread may log; ready as soon as constructed.
#include <atomic>
#include <mutex>
#include <string>
#include <tsl/hopscotch_set.h>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/memory_ledger.hpp"

namespace hvn {

class CLogger final : public IHalvernLogger {
public:
    // The page's own bound, since a game's script can log a line a cell: what the page may take on
    // disk and its writing at the end. Past it entries go to the debugger output only, but errors,
    // which say why the program ended, have a reserve beyond it.
    static constexpr size_t MaxDocumentBytes = size_t{32} << 20;
    static constexpr size_t ErrorReserveBytes = size_t{1} << 20;
    // The document's memory is charged to the process's memory ledger, the error reserve kept
    // ahead of the other entries: when the ledger refuses more, the document is full as past
    // MaxDocumentBytes (it says so, naming the limit, on the debugger output too) and errors
    // still fit in the reserve.

    CLogger();
    ~CLogger() override;

    // 0 writes kinds error to script, 1 (default) error to info, 2 everything; other values as 0.
    void setOutputLevel(int32 level) override;
    bool writes(LogKind kind) const override;
    void write(LogKind kind, const String& text) override;
    // Writes only the first entry with this id, whatever its kind.
    void writeOnce(LogKind kind, uint32 id, const String& text) override;
    // Appends the bytes to the document as they are: no level, no time, no debugger output.
    void writeRawHTML(std::string_view utf8) override;
    void writeFileNow() override;

private:
    bool admits(LogKind kind) const noexcept;
    // Caller holds m_mutex.
    void append(uint64 millisec, LogKind kind, const String& text);
    // Adds to the document within its bound, an error within the reserve. Caller holds m_mutex.
    void appendToDocument(std::string_view html, bool error);
    // Makes the document's room at least `bytes`, charged; false when the ledger refuses. Caller
    // holds m_mutex.
    bool makeRoom(size_t bytes);
    // Keeps the document in memory when keep is set (more entries may follow).
    void writeLogFile(bool keep);

    std::string m_body;
    LedgerCharge m_bodyCharge; // m_body's capacity
    bool m_documentFull = false;
    tsl::hopscotch_set<uint32> m_writtenIds;
    std::mutex m_mutex;
    std::atomic<int32> m_outputLevel{1};
    std::atomic<bool> m_active{true};
    std::atomic<bool> m_errorLogged{false};
};

} // namespace hvn
