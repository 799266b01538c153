#include "QD/runtime/zt_physics.hpp"

#include <box2d/b2_world.h>

#include <algorithm>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_project.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_game.hpp"

ZT_PHYSICS::ZT_PHYSICS(ZT_GAME* owner, QD_PROJECT& project)
    : Game(owner), Project(&project), m_velocityIterations(VelocityIterations(project)),
      m_positionIterations(PositionIterations(project)) {
    const float gravityX = ZT_BODY::UsableCoefficient(project.GRAVITYX, true);
    const float gravityY = ZT_BODY::UsableCoefficient(project.GRAVITYY, true);
    if (!(gravityX == project.GRAVITYX && gravityY == project.GRAVITYY)) {
        QD_LogArchive(hvn::LogKind::Warning, "A world gravity outside -1e6 to 1e6 is brought into that range");
    }
    if (m_velocityIterations != project.VELOCITYIT || m_positionIterations != project.POSITIONIT) {
        QD_LogArchive(hvn::LogKind::Warning, "The physics iteration counts are brought into 0 to 100");
    }
    m_gravityX = gravityX / kPixelsPerMetre;
    m_gravityY = gravityY / kPixelsPerMetre;
    m_world = std::make_unique<b2World>(b2Vec2(m_gravityX, m_gravityY));
    m_world->SetContinuousPhysics(false);
}

ZT_PHYSICS::~ZT_PHYSICS() = default;

std::int32_t ZT_PHYSICS::VelocityIterations(const QD_PROJECT& project) noexcept {
    return std::clamp(project.VELOCITYIT, 0, kMaxIterations);
}

std::int32_t ZT_PHYSICS::PositionIterations(const QD_PROJECT& project) noexcept {
    return std::clamp(project.POSITIONIT, 0, kMaxIterations);
}

void ZT_PHYSICS::Step() {
    m_refiltered = 0;
    const bool asked = m_filtersAsked;
    const bool made = m_bodiesMade;
    m_filtersAsked = false;
    m_bodiesMade = false;
    if ((asked || made) && Game != nullptr) {
        for (ZT_OBJECT* o : Game->lists.objects) {
            if (o->Body == nullptr) {
                continue;
            }
            if (made) {
                o->Body->ListAtStart();
            }
            if (asked) {
                m_refiltered += o->Body->ApplyFilter();
            }
        }
    }
    m_world->Step(kStep, m_velocityIterations, m_positionIterations);
    if (Game != nullptr) {
        Game->budget.NewStep(); // the listings charged for this step were done by it
    }
    ++m_steps;
}
