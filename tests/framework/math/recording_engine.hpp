#pragma once
// Test fixture: an engine holder whose only subsystem is the recording 2D renderer, so drawing
// members can be checked through the calls it receives.
#include <gtest/gtest.h>

#include <memory>

#include "framework/core/engine/engine.hpp"
#include "framework/graphics/renderer2d_recording.hpp"

namespace hvn {

class RecordingEngine : public ::testing::Test {
protected:
    RecordingEngine() {
        HalvernEngine::Factories factories;
        factories.createRenderer2D = []() -> IHalvernRenderer2D* { return new RecordingRenderer2D; };
        m_engine = std::make_unique<HalvernEngine>(factories);
    }
    RecordingRenderer2D& renderer() const { return static_cast<RecordingRenderer2D&>(*m_engine->getRenderer2D()); }

private:
    std::unique_ptr<HalvernEngine> m_engine;
};

} // namespace hvn
