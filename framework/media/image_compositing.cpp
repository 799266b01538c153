// Image::overwrite and Image::paint: clipping, then one of three per-pixel loops.
#include "framework/media/image_compositing.hpp"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HVN_COMPOSITE_SIMD 1
#else
#define HVN_COMPOSITE_SIMD 0
#endif

#include "framework/core/api/cpu.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/cpu.hpp"
#include "framework/media/image.hpp"

namespace hvn::detail {
namespace {

constexpr Color kOpaqueWhite{255, 255, 255, 255};

// The overlap of src placed at pos with dst, as row pointers and a size.
struct Span {
    const Color* src = nullptr;
    Color* dst = nullptr;
    int64 columns = 0;
    int64 rows = 0;
    int64 srcStride = 0;
    int64 dstStride = 0;
};

bool Clip(const Image& src, Image& dst, const Point& pos, Span& span) {
    // In 64 bits: pos + size of any int32 position cannot overflow there.
    const int64 x = pos.x, y = pos.y;
    const int64 sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    if (src.isEmpty() || dst.isEmpty()) return false;
    span.columns = std::min(dw, x + sw) - std::max<int64>(x, 0);
    span.rows = std::min(dh, y + sh) - std::max<int64>(y, 0);
    if (span.columns <= 0 || span.rows <= 0) return false;
    span.src = src.data() + std::max<int64>(0, -y) * sw + std::max<int64>(0, -x);
    span.dst = dst.data() + std::max<int64>(y, 0) * dw + std::max<int64>(x, 0);
    span.srcStride = sw;
    span.dstStride = dw;
    return true;
}

template <class PixelOp>
void ForEachPixel(const Span& span, PixelOp op) {
    for (int64 row = 0; row < span.rows; ++row) {
        const Color* s = span.src + row * span.srcStride;
        Color* d = span.dst + row * span.dstStride;
        for (int64 col = 0; col < span.columns; ++col) op(s[col], d[col]);
    }
}

void CopyRows(const Span& span) {
    for (int64 row = 0; row < span.rows; ++row) {
        std::memcpy(span.dst + row * span.dstStride, span.src + row * span.srcStride,
                    static_cast<size_t>(span.columns) * sizeof(Color));
    }
}

// ---- portable ----------------------------------------------------------------------------------

void OverwritePortable(const Span& span, const Color& k) {
    ForEachPixel(span, [k](const Color& s, Color& d) {
        d.r = static_cast<uint8>(s.r * k.r / 255);
        d.g = static_cast<uint8>(s.g * k.g / 255);
        d.b = static_cast<uint8>(s.b * k.b / 255);
        d.a = static_cast<uint8>(s.a * k.a / 255);
    });
}

// d = (s k w + d (65025 - w) 255) / 16581375 with w = s.a k.a; exact in 64 bits.
uint8 PaintChannel(uint32 s, uint32 k, uint32 d, uint32 w) {
    const uint64 numerator = uint64(s) * k * w + uint64(d) * (65025u - w) * 255u;
    return static_cast<uint8>(numerator / 16581375u);
}

void PaintPortable(const Span& span, const Color& k) {
    ForEachPixel(span, [k](const Color& s, Color& d) {
        const uint32 w = uint32(s.a) * k.a;
        if (w == 0) return;
        d.r = PaintChannel(s.r, k.r, d.r, w);
        d.g = PaintChannel(s.g, k.g, d.g, w);
        d.b = PaintChannel(s.b, k.b, d.b, w);
    });
}

#if HVN_COMPOSITE_SIMD
// ---- vectorised: one pixel per step, four float lanes R, G, B, A -------------------------------
// Unpack differs by level (pmovzxbd or a pshufb byte spread); the arithmetic is shared.

__attribute__((target("sse4.1"))) inline __m128 LoadSSE41(const Color& c) {
    uint32 word;
    std::memcpy(&word, &c, 4);
    return _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(word))));
}

__attribute__((target("ssse3"))) inline __m128 LoadSSSE3(const Color& c) {
    uint32 word;
    std::memcpy(&word, &c, 4);
    const __m128i spread = _mm_setr_epi8(0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1);
    return _mm_cvtepi32_ps(_mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), spread));
}

// Rounds to nearest even (the default rounding mode) and packs with saturation.
__attribute__((target("ssse3"))) inline uint32 Store(__m128 v) {
    const __m128i i = _mm_cvtps_epi32(v);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128());
    return static_cast<uint32>(_mm_cvtsi128_si32(packed));
}

inline void StoreWord(Color& d, uint32 word) { std::memcpy(static_cast<void*>(&d), &word, 4); }

// The loops are written once and inlined into one function per path, compiled for that path's
// instruction set alone: a loop compiled for "sse4.1,ssse3" could give the SSSE3 path SSE4.1
// instructions that an SSSE3-only processor lacks. Plain loops, no lambdas: a lambda would not
// inherit the target attribute.
template <__m128 (*Load)(const Color&)>
[[gnu::always_inline]] inline void OverwriteLoop(const Span& span, const Color& k) {
    const float inv255 = 1.0f / 255.0f;
    const __m128 factor = _mm_setr_ps(k.r * inv255, k.g * inv255, k.b * inv255, k.a * inv255);
    for (int64 row = 0; row < span.rows; ++row) {
        const Color* s = span.src + row * span.srcStride;
        Color* d = span.dst + row * span.dstStride;
        for (int64 col = 0; col < span.columns; ++col) StoreWord(d[col], Store(_mm_mul_ps(Load(s[col]), factor)));
    }
}

// s k w / 16581375 + d (65025 - w) / 65025, alpha word of d kept.
template <__m128 (*Load)(const Color&)>
[[gnu::always_inline]] inline void PaintLoop(const Span& span, const Color& k) {
    const __m128 kv = Load(k);
    const __m128 inv65025 = _mm_set1_ps(1.0f / 65025.0f);
    const __m128 inv16581375 = _mm_set1_ps(1.0f / 16581375.0f);
    const __m128 f65025 = _mm_set1_ps(65025.0f);
    for (int64 row = 0; row < span.rows; ++row) {
        const Color* s = span.src + row * span.srcStride;
        Color* d = span.dst + row * span.dstStride;
        for (int64 col = 0; col < span.columns; ++col) {
            const uint32 w = uint32(s[col].a) * k.a;
            if (w == 0) continue;
            const __m128 wv = _mm_set1_ps(static_cast<float>(w));
            const __m128 ink = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(s[col]), kv), wv), inv16581375);
            const __m128 keep = _mm_mul_ps(Load(d[col]), _mm_mul_ps(_mm_sub_ps(f65025, wv), inv65025));
            uint32 old;
            std::memcpy(&old, &d[col], 4);
            StoreWord(d[col], (Store(_mm_add_ps(ink, keep)) & 0x00FFFFFFu) | (old & 0xFF000000u));
        }
    }
}

__attribute__((target("ssse3"), flatten)) void OverwriteSSSE3(const Span& span, const Color& k) {
    OverwriteLoop<LoadSSSE3>(span, k);
}
__attribute__((target("ssse3"), flatten)) void PaintSSSE3(const Span& span, const Color& k) {
    PaintLoop<LoadSSSE3>(span, k);
}
__attribute__((target("sse4.1"), flatten)) void OverwriteSSE41(const Span& span, const Color& k) {
    OverwriteLoop<LoadSSE41>(span, k);
}
__attribute__((target("sse4.1"), flatten)) void PaintSSE41(const Span& span, const Color& k) {
    PaintLoop<LoadSSE41>(span, k);
}
#endif

} // namespace

bool CompositePathAvailable(CompositePath path) {
#if HVN_COMPOSITE_SIMD
    switch (path) {
    case CompositePath::Portable: return true;
    case CompositePath::SSSE3: return __builtin_cpu_supports("ssse3");
    case CompositePath::SSE41: return __builtin_cpu_supports("sse4.1");
    }
    return false;
#else
    return path == CompositePath::Portable;
#endif
}

CompositePath BestCompositePath() {
    const HalvernEngine* engine = HalvernEngine::instance;
    if (!engine || !engine->getCPU()) return CompositePath::Portable;
    const CPUFeature& feature = CPU::GetFeature();
    if (feature.sse41 && CompositePathAvailable(CompositePath::SSE41)) return CompositePath::SSE41;
    if (feature.ssse3 && CompositePathAvailable(CompositePath::SSSE3)) return CompositePath::SSSE3;
    return CompositePath::Portable;
}

void Overwrite(const Image& src, Image& dst, const Point& pos, const Color& color, CompositePath path) {
    Span span;
    if (&src == &dst || !Clip(src, dst, pos, span)) return;
    if (color == kOpaqueWhite) return CopyRows(span);
#if HVN_COMPOSITE_SIMD
    if (path == CompositePath::SSE41) return OverwriteSSE41(span, color);
    if (path == CompositePath::SSSE3) return OverwriteSSSE3(span, color);
#endif
    (void)path;
    OverwritePortable(span, color);
}

void Paint(const Image& src, Image& dst, const Point& pos, const Color& color, CompositePath path) {
    Span span;
    if (&src == &dst || !Clip(src, dst, pos, span)) return;
#if HVN_COMPOSITE_SIMD
    if (path == CompositePath::SSE41) return PaintSSE41(span, color);
    // The SSSE3 loop keeps the integer formula for opaque white.
    if (path == CompositePath::SSSE3 && !(color == kOpaqueWhite)) return PaintSSSE3(span, color);
#endif
    (void)path;
    PaintPortable(span, color);
}

} // namespace hvn::detail

namespace hvn {

void Image::overwrite(Image& dst, const Point& pos, const Color& color) const {
    detail::Overwrite(*this, dst, pos, color, detail::BestCompositePath());
}

void Image::paint(Image& dst, const Point& pos, const Color& color) const {
    detail::Paint(*this, dst, pos, color, detail::BestCompositePath());
}

} // namespace hvn
