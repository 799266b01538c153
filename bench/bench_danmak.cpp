// A game step's object work with 2,000 live bullets fed by 50 barrage emitters, next to the same
// step over 2,000 bullets and no emitters. Each emitter fires one bullet every 25 steps, so the
// emitters add two bullets a step and the oldest two are released to keep the count.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "QD/qd_danmak.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_danmak.hpp"
#include "QD/runtime/zt_game.hpp"

namespace {

constexpr std::int32_t kBullets = 2000;
constexpr std::int32_t kEmitters = 50;
// An area nothing leaves during a run.
constexpr std::int32_t kArea = 1000000;

QD_SPRITE_PATTERN Pattern(float size) {
    QD_SPRITE_PATTERN p;
    p.RW = size;
    p.RH = size;
    p.CX = size / 2;
    p.CY = size / 2;
    p.att.push_back({-size / 2 + 1, -size / 2 + 1, size - 2, size - 2});
    p.def.push_back({-size / 2 + 1, -size / 2 + 1, size - 2, size - 2});
    return p;
}

// A stage's worth of objects: a ship, the emitters' owners and the bullets.
class Scene {
public:
    explicit Scene(bool emitters) {
        project.MAXNORMAL = kBullets * 2;
        project.MAXCRITICAL = 10;
        project.SHOOTBORDER = 0;
        sprite.patterns.push_back(Pattern(8));
        Define(bullet, QD_OBJKIND_BULLET, ZT_ATTR_ATTACK);
        Define(enemy, QD_OBJKIND_ENEMY_AIR, ZT_ATTR_ATTACK | ZT_ATTR_DEFENCE);
        Define(ship, QD_OBJKIND_PLAYER, ZT_ATTR_DEFENCE | ZT_ATTR_IMPORTANT);
        ship.PARAM[1] = 1000000; // outlives every hit of a run
        barrage.SPEED = {1, 50, 150};
        barrage.ANGLE = {1, 0, 360};
        barrage.INTERVAL = {1, 25, 25};
        barrage.SHOOTNUM = {1, 1, 1};
        barrage.LIFEFRAME = 1 << 30;
        barrage.TARGETMODE = 2;

        game = std::make_unique<ZT_GAME>(project);
        game->lists.nextSerial = 1;
        game->area.left = game->area.top = -kArea;
        game->area.right = game->area.bottom = kArea;
        Spawn(ship, 200, 400, 0, 0);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> pos(0.0f, 400.0f);
        std::uniform_real_distribution<float> vel(-1.5f, 1.5f);
        for (std::int32_t i = 0; i < kEmitters; ++i) {
            ZT_OBJECT* owner = Spawn(enemy, pos(random), pos(random) * 0.5f, 0, 0);
            if (emitters) {
                ZT_DANMAK* d = game->AddDanmak(&barrage, &bullet, owner);
                d->Countdown = i % 25 + 1; // volleys spread over the interval
            }
        }
        fixed = game->lists.objects.Count();
        for (std::int32_t i = 0; i < kBullets; ++i) {
            Spawn(bullet, pos(random), pos(random), vel(random), vel(random));
        }
    }

    // The object part of a game step: emitters, updates, collisions, then the release of the
    // bullets beyond the count.
    void Step() {
        game->lists.attackers.RemoveAll();
        game->lists.defenders.RemoveAll();
        game->lists.wallObjects.RemoveAll();
        for (ZT_DANMAK* d : game->lists.emitters) {
            d->Update();
        }
        for (ZT_OBJECT* o : game->lists.objects) {
            o->Update();
        }
        game->CheckCollisions();
        const std::int32_t excess = game->lists.objects.Count() - fixed - kBullets;
        for (std::int32_t i = 0; i < excess; ++i) {
            game->KillObject(game->lists.objects[fixed + i]);
        }
        game->FreeKilled();
    }

    std::int32_t Bullets() const { return game->lists.objects.Count() - fixed; }

private:
    void Define(QD_OBJECT& def, std::int32_t role, std::uint32_t attrib) {
        def.role = role;
        def.ATTRIB = attrib;
        def.PARAM[0] = 1;
        def.PARAM[1] = 1;
        def.sprites.Add(QD_GUIDREF{1, &sprite});
    }
    ZT_OBJECT* Spawn(const QD_OBJECT& def, float x, float y, float vx, float vy) {
        ZT_OBJECT* o = game->CreateObject(&def);
        o->Pos = {x, y};
        o->Vel = {vx, vy};
        o->SyncWorld();
        return o;
    }

    QD_PROJECT project;
    QD_SPRITE sprite;
    QD_OBJECT bullet, enemy, ship;
    QD_DANMAK barrage;
    std::unique_ptr<ZT_GAME> game;
    std::int32_t fixed = 0;
};

void Run(benchmark::State& state, bool emitters) {
    Scene scene(emitters);
    for (std::int32_t i = 0; i < 50; ++i) {
        scene.Step(); // every emitter has fired once
    }
    for (auto _ : state) {
        scene.Step();
    }
    state.counters["bullets"] = static_cast<double>(scene.Bullets());
    state.SetItemsProcessed(state.iterations() * kBullets);
}

void BM_StepWithEmitters(benchmark::State& state) { Run(state, true); }
void BM_StepWithoutEmitters(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_StepWithoutEmitters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepWithEmitters)->Unit(benchmark::kMicrosecond);

} // namespace
