// One game step's update of 10,000 live bullets (movement and a hit test against one ship), next
// to a plain structure-of-arrays loop doing the same motion, directions, border and box tests.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_game.hpp"

namespace {

// Sizes the start list, the project's MAXNORMAL and the items reported per step, so both
// benchmarks give a rate per bullet over the same count.
constexpr int kBullets = 10000;
// An area the bullets never leave during a run, so every one stays live.
constexpr std::int32_t kArea = 1000000;

struct Start {
    float x, y, vx, vy;
};

// The fixed seed gives both benchmarks the same bullets. Positions span 0 to 400 on each axis,
// around the ship at (200, 200), and the braced list draws x, y, vx, vy in that order.
std::vector<Start> Starts() {
    std::mt19937 random(42);
    std::uniform_real_distribution<float> pos(0.0f, 400.0f);
    std::uniform_real_distribution<float> vel(-2.0f, 2.0f);
    std::vector<Start> starts(kBullets);
    for (Start& s : starts) {
        s = {pos(random), pos(random), vel(random), vel(random)};
    }
    return starts;
}

QD_SPRITE_PATTERN BulletPattern() {
    QD_SPRITE_PATTERN p;
    p.RW = 8;
    p.RH = 8;
    p.CX = 4;
    p.CY = 4;
    p.att.push_back({-3, -3, 6, 6});
    p.def.push_back({-3, -3, 6, 6});
    return p;
}

void BM_RuntimeBullets(benchmark::State& state) {
    QD_PROJECT project;
    project.MAXNORMAL = kBullets;
    project.MAXCRITICAL = 10;
    QD_SPRITE sprite;
    sprite.patterns.push_back(BulletPattern());
    QD_OBJECT bullet;
    bullet.role = QD_OBJKIND_BULLET;
    bullet.ATTRIB = ZT_ATTR_ATTACK;
    bullet.PARAM[0] = 1;
    bullet.sprites.Add(QD_GUIDREF{1, &sprite});
    QD_OBJECT shipDef;
    shipDef.role = QD_OBJKIND_PLAYER;
    shipDef.ATTRIB = ZT_ATTR_DEFENCE | ZT_ATTR_IMPORTANT;
    shipDef.PARAM[0] = 1;
    shipDef.sprites.Add(QD_GUIDREF{1, &sprite});

    auto game = std::make_unique<ZT_GAME>(project);
    game->lists.nextSerial = 1;
    // A bullet starts at 400 at most and moves at most 2 a step, so it needs about 499,800 steps
    // to reach this border.
    game->area.left = game->area.top = -kArea;
    game->area.right = game->area.bottom = kArea;
    ZT_OBJECT* ship = game->CreateObject(&shipDef);
    ship->Pos = {200, 200};
    // The timed loop skips the ship, so its DefenceSet has to be ready before the timing starts.
    ship->Update();
    for (const Start& s : Starts()) {
        ZT_OBJECT* o = game->CreateObject(&bullet);
        o->Pos = {s.x, s.y};
        o->Vel = {s.vx, s.vy};
    }
    std::int64_t hits = 0;
    for (auto _ : state) {
        game->lists.attackers.RemoveAll();
        for (ZT_OBJECT* o : game->lists.objects) {
            // Each bullet is updated, but the overlap test runs only when Update returns true. A
            // hit is only counted here.
            if (o != ship && o->Update() && ZT_HITSET::Overlaps(o->AttackSet, ship->DefenceSet)) {
                ++hits;
            }
        }
    }
    benchmark::DoNotOptimize(hits);
    // Counts the whole list, ship included, while the item count below covers the bullets alone.
    state.counters["live"] = static_cast<double>(game->lists.objects.Count());
    state.SetItemsProcessed(state.iterations() * kBullets);
}
BENCHMARK(BM_RuntimeBullets)->Unit(benchmark::kMicrosecond);

// The same work on flat arrays: directions from displacement and velocity, the move, the
// pattern's box at the new position, the border test and the box test against the ship.
struct Bullets {
    std::vector<float> x, y, vx, vy, prevX, prevY;
    std::vector<std::int32_t> moveDir, trackDir;
    std::vector<std::uint8_t> inside;
};

// Positions carry over from one iteration to the next, so the bullets drift away from the ship as
// the run goes on.
void BM_PlainArrayBullets(benchmark::State& state) {
    const QD_SPRITE_PATTERN pattern = BulletPattern();
    const QD_SPRITE_BOX box = pattern.att[0];
    // The pattern's box moved to the ship's position: 200 - 3 = 197, 6 wide, so it spans 197 to
    // 203 on each axis.
    const QD_SPRITE_BOX shipBox{200 + box.x, 200 + box.y, box.w, box.h};
    Bullets b;
    for (const Start& s : Starts()) {
        b.x.push_back(s.x);
        b.y.push_back(s.y);
        b.vx.push_back(s.vx);
        b.vy.push_back(s.vy);
        b.prevX.push_back(0);
        b.prevY.push_back(0);
    }
    b.moveDir.assign(kBullets, 0);
    b.trackDir.assign(kBullets, 0);
    b.inside.assign(kBullets, 0);
    const float margin = 8.0f;
    std::int64_t hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBullets; ++i) {
            // Displacement is taken before prevX and x change, so it reflects the previous step's
            // move: from x = 10 with vx = 2, the second step sees 12 - 10 = 2. A bullet that has
            // not moved keeps its old trackDir.
            const float dx = b.x[i] - b.prevX[i];
            const float dy = b.y[i] - b.prevY[i];
            if (dx != 0.0f || dy != 0.0f) {
                b.trackDir[i] = ZT_DirectionOf(dx, dy);
            }
            b.prevX[i] = b.x[i];
            b.prevY[i] = b.y[i];
            if (b.vx[i] != 0.0f || b.vy[i] != 0.0f) {
                b.moveDir[i] = ZT_DirectionOf(b.vx[i], b.vy[i]);
            }
            b.x[i] += b.vx[i];
            b.y[i] += b.vy[i];
            const float left = b.x[i] - pattern.CX;
            const float top = b.y[i] - pattern.CY;
            b.inside[i] = !(left + pattern.RW < -kArea - margin || left > kArea + margin ||
                            top + pattern.RH < -kArea - margin || top > kArea + margin);
            const float bx = b.x[i] + box.x;
            const float by = b.y[i] + box.y;
            // Strict comparisons, so boxes that only touch do not hit: bx must lie between 197 - 6
            // = 191 and 203, which puts the bullet's x between 194 and 206.
            if (bx > shipBox.x - box.w && bx < shipBox.x + shipBox.w && by > shipBox.y - box.h &&
                by < shipBox.y + shipBox.h) {
                ++hits;
            }
        }
        // A compiler barrier after each step, so that writes to memory visible outside the
        // function are not merged across steps.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kBullets);
}
BENCHMARK(BM_PlainArrayBullets)->Unit(benchmark::kMicrosecond);

} // namespace
