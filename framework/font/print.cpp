/*
 * Keeps printed text as wrapped lines and draws them over the scene. init must load the font
 * first; until then write and draw do nothing. write measures the text, refreshes the limits from
 * the scene size and adds characters to the last line, while newLine drops the oldest line once
 * there are too many. A mutex guards the stored lines and limits between writing, drawing and
 * inspection.
 */
#include "framework/font/print.hpp"

#include <algorithm>

#include "framework/core/api/scene.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "framework/graphics/scoped_viewport2d.hpp"

namespace hvn {
namespace {

String TextOf(const CPrint::Line& line) {
    String text;
    text.reserve(line.size());
    for (const auto& [ch, advance] : line) text.push_back(ch);
    return text;
}

} // namespace

namespace detail {
PrintLimits ComputePrintLimits(const Point& sceneSize, int32 fontHeight) {
    const int32 height = std::max(fontHeight, 1);
    // For an 800 x 600 scene and a font height of 24, the width is 780 and the line count is 580 /
    // 24 + 1 = 25.
    return {std::max(sceneSize.x - 20, 40), static_cast<size_t>(std::max((sceneSize.y - 20) / height, 1) + 1)};
}
} // namespace detail

CPrint::~CPrint() {
    detail::LogDestroyed(U"CPrint");
    m_unhandledEditingText.clear();
    m_lines.clear();
    m_font.reset();
}

void CPrint::init() {
    detail::LogInitStarted(U"CPrint");
    m_font = std::make_unique<Font>(16, Typeface::Medium, FontStyle::Default);
    if (m_font->isEmpty()) throw EngineError(U"Loading Font for Print failed");
    detail::LogInitialized(U"CPrint");
}

void CPrint::newLine() {
    m_lines.emplace_back();
    if (m_lines.size() > m_maxLines) m_lines.erase(m_lines.begin());
    m_lineWidth = 0;
}

void CPrint::write(const String& text) {
    if (!m_font) return;  // before init
    const Array<int32> advances = (*m_font)(text).getXAdvances();
    std::lock_guard lock(m_mutex);
    // Limits are worked out on each write, so a resized scene affects new text while older lines
    // keep their wrapping.
    const detail::PrintLimits limits = detail::ComputePrintLimits(Point(Scene::Width(), Scene::Height()), m_font->height());
    m_maxWidth = limits.maxWidth;
    m_maxLines = limits.maxLines;
    // Each write starts on a fresh line, which also guarantees that back() below has an element.
    newLine();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\n') {
            newLine();
            continue;
        }
        const int32 advance = i < advances.size() ? advances[i] : 0;
        // The wrap happens before the character is stored, so a line breaks between any two
        // characters, without regard to words.
        if (m_lineWidth + advance > m_maxWidth) newLine();
        m_lines.back().emplace_back(text[i], advance);
        m_lineWidth += advance;
    }
}

void CPrint::draw() {
    if (!m_font) return;  // before init
    const ScopedRenderStates2D states{BlendState(BlendState::Default), RasterizerState(RasterizerState::SolidCullNone),
                                      SamplerState(SamplerState::ClampLinear)};
    const ScopedViewport2D viewport(Rect(0, 0, Scene::Size()));
    {
        std::lock_guard lock(m_mutex);
        const int32 h = m_font->height();
        // A full list holds one line more than fits, so it moves up to keep the newest visible.
        // With 25 lines of 24 pixels the text ends at 8 - 20 + 600 = 588 in a 600-pixel scene.
        const double shift = m_lines.size() == m_maxLines ? -20.0 : 0.0;
        for (size_t k = 0; k < m_lines.size(); ++k) {
            const double y = double(k) * h;
            const DrawableText line = (*m_font)(TextOf(m_lines[k]));
            // The shadow is drawn first, 0.85 pixels right and down, so that the white text covers
            // it.
            line.draw(Vec2(10.85, y + 8.85 + shift), ColorF(0, 0, 0, 1));
            line.draw(Vec2(10, y + 8 + shift), ColorF(1, 1, 1, 1));
        }
    }
    if (!m_unhandledEditingText.empty()) {
        const DrawableText editing = (*m_font)(m_unhandledEditingText);
        editing.region(Vec2(1, 1)).draw(ColorF(1, 1, 1, 1));
        editing.draw(Vec2(1, 1), ColorF(0, 0, 0, 1));
    }
}

void CPrint::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
    m_lineWidth = 0;
}

Array<String> CPrint::lineTexts() const {
    std::lock_guard lock(m_mutex);
    Array<String> texts;
    for (const Line& line : m_lines) texts.push_back(TextOf(line));
    return texts;
}

size_t CPrint::maxLines() const {
    std::lock_guard lock(m_mutex);
    return m_maxLines;
}

int32 CPrint::maxWidth() const {
    std::lock_guard lock(m_mutex);
    return m_maxWidth;
}

} // namespace hvn
