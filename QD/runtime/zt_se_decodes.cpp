/*
 * Decodes sounds on worker threads while the memory ledger is charged in list order. A worker
 * draws the next index from m_next, reads the headers, waits until m_turn equals its index,
 * charges, and decodes; m_turn and m_done change under m_mutex, each with its own condition
 * variable. Take blocks on m_done and moves the result out, or runs the same Decode on the calling
 * thread when no worker started.
 */
#include "QD/runtime/zt_se_decodes.hpp"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include "framework/core/api/logger.hpp"
#include "framework/core/thread/worker_pool.hpp"
#include "sys/machine/address_space.hpp"


ZT_SE_DECODES::ZT_SE_DECODES(ZT_SE_DECODER decoder, ZT_SE_SIZER sizer, std::vector<ZT_SE_FILE> files,
                             std::size_t workers)
    : m_decoder(std::move(decoder)), m_sizer(std::move(sizer)), m_files(std::move(files)), m_results(m_files.size()),
      m_done(m_files.size(), false) {
    // The inner max keeps the upper bound at 1 for an empty list, since std::clamp needs low <=
    // high. Eight workers asked for six files become six.
    workers = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(m_files.size(), 1));
    try {
        m_workers = hvn::StartWorkers(workers, "the sound decode thread", "SoundDecode", [this] { Work(); });
    } catch (const hvn::ThreadStartError& error) {
        // Without a worker, Take decodes each sound in its turn.
        hvn::Logger.write(hvn::LogKind::Warning, error.message() + U"; the sounds are decoded in their turn");
    }
}

ZT_SE_DECODES::~ZT_SE_DECODES() {
    m_stop.store(true, std::memory_order_relaxed);
    for (hvn::WorkerThread& worker : m_workers) {
        worker.join();
    }
}

std::size_t ZT_SE_DECODES::WorkersFor(std::size_t sounds) noexcept {
    return std::min<std::size_t>(static_cast<std::size_t>(hvn::sys::machine::UsableProcessors()), sounds);
}

void ZT_SE_DECODES::Work() {
    while (!m_stop.load(std::memory_order_relaxed)) {
        // Indices are handed out once each and in rising order, and a drawn index is decoded
        // before m_stop is looked at again. So every sound before a waiting one has a worker that
        // will pass the turn on, during shutdown too.
        const std::size_t i = m_next.fetch_add(1, std::memory_order_relaxed);
        if (i >= m_files.size()) {
            return;
        }
        Decode(i);
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            // Neighbouring flags of a vector<bool> share storage, so even writes to different
            // indices need the lock.
            m_done[i] = true;
        }
        m_doneChanged.notify_all();
    }
}

void ZT_SE_DECODES::WaitForTurn(std::size_t i) {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_turnChanged.wait(hold, [&] { return m_turn == i; });
}

void ZT_SE_DECODES::PassTurn(std::size_t i) {
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_turn = i + 1;
    }
    // All waiters share this condition variable; waking just one could pick a worker whose index
    // is not next, and the turn would stall.
    m_turnChanged.notify_all();
}

bool ZT_SE_DECODES::Charge(std::size_t /*i*/, ZT_SE_DECODED& result) {
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    const ZT_SE_STATED& stated = result.stated;
    if (stated.known) {
        if (stated.samplesBytes > ZT_MAX_SE_BYTES) {
            result.maxBytes = ZT_MAX_SE_BYTES;
            result.decode.tooLarge = true;
            return false;
        }
        if (stated.samplesBytes == 0) {
            return false; // nothing to play
        }
        // samplesBytes is at most ZT_MAX_SE_BYTES here, so with the work capped the sum reaches
        // INT64_MAX at most and the cast stays positive.
        const std::size_t work = std::min<std::size_t>(stated.workBytes, INT64_MAX - ZT_MAX_SE_BYTES);
        const auto bytes = static_cast<hvn::int64>(stated.samplesBytes + work);
        result.charge = hvn::LedgerCharge::Try(bytes);
        if (!result.charge.ok()) {
            result.refused = true;
            result.refusedBytes = static_cast<std::size_t>(bytes);
            return false;
        }
        result.maxBytes = stated.samplesBytes;
        return true;
    }
    // How much it will hold the decode alone finds: it is given what is left, charged for all of it.
    result.maxBytes = static_cast<std::size_t>(std::min<hvn::int64>(ZT_MAX_SE_BYTES, ledger.room()));
    // With no room left nothing is charged, yet the decode still runs with a bound of 0; if it
    // answers tooLarge, Decode records the refusal.
    if (result.maxBytes > 0) {
        result.charge = hvn::LedgerCharge::Try(static_cast<hvn::int64>(result.maxBytes));
        if (!result.charge.ok()) {
            result.refused = true; // another holder took the room meanwhile
            return false;
        }
    }
    return true;
}

void ZT_SE_DECODES::Decode(std::size_t i) {
    ZT_SE_DECODED& result = m_results[i];
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    // A failed allocation is a refusal of the memory limit: the sound does not play, the game does.
    const auto allocationFailed = [&] {
        // The samples go before their charge, so the ledger does not count less than is held. With
        // no stated length the refusal is noted as one byte past the bound: 1001 for a maxBytes of
        // 1000.
        result.decode = {};
        result.charge.reset();
        result.refused = true;
        result.refusedBytes = result.stated.known ? result.stated.samplesBytes + result.stated.workBytes : 0;
        ledger.noteRefusal(result.refusedBytes > 0 ? static_cast<hvn::int64>(result.refusedBytes)
                                                   : static_cast<hvn::int64>(result.maxBytes) + 1);
    };
    bool sized = true;
    try {
        const hvn::LogHold::Scope held(result.log);
        if (m_sizer) {
            result.stated = m_sizer(m_files[i].bytes, m_files[i].size);
        }
    } catch (const std::bad_alloc&) {
        sized = false;
        result.stated = {};
        allocationFailed();
    } catch (...) {
        sized = false;
        result.stated = {};
        result.error = std::current_exception();
    }
    // Headers are read side by side; the charges are asked one sound after another.
    WaitForTurn(i);
    bool turnPassed = false;
    const bool decode = sized && Charge(i, result);
    // A refused or fully stated sound has settled its claim, so the next may charge while this one
    // decodes. An unknown length holds all the room left, and passing the turn now would get later
    // sounds refused for bytes it may give back.
    if (!decode || result.stated.known) {
        PassTurn(i);
        turnPassed = true;
    }
    if (decode) {
        try {
            {
                const hvn::LogHold::Scope held(result.log);
                result.decode = m_decoder(m_files[i].bytes, m_files[i].size, result.maxBytes,
                                          result.stated.known ? result.stated.workBytes : 0);
            }
            if (result.decode.samples != nullptr) {
                // What the samples hold; more than was charged only from a decoder past its bound.
                const std::size_t bytes = result.decode.samples->Bytes();
                // Drops the work's share and any unused bound: 400 bytes of samples charged with
                // 100 of work go from 500 to 400.
                if (!result.charge.resize(static_cast<hvn::int64>(bytes))) {
                    result.decode.samples.reset();
                    result.charge.reset();
                    result.refused = true;
                    result.refusedBytes = bytes;
                }
            } else {
                result.charge.reset();
                // When maxBytes equals ZT_MAX_SE_BYTES the sound passed the fixed size cap, not
                // the memory limit, so it stays tooLarge without being refused.
                if (result.decode.tooLarge && !result.stated.known && result.maxBytes < ZT_MAX_SE_BYTES) {
                    // More than the room it was given, by how much the decode does not say.
                    result.refused = true;
                    ledger.noteRefusal(static_cast<hvn::int64>(result.maxBytes) + 1);
                }
            }
        } catch (const std::bad_alloc&) {
            allocationFailed();
        } catch (...) {
            result.decode = {};
            result.charge.reset();
            // Kept in the result instead of leaving Decode, so the turn below is still passed and
            // the sound still gets marked done.
            result.error = std::current_exception();
        }
    }
    if (!turnPassed) {
        PassTurn(i);
    }
}

ZT_SE_DECODED ZT_SE_DECODES::Take(std::size_t i) {
    if (m_workers.empty()) {
        // Sounds are taken in order: this one and those before it not yet decoded, here.
        for (std::size_t next = m_next.load(std::memory_order_relaxed); next <= i && next < m_files.size();
             next = m_next.load(std::memory_order_relaxed)) {
            // Going up from m_next keeps m_turn equal to next, so WaitForTurn returns at once;
            // jumping straight to i would block the one thread that could pass the turn. A first
            // Take(3) decodes 0 to 3, and a later Take(1) decodes nothing more.
            m_next.store(next + 1, std::memory_order_relaxed);
            Decode(next);
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_done[next] = true;
        }
    }
    std::unique_lock<std::mutex> hold(m_mutex);
    m_doneChanged.wait(hold, [&] { return m_done[i]; });
    return std::move(m_results[i]);
}
