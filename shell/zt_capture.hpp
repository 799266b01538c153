#pragma once
// Screen captures: the composed game screen written as "capture/cap" + a three-digit number +
// ".png" on a worker thread, with the optional sepia, blur, grey and negate effects.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/thread/worker_thread.hpp"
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
// the file and renamed over it (a reader never sees half a picture), with the mode a plain open
// would give it. The "capture" folder is made when missing. Returns why the file could not be
// written, empty when it was.
std::string WriteCapture(const ZT_CAPTURE_PARAMS& params, hvn::Image image);

// The captures a run writes, one at a time on a writer thread. A capture asked for while another
// is being written waits its turn, so none is lost to a busy writer; a capture asked for with a
// number already waiting takes that one's place. Each picture is charged to the process's memory
// ledger from its admission until it is written, and a run writes at most kMaxNumbers distinct
// numbers (a script counting the number up every frame would write a file a frame without end);
// numbers already written may be written again. A capture the ledger refuses, or past the
// numbers, is skipped, each kind logged once; a failed write is logged once for its file.
// Application thread; the writer runs on its own thread, which the captures wait for, with every
// capture still waiting, when they go (at shutdown, before the engine it uses is taken down).
class ZT_CAPTURES {
public:
    // As many as the numbers DRAW "Capture" takes (0-999).
    static constexpr std::size_t kMaxNumbers = 1000;
    // Writes a capture; returns why it could not, empty when it was written.
    using WRITER = std::function<std::string(const ZT_CAPTURE_PARAMS&, hvn::Image)>;

    explicit ZT_CAPTURES(WRITER writer = WriteCapture);
    ~ZT_CAPTURES() { Wait(); }
    ZT_CAPTURES(const ZT_CAPTURES&) = delete;
    ZT_CAPTURES& operator=(const ZT_CAPTURES&) = delete;

    // The bytes a capture of that size holds while it waits.
    static std::size_t Bytes(std::int64_t width, std::int64_t height) noexcept;
    // Whether a capture with that number and an image of `bytes` may be taken now: charges the
    // bytes and counts the number as used when so. Asked before the screen is read, so a skipped
    // capture costs nothing. The charge goes with the next Start's picture (or the next Admit's).
    bool Admit(std::int32_t id, std::size_t bytes);
    // Writes the image on the writer's thread, at once when it is idle, else after those waiting
    // (in the place of a waiting capture of the same number, whose picture and charge go). Throws
    // std::system_error when no thread can be made. Only after Admit said yes.
    void Start(const ZT_CAPTURE_PARAMS& params, hvn::Image image);
    // Waits until the capture being written and every one waiting are on disk.
    void Wait();
    // A file is being written or waits to be.
    bool Busy() const;
    // The captures waiting (not the one being written) and their bytes.
    std::size_t Waiting() const;
    std::size_t WaitingBytes() const;

private:
    struct CAPTURE {
        ZT_CAPTURE_PARAMS params;
        hvn::Image image;
        std::size_t bytes = 0;
        hvn::LedgerCharge charge; // the picture's, until it is written
    };
    // What the application thread and the writer's thread share, under its lock.
    struct QUEUE {
        mutable std::mutex lock;
        std::deque<CAPTURE> waiting;
        std::size_t waitingBytes = 0;
        bool busy = false;                // the writer's thread is writing
        std::set<std::int32_t> failed;    // numbers whose failed write is logged
    };
    static void Write(const WRITER& writer, QUEUE& queue, CAPTURE capture);

    WRITER m_writer;
    std::shared_ptr<QUEUE> m_queue = std::make_shared<QUEUE>();
    std::set<std::int32_t> m_numbers;
    hvn::LedgerCharge m_admitted; // the picture Admit said yes to, until Start takes it
    bool m_warnedMemory = false;
    bool m_warnedNumbers = false;
    hvn::WorkerThread m_thread; // the last writer
};
