#include "QD/runtime/zt_se_decodes.hpp"

#include <algorithm>
#include <utility>


ZT_SE_DECODES::ZT_SE_DECODES(ZT_SE_DECODER decoder, std::vector<ZT_SE_FILE> files, std::size_t workers)
    : m_decoder(std::move(decoder)), m_files(std::move(files)), m_results(m_files.size()), m_done(m_files.size(), false) {
    workers = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(m_files.size(), 1));
    m_workers.reserve(workers);
    try {
        for (std::size_t w = 0; w < workers; ++w) {
            m_workers.emplace_back(&ZT_SE_DECODES::Work, this);
        }
    } catch (...) {
        // No thread to be had: the ones started finish the work.
        if (m_workers.empty()) {
            throw;
        }
    }
}

ZT_SE_DECODES::~ZT_SE_DECODES() {
    m_stop.store(true, std::memory_order_relaxed);
    for (std::thread& worker : m_workers) {
        worker.join();
    }
}

std::size_t ZT_SE_DECODES::WorkersFor(std::size_t sounds) noexcept {
    return std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), sounds);
}

void ZT_SE_DECODES::Work() {
    while (!m_stop.load(std::memory_order_relaxed)) {
        const std::size_t i = m_next.fetch_add(1, std::memory_order_relaxed);
        if (i >= m_files.size()) {
            return;
        }
        Decode(i);
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_done[i] = true;
        }
        m_doneChanged.notify_all();
    }
}

void ZT_SE_DECODES::Decode(std::size_t i) {
    ZT_SE_DECODED& result = m_results[i];
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    result.maxBytes = static_cast<std::size_t>(std::min<hvn::int64>(ZT_MAX_SE_BYTES, ledger.room()));
    try {
        {
            const hvn::LogHold::Scope held(result.log);
            result.decode = m_decoder(m_files[i].bytes, m_files[i].size, result.maxBytes);
        }
        if (result.decode.samples != nullptr) {
            const std::size_t bytes = result.decode.samples->Bytes();
            result.charge = hvn::LedgerCharge::Try(static_cast<hvn::int64>(bytes));
            if (!result.charge.ok()) {
                result.decode.samples.reset();
                result.refusedBytes = bytes;
            }
        } else if (result.OverMemoryLimit()) {
            // More than the room it was given, by how much the decode does not say.
            ledger.noteRefusal(static_cast<hvn::int64>(result.maxBytes) + 1);
        }
    } catch (...) {
        result.decode = {};
        result.charge.reset();
        result.error = std::current_exception();
    }
}

ZT_SE_DECODED ZT_SE_DECODES::Take(std::size_t i) {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_doneChanged.wait(hold, [&] { return m_done[i]; });
    return std::move(m_results[i]);
}
