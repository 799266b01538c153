#pragma once
// ZT_SE_DECODES: a game's sound effects decoded side by side when it starts. Workers (one a
// hardware thread, at most one a sound) take the sounds in order; each decodes through the host's decoder
// with what the memory ledger leaves (at most ZT_MAX_SE_BYTES) and charges the ledger at once for
// what it decoded, so the next decode sees the room it took. The application thread takes the
// results in the sounds' order, each as soon as it is done, and makes the voices and names what
// was refused in that order: the log and which sound gets which voice read as if the sounds had
// been decoded in turn. Near the limit, which of the sounds decoding at once finds the room taken
// depends on their timing; only what is heard depends on it.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "QD/runtime/zt_sound.hpp"
#include "framework/core/api/log_hold.hpp"
#include "framework/core/base/memory_ledger.hpp"

// A sound's file bytes; they must stay until its result is taken.
struct ZT_SE_FILE {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
};

struct ZT_SE_DECODED {
    ZT_SE_DECODE decode;      // samples only when charged
    hvn::LedgerCharge charge; // the samples' bytes
    std::size_t maxBytes = 0; // what the decode was given: ZT_MAX_SE_BYTES, or less left by the ledger
    std::size_t refusedBytes = 0; // samples decoded and dropped: the ledger had no room left for them
    hvn::LogHold log;             // what the decode logged
    std::exception_ptr error;     // what the decode threw

    // The memory limit kept the sound from playing: its samples were refused, or they would have
    // passed what the ledger left.
    bool OverMemoryLimit() const noexcept { return refusedBytes > 0 || (decode.tooLarge && maxBytes < ZT_MAX_SE_BYTES); }
};

// Decodes a file's bytes within maxBytes; called on the workers (ZT_HOST::DecodeSe in a game).
using ZT_SE_DECODER = std::function<ZT_SE_DECODE(const std::uint8_t* bytes, std::size_t size, std::size_t maxBytes)>;

class ZT_SE_DECODES {
public:
    // Starts `workers` threads (at least one) on the files; what the decoder uses must outlive
    // this object.
    ZT_SE_DECODES(ZT_SE_DECODER decoder, std::vector<ZT_SE_FILE> files, std::size_t workers);
    // Lets the decodes under way end, starts no more, and joins the workers.
    ~ZT_SE_DECODES();
    ZT_SE_DECODES(const ZT_SE_DECODES&) = delete;
    ZT_SE_DECODES& operator=(const ZT_SE_DECODES&) = delete;

    // Waits for sound i and hands its result over; each is taken once.
    ZT_SE_DECODED Take(std::size_t i);

    // One worker a hardware thread, at most one a sound.
    static std::size_t WorkersFor(std::size_t sounds) noexcept;

private:
    void Work();
    void Decode(std::size_t i);

    const ZT_SE_DECODER m_decoder;
    const std::vector<ZT_SE_FILE> m_files;
    std::vector<ZT_SE_DECODED> m_results; // result i is the worker's until m_done[i] is set
    std::vector<bool> m_done;             // guarded by m_mutex
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_workers;
};
