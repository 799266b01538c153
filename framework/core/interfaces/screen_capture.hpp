#pragma once
// Screen capture: engine holder slot 7. Saves the scene of a presented frame (at the scene size)
// to the requested files at the end of that frame's System::Update.
#include "framework/core/io/file_path.hpp"

namespace hvn {

class Image;

class IHalvernScreenCapture {
public:
    virtual ~IHalvernScreenCapture() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update: saves the captures requested since the last frame.
    virtual void update() = 0;

    // The initial directory followed by "Screenshot/" (after init).
    virtual const FilePath& getScreenshotDirectory() const { return m_noDirectory; }
    // Queues the path (an empty one saves nothing) and asks for a capture of the next frame.
    virtual void requestScreenCapture(const FilePath&) {}
    // True for the one step in which a capture arrived.
    virtual bool hasNewFrame() const { return false; }

private:
    FilePath m_noDirectory;
};

} // namespace hvn
