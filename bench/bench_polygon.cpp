// Building a Polygon (ear-clipping triangulation) of 1,000 vertices, next to the same number of
// plain shoelace area computations over the same ring, so the triangulation's cost reads as a
// multiple of one pass over the vertices. A comb (every other corner reflex) is the harder case.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "framework/math/polygon.hpp"

namespace {

constexpr int Vertices = 1000;
// Every benchmark makes the same number of calls.
constexpr int Calls = 300;

// A star-shaped ring with random radii: about half its corners are reflex.
hvn::Array<hvn::Vec2> Star() {
    std::mt19937 rng(35);
    std::uniform_real_distribution<double> radius(50, 100);
    hvn::Array<hvn::Vec2> ring;
    for (int i = 0; i < Vertices; ++i) {
        const double t = 2 * std::numbers::pi * i / Vertices;
        const double r = radius(rng);
        ring.emplace_back(r * std::cos(t), r * std::sin(t));
    }
    return ring;
}

// Teeth of 4 vertices each along a base line.
hvn::Array<hvn::Vec2> Comb() {
    hvn::Array<hvn::Vec2> ring{{0, 0}, {Vertices / 4 * 10.0, 0}};
    for (int i = Vertices / 4 - 1; ring.size() + 4 <= Vertices; --i) {
        const double x = (i + 1) * 10.0;
        ring.insert(ring.end(), {{x, 100}, {x - 5, 100}, {x - 5, 20}, {x - 10, 20}});
    }
    return ring;
}

double ShoelaceArea(const hvn::Array<hvn::Vec2>& ring) {
    double sum = 0;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        sum += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
    }
    return std::abs(sum) / 2;
}

void BM_TriangulateStar(benchmark::State& state) {
    const hvn::Array<hvn::Vec2> ring = Star();
    for (auto _ : state) {
        hvn::Polygon polygon(ring);
        benchmark::DoNotOptimize(polygon.num_triangles());
    }
}
BENCHMARK(BM_TriangulateStar)->Iterations(Calls);

void BM_TriangulateComb(benchmark::State& state) {
    const hvn::Array<hvn::Vec2> ring = Comb();
    for (auto _ : state) {
        hvn::Polygon polygon(ring);
        benchmark::DoNotOptimize(polygon.num_triangles());
    }
}
BENCHMARK(BM_TriangulateComb)->Iterations(Calls);

void BM_ShoelaceArea(benchmark::State& state) {
    const hvn::Array<hvn::Vec2> ring = Star();
    for (auto _ : state) benchmark::DoNotOptimize(ShoelaceArea(ring));
}
BENCHMARK(BM_ShoelaceArea)->Iterations(Calls);

} // namespace
