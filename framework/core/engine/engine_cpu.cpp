/*
 * Identifies the processor in two steps: ReadCPUID copies the raw registers into a snapshot, and
 * DecodeCPUFeature turns a snapshot into the feature record without touching the hardware, so it
 * also works on one filled in by hand. CCPU::init runs both, stores the record and logs it. Until
 * init has run, or setFeature has been called, the getter returns a default record.
 */
#include "framework/core/engine/engine_cpu.hpp"

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/text/format_placeholders.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define HVN_HAS_CPUID 1
#else
#define HVN_HAS_CPUID 0
#endif

namespace hvn {

namespace detail {

namespace {

constexpr bool Bit(uint32 value, int bit) noexcept {
    return ((value >> bit) & 1u) != 0;
}

// Stops at a NUL or at maxLength, so the 12 vendor bytes need no terminator. The cast to unsigned
// char keeps a byte above 127 from being sign-extended into a huge code point.
String Ascii(const char* bytes, size_t maxLength) {
    String text;
    for (size_t i = 0; i < maxLength && bytes[i] != '\0'; ++i) {
        text.push_back(static_cast<unsigned char>(bytes[i]));
    }
    return text;
}

// Lowest byte first, as CPUID packs its text: 0x756E6547 gives 47 65 6E 75, which reads "Genu".
void AppendRegister(char* out, uint32 value) noexcept {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

#if HVN_HAS_CPUID
// Leaf 7 takes a sub-leaf number in ECX as input, so it is set to 0 explicitly.
CPUIDRegisters Query(uint32 leaf) noexcept {
    CPUIDRegisters r;
    __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

uint64 ReadXCR0() noexcept {
    uint32 low = 0;
    uint32 high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64>(high) << 32) | low;
}
#endif

} // namespace

CPUIDSnapshot ReadCPUID() {
    CPUIDSnapshot cpuid;
#if HVN_HAS_CPUID
    if (__get_cpuid_max(0, nullptr) == 0) return cpuid; // no CPUID at all
    cpuid.leaf0 = Query(0);
    // Asking for a leaf above the reported maximum can return another leaf's data, so each one is
    // checked first and otherwise stays zero.
    if (cpuid.leaf0.eax >= 1) cpuid.leaf1 = Query(1);
    if (cpuid.leaf0.eax >= 7) cpuid.leaf7 = Query(7);
    cpuid.extended0 = Query(0x80000000u);
    if (cpuid.extended0.eax > 0x80000000u) cpuid.extended1 = Query(0x80000001u);
    // The brand text is spread over three leaves and is read only when all of them exist.
    if (cpuid.extended0.eax >= 0x80000004u) {
        for (uint32 i = 0; i < 3; ++i) cpuid.brand[i] = Query(0x80000002u + i);
    }
    // XGETBV faults unless the system has enabled it (OSXSAVE).
    if (Bit(cpuid.leaf1.ecx, 27)) cpuid.xcr0 = ReadXCR0();
#endif
    return cpuid;
}

CPUFeature DecodeCPUFeature(const CPUIDSnapshot& cpuid) {
    CPUFeature f;
    const uint32 maxLeaf = cpuid.leaf0.eax;
    const uint32 maxExtended = cpuid.extended0.eax;

    char vendor[12];
    // The vendor text lies in the order EBX, EDX, ECX: "Genu", "ineI", "ntel".
    AppendRegister(vendor, cpuid.leaf0.ebx);
    AppendRegister(vendor + 4, cpuid.leaf0.edx);
    AppendRegister(vendor + 8, cpuid.leaf0.ecx);
    f.vendor = Ascii(vendor, sizeof(vendor));
    // 0 is Intel, 1 is AMD and 2 is any other vendor, including an empty text.
    f.vendorKind = (f.vendor == U"GenuineIntel") ? 0 : (f.vendor == U"AuthenticAMD") ? 1 : 2;

    if (maxExtended >= 0x80000004u) {
        char brand[48];
        for (size_t i = 0; i < 3; ++i) {
            AppendRegister(brand + 16 * i, cpuid.brand[i].eax);
            AppendRegister(brand + 16 * i + 4, cpuid.brand[i].ebx);
            AppendRegister(brand + 16 * i + 8, cpuid.brand[i].ecx);
            AppendRegister(brand + 16 * i + 12, cpuid.brand[i].edx);
        }
        f.name = Ascii(brand, sizeof(brand));
    }

    // A leaf that was not reported is replaced by zeros, so every flag taken from it reads false.
    const CPUIDRegisters leaf1 = maxLeaf >= 1 ? cpuid.leaf1 : CPUIDRegisters{};
    const CPUIDRegisters leaf7 = maxLeaf >= 7 ? cpuid.leaf7 : CPUIDRegisters{};
    const CPUIDRegisters ext1 = maxExtended > 0x80000000u ? cpuid.extended1 : CPUIDRegisters{};

    // AVX needs the system's help as well: XCR0 bits 1 and 2 say that it saves the XMM and YMM
    // registers on a thread switch.
    const bool osSavesAVX = Bit(leaf1.ecx, 27) && Bit(leaf1.ecx, 28) && (cpuid.xcr0 & 0x6) == 0x6;
    // Adds bits 5 to 7, the AVX-512 mask and ZMM state. With an XCR0 of 7, 7 & 0x6 is 6 and AVX
    // passes, but 7 & 0xE6 is also 6, not 0xE6, so AVX-512 is off.
    const bool osSavesAVX512 = osSavesAVX && (cpuid.xcr0 & 0xE6) == 0xE6;

    f.sse = Bit(leaf1.edx, 25);
    f.sse2 = Bit(leaf1.edx, 26);
    f.sse3 = Bit(leaf1.ecx, 0);
    f.ssse3 = Bit(leaf1.ecx, 9);
    f.sse41 = Bit(leaf1.ecx, 19);
    f.sse42 = Bit(leaf1.ecx, 20);
    f.sse4a = Bit(ext1.ecx, 6);
    f.aesni = Bit(leaf1.ecx, 25);
    f.sha = Bit(leaf7.ebx, 29);
    f.avx = Bit(leaf1.ecx, 28) && osSavesAVX;
    f.xop = Bit(ext1.ecx, 11);
    f.fma4 = Bit(ext1.ecx, 16);
    f.fma3 = Bit(leaf1.ecx, 12);
    f.avx2 = Bit(leaf7.ebx, 5) && osSavesAVX;
    f.avx512f = Bit(leaf7.ebx, 16) && osSavesAVX512;
    return f;
}

String InstructionSetNames(const CPUFeature& f) {
    const std::pair<bool, const char32_t*> flags[] = {
        {f.sse, U"SSE"},       {f.sse2, U"SSE2"},     {f.sse3, U"SSE3"}, {f.ssse3, U"SSSE3"},
        {f.sse41, U"SSE4.1"},  {f.sse42, U"SSE4.2"},  {f.sse4a, U"SSE4a"}, {f.aesni, U"AES-NI"},
        {f.sha, U"SHA"},       {f.avx, U"AVX"},       {f.xop, U"XOP"},   {f.fma4, U"FMA4"},
        {f.fma3, U"FMA3"},     {f.avx2, U"AVX2"},     {f.avx512f, U"AVX-512 F"},
    };
    String names;
    for (const auto& [set, name] : flags) {
        if (!set) continue;
        // The separator goes before each name except the first, so there is none at the end and no
        // flags give an empty text.
        if (!names.empty()) names += U", ";
        names += name;
    }
    return names;
}

} // namespace detail

CCPU::~CCPU() {
    detail::LogDestroyed(U"CCPU");
}

void CCPU::init() {
    detail::LogInitStarted(U"CCPU");
    m_feature = detail::DecodeCPUFeature(detail::ReadCPUID());
    Logger.write(LogKind::Info, FormatPlaceholders(U"ℹ️ CPU vendor: {0}", m_feature.vendor));
    Logger.write(LogKind::Info, FormatPlaceholders(U"ℹ️ CPU name: {0}", m_feature.name));
    Logger.write(LogKind::Info,
                 FormatPlaceholders(U"ℹ️ Instruction set extensions: {0}", detail::InstructionSetNames(m_feature)));
    detail::LogInitialized(U"CCPU");
}

// Needs a live engine whose CPU slot is filled; the reference points into that subsystem and ends
// with it.
const CPUFeature& CPU::GetFeature() {
    return HalvernEngine::instance->getCPU()->getFeature();
}

} // namespace hvn
