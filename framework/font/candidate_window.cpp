// TextInput::DrawCandidateWindow, beside the fonts it draws with.
#include <algorithm>

#include "framework/core/api/scene.hpp"
#include "framework/core/api/text_input.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/font/font.hpp"

namespace hvn::TextInput {

void DrawCandidateWindow(const Font& font, const Vec2& basePos, const ColorF& boxColor, const ColorF& selectedBackgroundColor,
                         const ColorF& frameColor, const ColorF& textColor) {
    const String composition = GetEditingText();
    const auto [start, length] = GetEditingTarget();
    // The input method's counts are not trusted to lie inside its text.
    const size_t targetStart = std::min<size_t>(static_cast<size_t>(std::max(start, 0)), composition.size());
    // A negative length counts as 0. With 5 characters of composition, a start of 9 was cut to 5,
    // which leaves no target text.
    const String target = composition.substr(targetStart, static_cast<size_t>(std::max(length, 0)));
    const Array<String> candidates = HalvernEngine::instance->getTextInput()->getCandidates();
    const double fontHeight = font.height();
    const double lineHeight = fontHeight + 4;

    // The input method's own list, where this one would be: just below the edited text's line.
    detail::PlaceInputMethodWindows(RectF(basePos.x, basePos.y - fontHeight, 1, fontHeight));

    double maxWidth = 0;
    for (const String& candidate : candidates) maxWidth = std::max(maxWidth, font(candidate).region(Vec2(0, 0)).w);
    // The number column is measured once and shared by the rows, so the candidates line up.
    // Without a target length it has no width.
    const double numberWidth = length >= 1 ? font(U"1  ").region(Vec2(0, 0)).w : 0.0;
    // Leaves room at the right edge: in a scene 800 wide with maxWidth 100 and numberWidth 20 the
    // limit is 668, and the box then spans 663 to 798.
    const double limitX = Scene::Width() - maxWidth - numberWidth - 12;
    const double x0 = basePos.x - numberWidth;
    const double x = x0 < 7 ? 7.0 : std::min(x0, limitX);
    const double y0 = basePos.y;
    const double boxWidth = numberWidth + 5 + maxWidth + 10;
    // Tested only now, so the input method's own windows are placed even when there is no list to
    // draw.
    if (candidates.empty()) return;
    RectF(x - 5, y0, boxWidth, static_cast<double>(candidates.size()) * lineHeight).draw(boxColor).drawFrame(1, 0, frameColor);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const double rowY = y0 + static_cast<double>(i) * lineHeight;
        // The selection is found by comparing text, not by index, and is painted before the row's
        // text so that it lies underneath.
        if (candidates[i] == target) RectF(x - 5, rowY, boxWidth, lineHeight).draw(selectedBackgroundColor);
        // An empty candidate still takes up its row and its number, since both come from i.
        if (candidates[i].empty()) continue;
        if (length > 0) font(Unicode::WidenAscii(std::to_string(i + 1))).draw(Vec2(x, rowY + 2), textColor);
        font(candidates[i]).draw(Vec2(x + numberWidth, rowY + 2), textColor);
    }
}

} // namespace hvn::TextInput
