// Scripts with fonts of a running font engine: handles, text from values, measuring, drawing and
// painting text into images.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/text/unicode.hpp"
#include "framework/script/script.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"

namespace hvn {
namespace script_font_test {

// Puts a script host on top of the running font engine. The order matters both ways: the engine
// starts before the host and stops after it, since script objects may hold fonts.
class ScriptFont : public test::FontEngine {
protected:
    void SetUp() override {
        FontEngine::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this has to be
        // checked before the host is built on it.
        if (HasFatalFailure()) return;
        m_host = std::make_unique<CScript>();
        ASSERT_TRUE(m_host->init());
        // Drops what init logged, so that a build failure reported by run() is not mixed with
        // older entries.
        logger().take();
    }
    void TearDown() override {
        m_host.reset();
        FontEngine::TearDown();
    }

    // Runs "String main()" and gives its result, or the exception or build failure.
    std::string run(const char* code) {
        const ScriptID id = m_host->createFromCode(Unicode::FromUTF8(code), 0);
        if (!m_host->compiled(id)) {
            std::string messages = "does not compile:";
            for (const auto& entry : logger().take()) messages += " " + entry.second.toUTF8();
            return messages;
        }
        // The lookup uses the full declaration, so a main with another return type is not
        // accepted; the cast of the return object below relies on that.
        AngelScript::asIScriptFunction* main = m_host->getFunction(id, U"String main()");
        if (!main) return "no main";
        AngelScript::asIScriptContext* context = m_host->getModule(id)->context;
        context->Prepare(main);
        if (context->Execute() != AngelScript::asEXECUTION_FINISHED) return context->GetExceptionString();
        // The context owns the returned String, so its text is copied out here, before the context
        // is prepared for another call.
        return static_cast<String*>(context->GetReturnObject())->toUTF8();
    }

    std::unique_ptr<CScript> m_host;
};

TEST_F(ScriptFont, HandlesShareTheirFontAndTextComesFromValues) {
    // b shares a's font and compares equal, while c was created separately and differs in spite of
    // its equal size. Arguments are joined without separators, so 1, 2.5 and "x" become "12.5x",
    // and a call without arguments gives an empty text.
    EXPECT_EQ(run(R"(
String main() {
    Font none;
    Font a(20);
    Font b = a;
    Font c(20, Typeface::Default, FontStyle::Default);
    DrawableText t = a(1, 2.5, "x");
    DrawableText e = a();
    return Format(none.isEmpty(), " ", none.id(), " ", bool(none), " ", bool(a), " ") +
           Format(a.fontSize(), " ", a == b, " ", a == c, " ", a.height() == a.ascent() + a.descent()) +
           Format(" [", t.text, "] [", e.text, "] ", a("Wq").text, " ", t.font == a) +
           Format(" ", int(Typeface::Default), " ", int(FontStyle::BoldItalicBitmap));
})"),
              "true 0 false true 20 true false true [12.5x] [] Wq true 2 7");
}

TEST_F(ScriptFont, AReleasedFontLivesOnInTheTextsMadeFromIt) {
    // Releasing a empties that handle only: t still reports the id saved before. Changing the font
    // and text of the copy u leaves t at "Hello". The region placed at (0, 0) with regionAt is
    // centred there, so its x is minus half the width.
    EXPECT_EQ(run(R"(
String main() {
    Font a(24);
    DrawableText t = a("Hello");
    const uint32 id = a.id();
    a.release();
    Font other(12);
    DrawableText u = t;
    u.font = other;
    u.text = "Hi";
    const RectF r = t.region(0, 0);
    return Format(a.isEmpty(), " ", t.font.id() == id, " ", r.w > 0, " ", r.h == t.font.height(), " ") +
           Format(u.font == other, " ", u.text, " ", t.text, " ", t.region(Point(3, 4)).x, " ") +
           Format(t.regionAt(Vec2(0, 0)).x == -int(r.w) / 2.0, " ", t.boundingRect().w > 0);
})"),
              "true true true true true Hi Hello 3 true true");
}

TEST_F(ScriptFont, TextDrawsThroughTheRendererAndPaintsIntoImages) {
    // Forgets earlier draws, so the final check that something is pending speaks for this script
    // alone.
    renderer().clearRecords();
    // The painted image has red pixels set but still 0 pixels with alpha, because paint leaves
    // alpha as it was; overwriteAt sets it. drawBase takes the baseline, so its region starts at
    // 40 minus the ascent. Drawing into a rectangle reports whether the text fitted: true for 200
    // by 100, false for 5 by 5.
    EXPECT_EQ(run(R"(
// Pixels whose red (paint keeps the image's alpha) or alpha (overwrite) is set.
uint32 Inked(const Image& img, bool alpha) {
    uint32 n = 0;
    for (uint32 y = 0; y < uint32(img.height()); ++y)
        for (uint32 x = 0; x < uint32(img.width()); ++x)
            if ((alpha ? img[x, y].a : img[x, y].r) != 0) ++n;
    return n;
}
String main() {
    const Font font(20);
    const DrawableText t = font("A");
    const RectF drawn = t.draw(10, 20);
    const RectF base = t.drawBase(Vec2(10, 40), Palette::Red);
    Image painted(40, 40);
    const Rect region = t.paint(painted, 2, 3);
    Image overwritten(40, 40);
    t.overwriteAt(overwritten, Point(20, 20));
    return Format(drawn.pos, " ", base.y == 40 - font.ascent(), " ", region.pos, " ", Inked(painted, false) > 0, " ") +
           Format(Inked(painted, true), " ", Inked(overwritten, true) > 0, " ") +
           Format(t.draw(RectF(0, 0, 200, 100)), " ", font("Wide text").draw(RectF(0, 0, 5, 5)));
})"),
              "(10, 20) true (2, 3) true 0 true true false");
    EXPECT_FALSE(renderer().pending().empty());
}

} // namespace script_font_test
} // namespace hvn
