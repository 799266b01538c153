#pragma once
// Screen capture: collects the paths to save the next presented frame to, has the graphics
// subsystem capture that frame, and saves it at the end of the same System::Update.
#include "framework/core/base/array.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/screen_capture.hpp"

namespace hvn {

class CScreenCapture final : public IHalvernScreenCapture {
public:
    ~CScreenCapture() override;

    void init() override;
    // Saves an arrived capture to every queued path. A frame that could not be read back saves
    // nothing and logs a fail line.
    void update() override;
    const FilePath& getScreenshotDirectory() const override { return m_directory; }
    void requestScreenCapture(const FilePath& path) override;
    bool hasNewFrame() const override { return m_newFrame; }
    // The graphics subsystem's last captured image.
    const Image& receiveScreenCapture() const;

private:
    FilePath m_directory;
    Array<FilePath> m_requests;
    bool m_pending = false;
    bool m_newFrame = false;
};

} // namespace hvn
