/*
 * Feeds hand-built CPUID snapshots to the decoder, so that vendors, brand text and feature flags
 * can be checked without the processors that report them. A snapshot names its highest standard
 * and extended leaf, and registers beyond these must not count. The last test runs CCPU on the
 * real machine and compares its log with the feature record it filled.
 */
#include "framework/core/engine/engine_cpu.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/framework/core/log_capture.hpp"

namespace hvn {
namespace engine_cpu_test {

using detail::CPUIDRegisters;
using detail::CPUIDSnapshot;

// Copies exactly four bytes, so no terminator is needed. On little-endian x86 the first character
// lands in the low byte, the way CPUID delivers text.
uint32 Chars(const char* four) {
    uint32 value = 0;
    std::memcpy(&value, four, 4);
    return value;
}

// A processor reporting standard leaves up to `maxLeaf` and extended ones up to `maxExtended`.
CPUIDSnapshot Processor(const char* vendor12, uint32 maxLeaf, uint32 maxExtended) {
    CPUIDSnapshot cpuid;
    // CPUID spreads the vendor text over EBX, EDX and ECX, in that order, while the fields run
    // EAX, EBX, ECX, EDX. Hence "GenuineIntel" is stored as "Genu", "ntel", "ineI".
    cpuid.leaf0 = {maxLeaf, Chars(vendor12), Chars(vendor12 + 8), Chars(vendor12 + 4)};
    cpuid.extended0.eax = maxExtended;
    return cpuid;
}

constexpr uint32 OSXSAVE = 1u << 27;
constexpr uint32 AVX = 1u << 28;

TEST(CPUDecode, VendorKinds) {
    EXPECT_EQ(detail::DecodeCPUFeature(Processor("GenuineIntel", 1, 0)).vendorKind, 0);
    EXPECT_EQ(detail::DecodeCPUFeature(Processor("AuthenticAMD", 1, 0)).vendorKind, 1);
    const CPUFeature other = detail::DecodeCPUFeature(Processor("HygonGenuine", 1, 0));
    EXPECT_EQ(other.vendorKind, 2);
    EXPECT_EQ(other.vendor, U"HygonGenuine");
}

TEST(CPUDecode, BrandNeedsLeaf0x80000004) {
    CPUIDSnapshot cpuid = Processor("GenuineIntel", 1, 0x80000004u);
    // The text takes 18 of the 48 bytes; the rest are zero and must not show up in the decoded
    // name.
    const char brand[48] = "Test CPU @ 1.00GHz";
    for (size_t i = 0; i < 3; ++i) {
        cpuid.brand[i] = {Chars(brand + 16 * i), Chars(brand + 16 * i + 4), Chars(brand + 16 * i + 8),
                          Chars(brand + 16 * i + 12)};
    }
    EXPECT_EQ(detail::DecodeCPUFeature(cpuid).name, U"Test CPU @ 1.00GHz");
    // The brand registers stay filled, so the empty name can only come from the lowered limit.
    cpuid.extended0.eax = 0x80000003u;
    EXPECT_EQ(detail::DecodeCPUFeature(cpuid).name, U"");
}

TEST(CPUDecode, LeavesAboveTheHighestAreNotRead) {
    CPUIDSnapshot cpuid = Processor("AuthenticAMD", 1, 0x80000000u);
    cpuid.leaf7.ebx = 0xFFFFFFFF;     // would be SHA, AVX2, AVX-512 F
    cpuid.extended1.ecx = 0xFFFFFFFF; // would be SSE4a, XOP, FMA4
    cpuid.leaf1.edx = (1u << 25) | (1u << 26);
    const CPUFeature f = detail::DecodeCPUFeature(cpuid);
    EXPECT_TRUE(f.sse && f.sse2);
    EXPECT_FALSE(f.sha || f.avx2 || f.avx512f || f.sse4a || f.xop || f.fma4);
    EXPECT_EQ(detail::InstructionSetNames(f), U"SSE, SSE2");
}

TEST(CPUDecode, AVXNeedsTheSystemToSaveItsState) {
    struct Case {
        uint32 leaf1ecx;
        uint64 xcr0;
        bool avx;
        bool avx512;
    };
    // XCR0 shows which register state the system has enabled. 0x6 sets bits 1 and 2, for XMM and
    // YMM; 0xE6 adds bits 5 to 7, for AVX-512. The first row therefore gets AVX but not AVX-512,
    // though leaf 7 reports it.
    const Case cases[] = {
        {OSXSAVE | AVX, 0x6, true, false},
        {OSXSAVE | AVX, 0xE6, true, true},
        {OSXSAVE | AVX, 0x2, false, false}, // YMM state not enabled
        {AVX, 0xE6, false, false},          // no OSXSAVE
        {OSXSAVE, 0xE6, false, false},      // no AVX
    };
    for (const Case& c : cases) {
        CPUIDSnapshot cpuid = Processor("GenuineIntel", 7, 0x80000000u);
        cpuid.leaf1.ecx = c.leaf1ecx;
        cpuid.leaf7.ebx = (1u << 5) | (1u << 16); // AVX2, AVX-512 F
        cpuid.xcr0 = c.xcr0;
        const CPUFeature f = detail::DecodeCPUFeature(cpuid);
        EXPECT_EQ(f.avx, c.avx) << std::hex << c.leaf1ecx << " " << c.xcr0;
        EXPECT_EQ(f.avx2, c.avx);
        EXPECT_EQ(f.avx512f, c.avx512);
    }
}

TEST(CPUDecode, EveryFlagHasItsBitAndName) {
    CPUIDSnapshot cpuid = Processor("GenuineIntel", 7, 0x80000001u);
    cpuid.leaf1.edx = (1u << 25) | (1u << 26);
    cpuid.leaf1.ecx = (1u << 0) | (1u << 9) | (1u << 19) | (1u << 20) | (1u << 25) | OSXSAVE | AVX | (1u << 12);
    cpuid.leaf7.ebx = (1u << 29) | (1u << 5) | (1u << 16);
    cpuid.extended1.ecx = (1u << 6) | (1u << 11) | (1u << 16);
    cpuid.xcr0 = 0xE7;
    // The names have a fixed order that follows neither leaves nor bits: SSE4a, from an extended
    // leaf, stands between SSE4.2 and AES-NI.
    EXPECT_EQ(detail::InstructionSetNames(detail::DecodeCPUFeature(cpuid)),
              U"SSE, SSE2, SSE3, SSSE3, SSE4.1, SSE4.2, SSE4a, AES-NI, SHA, AVX, XOP, FMA4, FMA3, AVX2, AVX-512 F");
}

TEST(CCPU, InitLogsWhatItFound) {
    test::LogCapture log;
    CCPU cpu;
    cpu.init();
    const CPUFeature& f = cpu.getFeature();
    const std::vector<std::string> lines = log.take();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "[trace] CCPU::init()");
    // The values differ between machines, so the expected text is built from the record itself.
    // This checks the log, not the detection.
    EXPECT_EQ(lines[1], "[info] ℹ️ CPU vendor: " + f.vendor.toUTF8());
    EXPECT_EQ(lines[2], "[info] ℹ️ CPU name: " + f.name.toUTF8());
    EXPECT_EQ(lines[3], "[info] ℹ️ Instruction set extensions: " + detail::InstructionSetNames(f).toUTF8());
    EXPECT_EQ(lines[4], "[info] ℹ️ CCPU initialized");
}

} // namespace engine_cpu_test
} // namespace hvn
