// A game step's object pass (every object's update, which builds its boxes, and the kill pass)
// and its collisions, with both pools sized 10,000 and filled to 1,000 to 20,000 spread, moving
// objects: aerial enemies, player shots and enemy bullets, each attacking and defending. The area
// grows with the count so that each object's defence box overlaps about kOverlaps others'.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_game.hpp"

namespace {

constexpr std::int32_t kPool = 10000;
constexpr double kOverlaps = 4.0;
constexpr float kBox = 16.0f; // defence box side; attack boxes are half that
constexpr std::int32_t kChurn = 100; // of the churning scene, one object in this many goes a step

struct Scene {
    QD_PROJECT project;
    QD_SPRITE sprite;
    std::vector<std::unique_ptr<QD_OBJECT>> defs;
    std::unique_ptr<ZT_GAME> game;
    float side = 0;
    std::mt19937 random{7};

    explicit Scene(std::int32_t count) {
        project.MAXNORMAL = kPool;
        project.MAXCRITICAL = kPool;
        QD_SPRITE_PATTERN p;
        p.RW = p.RH = kBox;
        p.CX = p.CY = kBox / 2;
        p.att.push_back({-kBox / 4, -kBox / 4, kBox / 2, kBox / 2});
        p.def.push_back({-kBox / 2, -kBox / 2, kBox, kBox});
        sprite.patterns.push_back(p);
        // Half of each kind in the "important" pool.
        for (const std::int32_t kind : {QD_OBJKIND_ENEMY_AIR, QD_OBJKIND_ATTACK_BOTH, QD_OBJKIND_BULLET}) {
            for (const std::uint32_t pool : {0u, static_cast<std::uint32_t>(ZT_ATTR_IMPORTANT)}) {
                auto def = std::make_unique<QD_OBJECT>();
                def->role = kind;
                def->ATTRIB = ZT_ATTR_ATTACK | ZT_ATTR_DEFENCE | pool;
                def->PARAM[0] = 1;
                def->PARAM[1] = 1 << 30; // nothing dies: the scene stays as dense
                def->PARAM[2] = 1;
                def->sprites.Add(QD_GUIDREF{1, &sprite});
                defs.push_back(std::move(def));
            }
        }
        game = std::make_unique<ZT_GAME>(project);
        game->lists.nextSerial = 1;
        // Two boxes of side s overlap when their centres are within s on both axes: an area of
        // count x (2s)^2 / kOverlaps gives each box about kOverlaps others.
        side = static_cast<float>(std::sqrt(count * 4.0 * kBox * kBox / kOverlaps));
        game->area.right = game->area.bottom = static_cast<std::int32_t>(side);
        std::uniform_real_distribution<float> pos(0.0f, side);
        std::uniform_real_distribution<float> vel(-1.5f, 1.5f);
        for (std::int32_t i = 0; i < count; ++i) {
            ZT_OBJECT* o = game->CreateObject(defs[static_cast<std::size_t>(i) % defs.size()].get());
            o->Pos = {pos(random), pos(random)};
            o->Vel = {vel(random), vel(random)};
            o->Attrib |= ZT_ATTR_NEVER_REMOVED;
        }
    }

    // The objects turn back at the area's edges, so the density holds over a run.
    void Bounce() {
        for (ZT_OBJECT* o : game->lists.objects) {
            if ((o->Pos.x < 0 && o->Vel.x < 0) || (o->Pos.x > side && o->Vel.x > 0)) {
                o->Vel.x = -o->Vel.x;
            }
            if ((o->Pos.y < 0 && o->Vel.y < 0) || (o->Pos.y > side && o->Vel.y > 0)) {
                o->Vel.y = -o->Vel.y;
            }
        }
    }

    // One in kChurn objects is killed and one made in its place, at a random place.
    void Churn(std::int32_t step) {
        ZT_GAME& g = *game;
        const std::int32_t count = g.lists.objects.Count();
        std::int32_t made = 0;
        for (std::int32_t i = step % kChurn; i < count; i += kChurn) {
            ZT_OBJECT* old = g.lists.objects[i];
            g.KillObject(old);
            ++made;
        }
        std::uniform_real_distribution<float> pos(0.0f, side);
        for (; made > 0; --made) {
            if (ZT_OBJECT* o = g.CreateObject(defs[static_cast<std::size_t>(made) % defs.size()].get())) {
                o->Pos = {pos(random), pos(random)};
                o->Attrib |= ZT_ATTR_NEVER_REMOVED;
            }
        }
    }

    // The step's object pass and collisions (ZT_GAME::Step without a stage, scenes and drawing).
    void Step() {
        ZT_GAME& g = *game;
        g.FreeKilled();
        g.lists.attackers.RemoveAll();
        g.lists.defenders.RemoveAll();
        g.lists.wallObjects.RemoveAll();
        for (std::int32_t i = 0; i < g.lists.objects.Count(); ++i) {
            g.lists.objects[i]->Update();
        }
        g.CheckCollisions();
    }
};

void BM_GameStep(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    Scene scene(count);
    std::int64_t hits = 0;
    std::int64_t pairs = 0;
    for (auto _ : state) {
        scene.Step();
        hits += scene.game->collide.hits;
        pairs += scene.game->collide.pairTests;
        state.PauseTiming();
        scene.Bounce();
        state.ResumeTiming();
    }
    const auto steps = static_cast<double>(state.iterations());
    state.counters["hits/step"] = static_cast<double>(hits) / steps;
    state.counters["pairs/step"] = static_cast<double>(pairs) / steps;
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(count) * steps,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GameStep)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same with objects going and coming: one in kChurn is killed each step (freed at the next
// step's kill pass) and a new one made.
void BM_GameStepChurn(benchmark::State& state) {
    const auto count = static_cast<std::int32_t>(state.range(0));
    Scene scene(count);
    std::int32_t step = 0;
    for (auto _ : state) {
        scene.Step();
        scene.Churn(step++);
        state.PauseTiming();
        scene.Bounce();
        state.ResumeTiming();
    }
    state.counters["ns/object"] = benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GameStepChurn)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
