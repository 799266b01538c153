// Arbitrary bytes as a JSON text read through TextReader, as the language tables are, then
// walked: every value, member and path lookup under ASan and UBSan.
#include <cstdint>
#include <memory>

#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/json_reader.hpp"
#include "framework/core/io/text_reader.hpp"

namespace {

volatile std::uint64_t g_sink;

std::uint64_t Walk(const hvn::JSONValue& value, int depth) {
    std::uint64_t sum = static_cast<std::uint64_t>(value.getType());
    if (depth > 64) {
        return sum;
    }
    sum += value.getString().size() + (value.getDouble() ? 1 : 0) + (value.getInt32() ? 1 : 0);
    for (const hvn::JSONValue& element : value.arrayView()) {
        sum += Walk(element, depth + 1);
    }
    for (const hvn::JSONMember& member : value.objectView()) {
        sum += member.name.size() + Walk(member.value, depth + 1);
        sum += static_cast<std::uint64_t>(value[member.name].getType());
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bytes = std::make_shared<hvn::ByteArray>();
    bytes->create(data, size);
    hvn::TextReader text(bytes, hvn::TextEncoding::UTF8);
    hvn::JSONReader reader;
    if (reader.parse(text.readAll())) {
        g_sink = Walk(reader.root(), 0);
    }
    return 0;
}
