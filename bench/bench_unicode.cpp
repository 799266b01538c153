// UTF-8 <-> UTF-32 conversion throughput next to a plain copy of the same bytes.
// Every rate counts the UTF-8 size of the text, so the rows compare directly.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "framework/core/unicode.hpp"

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
    return kind == 0 ? ascii : mixed;
}

const char* sampleName(int64_t kind) {
    return kind == 0 ? "ascii" : "mixed";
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

} // namespace

BENCHMARK(BM_UTF8ToUTF32)->Arg(0)->Arg(1);
BENCHMARK(BM_UTF32ToUTF8)->Arg(0)->Arg(1);
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1);
