#pragma once
// hvn::CPrint: the print overlay (engine holder slot 2). Printed text is kept as wrapped lines,
// at most one screenful, and drawn in the scene's top-left corner every frame, white on a black
// shadow, just before the 2D renderer flushes.
#include <memory>
#include <mutex>
#include <utility>

#include "framework/core/base/array.hpp"
#include "framework/core/interfaces/print.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/font/font.hpp"

namespace hvn {

namespace detail {
// The overlay's line width and line count for a scene size and a font height (at least 1):
// width - 20 (at least 40) and (height - 20) / fontHeight (at least 1) + 1.
struct PrintLimits {
    int32 maxWidth;
    size_t maxLines;
};
PrintLimits ComputePrintLimits(const Point& sceneSize, int32 fontHeight);
} // namespace detail

class CPrint final : public IHalvernPrint {
public:
    using Line = Array<std::pair<char32_t, int32>>;  // code point, x advance

    ~CPrint() override;
    // Throws EngineError "Loading Font for Print failed" without its font (M+ 1 Medium, 16 px).
    void init() override;
    void write(const String& text) override;
    void draw() override;
    void clear() override;
    void showUnhandledEditingText(const String& text) override { m_unhandledEditingText = text; }

    // Inspection, for tests.
    Array<String> lineTexts() const;
    size_t maxLines() const;
    int32 maxWidth() const;

private:
    void newLine();

    // Made by init: the engine holder builds this subsystem before a handle may exist.
    std::unique_ptr<Font> m_font;
    mutable std::mutex m_mutex;
    size_t m_maxLines = 6;
    int32 m_maxWidth = 800;
    int32 m_lineWidth = 0;
    Array<Line> m_lines;
    String m_unhandledEditingText;
};

} // namespace hvn
