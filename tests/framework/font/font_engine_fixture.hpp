#pragma once
// An engine with the font subsystem over real textures on a headless device, the recording 2D
// renderer, a scene of a chosen size and a recording logger. The engine cache (and so the
// unpacked fonts) lives in the test's scratch folder, and the system's font folders are an empty
// folder there too (a test may point $XDG_DATA_DIRS elsewhere before init).
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/engine/engine.hpp"
#include "framework/font/font_engine.hpp"
#include "framework/graphics/renderer2d_recording.hpp"
#include "framework/graphics/texture_d3d11.hpp"
#include "tests/framework/core/stub_window.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn::test {

class SceneGraphics final : public StubGraphics {
public:
    SceneGraphics() { m_sceneSize = Point(640, 480); }
};

class FontEngine : public sys::d3d11::test::D3D11Fixture {
protected:
    void SetUp() override {
        D3D11Fixture::SetUp();
        if (HasFatalFailure()) return;
        m_xdg = std::filesystem::current_path() / "xdg";
        setenv("XDG_DATA_HOME", m_xdg.c_str(), 1);
        if (const char* dirs = std::getenv("XDG_DATA_DIRS")) m_savedDataDirs = dirs;
        setenv("XDG_DATA_DIRS", (m_xdg / "system").c_str(), 1);
        HalvernEngine::Factories factories;
        factories.createLogger = []() -> IHalvernLogger* { return new RecordingLogger; };
        factories.createTexture = []() -> IHalvernTexture* { return new CTexture_D3D11; };
        factories.createRenderer2D = []() -> IHalvernRenderer2D* { return new RecordingRenderer2D; };
        factories.createGraphics = []() -> IHalvernGraphics* { return new SceneGraphics; };
        factories.createFont = []() -> IHalvernFont* { return new CFont; };
        addFactories(factories);
        m_engine = std::make_unique<HalvernEngine>(factories);
        textures().init(&device(), &context());
        if (initFontsInSetUp()) fonts().init();
    }
    void TearDown() override {
        m_engine.reset();
        unsetenv("XDG_DATA_HOME");
        if (m_savedDataDirs) {
            setenv("XDG_DATA_DIRS", m_savedDataDirs->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_DIRS");
        }
        D3D11Fixture::TearDown();
    }
    virtual bool initFontsInSetUp() const { return true; }
    // Further subsystems of a derived fixture.
    virtual void addFactories(HalvernEngine::Factories&) {}

    CTexture_D3D11& textures() { return static_cast<CTexture_D3D11&>(*m_engine->getTexture()); }
    RecordingRenderer2D& renderer() { return static_cast<RecordingRenderer2D&>(*m_engine->getRenderer2D()); }
    CFont& fonts() { return static_cast<CFont&>(*m_engine->getFont()); }
    RecordingLogger& logger() { return static_cast<RecordingLogger&>(*m_engine->getLogger()); }
    SceneGraphics& graphics() { return static_cast<SceneGraphics&>(*m_engine->getGraphics()); }
    std::filesystem::path fontFolder() const { return m_xdg / "Halvern/0.4.3.1/font"; }
    // The warnings logged since the last take.
    Array<String> takeWarnings() {
        Array<String> lines;
        for (auto& [kind, line] : logger().take()) {
            if (kind == LogKind::Warning) lines.push_back(std::move(line));
        }
        return lines;
    }

    std::filesystem::path m_xdg;
    std::optional<std::string> m_savedDataDirs;
    std::unique_ptr<HalvernEngine> m_engine;
};

} // namespace hvn::test
