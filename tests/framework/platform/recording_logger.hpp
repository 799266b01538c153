#pragma once
// A logger that keeps the texts of one kind of line, for tests that check what a subsystem logs.
#include <vector>

#include "framework/core/api/logger.hpp"

namespace hvn::test {

class RecordingLogger final : public IHalvernLogger {
public:
    explicit RecordingLogger(LogKind kept) : m_kept(kept) {}
    void setOutputLevel(int32) override {}
    void write(LogKind kind, const String& text) override {
        if (kind == m_kept) lines.push_back(text);
    }
    void writeOnce(LogKind kind, uint32, const String& text) override { write(kind, text); }
    void writeRawHTML(std::string_view) override {}
    std::vector<String> lines;

private:
    LogKind m_kept;
};

} // namespace hvn::test
