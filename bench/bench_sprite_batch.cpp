// Appending a 16x16 textured quad to the sprite batch (builder + reserve, and with the draw
// pushed to the command list as the renderer does) against a plain loop writing the same 4
// vertices and 6 indices into a preallocated array. Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/d3d11_sprite_batch.hpp"
#include "framework/graphics/vertex2d_builder.hpp"

namespace {

using namespace hvn;

// Vertex numbers must fit the 16-bit indices: 4096 quads use vertices 0 to 16383, so the casts to
// uint16 in the loop lose nothing. Above 16384 quads they would wrap.
constexpr uint32 kQuadsPerFrame = 4096;
constexpr Float4 kWhite{1, 1, 1, 1};
constexpr FloatRect kUV{0.25f, 0.25f, 0.5f, 0.5f};

// Lays the quads out on a 64 by 64 grid of 16-pixel cells, row by row, so one frame fills the grid
// exactly once. Quad 130 is column 2 of row 2, giving {32, 32, 48, 48}.
FloatRect QuadAt(uint32 i) {
    const float x = float(i % 64) * 16;
    const float y = float(i / 64 % 64) * 16;
    return {x, y, x + 16, y + 16};
}

void BM_PlainLoop(benchmark::State& state) {
    std::vector<Vertex2D> vertices(4 * kQuadsPerFrame);
    std::vector<uint16> indices(6 * kQuadsPerFrame);
    uint32 quad = 0;
    for (auto _ : state) {
        // Wrapping before the write keeps both pointers inside the arrays, which hold one frame.
        if (quad == kQuadsPerFrame) quad = 0;
        const FloatRect r = QuadAt(quad);
        Vertex2D* v = vertices.data() + 4 * quad;
        uint16* idx = indices.data() + 6 * quad;
        const uint16 base = static_cast<uint16>(4 * quad);
        v[0] = {{r.left, r.top}, {kUV.left, kUV.top}, kWhite};
        v[1] = {{r.right, r.top}, {kUV.right, kUV.top}, kWhite};
        v[2] = {{r.left, r.bottom}, {kUV.left, kUV.bottom}, kWhite};
        v[3] = {{r.right, r.bottom}, {kUV.right, kUV.bottom}, kWhite};
        // Two triangles, 0-1-2 and 2-1-3, share the edge from top right to bottom left.
        idx[0] = base;
        idx[1] = uint16(base + 1);
        idx[2] = uint16(base + 2);
        idx[3] = uint16(base + 2);
        idx[4] = uint16(base + 1);
        idx[5] = uint16(base + 3);
        // Nothing reads the arrays, so without letting these pointers escape the compiler could
        // drop the stores being timed.
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(idx);
        ++quad;
    }
    benchmark::ClobberMemory();
}
BENCHMARK(BM_PlainLoop);

template <bool PushDraw>
void BM_SpriteBatchQuad(benchmark::State& state) {
    D3D11SpriteBatch batch;
    Renderer2DCommands commands;
    auto reserve = [&](uint16 v, uint16 i) { return batch.reserve(v, i, commands); };
    uint32 quad = 0;
    for (auto _ : state) {
        // The rollover is timed too, its cost spread over 4096 quads. Batch and command list are
        // reset together, as each reservation is made against both.
        if (quad == kQuadsPerFrame) {  // a frame ends, as after the flush
            quad = 0;
            commands.commit();
            commands.reset();
            batch.reset();
        }
        const uint16 n = Vertex2DBuilder::BuildTextureRegion(reserve, QuadAt(quad), kUV, kWhite);
        if constexpr (PushDraw) commands.pushDraw(n);
        benchmark::DoNotOptimize(n);
        ++quad;
    }
    benchmark::ClobberMemory();
}
// The explicit names are the keys printRatios looks up; renaming one here alone silently drops its
// ratio.
BENCHMARK(BM_SpriteBatchQuad<false>)->Name("BM_SpriteBatchQuad");
BENCHMARK(BM_SpriteBatchQuad<true>)->Name("BM_SpriteBatchQuadWithDraw");

// Keeps each benchmark's time per iteration to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // The median when repeated, else the one run.
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            // Aggregates share the run name of their repetitions, so the median replaces the
            // single time under the same key, and m_median stops a later plain run from
            // overwriting it.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                // This time is in the benchmark's own unit. The "ns" printed later holds because
                // none of the three registrations sets another.
                m_ns[name] = run.GetAdjustedRealTime();
                m_median.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !m_median.count(name)) {
                m_ns[name] = run.GetAdjustedRealTime();
            }
        }
    }
    void printRatios() const {
        const auto plain = m_ns.find("BM_PlainLoop");
        // A command-line filter can leave the plain loop out; with no baseline, or a zero one,
        // there is nothing to divide by.
        if (plain == m_ns.end() || plain->second <= 0) return;
        for (const char* name : {"BM_SpriteBatchQuad", "BM_SpriteBatchQuadWithDraw"}) {
            const auto it = m_ns.find(name);
            if (it != m_ns.end())
                std::printf("ratio %s / BM_PlainLoop: %.2f (%.2f ns vs %.2f ns)\n", name, it->second / plain->second,
                            it->second, plain->second);
        }
    }

private:
    std::map<std::string, double> m_ns;
    std::set<std::string> m_median;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever remains is a mistake and
    // ends the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
