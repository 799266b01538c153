/*
 * Turns queued save requests into one frame capture. A request marks a capture as pending and asks
 * the D3D11 graphics object for it; update() then polls that object on each call until the capture
 * has either arrived or failed. Both outcomes empty the queue and clear the pending flag, so the
 * next request starts afresh.
 */
#include "framework/graphics/screen_capture.hpp"

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/graphics/graphics_d3d11.hpp"
#include "framework/media/image.hpp"

namespace hvn {
namespace {

// Null without an engine, and also when its graphics object is not the D3D11 one.
CGraphics_D3D11* CaptureGraphics() {
    return HalvernEngine::instance ? dynamic_cast<CGraphics_D3D11*>(HalvernEngine::instance->getGraphics()) : nullptr;
}

} // namespace

CScreenCapture::~CScreenCapture() { detail::LogDestroyed(U"CScreenCapture"); }

void CScreenCapture::init() {
    detail::LogInitStarted(U"CScreenCapture");
    m_directory = FileSystem::InitialDirectory() + U"Screenshot/";
    Logger.write(LogKind::Debug, U"Default Screenshot directory: \"" + m_directory + U"\"");
    detail::LogInitialized(U"CScreenCapture");
}

void CScreenCapture::requestScreenCapture(const FilePath& path) {
    // An empty path still triggers a capture but saves no file.
    if (!path.empty()) m_requests.push_back(path);
    // One capture serves every path queued before it completes.
    if (m_pending) return;
    m_pending = true;
    if (CGraphics_D3D11* graphics = CaptureGraphics()) graphics->requestScreenCapture();
}

const Image& CScreenCapture::receiveScreenCapture() const {
    // Static, so the returned reference stays valid after the call.
    static const Image empty;
    const CGraphics_D3D11* graphics = CaptureGraphics();
    return graphics ? graphics->getScreenCapture() : empty;
}

void CScreenCapture::update() {
    // Cleared first, so the flag lasts from one successful update() to the next call.
    m_newFrame = false;
    if (!m_pending) return;
    CGraphics_D3D11* graphics = CaptureGraphics();
    // Not captured yet (no present since the request): wait for the next frame.
    if (graphics && graphics->isScreenCaptureRequested()) return;
    if (graphics && graphics->screenCaptureSucceeded()) {
        const Image& image = receiveScreenCapture();
        for (const FilePath& path : m_requests) {
            if (image.save(path)) Logger.write(LogKind::Info, U"📷 Screen capture saved (path: \"" + path + U"\")");
        }
        // Set even if no path was queued or a save failed: it reports the image, not the files.
        m_newFrame = true;
    } else {
        // Saving would write whatever the image held before: nothing is saved instead.
        Logger.write(LogKind::Fail, U"❌ CScreenCapture::update(): the frame could not be read back; no screen capture saved");
    }
    m_requests.clear();
    m_pending = false;
}

} // namespace hvn
