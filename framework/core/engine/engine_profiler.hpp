#pragma once
// The profiler subsystem (engine holder slot 32): frames per second, the last frame's draw
// statistics and the asset-creation watch. Application thread only.
#include <array>

#include "framework/core/interfaces/profiler.hpp"
#include "framework/core/time/stopwatch.hpp"

namespace hvn {

class CProfiler final : public IHalvernProfiler {
public:
    // Frames in a row with at least one asset creation and one release before the warning.
    static constexpr size_t WarningFrames = 30;

    CProfiler() = default;
    ~CProfiler() override;

    void init() override;
    bool update() override;
    void afterFlush() override {}
    int32 getFPS() const override { return m_fps; }
    String getSimpleStatistics() const override;
    void reportDrawcalls(uint64 drawCalls, uint64 triangles) override;
    DrawStatistics getStat() const override { return m_lastStat; }
    void setAssetCreationWarningEnabled(bool enabled) override { m_assetCreationWarning = enabled; }
    void reportAssetCreation() override { ++m_creationHistory[0]; }
    void reportAssetRelease() override { ++m_releaseHistory[0]; }

private:
    int32 m_frameCounter = 0;
    int32 m_fps = 1;
    Stopwatch m_period;
    DrawStatistics m_currentStat;
    DrawStatistics m_lastStat;
    bool m_assetCreationWarning = true;
    // Element 0 counts the current frame, element i the frame i frames before it.
    std::array<int32, WarningFrames> m_creationHistory{};
    std::array<int32, WarningFrames> m_releaseHistory{};
};

} // namespace hvn
