// The time of one unit of each part the run-time budget charges, from which its fixed figures
// (ZT_RUN_BUDGET::k...Work, nanoseconds a unit) were set: 1e9 / items_per_second.
// - an effect grid vertex: the effects' step and the object's draw of its grid;
// - a joint step: an inverse chain's update (joints squared steps);
// - a hit-box cell: the copy into an object's set, upright and turned;
// - a fixture: a world step of spread single-fixture bodies;
// - a pair: a world step of two bodies whose circles all overlap (contacts made before timing);
// - a pair of one body's own fixtures: a world step of one body of overlapping circles moved
//   between steps and by its solver, so that the broad phase lists them twice a step;
// - a contact-list entry walked when a body is listed again: a world step after a refilter of
//   one of two bodies whose circles all overlap;
// - an emitter: the step's emitter pass over emitters between volleys (their bullets are objects);
// - a formation: the spawn pass over formations waiting for their next member;
// - a formation member: the walk of the member lists when a formation member dies.
// The tracking history's figure (kTrailPointWork) is not timed here: it is an estimate.
#include <benchmark/benchmark.h>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "QD/qd_danmak.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_object_eff.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_danmak.hpp"
#include "QD/runtime/zt_device.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_hitset.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_object_eff.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "QD/interpreter/zt_script_services.hpp"

namespace {

class NullDevice : public ZT_DEVICE {
public:
    void DrawPrimitives(std::int32_t, std::int32_t count, const ZT_VERTEX* v) override {
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(count);
    }
    void DrawSegments(std::int32_t, const ZT_VERTEX*) override {}
};

// A project with one character over a 64-pixel pattern, and the game.
struct Scene {
    Scene() {
        project.MAXNORMAL = 100;
        project.MAXCRITICAL = 10;
        QD_SPRITE_PATTERN p;
        p.RW = p.RH = 64;
        p.CX = p.CY = 32;
        sprite.patterns.push_back(p);
        def.role = QD_OBJKIND_ENEMY_AIR;
        def.PARAM[0] = 1;
        def.sprites.Add(QD_GUIDREF{1, &sprite});
        game = std::make_unique<ZT_GAME>(project);
    }
    QD_PROJECT project;
    QD_SPRITE sprite;
    QD_OBJECT def;
    std::unique_ptr<ZT_GAME> game;
};

void BM_EffectVertex(benchmark::State& state) {
    Scene scene;
    const auto effects = static_cast<std::int32_t>(state.range(0));
    for (std::int32_t i = 0; i < effects; ++i) {
        auto e = QD_OBJECT_EFF::Create(i % 2 == 0 ? QD_OBJECT_EFF::kRasX : QD_OBJECT_EFF::kUvScroll);
        e->divX = e->divY = QD_OBJECT_EFF::kMaxDivisions;
        scene.def.effects.push_back(std::move(e));
    }
    ZT_OBJECT* o = scene.game->CreateObject(&scene.def);
    o->Pos = {100, 100};
    NullDevice device;
    for (auto _ : state) {
        o->Update();
        o->Draw(device);
    }
    state.SetItemsProcessed(state.iterations() * ZT_OBJECT_EFF::GridVertices(scene.def));
}
BENCHMARK(BM_EffectVertex)->Arg(1)->Arg(8);

void BM_JointStep(benchmark::State& state) {
    Scene scene;
    const auto n = static_cast<std::int32_t>(state.range(0));
    scene.def.ATTRIB |= ZT_ATTR_JOINTS;
    scene.def.BORN.CONTROL = ZT_JOINTSET::kInverse;
    scene.def.BORN.joints.assign(static_cast<std::size_t>(n), QD_OBJECT_JOINT{});
    for (QD_OBJECT_JOINT& j : scene.def.BORN.joints) {
        j.MINDIS = 8;
    }
    ZT_JOINTSET chain;
    chain.Create(&scene.def, nullptr);
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f;
        chain.Update(0, {0.0f, 0.0f}, {100.0f + t, 50.0f});
    }
    state.SetItemsProcessed(state.iterations() * ZT_RUN_BUDGET::JointSteps(ZT_JOINTSET::kInverse, chain.Joints.size()));
}
BENCHMARK(BM_JointStep)->Arg(32)->Arg(256);

void BM_HitCell(benchmark::State& state) {
    QD_SPRITE_BOXES boxes{{-512, -512, 1024, 1024}};
    QD_SPRITE_BOXES cells;
    QD_DivideBoxes(boxes, cells);
    const std::int32_t angle = static_cast<std::int32_t>(state.range(0));
    const std::int32_t zoom = 0x10000;
    ZT_HITSET set;
    for (auto _ : state) {
        set.Build(cells, 100.0f, 100.0f, zoom, angle);
        benchmark::DoNotOptimize(set.Bounds);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells.size()));
}
BENCHMARK(BM_HitCell)->Arg(0)->Arg(4096);

b2Body* CircleBody(b2World& world, float x, float y, std::int32_t circles) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position.Set(x, y);
    bd.allowSleep = false;
    b2Body* body = world.CreateBody(&bd);
    b2CircleShape circle;
    circle.m_radius = 4.0f;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = 1.0f;
    for (std::int32_t i = 0; i < circles; ++i) {
        body->CreateFixture(&fd);
    }
    return body;
}

void BM_Fixture(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, 0.0f));
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (std::int32_t i = 0; i < n; ++i) {
        b2Body* body = CircleBody(world, static_cast<float>(i % 100) * 20.0f, static_cast<float>(i / 100) * 20.0f, 1);
        body->SetLinearVelocity(b2Vec2(0.5f, 0.25f));
    }
    for (auto _ : state) {
        world.Step(1.0f / 60.0f, 8, 3);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Fixture)->Arg(1000);

void BM_Pair(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, 0.0f));
    const auto n = static_cast<std::int32_t>(state.range(0));
    CircleBody(world, 0.0f, 0.0f, n);
    CircleBody(world, 1.0f, 0.0f, n);
    world.Step(1.0f / 60.0f, 8, 3); // the contacts are made here, outside the timing
    for (auto _ : state) {
        world.Step(1.0f / 60.0f, 8, 3);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_Pair)->Arg(32)->Arg(64);

void BM_OwnPair(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, 0.0f));
    const auto n = static_cast<std::int32_t>(state.range(0));
    b2Body* body = CircleBody(world, 0.0f, 0.0f, n);
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 0.0f ? 0.0f : 100.0f; // out of the proxies' margins
        body->SetTransform(b2Vec2(x, 0.0f), 0.0f);
        body->SetLinearVelocity(b2Vec2(60.0f, 0.0f)); // a metre a step: the solver moves them too
        world.Step(1.0f / 60.0f, 8, 3);
    }
    state.SetItemsProcessed(state.iterations() * n * (n - 1) / 2);
}
BENCHMARK(BM_OwnPair)->Arg(256)->Arg(1024);

// A contact-list entry walked when a body is listed again: two bodies of `range` circles at one
// point. Arg 1 = 0: their contacts exist, one of them refiltered every step (to another category
// that still collides), as ZT_BODY::ApplyFilter does; 1: the second body made anew every step,
// its contacts made by the step (its removal is not timed). The items are ZT_BODY::ListingCount's
// visits, the walks of Refilter and of the broad phase's AddPair, which take nearly all of the
// step's time.
void BM_ContactVisit(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, 0.0f));
    const auto n = static_cast<std::int32_t>(state.range(0));
    const bool made = state.range(1) != 0;
    CircleBody(world, 0.0f, 0.0f, n);
    b2Body* body = CircleBody(world, 0.0f, 0.0f, n);
    world.Step(1.0f / 60.0f, 8, 3); // the contacts are made here, outside the timing
    std::int64_t visits = 0;
    b2Filter filter;
    for (auto _ : state) {
        if (made) {
            state.PauseTiming();
            world.DestroyBody(body);
            world.Step(1.0f / 60.0f, 8, 3);
            body = CircleBody(world, 0.0f, 0.0f, n);
            visits += ZT_BODY::ListingCount(*body, nullptr, false, INT64_MAX).visits;
            state.ResumeTiming();
        } else {
            visits += ZT_BODY::ListingCount(*body, nullptr, true, INT64_MAX).visits;
            filter.categoryBits = filter.categoryBits == 1 ? 2 : 1;
            for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
                f->SetFilterData(filter);
            }
        }
        world.Step(1.0f / 60.0f, 8, 3);
    }
    state.SetItemsProcessed(visits);
}
BENCHMARK(BM_ContactVisit)->ArgsProduct({{16, 48, 110}, {0, 1}})->Unit(benchmark::kMillisecond);

// Not a unit: the game's physics step of two bodies of 110 circles made at one point, whose
// category is set every step, to another value (arg 0) or to the one it has (arg 1), with what the
// run-time budget refuses of them (the second body's shapes). Unpaid, each step took a second.
void BM_TwoBodiesRefilteredAtOnePoint(benchmark::State& state) {
    Scene scene;
    scene.game->stage.physics = std::make_unique<ZT_PHYSICS>(scene.game.get(), scene.project);
    scene.def.B2_ENABLE = true;
    for (std::int32_t i = 0; i < 110; ++i) {
        QD_OBJECT_SHAPE circle;
        circle.TYPE = QD_OBJECT_SHAPE::kCircle;
        circle.SX[0] = 16;
        scene.def.shapes.Add(circle);
    }
    ZT_OBJECT* bodies[2];
    for (ZT_OBJECT*& o : bodies) {
        o = scene.game->CreateObject(&scene.def);
        o->Pos = {100, 100};
    }
    const bool alike = state.range(0) != 0;
    ZT_BODY_PARAMS params;
    params.Flags = ZT_BODY_PARAMS::kCategory;
    params.Category = 1;
    for (auto _ : state) {
        params.Category = alike ? 1 : 3 - params.Category;
        for (ZT_OBJECT* o : bodies) {
            o->Body->SetParams(params);
            o->SyncWorld();
            o->Body->Sync();
            o->Body->Push();
        }
        scene.game->stage.physics->Step();
    }
    state.counters["refused"] = static_cast<double>(scene.game->budget.Refusals(ZT_RUN_PHYSICS));
    scene.game->Cleanup();
    scene.game->stage.physics.reset();
}
BENCHMARK(BM_TwoBodiesRefilteredAtOnePoint)->Arg(0)->Arg(1);

// Not a unit: what the run-time budget's counting of new bodies' pairs takes beside the world step
// it guards. `range(0)` bodies of 8 circles (arg 2: 0 static, 2 dynamic, physics-driven and
// moving) made in one step: arg 1 = 0, placed 320 pixels apart before the step; 1, placed at one
// point; 2, not yet placed when the world steps (out of the world until placed: counted where
// they were made, they once cost 13 ms for a step of 0.07 ms). "count_ms" is the budget's counting
// of the pairs they list (ZT_BODY::ListingCount as each placement asks it, within the room left),
// "place_ms" the placements around the counts (the engine's moves, its removal of the fixtures
// refused), "step_ms" Box2D's step with the
// contacts it makes, "kept" the bodies that keep their fixtures. A fresh game each iteration,
// made outside the timing.
void BM_NewBodiesCountAndStep(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto layout = static_cast<std::int32_t>(state.range(1));
    Scene scene;
    scene.project.MAXNORMAL = 1000;
    scene.def.B2_ENABLE = true;
    scene.def.B2_RIGID = static_cast<std::int32_t>(state.range(2));
    scene.def.B2_PHYSICS = scene.def.B2_RIGID == 2;
    for (std::int32_t i = 0; i < 8; ++i) {
        QD_OBJECT_SHAPE circle;
        circle.TYPE = QD_OBJECT_SHAPE::kCircle;
        circle.SX[0] = 16;
        circle.X = 24 * (i % 4);
        circle.Y = 24 * (i / 4);
        scene.def.shapes.Add(circle);
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration count{};
    Clock::duration place{};
    Clock::duration step{};
    std::int64_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.game = std::make_unique<ZT_GAME>(scene.project);
        scene.game->stage.physics = std::make_unique<ZT_PHYSICS>(scene.game.get(), scene.project);
        std::vector<ZT_OBJECT*> bodies;
        for (std::int32_t i = 0; i < n; ++i) {
            ZT_OBJECT* o = scene.game->CreateObject(&scene.def);
            const float x = layout == 1 ? 100.0f : 100.0f + 320.0f * static_cast<float>(i % 20);
            o->Pos = {x, layout == 1 ? 100.0f : 100.0f + 320.0f * static_cast<float>(i / 20)};
            o->Vel = {1.0f + static_cast<float>(i % 3), 2.0f};
            bodies.push_back(o);
        }
        state.ResumeTiming();
        ZT_RUN_BUDGET& budget = scene.game->budget;
        const Clock::time_point t0 = Clock::now();
        for (ZT_OBJECT* o : bodies) {
            // The count the placement or pass makes, once more beforehand, timed alone.
            o->SyncWorld();
            const float angle = static_cast<float>(o->World.Angle) * 9.58738e-5f;
            const b2Transform pose((1.0f / ZT_PHYSICS::kPixelsPerMetre) * b2Vec2(o->World.Pos.x, o->World.Pos.y),
                                   b2Rot(angle));
            const Clock::time_point c0 = Clock::now();
            benchmark::DoNotOptimize(
                ZT_BODY::ListingCount(*o->Body->B2Body, layout == 2 ? nullptr : &pose, false, budget.ListingRoom()));
            count += Clock::now() - c0;
            if (layout != 2) {
                o->Body->Sync();
            }
        }
        const Clock::time_point t1 = Clock::now();
        scene.game->stage.physics->World().Step(ZT_PHYSICS::kStep, 8, 3);
        const Clock::time_point t2 = Clock::now();
        place += t1 - t0;
        step += t2 - t1;
        state.PauseTiming();
        for (ZT_OBJECT* o : bodies) {
            kept += o->Body->LastFixture != nullptr ? 1 : 0;
        }
        scene.game->Cleanup();
        scene.game->stage.physics.reset();
        state.ResumeTiming();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["count_ms"] = std::chrono::duration<double, std::milli>(count).count() / iterations;
    state.counters["place_ms"] = std::chrono::duration<double, std::milli>(place - 2 * count).count() / iterations;
    state.counters["step_ms"] = std::chrono::duration<double, std::milli>(step).count() / iterations;
    state.counters["kept"] = static_cast<double>(kept) / iterations;
}
BENCHMARK(BM_NewBodiesCountAndStep)
    ->ArgsProduct({{40, 400}, {0, 1, 2}, {0, 2}})
    ->ArgNames({"bodies", "layout", "rigid"})
    ->Unit(benchmark::kMillisecond);

// Arg 0: between volleys; 1: a volley every step (of no bullet: the ranges still draw).
void BM_Emitter(benchmark::State& state) {
    Scene scene;
    QD_DANMAK barrage;
    barrage.LIFEFRAME = 0x7fffffff;
    barrage.SHOOTNUM = {0, 0, 1};
    barrage.INTERVAL = {0, 0, 1};
    const bool volleys = state.range(1) != 0;
    ZT_OBJECT* owner = scene.game->CreateObject(&scene.def);
    owner->Pos = {100, 100};
    owner->SyncWorld();
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (std::int32_t i = 0; i < n; ++i) {
        ZT_DANMAK* d = scene.game->AddDanmak(&barrage, nullptr, owner);
        d->Countdown = volleys ? 0 : 0x7fffffff;
        d->X = static_cast<float>(i % 64);
    }
    auto& emitters = scene.game->lists.emitters;
    for (auto _ : state) {
        for (std::int32_t i = 0; i < emitters.Count(); ++i) {
            emitters[i]->Update();
        }
        scene.game->SweepEmitters(true);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Emitter)->Args({10000, 0})->Args({10000, 1});

// Formations of a group of two, the second member far off: each waits with its owner alive.
void BM_Formation(benchmark::State& state) {
    Scene scene;
    QD_GROUP group;
    group.members.resize(2);
    group.members[0].DELAY = 0x7fffffff;
    ZT_OBJECT* owner = scene.game->CreateObject(&scene.def);
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (std::int32_t i = 0; i < n; ++i) {
        ZT_FORMATION request;
        request.Group = &group;
        request.Owner = owner;
        scene.game->scriptServices->AddFormation(request);
    }
    scene.game->SpawnPending(); // the first members (none: no character) and the long wait
    for (auto _ : state) {
        scene.game->SpawnPending();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Formation)->Arg(10000);

// A formation member dies while formations of `range` listed members wait.
void BM_FormationMember(benchmark::State& state) {
    Scene scene;
    QD_GROUP group;
    const auto m = static_cast<std::int32_t>(state.range(0));
    group.members.resize(static_cast<std::size_t>(m));
    ZT_OBJECT* dead = scene.game->CreateObject(&scene.def);
    dead->State |= ZT_STATE_FORMATION;
    constexpr std::int32_t kFormations = 100;
    for (std::int32_t i = 0; i < kFormations; ++i) {
        ZT_FORMATION request;
        request.Group = &group;
        scene.game->scriptServices->AddFormation(request);
    }
    for (auto& record : scene.game->stage.pendingFormations) {
        for (std::int32_t j = 0; j < m; ++j) {
            record->members.Add(1000000 + j); // serials of members still alive
        }
    }
    for (auto _ : state) {
        scene.game->OnFormationKill(nullptr, dead);
    }
    state.SetItemsProcessed(state.iterations() * kFormations * m);
}
BENCHMARK(BM_FormationMember)->Arg(16)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
