#pragma once
// What one game step made the game do and hold, counted from the game's own state, against the
// limits a game must never exceed whatever its data asks for. Every figure is a count the data
// decides, never time or memory measured, so a run finds the same inputs on any machine and under
// any load. The limits lie well above what the run-time budget lets a game reach (a step within a
// few milliseconds of CPU, the game under 512 MB) and far below what a fault makes of them: a
// count past its limit means a cost the game failed to bound, and the run aborts naming it.
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "QD/qd_image_store.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_object_eff.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "shell/zt_recording_sink.hpp"
#include "tests/support/forwarding_sink.hpp"

// The memory limit the fuzz host plays under: HALVERN_MEMORY_LIMIT=512M, as the player's
// crafted-data tests start it.
inline constexpr std::int64_t kFuzzMemoryLimit = std::int64_t{512} << 20;

struct FuzzStepWork {
    std::int64_t objects = 0;        // live objects
    std::int64_t pairTests = 0;      // collision pairs the step's broad phase handed out
    std::int64_t boxTests = 0;       // box-against-box tests of the step's collisions
    std::int64_t jointSteps = 0;     // joint updates the live chains make a step: n^2 inverse, n otherwise
    std::int64_t budgetWork = 0;     // what the run-time budget holds of a step's work
    std::int64_t budgetBytes = 0;    // and of memory
    std::int64_t gridVertices = 0;   // effect grid vertices held by live objects
    std::int64_t hitBoxes = 0;       // attack and defence boxes built for live objects
    std::int64_t fixtures = 0;       // physics fixtures in the stage's world
    std::int64_t contacts = 0;       // fixture pairs the world keeps
    std::int64_t screenPixels = 0;   // SCREENW x SCREENH
    std::int64_t tilesPerFrame = 0;  // background tips a frame draws, summed over layers
    std::int64_t captureBytes = 0;   // distinct capture images, at the screen's size, 4 bytes a pixel
    std::int64_t emitters = 0;       // barrage emitters in the game's list
    std::int64_t formations = 0;     // pending formations (placed or started by a script)
    std::int64_t imageBytes = 0;     // decoded pictures' pixels and textures held, 4 bytes a pixel each
    std::int64_t targetRemakes = 0;  // the most screen-mode or play-target remakes one step handed the host
    std::int64_t musicOpens = 0;     // the most music streams one step opened
    std::int64_t childListVisits = 0; // nodes and index keys the step's children-list inserts looked at
    std::int64_t scriptCells = 0;    // task-script cells all objects visited in the step
    std::int64_t languageLoads = 0;  // the most language tables one step loaded
};

// The limits, with why each is what a game must never pass.
struct FuzzStepLimits {
    // Both pools at their bound of 10,000.
    std::int64_t objects = 20'000;
    // Every attacker against every defender at full pools (10,000 x 10,000) takes seconds a step;
    // the broad phase hands out a few pairs an object, and stops at its cap where boxes all
    // overlap.
    std::int64_t pairTests = ZT_COLLIDE_WORK::kMaxPairTests;
    std::int64_t boxTests = ZT_COLLIDE_WORK::kMaxBoxTests;
    // The budget never holds more than its limits.
    std::int64_t budgetWork = ZT_RUN_BUDGET::kStepWork;
    std::int64_t budgetBytes = ZT_RUN_BUDGET::kBytes;
    // About 2,000 inverse joints; 65,536 make 4.3e9.
    std::int64_t jointSteps = 1 << 22;
    // 128 MB of 32-byte vertices: a quarter of the game's memory.
    std::int64_t gridVertices = 1 << 22;
    // Boxes are copied every step: 64 MB of them. Full pools copy 1.3 M for free and the budget
    // pays for 1.5 M more.
    std::int64_t hitBoxes = 1 << 22;
    // Box2D finds pairs among fixtures every step; two bodies of 500 overlapping circles keep
    // 250,000 pairs and take minutes.
    std::int64_t fixtures = 1 << 16;
    std::int64_t contacts = 1 << 16;
    // A 4096 x 4096 screen target is 64 MB; 8192 x 8192 costs 700 MB with its copies.
    std::int64_t screenPixels = std::int64_t{4096} * 4096;
    // A 1-pixel tip at 640 x 480 draws 300,000 tips a layer a frame; a 2-pixel tip at 320 x 240,
    // 20,000 (100 ms a frame here).
    std::int64_t tilesPerFrame = 1 << 18;
    // 1.9 GB of captures in 120 frames was the fault; a quarter of the game's memory at most.
    std::int64_t captureBytes = std::int64_t{128} << 20;
    // Emitters and pending formations: the most the run-time budget lets through, its step's
    // work spent on them alone (150,000 emitters; 300,000 formations of a group without members).
    // Without it a cell that starts one every step took the game past a gigabyte.
    std::int64_t emitters = ZT_RUN_BUDGET::kStepWork / ZT_RUN_BUDGET::kEmitterWork;
    std::int64_t formations = ZT_RUN_BUDGET::kStepWork / ZT_RUN_BUDGET::kFormationWork;
    // Two banks of one 8 KB picture once held 1.2 GB: the decoded pictures are charged to the
    // memory ledger, whose limit the fuzz host sets as the player's crafted-data tests do
    // (kFuzzMemoryLimit), and what it refuses is not decoded (the fuzz host makes no textures, so
    // this is the pixels alone).
    std::int64_t imageBytes = kFuzzMemoryLimit;
    // A remake of the screen or play targets makes render targets up to the screen's limit, and
    // an open starts a thread and decodes: a pair of 4096 x 2304 flips a step made 120 frames take
    // 44 s and 10 music restarts a step 12 s. A step hands the host its last request of each kind.
    std::int64_t targetRemakes = 1;
    std::int64_t musicOpens = 1;
    // Every live object may be a child, inserted once a step after a look at the last node and a
    // search of its parent's distinct priorities (eleven at most): 20,000 children stay under
    // 300,000. A walk along the list makes 50 M for 10,000 children of one parent, and passes this
    // from 1,500.
    std::int64_t childListVisits = 1 << 20;
    // The step's cell limit is checked before each object's script, and a script let in may add
    // what crosses it (ZT_SCRIPT_WORK::kCrossingCells: 16 tasks of 999 cells, their warnings and
    // its last object made), about 20 ms in all. Full pools of such scripts ask for 320 M.
    std::int64_t scriptCells = ZT_SCRIPT_WORK::kStepCells + ZT_SCRIPT_WORK::kCrossingCells;
    // A language change parses the texts' table: a script flipping it every cell loaded it a
    // million times a step. A step hands the host its last index.
    std::int64_t languageLoads = 1;
    // Vertices a frame hands the renderer: a full screen of 2-pixel tips is 120,000 at 640 x 480,
    // every effect grid of the limit above 4 M.
    std::int64_t drawnVertices = 1 << 22;
};

inline FuzzStepWork MeasureStepWork(const ZT_GAME& game) {
    FuzzStepWork work;
    const QD_PROJECT& project = *game.project;
    work.objects = game.lists.objects.Count();
    work.pairTests = game.collide.pairTests;
    work.boxTests = game.collide.boxTests;
    work.budgetWork = game.budget.SpentWork();
    work.budgetBytes = game.budget.SpentBytes();
    for (const ZT_OBJECT* o : game.lists.objects) {
        for (const ZT_OBJECT_EFF* effect : o->Effects) {
            work.gridVertices += static_cast<std::int64_t>(effect->grid.size());
        }
        work.hitBoxes += o->AttackSet.Boxes.Count() + o->DefenceSet.Boxes.Count();
        if ((o->Attrib & ZT_ATTR_JOINTS) != 0 && o->Joints != nullptr) {
            work.jointSteps += ZT_RUN_BUDGET::JointSteps(o->Joints->Control, o->Joints->Joints.size());
        }
    }
    if (ZT_PHYSICS* physics = game.stage.physics.get()) {
        b2World& world = physics->World();
        for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext()) {
            for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
                ++work.fixtures;
            }
        }
        work.contacts = world.GetContactCount();
    }
    work.screenPixels = std::int64_t{project.SCREENW} * project.SCREENH;
    work.tilesPerFrame = game.draw.tilesDrawn;
    work.captureBytes = game.captureImages.Pixels() * 4;
    work.emitters = game.lists.emitters.Count();
    work.formations = static_cast<std::int64_t>(game.stage.pendingFormations.size());
    work.imageBytes = QD_IMAGE_STORE::Instance().HeldBytes();
    work.targetRemakes = std::max(game.deferred.most.screenModes, game.deferred.most.playTargets);
    work.musicOpens = game.deferred.most.musicOpens;
    work.childListVisits = game.step.childListVisits;
    work.scriptCells = game.scriptWork.CellsThisStep();
    work.languageLoads = game.deferred.most.languageLoads;
    return work;
}

// Aborts, naming the count, its value and its limit, when the game passed one of the limits.
inline void CheckStepWork(const ZT_GAME& game, const FuzzStepLimits& limits = {}) {
    const FuzzStepWork work = MeasureStepWork(game);
    const struct {
        const char* what;
        std::int64_t value, limit;
    } checks[] = {
        {"live objects", work.objects, limits.objects},
        {"collision pair tests a step", work.pairTests, limits.pairTests},
        {"collision box tests a step", work.boxTests, limits.boxTests},
        {"run-time budget's work", work.budgetWork, limits.budgetWork},
        {"run-time budget's bytes", work.budgetBytes, limits.budgetBytes},
        {"joint steps a step", work.jointSteps, limits.jointSteps},
        {"effect grid vertices", work.gridVertices, limits.gridVertices},
        {"hit boxes built a step", work.hitBoxes, limits.hitBoxes},
        {"physics fixtures", work.fixtures, limits.fixtures},
        {"physics contacts", work.contacts, limits.contacts},
        {"screen pixels", work.screenPixels, limits.screenPixels},
        {"background tips a frame", work.tilesPerFrame, limits.tilesPerFrame},
        {"capture image bytes", work.captureBytes, limits.captureBytes},
        {"barrage emitters", work.emitters, limits.emitters},
        {"pending formations", work.formations, limits.formations},
        {"decoded image bytes", work.imageBytes, limits.imageBytes},
        {"target remakes a step", work.targetRemakes, limits.targetRemakes},
        {"music opens a step", work.musicOpens, limits.musicOpens},
        {"children-list visits a step", work.childListVisits, limits.childListVisits},
        {"script cells a step", work.scriptCells, limits.scriptCells},
        {"language loads a step", work.languageLoads, limits.languageLoads},
    };
    for (const auto& check : checks) {
        if (check.value > check.limit) {
            std::fprintf(stderr, "==step work== %s: %lld, over the limit of %lld (stage frame %d)\n", check.what,
                         static_cast<long long>(check.value), static_cast<long long>(check.limit), game.stage.frame);
            std::abort();
        }
    }
}

// The recording sink, counting what is drawn as it is drawn: a frame whose draw would pass the
// limits aborts at the draw, before the recording holds gigabytes (the step's counts are taken
// only after the frame's draw). Everything else is the recording sink's.
class FuzzCountingSink final : public hvn::test::ForwardingSink {
public:
    explicit FuzzCountingSink(const FuzzStepLimits& limits = {}) : ForwardingSink(recording), m_limits(limits) {}

    // Starts a frame's count and drops what the last frame recorded (nothing looks at it).
    void NextFrame() {
        m_vertices = 0;
        recording.renderer.clearRecords();
        recording.meshes.clear();
        recording.blurs.clear();
        recording.created.clear();
        recording.clears.clear();
    }

    void DrawMesh(const hvn::Mesh2D& mesh, const hvn::Texture* texture) override {
        m_vertices += static_cast<std::int64_t>(mesh.vertices.size());
        Check("vertices drawn a frame", m_vertices, m_limits.drawnVertices);
        ForwardingSink::DrawMesh(mesh, texture);
        // Copies of what is drawn are not the game's memory: kept for the frame, 20,000 objects'
        // held 45 MB in the step's measure (fuzz_step_cost.hpp).
        recording.meshes.clear();
    }
    hvn::RenderTexture CreateRenderTexture(std::int32_t width, std::int32_t height,
                                           const hvn::Float4& clear) override {
        Check("pixels of a render target", std::int64_t{width} * height, m_limits.screenPixels);
        return ForwardingSink::CreateRenderTexture(width, height, clear);
    }

    ZT_RECORDING_SINK recording;

private:
    static void Check(const char* what, std::int64_t value, std::int64_t limit) {
        if (value > limit) {
            std::fprintf(stderr, "==draw work== %s: %lld, over the limit of %lld\n", what,
                         static_cast<long long>(value), static_cast<long long>(limit));
            std::abort();
        }
    }

    FuzzStepLimits m_limits;
    std::int64_t m_vertices = 0;
};
