// Draws through HLSL shaders translated in process and reads the pixels back.
#include "sys/d3d11/swap_chain.hpp"
#include "tests/sys/d3dcompiler/draw_fixture.hpp"

namespace hvn::sys::d3d11::test {
namespace draw_hlsl_test {

// On a 4x4 target the quad covers columns 2 and 3 of rows 0 and 1, one pixel per texel. The
// background list includes (1, 1) and (2, 2), which touch the quad's left and lower edges.
TEST_F(DrawHlsl, QuadLandsInTheTopRightQuadrantOfAnOffscreenTarget) {
    auto target = makeTarget(4, 4);
    setPlacement(0.5f, 0.5f, 0.5f);  // NDC x and y in [0, 1]: the top right quarter
    draw(viewOf(target), 4, 4);
    const auto px = readBack(target);
    EXPECT_TRUE(Near(At(px, 4, 2, 0), kRed));
    EXPECT_TRUE(Near(At(px, 4, 3, 0), kGreen));
    EXPECT_TRUE(Near(At(px, 4, 2, 1), kBlue));
    EXPECT_TRUE(Near(At(px, 4, 3, 1), kWhite));
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {0, 3}, {3, 3}, {2, 2}}) EXPECT_TRUE(Near(At(px, 4, x, y), {0, 0, 0, 255})) << x << "," << y;
}

// Four different corner colours tell a flip from a correct image: upside down, blue would appear
// at the top left. Samples are taken 5 pixels in, well inside each quarter.
TEST_F(DrawHlsl, MultisampledSceneResolvesAndPresentsTheRightWayUp) {
    SwapChain swapChain(device(), {});
    const uint32_t w = kWindowWidth, h = kWindowHeight;
    auto scene = makeTarget(w, h, 4);
    setPlacement(1.0f, 0.0f, 0.0f);
    draw(viewOf(scene), w, h);
    auto back = swapChain.GetBuffer();
    context().ResolveSubresource(back, scene);
    auto px = readBack(back);
    for (Rgba& p : px) p[3] = 255;  // the window may have no alpha channel
    EXPECT_TRUE(Near(At(px, w, 5, 5), kRed));
    EXPECT_TRUE(Near(At(px, w, w - 5, 5), kGreen));
    EXPECT_TRUE(Near(At(px, w, 5, h - 5), kBlue));
    EXPECT_TRUE(Near(At(px, w, w - 5, h - 5), kWhite));
    EXPECT_EQ(swapChain.Present(0), kOk);
}

TEST_F(DrawHlsl, DrawingStraightIntoTheWindowIsUpright) {
    SwapChain swapChain(device(), {});
    std::shared_ptr<RenderTargetView> view;
    ASSERT_EQ(device().CreateRenderTargetView(swapChain.GetBuffer(), &view), kOk);
    // x runs from -1 to 0 and y from 0 to 1. If the window were drawn upside down, the quad would
    // land at the bottom left, where black is expected below.
    setPlacement(0.5f, -0.5f, 0.5f);  // top left quarter
    draw(view, kWindowWidth, kWindowHeight);
    auto px = readBack(swapChain.GetBuffer());
    for (Rgba& p : px) p[3] = 255;  // the window may have no alpha channel
    EXPECT_TRUE(Near(At(px, kWindowWidth, 2, 2), kRed));
    EXPECT_TRUE(Near(At(px, kWindowWidth, kWindowWidth - 2, 2), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(At(px, kWindowWidth, 2, kWindowHeight - 2), {0, 0, 0, 255}));
}

TEST_F(DrawHlsl, RebindingWhatIsBoundCallsNoGL) {
    auto target = makeTarget(4, 4);
    setPlacement(1.0f, 0.0f, 0.0f);
    auto view = viewOf(target);
    draw(view, 4, 4);
    const float black[4] = {0, 0, 0, 1};
    context().ClearRenderTargetView(view, black);
    // Read after the clear, so the clear's own calls do not count. A clear that left state for the
    // next draw to set again would raise the counter and fail the test.
    const uint64_t before = context().GetStateCallCount();
    context().DrawIndexed(6, 0, 0);
    EXPECT_EQ(context().GetStateCallCount(), before);
}

TEST(HlslCompiler, SyntaxErrorGivesAReadableMessage) {
    // The stray operator is on the second line of the source, which is the line number the message
    // must give after the file name passed in.
    const std::string source = "float4 PS(float4 pos : SV_Position) : SV_Target {\n  return pos +;\n}\n";
    std::vector<uint8_t> code;
    std::string messages;
    EXPECT_EQ(d3dcompiler::Compile(source.data(), source.size(), "broken.hlsl", "PS", "ps_4_0", kFlags, &code, &messages), kFail);
    EXPECT_TRUE(code.empty());
    EXPECT_NE(messages.find("broken.hlsl:2"), std::string::npos) << messages;
    EXPECT_NE(messages.find("ERROR"), std::string::npos) << messages;
}

TEST(HlslCompiler, WrongEntryPointOrTargetFails) {
    std::vector<uint8_t> code;
    std::string messages;
    // The same source compiles in the fixture with PS and ps_4_0, so the one changed argument
    // causes each failure. A missing entry point is a compile failure, while a target that is not
    // supported is an invalid argument.
    EXPECT_EQ(d3dcompiler::Compile(kPixelSource, std::strlen(kPixelSource), "t.hlsl", "VS", "ps_4_0", kFlags, &code, &messages), kFail);
    EXPECT_EQ(d3dcompiler::Compile(kPixelSource, std::strlen(kPixelSource), "t.hlsl", "PS", "gs_4_0", kFlags, &code, &messages), kInvalidArg);
}

} // namespace draw_hlsl_test
} // namespace hvn::sys::d3d11::test
