#pragma once
// The records fuzz_physics_build reads its input as, one after another, each taken whole as its
// bytes (every field 4 bytes, no padding); the seeds are written from them. Counts are taken
// modulo the most the target makes, so any value reads as some count.
#include <cstdint>

// Once, first.
struct FUZZ_PHYSICS_HEAD {
    float gravityX = 0.0f;         // the project's world gravity, pixels a second squared
    float gravityY = 0.0f;
    std::int32_t velocityIterations = 8;
    std::int32_t positionIterations = 3;
    float scrollX = 0.0f;          // a layer's scroll each step, which carries physics-driven bodies
    float scrollY = 0.0f;
    std::int32_t characters = 0;   // 1 + this % 4 characters follow
    std::int32_t objects = 0;      // then 1 + this % 8 objects
};

// A character; its shapes and script cells follow it.
struct FUZZ_PHYSICS_CHARACTER {
    enum : std::int32_t { kFixedRotation = 1, kBullet = 2, kDriven = 4, kNeverRemoved = 8, kJoints = 16 }; // flags
    std::int32_t rigid = 2;        // B2_RIGID
    std::int32_t flags = 0;
    std::int32_t group = 0;        // B2_GROUP, B2_MASK, B2_CATE
    std::int32_t mask = 0xFFFF;
    std::int32_t category = 1;
    float density = 1.0f;          // B2_DENSITY, B2_FRICTION, B2_RESTITUTION, B2_GRAVITY
    float friction = 0.5f;
    float restitution = 0.5f;
    float gravity = 1.0f;
    std::int32_t shapes = 0;       // this % 9 shape records follow
    std::int32_t cells = 0;        // then this % 9 script cells, run once a frame in a column
    std::int32_t joints = 0;       // with kJoints: this % 5 joints, each a segment of character
    std::int32_t segment = 0;      // segment % characters (itself too), under BORN.CONTROL control
    std::int32_t control = 0;
    std::int32_t minAngle = -180;  // every joint's MINANGLE, MAXANGLE, MINDIS, MAXDIS
    std::int32_t maxAngle = 180;
    std::int32_t minDistance = 0;
    std::int32_t maxDistance = 32;
};

// A shape record of a character, as the data gives it (QD_OBJECT_SHAPE).
struct FUZZ_PHYSICS_SHAPE {
    std::int32_t type = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t angle = 0;
    std::int32_t count = 0;        // NUM
    std::int32_t sx[8] = {};
    std::int32_t sy[8] = {};
};

// A script cell: the PHYSICS command `index % 5` (gravity, parameters, force, impulse, torque).
struct FUZZ_PHYSICS_CELL {
    std::int32_t index = 0;
    std::int32_t param[10] = {};
};

// An object of character `character % characters`, made at the start of step `step % 120` and
// killed `life % 121` steps later (120: never).
struct FUZZ_PHYSICS_OBJECT {
    std::int32_t character = 0;
    std::int32_t step = 0;
    std::int32_t life = 120;
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    std::int32_t angle = 0;
};
