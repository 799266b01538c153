#include "ruk/event.hpp"

#include <zlib.h>

#include "ruk/component.hpp"

namespace ruk {

hvn::uint32 EventId(std::string_view name) noexcept {
    // zlib takes a uInt length; event names are short literals, but stay exact for long ones.
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* bytes = reinterpret_cast<const Bytef*>(name.data());
    size_t left = name.size();
    while (left > 0) {
        const uInt chunk = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        left -= chunk;
    }
    return static_cast<hvn::uint32>(crc);
}

void EVENT::Bind(EVENT& record, COMPONENT* receiver, std::string_view name) {
    record.Target = receiver;
    if (name.data() != record.Name.data() || name.size() != record.Name.size()) record.Name.assign(name);
    record.Id = EventId(record.Name);
}

void EVENT::Fire(COMPONENT* sender) {
    if (Target) Target->OnEvent(*this, sender);
}

} // namespace ruk
