#include "framework/core/api/profiler.hpp"

#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_profiler.hpp"

namespace hvn {

int32 Profiler::FPS() {
    return HalvernEngine::instance->getProfiler()->getFPS();
}

void Profiler::EnableAssetCreationWarning(bool enabled) {
    HalvernEngine::instance->getProfiler()->setAssetCreationWarningEnabled(enabled);
}

// Resource handles may be released by tables that outlive a test's engine: count only while one
// runs, as the logger does.
void Profiler::CountAssetCreation() {
    if (HalvernEngine* engine = HalvernEngine::instance; engine && engine->getProfiler()) {
        engine->getProfiler()->reportAssetCreation();
    }
}

void Profiler::CountAssetRelease() {
    if (HalvernEngine* engine = HalvernEngine::instance; engine && engine->getProfiler()) {
        engine->getProfiler()->reportAssetRelease();
    }
}

} // namespace hvn
