// Arbitrary bytes as physics characters and what their objects do (fuzz_physics_layout.hpp): up to
// four characters of any body settings, shapes of any type and values, joint chains whose segments
// are characters too, and a script column of PHYSICS commands run every frame; up to eight objects
// of them made, moved and killed along 120 steps of the stage's world. Box2D is the system library,
// which keeps its assertions, and this build keeps those of its headers too: data that reaches one
// aborts the input.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "QD/qd_logic.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "fuzz/fuzz_physics_layout.hpp"

namespace {

constexpr std::int32_t kSteps = 120;

// The input as records: each takes as many of its bytes as are left, over its defaults.
class Records {
public:
    Records(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    template <class T>
    T Next() {
        T record;
        const std::size_t n = std::min(sizeof record, m_size - m_at);
        std::memcpy(&record, m_data + m_at, n);
        m_at += n;
        return record;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A count of 0 to `most` from any word.
std::int32_t Count(std::int32_t word, std::int32_t most) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word) % static_cast<std::uint32_t>(most + 1));
}

struct Character {
    QD_OBJECT def;
    QD_SCRIPT script;
    std::int32_t joints = 0;
    std::int32_t segment = 0;
    QD_OBJECT_JOINT joint;
};

void ReadCharacter(Records& in, Character& c) {
    const auto r = in.Next<FUZZ_PHYSICS_CHARACTER>();
    QD_OBJECT& def = c.def;
    def.role = QD_OBJKIND_OBSTACLE;
    def.ATTRIB = ((r.flags & FUZZ_PHYSICS_CHARACTER::kNeverRemoved) != 0 ? 1u << 7 : 0u) |
                 ((r.flags & FUZZ_PHYSICS_CHARACTER::kJoints) != 0 ? static_cast<std::uint32_t>(ZT_ATTR_JOINTS) : 0u);
    def.B2_ENABLE = true;
    def.B2_RIGID = r.rigid;
    def.B2_FIXEDROT = (r.flags & FUZZ_PHYSICS_CHARACTER::kFixedRotation) != 0;
    def.B2_BULLET = (r.flags & FUZZ_PHYSICS_CHARACTER::kBullet) != 0;
    def.B2_PHYSICS = (r.flags & FUZZ_PHYSICS_CHARACTER::kDriven) != 0;
    def.B2_GROUP = r.group;
    def.B2_MASK = r.mask;
    def.B2_CATE = r.category;
    def.B2_DENSITY = r.density;
    def.B2_FRICTION = r.friction;
    def.B2_RESTITUTION = r.restitution;
    def.B2_GRAVITY = r.gravity;
    const std::int32_t shapes = Count(r.shapes, 8);
    const std::int32_t cells = Count(r.cells, 8);
    for (std::int32_t i = 0; i < shapes; ++i) {
        const auto s = in.Next<FUZZ_PHYSICS_SHAPE>();
        QD_OBJECT_SHAPE shape;
        shape.TYPE = s.type;
        shape.X = s.x;
        shape.Y = s.y;
        shape.ANGLE = s.angle;
        shape.NUM = s.count;
        std::copy(std::begin(s.sx), std::end(s.sx), shape.SX);
        std::copy(std::begin(s.sy), std::end(s.sy), shape.SY);
        def.shapes.Add(shape);
    }
    // The cells in a column, then a wait of a frame, from which the task goes back to the gate.
    QD_SHEET& sheet = c.script.sheets[0];
    sheet.Reset(1, cells + 1);
    sheet.GATEX = 0;
    sheet.GATEY = 0;
    for (std::int32_t y = 0; y < cells; ++y) {
        const auto cell = in.Next<FUZZ_PHYSICS_CELL>();
        QD_LOGIC& logic = *sheet.Cell(0, y);
        logic.GROUP = QD_LOGIC_PHYSICS;
        logic.INDEX = static_cast<std::int8_t>(Count(cell.index, 4));
        std::copy(std::begin(cell.param), std::end(cell.param), logic.PARAM);
    }
    QD_LOGIC& wait = *sheet.Cell(0, cells);
    wait.GROUP = QD_LOGIC_CTRL;
    wait.WAIT = 2;
    wait.FRAME = 1;
    c.script.Link();
    def.scripts.Add(QD_GUIDREF{1, &c.script});
    c.joints = Count(r.joints, 4);
    c.segment = r.segment;
    def.BORN.CONTROL = r.control;
    c.joint.MINANGLE = r.minAngle;
    c.joint.MAXANGLE = r.maxAngle;
    c.joint.MINDIS = r.minDistance;
    c.joint.MAXDIS = r.maxDistance;
}

struct Planned {
    FUZZ_PHYSICS_OBJECT record;
    std::int32_t serial = 0; // once made
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Records in(data, size);
    const auto head = in.Next<FUZZ_PHYSICS_HEAD>();
    QD_PROJECT project;
    project.runtimeMode = true;
    // Room for the objects and a chain of joints; each slot is made and cleared at every input.
    project.MAXNORMAL = 32;
    project.MAXCRITICAL = 10;
    project.GRAVITYX = head.gravityX;
    project.GRAVITYY = head.gravityY;
    project.VELOCITYIT = head.velocityIterations;
    project.POSITIONIT = head.positionIterations;

    std::vector<std::unique_ptr<Character>> characters(static_cast<std::size_t>(1 + Count(head.characters, 3)));
    for (auto& c : characters) {
        c = std::make_unique<Character>();
        ReadCharacter(in, *c);
    }
    for (auto& c : characters) {
        c->joint.object = &characters[static_cast<std::uint32_t>(c->segment) % characters.size()]->def;
        c->def.BORN.joints.assign(static_cast<std::size_t>(c->joints), c->joint);
    }
    std::vector<Planned> objects(static_cast<std::size_t>(1 + Count(head.objects, 7)));
    for (Planned& o : objects) {
        o.record = in.Next<FUZZ_PHYSICS_OBJECT>();
    }

    ZT_GAME game(project);
    game.lists.nextSerial = 1;
    game.stage.physics = std::make_unique<ZT_PHYSICS>(&game, project);
    std::vector<ZT_OBJECT*> live;
    for (std::int32_t step = 0; step < kSteps; ++step) {
        for (Planned& p : objects) {
            const FUZZ_PHYSICS_OBJECT& r = p.record;
            if (p.serial == 0 && Count(r.step, kSteps - 1) == step) {
                const auto& c = *characters[static_cast<std::uint32_t>(r.character) % characters.size()];
                if (ZT_OBJECT* o = game.CreateObject(&c.def, nullptr)) {
                    o->Pos = {r.x, r.y};
                    o->Vel = {r.vx, r.vy};
                    o->Angle = r.angle;
                    o->SyncWorld();
                    p.serial = static_cast<std::int32_t>(o->Serial);
                }
            }
        }
        live.assign(game.lists.objects.begin(), game.lists.objects.end());
        for (ZT_OBJECT* o : live) {
            if (o->Dying == 0) {
                if (o->Body != nullptr && o->Body->PhysicsDriven != 0) {
                    o->Body->Scroll(head.scrollX, head.scrollY);
                }
                o->Update();
            }
        }
        for (const Planned& p : objects) {
            const std::int32_t life = Count(p.record.life, kSteps);
            if (p.serial != 0 && life < kSteps && Count(p.record.step, kSteps - 1) + life == step) {
                game.KillObject(game.FindSerial(p.serial));
            }
        }
        game.FreeKilled();
        game.stage.physics->Step();
    }
    game.Cleanup();
    game.stage.physics.reset();
    return 0;
}
