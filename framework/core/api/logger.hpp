#pragma once
// The engine's log. hvn::Logger is the global entry point; entries reach the engine's logger
// subsystem. With no engine running (before start-up, after teardown, in unit tests) entries
// go to the logger a program without an engine set (SetLoggerWithoutEngine), else are dropped.
#include <memory>
#include <string_view>

#include "framework/core/base/types.hpp"
#include "framework/core/text/format_data.hpp"
#include "framework/core/text/formatter.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

enum class LogKind : int32 {
    Error = 0,
    Fail = 1,
    Warning = 2,
    Script = 3,
    App = 4,
    Info = 5,
    Debug = 6,
    Trace = 7,
};

// 0 writes kinds 0-3, 1 writes kinds 0-5, 2 writes all. Other values behave as 0.
enum class OutputLevel : int32 {
    Less = 0,
    Normal = 1,
    More = 2,
};

class IHalvernLogger {
public:
    virtual ~IHalvernLogger() = default;
    virtual void setOutputLevel(int32 level) = 0;
    // Whether an entry of this kind would be written now (the output level lets it through).
    virtual bool writes(LogKind) const { return true; }
    virtual void write(LogKind kind, const String& text) = 0;
    virtual void writeOnce(LogKind kind, uint32 id, const String& text) = 0;
    virtual void writeRawHTML(std::string_view utf8) = 0;
    // Writes the HTML log file now, as the teardown would (when an error was logged): the
    // process is about to end without its teardown. Logging goes on afterwards.
    virtual void writeFileNow() {}
};

// Collects streamed values and writes them as one app entry when destroyed.
class LoggerBuffer {
public:
    LoggerBuffer() : m_data(std::make_unique<FormatData>()) {}
    LoggerBuffer(LoggerBuffer&& other) noexcept = default;
    LoggerBuffer& operator=(LoggerBuffer&&) = delete;
    ~LoggerBuffer();

    template <class T>
    LoggerBuffer& operator<<(const T& value) {
        Formatter(*m_data, value);
        return *this;
    }

private:
    std::unique_ptr<FormatData> m_data;
};

class LoggerType {
public:
    void write(LogKind kind, const String& text) const;
    void writeln(const String& text) const;
    void writeOnce(LogKind kind, uint32 id, const String& text) const;
    void setOutputLevel(OutputLevel level) const;
    // Whether an entry of this kind would reach the log: asked before building a line that costs
    // (a debug line's formatting, a file name's conversion) so that none is built to be dropped.
    bool writes(LogKind kind) const;
    void writeRawHTML(std::string_view utf8) const;
    void writeFileNow() const;

    template <class T>
    LoggerBuffer operator<<(const T& value) const {
        LoggerBuffer buffer;
        buffer << value;
        return buffer;
    }
};

inline constexpr LoggerType Logger{};

// Where entries go while no engine runs, for a program that runs without one (the headless
// runner); null drops them again. Set before other threads log, and cleared after they are done.
void SetLoggerWithoutEngine(IHalvernLogger* logger) noexcept;

} // namespace hvn
