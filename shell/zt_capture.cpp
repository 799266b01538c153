/*
 * Applies the effects to a captured picture, encodes it as PNG and writes it to the capture
 * folder, one picture at a time on a worker thread. Admit comes first and leaves the picture's
 * memory charge in m_admitted; Start moves that charge and the picture into a CAPTURE, which it
 * queues when a writer is busy and otherwise hands to a new thread. Write then loops until the
 * queue is empty and ends its thread. The queue's busy flag, changed under its lock, tells Start
 * which way to go.
 */
#include "shell/zt_capture.hpp"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <exception>
#include <system_error>

#include "framework/core/io/atomic_write.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/folder_handle.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_save_file.hpp"

// The width is a minimum: 7 gives "capture/cap007.png" and 1000 gives "capture/cap1000.png". The
// buffer has room for the longest 32-bit number with its sign.
std::string ZT_CaptureFileName(std::int32_t id) {
    char name[48];
    std::snprintf(name, sizeof name, "capture/cap%03d.png", id);
    return name;
}

namespace {

// Why an atomic write failed, for the log.
std::string Reason(const hvn::FileSystem::AtomicWriteFailure& failure) {
    // A code of 0 leaves the text empty, because message(0) would put a success text into the log
    // line.
    const std::string error = failure.code != 0 ? std::generic_category().message(failure.code) : std::string();
    switch (failure.step) {
    case hvn::FileSystem::AtomicWriteFailure::Step::Create:
        return "cannot create it or its folder: " + error;
    case hvn::FileSystem::AtomicWriteFailure::Step::Write:
        return error.empty() ? std::string("the PNG could not be written") : "the PNG could not be written: " + error;
    case hvn::FileSystem::AtomicWriteFailure::Step::Flush:
        return "cannot flush it: " + error;
    case hvn::FileSystem::AtomicWriteFailure::Step::Replace:
        break;
    }
    return "cannot replace it: " + error;
}

} // namespace

std::string WriteCapture(const ZT_CAPTURE_PARAMS& params, hvn::Image image) {
    if (params.sepia > 0) {
        image.sepia(params.sepia);
    }
    if (params.blur > 0) {
        // The blur makes its copy of the picture before it lets the old one go.
        const std::int64_t copy = static_cast<std::int64_t>(ZT_CAPTURES::Bytes(image.width(), image.height()));
        // The charge lasts to the end of this block, so it covers the blur's second picture and is
        // given back before the PNG is made.
        const hvn::LedgerCharge charge = hvn::LedgerCharge::Try(copy);
        if (!charge.ok()) {
            return "its blur's copy of " + hvn::FormatMemorySize(copy) + " would take the game's memory " +
                   hvn::PastTheMemoryLimit();
        }
        image.blur(params.blur);
    }
    if (params.gray != 0) {
        image.grayscale();
    }
    if (params.negate != 0) {
        image.negate();
    }
    // Made and written through the "capture" folder held beneath the game's folder: a link of that
    // name (a game's folder may bring one) is refused, never written through.
    const hvn::FileSystem::SharedFolder game = hvn::FileSystem::RunFolder();
    if (game == nullptr) {
        return "the game's folder cannot be opened";
    }
    const hvn::FileSystem::FolderHandle folder = game->OpenBeneath("capture", true);
    if (!folder.Valid()) {
        return errno == ELOOP ? std::string("\"capture\" is a link, which is not followed")
                              : "cannot create it or its folder: " + std::generic_category().message(errno);
    }
    hvn::MemoryWriter png;
    if (!image.encodePNG(png, hvn::PNGFilter::All)) {
        return "the PNG could not be written";
    }
    const hvn::ByteArray bytes = png.takeByteArray();
    // The write is relative to the open folder, so the prefix is cut off: "capture/cap007.png"
    // becomes "cap007.png".
    const std::string name = ZT_CaptureFileName(params.id).substr(std::string_view("capture/").size());
    hvn::FileSystem::AtomicWriteOptions options;
    options.flushContent = false; // a capture need not outlive a crash, and a frame may wait for it
    hvn::FileSystem::AtomicWriteFailure failure;
    if (hvn::FileSystem::WriteAtomicallyIn(
            folder, name,
            [&bytes](int fd) {
                return hvn::FileSystem::WriteAll(fd, bytes.data(), static_cast<std::size_t>(bytes.size()));
            },
            options, &failure)) {
        return {};
    }
    return Reason(failure);
}

ZT_CAPTURES::ZT_CAPTURES(WRITER writer) : m_writer(std::move(writer)) {}

// Four bytes a pixel: 640 by 480 gives 1228800. A width or height of zero or less gives 0, which
// also keeps a negative value from turning into a huge unsigned one.
std::size_t ZT_CAPTURES::Bytes(std::int64_t width, std::int64_t height) noexcept {
    return width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 : 0;
}

// A number already used passes even when the set is full. The number is added last, after the
// charge is granted, so a picture refused for memory does not use one up.
bool ZT_CAPTURES::Admit(std::int32_t id, std::size_t bytes) {
    if (!m_numbers.contains(id) && m_numbers.size() >= kMaxNumbers) {
        if (!m_warnedNumbers) {
            m_warnedNumbers = true;
            ZT_LogLine(hvn::LogKind::Warning, "A screen capture is skipped: a run writes at most " +
                                                  std::to_string(kMaxNumbers) + " capture numbers");
        }
        return false;
    }
    // A picture of a waiting number takes that one's place once read: both are held until then.
    m_admitted.reset();
    m_admitted = hvn::LedgerCharge::Try(static_cast<std::int64_t>(bytes));
    if (!m_admitted.ok()) {
        if (!m_warnedMemory) {
            m_warnedMemory = true;
            ZT_LogLine(hvn::LogKind::Warning, "A screen capture is skipped: its " +
                                                  hvn::FormatMemorySize(static_cast<std::int64_t>(bytes)) +
                                                  " would take the game's memory " + hvn::PastTheMemoryLimit());
        }
        return false;
    }
    m_numbers.insert(id);
    return true;
}

void ZT_CAPTURES::Start(const ZT_CAPTURE_PARAMS& params, hvn::Image image) {
    // Counted again from the picture itself, whose size may differ from the bytes Admit was asked
    // about.
    const std::size_t bytes = Bytes(image.width(), image.height());
    CAPTURE capture{params, std::move(image), bytes, std::move(m_admitted)};
    capture.charge.force(static_cast<std::int64_t>(bytes)); // the picture as read is held
    {
        std::lock_guard lock(m_queue->lock);
        if (m_queue->busy) {
            // A capture of the same number keeps its place in the queue. The one being written is
            // no longer in this list, so a new capture of its number waits and later replaces the
            // file.
            for (CAPTURE& c : m_queue->waiting) {
                if (c.params.id == params.id) {
                    // The old size is taken off before c is overwritten: with 10 bytes waiting,
                    // replacing a 4 by a 6 leaves 12.
                    m_queue->waitingBytes = m_queue->waitingBytes - c.bytes + capture.bytes;
                    c = std::move(capture);
                    return;
                }
            }
            m_queue->waitingBytes += capture.bytes;
            m_queue->waiting.push_back(std::move(capture));
            return;
        }
        m_queue->busy = true;
    }
    Wait(); // the last writer has ended (it was idle): only its thread is left to join
    try {
        // Shared: the start's work is copied, the capture's charge is not.
        auto taken = std::make_shared<CAPTURE>(std::move(capture));
        m_thread = hvn::WorkerThread("the capture writer thread", "CaptureWriter", hvn::WorkerThread::HelperStackBytes,
                                     [queue = m_queue, writer = m_writer, taken] { Write(writer, *queue, std::move(*taken)); });
    } catch (...) {
        // With no thread running, busy has to go back to false, or later captures would queue with
        // nobody to write them. This capture is dropped and the exception goes on to the caller.
        std::lock_guard lock(m_queue->lock);
        m_queue->busy = false;
        throw;
    }
}

void ZT_CAPTURES::Write(const WRITER& writer, QUEUE& queue, CAPTURE capture) {
    for (;;) {
        const std::int32_t id = capture.params.id;
        std::string reason;
        try {
            reason = writer(capture.params, std::move(capture.image));
        } catch (const std::exception& e) { // e.g. no memory for an effect: the next one may fit
            reason = e.what();
        }
        capture.charge.reset(); // the picture went with the write
        bool log = false;
        {
            std::lock_guard lock(queue.lock);
            // insert reports true the first time a number fails, so later failures of that number
            // stay out of the log. The logging itself is done after the lock is released, so it
            // does not hold up Start.
            log = !reason.empty() && queue.failed.insert(id).second;
        }
        if (log) {
            ZT_LogLine(hvn::LogKind::Error, "A screen capture is not saved: " + ZT_CaptureFileName(id) + ": " + reason);
        }
        // The empty check and the clearing of busy share one lock. Were they apart, Start could
        // queue a capture behind a writer that had already decided to end, and it would stay
        // there.
        std::lock_guard lock(queue.lock);
        if (queue.waiting.empty()) {
            queue.busy = false;
            return;
        }
        capture = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        queue.waitingBytes -= capture.bytes;
    }
}

// Write returns once nothing is waiting, so joining its thread covers the queued captures too. A
// second call finds nothing to join and returns at once.
void ZT_CAPTURES::Wait() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool ZT_CAPTURES::Busy() const {
    std::lock_guard lock(m_queue->lock);
    return m_queue->busy;
}

std::size_t ZT_CAPTURES::Waiting() const {
    std::lock_guard lock(m_queue->lock);
    return m_queue->waiting.size();
}

std::size_t ZT_CAPTURES::WaitingBytes() const {
    std::lock_guard lock(m_queue->lock);
    return m_queue->waitingBytes;
}
