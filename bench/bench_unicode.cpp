// UTF-8 <-> UTF-32 conversion throughput next to a plain copy of the same bytes and a plain
// scalar decoding loop (the peer FromUTF8 has to keep up with). Every rate counts the UTF-8 size
// of the text, so the rows compare directly. Then a code page conversion's cost on a short text,
// a file name widened for the log: ANSI (0) and code page 932 (1), on one thread and on four at
// once (decode workers and the game thread).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>

#include "framework/core/text/unicode.hpp"

namespace {

constexpr size_t TextBytes = 1 << 20;

std::string repeatTo(std::string_view sample, size_t size) {
    std::string text;
    text.reserve(size + sample.size());
    while (text.size() < size) text += sample;
    return text;
}

const std::string& sampleText(int64_t kind) {
    static const std::string ascii =
        repeatTo("The quick brown fox jumps over the lazy dog; 0123456789 times.\n", TextBytes);
    static const std::string mixed = repeatTo(
        "Stage 3 clear! Caf\xC3\xA9 na\xC3\xAFve \xCE\xB5\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC "
        "\xD1\x80\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9 "
        "\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xBC\xE3\x82\xB8\xE3\x82\xAF\xE3\x83\xAA\xE3\x82\xA2 "
        "\xE4\xB8\xAD\xE6\x96\x87 \xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xF0\x9F\x9A\x80\xF0\x9F\x92\xA5\n",
        TextBytes);
    static const std::string japanese = repeatTo(
        "\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xBC\xE3\x82\xB8\xEF\xBC\x93\xE3\x82\xAF\xE3\x83\xAA\xE3\x82\xA2\xEF\xBC\x81"
        "\xE6\x95\xB5\xE3\x81\xAE\xE5\xBC\xBE\xE5\xB9\x95\xE3\x82\x92\xE3\x81\x8B\xE3\x82\x8F\xE3\x81\x97\xE3\x81\xA6"
        "\xE9\x80\xB2\xE3\x82\x81\xE3\x80\x82\n",
        TextBytes);
    return kind == 0 ? ascii : kind == 1 ? mixed : japanese;
}

const char* sampleName(int64_t kind) {
    return kind == 0 ? "ascii" : kind == 1 ? "mixed" : "japanese";
}

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The textbook decoder with FromUTF8's rules (shortest form, no value past U+10FFFF, a failed
// step gives U+FFFD and moves on by one byte), appending to a string reserved from the input.
hvn::String PlainDecodeLoop(std::string_view utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    hvn::String out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        char32_t c = 0xFFFD;
        size_t length = 1;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC0 && lead < 0xE0) {
            if (n - i >= 2 && continuation(p[i + 1])) {
                const char32_t v = (char32_t(lead & 0x1F) << 6) | (p[i + 1] & 0x3F);
                if (v >= 0x80) c = v, length = 2;
            }
        } else if (lead >= 0xE0 && lead < 0xF0) {
            if (n - i >= 3 && continuation(p[i + 1]) && continuation(p[i + 2])) {
                const char32_t v = (char32_t(lead & 0x0F) << 12) | (char32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
                if (v >= 0x800) c = v, length = 3;
            }
        } else if (lead >= 0xF0 && lead < 0xF8) {
            if (n - i >= 4 && continuation(p[i + 1]) && continuation(p[i + 2]) && continuation(p[i + 3])) {
                const char32_t v = (char32_t(lead & 0x07) << 18) | (char32_t(p[i + 1] & 0x3F) << 12) |
                                   (char32_t(p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
                if (v - 0x10000u <= 0xFFFFFu) c = v, length = 4;
            }
        }
        out.push_back(c);
        i += length;
    }
    return out;
}

void BM_UTF8ToUTF32(benchmark::State& state) {
    const std::string& text = sampleText(state.range(0));
    for (auto _ : state) {
        hvn::String result = hvn::Unicode::FromUTF8(text);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetLabel(sampleName(state.range(0)));
}

void BM_UTF8ToUTF32_PlainLoop(benchmark::State& state) {
    const std::string& text = sampleText(state.range(0));
    if (PlainDecodeLoop(text) != hvn::Unicode::FromUTF8(text)) {
        state.SkipWithError("the plain loop and FromUTF8 disagree");
        return;
    }
    for (auto _ : state) {
        hvn::String result = PlainDecodeLoop(text);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetLabel(sampleName(state.range(0)));
}

void BM_UTF32ToUTF8(benchmark::State& state) {
    const std::string& text = sampleText(state.range(0));
    const hvn::String wide = hvn::Unicode::FromUTF8(text);
    for (auto _ : state) {
        std::string result = hvn::Unicode::ToUTF8(wide);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetLabel(sampleName(state.range(0)));
}

// Allocating and copying the UTF-8 bytes: the floor for any conversion.
void BM_Memcpy(benchmark::State& state) {
    const std::string& text = sampleText(state.range(0));
    for (auto _ : state) {
        std::string copy(text.size(), '\0');
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetLabel(sampleName(state.range(0)));
}

void BM_FromCodePage(benchmark::State& state) {
    const bool cp932 = state.range(0) == 1;
    const std::string name = cp932 ? "\x83\x58\x83\x65\x81\x5B\x83\x57\x31\\enemy.png" : "stage1\\enemy.png";
    const char* codePage = cp932 ? "CP932" : hvn::Unicode::AnsiCodePage;
    for (auto _ : state) {
        hvn::String result = hvn::Unicode::FromCodePage(name, codePage);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetLabel(codePage);
}

} // namespace

BENCHMARK(BM_FromCodePage)->Arg(0)->Arg(1)->Threads(1)->Threads(4);
BENCHMARK(BM_UTF8ToUTF32)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_UTF8ToUTF32_PlainLoop)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_UTF32ToUTF8)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1)->Arg(2);
