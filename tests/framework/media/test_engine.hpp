#pragma once
// An engine holder with only the logger and the image-format registry, for the media tests:
// Image's file members reach the registry through it, and LogLines reads what was logged.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/media/image_format.hpp"

namespace hvn::test {

class RecordingLogger final : public IHalvernLogger {
public:
    void setOutputLevel(int32) override {}
    void write(LogKind kind, const String& text) override {
        std::lock_guard lock(m_mutex);
        m_entries.emplace_back(kind, text);
    }
    void writeOnce(LogKind kind, uint32, const String& text) override { write(kind, text); }
    void writeRawHTML(std::string_view) override {}

    std::vector<std::pair<LogKind, String>> take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_entries, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<LogKind, String>> m_entries;
};

// Builds the engine (registry initialised) for the lifetime of the object.
class TestEngine {
public:
    TestEngine() {
        HalvernEngine::Factories factories;
        factories.createLogger = []() -> IHalvernLogger* { return new RecordingLogger; };
        factories.createImageFormat = []() -> IHalvernImageFormat* { return new CImageFormat; };
        m_engine = std::make_unique<HalvernEngine>(factories);
        m_engine->getImageFormat()->init();
        logger().take();
    }
    RecordingLogger& logger() const { return static_cast<RecordingLogger&>(*m_engine->getLogger()); }

private:
    std::unique_ptr<HalvernEngine> m_engine;
};

// Collects the log entries written during its lifetime. Runs its own engine when none runs.
class LogLines {
public:
    LogLines() {
        if (!HalvernEngine::instance) m_engine = std::make_unique<TestEngine>();
        sink().take();
    }

    // The texts of the entries, of one kind or of every kind.
    Array<String> lines() { return collect([](LogKind) { return true; }); }
    Array<String> lines(LogKind kind) { return collect([kind](LogKind k) { return k == kind; }); }

private:
    static RecordingLogger& sink() {
        return static_cast<RecordingLogger&>(*HalvernEngine::instance->getLogger());
    }
    template <class Pred>
    Array<String> collect(Pred pred) {
        for (auto& entry : sink().take()) m_entries.push_back(std::move(entry));
        Array<String> result;
        for (const auto& [kind, text] : m_entries) {
            if (pred(kind)) result.push_back(text);
        }
        return result;
    }

    std::unique_ptr<TestEngine> m_engine;
    std::vector<std::pair<LogKind, String>> m_entries;
};

// How many of the lines hold the text.
inline std::size_t Containing(const Array<String>& lines, const std::u32string& text) {
    std::size_t n = 0;
    for (const String& line : lines) {
        n += line.find(text) != String::npos ? 1 : 0;
    }
    return n;
}

} // namespace hvn::test
