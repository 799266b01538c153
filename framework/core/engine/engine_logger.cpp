#include "framework/core/engine/engine_logger.hpp"

#include <algorithm>
#include <cstring>

#include "framework/core/engine/static_setup.hpp"
#include "framework/core/io/atomic_write.hpp"
#include "framework/core/io/folder_handle.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/text_writer.hpp"
#include "framework/core/time/time.hpp"
#include "sys/win/debug_output.hpp"
#include "sys/win/terminal_text.hpp"

namespace hvn {

namespace {

struct KindStyle {
    std::string_view name;   // HTML class
    std::string_view prefix; // debugger prefix
};

constexpr KindStyle KindStyles[] = {
    {"error", "[error] "}, {"fail", "[fail] "},   {"warning", "[warning] "}, {"script", "[script] "},
    {"app", ""},           {"info", "[info] "},   {"debug", "[debug] "},     {"trace", "[trace] "},
};
static_assert(std::size(KindStyles) == static_cast<size_t>(LogKind::Trace) + 1);

const KindStyle& StyleOf(LogKind kind) noexcept {
    return KindStyles[static_cast<size_t>(kind)];
}

// The text as HTML's text: the five characters that mean markup as their references.
void AppendXmlEscaped(std::string& out, std::string_view utf8) {
    for (const char c : utf8) {
        switch (c) {
        case '"': out.append("&quot;"); break;
        case '&': out.append("&amp;"); break;
        case '\'': out.append("&apos;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        default: out.push_back(c); break;
        }
    }
}

uint64 MillisecSinceStart() noexcept {
    return Time::GetMillisec() - detail::LoggerStartMillisec;
}

} // namespace

CLogger::CLogger() {
    m_writtenIds.max_load_factor(0.9f);
    // The error reserve, and as much for the first lines, are there from the start whatever the
    // limit: the lines that say why the program ended must not be the ones refused.
    m_body.reserve(2 * ErrorReserveBytes);
    m_bodyCharge.force(static_cast<int64>(m_body.capacity()));
    // The folder the page goes to is the one the program started in, held from here on.
    (void)FileSystem::RunFolder();
}

CLogger::~CLogger() {
    m_active = false;
    if (m_errorLogged) {
        writeLogFile(false);
    }
}

void CLogger::writeFileNow() {
    if (m_active && m_errorLogged) {
        writeLogFile(true);
    }
}

void CLogger::setOutputLevel(int32 level) {
    m_outputLevel = level;
}

bool CLogger::writes(LogKind kind) const {
    return m_active && admits(kind);
}

bool CLogger::admits(LogKind kind) const noexcept {
    const int32 level = m_outputLevel;
    const auto value = static_cast<int32>(kind);
    if (value < 0 || value > static_cast<int32>(LogKind::Trace)) return false;
    switch (level) {
    case 1: return value <= static_cast<int32>(LogKind::Info);
    case 2: return true;
    default: return value <= static_cast<int32>(LogKind::Script);
    }
}

void CLogger::write(LogKind kind, const String& text) {
    if (!m_active || !admits(kind)) return;
    const uint64 ms = MillisecSinceStart();
    std::lock_guard lock(m_mutex);
    append(ms, kind, text);
}

void CLogger::writeOnce(LogKind kind, uint32 id, const String& text) {
    if (!m_active || !admits(kind)) return;
    const uint64 ms = MillisecSinceStart();
    std::lock_guard lock(m_mutex);
    if (!m_writtenIds.insert(id).second) return;
    append(ms, kind, text);
}

void CLogger::writeRawHTML(std::string_view utf8) {
    if (!m_active) return;
    std::lock_guard lock(m_mutex);
    appendToDocument(utf8, false);
}

bool CLogger::makeRoom(size_t bytes) {
    if (bytes <= m_body.capacity()) return true;
    // Doubling, never past what the page may hold.
    const size_t most = MaxDocumentBytes + 2 * ErrorReserveBytes;
    const size_t room = std::max(bytes, std::min(2 * m_body.capacity(), most));
    // The old text and the new one are both held while it moves.
    if (!m_bodyCharge.resize(static_cast<int64>(m_body.capacity() + room))) return false;
    m_body.reserve(room);
    m_bodyCharge.force(static_cast<int64>(m_body.capacity()));
    return true;
}

void CLogger::appendToDocument(std::string_view html, bool error) {
    const size_t limit = error ? MaxDocumentBytes + ErrorReserveBytes : MaxDocumentBytes;
    bool refused = false;
    if ((error || !m_documentFull) && m_body.size() + html.size() <= limit) {
        // Any entry but an error leaves the reserve free.
        if (makeRoom(m_body.size() + html.size() + (error ? 0 : ErrorReserveBytes))) {
            m_body.append(html);
            return;
        }
        refused = true;
    }
    if (m_documentFull) return;
    m_documentFull = true;
    std::string note = "The log is full";
    if (refused) {
        note += ": more would take the game's memory " + PastTheMemoryLimit() + ";";
    } else {
        note += ":";
    }
    note += " it keeps only errors from here on (every line still goes to the debugger output)";
    if (refused) sys::win::WriteDebugOutput("[warning] " + note + "\n");
    const std::string div = "<div class=\"warning\">" + note + "</div>\n";
    if (makeRoom(m_body.size() + div.size())) m_body.append(div);
}

void CLogger::append(uint64 millisec, LogKind kind, const String& text) {
    const KindStyle& style = StyleOf(kind);
    const std::string stamp = std::to_string(millisec);

    const std::string utf8 = text.toUTF8();
    std::string line;
    line.append(stamp).append(": ").append(style.prefix).append(utf8).push_back('\n');
    // Never waits: a line stderr cannot take now is dropped there (and counted); the document
    // keeps it. Its control characters are shown escaped there.
    sys::win::WriteDebugOutput(line);

    // The page shows them escaped too (it is also read on a terminal), but for its newlines.
    constexpr sys::win::Newlines Kept = sys::win::Newlines::Kept;
    std::string html;
    html.append("<div class=\"").append(style.name).append("\">");
    html.append(stamp).append(": ");
    AppendXmlEscaped(html, sys::win::NeedsTerminalEscape(utf8, Kept) ? sys::win::TerminalText(utf8, Kept) : utf8);
    html.append("</div>\n");
    appendToDocument(html, kind == LogKind::Error);

    if (kind == LogKind::Error) m_errorLogged = true;
}

void CLogger::writeLogFile(bool keep) {
    const String name = FileSystem::BaseName(FileSystem::ModulePath()).xmlEscaped();
    const std::string title = (name + U" Log").toUTF8();

    std::string body;
    {
        std::lock_guard lock(m_mutex);
        if (keep) {
            body = m_body;
        } else {
            body.swap(m_body);
        }
    }
    std::string page = "\xEF\xBB\xBF<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\" />\n<title>";
    page.append(title).append(detail::LogDocumentStyle).append(title);
    page.append("</h2>\n<div class=\"messages\">\n").append(body).append("</div>\n</body>\n</html>");
    page = TextWithCRLF(page);
    // Written beside its path and renamed over it, as every file the program writes: whatever is
    // there is replaced, never written through. A link there may name the save, and a FIFO would
    // hold the exit (and an end that finds the program stuck) for good. A page that cannot be
    // written is skipped, said on the debugger output, which has the whole log.
    // Not flushed to disk: the page is written as the process ends, at times because it is asked
    // to end now, when a busy disk's flush could hold that end for seconds.
    // Through the game's folder as the program opened it: the name is never walked again.
    const FilePath path = name + U"_log.html";
    FileSystem::AtomicWriteOptions options;
    options.flushContent = false;
    FileSystem::AtomicWriteFailure failure;
    const FileSystem::SharedFolder folder = FileSystem::RunFolder();
    if (folder == nullptr) {
        failure.code = errno;
    }
    if (folder == nullptr ||
        !FileSystem::WriteAtomicallyIn(
            *folder, path.toUTF8(), [&page](int fd) { return FileSystem::WriteAll(fd, page.data(), page.size()); },
            options, &failure)) {
        const std::string line = "[fail] ❌ The log page " + path.toUTF8() + " could not be written: " +
                                 std::strerror(failure.code) + "\n";
        sys::win::WriteDebugOutput(line);
    }
}

} // namespace hvn
