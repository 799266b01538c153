#pragma once
// Task-script tests: a script built cell by cell, objects that run it, a player ship, and a
// recording stand-in for the runtime parts the commands reach through the script services.
#include <array>
#include <initializer_list>
#include <vector>

#include "QD/qd_logic.hpp"
#include "QD/qd_script.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_services.hpp"
#include "tests/QD/runtime/game_fixture.hpp"
#include "tests/QD/runtime/runtime_fixture.hpp"

// A cell word from its two 16-bit halves.
inline std::int32_t Pack(std::int32_t low, std::int32_t high) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(high) << 16) | (static_cast<std::uint32_t>(low) & 0xFFFF));
}

// Records what the commands ask of parent following, formations, joints and sound.
class RecordingServices : public ZT_SCRIPT_SERVICES {
public:
    // Follows like the runtime will: turned by the parent's angle, then moved to its position.
    void FollowParent(ZT_OBJECT& child, ZT_OBJECT& parent) override {
        ++follows;
        const float a = static_cast<float>(parent.World.Angle) * 9.58738e-5f;
        child.World = {};
        child.World.Pos = {parent.World.Pos.x + child.Pos.x * std::cos(a) - child.Pos.y * std::sin(a),
                           parent.World.Pos.y + child.Pos.x * std::sin(a) + child.Pos.y * std::cos(a)};
        child.World.Angle = child.Angle + parent.World.Angle;
        child.World.Zoom = child.Zoom;
        child.World.Vel = child.Vel;
    }
    ZT_FORMATION* AddFormation(const ZT_FORMATION& request) override {
        formations.push_back(request);
        return &formations.back();
    }
    void FinishFormations(ZT_OBJECT& owner) override {
        for (ZT_FORMATION& f : formations) {
            f.Finished = f.Owner == &owner ? 1 : f.Finished;
        }
    }
    std::int32_t JointCount(const ZT_OBJECT& /*object*/) override { return static_cast<std::int32_t>(jointIds.size()); }
    std::int32_t JointObjectId(const ZT_OBJECT& /*object*/, std::int32_t joint) override {
        return jointIds[static_cast<std::size_t>(joint)];
    }
    bool StartJointFK(ZT_OBJECT& /*object*/, const ZT_JOINT_FK& request) override {
        fk.push_back(request);
        return true;
    }
    bool JointFKActive(const ZT_OBJECT& /*object*/, std::int32_t /*joint*/) override { return fkActive; }
    void StopJointFK(ZT_OBJECT& /*object*/) override { ++fkStops; }
    void PlaySe(const QD_SOUND* sound) override { sounds.push_back(sound); }

    std::int32_t follows = 0;
    std::vector<ZT_FORMATION> formations = std::vector<ZT_FORMATION>(); // reserved: records stay put
    std::vector<std::int32_t> jointIds;
    std::vector<ZT_JOINT_FK> fk;
    bool fkActive = false;
    std::int32_t fkStops = 0;
    std::vector<const QD_SOUND*> sounds;
};

class ScriptTest : public RuntimeTest {
protected:
    ScriptTest() {
        game->lists.nextSerial = 1;
        game->scriptServices = &services;
        services.formations.reserve(64);
        g_RuntimeError = {};
        g_RuntimeError.Kind = -1; // so that a write of kind 0 shows
        script.GUID = 4321;
    }

    // Gives sheet n a w x h grid of empty cells with its gate at (gx, gy).
    QD_SHEET& Sheet(std::int32_t n, std::int32_t w, std::int32_t h, std::int32_t gx = 0, std::int32_t gy = 0,
                    bool autostart = false) {
        QD_SHEET& s = script.sheets[static_cast<std::size_t>(n)];
        s.Reset(w, h);
        s.GATEX = gx;
        s.GATEY = gy;
        s.AUTOSTART = autostart;
        return s;
    }

    // Writes a command into cell (x, y) of sheet n.
    QD_LOGIC& Put(std::int32_t n, std::int32_t x, std::int32_t y, std::int8_t group, std::int8_t index,
                  std::initializer_list<std::int32_t> params = {}, std::uint8_t outdir = QD_LOGIC_OUT_DOWN,
                  std::int8_t wait = 0, std::int32_t frame = 0) {
        QD_LOGIC& c = *script.sheets[static_cast<std::size_t>(n)].Cell(x, y);
        c = QD_LOGIC{};
        c.GROUP = group;
        c.INDEX = index;
        c.OUTDIR = outdir;
        c.WAIT = wait;
        c.FRAME = frame;
        std::int32_t i = 0;
        for (std::int32_t v : params) {
            c.PARAM[i++] = v;
        }
        return c;
    }

    // A parking cell: "Nop" waiting for ever.
    void Park(std::int32_t n, std::int32_t x, std::int32_t y) { Put(n, x, y, QD_LOGIC_CTRL, 0, {}, 0, 1); }

    // Numbers the sheets and cells and rebuilds the gates (no project: references stay empty).
    void Link() { script.Link(); }

    // An object of the fixture's character running the script.
    ZT_OBJECT* Runner(float x = 100, float y = 100, std::uint32_t attrib = 0) {
        Link();
        ZT_OBJECT* o = game->CreateObject(&Character(attrib), &script);
        if (o != nullptr) {
            o->Pos = {x, y};
            o->World.Pos = o->Pos;
        }
        return o;
    }

    // The player's ship at (x, y).
    ZT_OBJECT* Player(float x, float y) {
        auto* player = new ZT_PLAYER(game.get(), nullptr);
        game->lists.players.Add(player);
        player->ship = Spawn(Character(0, QD_OBJKIND_PLAYER), x, y);
        player->ship->World.Pos = player->ship->Pos;
        return player->ship;
    }

    // One game step of every live object, then the kill pass.
    void StepAll() {
        std::vector<ZT_OBJECT*> live(game->lists.objects.begin(), game->lists.objects.end());
        for (ZT_OBJECT* o : live) {
            if (o->Dying == 0) {
                o->Update();
            }
        }
        game->FreeKilled();
    }

    QD_SCRIPT script;
    RecordingServices services;
};

// Script tests whose commands reach the shell: a recording host, and handlers run one phase at a
// time on a task of their own.
class RecordingHost : public FakeHost {
public:
    void RequestQuit() override { ++quits; }
    void RequestCapture(std::int32_t id, const std::array<std::int32_t, 8>& params) override {
        captures.push_back({id, params});
    }
    std::unique_ptr<ZT_MUSIC_STREAM> CreateMusicStream() override {
        ++musicOpens;
        return FakeHost::CreateMusicStream();
    }
    void ApplyScreenSize(std::int32_t width, std::int32_t height, bool centre) override {
        screenSizes.push_back({width, height, centre ? 1 : 0});
    }
    void CreatePlayTargets(std::int32_t width, std::int32_t height) override {
        playTargets.push_back({width, height, 0});
    }

    std::int32_t quits = 0;
    std::int32_t musicOpens = 0;
    // What reached the host: {width, height, centre} of each screen size, {width, height, 0} of
    // each play-target remake.
    std::vector<std::array<std::int32_t, 3>> screenSizes, playTargets;
    std::vector<std::pair<std::int32_t, std::array<std::int32_t, 8>>> captures;
};

class HostedScriptTest : public ScriptTest {
protected:
    HostedScriptTest() { game->host = &host; }
    ~HostedScriptTest() override { game.reset(); } // its music stream belongs to the host's kind

    // A cell on its own, not on a sheet.
    static QD_LOGIC Cell(std::int8_t group, std::int8_t index, std::initializer_list<std::int32_t> params = {},
                         std::int8_t wait = 0) {
        QD_LOGIC c;
        c.GROUP = group;
        c.INDEX = index;
        c.WAIT = wait;
        std::int32_t i = 0;
        for (std::int32_t v : params) {
            c.PARAM[i++] = v;
        }
        return c;
    }
    // Enter then Run of the cell's handler on the object's spare task 15, as the step does.
    std::int32_t Enter(ZT_OBJECT* o, const QD_LOGIC& cell) {
        ZT_SCRIPT& s = o->ScriptContext;
        ZT_SCRIPT_TASK& t = s.Task[15];
        t.Phase = ZT_PHASE_ENTER;
        t.Scratch = 0;
        t.Wait = -1;
        (s.*ZT_SCRIPT::Lookup(cell))(t, cell);
        return Run(o, cell);
    }
    std::int32_t Run(ZT_OBJECT* o, const QD_LOGIC& cell) {
        ZT_SCRIPT& s = o->ScriptContext;
        ZT_SCRIPT_TASK& t = s.Task[15];
        t.Phase = ZT_PHASE_RUN;
        return (s.*ZT_SCRIPT::Lookup(cell))(t, cell);
    }

    RecordingHost host;
};
