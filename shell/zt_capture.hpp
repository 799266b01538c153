#pragma once
// Screen captures: the composed game screen written as "capture/cap" + a three-digit number +
// ".png" on a worker thread, with the optional sepia, blur, grey and negate effects.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "framework/media/image.hpp"

// The capture parameters in force when the frame took the image (copied for the worker).
struct ZT_CAPTURE_PARAMS {
    std::int32_t id = 0;
    std::int16_t sepia = 0;
    std::int16_t gray = 0;
    std::int16_t negate = 0;
    std::int16_t blur = 0;
};

// "capture/cap" + id zero-padded to at least three digits + ".png".
std::string ZT_CaptureFileName(std::int32_t id);

// The worker's body: the effects in order sepia, blur, grey, negate, then the PNG, written beside
// the file and renamed over it (a reader never sees half a picture); a failure to write is silent.
// The "capture" folder is made when missing.
void WriteCapture(const ZT_CAPTURE_PARAMS& params, hvn::Image image);

// The captures a run writes: one at a time (a request while a file is being written is skipped),
// and at most kMaxNumbers distinct capture numbers a run (a script counting the number up every
// frame would write a file a frame without end). Numbers already written may be written again.
// Each kind of skip is logged once. Application thread; the writer runs on its own thread, which
// the captures wait for when they go (at shutdown, before the engine it uses is taken down).
class ZT_CAPTURES {
public:
    static constexpr std::size_t kMaxNumbers = 100;
    using WRITER = std::function<void(const ZT_CAPTURE_PARAMS&, hvn::Image)>;

    explicit ZT_CAPTURES(WRITER writer = WriteCapture);
    ~ZT_CAPTURES() { Wait(); }
    ZT_CAPTURES(const ZT_CAPTURES&) = delete;
    ZT_CAPTURES& operator=(const ZT_CAPTURES&) = delete;

    // Whether a capture with that number may start now; counts the number as used when so.
    // Asked before the screen is read, so a skipped capture costs nothing.
    bool Admit(std::int32_t id);
    // Writes the image on the writer's thread; throws std::system_error when no thread can be made.
    // Only after Admit said yes.
    void Start(const ZT_CAPTURE_PARAMS& params, hvn::Image image);
    // Waits until the capture being written, if any, is on disk.
    void Wait();
    // A file is being written.
    bool Busy() const noexcept { return m_busy->load(); }

private:
    WRITER m_writer;
    std::shared_ptr<std::atomic<bool>> m_busy = std::make_shared<std::atomic<bool>>(false);
    std::set<std::int32_t> m_numbers;
    bool m_warnedBusy = false;
    bool m_warnedNumbers = false;
    std::thread m_thread; // the last capture's writer
};
