#pragma once
// ZT_SE_DECODES: a game's sound effects decoded side by side when it starts. Workers (one a
// processor the process may run on, at most one a sound) take the sounds in order. Each reads what its sound's
// headers state the decode will hold, and charges the memory ledger for it before decoding: the
// charges are asked in the sounds' order, each after the one before it was granted or refused,
// so the sounds refused are those a decode in turn would refuse, however the workers run, and
// the decodes under way never hold more than the ledger granted. A sound whose length is not
// stated is charged what the ledger leaves (at most ZT_MAX_SE_BYTES) and keeps its turn until
// it is decoded. Once decoded, a charge shrinks to what the samples hold. The application thread
// takes the results in the sounds' order, each as soon as it is done, and makes the voices and
// names what was refused in that order: the log and which sound gets which voice read as if the
// sounds had been decoded in turn.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "QD/runtime/zt_sound.hpp"
#include "framework/core/api/log_hold.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/thread/worker_thread.hpp"

// A sound's file bytes; they must stay until its result is taken.
struct ZT_SE_FILE {
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
};

struct ZT_SE_DECODED {
    ZT_SE_DECODE decode;      // samples only when charged
    hvn::LedgerCharge charge; // the samples' bytes
    std::size_t maxBytes = 0; // the samples' bound the decode was given (what it was charged for)
    ZT_SE_STATED stated;      // what the file's headers state
    // The memory limit kept the sound from playing: its charge was refused, its samples would have
    // passed what the ledger left, or the decode could not allocate what it needed.
    bool refused = false;
    // What was refused: the bytes charged for (or decoded) that the ledger or the allocator did
    // not grant; 0 when the length is not known (only that it passes maxBytes).
    std::size_t refusedBytes = 0;
    hvn::LogHold log;         // what the decode logged
    std::exception_ptr error; // what the decode threw

    bool OverMemoryLimit() const noexcept { return refused; }
};

// Decodes a file's bytes within maxBytes, workBytes of its own work charged beside them; called on
// the workers (ZT_HOST::DecodeSe in a game).
using ZT_SE_DECODER =
    std::function<ZT_SE_DECODE(const std::uint8_t* bytes, std::size_t size, std::size_t maxBytes, std::size_t workBytes)>;
// What a decode of the bytes will hold, from their headers; on the workers (ZT_HOST::StatedSe).
using ZT_SE_SIZER = std::function<ZT_SE_STATED(const std::uint8_t* bytes, std::size_t size)>;

class ZT_SE_DECODES {
public:
    // Starts `workers` threads (at least one; fewer where the system gives fewer) on the files; what
    // the decoder and sizer use must outlive this object. Without a sizer no length is known.
    // Where not one thread starts (the log says so), Take decodes each sound in its turn.
    ZT_SE_DECODES(ZT_SE_DECODER decoder, ZT_SE_SIZER sizer, std::vector<ZT_SE_FILE> files, std::size_t workers);
    ZT_SE_DECODES(ZT_SE_DECODER decoder, std::vector<ZT_SE_FILE> files, std::size_t workers)
        : ZT_SE_DECODES(std::move(decoder), nullptr, std::move(files), workers) {}
    // Lets the decodes under way end, starts no more, and joins the workers.
    ~ZT_SE_DECODES();
    ZT_SE_DECODES(const ZT_SE_DECODES&) = delete;
    ZT_SE_DECODES& operator=(const ZT_SE_DECODES&) = delete;

    // Waits for sound i and hands its result over; each is taken once, in order where no worker
    // started.
    ZT_SE_DECODED Take(std::size_t i);

    // One worker a processor the process may run on, at most one a sound.
    static std::size_t WorkersFor(std::size_t sounds) noexcept;

private:
    void Work();
    void Decode(std::size_t i);
    // Charges sound i's decode once every sound before it was charged or refused; true when it is
    // to be decoded. Its turn passes on when this returns, unless its length is unknown.
    bool Charge(std::size_t i, ZT_SE_DECODED& result);
    void WaitForTurn(std::size_t i);
    void PassTurn(std::size_t i);

    const ZT_SE_DECODER m_decoder;
    const ZT_SE_SIZER m_sizer;
    const std::vector<ZT_SE_FILE> m_files;
    std::vector<ZT_SE_DECODED> m_results; // result i is the worker's until m_done[i] is set
    std::vector<bool> m_done;             // guarded by m_mutex
    std::size_t m_turn = 0;               // the sound whose charge is next; guarded by m_mutex
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    std::condition_variable m_turnChanged;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::vector<hvn::WorkerThread> m_workers;
};
