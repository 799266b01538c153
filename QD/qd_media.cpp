/*
 * Keeps the bytes of one file alive by a reference count. The first Acquire charges the file's
 * size and starts the read, IsReady is polled until the request id is back at -1, and the last
 * Release, Reset or DropBytes ends in FreeBytes. Acquire and FreeBytes wait for a pending read
 * before they touch the buffer.
 */
#include "QD/qd_media.hpp"

#include <chrono>
#include <new>
#include <thread>

#include "QD/qd_loader.hpp"
#include "QD/qd_memory_refusal.hpp"

QD_MEDIA::~QD_MEDIA() { WaitForRequest(); }

void QD_MEDIA::Acquire(const std::string& name) {
    if (m_references++ > 0) {
        return;
    }
    WaitForRequest();
    m_bytes.reset();
    m_size = QD_ARCHIVE::GetFileSize(name.c_str());
    // A size of 0 or less charges nothing and still goes on to LoadFile, so at this point only a
    // failed charge counts as a refusal.
    m_refused = m_size > 0 && !m_charge.resize(m_size);
    if (m_refused) {
        QD_NameMemoryRefusal(name, m_size, "file");
        m_size = 0;
        m_request = -1;
        return;
    }
    try {
        m_request = QD_ARCHIVE::LoadFile(name.c_str(), &m_bytes);
    } catch (const std::bad_alloc&) {
        // The allocator's refusal (RLIMIT_AS met before the ledger's limit): as the ledger's,
        // named by the limit read again now.
        m_bytes.reset();
        m_charge.reset();
        hvn::MemoryLedger::Process().checkLimit(true);
        hvn::MemoryLedger::Process().noteRefusal(m_size);
        QD_NameMemoryRefusal(name, m_size, "file");
        m_refused = true;
        m_size = 0;
        m_request = -1;
    }
}

bool QD_MEDIA::IsReady() {
    if (m_request != -1 && QD_LOADER::IsDone(m_request)) {
        m_request = -1;
    }
    return m_request == -1;
}

void QD_MEDIA::Release() {
    if (m_references == 0) {
        return;
    }
    if (--m_references == 0) {
        FreeBytes();
    }
}

void QD_MEDIA::Reset() {
    m_references = 0;
    FreeBytes();
}

void QD_MEDIA::DropBytes() { FreeBytes(); }

void QD_MEDIA::FreeBytes() {
    // The loader may still be writing into the buffer.
    WaitForRequest();
    m_bytes.reset();
    m_charge.reset();
    m_size = 0;
}

void QD_MEDIA::WaitForRequest() {
    while (!IsReady()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
