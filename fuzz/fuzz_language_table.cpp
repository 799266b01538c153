// Arbitrary bytes as a language table, loaded as the toolkit loads its tables (LANGUAGE: an
// embedded file read through TextReader, its encoding detected from a byte-order mark or its
// bytes: UTF-8, UTF-16 of either order, or another one read as bytes; then the JSON reader and
// the walk of sections and texts), then texts looked up by key. The table is the test table of
// embedded files, beside the program's own.
#include <cstdint>
#include <vector>

#include "framework/core/io/embedded_files.hpp"
#include "framework/core/io/file_system.hpp"
#include "ruk/language.hpp"

namespace {

std::vector<hvn::Byte> g_table;
hvn::detail::EmbeddedFile g_files[] = {{U"fuzz/language.json", 18, nullptr, 0}};

volatile std::uint64_t g_sink;

} // namespace

// The program's table holds no such name, so the look-up reaches this one.
const hvn::detail::EmbeddedTable hvn::detail::TestEmbeddedFiles{g_files, 1};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    g_table.assign(data, data + size);
    g_files[0].data = g_table.data();
    g_files[0].size = static_cast<hvn::int64>(g_table.size());
    ruk::LANGUAGE language;
    language.LoadTable(hvn::Resource(U"fuzz/language.json"));
    std::uint64_t sum = 0;
    for (const char32_t* key : {U"GAME.CONFIG_VSYNC", U"MAIN.EDITOR", U"COMMON.SAVEEXIT", U"A.B.C", U"."}) {
        sum += language.GetText(key).size();
    }
    g_sink = sum;
    return 0;
}
