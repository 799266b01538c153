/*
 * Runs tests on an engine whose factories create the real distance-field font and image format
 * components. SetUp starts the base engine, then the image formats, then the fonts, and keeps the
 * messages of the font start-up in m_initLog. Tests then reach the fonts through sdf() and check
 * messages through logged().
 */
#pragma once
// The font engine fixture with the signed-distance-field fonts and the image formats running.
#include "framework/font/sdf_font_engine.hpp"
#include "framework/font/font_types.hpp"
#include "framework/media/image_format.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"

namespace hvn::test {

class SDFFontEngine : public FontEngine {
protected:
    void addFactories(HalvernEngine::Factories& factories) override {
        factories.createSDFFont = []() -> IHalvernSDFFont* { return new CSDFFont; };
        factories.createImageFormat = []() -> IHalvernImageFormat* { return new CImageFormat; };
    }
    void SetUp() override {
        FontEngine::SetUp();
        if (HasFatalFailure()) return;
        m_engine->getImageFormat()->init();
        // Drops earlier messages so that m_initLog holds those of sdf().init() alone.
        logger().take();
        sdf().init();
        m_initLog = logger().take();
    }

    CSDFFont& sdf() { return static_cast<CSDFFont&>(*m_engine->getSDFFont()); }
    // A font of the engine's regular face.
    uint32 regular(int32 baseSize, FontStyle style = FontStyle::Default) {
        return sdf().createFromTypeface(Typeface::Regular, baseSize, style);
    }
    // Takes the whole log while searching, so messages that do not match are gone for later checks
    // as well.
    bool logged(const String& text) {
        for (const auto& entry : logger().take())
            if (entry.second == text) return true;
        return false;
    }

    std::vector<std::pair<LogKind, String>> m_initLog;
};

} // namespace hvn::test
