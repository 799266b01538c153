#pragma once
// A writer that takes `capacity` bytes, then refuses everything: a full disk, for the encoders'
// failure paths.
#include <algorithm>

#include "framework/core/io/iwriter.hpp"

namespace hvn::test {

class FailingWriter final : public IWriter {
public:
    explicit FailingWriter(int64 capacity) : m_capacity(capacity) {}
    bool isOpen() const override { return true; }
    int64 size() const override { return m_written; }
    int64 getPos() const override { return m_written; }
    bool setPos(int64 pos) override { return pos == m_written; }
    int64 write(const void*, int64 count) override {
        const int64 taken = std::min(count, m_capacity - m_written);
        m_written += taken;
        return taken;
    }

private:
    int64 m_capacity;
    int64 m_written = 0;
};

} // namespace hvn::test
