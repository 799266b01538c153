#pragma once
// hvn::LogHold: the entries one thread logs while it holds them, kept to be written later. Work
// done side by side on worker threads holds its lines, and the thread that gave the work writes
// each hold in the order the work was given, so the log reads as if the work had been done in turn.
#include <optional>
#include <vector>

#include "framework/core/api/logger.hpp"

namespace hvn {

class LogHold {
public:
    LogHold() = default;
    LogHold(LogHold&&) noexcept = default;
    LogHold& operator=(LogHold&&) noexcept = default;
    // What was never written is written.
    ~LogHold() { write(); }

    // Writes the entries held, in the order they came, and empties the hold.
    void write();
    // As write, each entry's text after `prefix` (the work's subject: "se/shot.ogg: ").
    void write(const String& prefix);
    bool empty() const noexcept { return m_entries.empty(); }
    // Drops the entries held unwritten: the work they came from is to be done again.
    void discard() noexcept { m_entries.clear(); }

    // While it lives, the entries its thread writes (Logger.write, writeln, writeOnce) go into the
    // hold instead of the log. The hold must outlive it; scopes nest, the innermost holding.
    class Scope {
    public:
        explicit Scope(LogHold& hold) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LogHold* m_previous;
    };

private:
    friend class LoggerType;

    // The hold of the calling thread's innermost scope; null outside every scope.
    static LogHold* OfThisThread() noexcept;
    void add(LogKind kind, std::optional<uint32> onceId, const String& text);

    struct Entry {
        LogKind kind;
        std::optional<uint32> onceId; // set for writeOnce
        String text;
    };
    std::vector<Entry> m_entries;
};

} // namespace hvn
