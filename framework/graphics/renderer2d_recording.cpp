#include "framework/graphics/renderer2d_recording.hpp"

namespace hvn {

void RecordingRenderer2D::flush() {
    m_lastFlushed = std::move(m_pending);
    m_pending.clear();
    ++m_flushCount;
}

void RecordingRenderer2D::clearRecords() {
    m_pending.clear();
    m_lastFlushed.clear();
    m_flushCount = 0;
}

void RecordingRenderer2D::record(DrawKind kind, std::initializer_list<float> args, std::vector<uint16> indices) {
    m_pending.push_back(DrawCall{kind, std::vector<float>(args), std::move(indices)});
}

} // namespace hvn
