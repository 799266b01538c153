/*
 * Checks how the shader subsystem turns built-in shaders, HLSL text and compiled bytecode into
 * shader ids, and how it reports input it cannot use. The fixture brings up a device first and
 * then initialises CShader_D3D11 with it; tests feed in files from the test data directory or
 * bytes taken from getBinaryPS(). Id 0 stands for no shader: creation returns it on failure, and
 * its binary is empty. Failures are also looked for in the log, which is captured from before the
 * subsystem exists until a test calls take().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "framework/graphics/shader_d3d11.hpp"
#include "sys/d3d11/shader_blob.hpp"
#include "tests/framework/core/log_capture.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"
#include "tests/support/test_data_dir.hpp"

namespace hvn {
namespace shader_test {

using test::ContainsInOrder;

class ShaderSubsystem : public sys::d3d11::test::D3D11Fixture {
protected:
    void SetUp() override {
        D3D11Fixture::SetUp();
        // A fatal failure in the base SetUp() returns from that function only. Without this check,
        // init() would run with no device.
        if (HasFatalFailure()) return;
        m_shaders.init(&device(), &context());
    }
    static FilePath Data(const char* name) { return Unicode::FromUTF8(test::DataPath(name)); }

    test::LogCapture m_log;  // before the subsystem, so its last lines are caught too
    CShader_D3D11 m_shaders;
};

TEST_F(ShaderSubsystem, EngineShadersAreBuiltIn) {
    for (size_t i : {CShader_D3D11::EnginePSCopy, CShader_D3D11::EnginePSGaussianBlur9}) {
        const uint32 id = m_shaders.getEnginePS(i).id();
        ASSERT_NE(id, 0u);
        const auto binary = m_shaders.getBinaryPS(id);
        // The magic comparison reads four bytes, so a shorter binary has to stop the test first.
        ASSERT_GE(binary.size(), 4u);
        EXPECT_EQ(std::memcmp(binary.data(), sys::d3d11::kShaderBlobMagic, 4), 0);
    }
    EXPECT_TRUE(m_shaders.getBinaryPS(0).empty());
    EXPECT_TRUE(m_shaders.getBinaryVS(0).empty());
}

TEST_F(ShaderSubsystem, FilesThatAreNotShadersGiveIDZero) {
    struct Case {
        const char* file;
        const char* logged;
    };
    // The expected text tells how far each file got: not opened, too short to hold a
    // four-character code, or passed to the HLSL compiler and rejected there.
    const Case cases[] = {
        {"missing.ps", "[fail] CShader_D3D11::createPSFromFile(): failed to open"},
        {"short.ps", "[fail] CShader_D3D11::createPSFromFile(): LookaheadFourCC() failed"},
        {"lowercase_magic.ps", "[fail] CShader_D3D11::createPSFromFile(): compileHLSL() failed"},  // read as HLSL
        {"wrong_entry.ps.hlsl", "[fail] CShader_D3D11::createPSFromFile(): compileHLSL() failed"},
    };
    for (const Case& c : cases) EXPECT_EQ(m_shaders.createPSFromFile(Data(c.file)), 0u) << c.file;
    const auto lines = m_log.take();  // once: the capture ends there
    for (const Case& c : cases) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(c.logged); })) << c.file;
    }
}

TEST_F(ShaderSubsystem, SyntaxErrorLogsTheCompilerMessageThenTheFailure) {
    EXPECT_EQ(m_shaders.createPSFromFile(Data("broken.ps.hlsl")), 0u);
    const auto lines = m_log.take();
    const auto message = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("[fail] CShader_D3D11::compileHLSL(): D3DCompile2(): ");
    });
    ASSERT_NE(message, lines.end());
    EXPECT_NE(message->find("broken.ps.hlsl:2"), std::string::npos) << *message;
    // The search starts at the compiler message, so both failure lines must follow it, the inner
    // function's before its caller's.
    EXPECT_TRUE(ContainsInOrder(std::vector<std::string>(message, lines.end()),
                                {"[fail] CShader_D3D11::compileHLSL(): D3DCompile2() failed",
                                 "[fail] CShader_D3D11::createPSFromFile(): compileHLSL() failed"}));
}

TEST_F(ShaderSubsystem, HlslAndBytecodeFilesMakeShadersThatBindAndRelease) {
    const uint32 fromSource = m_shaders.createPSFromFile(Data("tint.ps.hlsl"));
    ASSERT_NE(fromSource, 0u);
    const auto binary = m_shaders.getBinaryPS(fromSource);
    const uint32 fromBytecode = m_shaders.createPS(Array<Byte>(binary.begin(), binary.end()));
    EXPECT_NE(fromBytecode, 0u);
    // The same bytecode gives a second id: shaders are not merged by content, and each id is
    // released separately.
    EXPECT_NE(fromBytecode, fromSource);
    EXPECT_EQ(m_shaders.createPS(Array<Byte>{'H', 'V', 'S', 'B', 0}), 0u);  // the device refuses it
    EXPECT_EQ(m_shaders.createVS(Array<Byte>(binary.begin(), binary.end())), 0u);  // a pixel shader
    m_shaders.setPS(fromSource);
    // Zero is accepted as an argument here and in releasePS() below, so callers need not test for
    // it.
    m_shaders.setPS(0);
    m_shaders.releasePS(fromBytecode);
    EXPECT_TRUE(m_shaders.getBinaryPS(fromBytecode).empty());
    m_shaders.releasePS(0);
    EXPECT_TRUE(m_shaders.getBinaryPS(0).empty());
}

} // namespace shader_test
} // namespace hvn
