#pragma once
// Profiler: engine holder slot 32. Frames per second, draw statistics and the per-frame asset
// creation watch. Application thread only.
#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

struct DrawStatistics {
    int64 drawCalls = 0;
    int64 triangles = 0;
};

class IHalvernProfiler {
public:
    virtual ~IHalvernProfiler() = default;
    virtual void init() = 0;
    // Once per complete frame, after presenting. False ends the application's loop (the
    // asset-creation warning fired).
    virtual bool update() = 0;
    // Called right after the 2D flush.
    virtual void afterFlush() = 0;
    virtual int32 getFPS() const = 0;
    // "{FPS} FPS | W {w}x{h} | S {w}x{h}" (window client size, scene size).
    virtual String getSimpleStatistics() const = 0;
    // Adds a batch to this frame's statistics (the 2D renderer's flush).
    virtual void reportDrawcalls(uint64 drawCalls, uint64 triangles) = 0;
    // The last frame's statistics.
    virtual DrawStatistics getStat() const = 0;
    virtual void setAssetCreationWarningEnabled(bool enabled) = 0;
    virtual void reportAssetCreation() = 0;
    virtual void reportAssetRelease() = 0;
};

} // namespace hvn
