// Screen capture through the whole graphics subsystem: a 640 x 480 scene in a 1280 x 720 window,
// captured at present and saved at the end of the step.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "framework/core/engine/engine.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/graphics/graphics_d3d11.hpp"
#include "framework/graphics/renderer2d_d3d11.hpp"
#include "framework/graphics/screen_capture.hpp"
#include "framework/graphics/shader_d3d11.hpp"
#include "framework/graphics/texture_d3d11.hpp"
#include "framework/media/image.hpp"
#include "sys/win/sdl_window.hpp"
#include "tests/framework/graphics/native_stub_window.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/support/command_within.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn {
namespace screen_capture_test {

constexpr Point kWindowSize{1280, 720};
constexpr Point kSceneSize{640, 480};

class ScreenCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys::d3d11::test::UseHeadlessGL();
        // The engine builds its subsystems from these factories. The graphics, shader, texture and
        // capture classes are the real ones; the window is a stub of fixed size and the logger
        // keeps its lines for the tests to read.
        HalvernEngine::Factories f;
        f.createLogger = []() -> IHalvernLogger* { return new test::RecordingLogger; };
        f.createImageFormat = []() -> IHalvernImageFormat* { return new CImageFormat; };
        f.createWindow = []() -> IHalvernWindow* { return new test::NativeStubWindow(kWindowSize); };
        f.createGraphics = []() -> IHalvernGraphics* { return new CGraphics_D3D11; };
        f.createShader = []() -> IHalvernShader* { return new CShader_D3D11; };
        f.createTexture = []() -> IHalvernTexture* { return new CTexture_D3D11; };
        f.createRenderer2D = []() -> IHalvernRenderer2D* { return new CRenderer2D_D3D11; };
        f.createScreenCapture = []() -> IHalvernScreenCapture* { return new CScreenCapture; };
        m_engine = std::make_unique<HalvernEngine>(f);
        ASSERT_NE(m_engine->getWindow()->getHandle(), nullptr);
        m_engine->getImageFormat()->init();
        graphics().init();
        capture().init();
        // Window and scene differ in size on purpose: a saved image of 640 x 480 can then only
        // have come from the scene, not from the back buffer.
        graphics().resizeBuffers(kWindowSize, kSceneSize);
        // These channels fall on whole bytes (0.2 * 255 = 51, then 102 and 153), so the saved
        // pixel can be compared exactly.
        graphics().setBackgroundColor(ColorF(0.2, 0.4, 0.6, 1.0));
        // Discards what the set-up logged, so that a test counts only its own lines.
        logger().take();
    }
    void TearDown() override { m_engine.reset(); }

    // The casts in these accessors are unchecked. They hold because the factories in SetUp()
    // create exactly these types; change one and the other has to follow.
    CGraphics_D3D11& graphics() { return static_cast<CGraphics_D3D11&>(*m_engine->getGraphics()); }
    CScreenCapture& capture() { return static_cast<CScreenCapture&>(*m_engine->getScreenCapture()); }
    test::RecordingLogger& logger() { return static_cast<test::RecordingLogger&>(*m_engine->getLogger()); }

    // One frame as System::Update runs it: flush, present, ..., screen capture last.
    void frame() {
        graphics().clear();
        graphics().flush();
        // A failure here leaves only frame(), skipping update(); the calling test carries on with
        // its next line.
        ASSERT_TRUE(graphics().present());
        // Must come after present(), which is where the requested pixels are read back; before it
        // there would be nothing to save.
        capture().update();
    }

    std::unique_ptr<HalvernEngine> m_engine;
};

TEST_F(ScreenCaptureTest, TwoRequestsInOneFrameSaveTheSameSceneSizedPixels) {
    EXPECT_TRUE(capture().getScreenshotDirectory().ends_with(U"Screenshot/"));
    capture().requestScreenCapture(U"a.png");
    capture().requestScreenCapture(U"shots/b.png");
    // The request reaches the graphics subsystem at once, but a new frame is reported only after a
    // frame has run.
    EXPECT_TRUE(graphics().isScreenCaptureRequested());
    EXPECT_FALSE(capture().hasNewFrame());
    frame();
    EXPECT_TRUE(capture().hasNewFrame());

    const Image a(FilePath(U"a.png")), b(FilePath(U"shots/b.png"));
    ASSERT_EQ(a.size(), kSceneSize);
    // Both sizes are asserted first because std::equal below is given no end for b and would read
    // past it if b were smaller.
    ASSERT_EQ(b.size(), kSceneSize);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
    // Row first, then column: the pixel in the middle of the 640 x 480 scene.
    EXPECT_EQ(a[240][320], Color(51, 102, 153, 255));

    int saved = 0;
    // Both requests share one captured frame, yet each path has to log a line of its own.
    for (const auto& [kind, text] : logger().take()) {
        if (kind == LogKind::Info && text.starts_with(U"📷 Screen capture saved (path: \"")) ++saved;
    }
    EXPECT_EQ(saved, 2);

    // ImageMagick reads what was written.
    const hvn::test::CommandRun identify = hvn::test::RunWithin("identify -format '%w %h' a.png 2>/dev/null", std::chrono::seconds(60));
    // The check is optional: where identify is not installed, the shell returns a non-zero status
    // and the comparison is skipped.
    if (identify.ended && identify.status == 0) {
        EXPECT_EQ(identify.out, "640 480");
    }

    // A frame without a request drops the flag again, so it stands only for the frame that made
    // the capture.
    frame();
    EXPECT_FALSE(capture().hasNewFrame());
}

TEST_F(ScreenCaptureTest, AnEmptyPathCapturesButSavesNothing) {
    capture().requestScreenCapture(U"");
    frame();
    EXPECT_TRUE(capture().hasNewFrame());
    // The image can be fetched from memory even though no file was asked for.
    EXPECT_EQ(capture().receiveScreenCapture().size(), kSceneSize);
    for (const auto& [kind, text] : logger().take()) EXPECT_FALSE(text.starts_with(U"📷")) << text.toUTF8();
}

TEST(ScreenCaptureFailure, AFrameThatWasNotReadBackSavesNothingAndSaysSo) {
    test::TestEngine engine;  // no graphics: nothing can be read back
    CScreenCapture capture;
    capture.requestScreenCapture(U"never.png");
    capture.update();
    EXPECT_FALSE(capture.hasNewFrame());
    // An image loaded from a file that does not exist is empty and converts to false, which shows
    // that nothing was written.
    EXPECT_FALSE(Image(FilePath(U"never.png")));
    bool failLogged = false;
    // Gathers over all lines, so the failure may be logged at any position.
    for (const auto& [kind, text] : engine.logger().take()) failLogged |= kind == LogKind::Fail;
    EXPECT_TRUE(failLogged);
    // The next request starts a new capture.
    capture.requestScreenCapture(U"again.png");
    capture.update();
    EXPECT_FALSE(capture.hasNewFrame());
}

} // namespace screen_capture_test
}  // namespace hvn
