#pragma once
// QD_MEDIA: one media file of an asset, loaded through the archive layer on the first reference
// and freed with the last (steps 1, 2 and 4 of the media protocol; making the playable resource
// from the bytes is each kind's own Finish).
//
// The file's bytes are charged to the process's memory ledger from the acquire until they are
// dropped: a file whose bytes would take the ledger past its limit is not read (no bytes, as with
// a name found nowhere; Refused() tells the two apart) and is named in the log once. A holder that
// has made what it needs of the bytes drops them (DropBytes) and keeps its reference.
//
// While a read is pending the loader thread writes into this object's buffer, so the object does
// not move, and dropping the bytes (the last Release, destruction) first waits for the read.
// Application thread only.
#include <cstdint>
#include <string>

#include "QD/qd_archive.hpp"
#include "framework/core/base/memory_ledger.hpp"

class QD_MEDIA {
public:
    QD_MEDIA() = default;
    QD_MEDIA(const QD_MEDIA&) = delete;
    QD_MEDIA& operator=(const QD_MEDIA&) = delete;
    ~QD_MEDIA();

    // Takes a reference; the first one drops any bytes left over and starts loading `name`.
    void Acquire(const std::string& name);
    // True once the bytes asked for have arrived, or the name was found nowhere (no bytes then).
    bool IsReady();
    // Drops a reference (none below 0); the last one frees the bytes.
    void Release();
    // Drops every reference and the bytes at once (a reloaded definition starts afresh).
    void Reset();
    // Frees the bytes and their charge, keeping the references: what was made of them is held.
    void DropBytes();

    // The loaded bytes once ready; null when none arrived.
    const std::uint8_t* Bytes() const noexcept { return m_request == -1 ? m_bytes.get() : nullptr; }
    // Their count, as the archive layer reported it when loading started; 0 without bytes.
    std::int32_t Size() const noexcept { return Bytes() != nullptr ? m_size : 0; }
    std::int32_t References() const noexcept { return m_references; }
    // Whether the last first reference found the file too large for what the memory limit leaves.
    bool Refused() const noexcept { return m_refused; }
    // The pending read's id, -1 when none is pending.
    std::int32_t Request() const noexcept { return m_request; }

private:
    void FreeBytes();
    void WaitForRequest();

    QD_BUFFER m_bytes;
    hvn::LedgerCharge m_charge;
    bool m_refused = false;
    std::int32_t m_size = 0;
    std::int32_t m_request = -1;
    std::int32_t m_references = 0;
};
