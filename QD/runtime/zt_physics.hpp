#pragma once
// ZT_PHYSICS: the physics world of one stage: a Box2D world with the project's gravity (32 pixels
// to a metre) and continuous physics off, stepped once per game step. The runtime objects' bodies
// (zt_body.hpp) are made in this world. The world's contact filter makes a contact only while the
// game's run-time budget has room for it.
// Application thread only.
#include <cstdint>
#include <memory>

class QD_PROJECT;
class ZT_GAME;
class b2ContactFilter;
class b2World;

class ZT_PHYSICS {
public:
    static constexpr float kPixelsPerMetre = 32.0f;
    static constexpr float kStep = 0.016666668f;
    // The solver loops this many times per step for each count; Box2D's own advice is 8 and 3.
    static constexpr std::int32_t kMaxIterations = 100;

    ZT_PHYSICS(ZT_GAME* owner, QD_PROJECT& project);
    ~ZT_PHYSICS();
    ZT_PHYSICS(const ZT_PHYSICS&) = delete;
    ZT_PHYSICS& operator=(const ZT_PHYSICS&) = delete;

    // The bodies' filter changes asked since the last step (ZT_BODY::ApplyFilter), then one step
    // of 1/60 s with the project's velocity and position iterations (each kept within 0 to 100:
    // they size the solver's loops). The world's gravity is kept within -1e6 to 1e6. Within the
    // step, a pair of fixtures that may touch is made a contact only when their own filter lets
    // it and the run-time budget has room for one more (ZT_RUN_BUDGET::ContactFits); refused, the
    // two pass through each other until the broad phase lists them again. After it the budget
    // holds the world's contacts.
    void Step();
    // A body asked for a filter change: the next Step looks for it among the game's objects.
    void FilterAsked() noexcept { m_filtersAsked = true; }
    // Steps made so far.
    std::int64_t Steps() const noexcept { return m_steps; }
    // Fixtures refiltered by the last Step.
    std::int64_t Refiltered() const noexcept { return m_refiltered; }
    // The project's iteration counts as the world steps with them.
    static std::int32_t VelocityIterations(const QD_PROJECT& project) noexcept;
    static std::int32_t PositionIterations(const QD_PROJECT& project) noexcept;

    b2World& World() noexcept { return *m_world; }
    float GravityX() const noexcept { return m_gravityX; }
    float GravityY() const noexcept { return m_gravityY; }

    ZT_GAME* Game = nullptr;
    QD_PROJECT* Project = nullptr;

private:
    float m_gravityX = 0.0f;
    float m_gravityY = 0.0f;
    std::int32_t m_velocityIterations = 0;
    std::int32_t m_positionIterations = 0;
    bool m_filtersAsked = false;
    std::int64_t m_steps = 0;
    std::int64_t m_refiltered = 0;
    std::unique_ptr<b2ContactFilter> m_filter; // outlives the world that points to it
    std::unique_ptr<b2World> m_world;
};
