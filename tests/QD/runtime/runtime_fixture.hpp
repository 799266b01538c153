#pragma once
// Shared set-up of the runtime tests: a project with small pools, characters over one sprite, and
// a device that records what the primitives hand it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_device.hpp"
#include "QD/runtime/zt_game.hpp"

// A pattern of w x h pixels with its pivot at (cx, cy).
inline QD_SPRITE_PATTERN MakePattern(float w, float h, float cx, float cy) {
    QD_SPRITE_PATTERN p;
    p.RW = w;
    p.RH = h;
    p.CX = cx;
    p.CY = cy;
    return p;
}

// The project owns nothing here: characters and sprites belong to the fixture.
class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() {
        project.MAXNORMAL = 10;
        project.MAXCRITICAL = 10;
        project.PLAYW = 384;
        project.PLAYH = 480;
        game = std::make_unique<ZT_GAME>(project);
        sprite.patterns.push_back(MakePattern(16, 16, 8, 8));
        sprite.patterns.back().att.push_back({-4, -4, 8, 8});
        sprite.patterns.back().def.push_back({-6, -6, 12, 12});
    }

    // A character showing pattern 1 of the fixture's sprite.
    QD_OBJECT& Character(std::uint32_t attrib = 0, std::int32_t kind = QD_OBJKIND_ENEMY_AIR) {
        auto def = std::make_unique<QD_OBJECT>();
        def->ATTRIB = attrib;
        def->role = kind;
        def->PARAM[0] = 1;
        def->sprites.Add(QD_GUIDREF{1, &sprite});
        defs.push_back(std::move(def));
        return *defs.back();
    }

    // Spawns a character at (x, y) with velocity (vx, vy).
    ZT_OBJECT* Spawn(const QD_OBJECT& def, float x, float y, float vx = 0, float vy = 0) {
        ZT_OBJECT* o = game->CreateObject(&def);
        if (o != nullptr) {
            o->Pos = {x, y};
            o->Vel = {vx, vy};
        }
        return o;
    }

    QD_PROJECT project;
    QD_SPRITE sprite;
    std::vector<std::unique_ptr<QD_OBJECT>> defs;
    std::unique_ptr<ZT_GAME> game;
};

// One call the device received.
struct RecordedCall {
    std::int32_t kind = 0; // ZT_PRIMITIVE, or -1 for DrawSegments
    std::int32_t count = 0;
    std::vector<ZT_VERTEX> vertices;
    const QD_TEXTURE* texture = nullptr;
    std::int32_t blend = 0;
    std::int32_t filter = 0;
    std::int32_t addressMode = 0;
};

class RecordingDevice : public ZT_DEVICE {
public:
    void DrawPrimitives(std::int32_t kind, std::int32_t count, const ZT_VERTEX* v) override {
        const std::int32_t n = kind == ZT_PRIM_STRIP ? count + 2 : kind == ZT_PRIM_LIST ? count * 3 : count + 1;
        Record(kind, count, v, n);
    }
    void DrawSegments(std::int32_t count, const ZT_VERTEX* pairs) override { Record(-1, count, pairs, count * 2); }
    void SetSamplerState(std::int32_t f, std::int32_t a) override {
        ++samplerSets;
        ZT_DEVICE::SetSamplerState(f, a);
    }

    std::vector<RecordedCall> calls;
    std::int32_t samplerSets = 0;

private:
    void Record(std::int32_t kind, std::int32_t count, const ZT_VERTEX* v, std::int32_t n) {
        calls.push_back({kind, count, std::vector<ZT_VERTEX>(v, v + n), texture, blend, filter, addressMode});
    }
};
