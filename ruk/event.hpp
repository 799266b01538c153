#pragma once
// ruk::EVENT: a named notification record. A receiver binds the record to itself under a name
// of its choosing; the sender fires it, which calls the receiver's OnEvent at once (nothing is
// queued). Receivers switch on Id, the CRC-32 of the name, so names compare as numbers.
#include <string>
#include <string_view>

#include "framework/core/base/types.hpp"

namespace ruk {

class COMPONENT;

// The standard CRC-32 (zlib's crc32) of the name's bytes.
hvn::uint32 EventId(std::string_view name) noexcept;

struct EVENT {
    COMPONENT* Target = nullptr;  // null: not connected
    std::string Name;
    hvn::uint32 Id = 0;

    // Connects the record to `receiver` under `name`.
    static void Bind(EVENT& record, COMPONENT* receiver, std::string_view name);
    // Calls the target's OnEvent with this record and the sender; nothing when unconnected.
    void Fire(COMPONENT* sender);
};

} // namespace ruk
